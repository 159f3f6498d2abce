/*
 * Compacts a data file in place by walking its records from front to back. DefragmentUnlocked
 * loops over DefragmentStep, which checks the record at the walk position and its neighbour, then
 * passes on to the free-space path or to CutSurplus. Free space travels towards the end because a
 * record moved down swallows the gap before it, and the next step cuts that gap off again behind
 * it. Disk headers, the records cache and the free list describe the same layout, so each change
 * updates all that it touches; a mismatch ends the walk with a cache rebuild.
 */
#include "Shared/storage/DataFile.h"

#include "Shared/core/Logger.h"

namespace
{

// The cut subtracts kRecordHeaderSize from the unsigned surplus, so this limit must not drop below
// the header size or the new free record's length could wrap.
const UINT32 kMinCutSurplus = 44; // a surplus must exceed this to become a free record

} // namespace

bool CDataFile::DefragmentFull()
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot defragment [full] data file, as data file is not open");
        return false;
    }
    if (m_header.m_nReadOnly != 0)
    {
        LogPrintf(L"Warning: attempt to defragment [full] read-only data file. File name - %s",
                  static_cast<LPCWSTR>(LogPath()));
        return true;
    }
    // Dropping the resume point makes the walk begin right behind the file header; a kept one
    // would leave earlier records out of a full run.
    m_header.SetResumeId(CRecordId());
    // A negative budget switches the time check off, so the walk is never cut short by the clock.
    return DefragmentUnlocked(-1);
}

// Holds the lock for the whole run, so other users of the lock wait for up to the budget plus the
// length of the last step. A false result can simply mean that time ran out; the next call then
// goes on from the saved resume point.
bool CDataFile::Defragment(int nBudgetMs)
{
    CDataFileLock lock(*this);
    return DefragmentUnlocked(nBudgetMs);
}

// Walks the records from the resume point: free space moves towards the end
// and is cut off, live records are packed to their wanted size. A record's
// new copy is complete on disk before its old place is given up.
bool CDataFile::DefragmentUnlocked(int nBudgetMs)
{
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot defragment [quick] data file, as data file is not open");
        return false;
    }
    if (m_header.m_nReadOnly != 0)
    {
        LogPrintf(L"Warning: attempt to defragment [quick] read-only data file. File name - %s",
                  static_cast<LPCWSTR>(LogPath()));
        return true;
    }
    LogPrintf(L"Info: Starting data file defragmentation sequence...");
    const ULONGLONG nStart = ::GetTickCount64();
    try
    {
        DefragmentWalk walk;
        // Steps compare against this copy of the length rather than asking the file, so a step
        // that cuts or extends the file must also update it.
        walk.m_nLength = m_file.GetLength();
        walk.m_nPosition = m_header.m_nHeaderSize;
        const CRecordId resumeId = m_header.GetResumeId();
        // The resume point is a record id, not an offset, and the cache supplies the current
        // position. Id 0 means there is none, and an id the cache no longer knows falls back to
        // the first record.
        RecordCacheEntry* pResume = resumeId.CompareInt(0) != 0 ? FindCacheEntry(resumeId) : nullptr;
        if (pResume != nullptr)
        {
            walk.m_nPosition = pResume->m_nPosition;
        }
        else
        {
            m_header.SetResumeId(CRecordId());
        }
        for (;;)
        {
            // A step may leave the position unchanged after a merge or a move, so that the next
            // step looks at the same place with its new contents.
            DefragmentResult result = DefragmentStep(walk);
            if (result == DefragmentResult::Complete)
            {
                break;
            }
            if (result == DefragmentResult::Rebuild)
            {
                RebuildAfterCorruption();
                return false;
            }
            if (walk.m_nPosition > walk.m_nLength)
            {
                LogPrintf(
                    L"  Error: Invalid file size or data corruption detected on defragmenting data file (file name "
                    L"- %s, record size - %d). Unable to proceed.",
                    static_cast<LPCWSTR>(LogPath()), walk.m_nLastAllocated);
                return false;
            }
            // Checked after the step, so even a budget of 0 makes some progress. The comparison is
            // strict: with a budget of 50, the run stops once 51 ms have passed.
            if (nBudgetMs >= 0 && ::GetTickCount64() - nStart > static_cast<ULONGLONG>(nBudgetMs))
            {
                // Stores the resume id that CutSurplus set last, which is where the next run picks
                // up.
                SaveHeader();
                LogPrintf(L"  Info: Defragmentation sequence complete (quick defrag - time out).");
                return false;
            }
        }
        m_header.SetResumeId(CRecordId());
        SaveHeader();
        LogPrintf(L"  Info: Defragmentation sequence complete (100%% done, no time-outs)!");
        return true;
    }
    catch (CException& e)
    {
        LogException(e, L"  Error: CFileException caught on loading data file cache. File name - %s, cause - %d",
                     L"  Error: General exception caught on loading %s data file cache.");
        RecoverAfterFailedWrite();
        return false;
    }
}

void CDataFile::LogBadDefragmentSize(ULONGLONG nExcess)
{
    LogPrintf(
        L"  Error: Invalid record data size values, seems like corrupted file (file name - %s, data size limit "
        L"exceed - %d). Unable to proceed defragmentation. Try to re-start the app and keep the Shift key pressed "
        L"down, to perform file auto-repair sequence.",
        static_cast<LPCWSTR>(LogPath()), static_cast<int>(nExcess));
}

void CDataFile::LogDefragmentCorruption(LPCWSTR pszWhat, LPCWSTR pszKeyName)
{
    LogPrintf(L"  Error: Cache corruption detected - %s (file name - %s). Unable to proceed defragmentation. Try to "
              L"re-start the app and keep the %s key pressed down, to perform file auto-repair sequence.",
              pszWhat, static_cast<LPCWSTR>(LogPath()), pszKeyName);
}

// Both headers are checked against the file length before anything is moved, so the handlers can
// rely on the two records lying wholly inside the file. States below RECSTATE_DELETED go to
// CutSurplus, and higher ones are stepped over untouched because their layout rules are unknown.
CDataFile::DefragmentResult CDataFile::DefragmentStep(DefragmentWalk& walk)
{
    const ULONGLONG nPosition = walk.m_nPosition;
    if (nPosition >= walk.m_nLength)
    {
        return DefragmentResult::Complete;
    }
    // Fewer bytes than a header cannot hold a record, so this tail is cut off instead of being
    // read.
    if (walk.m_nLength - nPosition < kRecordHeaderSize)
    {
        LogPrintf(L"  Error: Invalid record header size, seems like corrupted file (file name - %s) [on "
                  L"defragmentation, point 1]... Repairing...",
                  static_cast<LPCWSTR>(LogPath()));
        TruncateWalk(walk, nPosition);
        return DefragmentResult::Complete;
    }
    RecordHeader header;
    ReadRecordHeader(nPosition, header);
    // Kept only for the error message in DefragmentUnlocked.
    walk.m_nLastAllocated = header.m_nAllocated;
    const ULONGLONG nNext = nPosition + header.GetTotalLength();
    if (nNext > walk.m_nLength)
    {
        LogBadDefragmentSize(nNext - walk.m_nLength);
        return DefragmentResult::Complete;
    }
    // Stays zeroed when nothing follows; bHasNext must be tested before its fields mean anything.
    RecordHeader next = {};
    const bool bHasNext = nNext < walk.m_nLength;
    if (bHasNext)
    {
        if (walk.m_nLength - nNext < kRecordHeaderSize)
        {
            LogPrintf(L"  Error: Invalid record header size, seems like corrupted file (file name - %s) [on "
                      L"defragmentation, point 2]... Repairing...",
                      static_cast<LPCWSTR>(LogPath()));
            TruncateWalk(walk, nNext);
            return DefragmentResult::Complete;
        }
        ReadRecordHeader(nNext, next);
        if (nNext + next.GetTotalLength() > walk.m_nLength)
        {
            LogBadDefragmentSize(nNext + next.GetTotalLength() - walk.m_nLength);
            return DefragmentResult::Complete;
        }
    }
    if (header.m_nState == RECSTATE_DELETED)
    {
        return DefragmentFreeRecord(walk, header, bHasNext, next);
    }
    if (header.m_nState > RECSTATE_DELETED)
    {
        LogPrintf(L"  Warning: Unknown record state detected, unable to defragment it (file name - %s, state value - "
                  L"%d). Skipping the record.",
                  static_cast<LPCWSTR>(LogPath()), header.m_nState);
        walk.m_nPosition = nNext;
        return DefragmentResult::Continue;
    }
    return CutSurplus(walk, header);
}

// Changes the file and the walk's length together. The free list is left alone, so a caller that
// cuts off a registered block must remove its entry.
void CDataFile::TruncateWalk(DefragmentWalk& walk, ULONGLONG nLength)
{
    m_file.SetLength(nLength);
    walk.m_nLength = nLength;
}

// Expects a free record at the walk position. It is cut off if last, merged with a free neighbour,
// or swapped with an occupied one.
CDataFile::DefragmentResult CDataFile::DefragmentFreeRecord(DefragmentWalk& walk, RecordHeader& header, bool bHasNext,
                                                            RecordHeader& next)
{
    const ULONGLONG nPosition = walk.m_nPosition;
    const ULONGLONG nNext = nPosition + header.GetTotalLength();
    FreeSpaceEntry block;
    // The free list must hold this block at the same offset and with the same length, header
    // included; otherwise the later Remove and SetLength calls would work on wrong entries.
    if (!m_freeList.FindAt(nPosition, block) || block.m_nLength != header.GetTotalLength())
    {
        LogDefragmentCorruption(L"deleted record is not registered in the cache");
        return DefragmentResult::Rebuild;
    }
    if (!bHasNext)
    {
        TruncateWalk(walk, nPosition);
        m_freeList.Remove(nPosition);
        return DefragmentResult::Complete;
    }
    if (next.m_nState == RECSTATE_LIVE || next.m_nState == RECSTATE_CACHE)
    {
        return MoveRecordDown(walk, header, next);
    }
    if (next.m_nState == RECSTATE_DELETED)
    {
        FreeSpaceEntry nextBlock;
        if (!m_freeList.FindAt(nNext, nextBlock) || nextBlock.m_nLength != next.GetTotalLength())
        {
            LogDefragmentCorruption(L"deleted record [2] is not registered in the cache");
            return DefragmentResult::Rebuild;
        }
        // A merged block would exceed the size limit, so both stay separate and the walk goes on
        // from the second.
        if (header.GetTotalLength() + next.GetTotalLength() > kMaxAllocatedSize)
        {
            walk.m_nPosition = nNext;
            return DefragmentResult::Continue;
        }
        // The neighbour's header becomes plain free room too, hence its total length is added: 100
        // allocated bytes plus a neighbour of 160 in total give 260. The single header write below
        // completes the merge on disk, and the position stays so that the grown block meets
        // whatever comes next.
        header.m_nAllocated += static_cast<UINT32>(next.GetTotalLength());
        WriteRecordHeader(nPosition, header, false);
        m_freeList.Remove(nNext);
        m_freeList.SetLength(nPosition, static_cast<UINT32>(header.GetTotalLength()));
        return DefragmentResult::Continue;
    }
    LogPrintf(L"  Warning: Unknown record state detected, unable to defragment it (file name - %s, state value - %d). "
              L"Skipping the record.",
              static_cast<LPCWSTR>(LogPath()), next.m_nState);
    walk.m_nPosition = nNext;
    return DefragmentResult::Continue;
}

// The record after a free block takes the block's place and the block's room.
// When its data does not fit into the free block, a copy made in place would
// overwrite the record itself, so it goes to the end of the file instead.
CDataFile::DefragmentResult CDataFile::MoveRecordDown(DefragmentWalk& walk, RecordHeader& freeHeader,
                                                      RecordHeader& next)
{
    const ULONGLONG nPosition = walk.m_nPosition;
    const ULONGLONG nNext = nPosition + freeHeader.GetTotalLength();
    const CRecordId id = next.GetId();
    RecordCacheEntry* pEntry = nullptr;
    // Records with id 0 are not looked up in the cache, so they have no entry to check here or to
    // update after the move.
    if (id.CompareInt(0) != 0)
    {
        pEntry = FindCacheEntry(id);
        if (pEntry == nullptr || pEntry->m_nPosition != nNext)
        {
            LogDefragmentCorruption(L"record is not registered in the cache", L"SHIFT");
            return DefragmentResult::Rebuild;
        }
    }
    // A moved record first owns the room of both, so the sum has to respect the limit even when
    // its data is small.
    if (freeHeader.GetTotalLength() + next.GetTotalLength() > kMaxAllocatedSize)
    {
        walk.m_nPosition = nNext;
        return DefragmentResult::Continue;
    }
    // The data is read into memory in full before the first write.
    CByteBuffer data(next.m_nDataSize);
    if (next.m_nDataSize != 0)
    {
        if (data.GetData() == nullptr)
        {
            AfxThrowMemoryException();
        }
        m_file.Seek(static_cast<LONGLONG>(nNext + kRecordHeaderSize), CFile::begin);
        ReadData(data.GetData(), next.m_nDataSize, next.m_nFlags);
    }
    // Only the data has to fit, not the allocated room. With 100 bytes allocated in the free
    // block, a record of 80 data bytes and 300 allocated moves down, while one of 120 data bytes
    // would run into its own old header.
    if (next.m_nDataSize > freeHeader.m_nAllocated)
    {
        return MoveRecordToEnd(walk, freeHeader, next, pEntry, data);
    }
    // Still free, over the free block only, until the data is in place.
    RecordHeader pending = next;
    pending.m_nState = RECSTATE_DELETED;
    // Keeping the free block's length means that a walk over the file still steps from here to the
    // old record, which remains intact at nNext.
    pending.m_nAllocated = freeHeader.m_nAllocated;
    WriteRecordHeader(nPosition, pending, false);
    if (next.m_nDataSize != 0)
    {
        m_file.Seek(static_cast<LONGLONG>(nPosition + kRecordHeaderSize), CFile::begin);
        WriteData(data.GetData(), next.m_nDataSize, next.m_nFlags);
    }
    RecordHeader moved = next;
    // The record now ends where it ended before: a free block of 150 in total and 300 allocated
    // bytes give 450. Writing this header makes the new copy count and swallows the old one in the
    // same stroke.
    moved.m_nAllocated += static_cast<UINT32>(freeHeader.GetTotalLength());
    WriteRecordHeader(nPosition, moved, false);
    if (pEntry != nullptr)
    {
        pEntry->m_nPosition = nPosition;
        pEntry->m_nTotalLength = static_cast<UINT32>(moved.GetTotalLength());
    }
    // The gap now belongs to the record. As the position is unchanged, the next step meets the
    // record here and CutSurplus can turn the spare room into a free block behind it.
    m_freeList.Remove(nPosition);
    return DefragmentResult::Continue;
}

// Relies on the caller for the size limit check on the two lengths and for the data already read
// into memory.
CDataFile::DefragmentResult CDataFile::MoveRecordToEnd(DefragmentWalk& walk, RecordHeader& freeHeader,
                                                       RecordHeader& next, RecordCacheEntry* pEntry,
                                                       const CByteBuffer& data)
{
    const ULONGLONG nPosition = walk.m_nPosition;
    const ULONGLONG nNext = nPosition + freeHeader.GetTotalLength();
    const CRecordId id = next.GetId();
    // Without a cache entry there is nothing to point at the new copy. The set allows one move per
    // run: the walk reaches appended copies later, and a small gap before one could otherwise send
    // it to the end again and again.
    if (pEntry == nullptr || walk.m_movedToEnd.count(id) != 0)
    {
        walk.m_nPosition = nNext; // moved once already in this run: leave the gap
        return DefragmentResult::Continue;
    }
    RecordHeader copy = next;
    // The copy gets its wanted size straight away, so CutSurplus finds nothing to trim when the
    // walk arrives there.
    copy.m_nAllocated = ComputeDefragmentedSize(next.m_nDataSize, next.m_nFlags & kRecordFlagReserveMask);
    const ULONGLONG nEnd = walk.m_nLength;
    WriteNewRecord(nEnd, copy, data.GetData());
    // Both copies are complete now; the old one joins the free block.
    RecordHeader merged = freeHeader;
    merged.m_nAllocated += static_cast<UINT32>(next.GetTotalLength());
    WriteRecordHeader(nPosition, merged, false);
    pEntry->m_nPosition = nEnd;
    pEntry->m_nTotalLength = static_cast<UINT32>(copy.GetTotalLength());
    // The position stays on the enlarged block, which gives the next record a better chance to
    // fit.
    m_freeList.SetLength(nPosition, static_cast<UINT32>(merged.GetTotalLength()));
    // The file has grown by the copy, and the walk must now run up to the new end.
    walk.m_nLength = m_file.GetLength();
    walk.m_movedToEnd.insert(id);
    return DefragmentResult::Continue;
}

CDataFile::DefragmentResult CDataFile::CutSurplus(DefragmentWalk& walk, RecordHeader& header)
{
    const ULONGLONG nPosition = walk.m_nPosition;
    const CRecordId id = header.GetId();
    RecordCacheEntry* pEntry = nullptr;
    if (id.CompareInt(0) != 0)
    {
        pEntry = FindCacheEntry(id);
        if (pEntry == nullptr || pEntry->m_nPosition != nPosition)
        {
            LogDefragmentCorruption(L"record is not registered in the cache [2]");
            return DefragmentResult::Rebuild;
        }
    }
    // Set before any cut, so a time-out resumes at this record, found again through the cache. Id
    // 0 clears the resume point, and a run stopped then starts over from the first record.
    m_header.SetResumeId(id);
    const UINT32 nWanted = ComputeDefragmentedSize(header.m_nDataSize, header.m_nFlags & kRecordFlagReserveMask);
    // The first test protects the unsigned subtraction in the second. With 156 bytes wanted, 200
    // allocated leave a surplus of 44 and stay as they are, while 201 leave 45 and are cut.
    if (header.m_nAllocated <= nWanted || header.m_nAllocated - nWanted <= kMinCutSurplus)
    {
        walk.m_nPosition = nPosition + header.GetTotalLength();
        return DefragmentResult::Continue;
    }
    const UINT32 nSurplus = header.m_nAllocated - nWanted;
    const ULONGLONG nFree = nPosition + kRecordHeaderSize + nWanted;
    RecordHeader surplus = {};
    surplus.SetId(CRecordId(1u));
    surplus.m_nState = RECSTATE_DELETED;
    surplus.m_nType = 1;
    // The free record's own header comes out of the surplus, so it ends exactly where the old
    // record did. With 500 allocated and 300 wanted, it starts 300 bytes into the data area and
    // spans 200 in total.
    surplus.m_nAllocated = nSurplus - kRecordHeaderSize;
    WriteRecordHeader(nFree, surplus, false); // inside the record's room until the record shrinks
    header.m_nAllocated = nWanted;
    // This write must come second: once the record is shorter, the walk reads a header at nFree,
    // where old contents would still lie if the order were reversed.
    WriteRecordHeader(nPosition, header, true);
    // The free list counts total lengths, header included, which is what DefragmentFreeRecord
    // compares against.
    m_freeList.Add(nFree, nSurplus);
    if (pEntry != nullptr)
    {
        pEntry->m_nTotalLength = static_cast<UINT32>(header.GetTotalLength());
    }
    // Continues on the new free block, so the next step can merge it, fill it with the following
    // record or cut it off.
    walk.m_nPosition = nFree;
    return DefragmentResult::Continue;
}

// The records cache disagreed with the file: rebuild it from the file. The
// snapshot is not saved here, as the header must not name one while the
// file is open; the close saves it.
void CDataFile::RebuildAfterCorruption()
{
    // Emptied first so that no entry from the mismatched cache survives beside the scanned ones.
    ClearCache();
    if (!ScanWithRepair())
    {
        LogPrintf(L"Error: Cannot rebuild records cache of %s data file, closing it.", static_cast<LPCWSTR>(LogPath()));
        AbortFile();
        return;
    }
    SaveHeader();
}

// Gives the share of the file taken by registered free blocks as a whole percentage, rounded down:
// 250 free bytes of 1000 give 25, and 5 of 1000 give 0. A file that is not open also yields 0, so
// that value alone does not prove a compact file.
int CDataFile::GetFragmentationLevel()
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot get fragmentation lever of the data file, as data file is not open");
        return 0;
    }
    const ULONGLONG nLength = m_file.GetLength();
    // Keeps the division below from dividing by zero.
    if (nLength == 0)
    {
        return 0;
    }
    return static_cast<int>(m_freeList.GetTotalLength() * 100 / nLength);
}
