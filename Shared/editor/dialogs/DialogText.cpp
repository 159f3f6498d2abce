/*
 * Supplies dialogs with texts and distances that still work when the language module or skin is
 * missing; a module that is not loaded also yields the key.
 */
#include "Shared/editor/dialogs/DialogText.h"

#include "Shared/core/Language.h"
#include "Shared/themes/Skin.h"

CString DialogText(CLanguage* pLanguage, LPCWSTR pszKey)
{
    return pLanguage != nullptr && pLanguage->IsLoaded() ? CString(pLanguage->GetString(pszKey)) : CString(pszKey);
}

int DialogSpacing(const CSkin* pSkin)
{
    return pSkin != nullptr ? pSkin->GetScale() * pSkin->GetDistBetweenControls() : 4;
}

int DialogMargin(const CSkin* pSkin)
{
    return pSkin != nullptr ? pSkin->GetScale() * pSkin->GetDistBetweenCtlAndBorder() : 8;
}
