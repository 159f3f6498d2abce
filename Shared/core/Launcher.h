#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

// Opens a link: an e-mail address (gets "mailto:"), a "file://" link, a web
// address ("http://" added to a bare host) or a path. Only links with a
// double quote are refused (logged); the scheme is not checked: any other
// link goes to the shell's "open" as it is, so callers must not pass text
// they would not have the shell open. The link is only ever handed to the
// shell as the file to open, never made part of a command line. hOwner may
// be null.
void OpenLink(const CString& strLink, HWND hOwner);

// Opens a file or folder through the shell, trying the methods in turn and
// logging each failure; false after all failed. A path with a double quote
// is refused.
bool LaunchFile(const CString& strPath);
bool LaunchWithShellExecuteEx(const CString& strPath);

// The open command registered for the extension (with or without its dot),
// its "%1" placeholder removed; empty when there is none.
CString GetAssociationCommand(const CString& strExtension);
// Opens the path with the program registered for the extension (the shell
// is told the file type; no command line is built); false when there is
// no such program or it fails.
bool LaunchWithAssociation(const CString& strPath, const CString& strExtension);

CString ExpandEnvironmentVariables(const CString& strText);

// The system's English message for GetLastError(); empty when it is 0.
CString GetLastErrorText();

// sscanf-style reading of a narrow text; returns the count of targets filled
// (EOF when the input ends first).
int ScanNarrowText(const char* pszText, const char* pszFormat, ...);
