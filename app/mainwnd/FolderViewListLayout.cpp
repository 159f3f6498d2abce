// CFolderViewList: card geometry, the scroll bar and the locked-folder panel.
#include "app/mainwnd/FolderViewList.h"

#include "Shared/controls/LayoutCell.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SScrollBar.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/Language.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/themes/ScreenMetrics.h"
#include "app/themes/AppSkin.h"

#include <algorithm>

namespace
{
// Space in pixels between neighbouring cards and before the first row and column. It is not
// multiplied by Scale(), so each place that computes a card pitch has to add the same kGap.
const int kGap = 4;
const int kSecurityIcon = 7;

struct PanelButton
{
    LPCWSTR pszKey;
    int nImage;
    int nId;
};

// The row order is the order of the buttons in the panel. The loop in CreatePanel stops at 3, so
// an added row needs that loop and m_pPanelButtons changed with it.
const PanelButton kPanelButtons[3] = {
    {L"FILEPROPSDLG_OPENFLDR_BTN", 6, CFolderViewList::kOpenFolderButton},
    {L"FILEPROPSDLG_CHANGEPWD_BTN", 13, CFolderViewList::kChangePasswordButton},
    {L"FILEPROPSDLG_DISABLEPWD_BTN", 12, CFolderViewList::kRemovePasswordButton},
};
} // namespace

// Gives 1 without a skin and never less than 1, so the sizes multiplied by it cannot collapse to
// zero.
int CFolderViewList::Scale() const
{
    return m_pSkin != nullptr ? std::max(1, m_pSkin->GetScale()) : 1;
}

// Each column takes its card plus one gap, which leaves the leading gap covered. With cards 96
// wide the pitch is 100, so a width of 500 gives 5 columns, and the last card ends at 4 + 4 * 100
// + 96 = 500. A width below one pitch still gives one column.
int CFolderViewList::ColumnsFor(int nWidth) const
{
    return std::max(1, nWidth / std::max(1, m_nCardWidth + kGap));
}

// Rounds the rows up, so 7 cards in 3 columns need (7 + 2) / 3 = 3 rows. The extra kGap at the end
// is the space above the first row. Without cards only that gap is left.
int CFolderViewList::ContentHeightFor(int nColumns) const
{
    const int n = GetCardCount();
    const int nRows = (n + nColumns - 1) / std::max(1, nColumns);
    return nRows * (m_nCardHeight + kGap) + kGap;
}

void CFolderViewList::SetCardSize(int nWidth, int nHeight)
{
    // The limits are scaled, so the allowed range follows the screen metrics. The lower limits
    // also keep the card pitch used as a divisor in the hit tests well above zero.
    m_nCardWidth = std::clamp(nWidth, ScaleX(50), ScaleX(400));
    m_nCardHeight = std::clamp(nHeight, ScaleY(60), ScaleY(500));
    RecalcLayout();
    if (m_hWnd != nullptr)
    {
        Invalidate();
    }
}

// Tests the style bit rather than IsWindowVisible, which would also report false while a parent
// window is hidden.
bool CFolderViewList::IsScrollBarShown() const
{
    return m_pScrollBar->GetSafeHwnd() != nullptr && (m_pScrollBar->GetStyle() & WS_VISIBLE) != 0;
}

// A hidden bar counts as position 0, so a position left in it cannot shift the cards.
int CFolderViewList::GetScrollPos() const
{
    return IsScrollBarShown() ? static_cast<int>(m_pScrollBar->GetPos()) : 0;
}

// Settles the content rectangle, the column count and the scroll bar together, in that order,
// because each depends on the one before. Painting and hit testing read the results, so it has to
// run again after a change of size, card size or card count.
void CFolderViewList::RecalcLayout()
{
    if (m_hWnd == nullptr)
    {
        return;
    }
    const int s = Scale();
    RECT client = {};
    GetClientRect(&client);
    const int nBorder = m_pSkin != nullptr ? m_pSkin->GetPieces().innerBorder.width * s : 0;
    m_contentRect = client;
    ::InflateRect(&m_contentRect, -nBorder, -nBorder);
    if (m_pSkin != nullptr)
    {
        m_cardMinSize = m_pSkin->GetCardMinSize();
    }
    const bool bMirrored = IsMirroredLayout(false);
    const int nBarWidth = (m_pSkin != nullptr ? m_pSkin->GetScrollBarWidth() : 16) * s;
    // The bar is set two scaled pixels inside the client edges, at the right by default and moved
    // to the left edge when the layout is mirrored.
    m_scrollBarRect = RECT{client.right - 2 * s - nBarWidth, client.top + 2 * s, client.right - 2 * s,
                           client.bottom - 2 * s};
    if (bMirrored)
    {
        m_scrollBarRect.left = client.left + 2 * s;
        m_scrollBarRect.right = m_scrollBarRect.left + nBarWidth;
    }
    m_nColumns = ColumnsFor(m_contentRect.right - m_contentRect.left);
    m_nRowsPerPage =
        std::max(1, static_cast<int>(m_contentRect.bottom - m_contentRect.top) / std::max(1, m_nCardHeight + kGap));
    // The bar appears only if the cards overflow at both widths tested. Heights are compared with
    // m_contentRect.bottom and not with the content height, because card positions are counted
    // from the client top.
    const bool bBar = GetCardCount() > 0 && ContentHeightFor(m_nColumns) > m_contentRect.bottom &&
                      ContentHeightFor(ColumnsFor(client.right - 2 * s)) > m_contentRect.bottom;
    if (m_pScrollBar->GetSafeHwnd() == nullptr)
    {
        return;
    }
    if (!bBar)
    {
        // The range and position are cleared before hiding, so the bar starts from the top when it
        // is next needed.
        m_scrollBarRect = RECT{};
        m_pScrollBar->SetScrollInfo(1, 1, 0, 0, 0);
        m_pScrollBar->ShowWindow(SW_HIDE);
        LayoutPanel();
        return;
    }
    if (bMirrored)
    {
        m_contentRect.left = m_scrollBarRect.right;
    }
    else
    {
        m_contentRect.right = m_scrollBarRect.left;
    }
    // The bar has just taken width from the content, so fewer columns may fit and the total height
    // must be computed from the new count. The rows per page stay valid because the height has not
    // changed.
    m_nColumns = ColumnsFor(m_contentRect.right - m_contentRect.left);
    const INT64 nTotal = ContentHeightFor(m_nColumns);
    const INT64 nPage = std::max<INT64>(1, client.bottom - client.top);
    // Pulls the position back when the content got shorter. With a total of 1000 and a page of
    // 400, an old position of 750 becomes 600.
    const INT64 nPos = std::clamp<INT64>(m_pScrollBar->GetPos(), 0, std::max<INT64>(0, nTotal - nPage));
    m_pScrollBar->MoveWindow(m_scrollBarRect.left, m_scrollBarRect.top, m_scrollBarRect.right - m_scrollBarRect.left,
                             m_scrollBarRect.bottom - m_scrollBarRect.top, FALSE);
    m_pScrollBar->SetScrollInfo(nPage, std::max<INT64>(1, nPage / 10), 0, nTotal, nPos);
    if ((m_pScrollBar->GetStyle() & WS_VISIBLE) == 0)
    {
        m_pScrollBar->ShowWindow(SW_SHOW);
    }
    LayoutPanel();
}

// Gives client coordinates with the scroll position already subtracted, so the result may lie
// outside the window. Card 7 in 3 columns is column 1, row 2; at 96 by 96 it starts 104 from the
// content edge and 204 below the client top before scrolling. Mirrored, the columns are counted
// from the right edge.
RECT CFolderViewList::GetCardRect(int nIndex) const
{
    const int nColumn = nIndex % std::max(1, m_nColumns);
    const int nRow = nIndex / std::max(1, m_nColumns);
    RECT card = {};
    const int nOffset = kGap + nColumn * (m_nCardWidth + kGap);
    if (IsMirroredLayout(false))
    {
        card.right = m_contentRect.right - nOffset;
        card.left = card.right - m_nCardWidth;
    }
    else
    {
        card.left = m_contentRect.left + nOffset;
        card.right = card.left + m_nCardWidth;
    }
    card.top = kGap + nRow * (m_nCardHeight + kGap) - GetScrollPos();
    card.bottom = card.top + m_nCardHeight;
    return card;
}

// Returns -1 for a point in a gap, behind the last card or outside the content.
int CFolderViewList::CardAt(CPoint point) const
{
    if (!::PtInRect(&m_contentRect, point))
    {
        return -1;
    }
    // Starts at the first card of the row under the point instead of at card 0. With a pitch of
    // 100, 3 columns, position 150 and y 80, (150 + 80 - 4) / 100 is row 2, so the search begins
    // at card 6.
    const int nFirst = std::max(0, (GetScrollPos() + static_cast<int>(point.y) - kGap) / (m_nCardHeight + kGap) * m_nColumns);
    for (int i = nFirst; i < GetCardCount(); ++i)
    {
        const RECT card = GetCardRect(i);
        // Cards come in row order, so once one starts below the point no later card can contain
        // it.
        if (card.top > point.y)
        {
            break;
        }
        if (point.x >= card.left && point.x < card.right && point.y >= card.top && point.y < card.bottom)
        {
            return i;
        }
    }
    return -1;
}

// The corner of a card resizes both dimensions, the gap beside a card its width and the gap below
// a card its height. Where two gaps cross, the width wins because it is tested first.
int CFolderViewList::ResizeZoneAt(CPoint point) const
{
    if (GetCardCount() == 0 || !::PtInRect(&m_contentRect, point))
    {
        return kResizeNone;
    }
    // Distances from the content edge the columns start at.
    const int x = IsMirroredLayout(false) ? m_contentRect.right - 1 - point.x : point.x - m_contentRect.left;
    const int y = point.y + GetScrollPos();
    const int nCard = CardAt(point);
    if (nCard >= 0)
    {
        const RECT card = GetCardRect(nCard);
        // Distance from the card's trailing side, which is the left one when mirrored. Together
        // with the distance from the bottom it forms a corner zone of m_cardMinSize.
        const int nDx = IsMirroredLayout(false) ? point.x - card.left : card.right - 1 - point.x;
        if (nDx < m_cardMinSize.cx && card.bottom - 1 - point.y < m_cardMinSize.cy)
        {
            return kResizeBoth;
        }
        return kResizeNone;
    }
    const int nColumns = (x - kGap) / (m_nCardWidth + kGap);
    const int nRows = (y - kGap) / (m_nCardHeight + kGap);
    const bool bInColumns = nColumns < m_nColumns;
    const bool bInRows = nRows * m_nColumns < GetCardCount();
    // The remainder is the place within one pitch, and values from the card width up lie in the
    // gap behind that card. With cards 100 wide, x = 106 gives 102 % 104 = 102, which is in the
    // gap. The leading gap is excluded because no card precedes it.
    if (x >= kGap + 1 && (x - kGap) % (m_nCardWidth + kGap) >= m_nCardWidth && bInColumns && bInRows)
    {
        return kResizeWidth;
    }
    if (y > kGap && (y - kGap) % (m_nCardHeight + kGap) >= m_nCardHeight && bInColumns && bInRows)
    {
        return kResizeHeight;
    }
    return kResizeNone;
}

// Scrolls by the least amount that shows the whole card with its gap. With a pitch of 100, row 5
// starts at 504; from position 0 with 400 visible the new position is 504 + 96 + 4 - 400 = 204,
// and from position 600 it is 500.
void CFolderViewList::EnsureCardVisible(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCardCount() || !IsScrollBarShown())
    {
        return;
    }
    INT64 nPage = 0, nLine = 0, nMin = 0, nMax = 0, nPos = 0;
    m_pScrollBar->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
    const INT64 nTop = kGap + static_cast<INT64>(nIndex / std::max(1, m_nColumns)) * (m_nCardHeight + kGap);
    const INT64 nVisible = m_contentRect.bottom;
    INT64 nNew = nPos;
    if (nTop - kGap < nPos)
    {
        nNew = nTop - kGap;
    }
    else if (nTop + m_nCardHeight + kGap > nPos + nVisible)
    {
        nNew = nTop + m_nCardHeight + kGap - nVisible;
    }
    nNew = std::clamp<INT64>(nNew, 0, std::max<INT64>(0, nMax - nPage));
    if (nNew != nPos)
    {
        m_pScrollBar->SetPos(nNew, 0);
        Invalidate();
    }
}

void CFolderViewList::OnSize(UINT, int, int)
{
    RecalcLayout();
    // RecalcLayout returns before it places the panel when the scroll bar has no window yet, so
    // the panel is laid out here as well.
    LayoutPanel();
    Invalidate();
}

// No position needs storing, since GetCardRect reads it from the bar each time. UpdateWindow
// paints at once, so the cards keep up with a dragged thumb.
LRESULT CFolderViewList::OnScrollBarScrolled(WPARAM, LPARAM)
{
    Invalidate();
    UpdateWindow();
    return 0;
}

// ---- locked-folder panel -------------------------------------------------------------

void CFolderViewList::CreatePanel()
{
    m_pPanel = new CUILayout();
    m_owned.Add(m_pPanel);
    m_pPanel->SetMirrorable(true);
    m_pPanelIcon = new CStaticImage();
    m_owned.Add(m_pPanelIcon);
    m_pPanelIcon->Create(this);
    UpdatePanelIcon();
    m_pPanelText = new CStaticText();
    m_owned.Add(m_pPanelText);
    m_pPanelText->Create(m_pLanguage != nullptr ? m_pLanguage->GetString(L"FOLDER_VIEW_FOLDER_IS_PASSWORD_PROTECTED")
                                                : L"",
                         this);
    m_pPanelText->SetStyle(false, true, 0xFEFFFF);
    auto* pButtons = new CUILayout();
    m_owned.Add(pButtons);
    pButtons->SetMirrorable(true);
    for (int i = 0; i < 3; ++i)
    {
        const PanelButton& b = kPanelButtons[i];
        m_pPanelButtons[i] = new CSButton();
        m_owned.Add(m_pPanelButtons[i]);
        m_pPanelButtons[i]->Create(m_pLanguage != nullptr ? m_pLanguage->GetString(b.pszKey) : L"", b.nImage, this,
                                   b.nId, 0);
        pButtons->AddCell(CLayoutCell(m_pPanelButtons[i], LayoutAlignLeft, true, LayoutSizeNatural,
                                      LayoutSizeNatural));
    }
    // LayoutPanel reaches these cells by index: 0 is the icon, 1 the text and 2 the button row.
    // Keep the order when adding cells.
    m_pPanel->AddCell(CLayoutCell(m_pPanelIcon, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
    m_pPanel->AddCell(CLayoutCell(m_pPanelText, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    m_pPanel->AddCell(CLayoutCell(pButtons, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    if (m_pOwnerLayout != nullptr)
    {
        // Only for the focus order: the view places the panel itself.
        CLayoutCell cell(m_pPanel, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural);
        cell.Exclude(true);
        m_pOwnerLayout->AddCell(cell);
    }
    m_pPanel->SetVisible(false, true);
}

// Does nothing until both the icon and the skin exist. It reads the rectangle from the current
// skin, so it can be called again after the skin changes.
void CFolderViewList::UpdatePanelIcon()
{
    if (m_pPanelIcon != nullptr && m_pSkin != nullptr)
    {
        m_pPanelIcon->SetSkinImage(m_pSkin->GetIconRect(kSecurityIcon));
    }
}

bool CFolderViewList::IsPanelShown() const
{
    return m_bPanelShown;
}

void CFolderViewList::ShowPanel(bool bShow)
{
    if (m_pPanel == nullptr)
    {
        // Without a panel the flag must stay false, or PaintContent would fill the window with
        // plain background and skip the cards.
        m_bPanelShown = false;
        return;
    }
    // Set before LayoutPanel is called, which returns at once while the flag is false.
    m_bPanelShown = bShow;
    m_pPanel->SetVisible(bShow, true);
    if (bShow)
    {
        LayoutPanel();
    }
}

void CFolderViewList::LayoutPanel()
{
    if (m_pPanel == nullptr || !m_bPanelShown || m_hWnd == nullptr)
    {
        return;
    }
    const int s = Scale();
    const int nSpacing = (m_pSkin != nullptr ? m_pSkin->GetDistBetweenControls() : 6) * s;
    const int nMargin = (m_pSkin != nullptr ? m_pSkin->GetDistBetweenCtlAndBorder() : 8) * s;
    m_pPanel->SetSpacing(nSpacing, nMargin, true);
    if (CUILayoutBase* pButtons = m_pPanel->GetCell(2).GetLayout())
    {
        pButtons->SetSpacing(nSpacing, 0, true);
    }
    const int nContentWidth = m_contentRect.right - m_contentRect.left;
    // Half the content width but at least 100, so 500 wraps at 250 and 160 wraps at 100. It must
    // be set before measuring, as the height of the text depends on it.
    m_pPanelText->m_nWrapWidth = std::max(100, nContentWidth / 2);
    // Measured at its natural width; arranged with the text and the button
    // row across it, so that mirrored they start at the right.
    for (int i : {1, 2})
    {
        m_pPanel->GetCell(i).m_nWidthMode = LayoutSizeNatural;
    }
    const SIZE size = m_pPanel->Measure(SIZE{nContentWidth, m_contentRect.bottom - m_contentRect.top});
    for (int i : {1, 2})
    {
        m_pPanel->GetCell(i).m_nWidthMode = LayoutSizeFill;
    }
    RECT rect;
    // Centres the measured size in the content. A panel of 400 in 600 starts 100 from the left;
    // one that is larger than the content sticks out equally on both sides.
    rect.left = m_contentRect.left + (nContentWidth - size.cx) / 2;
    rect.top = m_contentRect.top + (m_contentRect.bottom - m_contentRect.top - size.cy) / 2;
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    m_pPanel->Arrange(rect);
}

// Finds the button by the control id given in kPanelButtons. Null for an unknown id or while the
// buttons have not been created.
CWnd* CFolderViewList::GetPanelButton(int nId) const
{
    for (CSButton* pButton : m_pPanelButtons)
    {
        if (pButton != nullptr && static_cast<int>(pButton->GetDlgCtrlID()) == nId)
        {
            return pButton;
        }
    }
    return nullptr;
}
