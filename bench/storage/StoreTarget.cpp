/*
 * Adapts the record store to the benchmark by packing the two low words of a record id into the
 * 64-bit key and unpacking them for each later call. Changes pass through Flushed, which adds a
 * disk flush when the target was set up for it. Close and Reopen also note how much of their time
 * went to flushing, and DescribeReopen reports those figures, so it describes the latest close and
 * reopen.
 */
#include "bench/storage/StoreTarget.h"

#include "Shared/storage/RecordDatabase.h"

namespace
{
CRecordId KeyToId(LONGLONG nKey)
{
    // The reverse of the packing in Insert: key 0x0000000500000007 becomes words 0, 0, 5, 7.
    return CRecordId(0, 0, static_cast<UINT32>(nKey >> 32), static_cast<UINT32>(nKey));
}
} // namespace

bool CStoreTarget::Create(const CString& strFolder)
{
    m_strPath = strFolder + L"\\bench.ddb";
    m_store.SetCacheLimits(CRecordDatabase::kCacheTotalLimit, CRecordDatabase::kCachePerRecordLimit);
    return m_store.Create(m_strPath);
}

bool CStoreTarget::Insert(const BYTE* pData, UINT32 nSize, LONGLONG& nKey)
{
    const CRecordId id = m_store.AddLiveRecord(pData, nSize, kRecordType, kReservePercent);
    nKey = (static_cast<LONGLONG>(id.GetWord(2)) << 32) | id.GetWord(3);
    // An all-zero id means the add failed; nKey is written even then, so callers must look at the
    // result first.
    return Flushed(id.CompareInt(0) != 0);
}

bool CStoreTarget::Read(LONGLONG nKey, std::vector<BYTE>& data)
{
    CByteBuffer buffer;
    if (!m_store.ReadRecord(KeyToId(nKey), &buffer))
    {
        return false;
    }
    data.assign(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    return true;
}

bool CStoreTarget::Update(LONGLONG nKey, const BYTE* pData, UINT32 nSize)
{
    return Flushed(m_store.ModifyRecord(KeyToId(nKey), pData, nSize, kReservePercent));
}

bool CStoreTarget::Delete(LONGLONG nKey)
{
    return Flushed(m_store.DeleteRecord(KeyToId(nKey)));
}

bool CStoreTarget::Close()
{
    // The flush time is a running total, so the share of this close is the difference between two
    // readings.
    const double dBefore = m_store.GetCachedFile().GetFlushMs();
    m_store.Close(true);
    m_dCloseFlushMs = m_store.GetCachedFile().GetFlushMs() - dBefore;
    return !m_store.IsOpen();
}

bool CStoreTarget::Reopen()
{
    const double dBefore = m_store.GetCachedFile().GetFlushMs();
    const bool bOpened = m_store.Open(m_strPath);
    m_dReopenFlushMs = m_store.GetCachedFile().GetFlushMs() - dBefore;
    m_nReopenHeaderReads = m_store.GetRecordHeaderReads();
    return bOpened;
}

ULONGLONG CStoreTarget::GetFileSize()
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExW(m_strPath, GetFileExInfoStandard, &data))
    {
        return 0;
    }
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

CString CStoreTarget::DescribeReopen()
{
    CString strText;
    strText.Format(L"store reopen: %I64u record header read(s); of the times above, flushing to the disk took "
                   L"%.1f ms at close and %.1f ms at reopen",
                   m_nReopenHeaderReads, m_dCloseFlushMs, m_dReopenFlushMs);
    return strText;
}

void CStoreTarget::Remove()
{
    // The file is deleted only after the store has let go of it.
    m_store.Close(false);
    ::DeleteFileW(m_strPath);
}
