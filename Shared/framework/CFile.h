#pragma once

#include "CException.h"
#include "CObject.h"
#include "CString.h"

#include <windows.h>

// A Win32 file handle. Every operation is virtual so buffered or in-memory
// files can stand in for it. Failures throw CFileException, except Open,
// which reports them through its return value and optional pError.
class CFile : public CObject
{
    DECLARE_DYNAMIC(CFile)

public:
    enum OpenFlags : UINT
    {
        modeRead = 0x00000,
        modeWrite = 0x00001,
        modeReadWrite = 0x00002,
        shareCompat = 0x00000, // like shareExclusive: no other opener
        shareExclusive = 0x00010,
        shareDenyWrite = 0x00020,
        shareDenyRead = 0x00030,
        shareDenyNone = 0x00040,
        modeNoInherit = 0x00080,
        typeUnicode = 0x00400,
        modeCreate = 0x01000,
        modeNoTruncate = 0x02000,
        typeText = 0x04000,
        typeBinary = 0x08000,
        osNoBuffering = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
    };

    enum SeekPosition : UINT
    {
        begin = 0x0,
        current = 0x1,
        end = 0x2
    };

    static inline const HANDLE hFileNull = INVALID_HANDLE_VALUE;

    CFile();
    // Takes over an open handle; it is closed by Close or the destructor.
    explicit CFile(HANDLE hFile);
    // Opens or throws CFileException.
    CFile(LPCWSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;

    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    operator HANDLE() const { return m_hFile; }

    virtual BOOL Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    virtual BOOL IsOpen() const;

    // Returns the number of bytes read; fewer than nCount only at the end.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes all bytes or throws (diskFull when the system wrote fewer).
    virtual void Write(const void* lpBuf, UINT nCount);

    // Returns the new position from the start of the file.
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    virtual void SeekToBegin();
    virtual ULONGLONG SeekToEnd();
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    // Cuts or extends the file; the position ends up at the new length.
    virtual void SetLength(ULONGLONG dwNewLen);

    virtual void LockRange(ULONGLONG dwPos, ULONGLONG dwCount);
    virtual void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount);

    virtual void Flush();
    // Closes the handle; throws when the system reports a failure.
    virtual void Close();
    // Closes without throwing; any error is ignored.
    virtual void Abort();
    // A second object on a duplicated handle; the caller deletes it.
    virtual CFile* Duplicate() const;

    // Full path given to Open, its last component, and that without extension.
    virtual CString GetFilePath() const;
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    virtual void SetFilePath(LPCWSTR lpszNewName);

    static void PASCAL Rename(LPCWSTR lpszOldName, LPCWSTR lpszNewName);
    static void PASCAL Remove(LPCWSTR lpszFileName);

    HANDLE m_hFile;
    BOOL m_bCloseOnDelete;
    CString m_strFileName;

protected:
    void ThrowIfClosed() const;
};
