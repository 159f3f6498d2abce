/*
 * Holds the product's own settings on top of the shared preferences base: it reads them from the
 * configuration file, writes them back and resets them to defaults. Loading and saving each run
 * through the same three groups under the same key names, so a new setting needs a line in its
 * Load method, its Save method and SetProductDefaults. Loading also brings the Windows autostart
 * entry into line with the loaded flag. Exceptions in these passes are logged and go no further.
 * Backup folder lookup and the registry work for autostart are here too.
 */
#include "app/core/Prefs.h"

#include "Shared/core/Clock.h"
#include "Shared/core/ConfigFile.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Logger.h"
#include "Shared/core/RegistryKey.h"
#include "Shared/themes/PrefsThemeDefaults.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/SoundManager.h"

#include <utility>

namespace
{
const UINT kAlarmGrowBytes = 1024;
// These two ids must match the ones CMainAppConnector::GetDefaultToolbarButtons answers to, since
// it returns false for others.
const int kMainToolbar = 1000;
const int kEditorToolbar = 1001;
const double kDefaultTreeWidth = 23.608;
const UINT kDefaultCardWidth = 200;
const UINT kDefaultCardHeight = 220;
// There are two starting values for the backup interval: 320 when a loaded file lacks the key, and
// 480 after SetProductDefaults. They are not interchangeable.
const UINT kMissingBackupInterval = 320;
const UINT kResetBackupInterval = 480;
const wchar_t kDefaultBreakMarker[] = L"=-=";
const wchar_t kAutostartKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Used both to write and to delete the autostart entry; after a rename, entries under the old name
// would no longer be removed.
const wchar_t kAutostartValue[] = L"Quillmarsh";
const wchar_t kBackupSubFolder[] = L"Quillmarsh - Backups\\";
const wchar_t kDefaultDataFileName[] = L"Quillmarsh Documents.ddb";

// Runs while the CPrefs base is being constructed, before any CPrefs member exists, which is why
// it is a free function that works only on its argument. It takes ownership of the server notices
// section and passes it on.
CPrefsParts MakeEngineParts(std::unique_ptr<CPrefsSection> pServerNotices)
{
    CPrefsParts parts;
    parts.m_names.m_strFileName = L"Quillmarsh.cnfg";
    parts.m_names.m_strLegacyFileName = L"Quillmarsh.ini";
    parts.m_names.m_strRegistryKey = L"Software\\Tarvessa\\Prefs";
    parts.m_pSoundThemes = std::make_unique<CSoundManager>();
    parts.m_pEditorToolbar = std::make_unique<CToolbarPrefs>(kEditorToolbar);
    parts.m_pServerNotices = std::move(pServerNotices);
    return parts;
}

// The value, or the default when the key is missing or the value empty.
CString ReadNonEmpty(const CConfigFile& file, LPCWSTR pszKey, const CString& strDefault)
{
    CString strValue;
    // An emptied value therefore does not survive a reload: a break marker saved as empty text
    // comes back as "=-=".
    if (!file.GetString(pszKey, strValue) || strValue.IsEmpty())
    {
        return strDefault;
    }
    return strValue;
}

void ReadAlarmFile(const CConfigFile& file, LPCWSTR pszKey, CMemFile& memFile)
{
    // Emptied first, so a missing key leaves no alarms from an earlier load behind.
    memFile.SetLength(0);
    file.GetBinary(pszKey, memFile);
}

CString DefaultDataFilePath()
{
    return GetAppDataFolder() + kDefaultDataFileName;
}

// Preferences written before the key existed count from now on, and so does
// a date in the future (a clock set back), which would otherwise hold back
// what waits for days since the first start.
double ReadFirstStartDate(const CConfigFile& file)
{
    // Read once, so the date compared against is also the one returned.
    double dNow = ClockNow().m_dt;
    double dDate = 0.0;
    // The test is written as "not greater than zero" so that a value that is not a number is also
    // refused. With now at 45000.5, a stored 44990.0 is kept, while 45010.0 gives 45000.5.
    if (!file.GetDouble(L"FirstStartDateTime", dDate) || !(dDate > 0.0) || dDate > dNow)
    {
        return dNow;
    }
    return dDate;
}
} // namespace

// Only the server notices pointer is moved out of the parts for the base class, so the search
// provider strings can still be read for the members initialized after it.
CPrefs::CPrefs(CProductPrefsParts parts)
    : CPrefsBase(MakeEngineParts(std::move(parts.m_pServerNotices))), m_mainToolbarPrefs(kMainToolbar),
      m_alarmsSnoozed(kAlarmGrowBytes), m_alarmsDismissed(kAlarmGrowBytes),
      m_strSearchProviderName(parts.m_strSearchProviderName),
      m_strSearchProviderPattern(parts.m_strSearchProviderPattern)
{
}

CPrefs::~CPrefs() = default;

CPrefs* GetAppPrefs()
{
    // The cast is unchecked: the shared preferences object must really be a CPrefs. A null pointer
    // stays null.
    return static_cast<CPrefs*>(GetPrefs());
}

// The autostart step comes last because it needs the flags read by LoadWindowAndStartup. If a
// group throws, the groups after it keep their earlier values and the registry is not touched.
void CPrefs::LoadProductPrefs(const CConfigFile& file)
{
    try
    {
        LoadFilesAndSearch(file);
        LoadWindowAndStartup(file);
        LoadSavingAndTools(file);
        // While the first launch wizard is still due, the autostart entry is left as it is.
        // Afterwards each load rewrites or removes it, so the entry also follows a program file
        // that has moved.
        if (!m_bStartupShowFirstLaunchWizard)
        {
            SetAutostartRegistry(m_bStartupRunWithOSStart);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on loading project-specific preferences");
    }
}

void CPrefs::LoadFilesAndSearch(const CConfigFile& file)
{
    m_strRecentFilePath = ReadNonEmpty(file, L"RecentFilePath", DefaultDataFilePath());
    m_strImportingDocBreakMarkerStr = ReadNonEmpty(file, L"ImportingDocBreakMarkerStr", kDefaultBreakMarker);
    m_strExportingDocBreakMarkerStr = ReadNonEmpty(file, L"ExportingDocBreakMarkerStr", kDefaultBreakMarker);
    // Unlike the path and markers above, the search text may be empty. Clearing it first keeps a
    // missing key from leaving old text in place.
    m_strGlobalSrchText.Empty();
    file.GetString(L"GlobalSrchText", m_strGlobalSrchText);
    file.GetStringArray(L"GlobalSrchOld", m_globalSrchOld);
    m_bGlobalSrchMatchCase = ReadConfigBool(file, L"GlobalSrchMatchCase", false);
    m_bGlobalSrchWholeWords = ReadConfigBool(file, L"GlobalSrchWholeWords", false);
    m_bGlobalSrchBool = ReadConfigBool(file, L"GlobalSrchBool", false);
}

void CPrefs::LoadWindowAndStartup(const CConfigFile& file)
{
    m_dMainWndTreeWidth = kDefaultTreeWidth;
    file.GetDouble(L"MainWndTreeWidth", m_dMainWndTreeWidth);
    // Written as a negated range so that a value that is not a number fails too. For example, 2.5
    // falls back to 23.608, while 97.0 is still accepted.
    if (!(m_dMainWndTreeWidth >= 3.0 && m_dMainWndTreeWidth <= 97.0))
    {
        m_dMainWndTreeWidth = kDefaultTreeWidth;
    }
    m_mainToolbarPrefs.Load(file);
    UINT nWidth = 0;
    UINT nHeight = 0;
    bool bCardSize = file.GetUInt(L"FolderListCardWidth", nWidth);
    // The height is read before the && so that both keys are always tried. The size is used only
    // as a pair: a saved width of 300 without a height gives 200 by 220, not 300 by 220.
    bCardSize = file.GetUInt(L"FolderListCardHeight", nHeight) && bCardSize;
    m_nFolderListCardWidth = bCardSize ? nWidth : kDefaultCardWidth;
    m_nFolderListCardHeight = bCardSize ? nHeight : kDefaultCardHeight;
    // With no key in the file, a portable copy does not start with Windows, and an installed one
    // does.
    m_bStartupRunWithOSStart = ReadConfigBool(file, L"StartupRunWithOSStart", !IsPortableMode());
    m_bStartupHideWhenRunWithOSStart = ReadConfigBool(file, L"StartupHideWhenRunWithOSStart", true);
    m_bStartupShowFirstLaunchWizard = ReadConfigBool(file, L"StartupShowFirstLaunchWizard", true);
    m_bInternetCheckForAutoUpdate = ReadConfigBool(file, L"InternetCheckForAutoUpdate", true);
    m_bInternetIncludeBetaWhenCheck = ReadConfigBool(file, L"InternetIncludeBetaWhenCheck", true);
    m_dFirstStartDateTime = ReadFirstStartDate(file);
}

void CPrefs::LoadSavingAndTools(const CConfigFile& file)
{
    m_bOtherPrefsAutoSaveData = ReadConfigBool(file, L"OtherPrefsAutoSaveData", true);
    m_nOtherPrefsAutoSaveMinutes = ReadConfigUInt(file, L"OtherPrefsAutoSaveMinutes", 3);
    m_bPromptOnSavingChanges = ReadConfigBool(file, L"PromptOnSavingChanges", false);
    m_bBackupPrefsEnableAutobackup = ReadConfigBool(file, L"BackupPrefsEnableAutobackup", !IsPortableMode());
    m_bBackupPrefsBackupOnExit = ReadConfigBool(file, L"BackupPrefsBackupOnExit", false);
    m_nBackupPrefsBackupInterval = ReadConfigUInt(file, L"BackupPrefsBackupInterval", kMissingBackupInterval);
    m_nBackupPrefsDelOldBackupDays = ReadConfigUInt(file, L"BackupPrefsDelOldBackupDays", 14);
    // Empty is a valid setting: GetBackupFolder then derives the folder from the data file's
    // location.
    m_strBackupPrefsBackupFolder.Empty();
    file.GetString(L"BackupPrefsBackupFolder", m_strBackupPrefsBackupFolder);
    m_nPwdGenPrefsPdwsNumTogenerate = ReadConfigUInt(file, L"PwdGenPrefsPdwsNumTogenerate", 1);
    m_nPwdGenPrefsPwdLen = ReadConfigUInt(file, L"PwdGenPrefsPwdLen", 10);
    m_bPwdGenPrefsAllowLowercase = ReadConfigBool(file, L"PwdGenPrefsAllowLowercase", true);
    m_bPwdGenPrefsAllowuppercase = ReadConfigBool(file, L"PwdGenPrefsAllowuppercase", true);
    m_bPwdGenPrefsAllowNumeric = ReadConfigBool(file, L"PwdGenPrefsAllowNumeric", true);
    m_bPwdGenPrefsAllowPucnt = ReadConfigBool(file, L"PwdGenPrefsAllowPucnt", false);
    m_bPwdGenPrefsNoSimilarChars = ReadConfigBool(file, L"PwdGenPrefsNoSimilarChars", false);
    ReadAlarmFile(file, L"AlarmsSnoozed", m_alarmsSnoozed);
    ReadAlarmFile(file, L"AlarmsDismissed", m_alarmsDismissed);
}

// If a group throws, the keys already added stay in the file object and the remaining ones are
// missing from it, so the next load uses defaults for those.
void CPrefs::SaveProductPrefs(CConfigFile& file)
{
    try
    {
        SaveFilesAndSearch(file);
        SaveWindowAndStartup(file);
        SaveSavingAndTools(file);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on saving project-specific preferences");
    }
}

void CPrefs::SaveFilesAndSearch(CConfigFile& file)
{
    file.AddString(L"RecentFilePath", m_strRecentFilePath);
    file.AddString(L"ImportingDocBreakMarkerStr", m_strImportingDocBreakMarkerStr);
    file.AddString(L"ExportingDocBreakMarkerStr", m_strExportingDocBreakMarkerStr);
    file.AddString(L"GlobalSrchText", m_strGlobalSrchText);
    file.AddStringArray(L"GlobalSrchOld", m_globalSrchOld);
    file.AddBool(L"GlobalSrchMatchCase", m_bGlobalSrchMatchCase);
    file.AddBool(L"GlobalSrchWholeWords", m_bGlobalSrchWholeWords);
    file.AddBool(L"GlobalSrchBool", m_bGlobalSrchBool);
}

void CPrefs::SaveWindowAndStartup(CConfigFile& file)
{
    file.AddDouble(L"MainWndTreeWidth", m_dMainWndTreeWidth);
    m_mainToolbarPrefs.Save(file);
    // Sizes and counts are written as signed integers but read back as unsigned, so they have to
    // stay within the range of int.
    file.AddInt(L"FolderListCardWidth", static_cast<int>(m_nFolderListCardWidth));
    file.AddInt(L"FolderListCardHeight", static_cast<int>(m_nFolderListCardHeight));
    file.AddBool(L"StartupRunWithOSStart", m_bStartupRunWithOSStart);
    file.AddBool(L"StartupHideWhenRunWithOSStart", m_bStartupHideWhenRunWithOSStart);
    file.AddBool(L"StartupShowFirstLaunchWizard", m_bStartupShowFirstLaunchWizard);
    file.AddBool(L"InternetCheckForAutoUpdate", m_bInternetCheckForAutoUpdate);
    file.AddBool(L"InternetIncludeBetaWhenCheck", m_bInternetIncludeBetaWhenCheck);
    // Saving this is what fixes the date: a load without the key takes the current time, and later
    // loads then find that stored value.
    file.AddDouble(L"FirstStartDateTime", m_dFirstStartDateTime);
}

void CPrefs::SaveSavingAndTools(CConfigFile& file)
{
    file.AddBool(L"OtherPrefsAutoSaveData", m_bOtherPrefsAutoSaveData);
    file.AddInt(L"OtherPrefsAutoSaveMinutes", static_cast<int>(m_nOtherPrefsAutoSaveMinutes));
    file.AddBool(L"PromptOnSavingChanges", m_bPromptOnSavingChanges);
    file.AddBool(L"BackupPrefsEnableAutobackup", m_bBackupPrefsEnableAutobackup);
    file.AddBool(L"BackupPrefsBackupOnExit", m_bBackupPrefsBackupOnExit);
    file.AddInt(L"BackupPrefsBackupInterval", static_cast<int>(m_nBackupPrefsBackupInterval));
    file.AddInt(L"BackupPrefsDelOldBackupDays", static_cast<int>(m_nBackupPrefsDelOldBackupDays));
    file.AddString(L"BackupPrefsBackupFolder", m_strBackupPrefsBackupFolder);
    file.AddInt(L"PwdGenPrefsPdwsNumTogenerate", static_cast<int>(m_nPwdGenPrefsPdwsNumTogenerate));
    file.AddInt(L"PwdGenPrefsPwdLen", static_cast<int>(m_nPwdGenPrefsPwdLen));
    file.AddBool(L"PwdGenPrefsAllowLowercase", m_bPwdGenPrefsAllowLowercase);
    file.AddBool(L"PwdGenPrefsAllowuppercase", m_bPwdGenPrefsAllowuppercase);
    file.AddBool(L"PwdGenPrefsAllowNumeric", m_bPwdGenPrefsAllowNumeric);
    file.AddBool(L"PwdGenPrefsAllowPucnt", m_bPwdGenPrefsAllowPucnt);
    file.AddBool(L"PwdGenPrefsNoSimilarChars", m_bPwdGenPrefsNoSimilarChars);
    file.AddBinary(L"AlarmsSnoozed", m_alarmsSnoozed);
    file.AddBinary(L"AlarmsDismissed", m_alarmsDismissed);
}

// The values repeat the fallbacks used in the Load methods and must be changed together with them;
// the backup interval is the one that differs.
void CPrefs::SetProductDefaults()
{
    try
    {
        m_strRecentFilePath = DefaultDataFilePath();
        m_strImportingDocBreakMarkerStr = kDefaultBreakMarker;
        m_strExportingDocBreakMarkerStr = kDefaultBreakMarker;
        m_bGlobalSrchMatchCase = false;
        m_bGlobalSrchWholeWords = false;
        m_bGlobalSrchBool = false;
        m_strGlobalSrchText.Empty();
        m_globalSrchOld.RemoveAll();
        m_dMainWndTreeWidth = kDefaultTreeWidth;
        m_mainToolbarPrefs.ResetToDefaults();
        m_nFolderListCardWidth = kDefaultCardWidth;
        m_nFolderListCardHeight = kDefaultCardHeight;
        // Only the flag changes here. The registry entry stays as it is until SetAutostartRegistry
        // is called.
        m_bStartupRunWithOSStart = !IsPortableMode();
        m_bStartupHideWhenRunWithOSStart = true;
        m_bStartupShowFirstLaunchWizard = true;
        m_bInternetCheckForAutoUpdate = true;
        m_bInternetIncludeBetaWhenCheck = true;
        // A reset starts the count of days since the first start again.
        m_dFirstStartDateTime = ClockNow().m_dt;
        m_bOtherPrefsAutoSaveData = true;
        m_nOtherPrefsAutoSaveMinutes = 3;
        m_bBackupPrefsEnableAutobackup = !IsPortableMode();
        m_bPromptOnSavingChanges = false;
        m_bBackupPrefsBackupOnExit = false;
        m_nBackupPrefsBackupInterval = kResetBackupInterval;
        m_nBackupPrefsDelOldBackupDays = 14;
        m_strBackupPrefsBackupFolder.Empty();
        m_nPwdGenPrefsPdwsNumTogenerate = 1;
        m_nPwdGenPrefsPwdLen = 10;
        m_bPwdGenPrefsAllowLowercase = true;
        m_bPwdGenPrefsAllowuppercase = true;
        m_bPwdGenPrefsAllowNumeric = true;
        m_bPwdGenPrefsAllowPucnt = false;
        m_bPwdGenPrefsNoSimilarChars = false;
        m_alarmsSnoozed.SetLength(0);
        m_alarmsDismissed.SetLength(0);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on reseting project-specific preferences");
    }
}

// A configured folder is used in either mode; bLegacy matters only when none is set. For
// C:\Docs\a.ddb the result is then "C:\Docs\Quillmarsh - Backups\", or "C:\Docs\" for legacy. A
// configured D:\Bak gives "D:\Bak\". The folder is not created here.
CString CPrefs::GetBackupFolder(const CString& strDataFilePath, bool bLegacy) const
{
    CString strFolder = m_strBackupPrefsBackupFolder;
    if (strFolder.IsEmpty())
    {
        strFolder = ExtractFolderPath(strDataFilePath);
        if (!bLegacy)
        {
            // Joined without a separator, so this relies on the extracted path ending in a
            // backslash.
            strFolder += kBackupSubFolder;
        }
    }
    // Protects the index below, which would be -1 for an empty string. An empty result stays empty
    // instead of becoming a lone backslash.
    if (!strFolder.IsEmpty())
    {
        wchar_t chLast = strFolder[strFolder.GetLength() - 1];
        if (chLast != L'\\' && chLast != L'/')
        {
            strFolder += L'\\';
        }
    }
    return strFolder;
}

CString CPrefs::MakeDefaultSkinName()
{
    return ::GetDefaultSkinName();
}

CString CPrefs::MakeDefaultSoundFolder()
{
    return GetDefaultResourceFolder(ResourceFolderSounds);
}

CString CPrefs::MakeDefaultFontName()
{
    return ::GetDefaultPrefsFontName();
}

void CPrefs::MakeDefaultLogFont(LOGFONTW& lf, const CString& strFaceName, int nPointSize)
{
    // Documents always carry the default quality (the document model's font quality).
    ::BuildDefaultPrefsLogFont(lf, strFaceName, nPointSize, DEFAULT_QUALITY);
}

void CPrefs::GetBuiltInSearchProvider(CString& strName, CString& strQueryPattern)
{
    // This pair comes from the constructor's parts and is not loaded, saved or reset with the
    // other settings.
    strName = m_strSearchProviderName;
    strQueryPattern = m_strSearchProviderPattern;
}

// Adds or removes the program's entry under the current user's Run key. Failures are only logged,
// so the caller gets no sign that the entry differs from the preference.
void SetAutostartRegistry(bool bRunWithOSStart)
{
    CRegistryKey key;
    if (!key.OpenCurrentUser(kAutostartKey, KEY_ALL_ACCESS))
    {
        LogPrintf(L"Error: Cannot open windows autorun registry key");
        return;
    }
    if (bRunWithOSStart)
    {
        // The quotes keep a path with spaces in one piece, as in "C:\My Apps\q.exe" -autostartup;
        // the switch sets such a start apart from one without it.
        CString strCommand = L"\"" + GetAppExePath() + L"\" -autostartup";
        if (!key.SetString(kAutostartValue, strCommand))
        {
            LogAssertion(L"Error: Cannot register autostartup registry entry", L"Prefs", 372);
        }
    }
    else
    {
        // The result is ignored, since deleting a value that is not there fails but leaves the
        // wanted state.
        RegDeleteValueW(key.GetHandle(), kAutostartValue);
    }
    key.Close();
}
