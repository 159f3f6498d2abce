/*
 * Adds, modifies, deletes and reads the records of an open data file, and answers queries about
 * them from the records cache. Public methods take the lock, check that the file is open and look
 * the id up in the cache, which supplies the position in the file. Changes go to the file first
 * and to the record entries afterwards. New and relocated records get their place from
 * FindFreeSpace, and ReleaseRecord gives space back merged with its free neighbours. When a change
 * fails halfway, RecoverAfterFailedWrite brings cache and file together again, so cache entries
 * obtained earlier must not be used after it.
 */
#include "Shared/storage/DataFile.h"

#include "Shared/core/Logger.h"

#include <cstring>

namespace
{

// With this slack the part split off is at least 61 bytes long, enough for its own 40-byte header
// and 21 bytes of space.
const UINT32 kSplitSlack = 60;        // a free block this much longer than wanted is split
// Total length with the header, so such a block has 64 bytes after it.
const UINT32 kMinReusableBlock = 104; // least block reused for a record without data
const size_t kMaxZeroFill = 65536;    // longer reserves at the end of the file come from a length change

} // namespace

// The two format strings take different arguments: pszFileLine needs %s for the path and then %d
// for the cause, pszGeneralLine just %s. A mismatch would make LogPrintf read arguments that were
// not passed.
void CDataFile::LogException(const CException& e, LPCWSTR pszFileLine, LPCWSTR pszGeneralLine) const
{
    const CFileException* pFileError = dynamic_cast<const CFileException*>(&e);
    if (pFileError != nullptr)
    {
        LogPrintf(pszFileLine, static_cast<LPCWSTR>(LogPath()), pFileError->m_cause);
    }
    else
    {
        LogPrintf(pszGeneralLine, static_cast<LPCWSTR>(LogPath()));
    }
}

CRecordId CDataFile::AddRecord(const void* pData, UINT32 nSize, WORD nType, UINT32 nState, int nReservePercent)
{
    CDataFileLock lock(*this);
    return AddRecordUnlocked(static_cast<const BYTE*>(pData), nSize, nType, nState, nReservePercent);
}

CRecordId CDataFile::AddLiveRecord(const void* pData, UINT32 nSize, WORD nType, int nReservePercent)
{
    return AddRecord(pData, nSize, nType, RECSTATE_LIVE, nReservePercent);
}

// Takes no lock itself, so the caller must hold it, as AddRecord does. A null pData is accepted
// when nSize is 0. Refused calls are logged and return a default id before the file is touched.
CRecordId CDataFile::AddRecordUnlocked(const BYTE* pData, UINT32 nSize, WORD nType, UINT32 nState, int nReservePercent)
{
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot add record to the data file, as data file is not open");
        return CRecordId();
    }
    if (m_header.m_nReadOnly != 0)
    {
        LogPrintf(L"Warning: attempt to add a new record to read-only data file. File name - %s",
                  static_cast<LPCWSTR>(LogPath()));
        return CRecordId();
    }
    if ((nSize != 0 && pData == nullptr) || (nState != RECSTATE_LIVE && nState != RECSTATE_CACHE))
    {
        LogPrintf(L"Error: Invalid arguments on adding new record to the %s data file.",
                  static_cast<LPCWSTR>(LogPath()));
        return CRecordId();
    }
    const UINT32 nReserve = NormalizeReservePercent(nReservePercent);
    // nSize is passed as the room needed and the computed allocation as the room wanted, so a free
    // block that holds the data but not the full reserve is still acceptable.
    return PlaceNewRecord(pData, nSize, nType, nState, nReserve, nSize, ComputeAllocatedSize(nSize, nReserve));
}

// Takes a new id and writes the record where FindFreeSpace puts a block of
// nAllocated bytes that holds at least nRoomFor bytes of data.
CRecordId CDataFile::PlaceNewRecord(const BYTE* pData, UINT32 nSize, WORD nType, UINT32 nState, UINT32 nReserve,
                                    UINT32 nRoomFor, UINT32 nAllocated)
{
    try
    {
        CRecordId id = GenerateRecordId();
        // A zero id means that none could be issued; leaving here keeps the file and the free list
        // unchanged.
        if (id.CompareInt(0) == 0)
        {
            return id;
        }
        RecordHeader header = {};
        header.SetId(id);
        header.m_nState = nState;
        header.m_nType = nType;
        header.m_nDataSize = nSize;
        // The choice between clear and scrambled data is made once, when the record is created.
        // ModifyRecordUnlocked replaces just the reserve bits and carries this flag over.
        header.m_nFlags = nReserve | (m_pKey == nullptr ? kRecordFlagClearData : 0);
        // FindFreeSpace may change nAllocated to fit the block it chose, so the header takes the
        // value after the call. Copying it earlier would give a length that does not lead to the
        // next record and break the chain.
        ULONGLONG nPosition = FindFreeSpace(nRoomFor, nAllocated);
        header.m_nAllocated = nAllocated;
        WriteNewRecord(nPosition, header, pData);
        CacheRecord(header, nPosition, pData, nSize);
        return id;
    }
    catch (CException& e)
    {
        LogException(e,
                     L"Error: CFileException caught on adding new record to the data file. File name - %s, cause - %d",
                     L"Error: General exception caught on adding new record to the %s data file.");
        // FindFreeSpace may already have split a block or taken it off the free list although no
        // record got there, so the free list has to be rebuilt from the file too.
        RecoverAfterFailedWrite();
        return CRecordId();
    }
}

// Writes a record into space that FindFreeSpace chose. The header goes first
// in state "free" with every other field final, then the data, then the
// header again in its own state: an interrupted write leaves free space, not
// a record with half its data, and the chain stays walkable throughout.
void CDataFile::WriteNewRecord(ULONGLONG nPosition, const RecordHeader& header, const BYTE* pData)
{
    RecordHeader pending = header;
    pending.m_nState = RECSTATE_DELETED;
    // A position at the end of the file means that no free block was found; the record is then
    // appended with a single write. Inside the file, header and data are written separately and
    // the rest of the block keeps its old bytes.
    if (nPosition >= m_file.GetLength())
    {
        WriteRecordTail(nPosition, &pending, pData, header.m_nDataSize, header.m_nAllocated, header.m_nFlags);
    }
    else
    {
        WriteRecordHeader(nPosition, pending, false);
        ExtendFileTo(nPosition + header.GetTotalLength());
        if (header.m_nDataSize != 0)
        {
            m_file.Seek(static_cast<LONGLONG>(nPosition + kRecordHeaderSize), CFile::begin);
            WriteData(pData, header.m_nDataSize, header.m_nFlags);
        }
    }
    WriteRecordHeader(nPosition, header, false);
}

// For a record that reaches past the end of the file: writes from nPosition
// the header (when given), the data (scrambled for its offset) and zeros up
// to the allocation in one write, which extends the file by itself. A long
// reserve is made by setting the length instead of writing zeros.
void CDataFile::WriteRecordTail(ULONGLONG nPosition, const RecordHeader* pHeader, const BYTE* pData, UINT32 nSize,
                                UINT32 nAllocated, UINT32 nFlags)
{
    // Without a header, nPosition is the first data byte. Both forms scramble for the same offset:
    // a record at 1464 has its data at 1504, either as 1464 + 40 or passed directly as 1504 by
    // ModifyInPlace.
    const size_t nHead = pHeader != nullptr ? kRecordHeaderSize : 0;
    // Needs nAllocated >= nSize, otherwise the unsigned subtraction wraps to a huge reserve.
    const size_t nReserve = nAllocated - nSize;
    // For 1,000,000 bytes of data with 100,000 bytes of reserve the buffer holds no zeros, and
    // ExtendFileTo below adds the missing 100,000 bytes. A reserve of 65,536 bytes or less is
    // written out.
    const size_t nZeros = nReserve <= kMaxZeroFill ? nReserve : 0;
    m_tailBuffer.assign(nHead + nSize + nZeros, 0);
    if (pHeader != nullptr)
    {
        memcpy(m_tailBuffer.data(), pHeader, kRecordHeaderSize);
    }
    if (nSize != 0)
    {
        memcpy(m_tailBuffer.data() + nHead, pData, nSize);
        if (UsesScrambling(nFlags))
        {
            // Works on the copy in the buffer, so the caller's data stays in the clear and can be
            // put in the cache afterwards.
            ScrambleData(m_tailBuffer.data() + nHead, nSize, nPosition + nHead);
        }
    }
    m_file.Seek(static_cast<LONGLONG>(nPosition), CFile::begin);
    m_file.Write(m_tailBuffer.data(), static_cast<UINT>(m_tailBuffer.size()), false);
    ExtendFileTo(nPosition + nHead + nAllocated);
    if (m_tailBuffer.capacity() > kMaxZeroFill)
    {
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<BYTE>().swap(m_tailBuffer); // keep no large buffer around
    }
}

// Only ever lengthens the file; a call with a smaller length does nothing, so records behind that
// point are not cut off.
void CDataFile::ExtendFileTo(ULONGLONG nLength)
{
    if (m_file.GetLength() < nLength)
    {
        m_file.SetLength(nLength);
    }
}

// Returns the position for a block and sets nAllocated to the bytes it really offers after the
// header. Take 100 data bytes with 110 wanted: the least length is 140 and the wanted one 150. A
// block of 145 is used whole with 105 allocated, one of 210 whole with 170, and one of 211 is
// split into 150 and 61. With no fitting block the result is the end of the file and nAllocated
// stays as it was.
ULONGLONG CDataFile::FindFreeSpace(UINT32 nDataSize, UINT32& nAllocated)
{
    const ULONGLONG nLeast = nDataSize == 0 ? kMinReusableBlock : static_cast<ULONGLONG>(nDataSize) + kRecordHeaderSize;
    const ULONGLONG nWanted = static_cast<ULONGLONG>(nAllocated) + kRecordHeaderSize;
    FreeSpaceEntry block;
    if (!m_freeList.FindBestFit(nLeast, nWanted, block))
    {
        return m_file.GetLength();
    }
    if (block.m_nLength > nWanted + kSplitSlack)
    {
        try
        {
            RecordHeader tail = {};
            tail.m_nState = RECSTATE_DELETED;
            tail.m_nAllocated = static_cast<UINT32>(block.m_nLength - nWanted - kRecordHeaderSize);
            // The tail header goes first, while it still lies inside the old free block and no
            // walk of the chain reaches it. Shortening the head first would, if interrupted, lead
            // the walk to bytes that are not a header yet.
            WriteRecordHeader(block.m_nPosition + nWanted, tail, false);
            RecordHeader head = {};
            head.m_nState = RECSTATE_DELETED;
            head.m_nAllocated = nAllocated;
            WriteRecordHeader(block.m_nPosition, head, false);
            // The list entry of the old block becomes that of the tail; the head leaves the free
            // list this way and belongs to the caller.
            m_freeList.Move(block.m_nPosition, block.m_nPosition + nWanted,
                            static_cast<UINT32>(block.m_nLength - nWanted));
            return block.m_nPosition;
        }
        catch (CException& e)
        {
            // A failed split is not fatal: control falls through and the whole block is used. The
            // record header written later spans both parts again.
            LogException(e, L"Error: CFileException caught on splitting empty record data. File name - %s, cause - %d",
                         L"Error: General exception caught on splitting empty record data in %s data file.");
        }
    }
    nAllocated = block.m_nLength - kRecordHeaderSize;
    m_freeList.Remove(block.m_nPosition);
    return block.m_nPosition;
}

bool CDataFile::ModifyRecord(const CRecordId& id, const void* pData, UINT32 nSize, int nReservePercent)
{
    CDataFileLock lock(*this);
    return ModifyRecordUnlocked(id, static_cast<const BYTE*>(pData), nSize, nReservePercent);
}

// The caller must hold the lock. The result is true when the record has the new content, including
// when nothing had to be written.
bool CDataFile::ModifyRecordUnlocked(const CRecordId& id, const BYTE* pData, UINT32 nSize, int nReservePercent)
{
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot modify record in the data file, as data file is not open");
        return false;
    }
    if (m_header.m_nReadOnly != 0)
    {
        LogPrintf(L"Warning: attempt to modify record in read-only data file. File name - %s",
                  static_cast<LPCWSTR>(LogPath()));
        return false;
    }
    RecordCacheEntry* pEntry = FindCacheEntry(id);
    if (pEntry == nullptr)
    {
        LogPrintf(L"Error: attempt to modify not existing record. Data file name - %s",
                  static_cast<LPCWSTR>(LogPath()));
        return false;
    }
    if (nSize != 0 && pData == nullptr)
    {
        LogPrintf(L"Error: Invalid arguments on modifying record in the %s data file.",
                  static_cast<LPCWSTR>(LogPath()));
        return false;
    }
    // Compares with data held in memory only; when none is held the write goes ahead without
    // reading the old data back. On this early return the reserve percentage is not written
    // either.
    if (nSize == pEntry->m_nDataSize && IsDataHeld(*pEntry) &&
        (nSize == 0 || memcmp(HeldData(*pEntry).GetData(), pData, nSize) == 0))
    {
        return true;
    }
    try
    {
        RecordHeader header;
        ReadRecordHeader(pEntry->m_nPosition, header);
        if (!HeaderMatchesCache(header, *pEntry))
        {
            LogPrintf(L"Error: Data file cache corruption detected on modifying record content. Data file name - %s",
                      static_cast<LPCWSTR>(LogPath()));
            RecoverAfterFailedWrite();
            return false;
        }
        UINT32 nReserve = NormalizeReservePercent(nReservePercent);
        header.m_nDataSize = nSize;
        header.m_nFlags = (header.m_nFlags & ~kRecordFlagReserveMask) | nReserve;
        // GetTotalLength still uses the old allocation here, so this tells whether the record is
        // the last one as it lies in the file now.
        bool bLast = pEntry->m_nPosition + header.GetTotalLength() >= m_file.GetLength();
        // With 64 bytes allocated, new data of 50 bytes stays in place and keeps the 64. Data of
        // 70 bytes moves the record if another one follows it, and grows it in place if it is the
        // last.
        if (nSize > header.m_nAllocated && !bLast)
        {
            RelocateRecord(pEntry, header, pData, nSize, nReserve);
        }
        else
        {
            ModifyInPlace(pEntry, header, pData, nSize, nReserve);
        }
        return true;
    }
    catch (CException& e)
    {
        LogException(e,
                     L"Error: CFileException caught on modifying record in the data file. File name - %s, cause - %d",
                     L"Error: General exception caught on modifying record in the %s data file.");
        RecoverAfterFailedWrite();
        return false;
    }
}

// Writes the new copy before the old one is released: an interruption leaves
// the old copy, or both (the larger, new one wins the repair).
void CDataFile::RelocateRecord(RecordCacheEntry* pEntry, RecordHeader& header, const BYTE* pData, UINT32 nSize,
                               UINT32 nReserve)
{
    // A copy, because ReleaseRecord takes the entry out of the cache and pEntry must not be used
    // after that.
    const CRecordId id = pEntry->m_id;
    UINT32 nAllocated = ComputeAllocatedSize(nSize, nReserve);
    ULONGLONG nPosition = FindFreeSpace(nSize, nAllocated);
    header.m_nAllocated = nAllocated;
    WriteNewRecord(nPosition, header, pData);
    ReleaseRecord(id);
    // Must follow ReleaseRecord: both copies have the same id, so uncaching the old one afterwards
    // would remove the new entry.
    CacheRecord(header, nPosition, pData, nSize);
}

void CDataFile::ModifyInPlace(RecordCacheEntry* pEntry, RecordHeader& header, const BYTE* pData, UINT32 nSize,
                              UINT32 nReserve)
{
    const ULONGLONG nPosition = pEntry->m_nPosition;
    if (nSize > header.m_nAllocated)
    {
        header.m_nAllocated = ComputeAllocatedSize(nSize, nReserve); // the last record grows in place
    }
    // The header first: should the extension not follow, the header reaches
    // past the end of the file, which the repair cuts back.
    WriteRecordHeader(nPosition, header, true);
    // True when the last record has grown: the data and the new reserve are then written as one
    // tail behind the header. Otherwise the data overwrites the old bytes, and whatever lies
    // behind nSize is left as it is.
    if (nPosition + header.GetTotalLength() > m_file.GetLength())
    {
        WriteRecordTail(nPosition + kRecordHeaderSize, nullptr, pData, nSize, header.m_nAllocated, header.m_nFlags);
    }
    else if (nSize != 0)
    {
        m_file.Seek(static_cast<LONGLONG>(nPosition + kRecordHeaderSize), CFile::begin);
        WriteData(pData, nSize, header.m_nFlags);
    }
    // Read before DropData empties it. A record that held at least nSize bytes may hold the new
    // data without asking CanCacheData, since it needs no more memory than before.
    const ULONGLONG nOldHeld = HeldData(*pEntry).GetSize();
    pEntry->m_nDataSize = nSize;
    // HeaderMatchesCache compares this length with the header on disk, so it has to follow a grown
    // allocation or the next change would be refused.
    pEntry->m_nTotalLength = static_cast<UINT32>(header.GetTotalLength());
    DropData(pEntry);
    if (nSize != 0 && (nOldHeld >= nSize || CanCacheData(nSize)))
    {
        HoldData(pEntry, pData, nSize);
    }
}

bool CDataFile::DeleteRecord(const CRecordId& id)
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot delete record in the data file, as data file is not open");
        return false;
    }
    if (m_header.m_nReadOnly != 0)
    {
        LogPrintf(L"Warning: attempt to delete record from read-only data file. File name - %s",
                  static_cast<LPCWSTR>(LogPath()));
        return false;
    }
    try
    {
        return ReleaseRecord(id);
    }
    catch (CException& e)
    {
        LogException(e, L"Error: CFileException caught on deleting record in the data file. File name - %s, cause - %d",
                     L"Error: General exception caught on deleting record in the %s data file.");
        // The exception may have come after the file was cut or a merged header written, while the
        // cache still lists the old record and free blocks.
        RecoverAfterFailedWrite();
        return false;
    }
}

// The header read before a change must describe the record its cache entry
// describes; a cache that disagrees would make the change truncate the file
// or overwrite a neighbour.
bool CDataFile::HeaderMatchesCache(const RecordHeader& header, const RecordCacheEntry& entry) const
{
    // A cache entry does not carry the state; the set that holds it does: external entries are
    // live records, the others the store's own.
    const UINT32 nState = m_external.Find(entry.m_id) != nullptr ? RECSTATE_LIVE : RECSTATE_CACHE;
    return header.GetId() == entry.m_id && header.m_nState == nState && header.m_nType == entry.m_nType &&
           header.GetTotalLength() == entry.m_nTotalLength;
}

// Turns the record into free space merged with free neighbours, or cuts the
// file when the record is at its end. The cache changes only after the file did.
// False when the cache disagrees with the header on disk (the cache is then
// rebuilt and nothing is changed); an unknown id is logged and counts as done.
bool CDataFile::ReleaseRecord(const CRecordId& id)
{
    RecordCacheEntry* pEntry = FindCacheEntry(id);
    if (pEntry == nullptr)
    {
        LogPrintf(L"Error: attempt to delete not existing record. Data file name - %s",
                  static_cast<LPCWSTR>(LogPath()));
        return true;
    }
    ULONGLONG nPosition = pEntry->m_nPosition;
    RecordHeader header;
    if (!TryReadRecordHeader(nPosition, header))
    {
        LogPrintf(L"Error: Unexpected end of file on reading record header [while deleting it]. File name - %s",
                  static_cast<LPCWSTR>(LogPath()));
        // Ends in the catch block of DeleteRecord or ModifyRecordUnlocked, which logs it and
        // starts the recovery.
        AfxThrowFileException(CFileException::endOfFile, -1, LogPath());
    }
    if (!HeaderMatchesCache(header, *pEntry))
    {
        LogPrintf(L"Error: Data file cache corruption detected on deleting record content. Data file name - %s",
                  static_cast<LPCWSTR>(LogPath()));
        RecoverAfterFailedWrite();
        return false;
    }
    const ULONGLONG nLength = m_file.GetLength();
    // Collected first and removed from the free list only after the file has been changed.
    CArray<ULONGLONG, ULONGLONG> absorbed; // free-list positions merged into this block
    ULONGLONG nNext = nPosition + header.GetTotalLength();
    // The first test protects the unsigned subtraction in the second, which would wrap if nNext
    // lay past the end. A remainder of 40 bytes or less is not read as a record.
    while (nNext < nLength && nLength - nNext > kRecordHeaderSize)
    {
        RecordHeader next;
        if (!TryReadRecordHeader(nNext, next))
        {
            LogPrintf(L"Error: Unexpected end of file on reading record header [while consolidating deleted records]. "
                      L"File name - %s",
                      static_cast<LPCWSTR>(LogPath()));
            AfxThrowFileException(CFileException::endOfFile, -1, LogPath());
        }
        // Merging also stops where the joined length would no longer fit the 32-bit field; the
        // neighbour then stays a free block of its own.
        if (next.m_nState != RECSTATE_DELETED ||
            static_cast<ULONGLONG>(header.m_nAllocated) + next.GetTotalLength() > kMaxAllocatedSize)
        {
            break;
        }
        absorbed.Add(nNext);
        // The neighbour's header becomes part of the free space: 64 allocated bytes followed by a
        // free record with 100 give 64 + 140 = 204.
        header.m_nAllocated += static_cast<UINT32>(next.GetTotalLength());
        nNext = nPosition + header.GetTotalLength();
    }
    FreeSpaceEntry block;
    // Headers lead only forwards, so the block in front is found through the free list, by the
    // byte just before this record. The first record has nothing but the file header before it.
    if (nPosition > m_header.m_nHeaderSize && m_freeList.FindCovering(nPosition - 1, block))
    {
        if (block.m_nPosition + block.m_nLength == nPosition &&
            static_cast<ULONGLONG>(header.m_nAllocated) + block.m_nLength <= kMaxAllocatedSize)
        {
            // The block in front lends its position and adds its full length. A free block at 1464
            // of length 104 and a record at 1568 with 204 allocated become one block at 1464 with
            // 308 allocated, and the end stays at 1812.
            header.m_nAllocated += block.m_nLength;
            nPosition = block.m_nPosition;
            absorbed.Add(block.m_nPosition);
        }
    }
    // Judged after merging, so free space that reaches the end is cut off together with the record
    // instead of staying in the file.
    const bool bTruncate = nPosition + header.GetTotalLength() >= nLength;
    if (bTruncate)
    {
        m_file.SetLength(nPosition);
    }
    else
    {
        header.m_nState = RECSTATE_DELETED;
        WriteRecordHeader(nPosition, header, false);
    }
    // Must come before the Add below: the merged block may start where an absorbed one did, and a
    // later Remove for that position would take it out again.
    for (ULONGLONG nAbsorbed : absorbed)
    {
        m_freeList.Remove(nAbsorbed);
    }
    UncacheRecord(id, false);
    if (!bTruncate)
    {
        m_freeList.Add(nPosition, static_cast<UINT32>(header.GetTotalLength()));
    }
    return true;
}

// With a null pData this tests whether the record exists and, if asked, gives its type, without
// reading the file. An unknown id returns false without a log line. The type is set before the
// data is read, so it may be filled in even when the result is false.
bool CDataFile::ReadRecord(const CRecordId& id, CByteBuffer* pData, WORD* pType)
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot read record data from the data file, as data file is not open");
        return false;
    }
    RecordCacheEntry* pEntry = FindCacheEntry(id);
    if (pEntry == nullptr)
    {
        return false;
    }
    if (pType != nullptr)
    {
        *pType = pEntry->m_nType;
    }
    if (pData == nullptr)
    {
        return true;
    }
    if (IsDataHeld(*pEntry))
    {
        *pData = HeldData(*pEntry);
        return true;
    }
    try
    {
        // Header and data in one system read, past the read-ahead window.
        const UINT32 nSize = pEntry->m_nDataSize;
        m_readBuffer.resize(kRecordHeaderSize + static_cast<size_t>(nSize));
        m_file.Seek(static_cast<LONGLONG>(pEntry->m_nPosition), CFile::begin);
        ++m_nHeaderReads;
        if (m_file.Read(m_readBuffer.data(), static_cast<UINT>(m_readBuffer.size()), true) != m_readBuffer.size())
        {
            AfxThrowFileException(CFileException::endOfFile, -1, GetFilePath());
        }
        RecordHeader header;
        memcpy(&header, m_readBuffer.data(), kRecordHeaderSize);
        // The id on disk must be the one asked for, otherwise the cached position is stale and the
        // bytes belong to something else. A read changes nothing in the file, so no rebuild is
        // started here.
        if (header.GetId() != id)
        {
            LogPrintf(L"Error: Data file cache corruption detected on reading record content. Data file name - %s",
                      static_cast<LPCWSTR>(LogPath()));
            return false;
        }
        if (pData->Resize(nSize) == nullptr)
        {
            AfxThrowMemoryException();
        }
        if (nSize != 0)
        {
            memcpy(pData->GetData(), m_readBuffer.data() + kRecordHeaderSize, nSize);
            if (UsesScrambling(header.m_nFlags))
            {
                // The offset is that of the data, 40 bytes past the record's position, as it was
                // on writing; applying the same stream again restores the bytes.
                ScrambleData(pData->GetData(), nSize, pEntry->m_nPosition + kRecordHeaderSize);
            }
        }
        if (m_readBuffer.capacity() > kMaxZeroFill)
        {
            std::vector<BYTE>().swap(m_readBuffer); // keep no large buffer around
        }
        // What is held is the unscrambled data, so later reads and the comparison in
        // ModifyRecordUnlocked need no key stream.
        if (CanCacheData(nSize))
        {
            HoldData(pEntry, pData->GetData(), nSize);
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

// 0xFFFF is returned both for a closed file and for an unknown id; only the first is logged.
WORD CDataFile::GetRecordType(const CRecordId& id)
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot get record type in the data file, as data file is not open");
        return 0xFFFF;
    }
    RecordCacheEntry* pEntry = FindCacheEntry(id);
    return pEntry != nullptr ? pEntry->m_nType : 0xFFFF;
}

// Either pointer may be null. The total length includes the 40-byte header and the reserve, and
// both values are 0 when the file is closed or the id unknown.
void CDataFile::GetRecordSizes(const CRecordId& id, UINT32* pTotalLength, UINT32* pDataSize)
{
    CDataFileLock lock(*this);
    RecordCacheEntry* pEntry = nullptr;
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot get record size on disk in the data file, as data file is not open");
    }
    else
    {
        pEntry = FindCacheEntry(id);
    }
    if (pTotalLength != nullptr)
    {
        *pTotalLength = pEntry != nullptr ? pEntry->m_nTotalLength : 0;
    }
    if (pDataSize != nullptr)
    {
        *pDataSize = pEntry != nullptr ? pEntry->m_nDataSize : 0;
    }
}

// bInternal selects the store's own records instead of the user's. The count comes from the cache
// without reading the file.
UINT32 CDataFile::GetRecordCount(WORD nType, bool bInternal)
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot get typed records count in the data file, as data file is not open");
        return 0;
    }
    return (bInternal ? m_internal : m_external).GetTypeCount(nType);
}

CRecordId CDataFile::GetRecordIdByIndex(UINT32 nIndex, WORD nType, bool bInternal)
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot get record ID in the data file, as data file is not open");
        return CRecordId();
    }
    return (bInternal ? m_internal : m_external).GetTypeId(nIndex, nType);
}

UINT32 CDataFile::GetHeadRecordCount()
{
    return GetRecordCount(STOREREC_DB_HEAD, false);
}

CRecordId CDataFile::GetHeadRecordId(UINT32 nIndex)
{
    return GetRecordIdByIndex(nIndex, STOREREC_DB_HEAD, false);
}

// The position of the record header, with the data 40 bytes further on, or -1 for a closed file or
// unknown id. The lock ends with the call, and a later modification may move the record.
LONGLONG CDataFile::GetRecordPosition(const CRecordId& id)
{
    CDataFileLock lock(*this);
    RecordCacheEntry* pEntry = IsOpen() ? FindCacheEntry(id) : nullptr;
    return pEntry != nullptr ? static_cast<LONGLONG>(pEntry->m_nPosition) : -1;
}

// After an operation failed halfway, the cache may no longer match the file:
// rebuild it from the file, or close the file (without saving the cache)
// when that is impossible, so no close can store a wrong snapshot.
void CDataFile::RecoverAfterFailedWrite()
{
    // With the file already closed there is nothing to scan, so the key and the cached entries are
    // simply dropped.
    if (!IsOpen())
    {
        DropKey();
        ClearCache();
        return;
    }
    LogPrintf(L"Warning: Rebuilding records cache of %s data file after a failed operation.",
              static_cast<LPCWSTR>(LogPath()));
    if (!ScanWithRepair())
    {
        LogPrintf(L"Error: Cannot rebuild records cache of %s data file, closing it.", static_cast<LPCWSTR>(LogPath()));
        AbortFile();
    }
}
