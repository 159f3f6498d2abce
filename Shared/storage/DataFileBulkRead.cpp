/*
 * Serves a batch of record reads with few system reads. ReadRecords resolves the ids through the
 * in-memory index under the store's lock, visits held data at once, and sorts the rest by file
 * position. It then groups neighbours into runs, and ReadRun fetches each run into the shared read
 * buffer, checks every record header against the index and hands on the unscrambled data.
 */
#include "Shared/storage/DataFile.h"

#include "Shared/core/Logger.h"

#include <algorithm>
#include <cstring>

namespace
{

// Records closer than this share one system read: reading over the gap costs
// less than another call.
const ULONGLONG kBulkGapBytes = 4096;
// One system read spans at most this much (unless one record is larger).
const ULONGLONG kBulkRunBytes = 1048576;

} // namespace

struct CDataFile::BulkItem
{
    CRecordId m_id;
    ULONGLONG m_nPosition = 0;
    UINT32 m_nTotalLength = 0;
    UINT32 m_nDataSize = 0;
};

bool CDataFile::ReadRecords(const std::vector<CRecordId>& ids, const RecordVisitor& visit)
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot read record data from the data file, as data file is not open");
        return false;
    }
    std::vector<BulkItem> items;
    items.reserve(ids.size());
    for (const CRecordId& id : ids)
    {
        const RecordCacheEntry* pEntry = FindCacheEntry(id);
        if (pEntry == nullptr)
        {
            continue;
        }
        // Also true for records of size 0, which are visited with an empty buffer and never reach
        // ReadRun. Records visited here come in the order of ids, before those read from disk.
        if (IsDataHeld(*pEntry))
        {
            visit(id, HeldData(*pEntry));
            continue;
        }
        items.push_back({id, pEntry->m_nPosition, pEntry->m_nTotalLength, pEntry->m_nDataSize});
    }
    std::sort(items.begin(), items.end(),
              [](const BulkItem& a, const BulkItem& b) { return a.m_nPosition < b.m_nPosition; });
    try
    {
        size_t nFirst = 0;
        while (nFirst < items.size())
        {
            size_t nEnd = nFirst + 1;
            ULONGLONG nRunEnd = items[nFirst].m_nPosition + kRecordHeaderSize + items[nFirst].m_nDataSize;
            // With a run ending at 10000, a record starting at 14096 still joins and one at 14097
            // starts a new run. It must also end within kBulkRunBytes of the run's start.
            while (nEnd < items.size() && items[nEnd].m_nPosition <= nRunEnd + kBulkGapBytes &&
                   items[nEnd].m_nPosition + kRecordHeaderSize + items[nEnd].m_nDataSize <=
                       items[nFirst].m_nPosition + kBulkRunBytes)
            {
                nRunEnd = std::max(nRunEnd, items[nEnd].m_nPosition + kRecordHeaderSize + items[nEnd].m_nDataSize);
                ++nEnd;
            }
            ReadRun(items.data() + nFirst, nEnd - nFirst, nRunEnd, visit);
            nFirst = nEnd;
        }
        return true;
    }
    catch (CException& e)
    {
        LogException(e,
                     L"Error: CFileException caught on reading record data from the data file. File name - %s, cause - "
                     L"%d",
                     L"Error: General exception caught on reading record data from the %s data file.");
        return false;
    }
}

// One system read from the first item's header to nRunEnd; items in
// ascending position. A record whose header is not the cached one is left
// out, as ReadRecord would refuse it.
void CDataFile::ReadRun(const BulkItem* pRun, size_t nCount, ULONGLONG nRunEnd, const RecordVisitor& visit)
{
    const ULONGLONG nStart = pRun[0].m_nPosition;
    const UINT nBytes = static_cast<UINT>(nRunEnd - nStart);
    m_readBuffer.resize(nBytes);
    m_file.Seek(static_cast<LONGLONG>(nStart), CFile::begin);
    // Counted once per run, however many record headers the run contains.
    ++m_nHeaderReads;
    // A short read throws to ReadRecords, which returns false; records of earlier runs have been
    // visited by then.
    if (m_file.Read(m_readBuffer.data(), nBytes, true) != nBytes)
    {
        AfxThrowFileException(CFileException::endOfFile, -1, GetFilePath());
    }
    CByteBuffer data;
    for (size_t i = 0; i < nCount; ++i)
    {
        const BulkItem& item = pRun[i];
        // In a run starting at 5000, the record at 5600 begins 600 bytes into the buffer.
        const BYTE* pRecord = m_readBuffer.data() + (item.m_nPosition - nStart);
        RecordHeader header;
        memcpy(&header, pRecord, kRecordHeaderSize);
        if (header.GetId() != item.m_id || header.GetTotalLength() != item.m_nTotalLength)
        {
            LogPrintf(L"Error: Data file cache corruption detected on reading record content. Data file name - %s",
                      static_cast<LPCWSTR>(LogPath()));
            continue;
        }
        if (data.Resize(item.m_nDataSize) == nullptr && item.m_nDataSize != 0)
        {
            AfxThrowMemoryException();
        }
        if (item.m_nDataSize != 0)
        {
            memcpy(data.GetData(), pRecord + kRecordHeaderSize, item.m_nDataSize);
            if (UsesScrambling(header.m_nFlags))
            {
                // The offset is the data's position in the file, not in the buffer, so each record
                // is unscrambled on its own.
                ScrambleData(data.GetData(), item.m_nDataSize, item.m_nPosition + kRecordHeaderSize);
            }
        }
        // The lock is recursive and would not stop a nested read, which could resize m_readBuffer
        // while later records of this run still lie in it.
        visit(item.m_id, data);
    }
    if (m_readBuffer.capacity() > kBulkRunBytes * 2)
    {
        std::vector<BYTE>().swap(m_readBuffer); // keep no very large buffer around
    }
}
