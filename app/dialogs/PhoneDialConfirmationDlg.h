#pragma once

#include "Shared/framework/CString.h"

class CLanguage;
class CWnd;

// Shows a telephone number before it is dialled: the user may edit it and
// choose the provider (0 a "callto:" link, 1 the telephony service). The
// choice is remembered in the preferences.
class CPhoneDialConfirmationDlg
{
public:
    static constexpr int kDial = 1;

    // Null: the program's language.
    explicit CPhoneDialConfirmationDlg(CLanguage* pLanguage);
    ~CPhoneDialConfirmationDlg();

    // Runs modally over pParent's top-level window; kDial when the user
    // chose Dial, else IDCANCEL.
    int Execute(CWnd* pParent, const CString& strNumber);
    int GetProvider() const { return m_nProvider; }
    const CString& GetNumber() const { return m_strNumber; }

    CPhoneDialConfirmationDlg(const CPhoneDialConfirmationDlg&) = delete;
    CPhoneDialConfirmationDlg& operator=(const CPhoneDialConfirmationDlg&) = delete;

private:
    CLanguage* m_pLanguage;
    CString m_strNumber;
    int m_nProvider;
};
