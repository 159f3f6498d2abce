#pragma once

#include "Shared/core/ExternalFileInfo.h"
#include "Shared/framework/CString.h"

#include <memory>
#include <vector>

class CExternalFilesWatchList;

// Attachment files that the user opened in other programs: their temporary
// copies and the monitor thread that tells the main window (WM_COPYDATA
// 3447, a flat CExternalFileInfo record) when one of them changes. One
// process-wide object; its calls come from the UI thread.
class CExternalFilesMgr
{
public:
    // How long StopMonitor waits for the monitor thread to end.
    static const DWORD kStopWaitMs = 3000;

    CExternalFilesMgr();
    // Stops the monitor and waits for it (bounded).
    ~CExternalFilesMgr();

    static CExternalFilesMgr* GetInstance();

    // Adds the path to the plain list, or with bWipe to the list of files
    // overwritten with zeros before deletion, unless that list holds exactly
    // that path. Returns its index in that list.
    int AddTempFile(const CString& strPath, bool bWipe);
    // Both lists together.
    int GetTempFileCount() const { return static_cast<int>(m_plainFiles.size() + m_wipeFiles.size()); }
    // Deletes every registered temporary file; a locked one asks
    // abort/retry/ignore. The lists end empty.
    void DeleteTempFiles();

    // Watches an attachment written to a temporary file (the same attachment
    // opened again takes over its record); starts the monitor when none runs.
    void WatchOpenedAttachment(const CExternalFileInfo& info);
    // The receiver of 3447 took the file's state: every record of that exact
    // path takes the new content size, digest and last-write time (read
    // before the content, so that a later save is still seen).
    void UpdateOpenedAttachment(const CString& strPath, ULONGLONG nContentSize, const CString& strDigest,
                                double dtModified);
    int GetWatchedCount() const;
    bool GetWatched(int nIndex, CExternalFileInfo& info) const;

    // Wakes the monitor thread, asks it to stop and waits for it to end
    // (kStopWaitMs). The records stay. False when it did not end in time.
    bool StopMonitor();
    bool IsMonitorRunning() const;

    // Seams for tests: the window told of changes (null: the main window),
    // an event signalled after every pass of the monitor, a pass now.
    void SetNotifyWindow(HWND hWnd);
    void SetPassDoneEvent(HANDLE hEvent);
    void WakeMonitor();
    DWORD GetMonitorThreadId() const { return m_nMonitorThreadId; }
    // One polling pass on the calling thread; the count of records left.
    int PollOnce();

    CExternalFilesMgr(const CExternalFilesMgr&) = delete;
    CExternalFilesMgr& operator=(const CExternalFilesMgr&) = delete;

private:
    void StartMonitor();
    void CloseMonitorHandle();
    static void DeleteList(std::vector<CString>& files, bool bWipe);
    static void DeleteOneFile(const CString& strPath, bool bWipe);

    std::vector<CString> m_plainFiles;
    std::vector<CString> m_wipeFiles;
    std::shared_ptr<CExternalFilesWatchList> m_pWatchList;
    // Our own handle of the last monitor thread started, to wait on it.
    HANDLE m_hMonitorThread;
    DWORD m_nMonitorThreadId;
};
