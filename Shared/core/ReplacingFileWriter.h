#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

// Writes a whole file so that neither a crash nor a full disk during the
// write leaves it truncated: the bytes go to a temporary file in the same
// folder, which then replaces the old file (ReplaceFileW keeps its access
// rights) or, on a first write, is moved to the name. Only when no temporary
// file can be created there at all is the file written in place. Temporary
// files that an earlier process left beside the target (a crash mid-write)
// are removed first.
class CReplacingFileWriter
{
public:
    CReplacingFileWriter() = default;
    virtual ~CReplacingFileWriter() = default;

    // False on any failure; no temporary file is left behind, and the target
    // is untouched unless it had to be written in place.
    bool Write(const CString& strTarget, const BYTE* pData, UINT nBytes);

protected:
    // Creates an empty, unique temporary file beside strTarget.
    virtual bool CreateTempFile(const CString& strTarget, CString& strTempPath);
    // Creates or truncates the file and writes the nBytes bytes to disk;
    // false unless every byte was written.
    virtual bool WriteContent(const CString& strPath, const BYTE* pData, UINT nBytes);

private:
    static bool MoveTempOver(const CString& strTarget, const CString& strTempPath);
};
