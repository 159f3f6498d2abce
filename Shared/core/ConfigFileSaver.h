#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

class CConfigFile;

// Saves a settings file so that neither a crash nor a full disk during the
// save leaves it truncated: the entries go to a temporary file in the same
// folder, which then replaces the old file (ReplaceFileW keeps its access
// rights) or, on a first save, is moved to the name. Only when no temporary
// file can be created there at all is the file written in place. Temporary
// files that an earlier process left beside the target (a crash mid-save)
// are removed first. The file name of the settings object is the target
// before and after the call.
class CConfigFileSaver
{
public:
    CConfigFileSaver() = default;
    virtual ~CConfigFileSaver() = default;

    // False on any failure; no temporary file is left behind, and the target
    // is untouched unless it had to be written in place.
    bool Save(CConfigFile& file);

protected:
    // Creates an empty, unique temporary file beside strTarget.
    virtual bool CreateTempFile(const CString& strTarget, CString& strTempPath);
    // Creates or truncates the file and writes the nBytes bytes to disk;
    // false (logged) unless every byte was written.
    virtual bool WriteContent(const CString& strPath, const BYTE* pData, UINT nBytes);

private:
    bool WriteFile(const CConfigFile& file, const CString& strPath);
    static bool MoveTempOver(const CString& strTarget, const CString& strTempPath);
};
