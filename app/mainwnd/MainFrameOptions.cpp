// What the main window does for the options dialog.
#include "MainFrame.h"

#include "app/core/Prefs.h"
#include "app/dialogs/OptionsHostActions.h"

#include "Shared/controls/SToolBar.h"

namespace
{
void SetMainAlwaysOnTop(bool bOn)
{
    if (CMainFrame* pFrame = GetMainFrame())
    {
        pFrame->SetAlwaysOnTop(bOn);
    }
}
} // namespace

void CMainFrame::RegisterOptionsActions()
{
    COptionsHostActions actions;
    actions.m_pfnUpdateTrayState = &UpdateMainTrayState;
    actions.m_pfnSetAlwaysOnTop = &SetMainAlwaysOnTop;
    SetOptionsHostActions(actions);
}

void CMainFrame::OnMainToolbarChangedEvent()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs != nullptr && m_pMainToolBar != nullptr && m_pMainToolBar->GetSafeHwnd() != nullptr &&
        m_pMainToolBar->GetButtonSet() == &pPrefs->m_mainToolbarPrefs)
    {
        pPrefs->m_mainToolbarPrefs.ApplyTo(m_pMainToolBar);
        RecalcLayout(false);
    }
}
