/*
 * Keeps an edit control's laid-out text, its scroll bar and its caret in step, and converts
 * between client and document coordinates. A size change enters at RecalcViewRect, which measures
 * the font, carves the view rectangle out of the client area and hands it to m_layout; Relayout
 * then lays out the text, refreshes the bar's range, repaints and places the caret. Scrolling to a
 * caret splits into GetCaretScrollTarget, which computes a position, and its callers, which choose
 * how to move there. The geometry methods wrap m_layout and apply the view origin and scroll
 * position. They rely on m_viewRect being current, so it must be set before layout or hit testing.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/SScrollBar.h"
#include "Shared/core/Logger.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/FontCache.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

#include <algorithm>

namespace
{
const int kScrollAnimationMs = 77;
const int kLongScrollAnimationMs = 231;
// A move of exactly 2000 still takes the shorter duration; from 2001 on the longer one applies.
const LONGLONG kLongScrollDistance = 2000;

} // namespace

// ---- relayout and scroll bar ----

void CFxEdit::Relayout(int nFirst, int nLast, bool bForceScrollBar, bool bCaretFlag)
{
    // Without a paragraph, a view area or a window there is nothing to lay out, and the scroll bar
    // and caret are left as they were.
    if (m_layout.GetParagraphCount() == 0 || IsRectEmpty(&m_viewRect) || m_hWnd == nullptr)
    {
        return;
    }
    bool bChanged = false;
    try
    {
        CDC* pDC = GetRelayoutDC(this);
        bChanged = m_layout.Relayout(pDC, nFirst, nLast, &m_anchor, &m_caret);
        if (m_bDropCaretShown)
        {
            // The layout is given the anchor and the caret but not the drop caret, so its
            // paragraph index is clamped here. With three paragraphs left, an index of 5 becomes
            // 2.
            m_dropCaret.paragraph = std::min(m_dropCaret.paragraph, m_layout.GetParagraphCount() - 1);
        }
    }
    catch (...)
    {
        // After a failure bChanged is still false, so the bar is refreshed only if the caller
        // forced it, but the repaint and the caret update below still run.
        LogPrintf(L"Error: General exception caught in CFxEdit::Relayout");
    }
    if (bChanged || bForceScrollBar)
    {
        UpdateScrollBar();
    }
    RepaintNow();
    UpdateCaret(bCaretFlag, false);
}

// Derives the bar's range, page and state from the document and view heights. With a document of
// 1000, a view of 300 and a line of 20, the range ends at 700, the page is 280 so that one line
// stays in sight, and an old position of 900 is pulled back to 700.
void CFxEdit::UpdateScrollBar()
{
    try
    {
        if (m_pScrollBar != nullptr && m_layout.GetParagraphCount() > 0 && !IsRectEmpty(&m_viewRect))
        {
            const INT64 nDocument = GetDocumentHeight();
            const INT64 nView = std::max<INT64>(1, m_viewRect.bottom - m_viewRect.top);
            INT64 nLine = m_nLineHeight;
            // The line height is 0 in rich mode, where lines vary, so a twentieth of the view
            // stands in: 20 for a view of 400.
            if (nLine < 1)
            {
                nLine = nView / 20;
            }
            INT64 nOldPage = 0;
            INT64 nOldLine = 0;
            INT64 nOldMax = 0;
            INT64 nOldPos = 0;
            INT64 nOldMin = 0;
            m_pScrollBar->GetScrollInfo(&nOldPage, &nOldLine, &nOldMin, &nOldMax, &nOldPos);
            // The bar's target position, not the animated one: taking the
            // frame on the way would stop a running animation where it began.
            const INT64 nMax = std::max<INT64>(0, nDocument - nView);
            INT64 nPos = std::max<INT64>(0, std::min(nOldPos, nMax));
            INT64 nPage = std::min(nLine < nView ? nView - nLine : 1, nDocument);
            const bool bEnabled = nView < nDocument;
            bool bVisible = true;
            // When the document fits, the bar is disabled and reset to the top. It stays visible
            // if the view holds at least two lines and is hidden in a lower one, which also makes
            // GetCaretScrollTarget report that no scroll is needed.
            if (!bEnabled)
            {
                nPos = 0;
                nPage = 0;
                bVisible = nView >= 2 * nLine;
            }
            m_pScrollBar->EnableWindow(bEnabled);
            if ((m_pScrollBar->IsWindowVisible() != FALSE) != bVisible)
            {
                m_pScrollBar->ShowWindow(bVisible ? SW_SHOW : SW_HIDE);
            }
            // The bar is written only when a value differs, so a relayout that leaves the range
            // and position alone does not disturb it.
            if (nOldPage != nPage || nOldLine != nLine || nOldMax != nMax || nOldPos != nPos)
            {
                m_pScrollBar->SetScrollInfo(nPage, nLine, 0, nMax, nPos);
            }
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::UpdateScrollBar");
    }
    // Runs even when there is no scroll bar or the update above failed.
    CheckAutoHeight();
}

void CFxEdit::MeasureFixedMetrics()
{
    // Zero metrics mean that no single line height or character width holds; UpdateScrollBar and
    // GetCaretScrollTarget then get their line height elsewhere.
    if (m_nMode == FxEditModeRich || m_pFontCache == nullptr || m_pSkin == nullptr)
    {
        m_nLineHeight = 0;
        m_nBlankWidth = 0;
        m_nMaskWidth = 0;
    }
    else
    {
        CDC* pDC = GetMetricsDC(this);
        const LOGFONTW& font = m_pSkin->GetEditLogFont();
        m_nLineHeight = m_pFontCache->GetCharSize(L'A', pDC, font).cy;
        m_nBlankWidth = m_pFontCache->GetCharSize(L' ', pDC, font).cx;
        m_nMaskWidth = m_pFontCache->GetCharSize(L'*', pDC, font).cx;
        m_layout.SetEditFont(font);
    }
    m_layout.SetFixedMetrics(m_nLineHeight, m_nBlankWidth, m_nMaskWidth);
}

void CFxEdit::RecalcViewRect()
{
    if (m_hWnd == nullptr)
    {
        return;
    }
    try
    {
        MeasureFixedMetrics();
        // The frame takes its width from each side before anything else is placed, so the steps
        // below divide what remains: format bar, scroll bar, margin, history button.
        const int nBorder = (m_bFramed && m_pSkin != nullptr)
                                ? m_pSkin->GetPieces().innerBorder.width * m_pSkin->GetScale()
                                : 0;
        RECT client = {};
        GetClientRect(&client);
        const bool bMirrored = IsMirroredLayout(false);
        RECT view = client;
        InflateRect(&view, -nBorder, -nBorder);
        PlaceFormatBar(view, client, nBorder);
        if (m_pScrollBar != nullptr)
        {
            const int nWidth = CSScrollBar::GetThickness();
            // The view's top lies below the border only if PlaceFormatBar moved it down; the
            // scroll bar then starts one pixel higher.
            const int nTop = view.top - (view.top > client.top + nBorder ? 1 : 0);
            RECT bar = {bMirrored ? view.left : view.right - nWidth, nTop, 0, view.bottom};
            bar.right = bar.left + nWidth;
            m_pScrollBar->MoveWindow(&bar, TRUE);
            if (bMirrored)
            {
                // One pixel is left free between bar and text. Unmirrored, with a right edge of
                // 400 and a thickness of 12, the bar spans 388 to 400 and the view ends at 387.
                view.left = bar.right + 1;
            }
            else
            {
                view.right = bar.left - 1;
            }
        }
        view.left += m_nMargin;
        PlaceHistoryButton(view, bMirrored);
        m_viewRect = view;
        m_layout.SetViewRect(m_viewRect);
        const LONGLONG nPending = m_nPendingScroll;
        // The bar is forced to update because its range depends on the view height, which may have
        // changed even if the layout reports no change.
        Relayout(0, -1, true, false);
        if (nPending != 0 && m_pScrollBar != nullptr && !IsRectEmpty(&client))
        {
            // A position loaded before the window had its size, applied once
            // the new layout gave the bar its range.
            const INT64 nMax = GetScrollMax();
            // A position past the range is dropped, not clamped: with a range of 500, 400 is
            // applied and 600 is not. Either way the pending value is cleared, while an empty
            // client area keeps it for a later call.
            if (nMax >= nPending)
            {
                m_pScrollBar->SetPos(nPending, kScrollAnimationMs);
            }
            m_nPendingScroll = 0;
        }
        UpdateCaret(false, false);
        RepaintNow();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::RecalcViewRect");
    }
}

LONGLONG CFxEdit::GetScrollPos() const
{
    return (m_pScrollBar != nullptr && m_pScrollBar->GetSafeHwnd() != nullptr) ? m_pScrollBar->GetPos() : 0;
}

// Gives the end of the range last stored in the bar, so after a layout change UpdateScrollBar must
// run first. Without a bar the result is 0.
INT64 CFxEdit::GetScrollMax() const
{
    INT64 nPage = 0;
    INT64 nLine = 0;
    INT64 nMin = 0;
    INT64 nMax = 0;
    INT64 nPos = 0;
    if (m_pScrollBar != nullptr)
    {
        m_pScrollBar->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
    }
    return nMax;
}

// Brings a position into view: the one passed in, else the drop caret while it is shown, else the
// caret. With a scroll bar the move is vertical and animated; without one the text shifts sideways
// through m_nHorizontalOffset.
void CFxEdit::ScrollToCaret(bool bRedraw, const EditPosition* pPosition)
{
    if (IsRectEmpty(&m_viewRect) || m_layout.GetParagraphCount() == 0)
    {
        return;
    }
    try
    {
        const EditPosition pos = pPosition != nullptr ? *pPosition : (m_bDropCaretShown ? m_dropCaret : m_caret);
        const CEditorParagraph& paragraph = m_layout.GetParagraph(pos.paragraph);
        if (m_pScrollBar != nullptr)
        {
            LONGLONG nTarget = 0;
            if (!GetCaretScrollTarget(pos, &nTarget))
            {
                // No scroll is needed, so this leaves without repainting or updating the caret;
                // callers that need either must do it themselves.
                return;
            }
            const LONGLONG c = m_pScrollBar->GetPos();
            const LONGLONG nDistance = nTarget > c ? nTarget - c : c - nTarget;
            m_pScrollBar->SetPos(nTarget,
                                 nDistance > kLongScrollDistance ? kLongScrollAnimationMs : kScrollAnimationMs);
        }
        else
        {
            // One less than the width, so that a caret at the far right still has a pixel to show
            // in.
            const int w = m_viewRect.right - m_viewRect.left - 1;
            if (w <= 0)
            {
                return;
            }
            const RECT extent = m_layout.GetParagraphRect(0, true, true);
            const int x = paragraph.CaretToPoint(pos.position, m_nLineHeight, m_bPassword ? m_nMaskWidth : m_nBlankWidth,
                                                 extent, m_bPassword, m_nMode)
                              .x;
            // Shifts by the least amount that shows the caret. With w at 200 and no offset, a
            // caret at 250 sets the offset to 50 and lands on the last pixel; a caret left of the
            // offset becomes the new left edge.
            if (x >= m_nHorizontalOffset + w)
            {
                m_nHorizontalOffset = x - w;
            }
            else if (x < m_nHorizontalOffset)
            {
                m_nHorizontalOffset = x;
            }
        }
        if (bRedraw)
        {
            RepaintNow();
        }
        UpdateCaret(false, false);
        StartCaretFlash();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::ScrollToCaret");
    }
}

// Computes where to scroll so that the caret's line is in view, without moving the bar. It returns
// false, leaving pTarget unwritten, when the line is already wholly visible or the bar is absent
// or hidden.
bool CFxEdit::GetCaretScrollTarget(const EditPosition& pos, LONGLONG* pTarget)
{
    if (m_pScrollBar == nullptr || !m_pScrollBar->IsWindowVisible())
    {
        return false;
    }
    const CEditorParagraph& paragraph = m_layout.GetParagraph(pos.paragraph);
    const LONGLONG c = m_pScrollBar->GetPos();
    const int nLine = paragraph.CaretToLine(pos.position, nullptr);
    const LONGLONG y = m_layout.GetParagraphTop(pos.paragraph) + paragraph.GetLineTop(nLine, m_nLineHeight, m_nMode);
    const int g = m_nMode == FxEditModeRich ? paragraph.GetLineHeight(nLine) : m_nLineHeight;
    const int h = m_viewRect.bottom - m_viewRect.top;
    // Context kept beyond the line: two lines, but at most a seventh of the view. A view of 300
    // with lines of 20 gives 40.
    const int nMargin = std::min(h / 7, 2 * g);
    // Line above the view: with that margin of 40, a line at 480 under a scroll position of 500
    // gives 440, and never less than 0.
    if (y < c)
    {
        *pTarget = std::max<LONGLONG>(0, y - nMargin);
        return true;
    }
    // Line below the view: at position 500 a view of 300 ends at 800, so a line from 900 to 920
    // gives 900 + 40 + 20 - 300 = 660, capped at the end of the range.
    if (c + h >= y + g)
    {
        return false;
    }
    *pTarget = std::min<LONGLONG>(std::max<LONGLONG>(0, y + nMargin + g - h), GetScrollMax());
    return true;
}

void CFxEdit::ShowDropCaret(POINT ptClient)
{
    m_dropCaret = HitTest(ptClient, false);
    // Must be set before ScrollToCaret, which is passed no position and picks the drop caret by
    // this flag.
    m_bDropCaretShown = true;
    ScrollToCaret(true, nullptr);
    // Still needed after ScrollToCaret, which returns before its own caret update when the
    // position is already in view.
    UpdateCaret(false, false);
}

void CFxEdit::HideDropCaret()
{
    m_bDropCaretShown = false;
    UpdateCaret(false, false);
}

// ---- geometry in client coordinates ----

RECT CFxEdit::GetParagraphRect(int nParagraph, bool bInset, bool bUseRecorded) const
{
    try
    {
        return m_layout.GetParagraphRect(nParagraph, bInset, bUseRecorded);
    }
    catch (...)
    {
        return m_viewRect;
    }
}

int CFxEdit::GetParagraphTop(int nParagraph, bool bInClient)
{
    try
    {
        const int nTop = m_layout.GetParagraphTop(nParagraph);
        if (!bInClient)
        {
            return nTop;
        }
        // Single-line and number modes have no vertical scrolling, so the scroll position is left
        // out. Otherwise a paragraph at 120 with a view top of 10 and a scroll position of 100
        // lies at 30 in the client area.
        const bool bSingleLine = m_nMode == FxEditModeSingleLine || m_nMode == FxEditModeNumber;
        return static_cast<int>(m_viewRect.top + nTop - (bSingleLine ? 0 : GetScrollPos()));
    }
    catch (...)
    {
        return 0;
    }
}

bool CFxEdit::ParagraphFromY(int x, LONGLONG y, int* pParagraph, int* pLine, LONGLONG* pLineTop)
{
    try
    {
        return m_layout.ParagraphFromY(x, y, pParagraph, pLine, pLineTop);
    }
    catch (...)
    {
        return false;
    }
}

EditPosition CFxEdit::HitTest(POINT ptClient, bool bStrict)
{
    // Client to document: with a view top of 10 and a scroll position of 100, a y of 50 becomes
    // 140. The sideways offset is not added here but passed to the layout.
    const POINT pt = {ptClient.x - m_viewRect.left,
                      static_cast<LONG>(ptClient.y - m_viewRect.top + GetScrollPos())};
    return m_layout.HitTest(pt, bStrict, m_nHorizontalOffset);
}

POINT CFxEdit::GetCaretPoint(const EditPosition& pos, int* pHeight, LOGFONTW* pFont)
{
    POINT pt = m_layout.GetCaretPoint(GetMetricsDC(this), pos, pHeight, pFont);
    const bool bSingleLine = m_nMode == FxEditModeSingleLine || m_nMode == FxEditModeNumber;
    pt.x += m_viewRect.left - m_nHorizontalOffset;
    pt.y = static_cast<LONG>(pt.y + m_viewRect.top - (bSingleLine ? 0 : GetScrollPos()));
    return pt;
}

EditPosition CFxEdit::MovePositionVisually(const EditPosition& from, int nDirection, int nStep)
{
    return m_layout.MovePositionVisually(GetMetricsDC(this), from, nDirection, nStep);
}

int CFxEdit::GetDocumentHeight()
{
    return m_layout.GetDocumentHeight();
}

CellAddress CFxEdit::GetCellAddress(int nParagraph, bool bToMergeMaster, bool bUseLayout) const
{
    try
    {
        return m_layout.GetCellAddress(nParagraph, bToMergeMaster, bUseLayout);
    }
    catch (...)
    {
        return CellAddress();
    }
}

// Tells whether a point is on the right border of a table cell, and which column that border
// belongs to. The outputs are optional and written only on a hit.
bool CFxEdit::HitColumnBorder(POINT ptClient, int* pTableOut, int* pColumn)
{
    if (m_bReadOnly)
    {
        return false;
    }
    const EditPosition hit = HitTest(ptClient, false);
    const CellAddress cell = GetCellAddress(hit.paragraph, true, true);
    const CTableStructure* pTable = cell.IsInTable() ? m_layout.GetTables().GetTable(cell.table) : nullptr;
    if (pTable == nullptr)
    {
        return false;
    }
    int x = 0;
    int nWidth = 0;
    pTable->GetCellExtentX(cell.column, cell.row, m_viewRect, &x, &nWidth);
    const int nInset = ScaleX(2);
    // The grab zone reaches further into the cell than past it: with an inset of 2 and a border at
    // 300, x from 298 to 301 counts.
    if (ptClient.x < x + nWidth - nInset || ptClient.x > x + nWidth + nInset / 2)
    {
        return false;
    }
    int nFirstCol = 0;
    int nFirstRow = 0;
    int nLastCol = cell.column;
    int nLastRow = 0;
    // A merged cell's right border is that of its last column, so a cell merged over columns 1 and
    // 2 reports 2.
    pTable->GetMergeExtent(cell.column, cell.row, &nFirstCol, &nFirstRow, &nLastCol, &nLastRow);
    if (pColumn != nullptr)
    {
        *pColumn = nLastCol;
    }
    if (pTableOut != nullptr)
    {
        *pTableOut = cell.table;
    }
    return true;
}
