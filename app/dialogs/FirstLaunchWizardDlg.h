#pragma once

#include "Shared/controls/BaseWnd.h"
#include "Shared/framework/CString.h"

#include <memory>

class CCheckBox;
class CHyperLink;
class CLanguage;
class CLanguagesMgr;
class CSButton;
class CSDropButtonEx;
class CSkinList;
class CStaticImage;
class CStaticText;
class CUILayout;

// The wizard of the first start, page by page: language and skin (applied at
// once), the uses that fill the open data file with sample folders and notes,
// and the autostart and update-check settings. Finishing (close) or skipping
// turns the start-up wizard off for good.
class CFirstLaunchWizardDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CFirstLaunchWizardDlg)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kPrevId = 50000;
    static constexpr int kNextId = 50001;
    static constexpr int kPersonalId = 50004; // .. 50008 passwords and bookmarks
    static constexpr int kUseCount = 5;
    static constexpr int kIdeasLinkId = 50009;
    static constexpr int kConceptsLinkId = 50010;
    static constexpr int kOutliningLinkId = 50011;
    static constexpr int kAutostartId = 50014;
    static constexpr int kUpdateCheckId = 50015;
    static constexpr int kPageCount = 3;

    // pLanguage null: the loaded language.
    explicit CFirstLaunchWizardDlg(CLanguage* pLanguage);
    ~CFirstLaunchWizardDlg() override;

    CFirstLaunchWizardDlg(const CFirstLaunchWizardDlg&) = delete;
    CFirstLaunchWizardDlg& operator=(const CFirstLaunchWizardDlg&) = delete;

    // Runs the wizard modally over pParent (may be null); IDOK finished,
    // IDCANCEL skipped.
    int Execute(CWnd* pParent);
    // Builds the window on page 0 without running it (tests and the
    // gallery); false when it could not be made.
    bool Build(CWnd* pParent);

    // nPage 0 welcome, 1 uses, 2 settings.
    void ShowPage(int nPage);
    int GetPage() const { return m_nPage; }
    // Loads the chosen language when it differs from the loaded one and sets
    // every text; with bRelayout lays the window out again.
    void ApplyLanguage(bool bRelayout);

    void RecalcLayout(bool bRefreshMetrics) override;
    void OnOK() override;
    void OnCancel() override;

    CSDropButtonEx* GetLanguageChoice() const { return m_pLanguageChoice; }
    CSDropButtonEx* GetSkinChoice() const { return m_pSkinChoice; }
    // nId kPersonalId .. kPersonalId + 4, kAutostartId or kUpdateCheckId.
    CCheckBox* GetCheck(int nId) const;
    CSButton* GetButton(int nId) const;
    // The choices' texts in their id order (id = index + 1).
    const CStringArray& GetLanguageNames() const { return m_languageNames; }
    const CStringArray& GetSkinNames() const { return m_skinNames; }

protected:
    void OnPrev();
    void OnNext();
    void OnConceptsHelp();
    void OnOutliningHelp();
    void OnCheckCommand(UINT nId);
    LRESULT OnChoiceChanged(WPARAM wParam, LPARAM lParam);

private:
    void CreateControls();
    void CreateWelcomePage();
    void CreateUsesPage();
    void CreateSettingsPage();
    void CreateButtons();
    void BuildLayout();
    void FillChoices();
    void OnLanguageChosen();
    void OnSkinChosen();
    void AddSampleContent();
    void StoreSettings();
    CStaticText* MakeText(bool bBold);
    CCheckBox* MakeCheck(int nId);
    CHyperLink* MakeLink(int nId);
    CSButton* MakeButton(int nImage, int nId);
    static CString ChoiceText(const CStringArray& names, int nId);

    CLanguage* m_pLanguage;
    CString m_strInitialLanguage; // the module's description at construction
    CString m_strChosenLanguage;  // empty until the first ApplyLanguage
    std::unique_ptr<CLanguagesMgr> m_pLanguages;
    std::unique_ptr<CSkinList> m_pSkins;
    CStringArray m_languageNames;
    CStringArray m_skinNames;
    int m_nPage = 0;

    CStaticImage* m_pPicture = nullptr;
    // Welcome page.
    CStaticText* m_pWelcomeHeader = nullptr;
    CStaticText* m_pWelcomeIntro = nullptr;
    CStaticText* m_pLanguageLabel = nullptr;
    CSDropButtonEx* m_pLanguageChoice = nullptr;
    CStaticText* m_pSkinLabel = nullptr;
    CSDropButtonEx* m_pSkinChoice = nullptr;
    // Uses page.
    CHyperLink* m_pConceptsLink = nullptr;
    CStaticText* m_pFeaturesText = nullptr;
    CCheckBox* m_pUses[kUseCount] = {};
    CStaticText* m_pExplanation = nullptr;
    CHyperLink* m_pIdeasLink = nullptr;
    CHyperLink* m_pOutliningLink = nullptr;
    // Settings page.
    CStaticText* m_pSettingsHeader = nullptr;
    CCheckBox* m_pAutostart = nullptr;
    CCheckBox* m_pUpdateCheck = nullptr;
    CStaticText* m_pFirewallNote = nullptr;
    CStaticText* m_pThanks = nullptr;
    CStaticText* m_pFinish = nullptr;
    // Buttons.
    CSButton* m_pPrev = nullptr;
    CSButton* m_pNext = nullptr;
    CSButton* m_pSkip = nullptr;
    CSButton* m_pClose = nullptr;

    CUILayout* m_pContent = nullptr;
    CUILayout* m_pPages[kPageCount] = {};
    CUILayout* m_pUseChecks = nullptr;
    CUILayout* m_pSettingChecks = nullptr;
    CUILayout* m_pButtonRow = nullptr;
};
