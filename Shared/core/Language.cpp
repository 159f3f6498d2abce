/*
 * Loads language modules, text files of key=text lines, and answers lookups by key. Load reads the
 * English module first, then the requested one, and fills gaps in the latter from the English
 * lines. Reading a module means checking its header, splitting, unescaping and sorting the lines,
 * and merging. GetString depends on that sorted order for its binary search. The most recently
 * constructed object serves as the global language.
 */
#include "Language.h"

#include "Shared/core/AppConnector.h"
#include "Shared/core/CharScript.h"
#include "Shared/core/LanguagesMgr.h"
#include "Shared/core/Logger.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/core/SortedStrings.h"
#include "Shared/core/StringUtils.h"
#include "Shared/framework/CFile.h"

#include <cstring>
#include <cwchar>
#include <vector>

namespace
{
CLanguage* g_pLanguage = nullptr;

// 1024 bytes hold 512 UTF-16 units; CheckModuleFile finds a header tag only if it and its line end
// lie within them.
const UINT kHeaderProbeBytes = 1024;
const INT_PTR kLineGrowStep = 1000;
// Larger files are refused; modules are a few hundred kilobytes.
const ULONGLONG kMaxModuleBytes = 64 * 1024 * 1024;

const wchar_t kTagDescription[] = L"FileDescription=";
const wchar_t kTagBuild[] = L"RequiredAppBuildNumber=";
const wchar_t kTagSignature[] = L"ProjectSignature=";

struct LanguageCodeRule
{
    // Looked for anywhere in the description, ignoring case.
    LPCWSTR pszWord;
    LPCWSTR pszCode;
};

// Tested in this order: nested words ("Slovenian", "Brazilian Portuguese")
// come before the shorter ones.
const LanguageCodeRule kLanguageCodes[] = {
    {L"Serbian", L"srb"},    {L"Czech", L"cse"},     {L"Latvian", L"lav"},
    {L"Japanese", L"jpn"},   {L"Slovenian", L"slv"}, {L"Brazilian Portuguese", L"por"},
    {L"Catalan", L"cat"},    {L"Turkish", L"tur"},   {L"Portugal", L"por"},
    {L"Portuguese", L"por"}, {L"Dutch", L"dut"},     {L"Swedish", L"swe"},
    {L"German", L"deu"},     {L"Dansk", L"dan"},     {L"Spanish", L"spa"},
    {L"Italian", L"ita"},    {L"Amharic", L"amh"},   {L"Slovak", L"slo"},
    {L"French", L"fra"},     {L"Ukrainian", L"ukr"}, {L"Russian", L"rus"},
    {L"Hungarian", L"hun"},  {L"Arabic", L"ara"},    {L"Romanian", L"rum"},
    {L"Hindi", L"hin"},      {L"Bulgarian", L"bul"}, {L"Polish", L"pol"},
    {L"Hebrew", L"heb"},     {L"Croatian", L"hrv"},  {L"Norsk", L"nor"},
    {L"Indonesian", L"ind"}, {L"Korean", L"kor"},    {L"Greek", L"gre"},
    {L"Chinese", L""},       {L"UK/Eire", L"gle"},
};

// Keys whose texts decide the right-to-left flag, besides the description.
const LPCWSTR kRtlProbeKeys[] = {L"OK_BUTTON",      L"CANCEL_BUTTON", L"YES",
                                 L"MENU_ITEM_ICON", L"MENU_HELP",     L"MENU_HELP_ABOUT"};

CString LowerCase(const CString& strText)
{
    CString lower(strText);
    if (!lower.IsEmpty())
    {
        // Converts in place by length, so the text keeps its length.
        CharLowerBuffW(lower.GetBuffer(), static_cast<DWORD>(lower.GetLength()));
        lower.ReleaseBufferSetLength(strText.GetLength());
    }
    return lower;
}

// UTF-16 units as stored, up to the first 0 unit.
// A leading byte-order mark is dropped, so that a header on the first line
// is read like any other line.
CString TextFromBytes(const std::vector<BYTE>& bytes, size_t nBytes)
{
    size_t nUnits = nBytes / 2;
    // The extra zero unit ends the text, and also makes units[0] readable for an empty file. An
    // odd last byte is dropped by the division above.
    std::vector<wchar_t> units(nUnits + 1, 0);
    memcpy(units.data(), bytes.data(), nUnits * sizeof(wchar_t));
    const size_t nSkip = units[0] == L'\xFEFF' ? 1 : 0;
    return CString(units.data() + nSkip);
}

// Empty without a connector. As CheckModuleHeader refuses empty tags, no module passes the build
// test then.
CString ExpectedBuildText()
{
    CAppConnector* pConnector = GetAppConnector();
    CString text;
    if (pConnector != nullptr)
    {
        text.Format(L"%u", pConnector->GetMinResourceBuildNumber());
    }
    return text;
}

CString ExpectedSignature()
{
    CAppConnector* pConnector = GetAppConnector();
    return pConnector != nullptr ? pConnector->GetProjectSignature() : CString();
}
} // namespace

const wchar_t CLanguage::kDefaultDescription[] = L"English (Default)";

CLanguage::CLanguage(const CString& strModulesFolder)
    : m_bDefault(false), m_bLoading(false), m_bRightToLeft(false), m_strModulesFolder(strModulesFolder)
{
    g_pLanguage = this;
}

CLanguage::~CLanguage()
{
    // A newer object may have taken the global pointer; it must stay registered when an older one
    // goes away.
    if (g_pLanguage == this)
    {
        g_pLanguage = nullptr;
    }
}

bool CLanguage::IsLoaded() const
{
    return !m_lines.IsEmpty() || m_bLoading;
}

bool CLanguage::Load(const CString& strDescription)
{
    try
    {
        m_lines.RemoveAll();
        CStringArray english;
        // Needed in both cases: as the reference for merging and as the fallback. Without the
        // English module no other language is loaded.
        bool bEnglish = LoadModuleLines(kDefaultDescription, english, nullptr);
        bool bResult = false;
        // A failed load may leave lines behind or none; TakeEnglish replaces them in either case.
        if (bEnglish && !strDescription.IsEmpty() && strDescription != kDefaultDescription &&
            LoadModuleLines(strDescription, m_lines, &english))
        {
            m_bDefault = false;
            // While this is set, a failed lookup does not log the description, which still belongs
            // to the previous language.
            m_bLoading = true;
            // Taken from the module itself through the normal lookup, so the lines must already be
            // sorted.
            m_strDescription = GetString(L"FileDescription");
            m_strLanguageCode = GetLanguageCode(m_strDescription);
            m_bLoading = false;
            bResult = true;
        }
        else
        {
            TakeEnglish(english);
            // True also when the requested language failed and English took its place; m_bDefault
            // tells the two apart.
            bResult = !english.IsEmpty();
        }
        // Runs last because it reads both the new description and the new lines.
        UpdateRightToLeft();
        return bResult;
    }
    catch (...)
    {
        m_bLoading = false;
        return false;
    }
}

void CLanguage::TakeEnglish(const CStringArray& english)
{
    m_bDefault = true;
    m_strDescription = kDefaultDescription;
    m_strLanguageCode = GetLanguageCode(m_strDescription);
    m_lines.Copy(english);
}

// Also refreshes the windows' cached mirroring flag.
void CLanguage::UpdateRightToLeft()
{
    bool bRtl = ContainsRtlChar(m_strDescription);
    for (LPCWSTR pszKey : kRtlProbeKeys)
    {
        // Once a right-to-left character is found, the remaining keys are not looked up.
        bRtl = bRtl || ContainsRtlChar(CString(GetString(pszKey)));
    }
    m_bRightToLeft = bRtl;
    IsMirroredLayout(true);
}

// The result points into m_lines, so it is valid until the next Load or the end of this object. A
// missing or null key gives an empty string, not null.
LPCWSTR CLanguage::GetString(LPCWSTR pszKey) const
{
    try
    {
        if (pszKey != nullptr)
        {
            CString prefix(pszKey);
            // With the '=' included, MENU_HELP cannot match the line of MENU_HELP_ABOUT.
            prefix += L'=';
            int nIndex = BinarySearchStrings(m_lines, prefix, true, prefix.GetLength());
            if (nIndex >= 0)
            {
                const CString& line = m_lines[nIndex];
                // Skips to just after the first '='; further '=' characters belong to the text.
                return line.GetString() + line.Find(L'=') + 1;
            }
        }
        LogPrintf(L"Error: Cannot find resource %s in %s language module.", pszKey != nullptr ? pszKey : L"(null)",
                  m_bLoading ? L"Unknown - data load is in progress" : m_strDescription.GetString());
    }
    catch (...)
    {
    }
    return L"";
}

bool CLanguage::LoadModuleLines(const CString& strDescription, CStringArray& lines, const CStringArray* pEnglish) const
{
    LogPrintf(L"LNG CP0");
    // The inner block ends the module manager's life before the module is read.
    CString strPath;
    {
        CLanguagesMgr modules(m_strModulesFolder);
        LogPrintf(L"LNG CP1");
        strPath = modules.GetModulePathByDescription(strDescription);
    }
    LogPrintf(L"LNG CP2");
    if (strPath.IsEmpty())
    {
        return false;
    }
    try
    {
        return ReadModuleLines(strPath, lines, pEnglish);
    }
    catch (CFileException& e)
    {
        LogPrintf(L"Error: An error occurred on loading language module %s (CFileException=%ld).", strPath.GetString(),
                  static_cast<long>(e.m_cause));
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on loading language module %s", strPath.GetString());
    }
    // Reached after an exception: drops lines that were read or merged halfway.
    lines.RemoveAll();
    return false;
}

// Throws on file errors, including a short read.
bool CLanguage::ReadModuleLines(const CString& strPath, CStringArray& lines, const CStringArray* pEnglish) const
{
    CFile file(strPath, CFile::modeRead | CFile::shareDenyWrite);
    ULONGLONG nLength = file.GetLength();
    // The limit also keeps the length within the UINT that Read takes.
    if (nLength > kMaxModuleBytes)
    {
        AfxThrowFileException(CFileException::invalidFile, -1, strPath);
    }
    // The two spare bytes keep the buffer non-empty for a file of length 0.
    std::vector<BYTE> bytes(static_cast<size_t>(nLength) + 2, 0);
    if (file.Read(bytes.data(), static_cast<UINT>(nLength)) != nLength)
    {
        AfxThrowFileException(CFileException::endOfFile, -1, strPath);
    }
    file.Close();
    CString text = TextFromBytes(bytes, static_cast<size_t>(nLength));
    // Checked before the caller's lines are touched, so a refused module leaves them as they were.
    if (!CheckModuleHeader(text, strPath))
    {
        return false;
    }
    lines.RemoveAll();
    lines.SetSize(0, kLineGrowStep);
    SplitString(text, L"\r\n", lines, kSplitDropEmpty);
    if (lines.IsEmpty())
    {
        LogPrintf(L"Error: Language module %s has no strings at all", strPath.GetString());
        return false;
    }
    // After the split, because unescaping creates real line breaks inside texts that would
    // otherwise cut a line in two. Before the sort, so that the order matches the final text.
    for (CString& line : lines)
    {
        UnescapeLine(line);
    }
    SortStringArray(lines, false);
    // Merging searches and inserts by order, so it has to follow the sort.
    if (pEnglish != nullptr)
    {
        MergeEnglish(lines, *pEnglish, strPath);
    }
    return true;
}

void CLanguage::MergeEnglish(CStringArray& lines, const CStringArray& english, const CString& strPath)
{
    for (INT_PTR i = english.GetSize() - 1; i >= 0; --i)
    {
        const CString& line = english[i];
        // Skips comments and lines without a key. The search for '=' starts at 1, so a line that
        // begins with '=' and has no other is skipped too.
        if (line.IsEmpty() || line[0] == L'/' || line.Find(L'=', 1) < 0)
        {
            continue;
        }
        MergeEnglishLine(lines, line, strPath);
    }
}

// Adds a missing key, or replaces a text whose placeholders differ.
void CLanguage::MergeEnglishLine(CStringArray& lines, const CString& strEnglish, const CString& strPath)
{
    // "YES=Yes" gives the prefix "YES=".
    CString prefix = strEnglish.Left(strEnglish.Find(L'=') + 1);
    int nIndex = BinarySearchStrings(lines, prefix, true, prefix.GetLength());
    if (nIndex < 0)
    {
        // Inserted in order, because the following lookups of this merge search the same array.
        InsertSortedString(lines, strEnglish, false);
        LogPrintf(L"Warning: String %s is missing in language module %s", strEnglish.GetString(), strPath.GetString());
        return;
    }
    CString englishMarkers = GetFormatMarkers(strEnglish);
    CString localMarkers = GetFormatMarkers(lines[nIndex]);
    // Order counts: English "%s: %d" has the markers "sd", and a translation with "%d: %s" has
    // "ds", so the English line is used. An English text without markers accepts any translation.
    if (!englishMarkers.IsEmpty() && englishMarkers != localMarkers)
    {
        LogPrintf(L"Warning: String %s has incorrect format. Will be used English version of this string. Language "
                  L"module - %s. Default markings - %s, localized markings - %s",
                  lines[nIndex].GetString(), strPath.GetString(), englishMarkers.GetString(), localMarkers.GetString());
        // The new line starts with the same key, so lookups still find it.
        lines[nIndex] = strEnglish;
    }
}

// Tests a module from its first block alone, without loading the strings. File errors are logged
// and count as a refusal.
bool CLanguage::CheckModuleFile(LPCWSTR pszPath, CString* pDescription)
{
    try
    {
        CFile file(pszPath, CFile::modeRead | CFile::shareDenyWrite);
        std::vector<BYTE> bytes(kHeaderProbeBytes + 2, 0);
        // A short file gives fewer bytes; the count goes on to TextFromBytes so that just those
        // are used.
        UINT nRead = file.Read(bytes.data(), kHeaderProbeBytes);
        file.Close();
        return CheckModuleHeader(TextFromBytes(bytes, nRead), pszPath, pDescription);
    }
    catch (CFileException& e)
    {
        LogPrintf(L"Error: An error occurred on loading language module %s (CFileException=%ld) [2].", pszPath,
                  static_cast<long>(e.m_cause));
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on loading language module %s [2]", pszPath);
    }
    return false;
}

bool CLanguage::CheckModuleHeader(LPCWSTR pszText, LPCWSTR pszPath, CString* pDescription)
{
    try
    {
        CString strDescription = GetHeaderTagValue(pszText, kTagDescription);
        if (strDescription.IsEmpty())
        {
            LogPrintf(L"Error: Language module %s has no %s tag", pszPath, kTagDescription);
            return false;
        }
        // Filled before the build and signature tests, so the caller can receive a description
        // even when the result is false.
        if (pDescription != nullptr)
        {
            *pDescription = strDescription;
        }
        CString strBuild = GetHeaderTagValue(pszText, kTagBuild);
        if (strBuild.IsEmpty())
        {
            LogPrintf(L"Error: Language module %s has no %s tag", pszPath, kTagBuild);
            return false;
        }
        CString strExpectedBuild = ExpectedBuildText();
        // Compared as text, so a number with a leading zero does not match.
        if (strBuild != strExpectedBuild)
        {
            LogPrintf(L"Error: Language module %s has wrong version - %s instead of %s", pszPath, strBuild.GetString(),
                      strExpectedBuild.GetString());
            return false;
        }
        CString strSignature = GetHeaderTagValue(pszText, kTagSignature);
        if (strSignature.IsEmpty())
        {
            LogPrintf(L"Error: Language module %s is missing signature tag %s", pszPath, kTagSignature);
            return false;
        }
        CString strExpectedSignature = ExpectedSignature();
        if (strSignature != strExpectedSignature)
        {
            LogPrintf(L"Error: Language module %s has wrong signature tag - %s instead of %s", pszPath,
                      strSignature.GetString(), strExpectedSignature.GetString());
            return false;
        }
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// Finds the first occurrence of the tag anywhere in the text, not just at a line start.
// "FileDescription=German\r\n" with the tag "FileDescription=" gives "German".
CString CLanguage::GetHeaderTagValue(LPCWSTR pszText, LPCWSTR pszTag)
{
    if (pszText == nullptr || pszTag == nullptr)
    {
        return CString();
    }
    LPCWSTR pszFound = wcsstr(pszText, pszTag);
    if (pszFound == nullptr)
    {
        return CString();
    }
    LPCWSTR pszValue = pszFound + wcslen(pszTag);
    LPCWSTR pszEnd = wcschr(pszValue, L'\r');
    // Without a carriage return after it the value counts as missing, which also refuses one cut
    // off at the end of the probed block.
    return pszEnd != nullptr ? CString(pszValue, static_cast<int>(pszEnd - pszValue)) : CString();
}

// Collects what a translation must share with the English text: '^', tabs, line feeds and the
// character right after a '%', unless that is D, M or I. "%s^%d" gives "s^d". The '%' sign itself
// is left out unless it follows another one.
CString CLanguage::GetFormatMarkers(LPCWSTR pszText)
{
    CString markers;
    bool bAfterPercent = false;
    for (LPCWSTR p = pszText; p != nullptr && *p != 0; ++p)
    {
        wchar_t ch = *p;
        bool bKeep = ch == L'^' || ch == L'\t' || ch == L'\n';
        if (bAfterPercent && ch != L'D' && ch != L'M' && ch != L'I')
        {
            bKeep = true;
        }
        if (bKeep)
        {
            markers += ch;
        }
        // Set after the test above, so it describes the previous character on the next round.
        bAfterPercent = ch == L'%';
    }
    return markers;
}

void CLanguage::UnescapeLine(CString& strLine)
{
    strLine.Replace(L"\\n", L"\n");
    strLine.Replace(L"\\r", L"\r");
    strLine.Replace(L"\\t", L"\t");
    // Single '&' marks are removed while literal ones survive. The order matters: "A & B" becomes
    // "A && B", then "A @@ B", so the removal passes it by, and the last two steps restore "A &
    // B". "Save &As" has nothing to protect and ends as "Save As".
    strLine.Replace(L"& ", L"&& ");
    strLine.Replace(L"&&", L"@@");
    // By now the ampersands to be kept are written as "@@", so this takes just the single marks.
    strLine.Remove(L'&');
    strLine.Replace(L"@@", L"&&");
    // Undoes the doubling before a space; "A&&B", with no space, keeps both.
    strLine.Replace(L"&& ", L"& ");
}

// The first matching rule wins, so the table order decides when a description contains several of
// the words.
CString CLanguage::GetLanguageCode(const CString& strDescription)
{
    CString lower = LowerCase(strDescription);
    for (const LanguageCodeRule& rule : kLanguageCodes)
    {
        if (lower.Find(LowerCase(rule.pszWord)) >= 0)
        {
            // May be empty: the Chinese rule has no code, which differs from the "en" given when
            // no rule matches.
            return rule.pszCode;
        }
    }
    return L"en";
}

CLanguage* GetLanguage()
{
    // Null before a CLanguage is constructed and after the registered one is destroyed, so callers
    // have to check.
    return g_pLanguage;
}

bool HasLanguage()
{
    return g_pLanguage != nullptr;
}

bool IsLanguageLoaded()
{
    // The null test comes first, so this can be called before a language object exists.
    return g_pLanguage != nullptr && g_pLanguage->IsLoaded();
}
