/*
 * Holds the preferences in memory and moves them to and from a configuration file, section by
 * section. Load fills the members and keeps the parsed file; Save builds a new file from the
 * members, gives it the kept one as carry-over source, writes it and on success keeps the new one
 * instead. If the usual path cannot be written, a second attempt goes to a numbered name. Sound
 * themes and server notices are optional parts, tested for null before use. Load, Save and
 * ResetToDefaults log the exceptions they catch and do not pass them on.
 */
#include "Shared/core/PrefsBase.h"

#include "Shared/core/Clock.h"
#include "Shared/core/ConfigFile.h"
#include "Shared/core/ConfigFileSaver.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Logger.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"

#include <ctime>
#include <utility>

namespace
{
// First value of the stored placement block. Loading ignores a block with another number, so raise
// it whenever the record layout changes.
const DWORD kPlacementFormatVersion = 1;
const UINT kArchiveGrowBytes = 1024;
const int kDateCount = 4;

// Placements are stored as raw bytes of the structure, so a different size would make existing
// records unreadable.
static_assert(sizeof(WINDOWPLACEMENT) == CPrefsBase::kPlacementBytes, "stored placement is the 44-byte record");

// The one instance; set and cleared on the user-interface thread.
CPrefsBase* g_pPrefs = nullptr;

// Now in local time; status invalid when a conversion fails.
COleDateTime CurrentLocalDate()
{
    return ClockNow();
}

// Used on loading to drop records with a wrong length field or with an empty or inverted normal
// rectangle, which would give a window no area.
bool IsValidPlacement(const WINDOWPLACEMENT& placement)
{
    const RECT& rc = placement.rcNormalPosition;
    return placement.length == CPrefsBase::kPlacementBytes && rc.left < rc.right && rc.top < rc.bottom;
}

// A set of language ids with equal spacing. A LANGID holds the primary language in its low 10 bits
// and the sublanguage above them, so a step of 0x0400 walks through the variants of one language:
// {0x0407, 5, 0x0400} covers 0x0407, 0x0807, 0x0C07, 0x1007 and 0x1407. A step of 1 joins
// neighbouring languages instead, as {0x0426, 3, 1} does for 0x0426 to 0x0428.
struct CLanguageRange
{
    LANGID m_first;
    int m_nCount; // ids m_first + n * m_step for n below m_nCount
    int m_nStep;
    LPCWSTR m_pszDescription;
};

// First match wins; see GetDefaultLanguageDescription.
const CLanguageRange g_languageTable[] = {
    {0x040C, 5, 0x0400, L"Fran\x00E7" L"ais (French)"},
    {0x0407, 5, 0x0400, L"Deutsch (German)"},
    {0x0410, 2, 0x0400, L"Italiano (Italian)"},
    {0x0416, 1, 0, L"Portugu\x00EAs Brasil (Brazilian Portuguese)"},
    {0x0816, 1, 0, L"Portugu\x00EAs (Portugal)"},
    {0x040A, 20, 0x0400, L"Espa\x00F1ol (Spanish)"},
    {0x0419, 1, 0, L"\x0420\x0443\x0441\x0441\x043A\x0438\x0439 (Russian)"},
    {0x0426, 3, 1, L"\x0420\x0443\x0441\x0441\x043A\x0438\x0439 (Russian)"},
    {0x0440, 1, 0, L"\x0420\x0443\x0441\x0441\x043A\x0438\x0439 (Russian)"},
    {0x0442, 2, 1, L"\x0420\x0443\x0441\x0441\x043A\x0438\x0439 (Russian)"},
    {0x0819, 1, 0, L"\x0420\x0443\x0441\x0441\x043A\x0438\x0439 (Russian)"},
    {0x0843, 1, 0, L"\x0420\x0443\x0441\x0441\x043A\x0438\x0439 (Russian)"},
    {0x0422, 1, 0, L"\x0423\x043A\x0440\x0430\x0457\x043D\x0441\x044C\x043A\x0430 (Ukrainian)"},
    {0x0402, 1, 0, L"\x0411\x044A\x043B\x0433\x0430\x0440\x0441\x043A\x0438 (Bulgarian)"},
    {0x041D, 1, 0, L"Svenska (Swedish)"},
    {0x040E, 1, 0, L"Magyar (Hungarian)"},
    {0x041F, 1, 0, L"Turkish"},
    {0x0404, 1, 0, L"\x7E41\x9AD4\x4E2D\x6587 (Traditional Chinese - Taiwan/Hong Kong)"},
    {0x0C04, 1, 0, L"\x7E41\x9AD4\x4E2D\x6587 (Traditional Chinese - Taiwan/Hong Kong)"},
    {0x1004, 2, 0x0400, L"\x7C21\x4F53\x4E2D\x6587 (Simplified Chinese - Taiwan/Hong Kong)"},
    {0x0804, 1, 0, L"\x7B80\x4F53\x4E2D\x6587 Mainland (Simplified Chinese - Mainland)"},
    {0x0412, 1, 0, L"\xD55C\xAD6D\xC5B4 (Korean)"},
    {0x0408, 1, 0, L"\x0395\x03BB\x03BB\x03B7\x03BD\x03B9\x03BA\x03AC (Greek)"},
    {0x0413, 2, 0x0400, L"Nederlandse (Dutch)"},
    {0x0405, 1, 0, L"\x010C" L"e\x0161tina (Czech)"},
    {0x0411, 1, 0, L"\x65E5\x672C\x8A9E (Japanese)"},
    {0x0415, 1, 0, L"Polski (Polish)"},
    {0x041A, 1, 0, L"Hrvatski (Croatian)"},
    {0x101A, 2, 0x0400, L"Hrvatski (Croatian)"},
    {0x045E, 1, 0, L"\x12A0\x121B\x122D\x129B (Amharic)"},
    {0x083C, 1, 0, L"English (UK/Eire)"},
    {0x1809, 1, 0, L"English (UK/Eire)"},
    {0x081A, 2, 0x0400, L"\x0421\x0440\x043F\x0441\x043A\x0438 (Serbian)"},
    {0x0424, 1, 0, L"Slovenski (Slovenian)"},
    {0x040D, 1, 0, L"Hebrew (\x05E2\x05D1\x05E8\x05D9\x05EA)"},
    {0x0401, 16, 0x0400, L"\x0627\x0644\x0639\x0631\x0628\x064A\x0629 (Arabic)"},
    {0x0439, 1, 0, L"\x0939\x093F\x0902\x0926\x0940 (Hindi)"},
};

bool MatchesRange(LANGID langId, const CLanguageRange& range)
{
    for (int n = 0; n < range.m_nCount; ++n)
    {
        if (langId == static_cast<LANGID>(range.m_first + n * range.m_nStep))
        {
            return true;
        }
    }
    return false;
}
} // namespace

// Takes ownership of the optional parts by moving them; either may be null. The dates from
// DateStart to DateLastMouse begin at the current time.
CPrefsBase::CPrefsBase(CPrefsParts parts)
    : m_pSoundThemes(std::move(parts.m_pSoundThemes)), m_pEditorToolbar(std::move(parts.m_pEditorToolbar)),
      m_pServerNotices(std::move(parts.m_pServerNotices))
{
    SetPrefsFileNames(parts.m_names);
    for (int i = DateStart; i <= DateLastMouse; ++i)
    {
        m_dates[i] = CurrentLocalDate();
    }
    // Day zero of the OLE calendar, since the current time would look like a backup just made.
    m_dates[DateLastBackup] = COleDateTime(0.0);
    g_pPrefs = this;
}

CPrefsBase::~CPrefsBase()
{
    // A later instance may have taken over the global pointer; its entry must survive the end of
    // this one.
    if (g_pPrefs == this)
    {
        g_pPrefs = nullptr;
    }
}

CPrefsBase* GetPrefs()
{
    return g_pPrefs;
}

// A file that does not load leads to the defaults. An exception midway is only logged: values read
// up to then stay, and m_bLoaded keeps its former value.
void CPrefsBase::Load()
{
    try
    {
        auto pFile = std::make_unique<CConfigFile>();
        CString strPath = GetConfigFilePath(true, false);
        LogPrintf(L"Loading preferences from file %s", strPath.GetString());
        if (pFile->Load(strPath))
        {
            LogPrintf(L"Init: Loading data [1]...");
            // Kept for the next Save, which uses it as carry-over source. The move leaves pFile
            // empty, so the values must be read through m_pStoredFile.
            m_pStoredFile = std::move(pFile);
            LoadFromFile(*m_pStoredFile);
            m_bLoaded = true;
        }
        else
        {
            ResetToDefaults();
        }
        LogPrintf(L"Info: Loading preferences complete");
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on loading major preferences");
    }
}

void CPrefsBase::LoadFromFile(const CConfigFile& file)
{
    LoadSingleValues(file);
    LoadSysTray(file);
    LoadFindReplace(file);
    LoadPrinting(file);
    LoadRecentList(file, L"RecentlyOpenedFile", kMaxRecentFiles, m_recentlyOpenedFiles);
    LoadRecentList(file, L"RecentlyUsedFont", kMaxRecentFonts, m_recentlyUsedFonts);
    LoadEditorDefaults(file);
    LoadView(file);
    LoadUsageCounters(file);
    if (m_pSoundThemes)
    {
        m_pSoundThemes->LoadSection(file);
    }
    int nDialer = 0;
    file.GetUInt(L"DefaultPhoneDialer", nDialer);
    // Only 0 and 1 are accepted; a missing or different number becomes 0.
    m_nDefaultPhoneDialer = (nDialer == 0 || nDialer == 1) ? nDialer : 0;
    LoadWindowPlacements(file);
    LoadProductPrefs(file);
    if (m_pServerNotices)
    {
        m_pServerNotices->LoadSection(file);
    }
}

// Defaults for the skin, sound folder and language are worked out only when the file does not
// supply the value.
void CPrefsBase::LoadSingleValues(const CConfigFile& file)
{
    if (!file.GetString(L"SkinThemeName", m_strSkinThemeName))
    {
        m_strSkinThemeName = MakeDefaultSkinName();
    }
    if (!file.GetString(L"SoundPath", m_strSoundPath))
    {
        m_strSoundPath = MakeDefaultSoundFolder();
    }
    if (!file.GetString(L"LanguagePath", m_strLanguagePath))
    {
        m_strLanguagePath = GetDefaultLanguageDescription();
    }
    m_strLastAccessedFileOpenPath = ReadConfigString(file, L"LastAccessedFileOpenPath");
    m_strLastAccessedFileSavePath = ReadConfigString(file, L"LastAccessedFileSavePath");
    m_strAppVerToIgnoreOnCheckingUpdates = ReadConfigString(file, L"AppVerToIgnoreOnCheckingUpdates");
    double dLastBackup = 0.0;
    // A backup date later than now, as after the clock was set back, is treated like a missing one
    // and becomes day zero.
    if (!file.GetDouble(L"BackupPrefsLastBackupDate", dLastBackup) || dLastBackup > CurrentLocalDate().m_dt)
    {
        dLastBackup = 0.0;
    }
    m_dates[DateLastBackup] = COleDateTime(dLastBackup);
    m_dates[DateLastBackup].SetStatus(COleDateTime::valid);
    // The default goes in first, because the result of GetBool is not checked.
    m_bEnableDragAndDropInTreeOnlyWhenShiftOrCtrlPressed = false;
    file.GetBool(L"EnableDragAndDropInTreeOnlyWhenShiftOrCtrlPressed",
                 m_bEnableDragAndDropInTreeOnlyWhenShiftOrCtrlPressed);
}

// Returns true only when the file was written. After a failure m_pStoredFile still holds the
// previous file, so a later attempt starts from the same carry-over source.
bool CPrefsBase::Save()
{
    bool bSaved = false;
    try
    {
        LogPrintf(L"Info: Saving prefs...");
        auto pFile = std::make_unique<CConfigFile>();
        pFile->SetFileNameForSave(GetConfigFilePath(false, false));
        // Null as long as no file has been loaded or saved.
        pFile->SetCarryOver(m_pStoredFile.get());
        SaveToFile(*pFile);
        bSaved = WriteFile(*pFile);
        if (bSaved)
        {
            // The assignment below destroys the old file, to which the new one still refers; the
            // link has to be cut first or it would dangle.
            pFile->SetCarryOver(nullptr);
            m_pStoredFile = std::move(pFile);
        }
        LogPrintf(L"  Saving prefs complete");
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on saving major preferences");
    }
    return bSaved;
}

// The keys must match those read by LoadFromFile and its helpers. A key renamed on one side only
// loses the user's setting at the next start.
void CPrefsBase::SaveToFile(CConfigFile& file)
{
    file.AddString(L"SkinThemeName", m_strSkinThemeName);
    file.AddString(L"SoundPath", m_strSoundPath);
    file.AddString(L"LanguagePath", m_strLanguagePath);
    file.AddString(L"LastAccessedFileOpenPath", m_strLastAccessedFileOpenPath);
    file.AddString(L"LastAccessedFileSavePath", m_strLastAccessedFileSavePath);
    file.AddString(L"AppVerToIgnoreOnCheckingUpdates", m_strAppVerToIgnoreOnCheckingUpdates);
    file.AddDouble(L"BackupPrefsLastBackupDate", m_dates[DateLastBackup].m_dt);
    file.AddBool(L"EnableDragAndDropInTreeOnlyWhenShiftOrCtrlPressed",
                 m_bEnableDragAndDropInTreeOnlyWhenShiftOrCtrlPressed);
    SaveSysTray(file);
    SaveFindReplace(file);
    SavePrinting(file);
    SaveRecentList(file, L"RecentlyOpenedFile", kMaxRecentFiles, m_recentlyOpenedFiles);
    SaveRecentList(file, L"RecentlyUsedFont", kMaxRecentFonts, m_recentlyUsedFonts);
    SaveEditorDefaults(file);
    SaveView(file);
    if (m_pServerNotices)
    {
        m_pServerNotices->SaveSection(file);
    }
    SaveUsageCounters(file);
    if (m_pSoundThemes)
    {
        m_pSoundThemes->SaveSection(file);
    }
    file.AddInt(L"DefaultPhoneDialer", m_nDefaultPhoneDialer);
    SaveWindowPlacements(file);
    SaveProductPrefs(file);
}

std::unique_ptr<CConfigFileSaver> CPrefsBase::MakeSaver() const
{
    return std::make_unique<CConfigFileSaver>();
}

bool CPrefsBase::WriteFile(CConfigFile& file)
{
    std::unique_ptr<CConfigFileSaver> pSaver = MakeSaver();
    // The numbered name is tried only after the usual path has failed, and with the same saver.
    if (pSaver->Save(file) || WriteAtNumberedName(file, *pSaver))
    {
        return true;
    }
    LogAssertion(L"ERROR: Cannot save settings file!", L"PrefsBase", 325);
    return false;
}

// A numbered name is kept (cached and in the registry) only when its save
// succeeds; otherwise the next start must still find the old file.
bool CPrefsBase::WriteAtNumberedName(CConfigFile& file, CConfigFileSaver& saver)
{
    const CString strOldPath = file.GetFileName();
    // Must be taken before the next call, which chooses a new path; the snapshot is what a failed
    // attempt is rolled back to.
    const CConfigPathSnapshot previous = TakeConfigPathSnapshot();
    const CString strNewPath = GetConfigFilePath(false, true);
    file.SetFileName(strNewPath);
    LogPrintf(L"Error: cannot save config to old file location, possibly due to file access permissions, "
              L"attempting to save it to %s",
              strNewPath.GetString());
    // Asked before saving, because afterwards a leftover of a failed save could not be told from a
    // file that was there already.
    const bool bExisted = FileExists(strNewPath);
    if (saver.Save(file))
    {
        return true;
    }
    RestoreConfigPathSnapshot(previous);
    // Deletes only what this attempt can have left behind. A file that existed before stays, and
    // so does the old path, compared without regard to letter case as Windows file names are.
    if (!bExisted && strNewPath.CompareNoCase(strOldPath) != 0)
    {
        DeleteFileW(strNewPath);
    }
    return false;
}

void CPrefsBase::ResetToDefaults()
{
    try
    {
        ResetSingleValues();
        ResetSysTray();
        ResetFindReplace();
        ResetPrinting();
        m_recentlyOpenedFiles.RemoveAll();
        m_recentlyUsedFonts.RemoveAll();
        ResetEditorDefaults();
        ResetView();
        ResetUsageCounters();
        if (m_pSoundThemes)
        {
            m_pSoundThemes->ResetSection();
        }
        m_windowPlacements.RemoveAll();
        m_nDefaultPhoneDialer = 0;
        SetProductDefaults();
        // Running on defaults counts as loaded too, but only once the resets above have finished
        // without an exception.
        m_bLoaded = true;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on reseting major preferences");
    }
}

void CPrefsBase::ResetSingleValues()
{
    m_strSkinThemeName = MakeDefaultSkinName();
    m_strSoundPath = MakeDefaultSoundFolder();
    m_strLanguagePath = GetDefaultLanguageDescription();
    m_strLastAccessedFileOpenPath.Empty();
    m_strLastAccessedFileSavePath.Empty();
    m_strAppVerToIgnoreOnCheckingUpdates.Empty();
    m_dates[DateLastBackup] = COleDateTime(0.0);
    m_dates[DateLastBackup].SetStatus(COleDateTime::valid);
    m_bEnableDragAndDropInTreeOnlyWhenShiftOrCtrlPressed = false;
}

// Reads the block written by SaveWindowPlacements: version, entry count, then a name and a raw
// 44-byte record per entry. The list is emptied first, so a missing block or another version
// leaves no placements.
void CPrefsBase::LoadWindowPlacements(const CConfigFile& file)
{
    m_windowPlacements.RemoveAll();
    try
    {
        CMemFile memFile(kArchiveGrowBytes);
        if (!file.GetBinary(L"WindowPlacements", memFile))
        {
            return;
        }
        // Reading has to begin at the first byte, wherever filling the memory file left the
        // position.
        memFile.SeekToBegin();
        CArchive ar(&memFile, CArchive::load);
        DWORD dwVersion = 0;
        ar >> dwVersion;
        if (dwVersion != kPlacementFormatVersion)
        {
            return;
        }
        DWORD dwCount = 0;
        ar >> dwCount;
        for (DWORD i = 0; i < dwCount; ++i)
        {
            CWindowPlacementEntry entry;
            ar >> entry.m_strName;
            // A short record means that the data ended before the stored count was reached. The
            // entries already read are dropped as well, just as after an exception.
            if (ar.Read(&entry.m_placement, kPlacementBytes) < static_cast<UINT>(kPlacementBytes))
            {
                LogPrintf(L"Error: Unable to serialize [load] window placements data (2)");
                m_windowPlacements.RemoveAll();
                return;
            }
            // An unusable record costs only its own entry: it was read in full, so the archive
            // stands at the next name.
            if (IsValidPlacement(entry.m_placement))
            {
                m_windowPlacements.Add(entry);
            }
        }
    }
    catch (...)
    {
        // Broken data: windows open at their default positions.
        m_windowPlacements.RemoveAll();
        LogPrintf(L"Error: Unable to serialize [load] window placements data");
    }
}

void CPrefsBase::SaveWindowPlacements(CConfigFile& file) const
{
    try
    {
        CMemFile memFile(kArchiveGrowBytes);
        {
            CArchive ar(&memFile, CArchive::store);
            ar << kPlacementFormatVersion;
            ar << static_cast<DWORD>(m_windowPlacements.GetSize());
            for (const CWindowPlacementEntry& entry : m_windowPlacements)
            {
                ar << entry.m_strName;
                ar.Write(&entry.m_placement, kPlacementBytes);
            }
            // The archive buffers its output, so it is closed before AddBinary takes the bytes
            // from memFile.
            ar.Close();
        }
        file.AddBinary(L"WindowPlacements", memFile);
    }
    catch (...)
    {
        LogPrintf(L"Error: Unable to serialize [save] window placements data");
    }
}

// Replaces the entry of that name or appends a new one, so names stay unique. The placement is not
// checked here; an unusable one is dropped when the file is next loaded.
void CPrefsBase::SetWindowPlacement(LPCWSTR pszName, const WINDOWPLACEMENT& placement)
{
    int nIndex = FindWindowPlacement(pszName);
    if (nIndex >= 0)
    {
        m_windowPlacements[nIndex].m_placement = placement;
        return;
    }
    CWindowPlacementEntry entry;
    entry.m_placement = placement;
    entry.m_strName = pszName;
    m_windowPlacements.Add(entry);
}

// For an unknown name placement is zeroed, its length field included, and the result is false.
bool CPrefsBase::GetWindowPlacement(LPCWSTR pszName, WINDOWPLACEMENT& placement, bool bRestoreMinimized) const
{
    int nIndex = FindWindowPlacement(pszName);
    if (nIndex < 0)
    {
        placement = WINDOWPLACEMENT{};
        return false;
    }
    placement = m_windowPlacements[nIndex].m_placement;
    // Changes only the caller's copy; the stored entry stays minimized.
    if (bRestoreMinimized && (placement.showCmd == SW_MINIMIZE || placement.showCmd == SW_SHOWMINIMIZED))
    {
        placement.showCmd = SW_SHOWNORMAL;
    }
    return true;
}

int CPrefsBase::FindWindowPlacement(LPCWSTR pszName) const
{
    for (int i = 0; i < static_cast<int>(m_windowPlacements.GetSize()); ++i)
    {
        // A null name counts as the empty one.
        if (m_windowPlacements[i].m_strName == (pszName != nullptr ? pszName : L""))
        {
            return i;
        }
    }
    return -1;
}

// True selects the save member and false the open member. GetLastAccessedFolder uses the same
// mapping, so the two must change together.
void CPrefsBase::SetLastAccessedFolder(const CString& strPath, bool bOpenType)
{
    CString& strFolder = bOpenType ? m_strLastAccessedFileSavePath : m_strLastAccessedFileOpenPath;
    strFolder = ExtractFolderPath(strPath);
}

// The other folder is considered only when the one asked for is empty. A remembered folder that
// fails the existence check leads straight to the application data folder.
CString CPrefsBase::GetLastAccessedFolder(bool bOpenType) const
{
    const CString& strAsked = bOpenType ? m_strLastAccessedFileSavePath : m_strLastAccessedFileOpenPath;
    const CString& strOther = bOpenType ? m_strLastAccessedFileOpenPath : m_strLastAccessedFileSavePath;
    const CString& strChosen = strAsked.IsEmpty() ? strOther : strAsked;
    if (!strChosen.IsEmpty() && FileExists(strChosen))
    {
        return strChosen;
    }
    return GetAppDataFolder();
}

// Kinds outside DateLastKey to DateLastBackup are ignored.
void CPrefsBase::StampDate(int nKind)
{
    if (nKind >= DateLastKey && nKind <= DateLastBackup)
    {
        m_dates[nKind] = CurrentLocalDate();
    }
}

COleDateTime CPrefsBase::GetDate(int nKind) const
{
    if (nKind >= 0 && nKind < kDateCount)
    {
        return m_dates[nKind];
    }
    // An unknown kind gets day zero marked valid, so the caller receives a usable date and no
    // error.
    COleDateTime none(0.0);
    none.SetStatus(COleDateTime::valid);
    return none;
}

void CPrefsBase::AddToMruList(const CString& strPath)
{
    AddToRecentList(m_recentlyOpenedFiles, strPath, kMaxRecentFiles);
}

void CPrefsBase::AddToRecentFonts(const CString& strFontName)
{
    AddToRecentList(m_recentlyUsedFonts, strFontName, kMaxRecentFonts);
}

void CPrefsBase::BuildDefaultPrefsLogFont()
{
    MakeDefaultLogFont(m_defaultPrefsLogFont, m_strDefaultPrefsFontName, m_nDefaultPrefsFontSize);
}

// Keys are the prefix followed by a number from 0, such as RecentlyUsedFont0. Missing and empty
// values are skipped, so later entries close the gap and the order is kept.
void LoadRecentList(const CConfigFile& file, LPCWSTR pszPrefix, int nMax, CStringArray& list)
{
    list.RemoveAll();
    for (int i = 0; i < nMax; ++i)
    {
        CString strKey;
        strKey.Format(L"%s%d", pszPrefix, i);
        CString strValue;
        if (file.GetString(strKey, strValue) && !strValue.IsEmpty())
        {
            list.Add(strValue);
        }
    }
}

// Writes all nMax keys, not just those in use. Slots past the end of the list get an empty text,
// which LoadRecentList skips, so a list that became shorter does not bring back old entries.
void SaveRecentList(CConfigFile& file, LPCWSTR pszPrefix, int nMax, const CStringArray& list)
{
    for (int i = 0; i < nMax; ++i)
    {
        CString strKey;
        strKey.Format(L"%s%d", pszPrefix, i);
        file.AddString(strKey, i < list.GetSize() ? list[i].GetString() : L"");
    }
}

// Keeps the newest entry first and free of duplicates: adding B to A, B, C gives B, A, C. Beyond
// nMax the oldest entry falls off. strEntry must not refer to an element of list, since RemoveAt
// would destroy it before it is inserted.
void AddToRecentList(CStringArray& list, const CString& strEntry, int nMax)
{
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
    {
        if (list[i] == strEntry)
        {
            list.RemoveAt(i);
            break;
        }
    }
    list.InsertAt(0, strEntry);
    if (list.GetSize() > nMax)
    {
        list.SetSize(nMax);
    }
}

// Goes by the user's regional language setting. An id found in no row, such as 0x0409 for US
// English, gets the English text.
CString GetDefaultLanguageDescription()
{
    const LANGID langId = GetUserDefaultLangID();
    for (const CLanguageRange& range : g_languageTable)
    {
        if (MatchesRange(langId, range))
        {
            return range.m_pszDescription;
        }
    }
    return L"English (Default)";
}

// Mixes the last error code, the tick count, the cursor position and the date by exclusive or.
// Nothing rules out zero or a repeated value, so a caller that needs a unique one must check.
UINT NewRandomAid()
{
    UINT nAid = GetLastError();
    nAid ^= GetTickCount();
    POINT pt = {};
    GetCursorPos(&pt);
    // The shift by 24 keeps only the low 8 bits of the mixed coordinates and puts them in the top
    // byte: x = 3 and y = 5 give 0x35, hence 0x35000000.
    nAid ^= ((static_cast<UINT>(pt.x) << 4) ^ static_cast<UINT>(pt.y)) << 24;
    const double dDays = CurrentLocalDate().m_dt - 37000.0;
    // Only whole days count, so this term changes once a day. The step through int keeps a date
    // before day 37000 defined, as converting a negative double straight to unsigned is not.
    nAid ^= static_cast<UINT>(static_cast<int>(dDays)) * 16000u;
    return nAid;
}
