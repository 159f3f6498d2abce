/*
 * Buffers binary data between callers and a CFile. When storing, m_nBufCur counts the bytes still
 * to be written; when loading, it marks the next unread byte and m_nBufMax the end of the valid
 * ones. The scalar operators go through Put to Write or through Get to ReadExact, while strings
 * and counts build their prefixes from those operators. Stored bytes reach the file when the
 * buffer overflows or on Flush or Close, and once the file is detached further reads and writes
 * throw.
 */
#include "CArchive.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <new>

namespace
{

const UINT kMinBufSize = 128;

} // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_nMode(nMode), m_pFile(pFile), m_lpBufStart(static_cast<BYTE*>(lpBuf)), m_nBufSize(0), m_nBufCur(0),
      m_nBufMax(0), m_bUserBuf(lpBuf != nullptr)
{
    if (pFile == nullptr || nBufSize <= 0 || (lpBuf != nullptr && static_cast<UINT>(nBufSize) < kMinBufSize))
    {
        AfxThrowInvalidArgException();
    }
    // A caller's buffer below the minimum was refused above, so only an own buffer is enlarged
    // here: 50 becomes 128.
    m_nBufSize = static_cast<UINT>(nBufSize) < kMinBufSize ? kMinBufSize : static_cast<UINT>(nBufSize);
    if (m_lpBufStart == nullptr)
    {
        m_lpBufStart = new (std::nothrow) BYTE[m_nBufSize];
        if (m_lpBufStart == nullptr)
        {
            AfxThrowMemoryException();
        }
    }
}

CArchive::~CArchive()
{
    // Closing matters for loading too, as it moves the file back over what was read ahead. With
    // the flag set neither that nor the final write happens.
    if (m_pFile != nullptr && (m_nMode & bNoFlushOnDelete) == 0)
    {
        try
        {
            Close();
        }
        catch (...)
        {
            // A destructor cannot report the failure; call Close to see it.
        }
    }
    if (!m_bUserBuf)
    {
        delete[] m_lpBufStart;
    }
}

BOOL CArchive::IsBufferEmpty() const
{
    // When loading, TRUE means only that the next read must go to the file, not that the file has
    // ended.
    return IsLoading() ? m_nBufCur == m_nBufMax : m_nBufCur == 0;
}

void CArchive::ThrowArchive(int cause) const
{
    CString strFileName;
    if (m_pFile != nullptr)
    {
        strFileName = m_pFile->GetFilePath();
    }
    AfxThrowArchiveException(cause, strFileName);
}

void CArchive::CheckLoading() const
{
    // Tested before the direction, so a detached archive throws genericException whatever its
    // mode.
    if (m_pFile == nullptr)
    {
        ThrowArchive(CArchiveException::genericException);
    }
    if (!IsLoading())
    {
        ThrowArchive(CArchiveException::writeOnly);
    }
}

void CArchive::CheckStoring() const
{
    if (m_pFile == nullptr)
    {
        ThrowArchive(CArchiveException::genericException);
    }
    if (!IsStoring())
    {
        ThrowArchive(CArchiveException::readOnly);
    }
}

void CArchive::Flush()
{
    if (m_pFile == nullptr)
    {
        return;
    }
    if (IsStoring())
    {
        FlushStore();
        return;
    }
    // Give back what was read ahead so the file sits at the logical position.
    if (m_nBufMax > m_nBufCur)
    {
        // With 4096 bytes buffered and 100 of them consumed, the file moves back by 3996.
        m_pFile->Seek(-static_cast<LONGLONG>(m_nBufMax - m_nBufCur), CFile::current);
    }
    // With both at zero the next Read refills from wherever the file then stands, so the caller
    // may move it after a Flush.
    m_nBufCur = 0;
    m_nBufMax = 0;
}

void CArchive::FlushStore()
{
    if (m_nBufCur > 0)
    {
        m_pFile->Write(m_lpBufStart, m_nBufCur);
        // Reached only when Write returned; a write that throws leaves the bytes pending.
        m_nBufCur = 0;
    }
}

void CArchive::Close()
{
    // A throw here skips the detach, so the file and the pending bytes stay, and the destructor
    // tries once more unless bNoFlushOnDelete is set.
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_pFile = nullptr;
    m_nBufCur = 0;
    m_nBufMax = 0;
}

UINT CArchive::FillBuffer()
{
    // Overwrites the buffer from its start, so it may be called only when every buffered byte has
    // been consumed.
    m_nBufCur = 0;
    m_nBufMax = ReadDirect(m_lpBufStart, m_nBufSize);
    return m_nBufMax;
}

UINT CArchive::ReadDirect(BYTE* lpBuf, UINT nCount)
{
    // A file may return short counts before its end; only 0 means the end.
    UINT nTotal = 0;
    while (nTotal < nCount)
    {
        UINT nGot = m_pFile->Read(lpBuf + nTotal, nCount - nTotal);
        if (nGot == 0)
        {
            break;
        }
        nTotal += nGot;
    }
    return nTotal;
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    CheckLoading();
    if (nMax == 0)
    {
        return 0;
    }
    if (lpBuf == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    BYTE* lpDest = static_cast<BYTE*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nMax)
    {
        if (m_nBufCur == m_nBufMax)
        {
            // Once the buffer is drained, a remainder of at least a full buffer is read straight
            // into the caller's memory. With a 4096-byte buffer holding 10 bytes, a read of 5000
            // takes those 10 and then 4990 directly.
            if (nMax - nDone >= m_nBufSize)
            {
                nDone += ReadDirect(lpDest + nDone, nMax - nDone);
                // ReadDirect has already repeated until the count was met or the file ended, so
                // another round could add nothing.
                break;
            }
            if (FillBuffer() == 0)
            {
                break;
            }
        }
        UINT nAvailable = m_nBufMax - m_nBufCur;
        UINT nTake = nAvailable < nMax - nDone ? nAvailable : nMax - nDone;
        std::memcpy(lpDest + nDone, m_lpBufStart + m_nBufCur, nTake);
        m_nBufCur += nTake;
        nDone += nTake;
    }
    return nDone;
}

void CArchive::ReadExact(void* lpBuf, UINT nCount)
{
    // Shortcut for a value that lies wholly in the buffer. Other cases go through Read, which
    // joins the pieces across a refill and raises the errors for a wrong mode or a detached file.
    if (IsLoading() && m_nBufMax - m_nBufCur >= nCount && m_pFile != nullptr)
    {
        std::memcpy(lpBuf, m_lpBufStart + m_nBufCur, nCount);
        m_nBufCur += nCount;
        return;
    }
    if (Read(lpBuf, nCount) != nCount)
    {
        ThrowArchive(CArchiveException::endOfFile);
    }
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckStoring();
    if (nMax == 0)
    {
        return;
    }
    if (lpBuf == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    const BYTE* lpSrc = static_cast<const BYTE*>(lpBuf);
    UINT nSpace = m_nBufSize - m_nBufCur;
    // An exact fit only fills the buffer; the next Write then finds no space and flushes first.
    if (nMax <= nSpace)
    {
        std::memcpy(m_lpBufStart + m_nBufCur, lpSrc, nMax);
        m_nBufCur += nMax;
        return;
    }
    // The buffer is topped up and flushed before the rest, which keeps the bytes in order. With
    // 4000 of 4096 bytes used, a write of 5000 puts 96 here and sends the other 4904 straight to
    // the file.
    std::memcpy(m_lpBufStart + m_nBufCur, lpSrc, nSpace);
    m_nBufCur += nSpace;
    FlushStore();
    lpSrc += nSpace;
    nMax -= nSpace;
    if (nMax >= m_nBufSize)
    {
        m_pFile->Write(lpSrc, nMax);
        return;
    }
    // The remainder is smaller than the buffer and starts at offset 0, because FlushStore has just
    // emptied it.
    std::memcpy(m_lpBufStart, lpSrc, nMax);
    m_nBufCur = nMax;
}

ULONGLONG CArchive::GetBytesRemaining() const
{
    if (m_pFile == nullptr)
    {
        return 0;
    }
    ULONGLONG nPos = m_pFile->GetPosition();
    ULONGLONG nLength = m_pFile->GetLength();
    ULONGLONG nLogical = 0;
    if (IsLoading())
    {
        // The file stands ahead of the reader by the unread bytes. In a file of 10000 with 4096
        // read in and 96 consumed, 4000 are unread, the logical position is 96 and 9904 remain.
        ULONGLONG nUnread = m_nBufMax - m_nBufCur;
        nLogical = nPos > nUnread ? nPos - nUnread : 0;
    }
    else
    {
        nLogical = nPos + m_nBufCur;
    }
    // While appending, the pending bytes put the logical position beyond the file's length; the
    // result is then 0 instead of wrapping around.
    return nLength > nLogical ? nLength - nLogical : 0;
}

bool CArchive::CanHold(LONGLONG nCount, ULONGLONG nMinElementBytes) const
{
    if (nCount < 0)
    {
        return false;
    }
    // A minimum size of 0 sets no bound, and catching it here keeps it out of the division below.
    if (nCount == 0 || nMinElementBytes == 0)
    {
        return true;
    }
    // Dividing cannot overflow as a product could: with 100 bytes left and 8 per element, 12 fit
    // and 13 do not.
    return static_cast<ULONGLONG>(nCount) <= GetBytesRemaining() / nMinElementBytes;
}

DWORD_PTR CArchive::ReadCount()
{
    WORD wCount = 0;
    *this >> wCount;
    if (wCount != 0xFFFF)
    {
        return wCount;
    }
    DWORD dwCount = 0;
    *this >> dwCount;
    if (dwCount != 0xFFFFFFFF)
    {
        return dwCount;
    }
    ULONGLONG qwCount = 0;
    *this >> qwCount;
    return static_cast<DWORD_PTR>(qwCount);
}

void CArchive::WriteCount(DWORD_PTR dwCount)
{
    // 0xFFFF itself is the escape, so a count of 65535 is already stored in the longer form, six
    // bytes in all.
    if (dwCount < 0xFFFF)
    {
        *this << static_cast<WORD>(dwCount);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (dwCount < 0xFFFFFFFF)
    {
        *this << static_cast<DWORD>(dwCount);
        return;
    }
    *this << static_cast<DWORD>(0xFFFFFFFF);
    *this << static_cast<ULONGLONG>(dwCount);
}

void CArchive::WriteStringLength(ULONGLONG nLength, bool bUnicode)
{
    // The marker comes before the length, so a wide "abc" starts with the bytes FF FE FF 03 and a
    // narrow one with just 03.
    if (bUnicode)
    {
        *this << static_cast<BYTE>(0xFF);
        *this << static_cast<WORD>(0xFFFE);
    }
    if (nLength < 0xFF)
    {
        *this << static_cast<BYTE>(nLength);
        return;
    }
    *this << static_cast<BYTE>(0xFF);
    // The limit is one lower than in WriteCount because 0xFFFE in this place means a wide string;
    // a length of 65534 therefore takes the DWORD form.
    if (nLength < 0xFFFE)
    {
        *this << static_cast<WORD>(nLength);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (nLength < 0xFFFFFFFF)
    {
        *this << static_cast<DWORD>(nLength);
        return;
    }
    *this << static_cast<DWORD>(0xFFFFFFFF);
    *this << nLength;
}

ULONGLONG CArchive::ReadStringLength(UINT& nCharSize)
{
    nCharSize = 1;
    BYTE bLength = 0;
    *this >> bLength;
    if (bLength < 0xFF)
    {
        return bLength;
    }
    WORD wLength = 0;
    *this >> wLength;
    // After the wide marker the length starts over in its one-byte form, so a second byte and, if
    // needed, a second WORD are read.
    if (wLength == 0xFFFE)
    {
        nCharSize = 2;
        *this >> bLength;
        if (bLength < 0xFF)
        {
            return bLength;
        }
        *this >> wLength;
    }
    // Both widths meet here, and from this point on their lengths are decoded alike.
    if (wLength < 0xFFFF)
    {
        return wLength;
    }
    DWORD dwLength = 0;
    *this >> dwLength;
    if (dwLength < 0xFFFFFFFF)
    {
        return dwLength;
    }
    ULONGLONG qwLength = 0;
    *this >> qwLength;
    return qwLength;
}

void CArchive::WriteString(LPCWSTR lpsz)
{
    if (lpsz != nullptr)
    {
        size_t nLength = std::wcslen(lpsz);
        // Keeps the byte count within a UINT. The terminator is not written, and a null pointer
        // writes nothing.
        if (nLength > UINT_MAX / sizeof(wchar_t))
        {
            AfxThrowInvalidArgException();
        }
        Write(lpsz, static_cast<UINT>(nLength * sizeof(wchar_t)));
    }
}

BOOL CArchive::ReadString(CString& rString)
{
    rString.Empty();
    // Tells an empty line from the end of the data: a bare "\r\n" gives TRUE with an empty string.
    BOOL bAny = FALSE;
    wchar_t ch = 0;
    while (Read(&ch, sizeof(ch)) == sizeof(ch))
    {
        bAny = TRUE;
        if (ch == L'\n')
        {
            break;
        }
        rString.AppendChar(ch);
    }
    int nLength = rString.GetLength();
    // Only a final '\r' is dropped, even when the data ended without '\n'; one inside the line
    // stays.
    if (nLength > 0 && rString[nLength - 1] == L'\r')
    {
        rString.Truncate(nLength - 1);
    }
    return bAny;
}

template <typename T> CArchive& CArchive::Put(T value)
{
    // The bytes go out as they lie in memory, so the overload chosen fixes the stored size: 2 for
    // a WORD, 8 for a LONGLONG. Reading must use a type of the same size or all that follows
    // shifts.
    Write(&value, sizeof(value));
    return *this;
}

template <typename T> CArchive& CArchive::Get(T& value)
{
    CheckLoading();
    ReadExact(&value, sizeof(value));
    return *this;
}

CArchive& CArchive::operator<<(BYTE by)
{
    return Put(by);
}

CArchive& CArchive::operator<<(WORD w)
{
    return Put(w);
}

CArchive& CArchive::operator<<(LONG l)
{
    return Put(l);
}

CArchive& CArchive::operator<<(DWORD dw)
{
    return Put(dw);
}

CArchive& CArchive::operator<<(int i)
{
    return Put(i);
}

CArchive& CArchive::operator<<(unsigned u)
{
    return Put(u);
}

CArchive& CArchive::operator<<(short w)
{
    return Put(w);
}

CArchive& CArchive::operator<<(char ch)
{
    return Put(ch);
}

CArchive& CArchive::operator<<(wchar_t ch)
{
    return Put(ch);
}

CArchive& CArchive::operator<<(bool b)
{
    // Stored as one byte of 0 or 1; on reading, any nonzero byte counts as true.
    return Put(static_cast<BYTE>(b ? 1 : 0));
}

CArchive& CArchive::operator<<(LONGLONG dwdw)
{
    return Put(dwdw);
}

CArchive& CArchive::operator<<(ULONGLONG dwdw)
{
    return Put(dwdw);
}

CArchive& CArchive::operator<<(float f)
{
    return Put(f);
}

CArchive& CArchive::operator<<(double d)
{
    return Put(d);
}

CArchive& CArchive::operator<<(const CString& str)
{
    UINT nLength = static_cast<UINT>(str.GetLength());
    WriteStringLength(nLength, true);
    // The prefix counts characters while Write takes bytes, so "abc" has length 3 and 6 bytes of
    // text.
    Write(str.GetString(), nLength * sizeof(wchar_t));
    return *this;
}

CArchive& CArchive::operator<<(const CStringA& str)
{
    UINT nLength = static_cast<UINT>(str.GetLength());
    WriteStringLength(nLength, false);
    Write(str.GetString(), nLength);
    return *this;
}

CArchive& CArchive::operator<<(LPCWSTR psz)
{
    // Takes the CString path, so the text gets the same prefix and can be read back into a string.
    return *this << CString(psz);
}

CArchive& CArchive::operator<<(LPCSTR psz)
{
    return *this << CStringA(psz);
}

CArchive& CArchive::operator>>(BYTE& by)
{
    return Get(by);
}

CArchive& CArchive::operator>>(WORD& w)
{
    return Get(w);
}

CArchive& CArchive::operator>>(LONG& l)
{
    return Get(l);
}

CArchive& CArchive::operator>>(DWORD& dw)
{
    return Get(dw);
}

CArchive& CArchive::operator>>(int& i)
{
    return Get(i);
}

CArchive& CArchive::operator>>(unsigned& u)
{
    return Get(u);
}

CArchive& CArchive::operator>>(short& w)
{
    return Get(w);
}

CArchive& CArchive::operator>>(char& ch)
{
    return Get(ch);
}

CArchive& CArchive::operator>>(wchar_t& ch)
{
    return Get(ch);
}

CArchive& CArchive::operator>>(bool& b)
{
    BYTE by = 0;
    Get(by);
    b = by != 0;
    return *this;
}

CArchive& CArchive::operator>>(LONGLONG& dwdw)
{
    return Get(dwdw);
}

CArchive& CArchive::operator>>(ULONGLONG& dwdw)
{
    return Get(dwdw);
}

CArchive& CArchive::operator>>(float& f)
{
    return Get(f);
}

CArchive& CArchive::operator>>(double& d)
{
    return Get(d);
}

namespace
{

// Reads nLength characters of XCHAR into a fresh string.
template <typename XCHAR> CStringT<XCHAR> ReadChars(CArchive& ar, int nLength)
{
    // Filled apart from the caller's string, which keeps its old text when the read falls short
    // and throws.
    CStringT<XCHAR> str;
    if (nLength > 0)
    {
        XCHAR* p = str.GetBuffer(nLength);
        // Even INT_MAX wide characters make 4294967294 bytes, which still fits a UINT.
        UINT nBytes = static_cast<UINT>(nLength) * sizeof(XCHAR);
        if (ar.Read(p, nBytes) != nBytes)
        {
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFile()->GetFilePath());
        }
        // The length is passed because stored text may contain null characters.
        str.ReleaseBuffer(nLength);
    }
    return str;
}

// Reads either string form into str, converting between widths as needed.
// Long lengths the remaining data cannot hold are refused before allocating;
// short ones simply fail on the read.
template <typename XCHAR> void ReadAnyString(CArchive& ar, CStringT<XCHAR>& str)
{
    const ULONGLONG kCheckAbove = 0x10000;
    UINT nCharSize = 1;
    ULONGLONG nLength = ar.ReadStringLength(nCharSize);
    // The remaining bytes are divided by the character size: 100000 wide characters need 200000
    // bytes and are refused when 150000 are left. Up to 65536 characters the file is not asked for
    // its length.
    if (nLength > kCheckAbove && nLength > ar.GetBytesRemaining() / nCharSize)
    {
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFile()->GetFilePath());
    }
    // String lengths are int, so this must come before the cast below.
    if (nLength > static_cast<ULONGLONG>(INT_MAX))
    {
        AfxThrowMemoryException();
    }
    int n = static_cast<int>(nLength);
    if (nCharSize == sizeof(XCHAR))
    {
        str = ReadChars<XCHAR>(ar, n);
    }
    else if (nCharSize == 1)
    {
        // The assignment converts the narrow text to the target's wide characters; the last branch
        // does the reverse.
        str = ReadChars<char>(ar, n);
    }
    else
    {
        str = ReadChars<wchar_t>(ar, n);
    }
}

} // namespace

CArchive& CArchive::operator>>(CString& str)
{
    // Must come first: ReadAnyString takes the path from GetFile when it throws, which needs an
    // attached file.
    CheckLoading();
    ReadAnyString(*this, str);
    return *this;
}

CArchive& CArchive::operator>>(CStringA& str)
{
    CheckLoading();
    ReadAnyString(*this, str);
    return *this;
}
