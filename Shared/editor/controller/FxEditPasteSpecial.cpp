#include "Shared/editor/win32/FxEdit.h"

#include "Shared/core/Logger.h"
#include "Shared/editor/dialogs/PasteSpecialDlg.h"

// The user picks one of the clipboard's editor formats; Cancel, or a list
// with nothing chosen, pastes nothing.
void CFxEdit::PasteSpecial()
{
    if (!CanPaste())
    {
        return;
    }
    try
    {
        UINT nFormat = 0;
        {
            CPasteSpecialDlg dialog(this, false, true, m_pLanguage);
            if (dialog.GetSafeHwnd() == nullptr || dialog.DoModal(true) != IDOK)
            {
                return;
            }
            nFormat = dialog.GetChosenFormat();
        }
        if (nFormat != 0)
        {
            SetFocus();
            Paste(nFormat);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::PasteSpecial");
    }
}
