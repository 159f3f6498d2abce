/*
 * Keeps GDI fonts by description so that drawing and measuring code can share them. A lookup
 * bisects the entries sorted by CompareLogFont and inserts a missing description at its place; the
 * entry creates its font on first use and remembers the size of each character it measures. The
 * entries own the font handles, so callers must not delete a handle they receive, and RemoveAll or
 * the destruction of the cache ends its validity.
 */
#include "FontCache.h"

#include "Shared/framework/CDC.h"
#include "Shared/framework/CException.h"
#include "Shared/themes/Skin.h"

#include <algorithm>
#include <cstdlib>

namespace
{
template <typename T> int CompareValues(T a, T b)
{
    if (a < b)
    {
        return -1;
    }
    return a > b ? 1 : 0;
}

// Bounded by the field's size: a name without terminator ends there.
int CompareFaceNames(const wchar_t* a, const wchar_t* b)
{
    for (int i = 0; i < LF_FACESIZE; ++i)
    {
        const unsigned nA = static_cast<unsigned short>(a[i]);
        const unsigned nB = static_cast<unsigned short>(b[i]);
        if (nA != nB)
        {
            return nA < nB ? -1 : 1;
        }
        if (nA == 0)
        {
            break;
        }
    }
    return 0;
}
} // namespace

// CFontCache::Search bisects by this order, so it must not change while entries exist. Height
// decides first: -16 sorts before -12 whatever the face names are.
int CompareLogFont(const LOGFONTW& a, const LOGFONTW& b)
{
    const int results[] = {
        CompareValues(a.lfHeight, b.lfHeight),
        CompareFaceNames(a.lfFaceName, b.lfFaceName),
        CompareValues(a.lfWeight, b.lfWeight),
        CompareValues(a.lfUnderline, b.lfUnderline),
        CompareValues(a.lfItalic, b.lfItalic),
        CompareValues(a.lfEscapement, b.lfEscapement),
        CompareValues(a.lfOrientation, b.lfOrientation),
        CompareValues(a.lfStrikeOut, b.lfStrikeOut),
        CompareValues(a.lfCharSet, b.lfCharSet),
        CompareValues(a.lfOutPrecision, b.lfOutPrecision),
        CompareValues(a.lfClipPrecision, b.lfClipPrecision),
        CompareValues(a.lfPitchAndFamily, b.lfPitchAndFamily),
        CompareValues(a.lfWidth, b.lfWidth),
    };
    for (int nResult : results)
    {
        if (nResult != 0)
        {
            return nResult;
        }
    }
    return 0;
}

// ---- font cache -------------------------------------------------------------------

namespace
{
void (*g_pfnFreeScriptCache)(void** ppCache) = nullptr;
} // namespace

bool CSortedWordMap::Lookup(WORD key, SIZE& value) const
{
    auto it = std::lower_bound(m_records.begin(), m_records.end(), key,
                               [](const Record& record, WORD k) { return record.key < k; });
    if (it == m_records.end() || it->key != key)
    {
        return false;
    }
    value = it->value;
    return true;
}

void CSortedWordMap::SetAt(WORD key, const SIZE& value)
{
    auto it = std::lower_bound(m_records.begin(), m_records.end(), key,
                               [](const Record& record, WORD k) { return record.key < k; });
    if (it != m_records.end() && it->key == key)
    {
        it->value = value;
        return;
    }
    // The position is kept as an index because reserve may move the records and invalidate the
    // iterator.
    const size_t nAt = static_cast<size_t>(it - m_records.begin());
    if (m_records.size() == m_records.capacity())
    {
        m_records.reserve(m_records.size() + static_cast<size_t>(m_nGrowStep));
    }
    m_records.insert(m_records.begin() + static_cast<std::ptrdiff_t>(nAt), Record{key, value});
    // The first insertion asks for room for 70 records and the 71st for 140; from then on the step
    // is 500, so the next growth asks for 640.
    if (m_records.size() > 70)
    {
        m_nGrowStep = std::max(500, GetCount());
    }
}

void CSortedWordMap::RemoveAll()
{
    m_records.clear();
}

void CFontCacheEntry::SetScriptCacheFreer(void (*pfnFree)(void** ppCache))
{
    g_pfnFreeScriptCache = pfnFree;
}

CFontCacheEntry::~CFontCacheEntry()
{
    ReleaseCaches();
}

// The target's font, script cache and measured sizes belong to its old description and are dropped
// first. The source's handle is not taken over, since two entries would then delete the same font.
CFontCacheEntry& CFontCacheEntry::operator=(const CFontCacheEntry& other)
{
    if (this != &other)
    {
        ReleaseCaches();
        m_sizes.RemoveAll();
        m_logFont = other.m_logFont;
    }
    return *this;
}

void CFontCacheEntry::ReleaseCaches()
{
    m_font.DeleteObject();
    if (m_pScriptCache != nullptr && g_pfnFreeScriptCache != nullptr)
    {
        g_pfnFreeScriptCache(&m_pScriptCache);
    }
    m_pScriptCache = nullptr;
}

HFONT CFontCacheEntry::GetFont(bool bPoints)
{
    // Zoom and bPoints count just at creation: a later change of either does not alter a font that
    // already exists.
    if (m_font.GetSafeHandle() == nullptr)
    {
        LOGFONTW logFont = m_logFont;
        if (bPoints)
        {
            const CSkin* pSkin = CSkin::GetSkin();
            const int nZoom = pSkin != nullptr ? pSkin->GetZoom() : 100;
            // Integer arithmetic from left to right: at zoom 125 the factor is 120, and 12 points
            // give 120 x 12 / 72 = 20, stored as -20. A negative height asks GDI for the character
            // height instead of the cell height, and abs accepts either sign in the description.
            logFont.lfHeight = -std::abs((nZoom * 96) / 100 * logFont.lfHeight / 72);
        }
        m_font.Attach(::CreateFontIndirectW(&logFont));
    }
    return static_cast<HFONT>(m_font.GetSafeHandle());
}

SIZE CFontCacheEntry::GetCharSize(wchar_t ch, HDC hDC, bool bPoints)
{
    SIZE size = {0, 0};
    // The key is the character alone, so a hit ignores hDC and bPoints and needs no font.
    if (m_sizes.Lookup(static_cast<WORD>(ch), size))
    {
        return size;
    }
    HGDIOBJ hOld = ::SelectObject(hDC, GetFont(bPoints));
    ::GetTextExtentPoint32W(hDC, &ch, 1, &size);
    ::SelectObject(hDC, hOld);
    m_sizes.SetAt(static_cast<WORD>(ch), size);
    return size;
}

IMPLEMENT_DYNAMIC(CFontCache, CObject)

CFontCache::CFontCache(bool bHeightsInPoints) : m_bHeightsInPoints(bHeightsInPoints)
{
}

CFontCache::~CFontCache() = default;

int CFontCache::Search(const LOGFONTW& logFont) const
{
    int nLow = 0;
    int nHigh = GetCount() - 1;
    while (nLow <= nHigh)
    {
        const int nMiddle = (nLow + nHigh) / 2;
        const int nOrder = CompareLogFont(m_entries[static_cast<size_t>(nMiddle)]->GetLogFont(), logFont);
        if (nOrder == 0)
        {
            return nMiddle;
        }
        if (nOrder < 0)
        {
            nLow = nMiddle + 1;
        }
        else
        {
            nHigh = nMiddle - 1;
        }
    }
    // Position 0 becomes -1 and position 2 becomes -3, which keeps a miss at the front distinct
    // from a hit at index 0.
    return -1 - nLow;
}

int CFontCache::Find(const LOGFONTW& logFont) const
{
    const int nFound = Search(logFont);
    return nFound >= 0 ? nFound : -1;
}

int CFontCache::FindOrAdd(const LOGFONTW& logFont)
{
    const int nFound = Search(logFont);
    if (nFound >= 0)
    {
        return nFound;
    }
    const int nAt = -1 - nFound;
    // Entries behind the insertion point move up by one, so an index handed out earlier may name
    // another description afterwards. Entry pointers stay valid, because each entry has its own
    // allocation.
    m_entries.insert(m_entries.begin() + nAt, std::make_unique<CFontCacheEntry>(logFont));
    return nAt;
}

CFontCacheEntry* CFontCache::GetEntry(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
    {
        AfxThrowInvalidArgException();
    }
    return m_entries[static_cast<size_t>(nIndex)].get();
}

const LOGFONTW* CFontCache::GetLogFontAt(int nIndex) const
{
    return &GetEntry(nIndex)->GetLogFont();
}

HFONT CFontCache::GetFontHandle(const LOGFONTW& logFont)
{
    return GetEntry(FindOrAdd(logFont))->GetFont(m_bHeightsInPoints);
}

HGDIOBJ CFontCache::SelectFont(CDC* pDC, const LOGFONTW& logFont)
{
    // Selecting a font is costly on some systems even when it is already
    // the DC's: the same answer without it.
    const HGDIOBJ hFont = GetFontHandle(logFont);
    if (::GetCurrentObject(pDC->GetSafeHdc(), OBJ_FONT) == hFont)
    {
        return hFont;
    }
    // On both paths the caller gets the font that was selected before the call and can select it
    // back later.
    return pDC->SelectObject(hFont);
}

void CFontCache::ExtTextOut(CDC* pDC, int x, int y, const RECT* pRect, LPCWSTR pszText, int nCount)
{
    if (nCount != 0)
    {
        ::ExtTextOutW(pDC->GetSafeHdc(), x, y, 0, pRect, pszText, static_cast<UINT>(nCount), nullptr);
    }
}

SIZE CFontCache::GetCharSize(wchar_t ch, CDC* pDC, const LOGFONTW& logFont)
{
    return GetEntry(FindOrAdd(logFont))->GetCharSize(ch, pDC->GetSafeHdc(), m_bHeightsInPoints);
}

void CFontCache::RemoveAll()
{
    m_entries.clear();
}
