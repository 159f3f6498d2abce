#pragma once

#include <windows.h>

// Orders two font descriptions: -1, 0 or 1 at the first difference of
// lfHeight, lfFaceName (UTF-16 units as unsigned numbers, up to the
// terminator), lfWeight, lfUnderline, lfItalic, lfEscapement, lfOrientation,
// lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfPitchAndFamily,
// lfWidth. lfQuality is not compared, so descriptions differing only in
// quality share one font.
int CompareLogFont(const LOGFONTW& a, const LOGFONTW& b);

#include "Shared/framework/CFont.h"
#include "Shared/framework/CObject.h"

#include <memory>
#include <vector>

class CDC;

// Character sizes by UTF-16 unit, kept sorted by key.
class CSortedWordMap
{
public:
    // The grow step: 70, and max(500, count) once more than 70 records are held.
    int GetGrowStep() const { return m_nGrowStep; }
    int GetCount() const { return static_cast<int>(m_records.size()); }
    bool Lookup(WORD key, SIZE& value) const;
    void SetAt(WORD key, const SIZE& value);
    void RemoveAll();

private:
    struct Record
    {
        WORD key;
        SIZE value;
    };
    std::vector<Record> m_records;
    int m_nGrowStep = 70;
};

// One font description with its GDI font (created on first use), its
// measured characters and its shaping cache.
class CFontCacheEntry
{
public:
    explicit CFontCacheEntry(const LOGFONTW& logFont) : m_logFont(logFont) {}
    virtual ~CFontCacheEntry();
    // Copies the description only; font and shaping cache are rebuilt on demand.
    CFontCacheEntry& operator=(const CFontCacheEntry& other);
    CFontCacheEntry(const CFontCacheEntry&) = delete;

    // With bPoints, lfHeight is points converted at the skin's zoom.
    HFONT GetFont(bool bPoints);
    SIZE GetCharSize(wchar_t ch, HDC hDC, bool bPoints);
    const LOGFONTW& GetLogFont() const { return m_logFont; }
    void** GetScriptCache() { return &m_pScriptCache; }
    int GetMeasuredCount() const { return m_sizes.GetCount(); }

    // The shaping layer's release of a script cache (null: nothing to release).
    static void SetScriptCacheFreer(void (*pfnFree)(void** ppCache));

private:
    void ReleaseCaches();

    LOGFONTW m_logFont;
    CFont m_font;
    CSortedWordMap m_sizes;
    void* m_pScriptCache = nullptr;
};

// GDI fonts by description, sorted by CompareLogFont, each with the sizes of
// the characters measured in it. UI thread only.
class CFontCache : public CObject
{
    DECLARE_DYNAMIC(CFontCache)

public:
    explicit CFontCache(bool bHeightsInPoints);
    ~CFontCache() override;
    CFontCache(const CFontCache&) = delete;
    CFontCache& operator=(const CFontCache&) = delete;

    int FindOrAdd(const LOGFONTW& logFont);
    // Index of an equal description; -1 when none.
    int Find(const LOGFONTW& logFont) const;
    int GetFontIndex(LOGFONTW logFont) { return FindOrAdd(logFont); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Throws CInvalidArgException for an index outside the entries.
    const LOGFONTW* GetLogFontAt(int nIndex) const;
    CFontCacheEntry* GetEntry(int nIndex) const;
    HFONT GetFontHandle(const LOGFONTW& logFont);
    HGDIOBJ SelectFont(CDC* pDC, const LOGFONTW& logFont);
    void ExtTextOut(CDC* pDC, int x, int y, const RECT* pRect, LPCWSTR pszText, int nCount);
    SIZE GetCharSize(wchar_t ch, CDC* pDC, const LOGFONTW& logFont);
    void RemoveAll();

private:
    // Bisection: the equal entry's index, or (-1 - insertion position).
    int Search(const LOGFONTW& logFont) const;

    bool m_bHeightsInPoints;
    std::vector<std::unique_ptr<CFontCacheEntry>> m_entries;
};
