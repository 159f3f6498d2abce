#pragma once

#include "Shared/framework/CString.h"

class CLanguage;
class CWnd;

// The system's file-open dialog for one or many files. The chosen files as
// "file://" links in the dialog's order, joined by CR LF; with bQuote a link
// holding a blank is wrapped in double quotes. Empty when cancelled.
CString SelectFilesDlg(bool bMultiple, CLanguage* pLanguage, CWnd* pParent, bool bQuote);
