#pragma once

#include "Shared/framework/CString.h"

// The template with "^n" notes and "^f" folders filled in; a template lacking
// either is logged (as the module's pszKey) and the English one used.
CString FormatContainsText(const CString& strTemplate, LPCWSTR pszKey, int nNotes, int nFolders);
