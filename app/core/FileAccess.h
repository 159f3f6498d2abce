#pragma once

#include "Shared/framework/CString.h"

// Adds a full-access entry for the current account to the file's access
// list (the other entries stay) and, unless the file lies in a system
// folder, makes the account its owner.
bool GrantFileAccess(const CString& strPath);
// Starts this program through the administrator prompt to grant access to the
// data file, waits for it to end; false when the prompt was refused or the
// start failed.
bool RelaunchElevatedForPermissions(const CString& strDataFilePath);
// One report line to standard output, the debugger output and the log.
void ReportAccessLine(LPCWSTR pszFormat, ...);
