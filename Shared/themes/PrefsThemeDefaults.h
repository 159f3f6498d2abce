#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

// Defaults of the engine preferences that depend on the installed skins and
// fonts. User-interface thread only.

// One of the preferred installed skins, picked by the tick count; "Vuro"
// when none of them is installed.
CString GetDefaultSkinName();
// The first installed and creatable of "Corbel", "Segoe UI", "Tahoma",
// "Arial"; else the first installed family; else "Arial". Cached once found.
CString GetDefaultPrefsFontName();
// lf becomes the default interface font set to strFaceName (the interface
// font alone when that cannot be created), nPointSize high as -|size|,
// weight 400 and the given quality.
void BuildDefaultPrefsLogFont(LOGFONTW& lf, const CString& strFaceName, int nPointSize, BYTE nQuality);
