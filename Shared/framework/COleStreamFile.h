#pragma once

#include "CFile.h"

#include <objidl.h>

// A file over an OLE stream. The object holds one reference on its stream
// (taken over from Attach, released by Close or the destructor); Detach hands
// that reference back. Failures throw CFileException.
class COleStreamFile : public CFile
{
    DECLARE_DYNAMIC(COleStreamFile)

public:
    explicit COleStreamFile(LPSTREAM lpStream = nullptr);
    ~COleStreamFile() override;

    void Attach(LPSTREAM lpStream);
    LPSTREAM Detach();
    LPSTREAM GetStream() const { return m_lpStream; }
    // A new stream on growable global memory.
    BOOL CreateMemoryStream(CFileException* pError = nullptr);

    BOOL Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    BOOL IsOpen() const override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG dwNewLen) override;
    void LockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void Flush() override;
    void Close() override;
    void Abort() override;
    CFile* Duplicate() const override;

    LPSTREAM m_lpStream;

private:
    void Check(HRESULT hr) const;
};
