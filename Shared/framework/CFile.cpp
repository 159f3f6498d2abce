/*
 * Wraps a Win32 file handle in an object that reports failures as CFileException. Open translates
 * the flag bits into CreateFileW arguments and, on success, stores the handle, its ownership and
 * the full path; reading, writing, seeking and locking then work on that handle. Those methods
 * first call ThrowIfClosed, directly or through Seek, and put the stored path into the errors they
 * throw. Close and Abort return the object to its closed state, after which Open may be used
 * again.
 */
#include "CFile.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace
{

// The access mode is a two-bit field, so it is compared as a whole. A value matching none of the
// three modes asks CreateFileW for neither read nor write access.
DWORD AccessFromFlags(UINT nOpenFlags)
{
    switch (nOpenFlags & 3)
    {
    case CFile::modeRead:
        return GENERIC_READ;
    case CFile::modeWrite:
        return GENERIC_WRITE;
    case CFile::modeReadWrite:
        return GENERIC_READ | GENERIC_WRITE;
    default:
        return 0;
    }
}

// The flags say what others are denied while Windows wants what they are allowed, hence the
// inversion: shareDenyWrite leaves FILE_SHARE_READ. The mask isolates a field of bits 4 to 6, not
// independent flags.
DWORD ShareFromFlags(UINT nOpenFlags)
{
    switch (nOpenFlags & 0x70)
    {
    case CFile::shareDenyWrite:
        return FILE_SHARE_READ;
    case CFile::shareDenyRead:
        return FILE_SHARE_WRITE;
    case CFile::shareDenyNone:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: // shareCompat, shareExclusive
        return 0;
    }
}

// modeNoTruncate counts only together with modeCreate: the pair opens an existing file with its
// contents or creates a new one, while modeCreate alone empties an existing file.
DWORD DispositionFromFlags(UINT nOpenFlags)
{
    if ((nOpenFlags & CFile::modeCreate) == 0)
    {
        return OPEN_EXISTING;
    }
    return (nOpenFlags & CFile::modeNoTruncate) != 0 ? OPEN_ALWAYS : CREATE_ALWAYS;
}

DWORD AttributesFromFlags(UINT nOpenFlags)
{
    DWORD dwFlags = FILE_ATTRIBUTE_NORMAL;
    // With this flag Windows requires sector-aligned offsets, sizes and buffers, and Read and
    // Write pass the caller's values on unchanged.
    if ((nOpenFlags & CFile::osNoBuffering) != 0)
    {
        dwFlags |= FILE_FLAG_NO_BUFFERING;
    }
    if ((nOpenFlags & CFile::osWriteThrough) != 0)
    {
        dwFlags |= FILE_FLAG_WRITE_THROUGH;
    }
    if ((nOpenFlags & CFile::osRandomAccess) != 0)
    {
        dwFlags |= FILE_FLAG_RANDOM_ACCESS;
    }
    if ((nOpenFlags & CFile::osSequentialScan) != 0)
    {
        dwFlags |= FILE_FLAG_SEQUENTIAL_SCAN;
    }
    return dwFlags;
}

// Resolves against the current directory at the time of the call, so the stored path stays right
// if the directory changes later.
CString FullPath(LPCWSTR lpszFileName)
{
    DWORD nNeeded = ::GetFullPathNameW(lpszFileName, 0, nullptr, nullptr);
    if (nNeeded == 0)
    {
        return CString(lpszFileName);
    }
    CString strFull;
    DWORD nGot = ::GetFullPathNameW(lpszFileName, nNeeded, strFull.GetBuffer(static_cast<int>(nNeeded)), nullptr);
    // The first call counts the terminator, the second does not: for C:\tmp\a.txt they return 13
    // and 12. A result of nNeeded or more means the path grew in between and was not written, so
    // the length becomes 0 and the given name is used.
    strFull.ReleaseBuffer(nGot < nNeeded ? static_cast<int>(nGot) : 0);
    return strFull.IsEmpty() ? CString(lpszFileName) : strFull;
}

void FillError(CFileException* pError, LONG lOsError, LPCWSTR lpszFileName)
{
    if (pError != nullptr)
    {
        pError->m_cause = CFileException::OsErrorToException(lOsError);
        pError->m_lOsError = lOsError;
        pError->m_strFileName = lpszFileName;
    }
}

} // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
}

// Takes ownership: the destructor closes the handle. No path is known, so errors speak of an
// unnamed file until SetFilePath is called.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(TRUE)
{
}

CFile::CFile(LPCWSTR lpszFileName, UINT nOpenFlags) : CFile()
{
    CFileException error;
    if (!CFile::Open(lpszFileName, nOpenFlags, &error))
    {
        throw error;
    }
}

// Ignores a failing CloseHandle, since a destructor must not throw. Call Close first where that
// error matters.
CFile::~CFile()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
    {
        ::CloseHandle(m_hFile);
    }
}

// Reports failure to open through the result and the optional pError, not by throwing. The members
// are set only after CreateFileW succeeds, so a failed call leaves the object as it was.
BOOL CFile::Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (lpszFileName == nullptr)
    {
        lpszFileName = L"";
    }
    if (m_hFile != hFileNull)
    {
        // Opening over an open file would leak its handle.
        FillError(pError, ERROR_INVALID_FUNCTION, lpszFileName);
        if (pError != nullptr)
        {
            pError->m_cause = CFileException::genericException;
        }
        return FALSE;
    }
    // The third field makes the handle inheritable by child processes unless modeNoInherit is
    // given.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, (nOpenFlags & modeNoInherit) == 0};
    HANDLE hFile = ::CreateFileW(lpszFileName, AccessFromFlags(nOpenFlags), ShareFromFlags(nOpenFlags), &sa,
                                 DispositionFromFlags(nOpenFlags), AttributesFromFlags(nOpenFlags), nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        FillError(pError, static_cast<LONG>(::GetLastError()), lpszFileName);
        return FALSE;
    }
    m_hFile = hFile;
    m_bCloseOnDelete = TRUE;
    m_strFileName = FullPath(lpszFileName);
    return TRUE;
}

BOOL CFile::IsOpen() const
{
    return m_hFile != hFileNull;
}

// ERROR_INVALID_HANDLE maps to fileNotFound, so that is the cause a catcher sees for a closed
// file.
void CFile::ThrowIfClosed() const
{
    if (m_hFile == hFileNull)
    {
        CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
    }
}

// Reaching the end is not an error: with 30 bytes left, a request for 100 returns 30 and the next
// one 0. Callers must use the returned count.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    ThrowIfClosed();
    if (nCount == 0)
    {
        return 0;
    }
    if (lpBuf == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    DWORD dwRead = 0;
    if (!::ReadFile(m_hFile, lpBuf, nCount, &dwRead, nullptr))
    {
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    }
    return dwRead;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    ThrowIfClosed();
    if (nCount == 0)
    {
        return;
    }
    if (lpBuf == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    DWORD dwWritten = 0;
    if (!::WriteFile(m_hFile, lpBuf, nCount, &dwWritten, nullptr))
    {
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    }
    // WriteFile can succeed with fewer bytes than asked. There is no system code to pass on then,
    // so the cause is set directly.
    if (dwWritten != nCount)
    {
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
    }
}

// nFrom goes to Windows unconverted, so begin, current and end must equal FILE_BEGIN, FILE_CURRENT
// and FILE_END. A position past the end is accepted and does not lengthen the file by itself.
ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    ThrowIfClosed();
    if (nFrom != begin && nFrom != current && nFrom != end)
    {
        AfxThrowInvalidArgException();
    }
    LARGE_INTEGER move;
    move.QuadPart = lOff;
    LARGE_INTEGER pos;
    pos.QuadPart = 0;
    if (!::SetFilePointerEx(m_hFile, move, &pos, nFrom))
    {
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    }
    return static_cast<ULONGLONG>(pos.QuadPart);
}

void CFile::SeekToBegin()
{
    Seek(0, begin);
}

ULONGLONG CFile::SeekToEnd()
{
    return Seek(0, end);
}

ULONGLONG CFile::GetPosition() const
{
    ThrowIfClosed();
    LARGE_INTEGER move;
    move.QuadPart = 0;
    LARGE_INTEGER pos;
    pos.QuadPart = 0;
    // Moving by 0 from the current position only reads the file pointer.
    if (!::SetFilePointerEx(m_hFile, move, &pos, FILE_CURRENT))
    {
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    }
    return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    ThrowIfClosed();
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(m_hFile, &size))
    {
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    }
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    // SetEndOfFile acts at the file pointer, so the seek must come first. Cutting a 100-byte file
    // to 40 also leaves the position at 40.
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!::SetEndOfFile(m_hFile))
    {
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    }
}

void CFile::LockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    ThrowIfClosed();
    // LockFile takes each 64-bit value as two halves: position 0x100000005 is passed as low 5,
    // high 1. UnlockRange must be given the same range.
    if (!::LockFile(m_hFile, static_cast<DWORD>(dwPos), static_cast<DWORD>(dwPos >> 32), static_cast<DWORD>(dwCount),
                    static_cast<DWORD>(dwCount >> 32)))
    {
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    }
}

void CFile::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    ThrowIfClosed();
    if (!::UnlockFile(m_hFile, static_cast<DWORD>(dwPos), static_cast<DWORD>(dwPos >> 32), static_cast<DWORD>(dwCount),
                      static_cast<DWORD>(dwCount >> 32)))
    {
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    }
}

// Unlike the other operations, flushing a closed file does nothing instead of throwing.
void CFile::Flush()
{
    if (m_hFile == hFileNull)
    {
        return;
    }
    if (!::FlushFileBuffers(m_hFile))
    {
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    }
}

void CFile::Close()
{
    BOOL bError = FALSE;
    LONG lOsError = 0;
    if (m_hFile != hFileNull)
    {
        bError = !::CloseHandle(m_hFile);
        lOsError = static_cast<LONG>(::GetLastError());
    }
    // The state is reset before any throw, so the object counts as closed even after an error and
    // the destructor will not close the handle again. The name is copied first because the
    // exception still needs it.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    CString strFileName = m_strFileName;
    m_strFileName.Empty();
    if (bError)
    {
        CFileException::ThrowOsError(lOsError, strFileName);
    }
}

// Closes like Close but drops any error, which suits cleanup while another failure is being
// handled.
void CFile::Abort()
{
    if (m_hFile != hFileNull)
    {
        ::CloseHandle(m_hFile);
    }
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

// The caller must delete the result. Both objects close their own handle but share one file
// pointer, so a Seek through one moves the other.
CFile* CFile::Duplicate() const
{
    ThrowIfClosed();
    HANDLE hProcess = ::GetCurrentProcess();
    HANDLE hDup = nullptr;
    if (!::DuplicateHandle(hProcess, m_hFile, hProcess, &hDup, 0, FALSE, DUPLICATE_SAME_ACCESS))
    {
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName);
    }
    CFile* pFile = new CFile(hDup);
    pFile->m_strFileName = m_strFileName;
    return pFile;
}

CString CFile::GetFilePath() const
{
    return m_strFileName;
}

// Takes what follows the last separator; the colon covers names such as C:a.txt.
CString CFile::GetFileName() const
{
    int nStart = 0;
    for (int i = 0; i < m_strFileName.GetLength(); ++i)
    {
        wchar_t ch = m_strFileName[i];
        if (ch == L'\\' || ch == L'/' || ch == L':')
        {
            nStart = i + 1;
        }
    }
    return m_strFileName.Mid(nStart);
}

CString CFile::GetFileTitle() const
{
    CString strName = GetFileName();
    int nDot = strName.ReverseFind(L'.');
    // A dot at index 0 does not start an extension, so .profile stays whole, while a.tar.gz gives
    // a.tar.
    return nDot > 0 ? strName.Left(nDot) : strName;
}

// Changes only the stored name used in errors and by the name getters; the file on disk and the
// open handle are untouched.
void CFile::SetFilePath(LPCWSTR lpszNewName)
{
    m_strFileName = lpszNewName;
}

// MoveFileW does not replace an existing target file. The exception names the old path, even when
// the new one caused the failure.
void PASCAL CFile::Rename(LPCWSTR lpszOldName, LPCWSTR lpszNewName)
{
    if (!::MoveFileW(lpszOldName, lpszNewName))
    {
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), lpszOldName);
    }
}

// A missing file is an error here too and arrives as fileNotFound.
void PASCAL CFile::Remove(LPCWSTR lpszFileName)
{
    if (!::DeleteFileW(lpszFileName))
    {
        CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), lpszFileName);
    }
}
