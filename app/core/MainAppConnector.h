/*
 * Declares the connector the engine calls through the CAppConnector interface, so that shared code
 * can reach product dialogs and data without knowing their classes. Apart from the logger pointer
 * the object holds no data, and most overrides simply forward to another class.
 */
#pragma once

#include "Shared/core/AppConnector.h"
#include "app/mainwnd/MainFrame.h"

// The product's answers to the engine: identity, version, data folder, key
// bindings, internal links and default toolbars.
class CMainAppConnector : public CAppConnector
{
public:
    static const unsigned kBuildNumber = 1410;
    // Taken from the main frame, so the command reported to the engine cannot drift from the one
    // the frame defines.
    static const int kPasteAsNewNoteCommand = CMainFrame::kPasteAsNewNoteCommand;

    CMainAppConnector();
    ~CMainAppConnector() override;

    unsigned GetBuildNumber() override;
    CString GetVersionString() override;
    CString GetAppTitle() override;
    unsigned GetMinResourceBuildNumber() override;
    CString GetProjectSignature() override;
    // Fills the string passed in and returns a reference to that same string.
    CString& GetDataFolder(CString& strFolder) override;
    void SetLogger(CLogger* pLogger) override;
    CLogger* GetLogger() override;
    int TranslateKey(UINT nVirtKey, int nCtrl, int nShift, int nAlt, int nWin) override;
    void OpenInternalLink(LPCWSTR pszLink) override;
    bool GetDefaultToolbarButtons(int nToolbarId, CToolbarButtonDescriptorArray& buttons) override;
    int GetPasteClipboardCommand() override;
    int AddTempFile(LPCWSTR pszPath, bool bWipe) override;
    void WatchOpenedAttachment(const CExternalFileInfo& info) override;
    void OpenOptionsDialog(HWND hWndParent, int nPage) override;
    bool DialPhoneNumber(HWND hWndParent, const CString& strNumber, const CString& strCalledParty) override;
    CString GetDictionariesDownloadAddress() override;
    int EditAlarm(CAlarmInfo& alarm, CWnd* pParent) override;
    bool ChooseInternalLink(CWnd* pParent, CLanguage* pLanguage, CString& strLink, CString& strTitle) override;
    int EditEditorHyperlink(CWnd* pParent, CString& strAddress, CString& strText) override;
    CString SelectFileLinks(CWnd* pParent) override;

    // The product's own key bindings (actions 56 to 61), 0 for any other key.
    static int TranslateProductKey(UINT nVirtKey, int nCtrl, int nShift, int nAlt, int nWin);

private:
    // Null until SetLogger is called. The destructor does not delete it, so whoever sets it must
    // keep it alive while it is in use.
    CLogger* m_pLogger;
};
