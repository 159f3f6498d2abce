#pragma once

#include "Shared/controls/BaseWnd.h"
#include "Shared/framework/CString.h"

#include <memory>

class CCheckBox;
class CFxEdit;
class CHyperLink;
class CLanguage;
class CLanguagesMgr;
class CPrefs;
class CSButton;
class CSColorButton;
class CSDropButtonEx;
class CSimpleTextList;
class CSkinList;
class CSoundsCustomizeList;
class CSToolBar;
class CStaticText;
class CToolbarCustomizeList;
class CToolbarPrefs;
class CTreeCtl;
class CTreeDefaultFolder;
class CUIGridLayout;
class CUILayout;

// The options dialog: a page list on the left, ten pages built at once (only
// the selected one visible), OK, Cancel, Apply and Help. Applying saves the
// pages in a fixed order into the preferences, announces what changed with
// application events and writes the preferences file. A page that refuses a
// value keeps the stored one and says so; the pages before it stay applied.
class COptionsDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(COptionsDlg)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kPageDefaults = 1;
    static constexpr int kPageMisc = 2;
    static constexpr int kPageMainToolbar = 3;
    static constexpr int kPageEditorToolbar = 4;
    static constexpr int kPageSkins = 5;
    static constexpr int kPageSounds = 6;
    static constexpr int kPageLanguage = 7;
    static constexpr int kPageStartup = 8;
    static constexpr int kPageInternet = 9;
    static constexpr int kPageBackup = 10;
    static constexpr int kPageCount = 10;
    static constexpr int kApplyId = 6;
    static constexpr int kHelpId = 9;

    // The controls of a toolbar page (OptionsToolbarPage.h).
    struct ToolbarPage;

    // pLanguage null: the loaded language.
    explicit COptionsDlg(CLanguage* pLanguage);
    ~COptionsDlg() override;

    // Runs the dialog modally over pParent's top-level window on page nPage
    // (1..10); IDOK after OK, else IDCANCEL.
    virtual int Execute(CWnd* pParent, int nPage);
    // Builds the window and every page without running it (tests, gallery);
    // false when the window could not be made.
    bool Build(CWnd* pParent, int nPage);

    void RecalcLayout(bool bRefreshMetrics) override;
    void OnOK() override;

    // Saves every page in order, then the preferences file. False when a page
    // refused a value or the file was not written.
    bool ApplyChanges();
    void ShowPage(int nPage);
    int GetShownPage() const { return m_nShownPage; }
    int GetPage() const { return m_nShownPage; }
    // The texts of the settings the last apply did not store, one a line.
    const CString& GetRefusals() const { return m_strRefusals; }

    // Controls, for tests and the gallery (null before Build).
    CTreeCtl* GetPageList() const { return m_pPageList; }
    CUILayout* GetPageLayout(int nPage) const;
    CSDropButtonEx* GetFontNameChoice() const { return m_pFontName; }
    CSDropButtonEx* GetFontSizeChoice() const { return m_pFontSize; }
    CSColorButton* GetFontColorButton() const { return m_pFontColor; }
    CSDropButtonEx* GetTabWidthChoice() const { return m_pTabWidth; }
    CSDropButtonEx* GetBulletChoice() const { return m_pBullet; }
    CSDropButtonEx* GetDateStampChoice() const { return m_pDateStamp; }
    CSDropButtonEx* GetTimeStampChoice() const { return m_pTimeStamp; }
    // nIndex 0..5: show tray icon, minimise, close, right click only, always
    // on top, animated cursor.
    CCheckBox* GetMiscCheck(int nIndex) const { return m_pMiscChecks[nIndex]; }
    CSDropButtonEx* GetScalingChoice() const { return m_pScaling; }
    CToolbarCustomizeList* GetToolbarList(int nPage) const;
    CSimpleTextList* GetSkinList() const { return m_pSkinList; }
    CSoundsCustomizeList* GetSoundList() const { return m_pSoundList; }
    CCheckBox* GetSoundsCheck() const { return m_pSoundsCheck; }
    CSimpleTextList* GetLanguageList() const { return m_pLanguageList; }
    CCheckBox* GetAutostartCheck() const { return m_pAutostart; }
    CCheckBox* GetHideOnAutostartCheck() const { return m_pHideOnAutostart; }
    CCheckBox* GetPasteSourceCheck() const { return m_pPasteSource; }
    CCheckBox* GetAutoUpdateCheck() const { return m_pAutoUpdate; }
    CCheckBox* GetBetaCheck() const { return m_pBeta; }
    CSDropButtonEx* GetSearchChoice() const { return m_pSearch; }
    CCheckBox* GetAutosaveCheck() const { return m_pAutosave; }
    CFxEdit* GetAutosaveField() const { return m_pAutosaveMinutes; }
    CCheckBox* GetPromptCheck() const { return m_pPrompt; }
    CCheckBox* GetAutoBackupCheck() const { return m_pAutoBackup; }
    CCheckBox* GetBackupOnExitCheck() const { return m_pBackupOnExit; }
    CCheckBox* GetBackupEveryCheck() const { return m_pBackupEvery; }
    CFxEdit* GetIntervalField() const { return m_pInterval; }
    CCheckBox* GetDeleteOldCheck() const { return m_pDeleteOld; }
    CFxEdit* GetDaysField() const { return m_pDays; }
    CCheckBox* GetSameFolderRadio() const { return m_pSameFolder; }
    CCheckBox* GetCustomFolderRadio() const { return m_pCustomFolder; }
    CFxEdit* GetFolderField() const { return m_pFolder; }
    CSButton* GetButton(int nId) const;

    // Page commands, public for tests.
    void UpdateToolbarPage();
    void UpdateEditorToolbarPage();
    void UpdateSoundsPage();
    void UpdateStartupPage();
    void UpdateInternetPage();
    void UpdateBackupPage();
    void OnBackupSameFolder();
    void OnBackupCustomFolder();

protected:
    void OnApply();
    void OnSize(UINT nType, int cx, int cy);
    LRESULT OnSelectionChanged(WPARAM wParam, LPARAM lParam);
    void OnToolbarCommand(UINT nId);
    void OnSoundCommand(UINT nId);
    void OnEditLanguage();
    void OnLanguageNotImplemented(UINT nId);
    void OnStartupCommand();
    void OnInternetCommand();
    void OnBackupCommand(UINT nId);
    void OnBackupSameFolderCommand();
    void OnBackupCustomFolderCommand();
    void OnBrowseBackupFolder();
    void OnOpenBackupFolder();

private:

    void BuildPageTree(int nPage);
    void CreateFrameButtons();
    void PlaceCells();
    CCheckBox* MakeCheck(LPCWSTR pszKey, UINT nId, bool bMultiLine, int nKind = 1);
    CSDropButtonEx* MakeChoice();
    CFxEdit* MakeNumberField();
    CUILayout* NewLayout(bool bOwnedOnly = false);
    CUIGridLayout* NewGrid(int nColumns, int nRows);
    // Records a setting that was not stored (shown after the apply).
    void Refuse(const CString& strSetting, const CString& strReason);

    // Pages: create, save (false when a value was refused).
    void CreateDefaultsPage();
    bool SaveDefaultsPage(CPrefs& prefs);
    void CreateMiscPage();
    bool SaveMiscPage(CPrefs& prefs);
    void CreateToolbarPage();
    bool SaveToolbarPage(CPrefs& prefs);
    void CreateEditorToolbarPage();
    bool SaveEditorToolbarPage(CPrefs& prefs);
    void CreateSkinsPage();
    bool SaveSkinsPage(CPrefs& prefs);
    void CreateSoundsPage();
    bool SaveSoundsPage(CPrefs& prefs);
    void CreateLanguagePage();
    bool SaveLanguagePage(CPrefs& prefs);
    void CreateStartupPage();
    bool SaveStartupPage(CPrefs& prefs);
    void CreateInternetPage();
    bool SaveInternetPage(CPrefs& prefs);
    void CreateBackupPage();
    bool SaveBackupPage(CPrefs& prefs);

    void CreateToolbarControls(ToolbarPage& page, int nToolbar, int nStyle, UINT nFirstId, CToolbarPrefs* pSet);
    void UpdateToolbarControls(ToolbarPage& page);
    bool SaveToolbarControls(ToolbarPage& page);
    // The set a toolbar page edits: the bar's own when the dialog was opened
    // from a bar of that style, else the preferences' set (null when none).
    CToolbarPrefs* FindToolbarSet(int nStyle);

    CLanguage* m_pLanguage;
    CWnd* m_pParent = nullptr;
    CSToolBar* m_pOpeningBar = nullptr;
    int m_nShownPage = 0;
    CString m_strRefusals;
    std::unique_ptr<CTreeDefaultFolder> m_pRoot;
    std::unique_ptr<CSkinList> m_pSkins;
    std::unique_ptr<CLanguagesMgr> m_pLanguages;
    std::unique_ptr<ToolbarPage> m_pToolbarPages[2];

    CTreeCtl* m_pPageList = nullptr;
    CUILayout* m_pPageArea = nullptr;
    CUILayout* m_pTopRow = nullptr;
    CUILayout* m_pButtonRow = nullptr;
    CUILayout* m_pPages[kPageCount] = {};
    CSButton* m_pOk = nullptr;
    CSButton* m_pCancel = nullptr;
    CSButton* m_pApply = nullptr;
    CSButton* m_pHelp = nullptr;
    CHyperLink* m_pLanguageLink = nullptr;

    // Page 1.
    CSDropButtonEx* m_pFontName = nullptr;
    CSDropButtonEx* m_pFontSize = nullptr;
    CSColorButton* m_pFontColor = nullptr;
    CSDropButtonEx* m_pTabWidth = nullptr;
    CSDropButtonEx* m_pBullet = nullptr;
    CSDropButtonEx* m_pDateStamp = nullptr;
    CSDropButtonEx* m_pTimeStamp = nullptr;
    // Page 2.
    CCheckBox* m_pMiscChecks[6] = {};
    CSDropButtonEx* m_pScaling = nullptr;
    // Pages 5 to 7.
    CSimpleTextList* m_pSkinList = nullptr;
    CHyperLink* m_pSkinLink = nullptr;
    CCheckBox* m_pSoundsCheck = nullptr;
    CSoundsCustomizeList* m_pSoundList = nullptr;
    CSButton* m_pSoundButtons[5] = {}; // play, enable, disable, browse, reset
    CSimpleTextList* m_pLanguageList = nullptr;
    // Page 8.
    CCheckBox* m_pAutostart = nullptr;
    CCheckBox* m_pHideOnAutostart = nullptr;
    // Page 9.
    CCheckBox* m_pPasteSource = nullptr;
    CCheckBox* m_pAutoUpdate = nullptr;
    CCheckBox* m_pBeta = nullptr;
    CSDropButtonEx* m_pSearch = nullptr;
    // Page 10.
    CCheckBox* m_pAutosave = nullptr;
    CFxEdit* m_pAutosaveMinutes = nullptr;
    CStaticText* m_pAutosaveLabel = nullptr;
    CCheckBox* m_pPrompt = nullptr;
    CCheckBox* m_pAutoBackup = nullptr;
    CCheckBox* m_pBackupOnExit = nullptr;
    CCheckBox* m_pBackupEvery = nullptr;
    CFxEdit* m_pInterval = nullptr;
    CStaticText* m_pIntervalLabel = nullptr;
    CCheckBox* m_pDeleteOld = nullptr;
    CFxEdit* m_pDays = nullptr;
    CStaticText* m_pDaysLabel = nullptr;
    CStaticText* m_pLocationHeader = nullptr;
    CCheckBox* m_pSameFolder = nullptr;
    CCheckBox* m_pCustomFolder = nullptr;
    CFxEdit* m_pFolder = nullptr;
    CSButton* m_pBrowse = nullptr;
    CSButton* m_pOpenFolder = nullptr;
};
