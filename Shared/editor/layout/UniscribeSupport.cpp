/*
 * Loads usp10.dll when the object is constructed and forwards calls to the functions found in it.
 * m_hModule is the sign of success: it is set after the required functions are bound, and the
 * forwarding methods test it before they use a pointer. The object also registers FreeScriptCache
 * with the font cache, which reaches the object through g_pInstance. The destructor undoes that
 * registration before it unloads the library, so that no release can reach unloaded code through
 * it.
 */
#include "UniscribeSupport.h"

#include "Shared/themes/FontCache.h"

namespace
{
CUniscribeSupport* g_pInstance = nullptr;

// The cast is unchecked, so Fn must match the export's parameters and calling convention; a
// missing export gives null.
template <typename Fn> Fn Bind(HMODULE hModule, const char* pszName)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(hModule, pszName)));
}

// The font cache releases the script caches of its fonts through this while
// the shaping library is loaded.
void FreeScriptCache(void** ppCache)
{
    if (g_pInstance != nullptr)
    {
        g_pInstance->FreeCache(ppCache);
    }
}
} // namespace

CUniscribeSupport::CUniscribeSupport()
    : m_hModule(nullptr), m_pfnTextOut(nullptr), m_pfnShape(nullptr), m_pfnItemize(nullptr), m_pfnPlace(nullptr),
      m_pfnFreeCache(nullptr), m_pfnCPtoX(nullptr)
{
    // Published even when the load below fails, so GetInstance may return an object whose
    // IsAvailable is false.
    g_pInstance = this;
    HMODULE hModule = LoadLibraryW(L"usp10.dll");
    if (hModule == nullptr)
    {
        return;
    }
    m_pfnTextOut = Bind<TextOutFn>(hModule, "ScriptTextOut");
    m_pfnShape = Bind<ShapeFn>(hModule, "ScriptShape");
    m_pfnItemize = Bind<ItemizeFn>(hModule, "ScriptItemize");
    m_pfnPlace = Bind<PlaceFn>(hModule, "ScriptPlace");
    FARPROC pfnFreeCache = GetProcAddress(hModule, "ScriptFreeCache");
    // One missing required function rejects the library: the module is released and m_hModule
    // stays null, so the methods do not call into it. m_pfnFreeCache has not been assigned yet and
    // needs no reset.
    if (m_pfnTextOut == nullptr || m_pfnShape == nullptr || m_pfnItemize == nullptr || m_pfnPlace == nullptr ||
        pfnFreeCache == nullptr)
    {
        FreeLibrary(hModule);
        m_pfnTextOut = nullptr;
        m_pfnShape = nullptr;
        m_pfnItemize = nullptr;
        m_pfnPlace = nullptr;
        return;
    }
    // Optional: a null here leaves the library available, and only CPtoX returns E_NOTIMPL.
    m_pfnCPtoX = Bind<CPtoXFn>(hModule, "ScriptCPtoX");
    m_pfnFreeCache = reinterpret_cast<FreeCacheFn>(reinterpret_cast<void*>(pfnFreeCache));
    m_hModule = hModule;
    CFontCacheEntry::SetScriptCacheFreer(&FreeScriptCache);
}

CUniscribeSupport::~CUniscribeSupport()
{
    // An object that is no longer the published one must leave the newer one's registration alone.
    if (g_pInstance == this)
    {
        g_pInstance = nullptr;
        CFontCacheEntry::SetScriptCacheFreer(nullptr);
    }
    if (m_hModule != nullptr)
    {
        FreeLibrary(m_hModule);
    }
}

void CUniscribeSupport::FreeCache(void** ppCache) const
{
    // Tests the function pointer rather than m_hModule; the constructor assigns both together,
    // after the last check that can fail.
    if (m_pfnFreeCache != nullptr && ppCache != nullptr)
    {
        m_pfnFreeCache(ppCache);
    }
}

HRESULT CUniscribeSupport::Itemize(const WCHAR* pch, int nCount, int nMaxItems, SCRIPT_ITEM* pItems,
                                   int* pItemCount) const
{
    if (m_hModule == nullptr)
    {
        return E_NOTIMPL;
    }
    // A state and control of their own: without them some versions of the
    // library skip the explicit embeddings and overrides.
    SCRIPT_CONTROL control = {};
    SCRIPT_STATE state = {};
    return m_pfnItemize(pch, nCount, nMaxItems, &control, &state, pItems, pItemCount);
}

HRESULT CUniscribeSupport::Shape(HDC hDC, SCRIPT_CACHE* pCache, const WCHAR* pch, int nCount, int nMaxGlyphs,
                                 SCRIPT_ANALYSIS* pAnalysis, WORD* pGlyphs, WORD* pClusters,
                                 SCRIPT_VISATTR* pAttributes, int* pGlyphCount) const
{
    return m_hModule != nullptr ? m_pfnShape(hDC, pCache, pch, nCount, nMaxGlyphs, pAnalysis, pGlyphs, pClusters,
                                             pAttributes, pGlyphCount)
                                : E_NOTIMPL;
}

HRESULT CUniscribeSupport::Place(HDC hDC, SCRIPT_CACHE* pCache, const WORD* pGlyphs, int nGlyphs,
                                 const SCRIPT_VISATTR* pAttributes, SCRIPT_ANALYSIS* pAnalysis, int* pAdvances,
                                 GOFFSET* pOffsets, ABC* pAbc) const
{
    return m_hModule != nullptr
               ? m_pfnPlace(hDC, pCache, pGlyphs, nGlyphs, pAttributes, pAnalysis, pAdvances, pOffsets, pAbc)
               : E_NOTIMPL;
}

HRESULT CUniscribeSupport::TextOut(HDC hDC, SCRIPT_CACHE* pCache, int x, int y, UINT nOptions, const RECT* pClip,
                                   const SCRIPT_ANALYSIS* pAnalysis, const WORD* pGlyphs, int nGlyphs,
                                   const int* pAdvances, const GOFFSET* pOffsets) const
{
    // The null and 0 before the glyphs fill reserved parameters; the null after the advances means
    // no justification widths.
    return m_hModule != nullptr ? m_pfnTextOut(hDC, pCache, x, y, nOptions, pClip, pAnalysis, nullptr, 0, pGlyphs,
                                               nGlyphs, pAdvances, nullptr, pOffsets)
                                : E_NOTIMPL;
}

HRESULT CUniscribeSupport::CPtoX(int nChar, BOOL bTrailing, int nChars, int nGlyphs, const WORD* pClusters,
                                 const SCRIPT_VISATTR* pAttributes, const int* pAdvances,
                                 const SCRIPT_ANALYSIS* pAnalysis, int* pX) const
{
    return m_hModule != nullptr && m_pfnCPtoX != nullptr
               ? m_pfnCPtoX(nChar, bTrailing, nChars, nGlyphs, pClusters, pAttributes, pAdvances, pAnalysis, pX)
               : E_NOTIMPL;
}

CUniscribeSupport* CUniscribeSupport::GetInstance()
{
    return g_pInstance;
}

bool IsUniscribeAvailable()
{
    return g_pInstance != nullptr && g_pInstance->IsAvailable();
}
