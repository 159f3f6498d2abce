/*
 * Runs the system's file-open dialog from the last used folder, remembers the first pick for next
 * time and returns the picked paths as one string of links.
 */
#include "Shared/editor/dialogs/SelectFilesDlg.h"

#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/framework/CFileDialog.h"

CString SelectFilesDlg(bool bMultiple, CLanguage* pLanguage, CWnd* pParent, bool bQuote)
{
    CString strLinks;
    try
    {
        DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST | OFN_SHAREAWARE | OFN_ENABLESIZING;
        if (bMultiple)
        {
            dwFlags |= OFN_ALLOWMULTISELECT;
        }
        CFileDialog dialog(TRUE, L"*.*", nullptr, dwFlags, L"All files (*.*)|*.*||", pParent);
        const CString strTitle = DialogText(pLanguage, L"SELECT_FILES_DLG_CAPTION");
        // lpstrTitle and lpstrInitialDir hold bare pointers, so strTitle and strFolder must live
        // until DoModal has returned.
        dialog.m_ofn.lpstrTitle = strTitle;
        CPrefsBase* pPrefs = GetPrefs();
        const CString strFolder = pPrefs != nullptr ? pPrefs->GetLastAccessedFolder(true) : CString();
        dialog.m_ofn.lpstrInitialDir = strFolder.IsEmpty() ? nullptr : static_cast<LPCWSTR>(strFolder);
        if (dialog.DoModal() != IDOK)
        {
            return CString();
        }
        for (POSITION pos = dialog.GetStartPosition(); pos != nullptr;)
        {
            const CString strPath = dialog.GetNextPathName(pos);
            // strLinks is empty only on the first pass, so one run stores one path.
            if (pPrefs != nullptr && strLinks.IsEmpty())
            {
                pPrefs->SetLastAccessedFolder(strPath, true);
            }
            CString strLink = L"file://" + strPath;
            if (bQuote && strLink.Find(L' ') >= 0)
            {
                strLink = L"\"" + strLink + L"\"";
            }
            if (!strLinks.IsEmpty())
            {
                strLinks += L"\r\n";
            }
            strLinks += strLink;
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in SelectFilesDlg");
        // Links gathered before the failure are dropped, so the caller sees the same empty result
        // as after Cancel.
        strLinks.Empty();
    }
    return strLinks;
}
