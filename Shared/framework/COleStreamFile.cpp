/*
 * Maps the CFile interface onto an IStream held in one pointer, m_lpStream. The constructor,
 * Attach or CreateMemoryStream supplies the stream; Abort, shared by Close and the destructor,
 * releases it. Reads, writes and size calls go through Check, which turns a null pointer or a
 * failed HRESULT into a CFileException. Opening by name, range locks and duplication throw a
 * not-supported exception instead.
 */
#include "COleStreamFile.h"

#include "CException.h"

#include <ole2.h>

IMPLEMENT_DYNAMIC(COleStreamFile, CFile)

COleStreamFile::COleStreamFile(LPSTREAM lpStream) : m_lpStream(lpStream)
{
}

COleStreamFile::~COleStreamFile()
{
    Abort();
}

void COleStreamFile::Attach(LPSTREAM lpStream)
{
    Abort();
    m_lpStream = lpStream;
}

LPSTREAM COleStreamFile::Detach()
{
    LPSTREAM lpStream = m_lpStream;
    m_lpStream = nullptr;
    return lpStream;
}

BOOL COleStreamFile::CreateMemoryStream(CFileException* pError)
{
    Abort();
    // TRUE ties the memory to the stream, so the last Release also frees it.
    HRESULT hr = ::CreateStreamOnHGlobal(nullptr, TRUE, &m_lpStream);
    if (FAILED(hr))
    {
        m_lpStream = nullptr;
        if (pError != nullptr)
        {
            *pError = CFileException(CFileException::genericException, hr);
        }
        return FALSE;
    }
    return TRUE;
}

BOOL COleStreamFile::Open(LPCWSTR, UINT, CFileException*)
{
    AfxThrowNotSupportedException();
}

BOOL COleStreamFile::IsOpen() const
{
    return m_lpStream != nullptr;
}

void COleStreamFile::Check(HRESULT hr) const
{
    if (m_lpStream == nullptr)
    {
        AfxThrowFileException(CFileException::invalidFile);
    }
    if (FAILED(hr))
    {
        // Only a full medium keeps its own cause; other failures become generic, with hr passed
        // along.
        AfxThrowFileException(hr == STG_E_MEDIUMFULL ? CFileException::diskFull : CFileException::genericException,
                              hr);
    }
}

UINT COleStreamFile::Read(void* lpBuf, UINT nCount)
{
    // Tests the pointer before it is dereferenced: in the call below, the stream method runs
    // before Check is entered.
    Check(S_OK);
    ULONG nRead = 0;
    Check(m_lpStream->Read(lpBuf, nCount, &nRead));
    // Reaching the end is no error: with 10 bytes left, a request for 64 returns 10.
    return nRead;
}

void COleStreamFile::Write(const void* lpBuf, UINT nCount)
{
    Check(S_OK);
    ULONG nWritten = 0;
    Check(m_lpStream->Write(lpBuf, nCount, &nWritten));
    // A short write counts as a full disk even when the stream reported success.
    if (nWritten != nCount)
    {
        AfxThrowFileException(CFileException::diskFull);
    }
}

ULONGLONG COleStreamFile::Seek(LONGLONG lOff, UINT nFrom)
{
    Check(S_OK);
    LARGE_INTEGER move;
    move.QuadPart = lOff;
    ULARGE_INTEGER position = {};
    // Any value other than begin or current is taken as relative to the end.
    DWORD dwOrigin = nFrom == begin ? STREAM_SEEK_SET : nFrom == current ? STREAM_SEEK_CUR : STREAM_SEEK_END;
    HRESULT hr = m_lpStream->Seek(move, dwOrigin, &position);
    if (FAILED(hr))
    {
        AfxThrowFileException(CFileException::badSeek, hr);
    }
    return position.QuadPart;
}

ULONGLONG COleStreamFile::GetPosition() const
{
    Check(S_OK);
    LARGE_INTEGER zero = {};
    ULARGE_INTEGER position = {};
    // Moving by zero from the current position reports it without changing it.
    Check(m_lpStream->Seek(zero, STREAM_SEEK_CUR, &position));
    return position.QuadPart;
}

ULONGLONG COleStreamFile::GetLength() const
{
    Check(S_OK);
    STATSTG stat = {};
    // STATFLAG_NONAME avoids a name string that would have to be freed here.
    Check(m_lpStream->Stat(&stat, STATFLAG_NONAME));
    return stat.cbSize.QuadPart;
}

void COleStreamFile::SetLength(ULONGLONG dwNewLen)
{
    Check(S_OK);
    ULARGE_INTEGER size;
    size.QuadPart = dwNewLen;
    Check(m_lpStream->SetSize(size));
}

void COleStreamFile::LockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

void COleStreamFile::UnlockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

void COleStreamFile::Flush()
{
    Check(S_OK);
    Check(m_lpStream->Commit(STGC_DEFAULT));
}

void COleStreamFile::Close()
{
    Abort();
}

void COleStreamFile::Abort()
{
    if (m_lpStream != nullptr)
    {
        m_lpStream->Release();
        m_lpStream = nullptr;
    }
}

CFile* COleStreamFile::Duplicate() const
{
    AfxThrowNotSupportedException();
}
