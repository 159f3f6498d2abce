// The global search: its command, and what the main window does with the
// events the search's results list sends (filter the tree, show the hits).
#include "MainFrame.h"

#include "NotesTreeCtl.h"
#include "Shared/editor/win32/FxEdit.h"
#include "app/core/Prefs.h"
#include "app/dialogs/GlobalSearchDlg.h"

#include <algorithm>

namespace
{
const int kMaxSelectedChars = 1000;

// The first line of the text, without its line break.
CString FirstLineOf(const CString& strText)
{
    int nEnd = strText.GetLength();
    for (wchar_t c : {L'\r', L'\n', L'\v', static_cast<wchar_t>(0x2029)})
    {
        const int nAt = strText.Find(c);
        if (nAt >= 0)
        {
            nEnd = std::min(nEnd, nAt);
        }
    }
    return strText.Left(nEnd);
}
} // namespace

void CMainFrame::OnToolsSearch(UINT)
{
    try
    {
        CString strSelected;
        const bool bEditorFocused =
            m_pEditor != nullptr && m_pEditor->GetSafeHwnd() != nullptr && ::GetFocus() == m_pEditor->GetSafeHwnd();
        if (bEditorFocused)
        {
            m_pEditor->GetSelectedText(strSelected, kMaxSelectedChars);
            strSelected = FirstLineOf(strSelected);
        }
        auto* pDialog = static_cast<CGlobalSearchDlg*>(m_pSearchWnd);
        if (pDialog == nullptr)
        {
            pDialog = new CGlobalSearchDlg(m_pLanguage);
            m_pSearchWnd = pDialog;
            pDialog->ShowModeless(&m_pSearchWnd, true);
        }
        else
        {
            if (pDialog->IsIconic())
            {
                pDialog->ShowWindow(SW_RESTORE);
            }
            pDialog->SetForegroundWindow();
        }
        if (!strSelected.IsEmpty())
        {
            pDialog->SetQueryText(strSelected);
        }
    }
    catch (...)
    {
    }
}
