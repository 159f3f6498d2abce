#include "UniscribeSupport.h"

#include "Shared/themes/FontCache.h"

namespace
{
CUniscribeSupport* g_pInstance = nullptr;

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
      m_pfnFreeCache(nullptr)
{
    g_pInstance = this;
    HMODULE hModule = LoadLibraryW(L"usp10.dll");
    if (hModule == nullptr)
    {
        return;
    }
    m_pfnTextOut = GetProcAddress(hModule, "ScriptTextOut");
    m_pfnShape = GetProcAddress(hModule, "ScriptShape");
    m_pfnItemize = GetProcAddress(hModule, "ScriptItemize");
    m_pfnPlace = GetProcAddress(hModule, "ScriptPlace");
    FARPROC pfnFreeCache = GetProcAddress(hModule, "ScriptFreeCache");
    if (m_pfnTextOut == nullptr || m_pfnShape == nullptr || m_pfnItemize == nullptr || m_pfnPlace == nullptr ||
        pfnFreeCache == nullptr)
    {
        FreeLibrary(hModule);
        m_pfnTextOut = m_pfnShape = m_pfnItemize = m_pfnPlace = nullptr;
        return;
    }
    m_pfnFreeCache = reinterpret_cast<FreeCacheFn>(reinterpret_cast<void*>(pfnFreeCache));
    m_hModule = hModule;
    CFontCacheEntry::SetScriptCacheFreer(&FreeScriptCache);
}

CUniscribeSupport::~CUniscribeSupport()
{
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
    if (m_pfnFreeCache != nullptr && ppCache != nullptr)
    {
        m_pfnFreeCache(ppCache);
    }
}

CUniscribeSupport* CUniscribeSupport::GetInstance()
{
    return g_pInstance;
}

bool IsUniscribeAvailable()
{
    return g_pInstance != nullptr && g_pInstance->IsAvailable();
}
