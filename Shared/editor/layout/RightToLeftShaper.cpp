/*
 * Measures and draws right-to-left text with Uniscribe. Both entry points split the text into
 * items of one direction and script, and shape the right-to-left ones into glyphs. Measure turns
 * the glyph advances into one width per character, which the layout uses for breaking lines and
 * placing carets. Draw takes such widths back to position each item, so both must run with the
 * same font selected in the DC. Each call keeps one script cache for all its items and frees it at
 * the end.
 */
#include "RightToLeftShaper.h"

#include "Shared/core/CharScript.h"
#include "Shared/editor/layout/UniscribeSupport.h"

#include <cstdlib>
#include <vector>

namespace
{
bool IsDirectionControl(wchar_t ch)
{
    // Directional marks, then embeddings and overrides, then isolates. They can change the order
    // of text without any right-to-left letter.
    return ch == 0x200E || ch == 0x200F || (ch >= 0x202A && ch <= 0x202E) || (ch >= 0x2066 && ch <= 0x2069);
}

// One item shaped and placed; glyphs in visual order.
struct ShapedItem
{
    SCRIPT_ANALYSIS analysis = {};
    std::vector<WORD> glyphs;
    // Holds one entry per character, the position of its first glyph; the other arrays hold one
    // per glyph.
    std::vector<WORD> clusters;
    std::vector<SCRIPT_VISATTR> attributes;
    std::vector<int> advances;
    std::vector<GOFFSET> offsets;
};

bool ShapeItem(const CUniscribeSupport& usp, HDC hDC, SCRIPT_CACHE* pCache, const wchar_t* pch, int nCount,
               ShapedItem& item)
{
    // A first guess at the glyph count: 10 characters give room for 31. When that is too small the
    // room doubles, to 62, 124 and 248.
    int nMax = nCount * 3 / 2 + 16;
    int nGlyphs = 0;
    item.clusters.resize(static_cast<size_t>(nCount));
    for (int nTry = 0; nTry < 4; ++nTry)
    {
        item.glyphs.resize(static_cast<size_t>(nMax));
        item.attributes.resize(static_cast<size_t>(nMax));
        const HRESULT hr = usp.Shape(hDC, pCache, pch, nCount, nMax, &item.analysis, item.glyphs.data(),
                                     item.clusters.data(), item.attributes.data(), &nGlyphs);
        if (hr == E_OUTOFMEMORY)
        {
            nMax *= 2;
            continue;
        }
        // The second test allows this fallback only once; if the undefined script fails as well,
        // the item is given up.
        if (hr == USP_E_SCRIPT_NOT_IN_FONT && item.analysis.eScript != SCRIPT_UNDEFINED)
        {
            // The font lacks the script: its default glyphs, still as one run.
            item.analysis.eScript = SCRIPT_UNDEFINED;
            continue;
        }
        if (FAILED(hr))
        {
            return false;
        }
        item.glyphs.resize(static_cast<size_t>(nGlyphs));
        item.attributes.resize(static_cast<size_t>(nGlyphs));
        item.advances.resize(static_cast<size_t>(nGlyphs));
        item.offsets.resize(static_cast<size_t>(nGlyphs));
        ABC abc = {};
        // Shaping can change the analysis, so placing, caret positions and drawing all use the
        // copy kept in the item.
        return nGlyphs > 0 && SUCCEEDED(usp.Place(hDC, pCache, item.glyphs.data(), nGlyphs, item.attributes.data(),
                                                  &item.analysis, item.advances.data(), item.offsets.data(), &abc));
    }
    return false;
}

// The items of the text; false without the library.
bool ItemizeText(const CUniscribeSupport& usp, const wchar_t* pch, int nCount, std::vector<SCRIPT_ITEM>& items,
                 int& nItems)
{
    // Uniscribe writes a closing item after the last one, and callers read it for the end of the
    // text. For 5 characters there are 7 entries, of which 6 are offered and one is kept spare for
    // it.
    items.resize(static_cast<size_t>(nCount) + 2);
    nItems = 0;
    return SUCCEEDED(usp.Itemize(pch, nCount, static_cast<int>(items.size()) - 1, items.data(), &nItems)) &&
           nItems > 0;
}

const CUniscribeSupport* Library()
{
    const CUniscribeSupport* pUsp = CUniscribeSupport::GetInstance();
    return pUsp != nullptr && pUsp->IsAvailable() ? pUsp : nullptr;
}

// Character widths of a shaped item from the library's caret positions;
// they add up to the item's advance.
bool ItemWidths(const CUniscribeSupport& usp, const ShapedItem& item, int nCount, int* pWidths)
{
    const int nGlyphs = static_cast<int>(item.glyphs.size());
    int nTotal = 0;
    for (int nAdvance : item.advances)
    {
        nTotal += nAdvance;
    }
    int nSum = 0;
    int nLastWide = -1;
    for (int c = 0; c < nCount; ++c)
    {
        int xLeading = 0;
        int xTrailing = 0;
        if (FAILED(usp.CPtoX(c, FALSE, nCount, nGlyphs, item.clusters.data(), item.attributes.data(),
                             item.advances.data(), &item.analysis, &xLeading)) ||
            FAILED(usp.CPtoX(c, TRUE, nCount, nGlyphs, item.clusters.data(), item.attributes.data(),
                             item.advances.data(), &item.analysis, &xTrailing)))
        {
            return false;
        }
        // In right-to-left text the trailing edge lies left of the leading one, hence the absolute
        // value. A character that adds no width of its own gets 0.
        pWidths[c] = std::abs(xTrailing - xLeading);
        nSum += pWidths[c];
        nLastWide = pWidths[c] > 0 ? c : nLastWide;
    }
    // Rounding can leave the sum short of the advances. With a total of 15 and widths of 7 and 7,
    // the last character with a width becomes 8, and the following item stays in place.
    if (nLastWide >= 0)
    {
        pWidths[nLastWide] += nTotal - nSum;
    }
    return true;
}
} // namespace

bool CRightToLeftShaper::NeedsShaping(const wchar_t* pch, int nCount)
{
    for (int i = 0; i < nCount; ++i)
    {
        if (IsRtlChar(pch[i]) || IsDirectionControl(pch[i]))
        {
            return true;
        }
    }
    return false;
}

// Writes widths for right-to-left items only, so the caller must fill pWidths beforehand. An item
// that fails keeps the widths it had, and the result is true if at least one item was shaped.
bool CRightToLeftShaper::Measure(HDC hDC, const wchar_t* pch, int nCount, int* pWidths)
{
    const CUniscribeSupport* pUsp = Library();
    std::vector<SCRIPT_ITEM> items;
    int nItems = 0;
    if (pUsp == nullptr || nCount <= 0 || !ItemizeText(*pUsp, pch, nCount, items, nItems))
    {
        return false;
    }
    SCRIPT_CACHE cache = nullptr;
    bool bShaped = false;
    for (int k = 0; k < nItems; ++k)
    {
        const int nStart = items[static_cast<size_t>(k)].iCharPos;
        const int nEnd = items[static_cast<size_t>(k) + 1].iCharPos;
        ShapedItem item;
        item.analysis = items[static_cast<size_t>(k)].a;
        if (!item.analysis.fRTL || nEnd <= nStart)
        {
            continue;
        }
        // Collected apart, so that a failure halfway leaves pWidths untouched for this item.
        std::vector<int> widths(static_cast<size_t>(nEnd - nStart));
        if (ShapeItem(*pUsp, hDC, &cache, pch + nStart, nEnd - nStart, item) &&
            ItemWidths(*pUsp, item, nEnd - nStart, widths.data()))
        {
            for (int c = nStart; c < nEnd; ++c)
            {
                pWidths[c] = widths[static_cast<size_t>(c - nStart)];
            }
            bShaped = true;
        }
    }
    pUsp->FreeCache(&cache);
    return bShaped;
}

// Draws the items from left to right in the order of the text. False means that nothing was drawn
// and the caller still has to do it.
bool CRightToLeftShaper::Draw(HDC hDC, int x, int y, const RECT& clip, const wchar_t* pch, int nCount,
                              const int* pWidths)
{
    const CUniscribeSupport* pUsp = Library();
    std::vector<SCRIPT_ITEM> items;
    int nItems = 0;
    if (pUsp == nullptr || nCount <= 0 || !ItemizeText(*pUsp, pch, nCount, items, nItems))
    {
        return false;
    }
    SCRIPT_CACHE cache = nullptr;
    int xItem = x;
    for (int k = 0; k < nItems; ++k)
    {
        const int nStart = items[static_cast<size_t>(k)].iCharPos;
        const int nEnd = items[static_cast<size_t>(k) + 1].iCharPos;
        int nWidth = 0;
        for (int c = nStart; c < nEnd; ++c)
        {
            // The position advances by the measured widths, not by what was drawn, so the text
            // stays in step with the carets.
            nWidth += pWidths[c];
        }
        ShapedItem item;
        item.analysis = items[static_cast<size_t>(k)].a;
        // Other items, and those that cannot be shaped, are drawn plainly with the given widths as
        // character spacing.
        if (item.analysis.fRTL && ShapeItem(*pUsp, hDC, &cache, pch + nStart, nEnd - nStart, item))
        {
            pUsp->TextOut(hDC, &cache, xItem, y, ETO_CLIPPED, &clip, &item.analysis, item.glyphs.data(),
                          static_cast<int>(item.glyphs.size()), item.advances.data(), item.offsets.data());
        }
        else if (nEnd > nStart)
        {
            ::ExtTextOutW(hDC, xItem, y, ETO_CLIPPED, &clip, pch + nStart, static_cast<UINT>(nEnd - nStart),
                          pWidths + nStart);
        }
        xItem += nWidth;
    }
    pUsp->FreeCache(&cache);
    return true;
}
