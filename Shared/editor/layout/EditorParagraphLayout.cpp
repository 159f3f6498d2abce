/*
 * Measures each character of a paragraph and breaks the paragraph into lines. Layout drives it:
 * links are refreshed, MeasureGlyphs fills the glyph arrays run by run, ShapeRightToLeft corrects
 * the widths of right-to-left text, and BreakLines turns the widths into line starts, widths and
 * heights. The anchor and caret come in as text indexes and leave as caret indexes once the breaks
 * are final. Lines and glyphs live in parallel arrays, which the error path brings back to
 * matching lengths.
 */
#include "EditorParagraph.h"

#include "Shared/core/CharScript.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/TableManager.h"
#include "Shared/editor/layout/CharMeasure.h"
#include "Shared/editor/layout/RightToLeftShaper.h"
#include "Shared/editor/layout/TabStops.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/ScreenMetrics.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace
{
const wchar_t kTab = L'\t';
const wchar_t kBlank = L' ';

bool IsBlank(int ch)
{
    // A Tab is left out so that it keeps its width at the start of a wrapped line. Negative values
    // are rejected before the cast to wint_t.
    return ch != kTab && ch >= 0 && std::iswspace(static_cast<wint_t>(ch));
}
} // namespace

// The line being filled. The opportunity is the index where the next line could start, with the
// width and height the current line would have if it ended there; -1 means none yet.
struct CEditorParagraph::BreakState
{
    int x = 0;
    int nHeight = 0;
    int nPlaced = 0;
    bool bWrapped = false;
    int nOpportunity = -1;
    int nOpportunityWidth = 0;
    int nOpportunityHeight = 0;
};

int CEditorParagraph::Layout(const ParagraphLayoutContext& context, int nParagraph, const RECT& rect, int* pAnchor,
                             int* pCaret)
{
    ResetLayout();
    int nMaxHeight = 0;
    try
    {
        if (context.nMode == FxEditModeRich)
        {
            DetectUrls();
        }
        else
        {
            ClearLinks(true);
        }
        ReserveGlyphs(GetLength());
        int nTotalWidth = 0;
        MeasureGlyphs(context, rect, &nTotalWidth, &nMaxHeight);
        m_nLayoutLeft = rect.left;
        m_nLayoutWidth = rect.right - rect.left;
        m_layoutRect = rect;
        // Comes after m_nLayoutWidth is set, so the inset of a table cell widens m_layoutRect but
        // not the width that lines break at.
        FindTableCell(context, nParagraph);
        BreakLines(m_nLayoutWidth, context.bWrap, nMaxHeight, pAnchor, pCaret);
    }
    catch (...)
    {
        // Keep what was measured and broken; the arrays stay parallel.
        EqualizeArrays();
        try
        {
            // Closes the lines broken so far; if even that fails, the arrays are emptied rather
            // than left uneven.
            CloseLines(nMaxHeight);
        }
        catch (...)
        {
            ClearArrays();
        }
    }
    return 0;
}

void CEditorParagraph::FindTableCell(const ParagraphLayoutContext& context, int nParagraph)
{
    int nTable = -1;
    int nColumn = 0;
    int nRow = 0;
    if (context.pTables != nullptr && context.pTables->FindCellOfLine(nParagraph, &nTable, &nColumn, &nRow, false))
    {
        m_cell = CellAddress(nTable, nColumn, nRow);
        const int nInset = ScaleX(2);
        m_layoutRect.left -= nInset;
        m_layoutRect.right += nInset;
    }
}

void CEditorParagraph::MeasureGlyphs(const ParagraphLayoutContext& context, const RECT& rect, int* pTotalWidth,
                                     int* pMaxHeight)
{
    const bool bRich = context.nMode == FxEditModeRich;
    const int nLength = GetLength();
    const int nRuns = GetRunCount(false);
    int nRun = -1;
    int nRunEnd = -1;
    COLORREF crText = DefaultColor;
    COLORREF crBack = DefaultColor;
    BYTE nLink = 0;
    const LOGFONTW* pFont = bRich ? GetFontAt(0) : &context.editFont;
    LOGFONTW font = *pFont;
    // The height of 'A' is the starting maximum, so an empty paragraph still has a height. It is
    // also the least height of an embedded object.
    int nHeightOfA = context.pMeasure->GetCharSize(L'A', context.pDC, font).cy;
    *pMaxHeight = context.bMasked ? context.nFixedGlyphHeight : nHeightOfA;
    *pTotalWidth = 0;
    for (int i = 0; i < nLength; ++i)
    {
        BYTE nNewFont = (i == 0 && bRich) ? 1 : 0;
        if (i == 0 || i > nRunEnd)
        {
            // Attributes are constant inside a run: one look-up per run.
            const TextRun* pRun = nullptr;
            // Moves on to the first run that reaches i. With runs ending at 4 and 9, i = 0 takes
            // the first and i = 5 the second. When no run is left, the attributes found at i hold
            // to the end of the text.
            while (nRun + 1 < nRuns && (pRun == nullptr || pRun->last < i))
            {
                pRun = GetRun(++nRun, false);
            }
            nRunEnd = pRun != nullptr ? pRun->last : nLength - 1;
            const LOGFONTW* pRunFont = nullptr;
            GetFormatAt(i, &crText, &crBack, nullptr, &pRunFont, &nLink, nullptr);
            // A run without the font flag keeps the font of the run before it, so neither the font
            // nor the height of 'A' is fetched again.
            if (bRich && pRun != nullptr && (i == 0 || (pRun->flags & TextRunFont) != 0))
            {
                nNewFont = 1;
                font = *pRunFont;
                nHeightOfA = context.pMeasure->GetCharSize(L'A', context.pDC, font).cy;
            }
        }
        const SIZE size = MeasureOne(context, rect, i, font, nHeightOfA, *pTotalWidth);
        AppendGlyph(GetText()[i], size, crText, crBack, nLink, nNewFont);
        *pTotalWidth += size.cx;
        *pMaxHeight = std::max<int>(*pMaxHeight, size.cy);
    }
    // Masked characters all have the same width, so shaping would only spoil it.
    if (!context.bMasked)
    {
        ShapeRightToLeft(context, pTotalWidth);
    }
}

// Right-to-left text is measured as the shaping library draws it: runs of
// one font without Tabs and objects, each shaped as a whole.
void CEditorParagraph::ShapeRightToLeft(const ParagraphLayoutContext& context, int* pTotalWidth)
{
    const bool bRich = context.nMode == FxEditModeRich;
    const int nCount = GetGlyphCount();
    const CString& strText = GetText();
    if (!CRightToLeftShaper::NeedsShaping(strText, std::min(nCount, strText.GetLength())))
    {
        return;
    }
    std::vector<int> widths;
    for (int nStart = 0; nStart < nCount;)
    {
        int nEnd = nStart;
        // A new font ends the piece, except on its first character, where the piece itself begins
        // with that font.
        while (nEnd < nCount && strText[nEnd] != kTab && !(bRich && strText[nEnd] == ObjectCharacter) &&
               (nEnd == nStart || !IsGlyphNewFont(nEnd)))
        {
            ++nEnd;
        }
        // The piece is empty because a Tab or an object stands here; step over it, or the loop
        // would not advance.
        if (nEnd == nStart)
        {
            ++nStart;
            continue;
        }
        const LOGFONTW* pFont = bRich ? GetFontAt(nStart) : &context.editFont;
        widths.resize(static_cast<size_t>(nEnd - nStart));
        // Start from the widths already measured, because the shaper overwrites only those of
        // right-to-left items.
        for (int i = nStart; i < nEnd; ++i)
        {
            widths[static_cast<size_t>(i - nStart)] = m_glyphSizes[static_cast<size_t>(i)].cx;
        }
        if (pFont != nullptr && context.pMeasure->MeasureShaped(static_cast<LPCWSTR>(strText) + nStart,
                                                                nEnd - nStart, context.pDC, *pFont, widths.data()))
        {
            for (int i = nStart; i < nEnd; ++i)
            {
                LONG& cx = m_glyphSizes[static_cast<size_t>(i)].cx;
                *pTotalWidth += widths[static_cast<size_t>(i - nStart)] - cx;
                cx = widths[static_cast<size_t>(i - nStart)];
            }
        }
        nStart = nEnd;
    }
}

SIZE CEditorParagraph::MeasureOne(const ParagraphLayoutContext& context, const RECT& rect, int nIndex,
                                  const LOGFONTW& font, int nHeightOfA, int nRunningWidth)
{
    const wchar_t ch = GetText()[nIndex];
    if (context.bMasked)
    {
        return SIZE{context.nFixedGlyphWidth, context.nFixedGlyphHeight};
    }
    const bool bRich = context.nMode == FxEditModeRich;
    if (ch == ObjectCharacter && bRich)
    {
        // An object character without an attachment takes no room.
        SIZE size = {0, 0};
        CRichTextAttachment* pObject = GetAttachmentAt(nIndex);
        if (pObject != nullptr)
        {
            const int nDpiX = context.pDC->GetDeviceCaps(LOGPIXELSX);
            const int nDpiY = context.pDC->GetDeviceCaps(LOGPIXELSY);
            pObject->GetDisplaySize(size, context.pSkin, rect.right - rect.left, rect.bottom - rect.top, nDpiX, nDpiY,
                                    context.dObjectZoom);
            size.cy = std::max<LONG>(size.cy, nHeightOfA);
        }
        return size;
    }
    if (ch == kTab)
    {
        // The width of a Tab depends on what precedes it. The running width counts from the
        // paragraph's start, as no lines exist yet at this point.
        SIZE base = bRich ? context.pMeasure->GetCharSize(kBlank, context.pDC, font)
                          : SIZE{context.nFixedGlyphWidth, context.nFixedGlyphHeight};
        return SIZE{NextTabStop(base.cx, nRunningWidth), base.cy};
    }
    return context.pMeasure->GetCharSize(ch, context.pDC, font);
}

struct CEditorParagraph::LineBreak
{
    int nRecorded; // where the break was found, before blanks were swallowed
    bool bForced;
};

// Closes the current line and opens the next at nStart. Width and height belong to the line that
// ends, while the start belongs to the one that begins, so m_lineStarts stays one entry shorter
// than the other two arrays once the last line is closed. Each entry in breaks matches the entry
// in m_lineStarts at the same position.
void CEditorParagraph::EndLine(BreakState& state, int nStart, int nWidth, int nHeight, bool bForced,
                               std::vector<LineBreak>& breaks)
{
    m_lineWidths.push_back(nWidth);
    m_lineHeights.push_back(nHeight);
    m_lineStarts.push_back(nStart);
    breaks.push_back(LineBreak{nStart, bForced});
    state = BreakState();
    state.bWrapped = true;
    state.nHeight = GetGlyphSize(nStart).cy;
}

// Text indexes become caret indexes: one more for every line that starts
// before them. A text index at a line's start goes to the lower line when
// the break was forced or blanks were swallowed there, and stays at the end
// of the upper line at a plain break opportunity; swallowed blanks stay on
// the upper line.
void CEditorParagraph::ShiftCarets(const std::vector<LineBreak>& breaks, int* pAnchor, int* pCaret) const
{
    for (int* p : {pAnchor, pCaret})
    {
        if (p == nullptr)
        {
            continue;
        }
        // Compare the original text index with every break; the growing *p would be counted
        // against later lines too early.
        const int t = *p;
        for (size_t k = 0; k < breaks.size() && k < m_lineStarts.size(); ++k)
        {
            const int nStart = m_lineStarts[k];
            const bool bToLower = breaks[k].bForced || nStart != breaks[k].nRecorded;
            if (t > nStart || (t == nStart && bToLower))
            {
                ++*p;
            }
        }
    }
}

// Fills lines greedily and goes back to the last opportunity when a glyph does not fit. Take "ab
// cd" with glyphs 10 wide and a width of 35: 'c' would reach 40, so the line ends before the blank
// at 2 with width 20. The blank is then swallowed, and the second line starts at 3. Text index 3
// becomes caret 4, while index 2 stays caret 2 on the upper line.
void CEditorParagraph::BreakLines(int nWidth, bool bWrap, int nMaxHeight, int* pAnchor, int* pCaret)
{
    const int nCount = GetGlyphCount();
    BreakState state;
    state.nHeight = nCount > 0 ? GetGlyphSize(0).cy : nMaxHeight;
    int nLineStart = 0;
    bool bEndAfterPrevious = false;
    std::vector<LineBreak> breaks;
    for (int i = 0; i < nCount;)
    {
        const int ch = TextAt(i);
        const SIZE size = m_glyphSizes[static_cast<size_t>(i)];
        // Blanks at the start of a wrapped line move that start forward and get no width. The
        // first line keeps its leading blanks, as bWrapped is still false there.
        if (state.bWrapped && state.nPlaced == 0 && IsBlank(ch))
        {
            m_lineStarts.back() = ++nLineStart;
            ++i;
            continue;
        }
        if (bEndAfterPrevious)
        {
            // A character wider than the line stood alone on the previous line.
            EndLine(state, i, state.x, state.nHeight, true, breaks);
            nLineStart = i;
            bEndAfterPrevious = false;
            continue;
        }
        // A line that would be filled exactly breaks as well: at width 30, only two glyphs of 10
        // fit.
        if (bWrap && state.x + size.cx >= nWidth)
        {
            // An opportunity at the line's own start does not count: it would make an empty line
            // and send i back to the same place for ever.
            if (state.nOpportunity > nLineStart)
            {
                const int nAt = state.nOpportunity;
                EndLine(state, nAt, state.nOpportunityWidth, state.nOpportunityHeight, false, breaks);
                nLineStart = nAt;
                i = nAt;
                continue;
            }
            // With no opportunity, the break falls inside the word, before this glyph.
            if (state.nPlaced > 0)
            {
                EndLine(state, i, state.x, state.nHeight, true, breaks);
                nLineStart = i;
                continue;
            }
            // Even a lone glyph is too wide, so it is placed anyway. The line ends only when
            // another glyph follows, which avoids an empty last line.
            bEndAfterPrevious = true;
        }
        // Each line is recorded once. Line numbers only grow, so comparing with the last entry is
        // enough.
        if (ch == kTab && (m_tabLines.empty() || m_tabLines.back() != GetLineCount() - 1))
        {
            m_tabLines.push_back(GetLineCount() - 1);
        }
        // The break comes before a blank or an object, so the saved width leaves it out.
        if (std::iswspace(static_cast<wint_t>(ch)) || ch == ObjectCharacter)
        {
            state.nOpportunity = i;
            state.nOpportunityWidth = state.x;
            state.nOpportunityHeight = state.nHeight;
        }
        state.x += size.cx;
        state.nHeight = std::max<int>(state.nHeight, size.cy);
        ++state.nPlaced;
        // After a CJK character the line may break at once, so here the saved width includes it.
        if (IsCjkChar(static_cast<UINT>(ch)))
        {
            state.nOpportunity = i + 1;
            state.nOpportunityWidth = state.x;
            state.nOpportunityHeight = state.nHeight;
        }
        ++i;
    }
    m_lineWidths.push_back(state.x);
    m_lineHeights.push_back(state.nHeight);
    // Must come last, as swallowed blanks still move the line starts during the loop.
    ShiftCarets(breaks, pAnchor, pCaret);
}
