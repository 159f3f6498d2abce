#pragma once

#include <windows.h>

// The script-shaping library, bound at run time so that the program starts
// without it. One process-wide object, filled before the entry point runs; it
// publishes itself (GetInstance) for its lifetime and, while the library is
// loaded, is the font cache's way to free the script caches of its fonts.
class CUniscribeSupport
{
public:
    CUniscribeSupport();
    ~CUniscribeSupport();

    bool IsAvailable() const { return m_hModule != nullptr; }
    // Frees the script cache of a font; nothing when unavailable.
    void FreeCache(void** ppCache) const;

    static CUniscribeSupport* GetInstance();

    CUniscribeSupport(const CUniscribeSupport&) = delete;
    CUniscribeSupport& operator=(const CUniscribeSupport&) = delete;

private:
    using FreeCacheFn = HRESULT(WINAPI*)(void**);

    HMODULE m_hModule;
    FARPROC m_pfnTextOut;
    FARPROC m_pfnShape;
    FARPROC m_pfnItemize;
    FARPROC m_pfnPlace;
    FreeCacheFn m_pfnFreeCache;
};

// False also when no loader object exists.
bool IsUniscribeAvailable();
