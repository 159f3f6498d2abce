/*
 * Passes a window's calls on to its root layout, status bar and default button; a null pointer
 * turns them into a no-op or a false result, so callers need no check of their own.
 */
#include "BaseWndSeams.h"

#include "Shared/controls/SButton.h"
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

bool ClickStatusBar(CSStatusBar* pBar, POINT point)
{
    return pBar != nullptr && pBar->OnClick(point);
}

bool ClickDefaultButton(CWnd* pControl)
{
    // The run-time class test has to come first: static_cast checks nothing, so it is valid only
    // for a CSButton or a class derived from it.
    if (pControl == nullptr || !pControl->IsKindOf(RUNTIME_CLASS(CSButton)))
    {
        return false;
    }
    static_cast<CSButton*>(pControl)->SimulateClick();
    return true;
}
