#pragma once

#include "Shared/framework/CString.h"

// Makes the current account owner of the file with one full-access entry.
bool GrantFileAccess(const CString& strPath);
// Starts this program through the administrator prompt to grant access to the
// data file, waits for it to end; false when the prompt was refused or the
// start failed.
bool RelaunchElevatedForPermissions(const CString& strDataFilePath);
// One report line to standard output, the debugger output and the log.
void ReportAccessLine(LPCWSTR pszFormat, ...);
