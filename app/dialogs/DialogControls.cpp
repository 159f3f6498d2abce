/*
 * Builds labels, fields and buttons for dialogs made in code. Each helper allocates the control,
 * puts it in the dialog's owned list and then creates its window; the overloads taking a key look
 * up the text and forward to the plain ones.
 */
#include "app/dialogs/DialogControls.h"

#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticText.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/win32/FxEdit.h"

namespace
{
const int kCentredCaption = 1;
}

CStaticText* AddDialogLabel(CBaseWnd* pDialog, const CString& strText)
{
    CStaticText* pLabel = new CStaticText();
    // Added before Create, so the dialog already owns the control whatever Create does. The
    // returned pointer must not be deleted by the caller.
    pDialog->GetOwnedControls().Add(pLabel);
    pLabel->Create(strText, pDialog);
    return pLabel;
}

CStaticText* AddDialogLabel(CBaseWnd* pDialog, CLanguage* pLanguage, LPCWSTR pszKey)
{
    return AddDialogLabel(pDialog, pszKey != nullptr ? DialogText(pLanguage, pszKey) : CString());
}

CFxEdit* AddDialogField(CBaseWnd* pDialog, CLanguage* pLanguage, bool bMasked, bool bReadOnly)
{
    CFxEdit* pField = new CFxEdit(pLanguage);
    pDialog->GetOwnedControls().Add(pField);
    pField->Create(pDialog, FxEditModeSingleLine, !bReadOnly, true, false);
    pField->m_bTabsAllowed = false;
    if (bMasked)
    {
        pField->Lock();
    }
    if (bReadOnly)
    {
        pField->SetBackgroundMode(2);
        // Comes after Create because the mode is set on the finished field.
        pField->SetReadOnly(true);
    }
    return pField;
}

CSButton* AddDialogButton(CBaseWnd* pDialog, const CString& strText, int nImage, int nId)
{
    CSButton* pButton = new CSButton();
    pDialog->GetOwnedControls().Add(pButton);
    pButton->Create(strText, nImage, pDialog, nId, kCentredCaption);
    return pButton;
}

CSButton* AddDialogButton(CBaseWnd* pDialog, CLanguage* pLanguage, LPCWSTR pszKey, int nImage, int nId)
{
    return AddDialogButton(pDialog, DialogText(pLanguage, pszKey), nImage, nId);
}
