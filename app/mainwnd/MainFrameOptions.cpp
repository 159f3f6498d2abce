// What the main window does for the options dialog.
#include "MainFrame.h"

#include "app/core/Prefs.h"
#include "app/dialogs/OptionsHostActions.h"

#include "Shared/controls/SToolBar.h"

namespace
{
void SetMainAlwaysOnTop(bool bOn)
{
    // The frame is looked up on each call, so a call without a main window does nothing.
    if (CMainFrame* pFrame = GetMainFrame())
    {
        pFrame->SetAlwaysOnTop(bOn);
    }
}
} // namespace

void CMainFrame::RegisterOptionsActions()
{
    // The dialog's side gets plain function pointers and so needs no frame object.
    COptionsHostActions actions;
    actions.m_pfnUpdateTrayState = &UpdateMainTrayState;
    actions.m_pfnSetAlwaysOnTop = &SetMainAlwaysOnTop;
    SetOptionsHostActions(actions);
}
