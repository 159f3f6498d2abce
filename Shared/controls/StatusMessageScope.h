#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

class CSStatusBar;

// A busy text on a status-bar pane for the lifetime of the object: the
// constructor pushes it, the destructor takes it away, so nested scopes
// restore each other's texts. Without a bar (no main window) nothing shows.
class CStatusMessageScope
{
public:
    // On the main window's bar.
    CStatusMessageScope(UINT64 nPaneId, const CString& strText, const CString& strLink);
    CStatusMessageScope(UINT64 nPaneId, CSStatusBar* pBar, const CString& strText, const CString& strLink);
    virtual ~CStatusMessageScope();

    UINT64 GetPaneId() const { return m_nPaneId; }
    const CString& GetText() const { return m_strText; }
    const CString& GetLink() const { return m_strLink; }

    CStatusMessageScope(const CStatusMessageScope&) = delete;
    CStatusMessageScope& operator=(const CStatusMessageScope&) = delete;

private:
    CSStatusBar* m_pBar;
    UINT64 m_nPaneId;
    CString m_strText;
    CString m_strLink;
};

// The main window's text pane.
const UINT64 MainStatusPane = 1;

// The language texts of "MAIN_WND_STATUS_BUSY", a blank and the text of
// pszSecondKey (such as "MAIN_WND_STATUS_WAIT"); empty without a language.
CString GetBusyStatusText(LPCWSTR pszSecondKey);
