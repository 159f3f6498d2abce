/*
 * Reads dictionary descriptions, picks one dictionary and keeps it open in Hunspell together with
 * the user's own words. A spelling question goes through EnsureReady, which fills the dictionary
 * list, settles the selected index and then creates the Hunspell object. The index ties the parts
 * together: it decides which dictionary files are opened, which word list is read and where added
 * words are saved. Changing the selection therefore drops both the Hunspell object and the word
 * list before loading the new pair. Exceptions in loading and in spelling calls end in the log, so
 * callers see only a plain result.
 */
#include "Shared/editor/spelling/SpellCheckerMgr.h"

#include "Shared/core/AppConnector.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/ReplacingFileWriter.h"
#include "Shared/core/SortedStrings.h"
#include "Shared/core/TextEncoding.h"
#include "Shared/framework/CException.h"
#include "Shared/framework/CFile.h"
#include "Shared/themes/ResourceFolders.h"

#include <hunspell/hunspell.h>

#include <algorithm>
#include <vector>

namespace
{
// A description whose signature value differs from this text is skipped by ParseDictionaryInfo.
const wchar_t kSignature[] = L"Tarvessa Version 1";
// Shared by GetLanguageNames and GetSelectedLanguageName, so the list entry and the selected name
// agree when there is no dictionary.
const wchar_t kNone[] = L"None";

bool FileExists(const CString& strPath)
{
    const DWORD dwAttributes = ::GetFileAttributesW(strPath);
    // A folder does not count as a file. This also rejects a description without a file name,
    // whose path is then just the dictionaries folder.
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Asks with the narrow path itself, because that is the form Hunspell receives. A conversion that
// lost characters shows up here as a missing file.
bool NarrowFileExists(const CStringA& strPath)
{
    const DWORD dwAttributes = ::GetFileAttributesA(strPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

CStringA ToAnsi(const CString& strText)
{
    // The length of -1 makes the count include the terminating zero, so 1 means an empty text and
    // 0 a failure. Both give an empty result.
    const int nBytes = ::WideCharToMultiByte(CP_ACP, 0, strText, -1, nullptr, 0, nullptr, nullptr);
    CStringA strAnsi;
    if (nBytes > 1)
    {
        ::WideCharToMultiByte(CP_ACP, 0, strText, -1, strAnsi.GetBuffer(nBytes), nBytes, nullptr, nullptr);
        strAnsi.ReleaseBuffer();
    }
    return strAnsi;
}

CString FromUtf8(const char* pszText)
{
    // Counts the terminating zero as in ToAnsi: "ab" gives 3, and 1 or 0 leaves the result empty.
    const int nChars = ::MultiByteToWideChar(CP_UTF8, 0, pszText, -1, nullptr, 0);
    CString strText;
    if (nChars > 1)
    {
        ::MultiByteToWideChar(CP_UTF8, 0, pszText, -1, strText.GetBuffer(nChars), nChars);
        strText.ReleaseBuffer();
    }
    return strText;
}

// The file name part of a description's value; a description names no
// folder of the user's data.
CString FileNamePart(const CString& strValue)
{
    // Without a separator both searches give -1, so the part starts at 0 and the whole value is
    // kept. "lists\my.txt" gives "my.txt".
    const int nSlash = std::max(strValue.ReverseFind(L'\\'), strValue.ReverseFind(L'/'));
    return strValue.Mid(nSlash + 1);
}

// The language modules' codes and the ISO 639-1 codes the dictionary files are named by.
const struct
{
    LPCWSTR pszModuleCode;
    LPCWSTR pszIsoCode;
} kModuleLanguages[] = {
    {L"en", L"en"},  {L"deu", L"de"}, {L"fra", L"fr"}, {L"spa", L"es"}, {L"ita", L"it"}, {L"por", L"pt"},
    {L"dut", L"nl"}, {L"dan", L"da"}, {L"swe", L"sv"}, {L"nor", L"nb"}, {L"pol", L"pl"}, {L"cse", L"cs"},
    {L"slo", L"sk"}, {L"slv", L"sl"}, {L"hrv", L"hr"}, {L"srb", L"sr"}, {L"bul", L"bg"}, {L"rus", L"ru"},
    {L"ukr", L"uk"}, {L"rum", L"ro"}, {L"hun", L"hu"}, {L"lav", L"lv"}, {L"gre", L"el"}, {L"tur", L"tr"},
    {L"ara", L"ar"}, {L"heb", L"he"}, {L"hin", L"hi"}, {L"ind", L"id"}, {L"jpn", L"ja"}, {L"kor", L"ko"},
    {L"cat", L"ca"}, {L"amh", L"am"}, {L"gle", L"ga"},
};

// Accepts either code of a table row, so "deu" and "de" both give "de". The codes are easy to mix
// up: "slo" is Slovak (sk) and "slv" Slovenian (sl). An unknown or empty code gives an empty
// string, which FindDictionary answers with -1.
CString IsoLanguageOfModule(const CString& strModuleCode)
{
    for (const auto& language : kModuleLanguages)
    {
        if (strModuleCode.CompareNoCase(language.pszIsoCode) == 0 ||
            strModuleCode.CompareNoCase(language.pszModuleCode) == 0)
        {
            return language.pszIsoCode;
        }
    }
    return CString();
}

// Language and region of a locale or dictionary name: "de-AT" and "de_AT"
// give "de" and "AT" (compared without regard to case).
void SplitLocale(const CString& strName, CString& strLanguage, CString& strRegion)
{
    int nSeparator = strName.FindOneOf(L"-_");
    strLanguage = nSeparator < 0 ? strName : strName.Left(nSeparator);
    strRegion = nSeparator < 0 ? CString() : strName.Mid(nSeparator + 1);
    // Cuts whatever follows the region: "de_DE-1996" first leaves "DE-1996", then "DE". A name
    // without a separator, such as "de", has an empty region.
    nSeparator = strRegion.FindOneOf(L"-_.");
    if (nSeparator >= 0)
    {
        strRegion = strRegion.Left(nSeparator);
    }
}

// The dictionary's locale name: its file name without the extension.
CString DictionaryLocale(const SpellDictionaryInfo& info)
{
    const int nSlash =
        std::max(info.m_strDictionaryPath.ReverseFind(L'\\'), info.m_strDictionaryPath.ReverseFind(L'/'));
    CString strName = info.m_strDictionaryPath.Mid(nSlash + 1);
    // Only the last dot ends the name, so "C:\Dict\de_DE.dic" gives "de_DE".
    const int nDot = strName.ReverseFind(L'.');
    return nDot < 0 ? strName : strName.Left(nDot);
}

// The first dictionary of the language, preferring the region; -1 when none.
int FindDictionary(const CArray<SpellDictionaryInfo, const SpellDictionaryInfo&>& dictionaries,
                   const CString& strLanguage, const CString& strRegion)
{
    int nFirst = -1;
    // An empty language ends the loop at once, so it cannot match a dictionary whose file name
    // yields no language.
    for (int i = 0; i < dictionaries.GetSize() && !strLanguage.IsEmpty(); ++i)
    {
        CString strDictionaryLanguage;
        CString strDictionaryRegion;
        SplitLocale(DictionaryLocale(dictionaries[i]), strDictionaryLanguage, strDictionaryRegion);
        if (strDictionaryLanguage.CompareNoCase(strLanguage) != 0)
        {
            continue;
        }
        // A region match wins immediately, even over an earlier dictionary of the language. With
        // de_AT and de_DE installed, "de" and "DE" give 1, while "de" without a region gives 0.
        if (!strRegion.IsEmpty() && strDictionaryRegion.CompareNoCase(strRegion) == 0)
        {
            return i;
        }
        nFirst = nFirst < 0 ? i : nFirst;
    }
    return nFirst;
}

// Lets callers append file names directly. An empty folder must stay empty, because the folder
// getters take that as the request for the default folder.
CString WithBackslash(const CString& strFolder)
{
    if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != L'\\')
    {
        return strFolder + L"\\";
    }
    return strFolder;
}
} // namespace

// An index of -1 means that no dictionary has been chosen yet, and a null Hunspell pointer that
// none is loaded. EnsureReady later acts on these two states.
CSpellCheckerMgr::CSpellCheckerMgr(const CString& strDictionariesFolder, const CString& strUserFolder)
    : m_strDictionariesFolder(WithBackslash(strDictionariesFolder)), m_strUserFolder(WithBackslash(strUserFolder)),
      m_nSelected(-1), m_pHunspell(nullptr)
{
}

// Custom words need no saving here, since AddWordToDictionary writes the list after each addition.
CSpellCheckerMgr::~CSpellCheckerMgr()
{
    if (m_pHunspell != nullptr)
    {
        Hunspell_destroy(m_pHunspell);
    }
}

CString CSpellCheckerMgr::GetDictionariesFolder() const
{
    return m_strDictionariesFolder.IsEmpty() ? GetResourceFolder(ResourceFolderDictionaries) : m_strDictionariesFolder;
}

CString CSpellCheckerMgr::GetUserFolder() const
{
    if (!m_strUserFolder.IsEmpty())
    {
        return m_strUserFolder;
    }
    CString strFolder;
    CAppConnector* pConnector = GetAppConnector();
    if (pConnector != nullptr)
    {
        pConnector->GetDataFolder(strFolder);
    }
    return WithBackslash(strFolder);
}

// The key is passed with its equals sign, as the value starts right behind it: "LanguageName=" in
// "LanguageName=German\r\n" gives "German".
CString CSpellCheckerMgr::GetInfoValue(const CString& strText, LPCWSTR pszKey)
{
    const int nKey = strText.Find(pszKey);
    if (nKey < 0)
    {
        return CString();
    }
    const int nStart = nKey + static_cast<int>(::wcslen(pszKey));
    const int nEnd = strText.Find(L'\r', nStart);
    return nEnd < 0 ? CString() : strText.Mid(nStart, nEnd - nStart);
}

void CSpellCheckerMgr::FindInstalledDictionaries()
{
    if (m_dictionaries.GetSize() > 0)
    {
        return;
    }
    LogPrintf(L"Starting search for dictionaries installed...");
    const CString strFolder = GetDictionariesFolder();
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW(strFolder + L"*.ini", &data);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            {
                AddDictionaryFromFile(strFolder + data.cFileName);
            }
        } while (::FindNextFileW(hFind, &data));
        if (!::FindClose(hFind))
        {
            LogAssertion(L"Warning: Cannot finalize dictionaries search properly", L"SpellCheckerMgr", 90);
        }
    }
    LogPrintf(L"Search for spelling dictionaries finished. %d dictionaries found.",
              static_cast<int>(m_dictionaries.GetSize()));
    // The automatic choice is made only while nothing is selected, so a later search cannot
    // override the user's selection.
    if (m_nSelected < 0 && m_dictionaries.GetSize() > 0)
    {
        const CLanguage* pLanguage = GetLanguage();
        const CString strModuleCode =
            pLanguage != nullptr && pLanguage->IsLoaded() ? pLanguage->GetLanguageCode() : CString();
        // Sets the index directly instead of calling SelectDictionary, so an automatic choice is
        // not stored in the preferences as if the user had made it.
        m_nSelected = ChooseDictionary(m_dictionaries, strModuleCode, GetUserLocaleName());
        const CPrefsBase* pPrefs = GetPrefs();
        if (pPrefs != nullptr && !pPrefs->m_strLastUsedSpellDictionary.IsEmpty())
        {
            // The remembered name takes precedence over the automatic choice. If no dictionary has
            // that name any more, the choice above stands. If it names another dictionary, this
            // call also loads Hunspell, and EnsureReady then finds the object present and does not
            // load again.
            SelectDictionary(pPrefs->m_strLastUsedSpellDictionary);
        }
    }
}

int CSpellCheckerMgr::ChooseDictionary(const CArray<SpellDictionaryInfo, const SpellDictionaryInfo&>& dictionaries,
                                       const CString& strModuleCode, const CString& strLocaleName)
{
    CString strLocaleLanguage;
    CString strLocaleRegion;
    SplitLocale(strLocaleName, strLocaleLanguage, strLocaleRegion);
    const CString strModuleLanguage = IsoLanguageOfModule(strModuleCode);
    // The locale's region says something only about the locale's own language. Module "deu" with
    // locale "de-AT" looks for German with region AT; module "fra" with the same locale takes the
    // first French dictionary.
    const CString strModuleRegion =
        strModuleLanguage.CompareNoCase(strLocaleLanguage) == 0 ? strLocaleRegion : CString();
    int nIndex = FindDictionary(dictionaries, strModuleLanguage, strModuleRegion);
    if (nIndex < 0)
    {
        nIndex = FindDictionary(dictionaries, strLocaleLanguage, strLocaleRegion);
    }
    // Turns "not found" (-1) into the first dictionary. The result is 0 for an empty list too, so
    // the caller must check the size before using it as an index.
    return std::max(nIndex, 0);
}

CString CSpellCheckerMgr::GetUserLocaleName()
{
    wchar_t szName[LOCALE_NAME_MAX_LENGTH] = {};
    if (::GetUserDefaultLocaleName(szName, LOCALE_NAME_MAX_LENGTH) > 0)
    {
        return szName;
    }
    // Without locale names: the ISO codes of the user's locale identifier.
    const LCID nLocale = ::GetUserDefaultLCID();
    wchar_t szLanguage[16] = {};
    wchar_t szRegion[16] = {};
    if (::GetLocaleInfoW(nLocale, LOCALE_SISO639LANGNAME, szLanguage, 16) <= 0)
    {
        return CString();
    }
    CString strName = szLanguage;
    // The region is optional: without it the result is the bare language, which SplitLocale
    // handles.
    if (::GetLocaleInfoW(nLocale, LOCALE_SISO3166CTRYNAME, szRegion, 16) > 0)
    {
        strName += L"-";
        strName += szRegion;
    }
    return strName;
}

// Contains the failure of a single description: whatever is thrown here is logged, and the search
// goes on with the next file.
void CSpellCheckerMgr::AddDictionaryFromFile(const CString& strPath)
{
    try
    {
        CFile file(strPath, CFile::modeRead | CFile::shareDenyWrite);
        const ULONGLONG nLength = file.GetLength();
        // The limit also keeps the length within the UINT that Read takes. The exception lands in
        // the general handler below, which logs the file as skipped.
        if (nLength > 16 * 1024 * 1024)
        {
            AfxThrowNotSupportedException();
        }
        // The file is taken as UTF-16. Two extra elements guarantee a whole terminating zero even
        // for an odd length: 7 bytes get 3 + 2 = 5 elements, and the last one stays untouched. The
        // CString built from the buffer relies on that zero.
        std::vector<wchar_t> text(static_cast<size_t>(nLength / 2 + 2), 0);
        if (file.Read(text.data(), static_cast<UINT>(nLength)) != nLength)
        {
            AfxThrowNotSupportedException();
        }
        ParseDictionaryInfo(strPath, CString(text.data()), GetDictionariesFolder());
    }
    catch (CFileException& e)
    {
        LogPrintf(L"Error: An error occurred on loading dictionary info %s (CFileException=%ld) [2].",
                  strPath.GetString(), static_cast<long>(e.m_cause));
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on dictionary info %s [2]", strPath.GetString());
    }
}

// Fills a complete entry first and adds it only after every check has passed, so each entry in the
// list had a name, the right signature and both files at the time of the search.
bool CSpellCheckerMgr::ParseDictionaryInfo(const CString& strPath, const CString& strText, const CString& strFolder)
{
    SpellDictionaryInfo info;
    info.m_strLanguageName = GetInfoValue(strText, L"LanguageName=");
    const CString strSignature = GetInfoValue(strText, L"DictionaryFormatSignature=");
    info.m_strDictionaryPath = strFolder + GetInfoValue(strText, L"FileNameDictionary=");
    info.m_strAffixPath = strFolder + GetInfoValue(strText, L"FileNameAffix=");
    CString strCustom = FileNamePart(GetInfoValue(strText, L"FileNameCustomDictionary="));
    if (strCustom.IsEmpty())
    {
        // Without a name of its own the list is named after the description.
        const CString strDescription = FileNamePart(strPath);
        // Removes the four characters of ".ini", the extension the search asks for: "de_DE.ini"
        // gives "de_DE.custom.txt".
        strCustom = strDescription.Left(strDescription.GetLength() - 4) + L".custom.txt";
    }
    // Both paths use the same file name. LoadCustomDictionary prefers the one in the user's
    // folder, and SaveCustomDictionary writes only that one.
    info.m_strCustomWordsPath = GetUserFolder() + strCustom;
    info.m_strLegacyCustomWordsPath = strFolder + strCustom;
    if (info.m_strLanguageName.IsEmpty())
    {
        LogPrintf(L"Error: Dictionary info file %s has no %s tag... Dictionary skipped.", strPath.GetString(),
                  L"LanguageName=");
        return false;
    }
    if (strSignature != kSignature)
    {
        LogPrintf(L"Error: Dictionary info file %s has wrong signature tag - %s instead of %s... Dictionary skipped.",
                  strPath.GetString(), strSignature.GetString(), kSignature);
        return false;
    }
    for (const CString* pFile : {&info.m_strDictionaryPath, &info.m_strAffixPath})
    {
        if (!FileExists(*pFile))
        {
            LogPrintf(L"Error: Dictionary file info file %s is misisng... Dictionary skipped.", pFile->GetString());
            return false;
        }
    }
    m_dictionaries.Add(info);
    LogPrintf(L"    Dictionary %s found.", info.m_strLanguageName.GetString());
    return true;
}

// The search must come first, because LoadHunspell opens the files of the dictionary the search
// has selected. Once both are done, further calls return quickly, so every spelling question can
// start here.
void CSpellCheckerMgr::EnsureReady()
{
    FindInstalledDictionaries();
    if (m_pHunspell == nullptr)
    {
        LoadHunspell();
    }
}

void CSpellCheckerMgr::GetLanguageNames(CStringArray& names) const
{
    for (int i = 0; i < m_dictionaries.GetSize(); ++i)
    {
        names.Add(m_dictionaries[i].m_strLanguageName);
    }
    // Tests the caller's array, not the dictionary list, so "None" is added only if the array also
    // arrived empty.
    if (names.GetSize() == 0)
    {
        names.Add(kNone);
    }
    // Sorts the whole array, so a position in it is not an index into the dictionaries. That is
    // why selection goes by name.
    SortStringArray(names, true);
}

CString CSpellCheckerMgr::GetSelectedLanguageName() const
{
    return IsSelectionValid() ? m_dictionaries[m_nSelected].m_strLanguageName : CString(kNone);
}

bool CSpellCheckerMgr::SelectDictionary(const CString& strLanguageName)
{
    for (int i = 0; i < m_dictionaries.GetSize(); ++i)
    {
        if (m_dictionaries[i].m_strLanguageName == strLanguageName)
        {
            // Selecting the current dictionary again returns early, which saves a reload and
            // leaves the preferences alone.
            if (i == m_nSelected)
            {
                return false;
            }
            // The index must change before LoadHunspell, which reads it to find the files and the
            // custom words.
            m_nSelected = i;
            CPrefsBase* pPrefs = GetPrefs();
            if (pPrefs != nullptr)
            {
                pPrefs->m_strLastUsedSpellDictionary = strLanguageName;
            }
            FreeHunspell();
            LoadHunspell();
            return true;
        }
    }
    return false;
}

// Tries the ANSI form first and checks that it still leads to a file, since characters outside the
// code page are lost in the conversion. The short name, usually plain ASCII, is the second attempt
// and is checked the same way, because a volume may keep no short names.
CStringA CSpellCheckerMgr::GetNarrowPath(const CString& strPath)
{
    const CStringA strAnsi = ToAnsi(strPath);
    if (NarrowFileExists(strAnsi))
    {
        return strAnsi;
    }
    wchar_t szShort[MAX_PATH] = {};
    const DWORD dwLength = ::GetShortPathNameW(strPath, szShort, MAX_PATH);
    // Zero is a failure, and a value of MAX_PATH or more is the size needed for a buffer that was
    // too small. In both cases the buffer holds no usable path.
    if (dwLength > 0 && dwLength < MAX_PATH)
    {
        const CStringA strShort = ToAnsi(szShort);
        if (NarrowFileExists(strShort))
        {
            return strShort;
        }
    }
    return CStringA();
}

void CSpellCheckerMgr::LoadHunspell()
{
    try
    {
        FreeHunspell();
        if (!IsSelectionValid())
        {
            m_nSelected = 0;
        }
        CStringA strDictionary;
        CStringA strAffix;
        if (IsSelectionValid())
        {
            strDictionary = GetNarrowPath(m_dictionaries[m_nSelected].m_strDictionaryPath);
            strAffix = GetNarrowPath(m_dictionaries[m_nSelected].m_strAffixPath);
            // The two files belong together, so if one has no usable path neither is passed on.
            if (strDictionary.IsEmpty() || strAffix.IsEmpty())
            {
                strDictionary.Empty();
                strAffix.Empty();
            }
        }
        // Hunspell takes the affix file before the dictionary file.
        m_pHunspell = Hunspell_create(strAffix, strDictionary);
        // Has to follow the creation, as the custom words are added to the new object.
        LoadCustomDictionary();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on Spell Checker initialization");
    }
}

void CSpellCheckerMgr::FreeHunspell()
{
    try
    {
        if (m_pHunspell != nullptr)
        {
            Hunspell_destroy(m_pHunspell);
        }
        m_pHunspell = nullptr;
        // The words belong to the dictionary being released. Left in place, they would be saved
        // into the next dictionary's list.
        m_customWords.RemoveAll();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on Spell Checker un-initialization");
    }
}

void CSpellCheckerMgr::LoadCustomDictionary()
{
    m_customWords.RemoveAll();
    if (!IsSelectionValid())
    {
        return;
    }
    const SpellDictionaryInfo& info = m_dictionaries[m_nSelected];
    // A list from before the user's data folder held it is still read.
    const CString& strPath =
        FileExists(info.m_strCustomWordsPath) ? info.m_strCustomWordsPath : info.m_strLegacyCustomWordsPath;
    // Having neither list is the normal state before the first word is added, so nothing is
    // logged.
    if (!FileExists(strPath))
    {
        return;
    }
    try
    {
        if (!ReadCustomWords(strPath))
        {
            LogPrintf(L"Error: An error happened on loading custom dictionary %s - cannot read file content",
                      strPath.GetString());
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on loading custom dictionary %s", strPath.GetString());
    }
}

// Reads a UTF-16 list with one word per line, keeps the words in m_customWords for the next save
// and hands them to Hunspell. False means the file is too large or was not read completely; CFile
// errors reach the caller as exceptions.
bool CSpellCheckerMgr::ReadCustomWords(const CString& strPath)
{
    CFile file(strPath, CFile::modeRead | CFile::shareDenyWrite);
    const ULONGLONG nLength = file.GetLength();
    if (nLength > 64 * 1024 * 1024)
    {
        return false;
    }
    std::vector<wchar_t> text(static_cast<size_t>(nLength / 2 + 1), 0);
    if (file.Read(text.data(), static_cast<UINT>(nLength)) != nLength)
    {
        return false;
    }
    // The explicit length drops an odd last byte: 7 bytes give 3 characters.
    CString strText(text.data(), static_cast<int>(nLength / 2));
    if (!strText.IsEmpty() && strText[0] == 0xFEFF)
    {
        strText.Delete(0); // a byte-order mark from a text editor is not part of the first word
    }
    int nStart = 0;
    for (;;)
    {
        // For "ab\r\ncd" the first pass finds 2, adds "ab" and moves on to 4. The second finds no
        // line end, adds the rest, "cd", and stops.
        const int nEnd = strText.Find(L"\r\n", nStart);
        m_customWords.Add(strText.Mid(nStart, (nEnd < 0 ? strText.GetLength() : nEnd) - nStart));
        if (nEnd < 0)
        {
            break;
        }
        nStart = nEnd + 2;
    }
    for (int i = 0; i < m_customWords.GetSize() && m_pHunspell != nullptr; ++i)
    {
        Hunspell_add(m_pHunspell, WideToUtf8(m_customWords[i]));
    }
    return true;
}

// Rewrites the complete list from m_customWords. It goes to the user's folder even if the words
// were read from the older place, so the first added word moves the list there.
void CSpellCheckerMgr::SaveCustomDictionary()
{
    if (!IsSelectionValid())
    {
        return;
    }
    const CString& strPath = m_dictionaries[m_nSelected].m_strCustomWordsPath;
    try
    {
        CString strText;
        for (int i = 0; i < m_customWords.GetSize(); ++i)
        {
            // Puts the separator between words only, so the text gets no line end after the last
            // word. The empty entry that an empty file leaves at the front disappears here.
            if (!strText.IsEmpty())
            {
                strText += L"\r\n";
            }
            strText += m_customWords[i];
        }
        // A failed write (a full disk, a locked file) leaves the old list.
        CReplacingFileWriter defaultWriter;
        CReplacingFileWriter& writer = m_pWriter != nullptr ? *m_pWriter : defaultWriter;
        // The size is in bytes, two per character, without the terminating zero.
        if (writer.Write(strPath, reinterpret_cast<const BYTE*>(strText.GetString()),
                         static_cast<UINT>(strText.GetLength() * sizeof(wchar_t))))
        {
            return;
        }
    }
    catch (...)
    {
    }
    // Reached after an exception and after a write that reported failure, since success has
    // already returned.
    LogPrintf(L"Error: General exception caught on saving custom dictionary %s", strPath.GetString());
}

// The two failure cases differ: without a Hunspell object the word passes, while an exception
// during the check reports it as wrong.
int CSpellCheckerMgr::IsWordCorrect(const CString& strWord)
{
    EnsureReady();
    if (m_pHunspell == nullptr)
    {
        return 1;
    }
    try
    {
        return Hunspell_spell(m_pHunspell, WideToUtf8(strWord));
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on checking word spelling");
        return 0;
    }
}

void CSpellCheckerMgr::GetSuggestions(const CString& strWord, CStringArray& suggestions)
{
    EnsureReady();
    if (m_pHunspell == nullptr)
    {
        return;
    }
    try
    {
        char** ppList = nullptr;
        const int nCount = Hunspell_suggest(m_pHunspell, &ppList, WideToUtf8(strWord));
        for (int i = 0; i < nCount; ++i)
        {
            // Each suggestion is copied into the caller's array, after what it already holds,
            // because Hunspell's own list is released right after the loop.
            suggestions.Add(FromUtf8(ppList[i]));
        }
        Hunspell_free_list(m_pHunspell, &ppList, nCount);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on building word spelling suggestion list");
    }
}

void CSpellCheckerMgr::AddWordToDictionary(const CString& strWord)
{
    EnsureReady();
    if (m_pHunspell == nullptr)
    {
        return;
    }
    try
    {
        // Hunspell learns the word first, so it is accepted from now on even if saving fails. It
        // must be in m_customWords before the save, which writes only that array.
        Hunspell_add(m_pHunspell, WideToUtf8(strWord));
        m_customWords.Add(strWord);
        SaveCustomDictionary();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on adding word to the dictionary");
    }
}

namespace
{
// Null means that GetSpellCheckerMgr answers with its own static manager.
CSpellCheckerMgr* g_pManagerInPlace = nullptr;
} // namespace

CSpellCheckerMgr& GetSpellCheckerMgr()
{
    if (g_pManagerInPlace != nullptr)
    {
        return *g_pManagerInPlace;
    }
    // Constructed at the first call that gets here, so it is never created while a replacement is
    // in place.
    static CSpellCheckerMgr manager;
    return manager;
}

// Affects later calls of GetSpellCheckerMgr only; a reference obtained earlier still refers to the
// previous manager. The replacement must outlive its use, so put null back before destroying it.
void SetSpellCheckerMgr(CSpellCheckerMgr* pManager)
{
    g_pManagerInPlace = pManager;
}
