#pragma once

#include "Shared/framework/CString.h"

#include <vector>

// Attachment files that the user opened in other programs: their temporary
// copies and the monitor that notices changes. One process-wide object.
//
// For now no attachment can be opened, so nothing is watched; the temporary
// files are those that exports wrote beside their pages.
class CExternalFilesMgr
{
public:
    CExternalFilesMgr();
    ~CExternalFilesMgr();

    static CExternalFilesMgr* GetInstance();

    // Adds the path once to the files deleted by DeleteTempFiles; with bWipe
    // the file is overwritten with zeros first. Returns its index.
    int AddTempFile(const CString& strPath, bool bWipe);
    int GetTempFileCount() const { return static_cast<int>(m_tempFiles.size()); }
    // Deletes every registered temporary file and empties the list.
    void DeleteTempFiles();
    // Stops the monitor thread; nothing when none runs.
    void StopMonitor();

    CExternalFilesMgr(const CExternalFilesMgr&) = delete;
    CExternalFilesMgr& operator=(const CExternalFilesMgr&) = delete;

private:
    struct TempFile
    {
        CString path;
        bool wipe;
    };

    static void WipeFile(const CString& strPath);

    std::vector<TempFile> m_tempFiles;
};
