#pragma once

#include "Shared/storage/DataFile.h"
#include "bench/storage/BenchTarget.h"

// The record store, set up as the data model uses it: its cache limits, a
// reserve of 20 % on every record, quick defragmentation on close.
//
// Durability: the store flushes at close and after every header or snapshot
// save; between them its write order survives a killed process, not a power
// loss. With bFlushEveryChange every add, rewrite and delete is also flushed.
class CStoreTarget : public CBenchTarget
{
public:
    static const WORD kRecordType = 2;
    static const int kReservePercent = 20;

    explicit CStoreTarget(bool bFlushEveryChange = false) : m_bFlushEveryChange(bFlushEveryChange) {}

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
    bool Flushed(bool bDone) { return bDone && (!m_bFlushEveryChange || m_store.Flush()); }

    bool m_bFlushEveryChange;
    CDataFile m_store;
    CString m_strPath;
    ULONGLONG m_nReopenHeaderReads = 0;
    double m_dCloseFlushMs = 0.0;
    double m_dReopenFlushMs = 0.0;
};
