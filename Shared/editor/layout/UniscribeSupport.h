#pragma once

#include <windows.h>

#include <usp10.h>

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

    // The library's functions, E_NOTIMPL when unavailable (CPtoX also when
    // the library lacks it).
    HRESULT Itemize(const WCHAR* pch, int nCount, int nMaxItems, SCRIPT_ITEM* pItems, int* pItemCount) const;
    HRESULT Shape(HDC hDC, SCRIPT_CACHE* pCache, const WCHAR* pch, int nCount, int nMaxGlyphs,
                  SCRIPT_ANALYSIS* pAnalysis, WORD* pGlyphs, WORD* pClusters, SCRIPT_VISATTR* pAttributes,
                  int* pGlyphCount) const;
    HRESULT Place(HDC hDC, SCRIPT_CACHE* pCache, const WORD* pGlyphs, int nGlyphs, const SCRIPT_VISATTR* pAttributes,
                  SCRIPT_ANALYSIS* pAnalysis, int* pAdvances, GOFFSET* pOffsets, ABC* pAbc) const;
    HRESULT TextOut(HDC hDC, SCRIPT_CACHE* pCache, int x, int y, UINT nOptions, const RECT* pClip,
                    const SCRIPT_ANALYSIS* pAnalysis, const WORD* pGlyphs, int nGlyphs, const int* pAdvances,
                    const GOFFSET* pOffsets) const;
    HRESULT CPtoX(int nChar, BOOL bTrailing, int nChars, int nGlyphs, const WORD* pClusters,
                  const SCRIPT_VISATTR* pAttributes, const int* pAdvances, const SCRIPT_ANALYSIS* pAnalysis,
                  int* pX) const;

    static CUniscribeSupport* GetInstance();

    CUniscribeSupport(const CUniscribeSupport&) = delete;
    CUniscribeSupport& operator=(const CUniscribeSupport&) = delete;

private:
    using FreeCacheFn = HRESULT(WINAPI*)(void**);
    using ItemizeFn = HRESULT(WINAPI*)(const WCHAR*, int, int, const SCRIPT_CONTROL*, const SCRIPT_STATE*,
                                       SCRIPT_ITEM*, int*);
    using ShapeFn = HRESULT(WINAPI*)(HDC, SCRIPT_CACHE*, const WCHAR*, int, int, SCRIPT_ANALYSIS*, WORD*, WORD*,
                                     SCRIPT_VISATTR*, int*);
    using PlaceFn = HRESULT(WINAPI*)(HDC, SCRIPT_CACHE*, const WORD*, int, const SCRIPT_VISATTR*, SCRIPT_ANALYSIS*,
                                     int*, GOFFSET*, ABC*);
    using TextOutFn = HRESULT(WINAPI*)(HDC, SCRIPT_CACHE*, int, int, UINT, const RECT*, const SCRIPT_ANALYSIS*,
                                       const WCHAR*, int, const WORD*, int, const int*, const int*, const GOFFSET*);
    using CPtoXFn = HRESULT(WINAPI*)(int, BOOL, int, int, const WORD*, const SCRIPT_VISATTR*, const int*,
                                     const SCRIPT_ANALYSIS*, int*);

    HMODULE m_hModule;
    TextOutFn m_pfnTextOut;
    ShapeFn m_pfnShape;
    ItemizeFn m_pfnItemize;
    PlaceFn m_pfnPlace;
    FreeCacheFn m_pfnFreeCache;
    CPtoXFn m_pfnCPtoX;
};

// False also when no loader object exists.
bool IsUniscribeAvailable();
