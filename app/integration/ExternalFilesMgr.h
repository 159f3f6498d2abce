#pragma once

// Attachment files that the user opened in other programs: their temporary
// copies and the monitor that notices changes. One process-wide object.
//
// For now no attachment can be opened, so there is nothing to delete or watch.
class CExternalFilesMgr
{
public:
    CExternalFilesMgr();
    ~CExternalFilesMgr();

    static CExternalFilesMgr* GetInstance();

    // Deletes every registered temporary file.
    void DeleteTempFiles();
    // Stops the monitor thread; nothing when none runs.
    void StopMonitor();

    CExternalFilesMgr(const CExternalFilesMgr&) = delete;
    CExternalFilesMgr& operator=(const CExternalFilesMgr&) = delete;
};
