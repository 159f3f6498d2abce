/*
 * Supplies ticks for caches and checks whether a tick lies within a value's lifetime.
 */
#include "CacheClock.h"

namespace
{
DWORD (*g_pfnTicks)() = nullptr;
}

DWORD GetCacheTicks()
{
    return g_pfnTicks != nullptr ? g_pfnTicks() : GetTickCount();
}

void SetCacheTickSource(DWORD (*pfnTicks)())
{
    g_pfnTicks = pfnTicks;
}

bool IsCacheValid(DWORD dwNow, DWORD dwExpiry, DWORD dwLifetime)
{
    // Expiry 15000 with lifetime 10000 accepts 5000 to 14999.
    return dwNow < dwExpiry && dwNow >= dwExpiry - dwLifetime;
}
