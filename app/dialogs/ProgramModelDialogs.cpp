/*
 * Turns a request for a password into one modal dialog and maps its result onto the model's own
 * answer codes, with cancel for failures.
 */
#include "app/dialogs/ProgramModelDialogs.h"

#include "app/dialogs/PasswordDlg.h"

#include "Shared/core/Logger.h"

int CProgramModelDialogs::RunAuthDialog(int nMode, CDataCenter& dataCenter, CFolderItem* pFolder, CWnd* pParent)
{
    try
    {
        // File modes hand the dialog the data center, others the folder: mode 5 without a folder
        // is cancelled before a dialog is built.
        const bool bFile = nMode >= CPasswordDlg::kEnterFilePassword && nMode <= CPasswordDlg::kRemoveFilePassword;
        if (!bFile && pFolder == nullptr)
        {
            return kAuthCancel;
        }
        CPasswordDlg dialog(nMode, bFile ? &dataCenter : nullptr, bFile ? nullptr : pFolder, nullptr);
        switch (dialog.Execute(pParent))
        {
        case CPasswordDlg::kResultAccepted:
            return kAuthAccepted;
        case CPasswordDlg::kResultOpenOther:
            return kAuthOpenOther;
        case CPasswordDlg::kResultCreateNew:
            return kAuthCreateNew;
        default:
            return kAuthCancel;
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CProgramModelDialogs::RunAuthDialog");
        return kAuthCancel;
    }
}
