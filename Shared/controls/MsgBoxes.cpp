/*
 * Shows a message through one of three routes: the hook if set, the skinned dialog if a language
 * object and a loaded skin exist, else the system's box. AppMessageBox settles owner, language and
 * caption first and then picks the route. The hook is a plain global that stays in force until it
 * is replaced or set to null.
 */
#include "MsgBoxes.h"

#include "Shared/controls/MessageBoxDlg.h"
#include "Shared/controls/MessageBoxStyle.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/framework/CWinApp.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/Skin.h"

namespace
{
AppMessageBoxHook g_pHook = nullptr;

CString DefaultCaption()
{
    // The connector's title comes first; the framework's application name steps in when there is
    // no connector or its title is empty. With neither, the caption stays empty.
    CString caption;
    if (GetAppConnector() != nullptr)
    {
        caption = GetAppConnector()->GetAppTitle();
    }
    if (caption.IsEmpty() && AfxGetAppName() != nullptr)
    {
        caption = AfxGetAppName();
    }
    return caption;
}
} // namespace

void SetAppMessageBoxHook(AppMessageBoxHook pHook)
{
    g_pHook = pHook;
}

CWnd* FindMessageBoxOwner()
{
    CWnd* pMain = AfxGetMainWnd();
    if (pMain == nullptr || pMain->GetSafeHwnd() == nullptr)
    {
        return nullptr;
    }
    // GetActiveWindow sees the calling thread's windows, so a box raised from an open dialog is
    // owned by that dialog and not by the main window behind it.
    HWND hActive = ::GetActiveWindow();
    return hActive != nullptr ? CWnd::FromHandle(hActive) : pMain;
}

int ShowSkinnedMessageBox(const CString& strText, const CString& strCaption, UINT nStyle, CWnd* pOwner,
                          CLanguage* pLanguage)
{
    if (pLanguage == nullptr)
    {
        pLanguage = GetLanguage();
    }
    if (pLanguage == nullptr)
    {
        LogAssertion(L"Language pointer is null", L"MsgBoxes", __LINE__);
        return IDCANCEL;
    }
    // A language object that is not loaded is logged, but the box is still shown; a missing object
    // ends the call above, as the dialog is built with it.
    if (!pLanguage->IsLoaded())
    {
        LogAssertion(L"Language is not loaded", L"MsgBoxes", __LINE__);
    }
    CMessageBoxDlg dialog(strText, strCaption, nStyle, pOwner, pLanguage);
    return dialog.DoModal(false);
}

int AppMessageBox(const CString& strText, UINT nStyle, const CString& strCaption, CLanguage* pLanguage)
{
    CWnd* pOwner = FindMessageBoxOwner();
    if (pLanguage == nullptr)
    {
        pLanguage = GetLanguage();
    }
    // Resolved before the hook is called, so the hook receives the caption the user would have
    // seen.
    const CString caption = strCaption.IsEmpty() ? DefaultCaption() : strCaption;
    if (g_pHook != nullptr)
    {
        return g_pHook(strText, nStyle, caption);
    }
    const CSkin* pSkin = CSkin::GetSkin();
    if (pLanguage != nullptr && pSkin != nullptr && pSkin->IsLoaded())
    {
        return ShowSkinnedMessageBox(strText, caption, nStyle, pOwner, pLanguage);
    }
    // The handle is checked again because the system's box fails on an invalid owner; a null owner
    // still lets the message appear.
    const HWND hOwner = pOwner != nullptr && ::IsWindow(pOwner->GetSafeHwnd()) ? pOwner->GetSafeHwnd() : nullptr;
    return ::MessageBoxW(hOwner, strText, caption, GetSystemMessageBoxType(nStyle));
}
