#include "BaseWndSeams.h"

#include "Shared/controls/SStatusBar.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/OwnedControls.h"

CUILayout* CreateRootLayout(COwnedControls& owned)
{
    CUILayout* pLayout = new CUILayout(false);
    owned.Add(pLayout);
    return pLayout;
}

void AttachRootLayout(CUILayout* pLayout, CWnd* pOwner)
{
    if (pLayout != nullptr)
    {
        pLayout->Attach(pOwner);
    }
}

void ShowRootLayoutCells(CUILayout* pLayout)
{
    if (pLayout != nullptr)
    {
        pLayout->SetVisible(true, false);
    }
}

void RestoreRootLayoutFocus(CUILayout* pLayout)
{
    if (pLayout != nullptr)
    {
        pLayout->RestoreFocus();
    }
}

// Fixed panes keep their width; percent panes share what the fixed panes and
// the gaps between all panes leave of the band inside its end pieces.
void BuildSkinStatusPanes(CSStatusBar* pBar, int nBandWidth, CSkin* pSkin, std::vector<SkinStatusPane>& panes)
{
    panes.clear();
    const int nCount = pBar->GetPaneCount();
    const int s = pSkin->GetScale();
    const SkinStatusBarPieces& pieces = pSkin->GetPieces().statusBar;
    int nFree = nBandWidth - s * (pieces.left.right - pieces.left.left + 1) -
                s * (pieces.rightWithGrip.right - pieces.rightWithGrip.left + 1);
    if (nCount > 1)
    {
        nFree -= s * pSkin->GetDistBetweenStatusbarSections() * (nCount - 1);
    }
    nFree -= pBar->GetFixedWidth();
    for (int i = 0; i < nCount; ++i)
    {
        const StatusPane* pPane = pBar->GetPane(i);
        SkinStatusPane pane;
        pane.width = pPane->m_bPercent ? static_cast<int>(nFree * pPane->m_nWidth / 100.0) : pPane->m_nWidth;
        pane.text = pPane->GetShownText();
        panes.push_back(pane);
    }
}

bool ClickStatusBar(CSStatusBar*, POINT)
{
    return false;
}

bool ClickDefaultButton(CWnd*)
{
    return false;
}
