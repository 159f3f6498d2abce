/*
 * Turns the screen's DPI and the zoom preference into pixel scaling and an interface zoom step.
 * Each axis has its own cache entry, filled through one reader that a caller can replace. Scaling
 * and zoom both use the cached value, so a changed DPI reaches them once the entry expires, is
 * reset or is refreshed by force.
 */
#include "ScreenMetrics.h"

#include "Shared/core/PrefsBase.h"
#include "Shared/themes/CacheClock.h"

#include <cmath>
#include <cstdlib>

namespace
{
const DWORD kDpiLifetimeMs = 3000;
const int kZoomSteps[] = {75, 85, 100, 125, 150, 200, 250, 300, 350, 400};

struct CDpiCache
{
    int m_nDpi = 0;
    DWORD m_dwExpiry = 0;
};

CDpiCache g_dpiX;
CDpiCache g_dpiY;
int (*g_pfnReadDpi)(int nIndex) = nullptr;

int ReadScreenDpi(int nIndex)
{
    if (g_pfnReadDpi != nullptr)
    {
        return g_pfnReadDpi(nIndex);
    }
    HDC hScreen = ::GetDC(nullptr);
    if (hScreen == nullptr)
    {
        return 96;
    }
    const int nDpi = ::GetDeviceCaps(hScreen, nIndex);
    ::ReleaseDC(nullptr, hScreen);
    return nDpi;
}

int GetCachedDpi(CDpiCache& cache, int nIndex, bool bForceRefresh)
{
    const DWORD dwNow = GetCacheTicks();
    if (!bForceRefresh && IsCacheValid(dwNow, cache.m_dwExpiry, kDpiLifetimeMs))
    {
        return cache.m_nDpi;
    }
    cache.m_nDpi = ReadScreenDpi(nIndex);
    cache.m_dwExpiry = dwNow + kDpiLifetimeMs;
    return cache.m_nDpi;
}

UINT ReadZoomPreference()
{
    CPrefsBase* pPrefs = GetPrefs();
    return pPrefs != nullptr ? static_cast<UINT>(pPrefs->m_nViewInterfaceScalingPercents) : 0;
}
} // namespace

int GetScreenDpiX(bool bForceRefresh)
{
    return GetCachedDpi(g_dpiX, LOGPIXELSX, bForceRefresh);
}

int GetScreenDpiY(bool bForceRefresh)
{
    return GetCachedDpi(g_dpiY, LOGPIXELSY, bForceRefresh);
}

int ScaleX(int v)
{
    // Truncates toward zero: 5 at 120 DPI is 600 / 96, which gives 6.
    return v * GetScreenDpiX(false) / 96;
}

int ScaleY(int v)
{
    return v * GetScreenDpiY(false) / 96;
}

int GetUiZoomPercentFor(int nDpi, UINT nPreference)
{
    // Here 0 hands the choice to the DPI: 144 DPI becomes 150. A preference of 175 is used as it
    // is and, midway between 150 and 200, gives 150.
    int nZoom = nPreference < 50 || nPreference > 800 ? 0 : static_cast<int>(nPreference);
    if (nZoom == 0)
    {
        nZoom = static_cast<int>(std::round(nDpi / 96.0 * 100));
    }
    int nBest = kZoomSteps[0];
    for (int nStep : kZoomSteps)
    {
        // Strictly nearer only: on a tie the smaller step, met first, stays.
        if (std::abs(nStep - nZoom) < std::abs(nBest - nZoom))
        {
            nBest = nStep;
        }
    }
    return nBest;
}

int GetUiZoomPercent()
{
    return GetUiZoomPercentFor(GetScreenDpiX(false), ReadZoomPreference());
}

void SetScreenDpiReader(int (*pfnRead)(int nIndex))
{
    // Leaves cached values in place, so a new reader is asked only after an expiry, a forced
    // refresh or a reset.
    g_pfnReadDpi = pfnRead;
}

void ResetScreenMetricsCaches()
{
    g_dpiX = CDpiCache();
    g_dpiY = CDpiCache();
    ResetMonitorRectCache();
}
