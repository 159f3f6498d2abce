#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/PrefsLocation.h"
#include "Shared/core/PrefsSection.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/COleDateTime.h"
#include "Shared/framework/CString.h"

#include <windows.h>

#include <memory>

class CConfigFile;
class CConfigFileSaver;

// One remembered window position, under the window's settings name.
struct CWindowPlacementEntry
{
    WINDOWPLACEMENT m_placement = {};
    CString m_strName;
};

using CWindowPlacementArray = CArray<CWindowPlacementEntry, const CWindowPlacementEntry&>;

// What the host hands to the engine preferences at construction. The
// sections are owned by the preferences from then on; any may be null.
struct CPrefsParts
{
    CPrefsFileNames m_names;
    std::unique_ptr<CPrefsSection> m_pSoundThemes;   // the sound-theme manager
    std::unique_ptr<CPrefsSection> m_pEditorToolbar; // button set of toolbar 1001
    std::unique_ptr<CPrefsSection> m_pServerNotices; // store of update-server notices
};

// The engine's part of the process-wide preferences, stored as one key=value
// file. Subsystems read and write the public members directly, on the
// user-interface thread only; the members are named after their keys.
class CPrefsBase
{
public:
    enum DateKind
    {
        DateStart = 0,
        DateLastKey = 1,
        DateLastMouse = 2,
        DateLastBackup = 3
    };

    static const int kMaxRecentFiles = 16;
    static const int kMaxRecentFonts = 7;
    static const int kPlacementBytes = 44;

    virtual ~CPrefsBase();

    CPrefsBase(const CPrefsBase&) = delete;
    CPrefsBase& operator=(const CPrefsBase&) = delete;

    // Reads the preferences file once at start-up, or resets when there is none.
    void Load();
    // Writes a complete new file; on failure once more at a numbered name.
    // True when a file was written.
    bool Save();
    void ResetToDefaults();
    bool IsLoaded() const { return m_bLoaded; }

    void SetWindowPlacement(LPCWSTR pszName, const WINDOWPLACEMENT& placement);
    // False (and a zeroed record) when no entry has the name. With
    // bRestoreMinimized a minimized show command comes back as SW_SHOWNORMAL.
    bool GetWindowPlacement(LPCWSTR pszName, WINDOWPLACEMENT& placement, bool bRestoreMinimized) const;
    int FindWindowPlacement(LPCWSTR pszName) const;

    // bOpenType: the folder of open dialogs, else of save dialogs.
    void SetLastAccessedFolder(const CString& strPath, bool bOpenType);
    CString GetLastAccessedFolder(bool bOpenType) const;

    // Kinds 1 to 3 become the current local time; others are ignored.
    void StampDate(int nKind);
    // Kinds 0 to 3; any other kind gives 0 with status valid.
    COleDateTime GetDate(int nKind) const;

    void SetDefaultPhoneDialer(int nDialer) { m_nDefaultPhoneDialer = nDialer; }
    int GetDefaultPhoneDialer() const { return m_nDefaultPhoneDialer; }

    // Most recent first; an equal entry moves to the front.
    void AddToMruList(const CString& strPath);
    void AddToRecentFonts(const CString& strFontName);

    // Rebuilds the default editor font from the font name and size members.
    void BuildDefaultPrefsLogFont();
    const LOGFONTW* GetDefaultPrefsLogFont() const { return &m_defaultPrefsLogFont; }

    CPrefsSection* GetSoundThemes() const { return m_pSoundThemes.get(); }
    CPrefsSection* GetEditorToolbarPrefs() const { return m_pEditorToolbar.get(); }
    CPrefsSection* GetServerNotices() const { return m_pServerNotices.get(); }

    // Single values.
    CString m_strSkinThemeName;
    CString m_strLanguagePath;
    CString m_strSoundPath;
    CString m_strLastAccessedFileSavePath; // folder of open dialogs (sic)
    CString m_strLastAccessedFileOpenPath; // folder of save dialogs (sic)
    CString m_strAppVerToIgnoreOnCheckingUpdates;
    bool m_bEnableDragAndDropInTreeOnlyWhenShiftOrCtrlPressed = false;
    CWindowPlacementArray m_windowPlacements;

    // System tray group.
    bool m_bSysTrayShow = false;
    bool m_bSysTrayMin = false;
    bool m_bSysTrayClose = false;
    bool m_bSysTrayRightClkOnly = false;
    bool m_bAlwaysOnTop = false;

    // Find and replace group.
    bool m_bFindReplDlgMatchCase = false;
    CString m_strFindReplDlgFindLine;
    CStringArray m_findReplDlgFindHistory;
    CString m_strFindReplDlgReplaceLine;
    CStringArray m_findReplDlgReplaceHistory;

    // Printing group.
    UINT m_nPrintingPrintColumnsNum = 0;
    UINT m_nPrintingPrintScaleRationPercents = 0;
    bool m_bPrintingPrintOnlyCaptions = false;
    bool m_bPrintingPrintOnlyFiltered = false;
    bool m_bPrintingPrintOnlyVisible = false;
    bool m_bPrintingPrintCaptions = false;
    bool m_bPrintingPrintPageFooters = false;
    CString m_strPrintingLastUsedPrinterName;
    CByteBuffer m_printingLastUsedPrinterSettings;

    CStringArray m_recentlyOpenedFiles; // at most 16
    CStringArray m_recentlyUsedFonts;   // at most 7

    // Editor defaults group.
    CString m_strDefaultPrefsFontName;
    int m_nDefaultPrefsFontSize = 0;
    COLORREF m_crDefaultPrefsFontColor = 0;
    int m_nRichTextSpacesNumInSingleTabChar = 0;
    bool m_bUndoRedoEnableSavingHistoryOnSwithingNotes = false;
    int m_nUndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes = 0;
    int m_nUndoRedoMinStepsPerDoc = 0;
    int m_nUndoRedoMaxStepsPerDoc = 0;
    int m_nUndoRedoMaxSizeInMbForEditedDoc = 0;
    int m_nUndoRedoMaxSizeInMbForSavedDoc = 0;
    int m_nUndoRedoMaxSizeInMbForAllSavedDocs = 0;
    CString m_strRichTextBulletCharacter;
    CStringArray m_falsePositiveURLs; // sorted
    int m_nDefaultDateStampFormat = 0;
    int m_nDefaultTimeStampFormat = 0;
    bool m_bRichTextStampDateTimeForEachNewLine = false;
    CString m_strRichTextHorizontalLineText;
    bool m_bRichTextPasteSourcePageURL = false;
    bool m_bRichTextAnimatedCursorHighlightingEffect = false;
    CString m_strLastUsedSpellDictionary;
    CString m_strInternetSearchProviderName;
    CString m_strInternetSearchProviderQueryPattern;

    // View group.
    bool m_bViewShowStatusBar = false;
    bool m_bViewShowMainToolBar = false;
    bool m_bViewShowTextEditorToolBar = false;
    int m_nViewInterfaceScalingPercents = 0; // 0 automatic, else 50 to 800

    // Usage counters group.
    UINT m_nAIDCounter = 0;
    UINT m_nNCounter = 0;
    UINT m_nFCounter = 0;
    UINT m_nS1Counter = 0;
    UINT m_nS2Counter = 0;
    UINT m_nLastAID = 0;
    double m_dLastCheckForUpdatesDateTime = 0.0; // OLE date

    int m_nDefaultPhoneDialer = 0; // 0 or 1

protected:
    // Registers the host's file names and takes over the sections; the
    // global pointer is set.
    explicit CPrefsBase(CPrefsParts parts);

    virtual void LoadProductPrefs(const CConfigFile& file) = 0;
    virtual void SaveProductPrefs(CConfigFile& file) = 0;
    virtual void SetProductDefaults() = 0;

    // Defaults that only the layers above the core can compute.
    virtual CString MakeDefaultSkinName() = 0;
    virtual CString MakeDefaultSoundFolder() = 0;
    virtual CString MakeDefaultFontName() = 0;
    // Sets lf to the given face and size (points) for the editor's default font.
    virtual void MakeDefaultLogFont(LOGFONTW& lf, const CString& strFaceName, int nPointSize) = 0;
    virtual void GetBuiltInSearchProvider(CString& strName, CString& strQueryPattern) = 0;
    // The writer of the preferences file.
    virtual std::unique_ptr<CConfigFileSaver> MakeSaver() const;

private:
    void LoadFromFile(const CConfigFile& file);
    void LoadSingleValues(const CConfigFile& file);
    void SaveToFile(CConfigFile& file);
    bool WriteFile(CConfigFile& file);
    bool WriteAtNumberedName(CConfigFile& file, CConfigFileSaver& saver);
    void ResetSingleValues();

    void LoadSysTray(const CConfigFile& file);
    void SaveSysTray(CConfigFile& file) const;
    void ResetSysTray();
    void LoadFindReplace(const CConfigFile& file);
    void SaveFindReplace(CConfigFile& file) const;
    void ResetFindReplace();
    void LoadPrinting(const CConfigFile& file);
    void SavePrinting(CConfigFile& file) const;
    void ResetPrinting();
    void LoadEditorDefaults(const CConfigFile& file);
    void LoadUndoLimits(const CConfigFile& file);
    void LoadSearchProvider(const CConfigFile& file);
    void SaveEditorDefaults(CConfigFile& file);
    void ClampEditorDefaults();
    void ResetEditorDefaults();
    void LoadView(const CConfigFile& file);
    void SaveView(CConfigFile& file) const;
    void ResetView();
    void LoadUsageCounters(const CConfigFile& file);
    void SaveUsageCounters(CConfigFile& file) const;
    void ResetUsageCounters();
    void LoadWindowPlacements(const CConfigFile& file);
    void SaveWindowPlacements(CConfigFile& file) const;

    bool m_bLoaded = false;
    COleDateTime m_dates[4];
    LOGFONTW m_defaultPrefsLogFont = {};
    std::unique_ptr<CPrefsSection> m_pSoundThemes;
    std::unique_ptr<CPrefsSection> m_pEditorToolbar;
    std::unique_ptr<CPrefsSection> m_pServerNotices;
    // The file as last loaded or saved; its values stand in for refused ones.
    std::unique_ptr<CConfigFile> m_pStoredFile;
};

// The process's preferences object, null before start-up and after shut-down.
CPrefsBase* GetPrefs();

// Language module description for the user's default language.
CString GetDefaultLanguageDescription();
// A new identifier of this installation for the update server's statistics.
UINT NewRandomAid();

// Recent-list helpers: loads the keys strPrefix0.. in order (gaps close up),
// saves all nMax keys (empty texts past the list's end).
void LoadRecentList(const CConfigFile& file, LPCWSTR pszPrefix, int nMax, CStringArray& list);
void SaveRecentList(CConfigFile& file, LPCWSTR pszPrefix, int nMax, const CStringArray& list);
// Removes the first equal entry, inserts at the front and cuts to nMax.
void AddToRecentList(CStringArray& list, const CString& strEntry, int nMax);
