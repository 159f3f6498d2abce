#pragma once

#include "Shared/framework/CString.h"

class CLanguage;
class CSkin;

// The language text of a key; the key itself without a language module.
CString DialogText(CLanguage* pLanguage, LPCWSTR pszKey);

// The skin's control spacing and dialog margin times its scale (4 and 8
// without a skin).
int DialogSpacing(const CSkin* pSkin);
int DialogMargin(const CSkin* pSkin);
