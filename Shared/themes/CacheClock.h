#pragma once

#include <windows.h>

// The millisecond clock of the short-lived screen caches: GetTickCount,
// unless a test installed its own source (null puts GetTickCount back).
DWORD GetCacheTicks();
void SetCacheTickSource(DWORD (*pfnTicks)());

// A value cached with the given expiry counts while now < expiry and
// now >= expiry - lifetime, in 32-bit tick arithmetic: a tick count that
// wrapped in between drops the value.
bool IsCacheValid(DWORD dwNow, DWORD dwExpiry, DWORD dwLifetime);
