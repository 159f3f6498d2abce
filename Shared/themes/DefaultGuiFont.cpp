/*
 * Describes the system's interface font from a static cache that is read again after its lifetime.
 * The returned pointer shows that shared cache, so a later call can change its contents; pOut
 * receives a separate copy.
 */
#include "Shared/themes/DefaultGuiFont.h"

#include "Shared/themes/CacheClock.h"

#include <cwchar>

namespace
{
const DWORD kCacheLifetimeMs = 10000;

struct CGuiFontCache
{
    LOGFONTW m_logFont = {};
    DWORD m_dwExpiry = 0;
    bool m_bRead = false;
};

bool IsFresh(const CGuiFontCache& cache, DWORD dwNow)
{
    return cache.m_bRead && IsCacheValid(dwNow, cache.m_dwExpiry, kCacheLifetimeMs);
}

void FillFallback(LOGFONTW& lf)
{
    lf = LOGFONTW{};
    lf.lfHeight = 85;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The name has 31 characters and fills the whole count, so wcsncpy writes no terminator; the
    // zeroed structure supplies it.
    wcsncpy(lf.lfFaceName, L"Segoe UI, Tahoma, Arial, System", LF_FACESIZE - 1);
}
} // namespace

const LOGFONTW* GetDefaultGuiLogFont(LOGFONTW* pOut)
{
    static CGuiFontCache s_cache;
    const DWORD dwNow = GetCacheTicks();
    if (!IsFresh(s_cache, dwNow))
    {
        HGDIOBJ hFont = GetStockObject(DEFAULT_GUI_FONT);
        if (hFont == nullptr)
        {
            hFont = GetStockObject(SYSTEM_FONT);
        }
        // Set before the read, so a fallback is also kept for the full 10 seconds.
        s_cache.m_dwExpiry = dwNow + kCacheLifetimeMs;
        s_cache.m_bRead = true;
        if (hFont == nullptr || GetObjectW(hFont, sizeof(LOGFONTW), &s_cache.m_logFont) == 0)
        {
            FillFallback(s_cache.m_logFont);
        }
    }
    if (pOut != nullptr)
    {
        *pOut = s_cache.m_logFont;
    }
    return &s_cache.m_logFont;
}
