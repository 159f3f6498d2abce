#pragma once

#include "Shared/framework/CString.h"

class CBaseWnd;
class CFxEdit;
class CLanguage;
class CSButton;
class CStaticText;

// Controls made for a dialog built in code. Each is created in pDialog and
// owned by it (its list of owned controls), so callers keep plain pointers.

CStaticText* AddDialogLabel(CBaseWnd* pDialog, const CString& strText);
// A label with the module's text of pszKey (null: empty).
CStaticText* AddDialogLabel(CBaseWnd* pDialog, CLanguage* pLanguage, LPCWSTR pszKey);
// A single-line field; a masked one shows bullets, a read-only one the
// read-only background.
CFxEdit* AddDialogField(CBaseWnd* pDialog, CLanguage* pLanguage, bool bMasked, bool bReadOnly);
// A push button with the skin's image nImage (-1 none) and a centred caption.
CSButton* AddDialogButton(CBaseWnd* pDialog, const CString& strText, int nImage, int nId);
// A button with the module's text of pszKey.
CSButton* AddDialogButton(CBaseWnd* pDialog, CLanguage* pLanguage, LPCWSTR pszKey, int nImage, int nId);
