#pragma once

#include "CException.h"
#include "CFile.h"
#include "CString.h"

#include <windows.h>

// A buffered binary stream over a CFile. Values are stored little-endian
// without padding; strings use the length-prefixed form (see WriteStringLength).
// Reading a value past the end throws CArchiveException(endOfFile); reading
// from a storing archive throws writeOnly, writing to a loading one readOnly.
// Call Flush before touching the file directly: it writes what is buffered
// (storing) or moves the file back to the logical position (loading).
class CArchive
{
public:
    enum Mode : UINT
    {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2,
        bNoByteSwap = 4
    };

    // The file stays the caller's; Close does not close it. lpBuf, when given,
    // is a caller's buffer of nBufSize bytes used in place of an own one.
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Flushes a storing archive unless bNoFlushOnDelete; errors are swallowed.
    ~CArchive();

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsBufferEmpty() const;
    CFile* GetFile() const { return m_pFile; }

    void Flush();
    // Flushes and detaches from the file.
    void Close();
    // Detaches without writing what is buffered; never throws.
    void Abort();

    // Returns the bytes read; fewer than nMax only at the end (no throw).
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);

    // Bytes between the logical position and the end of the file, counting
    // what is buffered. Use it to bound counts read from untrusted data.
    ULONGLONG GetBytesRemaining() const;
    // True when nCount elements of at least nMinElementBytes each fit in the
    // bytes remaining (never for a negative count; no overflow). Loaders call
    // it on every count read from data before allocating for it.
    bool CanHold(LONGLONG nCount, ULONGLONG nMinElementBytes) const;

    // Element counts: u16 below 0xFFFF, else u16 0xFFFF + u32 (and u32
    // 0xFFFFFFFF + u64 beyond that).
    DWORD_PTR ReadCount();
    void WriteCount(DWORD_PTR dwCount);

    // Length prefix of a string: one byte below 0xFF; else 0xFF + u16 below
    // 0xFFFE; else 0xFF + u16 0xFFFF + u32 (u32 0xFFFFFFFF + u64 beyond). Wide
    // strings are preceded by 0xFF + u16 0xFFFE. nCharSize receives 1 or 2.
    void WriteStringLength(ULONGLONG nLength, bool bUnicode);
    ULONGLONG ReadStringLength(UINT& nCharSize);

    // Text lines of UTF-16 units. WriteString writes the text as is (add
    // "\r\n" yourself); ReadString drops the line break and returns FALSE at
    // the end of the data.
    void WriteString(LPCWSTR lpsz);
    BOOL ReadString(CString& rString);

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(LONG l);
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(int i);
    CArchive& operator<<(unsigned u);
    CArchive& operator<<(short w);
    CArchive& operator<<(char ch);
    CArchive& operator<<(wchar_t ch);
    CArchive& operator<<(bool b);
    CArchive& operator<<(LONGLONG dwdw);
    CArchive& operator<<(ULONGLONG dwdw);
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);
    CArchive& operator<<(const CString& str);
    CArchive& operator<<(const CStringA& str);
    CArchive& operator<<(LPCWSTR psz);
    CArchive& operator<<(LPCSTR psz);
    // Other pointers would silently be written as bool.
    template <typename T> CArchive& operator<<(const T* p) = delete;

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(LONG& l);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(int& i);
    CArchive& operator>>(unsigned& u);
    CArchive& operator>>(short& w);
    CArchive& operator>>(char& ch);
    CArchive& operator>>(wchar_t& ch);
    CArchive& operator>>(bool& b);
    CArchive& operator>>(LONGLONG& dwdw);
    CArchive& operator>>(ULONGLONG& dwdw);
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);
    CArchive& operator>>(CString& str);
    CArchive& operator>>(CStringA& str);

    UINT m_nMode;

private:
    template <typename T> CArchive& Put(T value);
    template <typename T> CArchive& Get(T& value);
    void ReadExact(void* lpBuf, UINT nCount);
    [[noreturn]] void ThrowArchive(int cause) const;
    void CheckLoading() const;
    void CheckStoring() const;
    void FlushStore();
    UINT FillBuffer();
    UINT ReadDirect(BYTE* lpBuf, UINT nCount);

    CFile* m_pFile;
    BYTE* m_lpBufStart;
    UINT m_nBufSize;
    UINT m_nBufCur; // next byte to read or write
    UINT m_nBufMax; // loading: end of the valid bytes
    bool m_bUserBuf;
};
