#pragma once

#include "app/integration/UpdateCheck.h"

#include "Shared/framework/CString.h"

#include <memory>

class CBaseWnd;
class CLanguage;
class CWnd;

// The manual update check: the user may include betas and starts the query;
// the dialog closes when the server answered and stays open on an error
// (the query has shown it).
class CCheckForUpdatesDlg
{
public:
    // Null language: the program's.
    CCheckForUpdatesDlg(const CString& strCheckerAddress, const CString& strProduct, const CString& strVersion,
                        CLanguage* pLanguage);
    ~CCheckForUpdatesDlg();

    // Modal over pParent's top-level window (own taskbar button without a
    // parent); IDOK after a successful check, else IDCANCEL. A found update
    // goes to show (null: the update-available dialog).
    int Execute(CWnd* pParent, const UpdateShowHandler& show = UpdateShowHandler());
    // The dialog window with its controls, not run (shown by the caller);
    // null on failure. Owned by this object.
    CBaseWnd* Create(CWnd* pParent, const UpdateShowHandler& show = UpdateShowHandler());

    CCheckForUpdatesDlg(const CCheckForUpdatesDlg&) = delete;
    CCheckForUpdatesDlg& operator=(const CCheckForUpdatesDlg&) = delete;

private:
    CString m_strCheckerAddress;
    CString m_strProduct;
    CRunningVersion m_version;
    CLanguage* m_pLanguage;
    std::unique_ptr<CBaseWnd> m_pWnd;
};
