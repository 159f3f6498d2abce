// CTreeCtl: painting from the skin into a double-buffered DC.
#include "TreeCtl.h"

#include "Shared/controls/SScrollBar.h"
#include "Shared/core/Color.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CDC.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeRenameEdit.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/DrawPrimitives.h"
#include "Shared/themes/Skin.h"

#include <algorithm>

namespace
{
// Marks "no colour given" in the values passed to GetDisplayAttributes. A node that returns
// exactly this value is drawn as if it had set none.
const int kNoColor = 0xFEFFFF;
// Width of one tree level before scaling; at scale 2 a level takes 28 pixels.
const int kLevelCell = 14;
// COLORREF keeps red in the low byte, so this is pure red.
const COLORREF kBannerTextColor = 0x0000FF;

COLORREF Darkened(COLORREF cr, int nAmount)
{
    // Each channel stops at zero. Without the clamp, 30 - 40 would wrap to 246 when RGB cuts it to
    // a byte, giving a bright channel instead of a dark one.
    return RGB(std::max(0, GetRValue(cr) - nAmount), std::max(0, GetGValue(cr) - nAmount),
               std::max(0, GetBValue(cr) - nAmount));
}
} // namespace

// ---- row geometry --------------------------------------------------------------------

int CTreeCtl::GetIndent(int nRow) const
{
    // Hiding the root moves every row one level towards the edge. At scale 1 a row of depth 2 is
    // indented 14 pixels with the root shown and 0 with it hidden.
    return kLevelCell * Scale() * (GetRowDepth(nRow) - 1 - (m_bShowRoot ? 0 : 1));
}

// Offsets here and in TextStart count from the edge where reading starts, not from client x.
// RowRange turns them into client coordinates.
int CTreeCtl::AttributeStripStart(int nRow) const
{
    return GetIndent(nRow) + TreeIconWidth() + Scale();
}

int CTreeCtl::TextStart(int nRow) const
{
    CTreeNode* pNode = GetRowNode(nRow);
    const int n = pNode != nullptr ? std::max(0, pNode->GetIconCount()) : 0;
    // The extra slot is the node's own icon. With indent 14, 16-pixel icons, scale 1 and two
    // attribute icons, text starts at 14 + 17 * 3 = 65.
    return GetIndent(nRow) + (TreeIconWidth() + Scale()) * (n + 1);
}

// Maps offsets from the reading edge to a client rectangle, swapping the ends in a mirrored layout
// so that left stays below right. In an area from 0 to 200, offsets 14 to 30 become 170 to 186
// when mirrored.
RECT CTreeCtl::RowRange(int nFrom, int nTo, int nTop, int nBottom) const
{
    if (IsMirroredLayout(false))
    {
        return RECT{m_rowsArea.right - nTo, nTop, m_rowsArea.right - nFrom, nBottom};
    }
    return RECT{m_rowsArea.left + nFrom, nTop, m_rowsArea.left + nTo, nBottom};
}

RECT CTreeCtl::GetIconRect(int nRow) const
{
    // Centres the icon in the row: a 16-pixel icon in a 20-pixel row starts 2 pixels down.
    const int y = GetRowTop(nRow) + (m_nRowHeight - TreeIconHeight()) / 2;
    const int nIndent = GetIndent(nRow);
    return RowRange(nIndent, nIndent + TreeIconWidth(), y, y + TreeIconHeight());
}

RECT CTreeCtl::GetAttributeIconRect(int nRow, int nIcon) const
{
    const int y = GetRowTop(nRow) + (m_nRowHeight - TreeIconHeight()) / 2;
    const int x = AttributeStripStart(nRow) + nIcon * (TreeIconWidth() + Scale());
    return RowRange(x, x + TreeIconWidth(), y, y + TreeIconHeight());
}

// BeginRename places its edit field here too, so a change moves both the painted text and the
// field. On a deeply indented row the width can be zero or negative, and callers must check it.
RECT CTreeCtl::GetTitleRect(int nRow) const
{
    const int nTop = GetRowTop(nRow);
    RECT rect = RowRange(TextStart(nRow), m_rowsArea.right - m_rowsArea.left, nTop, nTop + m_nRowHeight);
    if (m_pSkin != nullptr)
    {
        int t = 0, b = 0, l = 0, r = 0;
        // The skin fills the margins in the order top, bottom, left, right.
        m_pSkin->GetSelectionBarMargins(&t, &b, &l, &r);
        rect.left += l;
        rect.right -= r;
        rect.top += t;
        rect.bottom -= b;
    }
    return rect;
}

// ---- painting ------------------------------------------------------------------------

bool CTreeCtl::LooksActive() const
{
    const HWND hFocus = ::GetFocus();
    // The null test matters before the window exists: with no focus window, both handles would be
    // null and compare equal.
    if (hFocus != nullptr && hFocus == m_hWnd)
    {
        return true;
    }
    if (m_bHover || m_pScrollBar->IsCaptured())
    {
        return true;
    }
    // The rename field is a separate window, so its focus has to be counted as the tree's or the
    // tree would turn inactive during a rename.
    return m_pRenameEdit != nullptr && hFocus != nullptr && hFocus == m_pRenameEdit->GetHwnd();
}

void CTreeCtl::OnPaint()
{
    // Paired with EndOwnerPaint after the catch block, so the pair is closed even when painting
    // throws.
    m_pScrollBar->BeginOwnerPaint();
    try
    {
        if (m_bNeedsRebuild)
        {
            // A postponed rebuild has to run before anything is drawn, since row positions,
            // connectors and the current row all come from it.
            RebuildRows(false, true);
        }
        CBufferedPaintDC dc(this, true, &m_backBuffer);
        if (m_pSkin != nullptr)
        {
            const bool bActive = LooksActive();
            RECT client = {};
            GetClientRect(&client);
            m_pSkin->DrawInnerBorder(&dc, client, bActive, false);
            const int s = Scale();
            const SkinInnerBorderPieces& border = m_pSkin->GetPieces().innerBorder;
            // Border sizes in the skin are unscaled, so they are multiplied before the background
            // fills what is left inside.
            RECT inner = {client.left + border.width * s, client.top + border.height * s,
                          client.right - border.width * s, client.bottom - border.height * s};
            dc.FillSolidRect(&inner, m_pSkin->GetColor(SkinColorViewBackground));
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(m_pSkin->GetColor(SkinColorFont));
            const int nSaved = dc.SaveDC();
            // Rows and background blocks can extend past the rows area when scrolled, and this
            // clip keeps them off the border. It is undone before the banner, which clips to its
            // own rectangle.
            dc.IntersectClipRect(&m_rowsArea);
            RECT clip = {};
            // The clip box is the part that really needs drawing, and PaintRows uses it to skip
            // rows outside.
            dc.GetClipBox(&clip);
            PaintRows(&dc, clip);
            dc.RestoreDC(nSaved);
            PaintBanner(&dc);
            if (m_bDropMarker)
            {
                const int nMarker = dc.SaveDC();
                dc.IntersectClipRect(&m_rowsArea);
                // Drawn last so that neither rows nor banner cover it.
                PaintDropMarker(&dc);
                dc.RestoreDC(nMarker);
            }
        }
    }
    catch (...)
    {
    }
    m_pScrollBar->EndOwnerPaint();
}

void CTreeCtl::PaintRows(CDC* pDC, const RECT& clip)
{
    const int nRows = GetRowCount();
    if (nRows == 0 || clip.bottom <= clip.top)
    {
        return;
    }
    const bool bActive = LooksActive();
    const int nScroll = GetScrollPos();
    const int nAreaTop = m_rowsArea.top;
    // With 20-pixel rows, an area top of 0, scroll 50 and a clip from 0 to 100, the first row is
    // 50 / 20 = 2. The row height must be positive.
    const int nFirst = std::clamp((static_cast<int>(clip.top) - nAreaTop + nScroll) / m_nRowHeight, 0, nRows - 1);
    // One past the last row to paint. In the same example it is 150 / 20 + 1 = 8, so rows 2 to 7
    // are drawn, the last one partly.
    const int nEnd = std::min(nRows, (static_cast<int>(clip.bottom) - nAreaTop + nScroll) / m_nRowHeight + 1);
    // Background blocks of the first row's ancestors reach into the view.
    std::vector<int> ancestors;
    for (int a = m_rows[nFirst].parent; a >= 0; a = m_rows[a].parent)
    {
        ancestors.push_back(a);
    }
    // Outermost ancestor first, so that a nested folder's block lies over the one around it.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    {
        int nBack = kNoColor;
        m_rows[*it].node->GetDisplayAttributes(nullptr, &nBack, nullptr, nullptr);
        if (nBack != kNoColor)
        {
            PaintBackgroundBlock(pDC, *it, GetRowTop(*it), static_cast<COLORREF>(nBack));
        }
    }
    // Top to bottom matters: a row's block also covers its descendants, which then draw over it.
    for (int r = nFirst; r < nEnd; ++r)
    {
        PaintRow(pDC, r, GetRowTop(r), bActive, clip);
    }
}

void CTreeCtl::PaintBackgroundBlock(CDC* pDC, int nRow, int y, COLORREF crBack)
{
    const int d = m_rows[nRow].depth;
    int nBottom = y + m_nRowHeight;
    // Descendants directly follow their folder and are deeper, so the block ends at the first row
    // that is not. Depths 2, 3, 4, 3, 2 give a block of four rows. Counting stops at the bottom of
    // the area to spare work on long folders.
    for (int j = nRow + 1; j < GetRowCount() && m_rows[j].depth > d && nBottom < m_rowsArea.bottom; ++j)
    {
        nBottom += m_nRowHeight;
    }
    const RECT rect = RowRange(GetIndent(nRow) - 2, m_rowsArea.right - m_rowsArea.left, y, nBottom);
    FillRectCutCorners(pDC, rect, crBack, true, true);
}

void CTreeCtl::PaintRow(CDC* pDC, int nRow, int y, bool bActive, const RECT& clip)
{
    CTreeNode* pNode = m_rows[nRow].node;
    const bool bCurrent = nRow == m_nCurrentRow;
    const bool bMulti = IsMultiSelected(nRow);
    int nText = kNoColor, nBack = kNoColor;
    bool bBold = false, bStrike = false;
    pNode->GetDisplayAttributes(&nText, &nBack, &bBold, &bStrike);
    const int nIcons = std::max(0, pNode->GetIconCount());
    if (nBack != kNoColor)
    {
        PaintBackgroundBlock(pDC, nRow, y, static_cast<COLORREF>(nBack));
    }
    // Tested only after the block is painted, because the block of a row above the area can still
    // reach into it.
    if (y + m_nRowHeight <= m_rowsArea.top)
    {
        return;
    }
    COLORREF crText = static_cast<COLORREF>(nText);
    // A colour set by the node wins even on the current row; the skin's selection colours apply
    // only when there is none.
    if (nText == kNoColor)
    {
        crText = m_pSkin->GetColor(!bCurrent ? SkinColorFont
                                             : (bActive ? SkinColorListCtlSelectionFont
                                                        : SkinColorListCtlSelectionFontInactive));
    }
    if (bStrike)
    {
        CColor faded(crText);
        // Struck-out titles are faded towards the view background, whichever colour was chosen
        // above.
        faded.BlendTo(m_pSkin->GetColor(SkinColorViewBackground), 30);
        crText = faded;
    }
    CFont* pFont = bBold ? (bStrike ? m_pSkin->GetBoldStrikeFont() : m_pSkin->GetBoldFont())
                         : (bStrike ? m_pSkin->GetStrikeFont() : m_pSkin->GetNormalFont());
    PaintConnectors(pDC, nRow, y, bActive, clip);
    const int yIcon = y + (m_nRowHeight - TreeIconHeight()) / 2;
    const RECT icon = GetIconRect(nRow);
    m_pSkin->DrawTreeIcon(pDC, POINT{icon.left, yIcon}, GetNodeIcon(pNode));
    for (int k = 0; k < nIcons; ++k)
    {
        const RECT attribute = GetAttributeIconRect(nRow, k);
        m_pSkin->DrawTreeIcon(pDC, POINT{attribute.left, yIcon}, pNode->GetIcon(k));
    }
    const RECT textArea = RowRange(TextStart(nRow), m_rowsArea.right - m_rowsArea.left, y, y + m_nRowHeight);
    // IsMultiSelected leaves out the current row, so bMulti tells the bar which of the two kinds
    // it is drawing.
    if (bCurrent || bMulti)
    {
        if (m_pRenameEdit != nullptr)
        {
            // While a rename is open the row gets only a thin frame in place of the filled bar.
            // The brush is made for each such paint and must be deleted after use.
            HBRUSH hFrame = ::CreateSolidBrush(Darkened(m_pSkin->GetColor(SkinColorViewBackground), 40));
            ::FrameRect(pDC->GetSafeHdc(), &textArea, hFrame);
            ::DeleteObject(hFrame);
        }
        else
        {
            m_pSkin->DrawSelectionBar(pDC, textArea, bActive, bMulti);
        }
    }
    RECT title = GetTitleRect(nRow);
    const CString strTitle = pNode->GetTitle(true);
    CFont* pOld = pDC->SelectObject(pFont);
    // Has to follow PaintConnectors, which changes the text colour of the DC for its lines.
    pDC->SetTextColor(crText);
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in a
    // title as a plain character.
    const UINT nFormat = DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX |
                         (IsMirroredLayout(false) ? DT_RIGHT | DT_RTLREADING : 0);
    pDC->DrawText(strTitle, strTitle.GetLength(), &title, nFormat);
    pDC->SelectObject(pOld);
}

void CTreeCtl::PaintConnectors(CDC* pDC, int nRow, int y, bool bActive, const RECT& clip)
{
    const int s = Scale();
    const int nCell = kLevelCell * s;
    const int nShift = m_bShowRoot ? 0 : 1;
    const int d = m_rows[nRow].depth;
    // Only the levels whose cells meet the clip box.
    int nFirst = nShift, nLast = d - 1;
    const bool bMirrored = IsMirroredLayout(false);
    const int nNear = bMirrored ? m_rowsArea.right - clip.right : clip.left - m_rowsArea.left;
    const int nFar = bMirrored ? m_rowsArea.right - clip.left : clip.right - m_rowsArea.left;
    // Keeps one spare level on each side, so that rounding in the division cannot drop a cell that
    // is partly visible. With 14-pixel cells, the root shown and a clip from 70 to 112, levels 4
    // to 9 remain before the row's own limits apply.
    nFirst = std::max(nFirst, nNear / nCell + nShift - 1);
    nLast = std::min(nLast, nFar / nCell + nShift + 1);
    const COLORREF crLine =
        m_pSkin->GetColor(bActive ? SkinColorTreeOutline : SkinColorTreeOutlineInactive);
    const COLORREF crHighlight = m_pSkin->GetColor(bActive ? SkinColorTreeOutlineHighlighted
                                                           : SkinColorTreeOutlineInactiveHighlighted);
    for (int nLevel = nFirst; nLevel <= nLast; ++nLevel)
    {
        const int nLine = LineCode(nRow, nLevel);
        if (nLine == kNone)
        {
            continue;
        }
        const int nHighlight = HighlightCode(nRow, nLevel);
        const int x = nCell * (nLevel - nShift);
        const RECT cell = RowRange(x, x + nCell, y, y + m_nRowHeight);
        // An identical highlight would cover the plain line completely, so that line is skipped.
        // When the two codes differ, the plain one goes first and the highlight over it.
        if (nLine != nHighlight)
        {
            pDC->SetTextColor(crLine);
            DrawConnector(pDC, nLine, cell);
        }
        if (nHighlight != kNone)
        {
            pDC->SetTextColor(crHighlight);
            DrawConnector(pDC, nHighlight, cell);
        }
    }
}

// Draws the code's lines in the DC's text colour (1-pixel lines).
void CTreeCtl::DrawConnector(CDC* pDC, int nCode, const RECT& cell)
{
    const COLORREF cr = pDC->GetTextColor();
    const bool bMirrored = IsMirroredLayout(false);
    // The mirrored centre is counted back from the right edge to give an exact reflection: in a
    // cell from 0 to 14 it is 7 normally and 6 mirrored.
    const int cx = bMirrored ? cell.right - 1 - (cell.right - cell.left) / 2 : cell.left + (cell.right - cell.left) / 2;
    const int cy = cell.top + (cell.bottom - cell.top) / 2;
    auto nearLine = [&]() // near edge to centre
    {
        if (bMirrored)
        {
            pDC->FillSolidRect(cx, cy, cell.right - cx, 1, cr);
        }
        else
        {
            // The added pixel includes the centre, so the horizontal line joins the vertical one
            // without a gap.
            pDC->FillSolidRect(cell.left, cy, cx - cell.left + 1, 1, cr);
        }
    };
    auto farLine = [&]() // centre to far edge
    {
        if (bMirrored)
        {
            pDC->FillSolidRect(cell.left, cy, cx - cell.left + 1, 1, cr);
        }
        else
        {
            pDC->FillSolidRect(cx, cy, cell.right - cx, 1, cr);
        }
    };
    switch (nCode)
    {
    case kStub:
        nearLine();
        break;
    case kStubDown:
        nearLine();
        // Runs to the bottom edge of the cell, where the line of the row below continues it.
        pDC->FillSolidRect(cx, cy, 1, cell.bottom - cy, cr);
        break;
    case kLineDown:
        pDC->FillSolidRect(cx, cy, 1, cell.bottom - cy, cr);
        break;
    case kThrough:
        pDC->FillSolidRect(cx, cell.top, 1, cell.bottom - cell.top, cr);
        break;
    case kBranch:
        pDC->FillSolidRect(cx, cell.top, 1, cell.bottom - cell.top, cr);
        farLine();
        break;
    case kLastBranch:
        // Ends on the centre pixel, so nothing hangs below the last child.
        pDC->FillSolidRect(cx, cell.top, 1, cy - cell.top + 1, cr);
        farLine();
        break;
    default:
        break;
    }
}

void CTreeCtl::PaintBanner(CDC* pDC)
{
    // The filter mode and enabled tests match those for clicks in HandleButtonDown; keep them in
    // step, or a banner could take clicks without being drawn.
    if (m_nFilterMode != 1 || !m_bBannerEnabled || ::IsRectEmpty(&m_bannerRect))
    {
        return;
    }
    const int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(&m_bannerRect);
    m_pSkin->DrawHintBackground(pDC, m_bannerRect);
    CFont* pOld = pDC->SelectObject(m_pSkin->GetNormalFont());
    pDC->SetTextColor(kBannerTextColor);
    RECT text = m_bannerTextRect;
    const UINT nFormat = DT_WORDBREAK | DT_NOPREFIX | (IsMirroredLayout(false) ? DT_RIGHT | DT_RTLREADING : 0);
    pDC->DrawText(m_strBanner, m_strBanner.GetLength(), &text, nFormat);
    pDC->SelectObject(pOld);
    pDC->RestoreDC(nSaved);
}

void CTreeCtl::PaintDropMarker(CDC* pDC)
{
    // The hit test is repeated from the stored point at each paint, so the marker matches the rows
    // and scroll position of the moment. The target is used only when the result is ok.
    const TreeDropPosition pos = HitTestDrop(m_dropPoint, m_bDropExternal);
    if (!pos.ok)
    {
        return;
    }
    const COLORREF cr = m_pSkin->GetColor(SkinColorTreeDropMarker);
    // The indent of a row one level below the target.
    const int nOffset = kLevelCell * Scale() * (pos.target->GetDepth() - (m_bShowRoot ? 0 : 1));
    // The marker sits on the top edge of markerRow: row 3 with 20-pixel rows, area top 0 and
    // scroll 10 gives y = 50.
    const int y = pos.markerRow * m_nRowHeight + m_rowsArea.top - GetScrollPos();
    const bool bMirrored = IsMirroredLayout(false);
    const int x = bMirrored ? m_rowsArea.right - 1 - nOffset : m_rowsArea.left + nOffset;
    const int dir = bMirrored ? -1 : 1;
    const RECT bar = bMirrored ? RECT{x, y - 1, x + m_nRowHeight, y} : RECT{x - m_nRowHeight, y - 1, x, y};
    pDC->FillSolidRect(&bar, cr);
    // A small triangle whose tip touches the end of the bar at y - 1, with its base three pixels
    // behind. dir turns it round in a mirrored layout.
    const POINT points[3] = {{x, y - 1}, {x - 3 * dir, y - 4}, {x - 3 * dir, y + 2}};
    HPEN hPen = ::CreatePen(PS_SOLID, 1, cr);
    HBRUSH hBrush = ::CreateSolidBrush(cr);
    // The old pen and brush are kept because GDI objects must be deselected before they are
    // deleted.
    HGDIOBJ hOldPen = ::SelectObject(pDC->GetSafeHdc(), hPen);
    HGDIOBJ hOldBrush = ::SelectObject(pDC->GetSafeHdc(), hBrush);
    ::Polygon(pDC->GetSafeHdc(), points, 3);
    ::SelectObject(pDC->GetSafeHdc(), hOldPen);
    ::SelectObject(pDC->GetSafeHdc(), hOldBrush);
    ::DeleteObject(hPen);
    ::DeleteObject(hBrush);
}
