#include "app/dialogs/UpdateDlgLayout.h"

#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/Skin.h"

CUpdateDlgLayout::CUpdateDlgLayout(const RECT& area) : m_area(area), m_bMirrored(IsMirroredLayout(false))
{
}

void CUpdateDlgLayout::Place(CWnd& control, int x, int y, int nWidth, int nHeight) const
{
    if (control.GetSafeHwnd() == nullptr)
    {
        return;
    }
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
