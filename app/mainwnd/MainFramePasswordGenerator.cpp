/*
 * Runs the password generator dialog with the main window's editor and language.
 */
#include "MainFrame.h"

#include "app/dialogs/PasswordGeneratorDlg.h"

void CMainFrame::OnToolsPasswordGenerator(UINT)
{
    CPasswordGeneratorDlg dialog(m_pEditor, m_pLanguage);
    dialog.Execute(this);
}
