/*
 * Finds attachment files that have changed and reports them to a window. A pass copies the changes
 * under the lock, sends each copy without it, and takes the lock again to mark a state as seen
 * once the window has accepted it. Records may change between these steps, so they are found again
 * by path and not by index. The same lock guards the slot through which the monitor thread is
 * stopped and woken.
 */
#include "ExternalFilesWatchList.h"

#include "ExternalFilesMonitorBackgroundThread.h"

#include "Shared/core/FileUtils.h"
#include "Shared/core/InProcessCopyData.h"
#include "Shared/framework/CSingleLock.h"
#include "Shared/framework/CWinApp.h"
#include "Shared/framework/CWnd.h"

#include <cmath>

namespace
{
// A save may replace the file (delete, then rename); one pass may fall
// between the two.
const int kMissingPassesToForget = 2;
} // namespace

bool CExternalFilesWatchList::IsSameAttachment(const CExternalFileInfo& a, const CExternalFileInfo& b)
{
    // The path of the temporary file is not compared: an attachment opened again under another
    // path replaces its record, and the old path is no longer watched through it.
    return a.m_strDigest == b.m_strDigest && a.m_strDataFilePath == b.m_strDataFilePath &&
           a.m_strNoteId == b.m_strNoteId && a.m_nParagraph == b.m_nParagraph && a.m_nPosition == b.m_nPosition;
}

void CExternalFilesWatchList::Watch(const CExternalFileInfo& info)
{
    CSingleLock lock(&m_lock, TRUE);
    for (Entry& entry : m_entries)
    {
        if (IsSameAttachment(entry.info, info))
        {
            // The content size serves as the file size last seen, so a file whose size differs
            // from it is reported at the next pass. The count of missing passes starts again.
            entry = {info, info.m_nContentSize, 0};
            return;
        }
    }
    m_entries.push_back({info, info.m_nContentSize, 0});
}

void CExternalFilesWatchList::Update(const CString& strPath, ULONGLONG nContentSize, const CString& strDigest,
                                     double dtModified)
{
    CSingleLock lock(&m_lock, TRUE);
    for (Entry& entry : m_entries)
    {
        // No early end: different attachments may share one path.
        if (entry.info.m_strFilePath == strPath)
        {
            entry.info.m_nContentSize = nContentSize;
            entry.info.m_strDigest = strDigest;
            entry.info.m_dtModified = dtModified;
            // A status other than 0 would make every pass report the file as changed.
            entry.info.m_nTimeStatus = 0;
            entry.seenFileSize = nContentSize;
        }
    }
}

int CExternalFilesWatchList::GetCount()
{
    CSingleLock lock(&m_lock, TRUE);
    return static_cast<int>(m_entries.size());
}

bool CExternalFilesWatchList::GetRecord(int nIndex, CExternalFileInfo& info)
{
    CSingleLock lock(&m_lock, TRUE);
    if (nIndex < 0 || nIndex >= static_cast<int>(m_entries.size()))
    {
        return false;
    }
    info = m_entries[static_cast<size_t>(nIndex)].info;
    return true;
}

int CExternalFilesWatchList::CollectChanges(std::vector<Change>& changes)
{
    CSingleLock lock(&m_lock, TRUE);
    // Goes backwards, so that erasing a record moves only records already visited. The test comes
    // before the decrement takes effect, which stops the unsigned index at 0.
    for (size_t i = m_entries.size(); i-- > 0;)
    {
        Entry& entry = m_entries[i];
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!::GetFileAttributesExW(entry.info.m_strFilePath, GetFileExInfoStandard, &data))
        {
            // The first miss counts 1 and keeps the record, the second in a row erases it; a pass
            // that finds the file sets the count back to 0.
            if (++entry.missingPasses >= kMissingPassesToForget)
            {
                m_entries.erase(m_entries.begin() + static_cast<ptrdiff_t>(i));
            }
            continue;
        }
        entry.missingPasses = 0;
        const double dtNow = GetFileModifiedTime(entry.info.m_strFilePath);
        // Joins the two 32-bit halves: high 1 and low 5 give 4294967301.
        const ULONGLONG nSize = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        // The size catches a save that came within the time tolerance.
        const bool bSame = entry.info.m_nTimeStatus == 0 && std::fabs(entry.info.m_dtModified - dtNow) < kSameTimeDays &&
                           nSize == entry.seenFileSize;
        // With time status 0 and an equal size, a time 0.3 seconds off is the same state and one
        // 0.6 seconds off is a change.
        if (!bSame)
        {
            // A copy, because the record may be altered or erased once the lock is released.
            changes.push_back({entry.info, dtNow, nSize});
        }
    }
    // Includes records whose file was missing for the first time.
    return static_cast<int>(m_entries.size());
}

LRESULT CExternalFilesWatchList::Notify(const CExternalFileInfo& info)
{
    HWND hWnd = nullptr;
    {
        CSingleLock lock(&m_lock, TRUE);
        // Only the handle is read under the lock. The send waits for the receiving thread, and if
        // that thread called Update while the lock was held here, neither could go on.
        hWnd = m_hNotifyWnd;
    }
    if (hWnd == nullptr)
    {
        CWnd* pMainWnd = AfxGetMainWnd();
        hWnd = pMainWnd != nullptr ? pMainWnd->m_hWnd : nullptr;
    }
    CByteBuffer record;
    if (hWnd == nullptr || !info.Encode(record))
    {
        // The same as a refusal by the window: the change is not marked as seen and is tried again
        // at the next pass.
        return 0;
    }
    return CInProcessCopyData::Send(hWnd, CExternalFileInfo::kCopyDataId, record.GetData(),
                                    static_cast<DWORD>(record.GetSize()));
}

void CExternalFilesWatchList::MarkSeen(const Change& change)
{
    CSingleLock lock(&m_lock, TRUE);
    for (Entry& entry : m_entries)
    {
        // The time of the reported state, not the file's time now: a save
        // that came meanwhile is reported at the next pass.
        if (entry.info.m_strFilePath == change.info.m_strFilePath)
        {
            // If the receiver called Update while it handled the message, this replaces the time
            // and size seen that Update set, but leaves its digest and content size.
            entry.info.m_dtModified = change.dtSeen;
            entry.info.m_nTimeStatus = 0;
            entry.seenFileSize = change.nSeenSize;
        }
    }
}

int CExternalFilesWatchList::Poll(const std::atomic<bool>& bStop)
{
    std::vector<Change> changes;
    const int nLeft = CollectChanges(changes);
    for (const Change& change : changes)
    {
        // Tested before each send, as a send can take long. Changes not sent stay unmarked, so a
        // later pass finds them again.
        if (bStop)
        {
            break;
        }
        if (Notify(change.info) != 0)
        {
            MarkSeen(change);
        }
    }
    return nLeft;
}

void CExternalFilesWatchList::SetNotifyWindow(HWND hWnd)
{
    CSingleLock lock(&m_lock, TRUE);
    m_hNotifyWnd = hWnd;
}

void CExternalFilesWatchList::SetPassDoneEvent(HANDLE hEvent)
{
    CSingleLock lock(&m_lock, TRUE);
    m_hPassDone = hEvent;
}

void CExternalFilesWatchList::SignalPassDone()
{
    CSingleLock lock(&m_lock, TRUE);
    // Set under the lock, so once SetPassDoneEvent has returned, the former event is no longer
    // used and its owner can close it.
    if (m_hPassDone != nullptr)
    {
        ::SetEvent(m_hPassDone);
    }
}

bool CExternalFilesWatchList::SetThread(CExternalFilesMonitorBackgroundThread* pThread)
{
    CSingleLock lock(&m_lock, TRUE);
    if (m_pThread != nullptr)
    {
        return false;
    }
    m_pThread = pThread;
    return true;
}

bool CExternalFilesWatchList::HasThread()
{
    CSingleLock lock(&m_lock, TRUE);
    return m_pThread != nullptr;
}

bool CExternalFilesWatchList::StopThread()
{
    CSingleLock lock(&m_lock, TRUE);
    if (m_pThread == nullptr)
    {
        return false;
    }
    // The object is still alive here: before it ends, the thread must pass ReleaseThread, which
    // needs this lock. Emptying the slot at once lets a new monitor start while the old one is
    // still finishing.
    m_pThread->RequestStop();
    m_pThread = nullptr;
    return true;
}

void CExternalFilesWatchList::WakeThread()
{
    CSingleLock lock(&m_lock, TRUE);
    if (m_pThread != nullptr)
    {
        m_pThread->Wake();
    }
}

void CExternalFilesWatchList::ReleaseThread(CExternalFilesMonitorBackgroundThread* pThread)
{
    CSingleLock lock(&m_lock, TRUE);
    if (m_pThread == pThread)
    {
        m_pThread = nullptr;
    }
}
