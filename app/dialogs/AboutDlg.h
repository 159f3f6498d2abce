#pragma once

#include "Shared/controls/BaseWnd.h"

class CHyperLink;
class CLanguage;
class CSButton;
class CStaticImage;
class CStaticText;
class CUIGridLayout;
class CUILayout;

// The program's logo, name, version with build date, copyright and web
// site, with a manual update check and the page about its creators.
class CAboutDlg : public CBaseWnd
{
    DECLARE_MESSAGE_MAP()

public:
    static const int kCheckForUpdatesId = 34000;
    static const int kCreditsId = 34003;
    // Main window command of the manual update check.
    static const UINT kUpdateCheckCommand = 2832;

    // Null: the program's language.
    explicit CAboutDlg(CLanguage* pLanguage);
    ~CAboutDlg() override;

    // Runs modally, centred on the parent; the end code (callers ignore it).
    int Execute(CWnd* pParent);
    // The window and its controls, not shown.
    bool Create(CWnd* pParent);
    void RecalcLayout(bool bRefreshMetrics) override;

    // The texts the dialog shows: "^v" of the version template, "^d" and
    // "^c" of the copyright template; a template without its tags is
    // logged and the built-in English form used.
    static CString MakeVersionText(CLanguage* pLanguage, const CString& strVersion);
    static CString MakeCopyrightText(CLanguage* pLanguage);
    static CString MakeProductName(bool bPortable);

    CStaticText* GetNameText() const { return m_pName; }
    CStaticText* GetVersionText() const { return m_pVersion; }
    CStaticText* GetCopyrightText() const { return m_pCopyright; }
    CHyperLink* GetWebLink() const { return m_pWebLink; }
    CSButton* GetButton(int nId) const;

private:
    void CreateControls();
    void BuildLayout();
    void OnCheckForUpdates();
    void OnCredits();

    CLanguage* m_pLanguage;
    CStaticImage* m_pLogo;
    CStaticText* m_pName;
    CStaticText* m_pVersion;
    CStaticText* m_pCopyright;
    CSButton* m_pCredits;
    CHyperLink* m_pWebLink;
    CSButton* m_pUpdateCheck;
    CSButton* m_pOk;
    CUILayout* m_pColumn;
    CUIGridLayout* m_pCopyrightGrid;
    CUILayout* m_pButtonRow;
};
