/*
 * Computes where dialog controls go inside one rectangle. The icon and button methods work out
 * left-to-right coordinates from its edges and pass them to Place, which alone does the mirroring,
 * so callers must not mirror anything themselves.
 */
#include "app/dialogs/UpdateDlgLayout.h"

#include "Shared/controls/SButton.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/Skin.h"

#include <algorithm>

CUpdateDlgLayout::CUpdateDlgLayout(const RECT& area) : m_area(area), m_bMirrored(IsMirroredLayout(false))
{
}

void CUpdateDlgLayout::Place(CWnd& control, int x, int y, int nWidth, int nHeight) const
{
    if (control.GetSafeHwnd() == nullptr)
    {
        return;
    }
    // In an area from 0 to 400, a control 100 wide at x 10 moves to 290 when mirrored: its right
    // edge then lies 10 from the right side.
    const int xPlaced = m_bMirrored ? m_area.left + m_area.right - x - nWidth : x;
    control.MoveWindow(xPlaced, y, nWidth, nHeight);
}

int CUpdateDlgLayout::Scale()
{
    CSkin* pSkin = CSkin::GetSkin();
    return pSkin != nullptr ? pSkin->GetScale() : 1;
}

int CUpdateDlgLayout::Gap()
{
    return 8 * Scale();
}

int CUpdateDlgLayout::PlaceIcon(CWnd& icon, SIZE size) const
{
    const int x = m_area.left + Gap();
    Place(icon, x, m_area.top + Gap(), size.cx, size.cy);
    // Not mirrored yet: the caller passes it to Place as it is.
    return x + size.cx + Gap();
}

void CUpdateDlgLayout::PlaceButtons(CSButton& first, CSButton& second, int nWidth) const
{
    const int nRow = CSButton::GetHeight();
    const int y = m_area.bottom - Gap() - nRow;
    const int xSecond = m_area.right - Gap() - nWidth;
    Place(second, xSecond, y, nWidth, nRow);
    Place(first, xSecond - Gap() - nWidth, y, nWidth, nRow);
}

int CUpdateDlgLayout::ButtonWidth(int nMinWidth, CSButton& first, CSButton& second)
{
    return std::max(nMinWidth * Scale(), std::max(first.GetPreferredWidth(), second.GetPreferredWidth()));
}
