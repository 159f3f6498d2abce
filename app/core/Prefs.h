#pragma once

#include "Shared/controls/ToolbarPrefs.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/framework/CMemFile.h"

// What the product's preferences take from the layers above the core
// library of the product: the server-notice store and the first built-in web
// search provider of the options dialog.
struct CProductPrefsParts
{
    std::unique_ptr<CPrefsSection> m_pServerNotices;
    CString m_strSearchProviderName;
    CString m_strSearchProviderPattern;
};

// The program's preferences: the engine's groups plus the product's, whose
// keys come last in the file. One instance, created and loaded at start-up.
class CPrefs : public CPrefsBase
{
public:
    // The application's preferences with every part (defined with the
    // application object, which sees all layers).
    CPrefs();
    explicit CPrefs(CProductPrefsParts parts);
    ~CPrefs() override;

    // "BackupPrefsBackupFolder" when set, else the data file's folder plus
    // the backup sub-folder (not with bLegacy); ends with a separator.
    CString GetBackupFolder(const CString& strDataFilePath, bool bLegacy) const;

    CString GetRecentFilePath() const { return m_strRecentFilePath; }
    CString GetImportBreakMarker() const { return m_strImportingDocBreakMarkerStr; }
    CString GetExportBreakMarker() const { return m_strExportingDocBreakMarkerStr; }

    CString m_strRecentFilePath;
    CString m_strImportingDocBreakMarkerStr;
    CString m_strExportingDocBreakMarkerStr;
    bool m_bGlobalSrchMatchCase = false;
    bool m_bGlobalSrchWholeWords = false;
    bool m_bGlobalSrchBool = false;
    CString m_strGlobalSrchText;
    CStringArray m_globalSrchOld;
    double m_dMainWndTreeWidth = 0.0; // percent of the main window
    CToolbarPrefs m_mainToolbarPrefs;
    UINT m_nFolderListCardWidth = 0;
    UINT m_nFolderListCardHeight = 0;
    bool m_bStartupRunWithOSStart = false;
    bool m_bStartupHideWhenRunWithOSStart = false;
    bool m_bStartupShowFirstLaunchWizard = false;
    bool m_bInternetCheckForAutoUpdate = false;
    bool m_bInternetIncludeBetaWhenCheck = false;
    // Local OLE date of the first start of the program with these
    // preferences; a first start, a missing key or a date in the future
    // become the current time.
    double m_dFirstStartDateTime = 0.0;
    bool m_bOtherPrefsAutoSaveData = false;
    UINT m_nOtherPrefsAutoSaveMinutes = 0;
    bool m_bBackupPrefsEnableAutobackup = false;
    bool m_bPromptOnSavingChanges = false;
    bool m_bBackupPrefsBackupOnExit = false;
    UINT m_nBackupPrefsBackupInterval = 0;  // minutes
    UINT m_nBackupPrefsDelOldBackupDays = 0; // 0 keeps all
    CString m_strBackupPrefsBackupFolder;
    UINT m_nPwdGenPrefsPdwsNumTogenerate = 0;
    UINT m_nPwdGenPrefsPwdLen = 0;
    bool m_bPwdGenPrefsAllowLowercase = false;
    bool m_bPwdGenPrefsAllowuppercase = false;
    bool m_bPwdGenPrefsAllowNumeric = false;
    bool m_bPwdGenPrefsAllowPucnt = false;
    bool m_bPwdGenPrefsNoSimilarChars = false;
    CMemFile m_alarmsSnoozed;   // due-alarm list archives of the reminder
    CMemFile m_alarmsDismissed;

protected:
    void LoadProductPrefs(const CConfigFile& file) override;
    void SaveProductPrefs(CConfigFile& file) override;
    void SetProductDefaults() override;

    CString MakeDefaultSkinName() override;
    CString MakeDefaultSoundFolder() override;
    CString MakeDefaultFontName() override;
    void MakeDefaultLogFont(LOGFONTW& lf, const CString& strFaceName, int nPointSize) override;
    void GetBuiltInSearchProvider(CString& strName, CString& strQueryPattern) override;

private:
    void LoadFilesAndSearch(const CConfigFile& file);
    void LoadWindowAndStartup(const CConfigFile& file);
    void LoadSavingAndTools(const CConfigFile& file);
    void SaveFilesAndSearch(CConfigFile& file);
    void SaveWindowAndStartup(CConfigFile& file);
    void SaveSavingAndTools(CConfigFile& file);

    CString m_strSearchProviderName;
    CString m_strSearchProviderPattern;
};

// The product's preferences object, null before start-up and after shut-down.
CPrefs* GetAppPrefs();

// Writes (bRunWithOSStart) or removes the program's autostart value under the
// current user's Run key. Failures are logged.
void SetAutostartRegistry(bool bRunWithOSStart);
