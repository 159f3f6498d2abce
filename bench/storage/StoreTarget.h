#pragma once

#include "Shared/storage/DataFile.h"
#include "bench/storage/BenchTarget.h"

// The record store, set up as the data model uses it: its cache limits, a
// reserve of 20 % on every record, quick defragmentation on close.
class CStoreTarget : public CBenchTarget
{
public:
    static const WORD kRecordType = 2;
    static const int kReservePercent = 20;

    LPCWSTR GetName() const override { return L"store"; }
    bool Create(const CString& strFolder) override;
    bool Insert(const BYTE* pData, UINT32 nSize, LONGLONG& nKey) override;
    bool Read(LONGLONG nKey, std::vector<BYTE>& data) override;
    bool Update(LONGLONG nKey, const BYTE* pData, UINT32 nSize) override;
    bool Delete(LONGLONG nKey) override;
    bool Close() override;
    bool Reopen() override;
    ULONGLONG GetFileSize() override;
    CString DescribeReopen() override;
    void Remove() override;

private:
    CDataFile m_store;
    CString m_strPath;
    ULONGLONG m_nReopenHeaderReads = 0;
};
