#pragma once

#include "Shared/framework/CString.h"

// The system's English message for GetLastError(); empty when it is 0.
CString GetLastErrorText();

// sscanf-style reading of a narrow text; returns the count of targets filled
// (EOF when the input ends first).
int ScanNarrowText(const char* pszText, const char* pszFormat, ...);
