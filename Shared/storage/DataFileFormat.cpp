/*
 * Turns the byte fields of the file and record headers into record ids and back, and holds the
 * size, checksum and scrambling arithmetic of the file format. The free functions keep no state,
 * so equal arguments give equal results, which a stored checksum or scrambled record relies on.
 */
#include "Shared/storage/DataFileFormat.h"

#include "Shared/storage/ScrambleStream.h"

#include <algorithm>

CRecordId DataFileHeader::GetNextRecordId() const
{
    CRecordId id;
    id.LoadFrom(m_nextRecordId);
    return id;
}

void DataFileHeader::SetNextRecordId(const CRecordId& id)
{
    id.CopyTo(m_nextRecordId);
}

CRecordId DataFileHeader::GetResumeId() const
{
    CRecordId id;
    id.LoadFrom(m_resumeId);
    return id;
}

void DataFileHeader::SetResumeId(const CRecordId& id)
{
    id.CopyTo(m_resumeId);
}

CRecordId DataFileHeader::GetCacheRecordId() const
{
    CRecordId id;
    id.LoadFrom(m_cacheRecordId);
    return id;
}

void DataFileHeader::SetCacheRecordId(const CRecordId& id)
{
    id.CopyTo(m_cacheRecordId);
}

CRecordId RecordHeader::GetId() const
{
    CRecordId id;
    id.LoadFrom(m_id);
    return id;
}

void RecordHeader::SetId(const CRecordId& id)
{
    id.CopyTo(m_id);
}

// The mask wraps large values instead of clamping them: 1030 is stored as 6, and 1024 as 0, which
// means no reserve.
UINT32 NormalizeReservePercent(int nReservePercent)
{
    return nReservePercent < 0 ? 0 : static_cast<UINT32>(nReservePercent) & kRecordFlagReserveMask;
}

UINT32 ComputeAllocatedSize(UINT32 nDataSize, UINT32 nReservePercent)
{
    if (nDataSize < kMinReservedAllocation && nReservePercent != 0)
    {
        return kMinReservedAllocation;
    }
    UINT32 nReserve = nDataSize * nReservePercent / 100; // u32 arithmetic, as stored files expect
    return nDataSize + std::min(nReserve, kMaxReserveBytes);
}

// 50 bytes at 100 percent give 100 here, where ComputeAllocatedSize gives 64.
UINT32 ComputeDefragmentedSize(UINT32 nDataSize, UINT32 nReservePercent)
{
    UINT32 nReserve = nDataSize * nReservePercent / 100;
    UINT32 nWanted = nDataSize + std::min(nReserve, kMaxReserveBytes);
    if (nReservePercent != 0 && nWanted < kMinReservedAllocation)
    {
        nWanted = kMinReservedAllocation;
    }
    return nWanted;
}

UINT32 ComputeKeyChecksum(const BYTE* pKey, UINT32 nKeyLength)
{
    UINT32 nSum = 0;
    for (UINT32 i = 0; i < nKeyLength; ++i)
    {
        nSum += static_cast<UINT32>(pKey[i]) * i * kKeyChecksumMultiplier;
    }
    return nSum;
}

void ScrambleBuffer(BYTE* pData, UINT32 nCount, ULONGLONG nOffset, const BYTE* pKey, UINT32 nKeyLength)
{
    // Offset and count both shape the stream, so a record's data must be processed as one piece;
    // two halves scrambled separately would come out different.
    ScrambleStream(nOffset, nCount, pKey, nKeyLength).Apply(pData, nCount);
}
