#pragma once

#include "app/integration/UpdateReply.h"

#include <memory>

class CBaseWnd;
class CLanguage;

// Shows a found update: versions, type, download page and what's new; the
// user may ignore this version in automatic checks or get the new one.
class CUpdateAvailableDlg
{
public:
    static const int kGetNewCommand = 14464;     // control 80000
    static const int kIgnoreVersionCommand = 14465; // control 80001

    // Null language: the program's.
    explicit CUpdateAvailableDlg(CLanguage* pLanguage);
    ~CUpdateAvailableDlg();

    // Modal, owned by the main window's last active pop-up; the end code.
    int Execute(const CUpdateHandOver& handOver);
    // The dialog window with its controls, not run; null on failure. Owned
    // by this object.
    CBaseWnd* Create(const CUpdateHandOver& handOver);
    // The "::" hand-over text of the update check; false (nothing shown)
    // unless it has exactly five fields.
    static bool ExecuteHandOver(const CString& strText);

    CUpdateAvailableDlg(const CUpdateAvailableDlg&) = delete;
    CUpdateAvailableDlg& operator=(const CUpdateAvailableDlg&) = delete;

private:
    CLanguage* m_pLanguage;
    std::unique_ptr<CBaseWnd> m_pWnd;
};
