#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

#include <vector>

// The paths of a dropped-file list (CF_HDROP), of any length, in its order;
// empty names are left out.
std::vector<CString> GetDroppedFilePaths(HDROP hDrop);
