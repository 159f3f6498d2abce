/*
 * Shows the skin's icons in a popup grid and delivers the id of the chosen one, or -1 for no icon.
 * Ids and images are two parallel runs, tied together by their distance from the first id.
 * CalcSize() places the grid and the no-icon row; hit testing and painting read those rectangles,
 * so it must run first and again after the icon count changes. The hot cell follows the mouse and
 * is reset whenever the menu opens or closes.
 */
#include "SIconMenu.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/core/Language.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/DrawPrimitives.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSIconMenu, CSMenuBase)

BEGIN_MESSAGE_MAP(CSIconMenu, CSMenuBase)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSIconMenu::CSIconMenu(CSMenuBase* pParentMenu)
    : CSMenuBase(pParentMenu, false), m_bNoIconEntry(true), m_nSelectedId(-1), m_nFirstId(0), m_nFirstImage(0),
      m_nCount(0), m_nHot(kHotNone), m_grid(), m_noIcon()
{
    const CLanguage* pLanguage = GetLanguage();
    if (pLanguage != nullptr)
    {
        m_strNoIcon = pLanguage->GetString(L"MENU_NO_ICON");
    }
}

void CSIconMenu::SetIcons(int nSelectedId, int nFirstId, int nFirstImage, int nCount, bool bNoIconEntry)
{
    m_nSelectedId = nSelectedId;
    m_nFirstId = nFirstId;
    m_nFirstImage = nFirstImage;
    // A negative count becomes 0, which gives an empty grid.
    m_nCount = std::max(0, nCount);
    m_bNoIconEntry = bNoIconEntry;
    FillIds();
}

// Rebuilds the list from scratch, so repeated calls add no duplicates. First id 100 with count 3
// gives 100, 101 and 102.
void CSIconMenu::FillIds()
{
    m_ids.RemoveAll();
    for (int i = 0; i < m_nCount; ++i)
    {
        m_ids.Add(m_nFirstId + i);
    }
}

SIZE CSIconMenu::GetCellSize() const
{
    const CSkin* pSkin = Skin();
    const SIZE icon = pSkin != nullptr ? pSkin->GetPieces().treeIconSize : SIZE{16, 16};
    // The padding of 8 and 6 pixels is not scaled: a 16 by 16 icon gives a 24 by 22 cell at scale
    // 1 and 40 by 38 at scale 2.
    return SIZE{Scale() * icon.cx + 8, Scale() * icon.cy + 6};
}

SIZE CSIconMenu::CalcSize()
{
    const int scale = Scale();
    const int s = scale * SelDistance();
    const SIZE cell = GetCellSize();
    const SIZE text = MeasureText(m_strNoIcon);
    const int r = std::max<int>({scale * static_cast<int>(MenuIconSize().cy), 18 * scale, static_cast<int>(1.8 * text.cy)});
    const int nWidth = 2 * s + std::max<int>(kColumns * cell.cx, 2 * s + text.cx);
    // The last row counts in full even when partly filled: 23 icons take 3 rows, so with 22 pixel
    // cells the grid is 66 high.
    m_grid = RECT{s, s, s + kColumns * cell.cx, s + GetRowCount() * cell.cy};
    int nHeight = 2 * s + GetRowCount() * cell.cy + 1;
    m_noIcon = RECT{};
    if (m_bNoIconEntry)
    {
        m_noIcon = RECT{s, m_grid.bottom + 1, nWidth - s, m_grid.bottom + 1 + r};
        nHeight += r;
    }
    return SIZE{nWidth, nHeight};
}

// Cells run left to right, then down: cell 23 is column 3 of row 2.
RECT CSIconMenu::GetCellRect(int nCell) const
{
    const SIZE cell = GetCellSize();
    const int x = m_grid.left + (nCell % kColumns) * cell.cx;
    const int y = m_grid.top + (nCell / kColumns) * cell.cy;
    return RECT{x, y, x + cell.cx, y + cell.cy};
}

int CSIconMenu::HitTest(POINT point) const
{
    if (::PtInRect(&m_grid, point))
    {
        const SIZE cell = GetCellSize();
        const int nCell = ((point.y - m_grid.top) / cell.cy) * kColumns + (point.x - m_grid.left) / cell.cx;
        // With 23 icons the last row also covers cells 23 to 29, which have no id.
        return nCell < m_nCount ? nCell : kHotNoIcon; // an empty cell counts as the no-icon entry
    }
    return ::PtInRect(&m_noIcon, point) ? kHotNoIcon : kHotNone;
}

void CSIconMenu::Popup(const RECT& anchor, int nPlacement, bool bAtLeastAnchorWidth)
{
    m_nHot = kHotNone;
    FillIds();
    CSMenuBase::Popup(anchor, nPlacement, bAtLeastAnchorWidth);
}

void CSIconMenu::Close(bool bNotify, CWnd* pTarget)
{
    // Stops here for a hidden menu, so the base class handles a close only while the menu is
    // visible.
    if (m_hWnd == nullptr || !IsWindowVisible())
    {
        return;
    }
    m_nHot = kHotNone;
    CSMenuBase::Close(bNotify, pTarget);
}

BOOL CSIconMenu::PreTranslateMessage(MSG* pMsg)
{
    UINT nKey = 0;
    if (TakeKeyMessage(pMsg, &nKey))
    {
        if (nKey == VK_ESCAPE)
        {
            CloseLevel();
        }
        // Escape closes this level; the other keys taken are swallowed without effect.
        return TRUE;
    }
    return CSMenuBase::PreTranslateMessage(pMsg);
}

void CSIconMenu::OnMouseMove(UINT, CPoint point)
{
    if (m_pParentMenu != nullptr)
    {
        m_pParentMenu->HighlightOpenSubMenuItem();
    }
    SetHotElement(m_nHot, HitTest(point), kHotNone);
}

void CSIconMenu::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (ActsOnPress())
    {
        OnLButtonUp(nFlags, point);
    }
}

// Chooses the hot cell (else the selected icon); the menu may be deleted
// on return.
void CSIconMenu::OnLButtonUp(UINT, CPoint point)
{
    if (!TakeLeftRelease())
    {
        return;
    }
    const int nHit = HitTest(point);
    // A release on the border or between grid and entry closes the menu without a choice.
    if (nHit == kHotNone)
    {
        Close(true, nullptr);
        return;
    }
    // Without a usable hot cell the earlier selection is delivered again.
    int nId = m_nSelectedId;
    if (m_nHot == kHotNoIcon)
    {
        nId = -1;
    }
    else if (m_nHot >= 0 && m_nHot < m_ids.GetSize())
    {
        nId = m_ids[m_nHot];
    }
    // Stored before the delivery, since the menu may not survive it. The cast keeps the sign, so
    // the receiver can read -1 back as an int.
    m_nSelectedId = nId;
    DeliverChoice(UWM_ICON_CHOSEN, static_cast<WPARAM>(static_cast<INT_PTR>(nId)));
}

void CSIconMenu::OnPaint()
{
    CBufferedPaintDC dc(this, true, &m_paintCache);
    RECT client = {};
    GetClientRect(&client);
    FillFramedRect(&dc, client, SkinColor(SkinColorMenuBackground), SkinColor(SkinColorMenuBorder));
    CSkin* pSkin = Skin();
    const SIZE icon = pSkin != nullptr ? pSkin->GetTreeIconSize() : SIZE{16, 16};
    for (int i = 0; i < m_ids.GetSize(); ++i)
    {
        const RECT rect = GetCellRect(i);
        // The hot cell and the selected one can be framed at the same time.
        if (i == m_nHot || m_ids[i] == m_nSelectedId)
        {
            FillFramedRect(&dc, rect, SkinColor(SkinColorMenuBackground), SkinColor(SkinColorMenuSelectionBorder));
        }
        if (pSkin != nullptr)
        {
            // Centres the icon: 16 by 16 in a 24 by 22 cell leaves 4 pixels at the left and 3 at
            // the top.
            const POINT at = {rect.left + (rect.right - rect.left - icon.cx) / 2,
                              rect.top + (rect.bottom - rect.top - icon.cy) / 2};
            // The offset of the id selects the image: with first id 100 and first image 40, id 103
            // draws image 43.
            pSkin->DrawTreeIcon(&dc, at, m_nFirstImage + (m_ids[i] - m_nFirstId));
        }
    }
    if (!m_bNoIconEntry)
    {
        return;
    }
    // An empty grid cell also yields kHotNoIcon, so pointing at one highlights this entry.
    if (m_nHot == kHotNoIcon)
    {
        FillFramedRect(&dc, m_noIcon, SkinColor(SkinColorMenuBarSelection), SkinColor(SkinColorMenuSelectionBorder));
    }
    const HGDIOBJ hOldFont = ::SelectObject(dc.GetSafeHdc(), MenuFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(SkinColor(SkinColorFont));
    RECT text = m_noIcon;
    // DT_NOPREFIX draws an ampersand in the caption as it is instead of underlining the next
    // letter.
    UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX;
    if (IsMirroredLayout(false))
    {
        nFormat |= DT_RTLREADING;
    }
    ::DrawTextW(dc.GetSafeHdc(), m_strNoIcon.GetString(), m_strNoIcon.GetLength(), &text, nFormat);
    ::SelectObject(dc.GetSafeHdc(), hOldFont);
}
