/*
 * Paints the editor through a back buffer and runs its caret and the short flash around it. A
 * paint is either whole or limited to a band, which is allowed only while the buffer still holds
 * the last complete picture. PaintContent fills the background, then draws the paragraphs with the
 * table cells beneath them, then the mouse marks and the flash. Painting also refreshes shared
 * state: the link areas, the drawn image's rectangle and the paint times. UpdateCaret places the
 * system caret, and the flash timer, while it runs, keeps paints whole.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/SScrollBar.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/editor/ImeSupport.h"
#include "Shared/editor/view/ParagraphDrawArgs.h"
#include "Shared/framework/CPen.h"
#include "Shared/framework/CPointArray.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/DrawPrimitives.h"
#include "Shared/themes/FontCache.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

#include <algorithm>

namespace
{
// A cell side with this colour is not drawn at all, unlike DefaultColor, which falls back to the
// table's border colour.
const COLORREF kNoBorder = 0xFFFEFF;
const int kCellSelectionPercent = 20;
const int kEditedCellPercent = 50;

// Black stands in when there is no skin, so callers need no null test of their own.
COLORREF SkinColor(CSkin* pSkin, int nIndex)
{
    return pSkin != nullptr ? pSkin->GetColor(nIndex) : RGB(0, 0, 0);
}

// The flash preference, on by default.
bool FlashPreferenceFromPrefs()
{
    const CPrefsBase* pPrefs = GetPrefs();
    return pPrefs == nullptr || pPrefs->m_bRichTextAnimatedCursorHighlightingEffect;
}

// Gives out a reference to one static pointer shared by all editors, so SetFlashPreference can
// write through it. While it is null, StartCaretFlash asks the preferences instead.
CFxEdit::FlashPreference& FlashSource()
{
    static CFxEdit::FlashPreference s_pfn = nullptr;
    return s_pfn;
}

// The table's last paragraph (0-based), -1 without the table.
int LastLineOfTable(const CEditorLayout& layout, int nTable)
{
    const CTableStructure* pTable = layout.GetTables().GetTable(nTable);
    if (pTable == nullptr)
    {
        return -1;
    }
    // Cut to the paragraphs that exist: with 10 paragraphs, a table starting at 7 with 5 lines
    // gives 9, not 11.
    return std::min(layout.GetParagraphCount(), pTable->GetFirstLine() + pTable->GetLineCount()) - 1;
}
} // namespace

// What one paint pass knows about the selection.
struct PaintSelection
{
    // The ends are in document order, start first, whichever way the user selected. The cells
    // belong to the paragraphs of these ends, and bCellRange means that whole cells are marked
    // instead of text.
    EditPosition start;
    EditPosition end;
    CellAddress firstCell;
    CellAddress lastCell;
    bool bCellRange = false;
};

void CFxEdit::SetFlashPreference(FlashPreference pfnFlash)
{
    FlashSource() = pfnFlash;
}

// A mode outside 0 to 2 uses the first colour. A disabled window gets a darker shade, by an amount
// that follows the brightness: white sums to 765 and loses about 8 in each channel, black loses
// nothing.
void CFxEdit::GetBackgroundColor(CColor& out) const
{
    static const int kColors[] = {SkinColorTextEditorBackground, SkinColorViewBackground, SkinColorWindowBackground};
    const int nIndex = (m_nBackgroundMode >= 0 && m_nBackgroundMode < 3) ? m_nBackgroundMode : 0;
    out = CColor(SkinColor(m_pSkin, kColors[nIndex]));
    if (m_hWnd != nullptr && !IsWindowEnabled())
    {
        out.AddToChannels(-((out.m_red + out.m_green + out.m_blue) / 90));
    }
}

void CFxEdit::OnPaint()
{
    if (m_pScrollBar != nullptr)
    {
        m_pScrollBar->BeginOwnerPaint();
    }
    LARGE_INTEGER start = {};
    LARGE_INTEGER drawn = {};
    LARGE_INTEGER copied = {};
    ::QueryPerformanceCounter(&start);
    drawn = start;
    {
        CBufferedPaintDC dc(this, true, &m_backBuffer);
        // Decided before the two lines below clear what CanPaintBand reads. Clearing them up front
        // means an exception in PaintContent leaves no buffer marked as whole, so the next paint
        // cannot be a band.
        const RECT band = CanPaintBand(dc) ? m_paintBand : RECT{0, 0, 0, 0};
        m_paintBand = RECT{0, 0, 0, 0};
        m_hWholeBuffer = nullptr;
        try
        {
            PaintContent(&dc, band);
            // Remembers which bitmap holds a complete picture. CanPaintBand compares the handle,
            // so a buffer that was replaced since then forces a whole paint.
            m_hWholeBuffer = dc.IsBuffered() ? m_backBuffer.GetSafeHandle() : nullptr;
        }
        catch (...)
        {
            // The next paint draws again, whole.
        }
        // Lifts the clipping set by PaintContent before the DC goes. The inner scope ends its life
        // ahead of the last time reading, so copyMs includes the work of its destructor.
        dc.SelectClipRgn(nullptr);
        ::QueryPerformanceCounter(&drawn);
    }
    ::QueryPerformanceCounter(&copied);
    LARGE_INTEGER frequency = {};
    ::QueryPerformanceFrequency(&frequency);
    const double dScale = 1000.0 / static_cast<double>(std::max<LONGLONG>(1, frequency.QuadPart));
    m_lastPaint.drawMs = static_cast<double>(drawn.QuadPart - start.QuadPart) * dScale;
    m_lastPaint.copyMs = static_cast<double>(copied.QuadPart - drawn.QuadPart) * dScale;
    if (m_pScrollBar != nullptr)
    {
        m_pScrollBar->EndOwnerPaint();
    }
}

// Allows a band only when the rest of the buffer can be kept as it is: there is a band, the buffer
// is the one last painted in full, and nothing is shown that reaches beyond the text.
bool CFxEdit::CanPaintBand(const CBufferedPaintDC& dc) const
{
    if (IsRectEmpty(&m_paintBand) || !dc.IsBuffered() || m_hWholeBuffer == nullptr ||
        m_hWholeBuffer != m_backBuffer.GetSafeHandle())
    {
        return false;
    }
    // What a paint works out beside the text (an image's handles, the
    // flash, drag marks) is left to whole paints.
    if (m_anchor != m_caret || m_nFlashTimer != 0 || m_bImageShown || m_bImageResizing || m_columnDrag.active ||
        m_bDropCaretShown)
    {
        return false;
    }
    RECT update = {};
    if (!::GetUpdateRect(m_hWnd, &update, FALSE))
    {
        return false;
    }
    RECT both = {};
    ::UnionRect(&both, &update, &m_paintBand);
    // The union equals the band only if the update rectangle lies inside it. A band from y 100 to
    // 130 covers an update from 100 to 120, but one reaching to 140 makes the union larger and
    // asks for a whole paint.
    return ::EqualRect(&both, &m_paintBand) != FALSE;
}

int CFxEdit::GetParagraphPaintHeight(int nParagraph) const
{
    const CEditorParagraph& paragraph = m_layout.GetParagraph(nParagraph);
    // Outside rich mode the lines share one height, so 3 lines of 16 pixels make 48.
    return m_nMode == FxEditModeRich ? paragraph.GetHeight() : paragraph.GetLineCount() * m_nLineHeight;
}

// Narrows the view to the clip from top to bottom only; left and right stay those of the view. If
// the clip cannot be read or is empty, the whole view is returned.
RECT CFxEdit::GetPaintArea(CDC* pDC) const
{
    RECT area = m_viewRect;
    RECT clip = {};
    if (::GetClipBox(pDC->GetSafeHdc(), &clip) != ERROR && !IsRectEmpty(&clip))
    {
        area.top = std::max(area.top, clip.top);
        area.bottom = std::min(area.bottom, clip.bottom);
    }
    return area;
}

// Touching edges do not count as meeting. Text in a table cell starts lower by the inset, so its
// lower end moves too: with an area from 100, top 60, height 38 and inset 3 it ends at 101 and is
// drawn, while outside a table it would end at 98.
bool CFxEdit::MeetsPaintArea(int nParagraph, int nTop, const RECT& area) const
{
    const int nInset = GetCellAddress(nParagraph, false, true).IsInTable() ? CEditorLayout::GetCellInset() : 0;
    return nTop < area.bottom && nTop + nInset + GetParagraphPaintHeight(nParagraph) > area.top;
}

// An empty band means a whole paint. The order matters: backgrounds come first, the clip is then
// narrowed to the view for the text, and marks and flash go on top of it.
void CFxEdit::PaintContent(CBufferedPaintDC* pDC, const RECT& band)
{
    const bool bBand = !IsRectEmpty(&band);
    if (bBand)
    {
        ::IntersectClipRect(pDC->GetSafeHdc(), band.left, band.top, band.right, band.bottom);
    }
    const bool bEnabled = IsWindowEnabled() != FALSE;
    const bool bFocused = ::GetFocus() == m_hWnd;
    const COLORREF crText = SkinColor(m_pSkin, bEnabled ? SkinColorFont : SkinColorInactiveFont);
    CColor back;
    GetBackgroundColor(back);
    const COLORREF crBack = back;
    RECT client = {};
    GetClientRect(&client);
    if (m_bFramed && m_pSkin != nullptr)
    {
        m_pSkin->DrawInnerBorder(pDC, client, bFocused, false);
        const int nBorder = m_pSkin->GetPieces().innerBorder.width * m_pSkin->GetScale();
        InflateRect(&client, -nBorder, -nBorder);
    }
    if (m_nMode != FxEditModeRich && m_pFontCache != nullptr && m_pSkin != nullptr)
    {
        m_pFontCache->SelectFont(pDC, m_pSkin->GetEditLogFont());
    }
    ::SetMapMode(pDC->GetSafeHdc(), MM_TEXT);
    const COLORREF crSelection = SkinColor(m_pSkin, (bFocused && bEnabled) ? SkinColorTextEditorSelection
                                                                           : SkinColorTextEditorInactiveSelection);
    bool bImageDrawn = false;
    const bool bBarVisible = m_pScrollBar != nullptr && m_pScrollBar->IsWindowVisible();
    if (bBarVisible)
    {
        // The bar is taken to be on the left when the view starts further in than the margin alone
        // explains. The strip between the view and the client edge on that side is then filled.
        const bool bLeft = m_viewRect.left > client.left + m_nMargin;
        const RECT strip = bLeft ? RECT{client.left, m_viewRect.top, m_viewRect.left - m_nMargin, m_viewRect.bottom}
                                 : RECT{m_viewRect.right, m_viewRect.top, client.right, m_viewRect.bottom};
        pDC->FillSolidRect(&strip, crBack);
    }
    if (m_nMargin != 0)
    {
        const RECT strip = {m_viewRect.left - m_nMargin, client.top, m_viewRect.left, client.bottom};
        pDC->FillSolidRect(&strip, crBack);
    }
    pDC->FillSolidRect(&m_viewRect, crBack);
    if (bBand)
    {
        // The paragraphs the band meets are drawn again and give their links
        // anew; links drawn in the band before may have moved out of it.
        const RECT area = GetPaintArea(pDC);
        // Drawing a paragraph adds its links to this list, so entries left from the paragraphs
        // about to be drawn would appear twice.
        m_linkAreas.erase(std::remove_if(m_linkAreas.begin(), m_linkAreas.end(),
                                         [this, &area](const LinkArea& link) {
                                             return (link.rect.top < area.bottom && link.rect.bottom > area.top) ||
                                                    MeetsPaintArea(link.paragraph,
                                                                   GetParagraphTop(link.paragraph, true), area);
                                         }),
                          m_linkAreas.end());
    }
    else
    {
        m_linkAreas.clear();
    }
    // Drawn before the clip is narrowed to the view, so the view's edges do not cut it.
    DrawHistoryButton(pDC, crText, crBack);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(crText);
    ::IntersectClipRect(pDC->GetSafeHdc(), m_viewRect.left, m_viewRect.top, m_viewRect.right, m_viewRect.bottom);
    PaintParagraphs(pDC, crText, crBack, crSelection, bFocused, &bImageDrawn);
    if (bBand)
    {
        // In paragraph order, as a whole paint lists them.
        std::stable_sort(m_linkAreas.begin(), m_linkAreas.end(),
                         [](const LinkArea& a, const LinkArea& b) { return a.paragraph < b.paragraph; });
    }
    // Must follow the paragraphs, which report through bImageDrawn whether a picture was drawn and
    // store its rectangle.
    PaintMouseMarks(pDC, bImageDrawn);
    if (m_bCaretShown && m_nFlashTimer != 0)
    {
        DrawCaretFlash(pDC);
    }
    // A hidden bar still leaves its strip to be filled. The strip lies to the right of the view,
    // outside the clip used for the text, so that clip is removed first.
    if (m_pScrollBar != nullptr && !bBarVisible)
    {
        ::SelectClipRgn(pDC->GetSafeHdc(), nullptr);
        const RECT strip = {m_viewRect.right, m_viewRect.top, client.right, m_viewRect.bottom};
        if (strip.right > strip.left)
        {
            pDC->FillSolidRect(&strip, crBack);
        }
    }
    if (m_bCaretNotify && m_caret != m_notifiedCaret)
    {
        NotifyCaretMoved();
    }
}

// Draws a filled triangle pointing down; an empty rectangle means there is no button.
void CFxEdit::DrawHistoryButton(CDC* pDC, COLORREF crText, COLORREF crBack)
{
    if (IsRectEmpty(&m_historyRect))
    {
        return;
    }
    pDC->FillSolidRect(&m_historyRect, crBack);
    const int nHeight = m_historyRect.bottom - m_historyRect.top;
    // A quarter of the height, but at least 3 pixels times the scale. In a button 20 high at scale
    // 1 it is 5, so the triangle is 10 wide, 5 high and starts 8 below the top.
    const int s = std::max(nHeight / 4, 3 * (m_pSkin != nullptr ? m_pSkin->GetScale() : 1));
    const int nMiddle = (m_historyRect.left + m_historyRect.right) / 2;
    const int nTop = m_historyRect.top + nHeight / 2 - s / 2;
    CPointArray points;
    points.Add(CPoint(nMiddle - s, nTop));
    points.Add(CPoint(nMiddle + s, nTop));
    points.Add(CPoint(nMiddle, nTop + s));
    FillPolygon(pDC, points, crText, crText);
}

// Starts at the paragraph at the scroll position and goes on until the area ends. The link list is
// filled and the image's rectangle set by the paragraphs as they draw.
void CFxEdit::PaintParagraphs(CDC* pDC, COLORREF crText, COLORREF crBack, COLORREF crSelection, bool bFocused,
                              bool* pImageDrawn)
{
    const int nCount = m_layout.GetParagraphCount();
    if (nCount == 0 || IsRectEmpty(&m_viewRect))
    {
        return;
    }
    int nFirst = 0;
    ParagraphFromY(0, GetScrollPos(), &nFirst, nullptr, nullptr);
    const CellAddress firstCell = GetCellAddress(nFirst, false, true);
    if (firstCell.IsInTable())
    {
        // A table is always drawn from its top row.
        const CTableStructure* pTable = m_layout.GetTables().GetTable(firstCell.table);
        nFirst = pTable != nullptr ? pTable->GetFirstLine() : nFirst;
    }
    PaintSelection selection;
    selection.start = std::min(m_anchor, m_caret);
    selection.end = std::max(m_anchor, m_caret);
    if (m_bHideSelectionUnfocused && !bFocused)
    {
        // Hides the selection from this paint alone; the editor's anchor and caret keep their
        // places.
        selection.end = selection.start;
    }
    selection.firstCell = GetCellAddress(selection.start.paragraph, false, true);
    selection.lastCell = GetCellAddress(selection.end.paragraph, false, true);
    selection.bCellRange = selection.firstCell.IsInTable() && selection.firstCell.table == selection.lastCell.table &&
                           selection.firstCell != selection.lastCell;

    ParagraphDrawArgs args;
    args.nFixedLineHeight = m_nLineHeight;
    args.pFontCache = m_pFontCache;
    args.crText = crText;
    args.crBack = crBack;
    args.crSelection = crSelection;
    args.nFixedGlyphWidth = m_bPassword ? m_nMaskWidth : m_nBlankWidth;
    args.selectionStart = selection.start;
    args.selectionEnd = selection.end;
    args.pLinks = &m_linkAreas;
    // A range of cells is shown by the tint from PaintTableCells, so marking the text as well is
    // switched off.
    args.bSelectionPresent = selection.start != selection.end && !selection.bCellRange;
    args.bFocused = bFocused;
    args.bSearchMarks = m_bSearchMarks;
    args.bMasked = m_bPassword;
    args.bReadOnly = m_bReadOnly;
    args.nMode = m_nMode;
    args.pSkin = m_pSkin;
    args.editFont = m_pSkin != nullptr ? m_pSkin->GetEditLogFont() : LOGFONTW{};
    args.pImageDrawn = pImageDrawn;
    args.pImageRect = &m_imageDrawnRect;
    const int nInset = CEditorLayout::GetCellInset();
    int nTableDrawn = -1;
    const RECT area = GetPaintArea(pDC);
    const HGDIOBJ hOldFont = ::GetCurrentObject(pDC->GetSafeHdc(), OBJ_FONT);
    for (int i = nFirst; i < nCount; ++i)
    {
        const CellAddress cell = GetCellAddress(i, false, true);
        const int nTop = GetParagraphTop(i, true);
        if (cell.IsInTable() && cell.table != nTableDrawn)
        {
            // The cells are painted once, at the first of the table's paragraphs reached, because
            // their backgrounds would cover text already drawn.
            nTableDrawn = cell.table;
            PaintTableCells(pDC, cell.table, selection);
        }
        if (cell.IsInTable() && nTop >= area.bottom && (i == 0 || GetCellAddress(i - 1, false, true) != cell))
        {
            // A cell's first paragraph sits at its row's top and rows run
            // down in paragraph order: the rest of the table is below too.
            i = std::max(i, LastLineOfTable(m_layout, cell.table));
            continue;
        }
        if (nTop >= area.bottom && !cell.IsInTable())
        {
            // Only a paragraph outside a table may end the loop. Cells of one row lie side by
            // side, so a long cell can run below the area while the next one starts inside it
            // again.
            break;
        }
        // Paragraphs outside the area (a table's above it) are passed by.
        if (!MeetsPaintArea(i, nTop, area))
        {
            continue;
        }
        const RECT extent = GetParagraphRect(i, true, true);
        // Horizontal scrolling shifts the text but not the clip, so text moved sideways stays
        // within its own cell or paragraph.
        args.origin = POINT{extent.left - m_nHorizontalOffset, nTop + (cell.IsInTable() ? nInset : 0)};
        args.clip = RECT{extent.left, m_viewRect.top, extent.right, m_viewRect.bottom};
        args.nParagraph = i;
        args.bSelectionInParagraph =
            args.bSelectionPresent && i >= selection.start.paragraph && i <= selection.end.paragraph;
        // A value of -1 says that the selection does not start or end in this paragraph. A
        // selection from paragraph 2, position 5, to paragraph 4, position 3, gives 5 and -1, then
        // -1 and -1, then -1 and 3.
        args.nSelStart = i == selection.start.paragraph ? selection.start.position : -1;
        args.nSelEnd = i == selection.end.paragraph ? selection.end.position : -1;
        m_layout.GetParagraph(i).Draw(pDC, args);
    }
    ::SelectObject(pDC->GetSafeHdc(), hOldFont);
}

// Paints backgrounds, selection tints and borders for the rows that meet the area; the text is
// drawn over them later by PaintParagraphs.
void CFxEdit::PaintTableCells(CDC* pDC, int nTable, const PaintSelection& selection)
{
    const CTableStructure* pTable = m_layout.GetTables().GetTable(nTable);
    if (pTable == nullptr)
    {
        return;
    }
    std::vector<int> rows;
    m_layout.GetRowHeights(nTable, rows);
    const int nInset = CEditorLayout::GetCellInset();
    // Holds one entry more than there are rows, so the entry after a row is its lower edge. Rows
    // of 20 and 30 from top 100 give 100, 120 and 150.
    std::vector<int> rowTops(rows.size() + 1, GetParagraphTop(pTable->GetFirstLine(), true));
    for (size_t r = 0; r < rows.size(); ++r)
    {
        rowTops[r + 1] = rowTops[r] + rows[r];
    }
    const COLORREF crDefaultBack = SkinColor(m_pSkin, SkinColorTextEditorBackground);
    const COLORREF crFrame = SkinColor(m_pSkin, SkinColorTextEditorDefaultTableFrame);
    const COLORREF crTableBorder = pTable->GetBorderColor() != DefaultColor ? pTable->GetBorderColor() : crFrame;
    const bool bEditedCell = selection.firstCell.table == nTable && selection.firstCell == selection.lastCell;
    // The last column and row start below the first ones, so no cell passes the range test unless
    // ExpandCellRange fills them in.
    int nSelFirstCol = 0;
    int nSelFirstRow = 0;
    int nSelLastCol = -1;
    int nSelLastRow = -1;
    if (selection.bCellRange && selection.firstCell.table == nTable)
    {
        m_layout.ExpandCellRange(selection.firstCell, selection.lastCell, &nSelFirstCol, &nSelFirstRow, &nSelLastCol,
                                 &nSelLastRow);
    }
    const RECT area = GetPaintArea(pDC);
    for (int r = 0; r < static_cast<int>(rows.size()) && rowTops[static_cast<size_t>(r)] - nInset < area.bottom;
         ++r)
    {
        for (int c = 0; c < pTable->GetColumnCount(); ++c)
        {
            const CTableCellAttributes* pCell = pTable->GetCell(c, r);
            // Of merged cells just the top left one is drawn, across the whole merged area.
            // Drawing the others would paint over it.
            if (pCell == nullptr || (!pCell->IsPlain() && !IsMergeMaster(*pTable, c, r)))
            {
                continue;
            }
            int nFirstCol = c;
            int nFirstRow = r;
            int nLastCol = c;
            int nLastRow = r;
            pTable->GetMergeExtent(c, r, &nFirstCol, &nFirstRow, &nLastCol, &nLastRow);
            // Keeps the index nLastRow + 1 inside rowTops when a merge reaches beyond the rows the
            // layout has.
            nLastRow = std::min(nLastRow, static_cast<int>(rows.size()) - 1);
            if (rowTops[static_cast<size_t>(nLastRow + 1)] - nInset < area.top)
            {
                continue; // above the area
            }
            int x = 0;
            int nWidth = 0;
            pTable->GetCellExtentX(c, r, m_viewRect, &x, &nWidth);
            // The frame lies one inset above the row's text, at both the top and the bottom. The
            // right edge is held one pixel inside the view so that its border stays visible.
            const RECT rect = {x, rowTops[static_cast<size_t>(r)] - nInset,
                               std::min<int>(x + nWidth, m_viewRect.right - 1),
                               rowTops[static_cast<size_t>(nLastRow + 1)] - nInset};
            // The cell's own colour comes first, then the table's, then the skin's text
            // background.
            COLORREF crCell = pCell->m_crBack != DefaultColor
                                  ? pCell->m_crBack
                                  : (pTable->GetBackColor() != DefaultColor ? pTable->GetBackColor() : crDefaultBack);
            // The cell being edited gets half of the inactive selection colour, cells in a marked
            // range a fifth of the active one. Both cannot apply, since a range needs two
            // different cells.
            if (bEditedCell && selection.firstCell.column == c && selection.firstCell.row == r)
            {
                crCell = CColor::Mix(crCell, SkinColor(m_pSkin, SkinColorTextEditorInactiveSelection),
                                     kEditedCellPercent);
            }
            else if (c >= nSelFirstCol && c <= nSelLastCol && r >= nSelFirstRow && r <= nSelLastRow)
            {
                crCell = CColor::Mix(crCell, SkinColor(m_pSkin, SkinColorTextEditorSelection), kCellSelectionPercent);
            }
            const int nGlass = m_pSkin != nullptr ? m_pSkin->GetTableGlassPercent() : 0;
            // One pixel larger to the right and below, so the background also lies under the
            // border lines drawn there.
            const RECT fill = {rect.left, rect.top, rect.right + 1, rect.bottom + 1};
            if (nGlass != 0)
            {
                DrawGlassRect(pDC, fill, crCell, false, false, nGlass);
            }
            else
            {
                pDC->FillSolidRect(&fill, crCell);
            }
            const COLORREF sides[4] = {pCell->m_crBorderLeft, pCell->m_crBorderRight, pCell->m_crBorderTop,
                                       pCell->m_crBorderBottom};
            // Must keep the order left, right, top, bottom of the colours above, as one index
            // reads both.
            const RECT lines[4] = {{rect.left, rect.top, rect.left, rect.bottom + 1},
                                   {rect.right, rect.top, rect.right, rect.bottom + 1},
                                   {rect.left, rect.top, rect.right + 1, rect.top},
                                   {rect.left, rect.bottom, rect.right + 1, rect.bottom}};
            for (int k = 0; k < 4; ++k)
            {
                if (sides[k] == kNoBorder)
                {
                    continue;
                }
                const COLORREF cr = sides[k] != DefaultColor ? sides[k] : crTableBorder;
                DrawColorLine(pDC, lines[k].left, lines[k].top, lines[k].right, lines[k].bottom, cr);
            }
        }
    }
}

// True for the top left cell of its extent. If columns 1 to 2 of rows 0 to 1 are merged, column 1
// in row 0 passes and column 2 in row 0 does not.
bool CFxEdit::IsMergeMaster(const CTableStructure& table, int nColumn, int nRow)
{
    int nFirstCol = nColumn;
    int nFirstRow = nRow;
    int nLastCol = nColumn;
    int nLastRow = nRow;
    table.GetMergeExtent(nColumn, nRow, &nFirstCol, &nFirstRow, &nLastCol, &nLastRow);
    return nFirstCol == nColumn && nFirstRow == nRow;
}

// ---- caret ----

void CFxEdit::UpdateCaret(bool bWithFont, bool bKeepPendingFormat)
{
    // Comes before the early return, so a pending format is dropped even while there is no window
    // or no visible area.
    if (!bKeepPendingFormat)
    {
        DropPendingFormatAwayFromAnchor();
    }
    if (IsRectEmpty(&m_viewRect) || m_hWnd == nullptr)
    {
        return;
    }
    try
    {
        // During a drop the caret marks the target instead of the editor's own position and is
        // shown without focus. Otherwise it needs the focus and an empty selection.
        const EditPosition pos = m_bDropCaretShown ? m_dropCaret : m_caret;
        m_bCaretShown = m_bDropCaretShown || (::GetFocus() == m_hWnd && m_anchor == m_caret);
        if (m_bCaretShown)
        {
            LOGFONTW font = {};
            int nHeight = 0;
            // The stored point and height are also what GetCaretFlashRect builds its frame from,
            // so they must be current before the flash is drawn.
            m_caretPoint = GetCaretPoint(pos, &nHeight, bWithFont ? &font : nullptr);
            m_nCaretHeight = nHeight + 1;
            if (CImeSupport* pIme = CImeSupport::GetInstance())
            {
                pIme->SetCompositionWindow(m_hWnd, m_viewRect, m_caretPoint, bWithFont ? &font : nullptr);
            }
            ::CreateCaret(m_hWnd, nullptr, 1, m_nCaretHeight);
            ::SetCaretPos(m_caretPoint.x, m_caretPoint.y);
            ::ShowCaret(m_hWnd);
        }
        else if (OwnsSystemCaret())
        {
            // The thread's caret may belong to another field (a find box
            // while this note shows the hits); that one is left alone.
            ::HideCaret(m_hWnd);
            ::DestroyCaret();
        }
        // Tested whether or not the caret is visible, so a move made while text is selected is
        // reported too.
        if (m_bCaretNotify && m_caret != m_notifiedCaret)
        {
            NotifyCaretMoved();
        }
        UpdateScrollBar();
        UpdateFormatState(bKeepPendingFormat);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::UpdateCaret");
    }
}

bool CFxEdit::OwnsSystemCaret() const
{
    GUITHREADINFO info = {};
    // Windows needs the structure's size filled in, or the call fails and the caret would count as
    // another window's.
    info.cbSize = sizeof(info);
    return m_hWnd != nullptr && ::GetGUIThreadInfo(::GetCurrentThreadId(), &info) && info.hwndCaret == m_hWnd;
}

// ---- caret-jump flash ----

void CFxEdit::StartCaretFlash()
{
    const FlashPreference pfn = FlashSource();
    if (!(pfn != nullptr ? pfn() : FlashPreferenceFromPrefs()) || m_hWnd == nullptr)
    {
        return;
    }
    const bool bFast = m_pScrollBar == nullptr || m_pScrollBar->IsSmoothScrollingFast();
    if (!m_bCaretShown || !bFast)
    {
        StopCaretFlash();
        return;
    }
    // A running timer is kept and only the times below are set anew, so quick jumps restart the
    // flash without a second timer.
    if (m_nFlashTimer == 0)
    {
        m_nFlashTimer = SetTimer(kFlashTimer, kFlashPeriodMs);
    }
    m_dwFlashStart = Now();
    m_dwFlashEnd = m_dwFlashStart + kFlashDurationMs;
    m_bFlashJustActivated = false;
    Invalidate(FALSE);
}

void CFxEdit::StopCaretFlash()
{
    if (m_nFlashTimer == 0)
    {
        return;
    }
    KillTimer(kFlashTimer);
    // Cleared before the repaint is asked for, so that paint draws no flash and bands become
    // possible again.
    m_nFlashTimer = 0;
    m_dwFlashStart = 0;
    m_dwFlashEnd = 0;
    m_bFlashJustActivated = false;
    if (m_hWnd != nullptr)
    {
        Invalidate(FALSE);
    }
}

// Gives the frame for the present moment: it starts wide around the caret and shrinks onto it as
// the time runs out.
RECT CFxEdit::GetCaretFlashRect(int* pPercent) const
{
    const DWORD dwNow = Now();
    // For a caret 20 high this is 12 and the half width 9, so the frame begins 18 wide and 44
    // high. Small carets still get 10.
    const int g = std::max(10, static_cast<int>(m_nCaretHeight * 0.6));
    const int w = static_cast<int>(g * 0.8) * (m_bFlashJustActivated ? 2 : 1);
    RECT rect = {m_caretPoint.x - w, m_caretPoint.y - g, m_caretPoint.x + w, m_caretPoint.y + m_nCaretHeight + g};
    // Moved inside the view, then clipped to it.
    if (rect.top < m_viewRect.top)
    {
        OffsetRect(&rect, 0, m_viewRect.top - rect.top);
    }
    else if (rect.bottom > m_viewRect.bottom - 1)
    {
        OffsetRect(&rect, 0, m_viewRect.bottom - 1 - rect.bottom);
    }
    if (rect.left < m_viewRect.left)
    {
        OffsetRect(&rect, m_viewRect.left - rect.left, 0);
    }
    else if (rect.right > m_viewRect.right - 1)
    {
        OffsetRect(&rect, m_viewRect.right - 1 - rect.right, 0);
    }
    rect.left = std::max(rect.left, m_viewRect.left);
    rect.top = std::max(rect.top, m_viewRect.top);
    rect.right = std::min<LONG>(rect.right, m_viewRect.right - 1);
    rect.bottom = std::min<LONG>(rect.bottom, m_viewRect.bottom - 1);
    const int p = static_cast<int>((dwNow - m_dwFlashStart) / static_cast<double>(kFlashDurationMs) * 100);
    if (pPercent != nullptr)
    {
        *pPercent = p;
    }
    // Each edge moves towards the caret by the elapsed share. In the example above, at 50 percent
    // the top is 6 above the caret instead of 12 and the sides are 5 away instead of 9; at 100 the
    // frame has closed onto the caret.
    rect.top += (m_caretPoint.y - rect.top) * p / 100;
    rect.bottom -= (rect.bottom - (m_caretPoint.y + m_nCaretHeight)) * p / 100;
    rect.left += (m_caretPoint.x - rect.left) * p / 100;
    rect.right -= (rect.right - m_caretPoint.x) * p / 100;
    return rect;
}

void CFxEdit::DrawCaretFlash(CDC* pDC)
{
    const DWORD dwNow = Now();
    // The timer may still be set when the time is over, so the clock decides here. Both ends are
    // excluded: at the exact start or end nothing is drawn.
    if (!(m_dwFlashStart < dwNow && dwNow < m_dwFlashEnd))
    {
        return;
    }
    const RECT rect = GetCaretFlashRect(nullptr);
    const int nArmX = std::max<int>(2, (rect.right - rect.left) / 6);
    const int nArmY = std::max(2, m_nCaretHeight / 5);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, SkinColor(m_pSkin, SkinColorFont));
    const HGDIOBJ hOldPen = pDC->SelectObject(static_cast<HGDIOBJ>(pen.GetSafeHandle()));
    // Combines the pen with the inverse of what is on the screen, so a black pen shows black on
    // white and white on black.
    const int nOldRop = pDC->SetROP2(R2_MERGEPENNOT);
    const int l = rect.left + 1;
    const int r = rect.right;
    const int t = rect.top;
    const int b = rect.bottom;
    // Two strokes for each corner, which share no pixel: the upright ones begin or stop one short
    // of the level ones, and LineTo leaves out its end point. With a black pen a pixel drawn twice
    // would turn back to its old colour.
    const int segments[8][4] = {{l, t, l + nArmX, t},          {l, t + 1, l, t + nArmY},
                                {r - nArmX, t, r, t},          {r, t + 1, r, t + nArmY},
                                {l, b, l + nArmX, b},          {l, b - nArmY, l, b - 1},
                                {r - nArmX, b, r, b},          {r, b - nArmY, r, b - 1}};
    for (const auto& s : segments)
    {
        ::MoveToEx(pDC->GetSafeHdc(), s[0], s[1], nullptr);
        ::LineTo(pDC->GetSafeHdc(), s[2], s[3]);
    }
    if (m_bFlashJustActivated && rect.right - 1 > rect.left + 2 && rect.bottom - 1 > rect.top + 2)
    {
        const RECT inside = {rect.left + 2, rect.top + 2, rect.right - 1, rect.bottom - 1};
        ::InvertRect(pDC->GetSafeHdc(), &inside);
    }
    // The old pen has to be back in the DC before the new one is destroyed at the end of the
    // method, as GDI does not delete a selected pen.
    pDC->SetROP2(nOldRop);
    pDC->SelectObject(hOldPen);
}
