#pragma once

#include "Shared/core/RecordId.h"

#include <windows.h>

// Byte layout of a data file (".ddb"). All integers are little-endian; ids
// are the 16-byte CRecordId file form (word 0, the most significant, first).
//
//   [0, 1464)                 DataFileHeader
//   [headerSize, end of file) records back to back, no gaps:
//                             RecordHeader (40 bytes) + allocated bytes;
//                             the data is the first dataSize of them
//
// Free space is a record in state RECSTATE_DELETED; only its allocated size
// counts. The file ends exactly where its last record ends.
//
// Records cache snapshot (data of the RECSTATE_CACHE record of type
// STOREREC_CACHE), no padding:
//   u32 version (101)
//   u32 F, F x { u64 position; u32 total length (allocated + 40) }
//   u32 E, E x entry   external cache (state 0), ids strictly ascending
//   u32 I, I x entry   internal cache (state 1), ids strictly ascending
//   entry = id[16] u16 type u32 dataSize u32 totalLength u64 position
//           u8 hasData [dataSize bytes in the clear when hasData == 1]
//
// Scrambling: with a key, the data bytes of records whose flags lack
// kRecordFlagClearData are XORed with a keyed stream that depends on the key,
// the data's absolute file offset and the data size (see ScrambleBuffer).

// Record states.
const UINT32 RECSTATE_LIVE = 0;    // a record of the store's user
const UINT32 RECSTATE_CACHE = 1;   // the store's own records
const UINT32 RECSTATE_DELETED = 2; // free space

// Record types used by the store and the field database.
const WORD STOREREC_CACHE = 37581;
const WORD STOREREC_DB_HEAD = 1;
const WORD STOREREC_DB_FIELD = 2;

const UINT32 kDataFileSignature = 0x5F44425F;
const UINT32 kDataFileHeaderVersion = 1;
const UINT32 kDataFileHeaderSize = 1464;
const UINT32 kRecordHeaderSize = 40;
const UINT32 kDataFileTypeTree = 0x74726565;
const UINT32 kDataFileDataVersion = 7000;
const int kCreatorSignatureUnits = 201; // terminating NUL included

// Record header flags.
const UINT32 kRecordFlagReserveMask = 0x3FF; // reserve percentage, 0..1023
const UINT32 kRecordFlagClearData = 0x400;   // data stored unscrambled

// Allocation rule.
const UINT32 kMinReservedAllocation = 64;                        // small records with a reserve get this much
const UINT32 kMaxReserveBytes = 1048576;                         // reserve part never exceeds 1 MiB
const UINT32 kMaxAllocatedSize = 0xFFFFFFFF - kRecordHeaderSize; // total length fits 32 bits

const UINT32 kRecordsCacheFormatVersion = 101;
const UINT32 kMaxInlineCachedData = 64; // snapshot carries data up to this size

// Settings of this implementation. They are part of the file format: changing
// any of them makes existing files unreadable (checksum) or garbled (stream).
//
// Key checksum: sum over i of key[i] * i * kKeyChecksumMultiplier (u32 wrap).
const UINT32 kKeyChecksumMultiplier = 7;
// Scramble stream: start index s = (n * kScrambleLengthFactor
//   + offset * kScrambleOffsetMultiplier + count * kScrambleCountFactor) mod n;
// byte i uses the offset-based mixing byte when i % kScramblePeriod equals
// kScrambleRemainder, with (walking index % kScrambleModulus) added.
const UINT32 kScrambleLengthFactor = 3;
const UINT32 kScrambleOffsetMultiplier = 31;
const UINT32 kScrambleCountFactor = 5;
const UINT32 kScramblePeriod = 7;
const UINT32 kScrambleRemainder = 3;
const UINT32 kScrambleModulus = 5;
// Host name inside the creator text "<product word> [<host>]".
#define DATAFILE_CREATOR_HOST L"www.tarvessa.example"

#pragma pack(push, 1)

// The file header, 1464 bytes at offset 0.
struct DataFileHeader
{
    UINT32 m_nSignature;                       // 0
    UINT32 m_nHeaderVersion;                   // 4
    UINT32 m_nHeaderSize;                      // 8: offset of the first record
    WCHAR m_szCreator[kCreatorSignatureUnits]; // 12: NUL-terminated
    BYTE m_nReadOnly;                          // 414: 1 = must not be changed
    BYTE m_nUnused1;                           // 415
    UINT32 m_nDataType;                        // 416
    UINT32 m_nDataVersion;                     // 420
    UINT32 m_nKeyChecksum;                     // 424
    BYTE m_nextRecordId[16];                   // 428: id of the next new record
    BYTE m_resumeId[16];                       // 444: where an interrupted defragmentation stopped
    BYTE m_nUnused2[4];                        // 460
    UINT64 m_nCachePosition;                   // 464: records cache snapshot, 0 = none
    BYTE m_cacheRecordId[16];                  // 472
    BYTE m_reserved[976];                      // 488

    CRecordId GetNextRecordId() const;
    void SetNextRecordId(const CRecordId& id);
    CRecordId GetResumeId() const;
    void SetResumeId(const CRecordId& id);
    CRecordId GetCacheRecordId() const;
    void SetCacheRecordId(const CRecordId& id);
};

// In front of every record, 40 bytes.
struct RecordHeader
{
    BYTE m_id[16];       // 0: zero only for split-off free space
    UINT32 m_nState;     // 16: RECSTATE_*
    WORD m_nType;        // 20
    WORD m_nUnused;      // 22
    UINT32 m_nDataSize;  // 24
    UINT32 m_nAllocated; // 28: bytes after the header, >= data size
    UINT32 m_nFlags;     // 32: kRecordFlag*
    UINT32 m_nReserved;  // 36

    CRecordId GetId() const;
    void SetId(const CRecordId& id);
    ULONGLONG GetTotalLength() const { return static_cast<ULONGLONG>(m_nAllocated) + kRecordHeaderSize; }
};

#pragma pack(pop)

static_assert(sizeof(DataFileHeader) == kDataFileHeaderSize, "file header layout");
static_assert(sizeof(RecordHeader) == kRecordHeaderSize, "record header layout");

// A caller's reserve percentage as stored in the flags: negative counts as 0,
// larger values keep their low 10 bits.
UINT32 NormalizeReservePercent(int nReservePercent);

// Bytes to allocate for nDataSize bytes of data with the given (normalized)
// reserve percentage, for records written by add and modify.
UINT32 ComputeAllocatedSize(UINT32 nDataSize, UINT32 nReservePercent);

// Wanted allocation used by defragmentation: like ComputeAllocatedSize, but
// a small record with a reserve gets at least (not exactly) 64 bytes.
UINT32 ComputeDefragmentedSize(UINT32 nDataSize, UINT32 nReservePercent);

// 0 for an empty key.
UINT32 ComputeKeyChecksum(const BYTE* pKey, UINT32 nKeyLength);

// XORs nCount bytes that start at file offset nOffset with the keyed stream;
// applying it twice restores the bytes. Nothing without a key.
void ScrambleBuffer(BYTE* pData, UINT32 nCount, ULONGLONG nOffset, const BYTE* pKey, UINT32 nKeyLength);
