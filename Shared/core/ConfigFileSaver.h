#pragma once

#include "Shared/framework/CString.h"

class CConfigFile;

// Saves a settings file so that a crash during the save never leaves it
// truncated: the entries go to a temporary file in the same folder, which
// then replaces the old file (ReplaceFileW keeps its access rights) or, on a
// first save, is moved to the name. When no temporary file can be written
// there, the file is written in place. The file name of the settings object
// is the target before and after the call.
class CConfigFileSaver
{
public:
    CConfigFileSaver() = default;
    virtual ~CConfigFileSaver() = default;

    // False on any failure; no temporary file is left behind.
    bool Save(CConfigFile& file);

protected:
    // Creates an empty, unique temporary file beside strTarget.
    virtual bool CreateTempFile(const CString& strTarget, CString& strTempPath);

private:
    enum class TempResult
    {
        Saved,
        NotWritten,   // the temporary file could not be written: save in place
        NotReplaced   // the temporary file is complete but could not take the name
    };

    TempResult SaveThroughTemp(CConfigFile& file, const CString& strTarget, const CString& strTempPath);
    static bool MoveTempOver(const CString& strTarget, const CString& strTempPath);
};
