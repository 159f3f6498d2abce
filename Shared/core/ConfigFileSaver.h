#pragma once

#include "Shared/core/ReplacingFileWriter.h"

class CConfigFile;

// Saves a settings file through a temporary file that replaces the old one
// (see CReplacingFileWriter). The file name of the settings object is the
// target before and after the call.
class CConfigFileSaver : public CReplacingFileWriter
{
public:
    // False on any failure (logged).
    bool Save(CConfigFile& file);

protected:
    // Logs the file that could not be written.
    bool WriteContent(const CString& strPath, const BYTE* pData, UINT nBytes) override;
};
