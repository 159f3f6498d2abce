#pragma once

#include "Shared/appbase/AppBase.h"

class CAppSkin;
class CDataCenter;
class CLogger;
class CMainAppConnector;
class CMainFrame;
class CPrefs;

// The product's application object: the one static object that owns the
// preferences, language, skin, data center, main window, connector and logger,
// and runs the product's start-up and shut-down order.
class CMainApp : public CAppBase
{
    DECLARE_DYNAMIC(CMainApp)

public:
    static const wchar_t kLogFileName[];

    CMainApp();
    ~CMainApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Chooses the data file, hands it to a running instance or opens it here;
    // true when a data file is open in this process. Start-up passes the
    // desktop window as the parent of the data center's dialogs.
    virtual bool OpenStartupFile(CWnd* pParent);
    // Gives the current account full access to the data, preferences and log
    // files; may restart the program elevated when bAllowElevation is set.
    bool GrantStartupFileAccess(const CString& strDataFilePath, bool bAllowElevation);
    void SavePrefs();
    CString GetLogFilePath() const;

    CAppSkin* m_pSkin;
    CMainFrame* m_pMainFrame;
    CPrefs* m_pPrefs;
    CDataCenter* m_pDataCenter;
    CLogger* m_pLogger;
    CMainAppConnector* m_pConnector;
    bool m_bPasteClipboard;

protected:
    CString GetMakerWebAddress() const override;
    CString GetHomePageAddress() const override;
    void ReleaseExternalFiles() override;

private:
    bool LoadSkin();
    // Where OpenOnlineHelp finds the manual.
    void InitOnlineHelpSite() const;
    bool OpenDataFile(const CString& strPath, const CString& strCommandLinePath, bool bSkipInstanceCheck);
    bool CreateDataFile(const CString& strPath, CWnd* pParent);
    bool IsFileBeingOpenedElsewhere(const CString& strPath) const;
    void RunFirstLaunchWizard();
};

// Looks for a running instance by its main window class and offers it the
// path; true (with its window) when one has this file open.
bool FindRunningInstance(const CString& strPath, HWND& hWndInstance);
