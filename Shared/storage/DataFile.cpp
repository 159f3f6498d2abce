/*
 * Opens, creates, copies and closes the record store's file, and reads and writes its header,
 * record headers and record data. Open checks the header, with the key's checksum in it, before
 * the records cache is loaded; Create writes a fresh header first. Close may defragment, then
 * saves the cache, flushes and closes, in that order. While the header names a cache snapshot, a
 * write guard on m_file withdraws it before the first change. Most public calls hold the store's
 * lock, and since they call each other, one thread must be able to take it repeatedly.
 */
#include "Shared/storage/DataFile.h"

#include "Shared/core/AppConnector.h"
#include "Shared/core/Logger.h"
#include "Shared/storage/WriteFaultSwitchFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// Other openers may read the file but not write to it while it is open here.
const UINT kOpenFlags = CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary;
const UINT kCreateFlags = kOpenFlags | CFile::modeCreate;
const UINT kCopyChunk = 65535;
// Byte offset of the next-id field in the header. GenerateRecordId writes that field alone, so
// this must change along with the header's layout.
const UINT32 kNextIdOffset = 428;

// Shared by all stores of the process; when set, it replaces the test of the Shift key.
CDataFile::RepairRequestProbe s_pRepairProbe = nullptr;

void SetCause(CFileException* pError, int nCause)
{
    // Callers may pass no error object, and then the cause is dropped.
    if (pError != nullptr)
    {
        pError->m_cause = nCause;
    }
}

} // namespace

// Holds the store's lock for a scope. Open takes it and may reach Close, which takes it again, so
// the lock must allow nesting on one thread.
CDataFileLock::CDataFileLock(CDataFile& store) : m_lock(store.GetLock())
{
    if (!m_lock.Lock())
    {
        LogAssertion(L"Error: Cannot lock data file semaphore!!!", L"DataFile", __LINE__);
    }
}

CDataFileLock::~CDataFileLock()
{
    m_lock.Unlock();
}

CDataFile::CDataFile()
    : m_pKey(nullptr), m_external(this), m_internal(this), m_nHeldBytes(0), m_nCacheTotalLimit(kDefaultCacheTotalLimit),
      m_nCachePerRecordLimit(kDefaultCachePerRecordLimit), m_nHeaderReads(0)
{
    memset(&m_header, 0, sizeof(m_header));
}

CDataFile::~CDataFile()
{
    // The lock is a local, so it is released before the members it comes from are destroyed.
    CDataFileLock lock(*this);
    if (IsOpen())
    {
        Close(true);
    }
    DropKey();
    ClearCache();
}

void CDataFile::SetFileFactory(FileFactory factory)
{
    CDataFileLock lock(*this);
    m_fileFactory = std::move(factory);
}

void CDataFile::SetRepairRequestProbe(RepairRequestProbe pProbe)
{
    s_pRepairProbe = pProbe;
}

bool CDataFile::IsRepairRequested() const
{
    if (s_pRepairProbe != nullptr)
    {
        return s_pRepairProbe();
    }
    // The high bit of the result means that the key is down at this moment.
    return (::GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
}

void CDataFile::SetCreatorText(LPCWSTR pszCreator)
{
    CDataFileLock lock(*this);
    m_strCreator = pszCreator != nullptr ? pszCreator : L"";
}

CString CDataFile::GetDefaultCreatorText()
{
    CString strProduct = GetProductShortName();
    CString strText = L"[" DATAFILE_CREATOR_HOST L"]";
    return strProduct.IsEmpty() ? strText : strProduct + L" " + strText;
}

CFile* CDataFile::MakeSystemFile() const
{
    // The caller owns the result. A factory may return null to ask for a plain CFile.
    CFile* pFile = m_fileFactory ? m_fileFactory() : CWriteFaultSwitchFile::CreateFromEnvironment();
    return pFile != nullptr ? pFile : new CFile;
}

bool CDataFile::OpenCachedFile(LPCWSTR pszPath, UINT nFlags, CFileException* pError)
{
    // Each open gets a new system file, so the factory is asked again on a switch to another path,
    // and no state of the previous one is carried over.
    m_file.SetSystemFile(MakeSystemFile());
    return m_file.Open(pszPath, nFlags, pError) != FALSE;
}

// Closes without saving the records cache; used when the file must not be
// trusted any further (failed open, cache that cannot be rebuilt).
void CDataFile::AbortFile()
{
    try
    {
        if (m_file.IsOpen())
        {
            m_file.Close();
        }
    }
    catch (CException&)
    {
        // Close can throw, for instance out of the system file; Abort then releases the handle in
        // any case.
        m_file.Abort();
    }
    DropKey();
    ClearCache();
}

void CDataFile::DropKey()
{
    delete m_pKey;
    m_pKey = nullptr;
}

void CDataFile::LogOpenException(const CException& e, LPCWSTR pszPath)
{
    const CFileException* pFileError = dynamic_cast<const CFileException*>(&e);
    if (pFileError != nullptr)
    {
        LogPrintf(L"Error: CFileException caught on opening data file. File name - %s, cause - %d",
                  static_cast<LPCWSTR>(pFileError->m_strFileName), pFileError->m_cause);
    }
    else
    {
        LogPrintf(L"Error: General exception caught on loading %s data file. Possible reason - file does not exists or "
                  L"no access rights to the file",
                  pszPath);
    }
}

// pszAction names the caller's step in the warning.
void CDataFile::CloseStaleFile(LPCWSTR pszAction)
{
    // Goes through the normal Close, so the old file's cache is saved and its key dropped before
    // the new open sets up its own.
    if (IsOpen())
    {
        LogPrintf(L"Warning: Attempt to %s data file while old instance is still open.", pszAction);
        Close(true);
    }
}

// Opens the file with an empty cache and takes a copy of the key (none when
// pKey is null or empty); false, logged, when the file cannot be opened.
bool CDataFile::OpenFileWithKey(LPCWSTR pszPath, UINT nFlags, const CByteBuffer* pKey, CFileException* pError)
{
    ClearCache();
    m_nHeaderReads = 0;
    // The file's write count runs on across closes and opens, so its value at this open is kept as
    // the base for telling later writes.
    m_nWritesAtOpen = m_file.GetWriteCount();
    m_repairChanges.clear();
    if (!OpenCachedFile(pszPath, nFlags, pError))
    {
        LogPrintf(L"Error: Cannot open data file %s. Possible reason - file does not exists or no access rights to "
                  L"the file",
                  pszPath);
        return false;
    }
    // The copy makes the store independent of the caller's buffer. It must be in place before the
    // header is checked or filled, as both compute the key's checksum.
    DropKey();
    if (pKey != nullptr && pKey->GetSize() != 0)
    {
        m_pKey = new CByteBuffer(*pKey);
    }
    return true;
}

bool CDataFile::Open(LPCWSTR pszPath, const CByteBuffer* pKey, CFileException* pError)
{
    CDataFileLock lock(*this);
    CloseStaleFile(L"open");
    try
    {
        if (!OpenFileWithKey(pszPath, kOpenFlags, pKey, pError))
        {
            return false;
        }
        // A wrong key is found here through the checksum, before any record is read with it.
        if (!LoadHeader())
        {
            LogPrintf(L"Error: Cannot load %s data file due to invalid header.", pszPath);
            AbortFile();
            // The file itself did open, so pError holds no failure yet; callers get invalidFile
            // for a bad header or cache. When the open itself failed, the cause set there is left
            // alone.
            SetCause(pError, CFileException::invalidFile);
            return false;
        }
        if (!LoadRecordsCache())
        {
            LogPrintf(L"Error: Cannot load %s data file due to an error on building cache map.", pszPath);
            AbortFile();
            SetCause(pError, CFileException::invalidFile);
            return false;
        }
        return true;
    }
    catch (CException& e)
    {
        // Logged before AbortFile, which closes the file. Exceptions end here, so callers only see
        // false.
        LogOpenException(e, pszPath);
        AbortFile();
        SetCause(pError, CFileException::invalidFile);
        return false;
    }
}

bool CDataFile::Create(LPCWSTR pszPath, const CByteBuffer* pKey)
{
    CDataFileLock lock(*this);
    CloseStaleFile(L"create");
    try
    {
        // These flags include modeCreate, so a file already at this path is emptied.
        if (!OpenFileWithKey(pszPath, kCreateFlags, pKey, nullptr))
        {
            return false;
        }
        FillNewHeader();
        // The header has to be in the file before the scan, which builds the cache of the new
        // store from what the file holds.
        if (!SaveHeader())
        {
            LogPrintf(L"Error: Cannot save %s data file due to invalid header.", pszPath);
            AbortFile();
            return false;
        }
        if (!BuildCacheByScan())
        {
            LogPrintf(L"Error: Cannot build up %s data file due to an error on building cache map.", pszPath);
            AbortFile();
            return false;
        }
        return true;
    }
    catch (CException& e)
    {
        LogOpenException(e, pszPath);
        AbortFile();
        return false;
    }
}

void CDataFile::FillNewHeader()
{
    memset(&m_header, 0, sizeof(m_header));
    m_header.m_nSignature = kDataFileSignature;
    m_header.m_nHeaderVersion = kDataFileHeaderVersion;
    m_header.m_nHeaderSize = kDataFileHeaderSize;
    CString strCreator = m_strCreator.IsEmpty() ? GetDefaultCreatorText() : m_strCreator;
    // At most kCreatorSignatureUnits - 1 characters are copied. The rest was zeroed above, so a
    // terminator remains, and ValidateHeader looks for one.
    int nUnits = std::min(strCreator.GetLength(), kCreatorSignatureUnits - 1);
    memcpy(m_header.m_szCreator, static_cast<LPCWSTR>(strCreator), nUnits * sizeof(WCHAR));
    m_header.m_nReadOnly = 0;
    m_header.m_nDataType = kDataFileTypeTree;
    m_header.m_nDataVersion = kDataFileDataVersion;
    m_header.m_nKeyChecksum = ComputeKeyChecksum();
    // Ids start at 1, because the zero id stands for no record.
    m_header.SetNextRecordId(CRecordId(1u));
}

void CDataFile::Close(bool bQuickDefragmentAllowed)
{
    CDataFileLock lock(*this);
    if (IsOpen())
    {
        try
        {
            // Only a changed file is defragmented, and within a time budget, so closing after mere
            // reading costs nothing here. The unlocked form is used as the lock is already held.
            if (bQuickDefragmentAllowed && HasChangedSinceOpen() && IsDefragmentWorthwhile())
            {
                DefragmentUnlocked(kQuickDefragmentBudgetMs);
            }
            // Asked again because the defragmentation may have ended with the file closed; saving
            // and flushing need it open.
            if (IsOpen())
            {
                SaveRecordsCache();
                // Tested after the cache was saved, as that save may itself have written. A file
                // that was only read is closed without a flush.
                if (HasChangedSinceOpen())
                {
                    m_file.Flush();
                }
                m_file.Close();
            }
        }
        catch (CFileException& e)
        {
            LogPrintf(L"Error: CFileException caught on closing data file. File name - %s, cause - %d",
                      static_cast<LPCWSTR>(e.m_strFileName), e.m_cause);
            m_file.Abort();
        }
        catch (CException&)
        {
            LogPrintf(L"Error: General exception caught on closing data file.");
            m_file.Abort();
        }
    }
    // Reached after success and failure alike: once Close returns, no key and no cached records
    // remain. Errors are logged but not passed to the caller.
    DropKey();
    ClearCache();
}

// The quick run at close closes free space; below a share of the file the
// little it could gain costs more than the run (a full one still takes it).
bool CDataFile::IsDefragmentWorthwhile() const
{
    // Multiplying avoids a division: with a share of n, the free space must be at least one n-th
    // of the file. The count test excludes the case where both sides are 0.
    return m_freeList.GetTotalLength() * kQuickDefragmentMinFreeShare >= m_file.GetLength() &&
           m_freeList.GetCount() != 0;
}

bool CDataFile::SaveAs(LPCWSTR pszNewPath, bool bKeepCurrent, CString* pErrorText)
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot save data file under different name as data file is not open.");
        return false;
    }
    // Kept in a copy, since GetFilePath is empty once the file is closed and the way back below
    // needs the path.
    const CString strOldPath = GetFilePath();
    try
    {
        if (!CopyFileTo(pszNewPath))
        {
            return false;
        }
    }
    catch (CFileException& e)
    {
        LogPrintf(L"Error: CFileException caught on saving data file under new name. New file name - %s, old file name "
                  L"- %s, error happened with file - %s, cause - %d",
                  pszNewPath, static_cast<LPCWSTR>(strOldPath), static_cast<LPCWSTR>(e.m_strFileName), e.m_cause);
        if (pErrorText != nullptr)
        {
            *pErrorText = e.GetErrorMessageText().Left(2048);
        }
        return false;
    }
    catch (CException&)
    {
        LogPrintf(L"Error: General exception caught on closing data file. New file name - %s, old file name - %s",
                  pszNewPath, static_cast<LPCWSTR>(strOldPath));
        if (pErrorText != nullptr)
        {
            *pErrorText = L"Generic exception caught";
        }
        return false;
    }
    // In this mode the store stays on the old file and the copy is just left on the disk.
    if (bKeepCurrent)
    {
        return true;
    }
    // The copy is identical, so the cache and the header copy stay valid.
    try
    {
        m_file.Close();
    }
    catch (CException&)
    {
        m_file.Abort();
    }
    // The key is kept too: the raw bytes were copied to the same offsets, so scrambled data reads
    // back unchanged from the new file.
    if (OpenCachedFile(pszNewPath, kOpenFlags, nullptr))
    {
        // Closing the old file dropped its write guard, so it is set again for a header that still
        // names a snapshot.
        GuardNamedSnapshot();
        return true;
    }
    // When the new file does not open, the store returns to the old one and still reports false,
    // so false does not mean that it is closed. If that fails too, it ends up closed, without key
    // and cache.
    if (!OpenCachedFile(strOldPath, kOpenFlags, nullptr))
    {
        DropKey();
        ClearCache();
        return false;
    }
    GuardNamedSnapshot();
    return false;
}

// Copies the whole open file; throws CFileException on any failure,
// including a copy that came out shorter than the file. A failed copy is
// deleted, so it cannot pass for a good one.
bool CDataFile::CopyFileTo(LPCWSTR pszNewPath)
{
    // Creating the copy truncates its target, so the open file's own path is refused before
    // anything is touched.
    if (GetFilePath().CompareNoCase(pszNewPath) == 0)
    {
        AfxThrowFileException(CFileException::sharingViolation, ERROR_SHARING_VIOLATION, pszNewPath);
    }
    CCachedFile copy(MakeSystemFile());
    CFileException error;
    if (!copy.Open(pszNewPath, kCreateFlags, &error))
    {
        throw error;
    }
    try
    {
        CopyContents(copy);
    }
    catch (CException&)
    {
        // The copy is closed first, as an open handle would keep the file from being deleted. The
        // exception then goes on to SaveAs, which logs it.
        copy.Abort();
        ::DeleteFileW(pszNewPath);
        throw;
    }
    return true;
}

void CDataFile::CopyContents(CCachedFile& copy)
{
    const ULONGLONG nLength = m_file.GetLength();
    // The full size is claimed first, so a lack of disk space shows up before any data is copied.
    // This leaves the position at the end, hence the seek back to 0.
    copy.SetLength(nLength);
    copy.Seek(0, CFile::begin);
    m_file.Seek(0, CFile::begin);
    std::vector<BYTE> buffer(kCopyChunk);
    ULONGLONG nCopied = 0;
    UINT nRead = 0;
    // The first short read ends the loop: 150,000 bytes come as 65,535, 65,535 and 18,930. For
    // exactly 131,070 a third read returns 0, and writing 0 bytes does nothing.
    do
    {
        nRead = m_file.Read(buffer.data(), kCopyChunk, true);
        copy.Write(buffer.data(), nRead, false);
        nCopied += nRead;
    } while (nRead == kCopyChunk);
    // A read that was given up on also returns 0 and ends the loop like the end of the file; only
    // this count tells them apart.
    if (nCopied != nLength)
    {
        AfxThrowFileException(CFileException::endOfFile, -1, GetFilePath());
    }
    copy.Close();
}

bool CDataFile::Flush()
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        return false;
    }
    try
    {
        m_file.Flush();
        return true;
    }
    catch (CException&)
    {
        LogPrintf(L"Error: Cannot flush %s data file to the disk.", static_cast<LPCWSTR>(LogPath()));
    }
    return false;
}

bool CDataFile::IsOpen() const
{
    return m_file.IsOpen() != FALSE;
}

bool CDataFile::IsReadOnly()
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot set data file read only mode status");
        // A closed store reports read-only, so a caller that checks first does not try to change
        // it.
        return true;
    }
    return m_header.m_nReadOnly != 0;
}

CString CDataFile::GetFilePath() const
{
    // The file object remembers its path after closing, so the open state decides here.
    return IsOpen() ? m_file.GetFilePath() : CString();
}

ULONGLONG CDataFile::GetFileLength() const
{
    return IsOpen() ? m_file.GetLength() : 0;
}

void CDataFile::GetFileTimes(FILETIME& creationTime, FILETIME& lastWriteTime) const
{
    if (IsOpen())
    {
        HANDLE hFile = m_file.GetSystemFile()->m_hFile;
        if (::GetFileTime(hFile, &creationTime, nullptr, &lastWriteTime))
        {
            return;
        }
    }
    ::GetSystemTimeAsFileTime(&creationTime);
    // Without an open file, or when its times cannot be read, both outputs get the current time
    // and are never left unset.
    lastWriteTime = creationTime;
}

UINT32 CDataFile::GetDataVersion()
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot get data file version as data file is not open");
        return 0;
    }
    return m_header.m_nDataVersion;
}

UINT32 CDataFile::GetDataType()
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot get data file type as data file is not open");
        return 0;
    }
    return m_header.m_nDataType;
}

void CDataFile::GetCreatorSignature(CString& strSignature)
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot get data file creator application signature as data file is not open");
        return;
    }
    int nLength = 0;
    // Bounded by the field's size as well as by the terminator, so a full field is not read past
    // its end.
    while (nLength < kCreatorSignatureUnits && m_header.m_szCreator[nLength] != 0)
    {
        ++nLength;
    }
    strSignature = CString(m_header.m_szCreator, nLength);
}

bool CDataFile::LoadHeader()
{
    try
    {
        m_file.Seek(0, CFile::begin);
        // Read straight into the live header, so after a failure it may be partly overwritten;
        // Open then aborts the file. The exception thrown for a short read is caught below and
        // turned into false.
        if (m_file.Read(&m_header, sizeof(m_header)) != sizeof(m_header))
        {
            AfxThrowFileException(CFileException::endOfFile, -1, GetFilePath());
        }
        if (!ValidateHeader())
        {
            LogPrintf(L"Error: Invalid header on loading %s data file header.", static_cast<LPCWSTR>(GetFilePath()));
            return false;
        }
        return true;
    }
    catch (CFileException& e)
    {
        LogPrintf(L"Error: CFileException caught on loading file header. File name - %s, cause - %d",
                  static_cast<LPCWSTR>(e.m_strFileName), e.m_cause);
    }
    catch (CException&)
    {
        LogPrintf(L"Error: General exception caught on loading %s data file header.",
                  static_cast<LPCWSTR>(GetFilePath()));
    }
    return false;
}

bool CDataFile::SaveHeader()
{
    try
    {
        // Also repairs small errors in the header in memory, so the corrected values are the ones
        // written.
        if (!ValidateHeader())
        {
            LogPrintf(L"Error: Invalid header on saving %s data file header.", static_cast<LPCWSTR>(GetFilePath()));
            return false;
        }
        m_file.Seek(0, CFile::begin);
        // Compare-first: an unchanged header is not written and does not set off the write guard.
        m_file.Write(&m_header, sizeof(m_header), true);
        // The header names (or withdraws) a snapshot: it must reach the disk
        // before later writes can, or a power loss could leave a stale one named.
        m_file.Flush();
        return true;
    }
    catch (CFileException& e)
    {
        LogPrintf(L"Error: CFileException caught on saving file header. File name - %s, cause - %d",
                  static_cast<LPCWSTR>(e.m_strFileName), e.m_cause);
    }
    catch (CException&)
    {
        LogPrintf(L"Error: General exception caught on saving %s data file header.",
                  static_cast<LPCWSTR>(GetFilePath()));
    }
    return false;
}

bool CDataFile::ValidateHeader()
{
    if (m_header.m_nSignature != kDataFileSignature)
    {
        LogPrintf(L"Error: invalid data file internal header signature detected (expected value - %d, actual value - "
                  L"%d).",
                  static_cast<int>(kDataFileSignature), static_cast<int>(m_header.m_nSignature));
        return false;
    }
    if (m_header.m_nHeaderVersion != kDataFileHeaderVersion)
    {
        LogPrintf(L"Error: invalid data file internal header version detected (expected version - %d, actual version "
                  L"- %d).",
                  static_cast<int>(kDataFileHeaderVersion), static_cast<int>(m_header.m_nHeaderVersion));
        return false;
    }
    // A larger size is accepted; only one too small for the known fields is refused.
    if (m_header.m_nHeaderSize < kDataFileHeaderSize)
    {
        LogPrintf(L"Error: invalid data file header size detected (minimally possible size - %d, actual size - %d).",
                  static_cast<int>(kDataFileHeaderSize), static_cast<int>(m_header.m_nHeaderSize));
        return false;
    }
    // Without a key the checksum is 0, so a file made with no key opens only with none or with a
    // key whose checksum is also 0.
    UINT32 nChecksum = ComputeKeyChecksum();
    if (nChecksum != m_header.m_nKeyChecksum)
    {
        LogPrintf(L"Error: Invalid database key checksum (expected - %d, actual value - %d).",
                  static_cast<int>(nChecksum), static_cast<int>(m_header.m_nKeyChecksum));
        return false;
    }
    // From here on bad values are replaced instead of refused, since the records can be used
    // without them.
    if (m_header.m_nReadOnly > 1)
    {
        LogPrintf(L"Warning: invalid data file header read-only flag detected. Value - %d", m_header.m_nReadOnly);
        m_header.m_nReadOnly = 0;
        LogPrintf(L"...Fixed");
    }
    if (wmemchr(m_header.m_szCreator, 0, kCreatorSignatureUnits) == nullptr)
    {
        LogPrintf(L"Warning: invalid data file header signature detected [too long or corrupted].");
        m_header.m_szCreator[0] = 0;
        LogPrintf(L"...Fixed");
    }
    bool bHasPosition = m_header.m_nCachePosition != 0;
    bool bHasId = m_header.GetCacheRecordId().CompareInt(0) != 0;
    // Position and id name the snapshot together. A position of 4,096 with a zero id fits no
    // snapshot, so both are cleared and the header names none.
    if (bHasPosition != bHasId)
    {
        LogPrintf(L"Warning: Invalid data file header cache record refference...Fixed");
        m_header.m_nCachePosition = 0;
        m_header.SetCacheRecordId(CRecordId());
    }
    return true;
}

// While the header names a snapshot, the first change withdraws it on the
// disk before that change is written, so a file left open or killed with
// changes never names a stale one.
void CDataFile::GuardNamedSnapshot()
{
    if (m_header.m_nCachePosition != 0)
    {
        // The lambda holds this object's address; that is sound because the guard is kept in
        // m_file, a member, and so does not outlive it.
        m_file.SetWriteGuard([this] { WithdrawSnapshot(); });
    }
}

// Throws when the header cannot be written: the change must not follow.
void CDataFile::WithdrawSnapshot()
{
    // Both fields are cleared together, as ValidateHeader treats one without the other as damage.
    // The nested header write does not come back here, because the file drops the guard before
    // running it.
    m_header.m_nCachePosition = 0;
    m_header.SetCacheRecordId(CRecordId());
    if (!SaveHeader())
    {
        LogPrintf(L"Error: Cannot withdraw the records cache snapshot of %s data file.",
                  static_cast<LPCWSTR>(LogPath()));
        // Set directly, not through GuardNamedSnapshot: the position in memory is already 0, and
        // that method would set nothing.
        m_file.SetWriteGuard([this] { WithdrawSnapshot(); }); // maybe still named on the disk: try again
        AfxThrowFileException(CFileException::genericException, -1, LogPath());
    }
}

CRecordId CDataFile::GenerateRecordId()
{
    CDataFileLock lock(*this);
    if (!IsOpen())
    {
        LogPrintf(L"Error: Cannot generate unique record ID, as data file is not open");
        return CRecordId();
    }
    if (m_header.m_nReadOnly != 0)
    {
        LogAssertion(L"Error: Request for data file record ID generation for read-only data file", L"DataFile",
                     __LINE__);
    }
    // With a counter of 7, memory goes to 8, 8 is written and 7 is returned. If the write fails,
    // the zero id is returned and 7 is skipped: the next call tries with 8.
    CRecordId id = m_header.GetNextRecordId();
    CRecordId next = id;
    next.Increment();
    // Counted up in memory even when the write fails, so an id is never
    // handed out twice; it is handed out only once its successor is on disk.
    m_header.SetNextRecordId(next);
    try
    {
        m_file.Seek(kNextIdOffset, CFile::begin);
        m_file.Write(m_header.m_nextRecordId, sizeof(m_header.m_nextRecordId), false);
    }
    catch (CException&)
    {
        LogPrintf(L"Error: General exception caught on saving %s data file ID counter field.",
                  static_cast<LPCWSTR>(GetFilePath()));
        return CRecordId();
    }
    return id;
}

UINT32 CDataFile::ComputeKeyChecksum() const
{
    if (m_pKey == nullptr)
    {
        return 0;
    }
    return ::ComputeKeyChecksum(m_pKey->GetData(), static_cast<UINT32>(m_pKey->GetSize()));
}

void CDataFile::ScrambleData(BYTE* pData, UINT32 nCount, ULONGLONG nOffset) const
{
    if (m_pKey != nullptr)
    {
        // The offset is the data's place in the file, so scrambled bytes cannot simply be moved:
        // they must be read at the old offset and written anew at the next. Reading and writing
        // use this same call.
        ScrambleBuffer(pData, nCount, nOffset, m_pKey->GetData(), static_cast<UINT32>(m_pKey->GetSize()));
    }
}

bool CDataFile::UsesScrambling(UINT32 nFlags) const
{
    // Records flagged as clear data stay plain even in a store with a key. The flags must be the
    // same for reading as they were for writing.
    return m_pKey != nullptr && (nFlags & kRecordFlagClearData) == 0;
}

// Reads at the current position; a short read throws endOfFile.
void CDataFile::ReadData(BYTE* pData, UINT32 nCount, UINT32 nFlags)
{
    // Taken before the read, which moves the position; unscrambling needs the offset where the
    // data starts.
    ULONGLONG nOffset = m_file.GetPosition();
    if (m_file.Read(pData, nCount) != nCount)
    {
        AfxThrowFileException(CFileException::endOfFile, -1, GetFilePath());
    }
    if (UsesScrambling(nFlags))
    {
        ScrambleData(pData, nCount, nOffset);
    }
}

void CDataFile::WriteData(const BYTE* pData, UINT32 nCount, UINT32 nFlags)
{
    if (nCount == 0)
    {
        return;
    }
    if (!UsesScrambling(nFlags))
    {
        m_file.Write(pData, nCount, true);
        return;
    }
    // The caller's bytes are const and stay readable, so a copy is scrambled.
    CByteBuffer copy(nCount);
    if (copy.GetData() == nullptr)
    {
        AfxThrowMemoryException();
    }
    memcpy(copy.GetData(), pData, nCount);
    ScrambleData(copy.GetData(), nCount, m_file.GetPosition());
    // The comparison is made on the scrambled bytes, as these are what the file holds. The offset
    // above is still right because the position has not moved since.
    m_file.Write(copy.GetData(), nCount, true);
}

void CDataFile::ReadRecordHeader(ULONGLONG nPosition, RecordHeader& header)
{
    // For callers that expect a header at this place: a short read becomes an exception instead of
    // a result to test.
    if (!TryReadRecordHeader(nPosition, header))
    {
        AfxThrowFileException(CFileException::endOfFile, -1, GetFilePath());
    }
}

bool CDataFile::TryReadRecordHeader(ULONGLONG nPosition, RecordHeader& header)
{
    m_file.Seek(static_cast<LONGLONG>(nPosition), CFile::begin);
    ++m_nHeaderReads;
    // False means that fewer bytes than a full header were left or the read was given up; the
    // header may then be partly filled and must not be used.
    return m_file.Read(&header, sizeof(header)) == sizeof(header);
}

void CDataFile::WriteRecordHeader(ULONGLONG nPosition, const RecordHeader& header, bool bCompareFirst)
{
    m_file.Seek(static_cast<LONGLONG>(nPosition), CFile::begin);
    // Record headers go to the file directly, not through WriteData, so they are stored
    // unscrambled and can be read without the key.
    m_file.Write(&header, sizeof(header), bCompareFirst);
}
