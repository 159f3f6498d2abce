#pragma once

#include <windows.h>

// The system's default interface font (the stock default GUI font, else the
// system font), read again when older than 10000 ms. Copies it into pOut when
// given and returns the cached record. User-interface thread only.
const LOGFONTW* GetDefaultGuiLogFont(LOGFONTW* pOut);
