#pragma once

#include "Shared/core/ExternalFileInfo.h"
#include "Shared/framework/CCriticalSection.h"

#include <atomic>
#include <vector>

class CExternalFilesMonitorBackgroundThread;

// The opened attachments and the monitor thread's slot, shared by the UI
// thread and the monitor under one lock. The monitor keeps the list alive
// while it runs, so it never outlives what it reads. The lock is never held
// while a message is sent.
class CExternalFilesWatchList
{
public:
    // Two last-write times closer than this (in days: half a second) are the same.
    static constexpr double kSameTimeDays = 5.787037037037037e-6;

    CExternalFilesWatchList() = default;

    // The record of the same attachment (digest, data file, note, paragraph
    // and position) takes over the new fields; otherwise it is appended.
    void Watch(const CExternalFileInfo& info);
    // Every record of that exact path takes the new content and time.
    void Update(const CString& strPath, ULONGLONG nContentSize, const CString& strDigest, double dtModified);
    int GetCount();
    bool GetRecord(int nIndex, CExternalFileInfo& info);

    // One polling pass: forgets records whose file is missing at two passes
    // in a row, sends WM_COPYDATA 3447 for every changed file (not after
    // bStop is set) and returns the count of records left. A non-zero answer
    // marks the file as seen with the time and size that were reported.
    int Poll(const std::atomic<bool>& bStop);

    // The window told of changes; null: the application's main window.
    void SetNotifyWindow(HWND hWnd);
    // Signalled after every pass of the monitor thread (null: none).
    void SetPassDoneEvent(HANDLE hEvent);
    void SignalPassDone();

    // The monitor thread's slot. SetThread fails when one is set. The others
    // act on the thread while the slot still names it, so it is alive.
    bool SetThread(CExternalFilesMonitorBackgroundThread* pThread);
    bool HasThread();
    // Asks the thread to stop and empties the slot; false when it was empty.
    bool StopThread();
    void WakeThread();
    // Empties the slot only when it still names pThread: a thread that was
    // stopped and replaced leaves its successor alone.
    void ReleaseThread(CExternalFilesMonitorBackgroundThread* pThread);

    CExternalFilesWatchList(const CExternalFilesWatchList&) = delete;
    CExternalFilesWatchList& operator=(const CExternalFilesWatchList&) = delete;

private:
    struct Entry
    {
        CExternalFileInfo info;
        ULONGLONG seenFileSize; // file size when last written, taken back or reported
        int missingPasses;
    };

    struct Change
    {
        CExternalFileInfo info;
        double dtSeen;
        ULONGLONG nSeenSize;
    };

    static bool IsSameAttachment(const CExternalFileInfo& a, const CExternalFileInfo& b);
    int CollectChanges(std::vector<Change>& changes);
    LRESULT Notify(const CExternalFileInfo& info);
    void MarkSeen(const Change& change);

    CCriticalSection m_lock;
    std::vector<Entry> m_entries;
    CExternalFilesMonitorBackgroundThread* m_pThread = nullptr;
    HWND m_hNotifyWnd = nullptr;
    HANDLE m_hPassDone = nullptr;
};
