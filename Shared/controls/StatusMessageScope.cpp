/*
 * Ties a status-bar message to the lifetime of an object: the constructor hands the bar a pointer
 * to the object and the destructor passes the same pointer to remove it.
 */
#include "StatusMessageScope.h"

#include "Shared/controls/SStatusBar.h"
#include "Shared/core/Language.h"

CStatusMessageScope::CStatusMessageScope(UINT64 nPaneId, const CString& strText, const CString& strLink)
    : CStatusMessageScope(nPaneId, GetMainStatusBar(), strText, strLink)
{
}

CStatusMessageScope::CStatusMessageScope(UINT64 nPaneId, CSStatusBar* pBar, const CString& strText,
                                         const CString& strLink)
    : m_pBar(pBar), m_nPaneId(nPaneId), m_strText(strText), m_strLink(strLink)
{
    // Pushed last, when the pane id and both texts are already set for the bar to read.
    if (m_pBar != nullptr)
    {
        m_pBar->PushMessage(this);
    }
}

CStatusMessageScope::~CStatusMessageScope()
{
    // The bar must outlive the scope, since the stored pointer is used again here.
    if (m_pBar != nullptr)
    {
        m_pBar->PopMessage(this);
    }
}

CString GetBusyStatusText(LPCWSTR pszSecondKey)
{
    const CLanguage* pLanguage = GetLanguage();
    if (pLanguage == nullptr)
    {
        return CString();
    }
    CString strText = pLanguage->GetString(L"MAIN_WND_STATUS_BUSY");
    strText += L" ";
    strText += pLanguage->GetString(pszSecondKey);
    return strText;
}
