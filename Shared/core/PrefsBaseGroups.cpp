// Load, save and reset of the engine's preference groups (see PrefsBase.h).
#include "Shared/core/ConfigFile.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/SortedStrings.h"
#include "Shared/core/StringUtils.h"

#include <algorithm>

namespace
{
// Moves each preference group between the members of CPrefsBase and the key=value file, and sets
// its defaults. Each group has a load, a save and a reset method that share the same members. The
// load methods give a fallback for most keys and replace many out-of-range values, so damaged or
// older files still yield usable settings. The editor group does more: its save first clamps and
// sorts the members, and its load and reset both end by rebuilding the default font. A default
// often appears in both the load and the reset method, so change both together.
const COLORREF kDefaultFontColor = 0xFEFFFF;
const int kDefaultFontSize = 12;
const int kDefaultTabSpaces = 8;
const int kDefaultUndoDocs = 30;
const int kDefaultUndoMinSteps = 10;
const int kDefaultUndoMaxSteps = 5000;
const int kDefaultUndoMbAllSaved = 200;
const int kDefaultUndoMbEdited = 400;
const int kDefaultUndoMbSaved = 50;
// A stored LastAID with this value counts as no identifier, and LoadUsageCounters draws a new one.
const UINT kRegenerateAid = 0x7FFFFFFF;
const wchar_t kDefaultBullet[] = L"\x00B7";
const wchar_t kUrlListSeparator[] = L"\\r\\n"; // the four characters \ r \ n
const wchar_t kSearchQueryTag[] = L"{SEARCH_QUERY}";

// Stored negative numbers compare as very large ones here.
bool InUnsignedRange(int nValue, UINT nLow, UINT nHigh)
{
    // The cast turns -1 into 4294967295, so a negative number fails any check with a small upper
    // bound, such as 50 to 800, without a separate test for the sign.
    UINT n = static_cast<UINT>(nValue);
    return n >= nLow && n <= nHigh;
}

// Negative input ends at the upper bound, not the lower one: -1 with the range 1 to 1000 becomes
// 1000. nLow must not exceed nHigh, because std::clamp is undefined otherwise.
void ClampUnsigned(int& nValue, UINT nLow, UINT nHigh)
{
    UINT n = static_cast<UINT>(nValue);
    nValue = static_cast<int>(std::clamp(n, nLow, nHigh));
}

// Keeps the sign, so a negative value goes to the lower bound: -5 with the range 2 to 300 becomes
// 2.
void ClampSigned(int& nValue, int nLow, int nHigh)
{
    nValue = std::clamp(nValue, nLow, nHigh);
}

bool IsUsableBullet(const CString& strBullet)
{
    // The length test comes first, so an empty string is rejected before its first character is
    // read. Longer texts and a single space are refused as well.
    return strBullet.GetLength() == 1 && strBullet[0] != L' ';
}
} // namespace

// The fallbacks repeat the values of ResetSysTray, so a file without these keys gives the same
// state as a reset.
void CPrefsBase::LoadSysTray(const CConfigFile& file)
{
    m_bSysTrayShow = ReadConfigBool(file, L"SysTrayShow", true);
    m_bSysTrayMin = ReadConfigBool(file, L"SysTrayMin", false);
    m_bSysTrayClose = ReadConfigBool(file, L"SysTrayClose", false);
    m_bSysTrayRightClkOnly = ReadConfigBool(file, L"SysTrayRightClkOnly", true);
    m_bAlwaysOnTop = ReadConfigBool(file, L"AlwaysOnTop", false);
}

void CPrefsBase::SaveSysTray(CConfigFile& file) const
{
    // The key texts are written out separately here and in LoadSysTray. A key changed in one place
    // only is no longer found on loading, and the setting falls back to its default.
    file.AddBool(L"SysTrayShow", m_bSysTrayShow);
    file.AddBool(L"SysTrayMin", m_bSysTrayMin);
    file.AddBool(L"SysTrayClose", m_bSysTrayClose);
    file.AddBool(L"SysTrayRightClkOnly", m_bSysTrayRightClkOnly);
    file.AddBool(L"AlwaysOnTop", m_bAlwaysOnTop);
}

void CPrefsBase::ResetSysTray()
{
    m_bSysTrayShow = true;
    m_bSysTrayMin = false;
    m_bSysTrayClose = false;
    m_bSysTrayRightClkOnly = true;
    m_bAlwaysOnTop = false;
}

void CPrefsBase::LoadFindReplace(const CConfigFile& file)
{
    m_strFindReplDlgFindLine = ReadConfigString(file, L"FindReplDlgFindLine", L"");
    file.GetStringArray(L"FindReplDlgFindHistory", m_findReplDlgFindHistory);
    m_strFindReplDlgReplaceLine = ReadConfigString(file, L"FindReplDlgReplaceLine", L"");
    file.GetStringArray(L"FindReplDlgReplaceHistory", m_findReplDlgReplaceHistory);
    m_bFindReplDlgMatchCase = ReadConfigBool(file, L"FindReplDlgMatchCase", false);
}

void CPrefsBase::SaveFindReplace(CConfigFile& file) const
{
    file.AddString(L"FindReplDlgFindLine", m_strFindReplDlgFindLine);
    file.AddStringArray(L"FindReplDlgFindHistory", m_findReplDlgFindHistory);
    file.AddString(L"FindReplDlgReplaceLine", m_strFindReplDlgReplaceLine);
    file.AddStringArray(L"FindReplDlgReplaceHistory", m_findReplDlgReplaceHistory);
    file.AddBool(L"FindReplDlgMatchCase", m_bFindReplDlgMatchCase);
}

// Clears the histories along with the current find and replace lines, so a reset also drops what
// the user searched for earlier.
void CPrefsBase::ResetFindReplace()
{
    m_bFindReplDlgMatchCase = false;
    m_strFindReplDlgFindLine.Empty();
    m_findReplDlgFindHistory.RemoveAll();
    m_strFindReplDlgReplaceLine.Empty();
    m_findReplDlgReplaceHistory.RemoveAll();
}

void CPrefsBase::LoadPrinting(const CConfigFile& file)
{
    m_nPrintingPrintColumnsNum = ReadConfigUInt(file, L"PrintingPrintColumnsNum", 1);
    m_nPrintingPrintScaleRationPercents = ReadConfigUInt(file, L"PrintingPrintScaleRationPercents", 100);
    m_bPrintingPrintOnlyCaptions = ReadConfigBool(file, L"PrintingPrintOnlyCaptions", false);
    m_bPrintingPrintOnlyFiltered = ReadConfigBool(file, L"PrintingPrintOnlyFiltered", false);
    m_bPrintingPrintOnlyVisible = ReadConfigBool(file, L"PrintingPrintOnlyVisible", false);
    m_bPrintingPrintCaptions = ReadConfigBool(file, L"PrintingPrintCaptions", true);
    m_bPrintingPrintPageFooters = ReadConfigBool(file, L"PrintingPrintPageFooters", true);
    m_strPrintingLastUsedPrinterName = ReadConfigString(file, L"PrintingLastUsedPrinterName", L"");
    // Emptied before the read, so the settings of a previously loaded printer cannot remain when
    // the file has no such key.
    m_printingLastUsedPrinterSettings.Free();
    file.GetBinaryBuffer(L"PrintingLastUsedPrinterSettings", m_printingLastUsedPrinterSettings);
}

void CPrefsBase::SavePrinting(CConfigFile& file) const
{
    // The file is written through the signed AddInt, while LoadPrinting reads this key as
    // unsigned. The cast keeps the 32 bits, and ordinary column counts and percentages look the
    // same either way.
    file.AddInt(L"PrintingPrintColumnsNum", static_cast<int>(m_nPrintingPrintColumnsNum));
    file.AddInt(L"PrintingPrintScaleRationPercents", static_cast<int>(m_nPrintingPrintScaleRationPercents));
    file.AddBool(L"PrintingPrintOnlyCaptions", m_bPrintingPrintOnlyCaptions);
    file.AddBool(L"PrintingPrintOnlyFiltered", m_bPrintingPrintOnlyFiltered);
    file.AddBool(L"PrintingPrintOnlyVisible", m_bPrintingPrintOnlyVisible);
    file.AddBool(L"PrintingPrintCaptions", m_bPrintingPrintCaptions);
    file.AddBool(L"PrintingPrintPageFooters", m_bPrintingPrintPageFooters);
    file.AddString(L"PrintingLastUsedPrinterName", m_strPrintingLastUsedPrinterName);
    file.AddBinaryBuffer(L"PrintingLastUsedPrinterSettings", m_printingLastUsedPrinterSettings);
}

void CPrefsBase::ResetPrinting()
{
    m_nPrintingPrintColumnsNum = 1;
    m_nPrintingPrintScaleRationPercents = 100;
    m_bPrintingPrintOnlyCaptions = false;
    m_bPrintingPrintOnlyFiltered = false;
    m_bPrintingPrintOnlyVisible = false;
    m_bPrintingPrintCaptions = true;
    m_bPrintingPrintPageFooters = true;
    m_strPrintingLastUsedPrinterName.Empty();
    m_printingLastUsedPrinterSettings.Free();
}

void CPrefsBase::LoadEditorDefaults(const CConfigFile& file)
{
    // Only a failed read asks the derived class for a font name, so MakeDefaultFontName is not
    // called when the file supplies one.
    if (!file.GetString(L"DefaultPrefsFontName", m_strDefaultPrefsFontName))
    {
        m_strDefaultPrefsFontName = MakeDefaultFontName();
    }
    m_nDefaultPrefsFontSize = ReadConfigInt(file, L"DefaultPrefsFontSize", kDefaultFontSize);
    // One unsigned comparison checks both ends and accepts 2 to 299. Size 12 gives 10 and passes;
    // size 1 wraps round to 4294967295 and size 300 gives 298, so both become 12.
    if (static_cast<UINT>(m_nDefaultPrefsFontSize) - 2u > 297u)
    {
        m_nDefaultPrefsFontSize = kDefaultFontSize;
    }
    // A COLORREF holds red in its lowest byte, so the fallback 0xFEFFFF is red 255, green 255 and
    // blue 254, one step from pure white.
    m_crDefaultPrefsFontColor = ReadConfigUInt(file, L"DefaultPrefsFontColor", kDefaultFontColor);
    m_strRichTextBulletCharacter = ReadConfigString(file, L"RichTextBulletCharacter", kDefaultBullet);
    if (!IsUsableBullet(m_strRichTextBulletCharacter))
    {
        m_strRichTextBulletCharacter = kDefaultBullet;
    }
    // Cleared first because the split below is skipped for an empty text; otherwise entries from
    // before the load would stay in the list.
    m_falsePositiveURLs.RemoveAll();
    CString strUrls = ReadConfigString(file, L"FalsePositiveURLs", L"");
    if (!strUrls.IsEmpty())
    {
        SplitString(strUrls, kUrlListSeparator, m_falsePositiveURLs);
        // The list is kept sorted by the same call here and in SaveEditorDefaults, so the order in
        // the file does not matter. Keep the second argument equal in both places.
        SortStringArray(m_falsePositiveURLs, false);
    }
    m_nRichTextSpacesNumInSingleTabChar = ReadConfigInt(file, L"RichTextSpacesNumInSingleTabChar", kDefaultTabSpaces);
    if (m_nRichTextSpacesNumInSingleTabChar < 1 || m_nRichTextSpacesNumInSingleTabChar > 99)
    {
        m_nRichTextSpacesNumInSingleTabChar = kDefaultTabSpaces;
    }
    LoadUndoLimits(file);
    m_nDefaultDateStampFormat = ReadConfigInt(file, L"DefaultDateStampFormat", 1);
    // Any number other than 0 counts as format 1, so a stored 7 or -3 becomes 1.
    m_nDefaultDateStampFormat = (m_nDefaultDateStampFormat == 0) ? 0 : 1;
    m_nDefaultTimeStampFormat = ReadConfigInt(file, L"DefaultTimeStampFormat", 1);
    m_nDefaultTimeStampFormat = (m_nDefaultTimeStampFormat == 0) ? 0 : 1;
    m_bRichTextStampDateTimeForEachNewLine = ReadConfigBool(file, L"RichTextStampDateTimeForEachNewLine", false);
    m_bRichTextPasteSourcePageURL = ReadConfigBool(file, L"RichTextPasteSourcePageURL", false);
    m_strRichTextHorizontalLineText = ReadConfigString(file, L"RichTextHorizontalLineText", L"---");
    m_bRichTextAnimatedCursorHighlightingEffect = ReadConfigBool(file, L"RichTextAnimatedCursorHighlightingEffect", true);
    m_strLastUsedSpellDictionary = ReadConfigString(file, L"LastUsedSpellDictionary", L"");
    // Covers a missing key and a stored empty text alike. ResetEditorDefaults leaves the name
    // empty, so after a reset and a save the next load arrives here.
    if (m_strLastUsedSpellDictionary.IsEmpty())
    {
        m_strLastUsedSpellDictionary = L"English (US)";
    }
    LoadSearchProvider(file);
    if (m_pEditorToolbar)
    {
        m_pEditorToolbar->LoadSection(file);
    }
    // Must follow the reading and checking of the font name and size, since the font is built from
    // those two members.
    BuildDefaultPrefsLogFont();
}

// The minimum step count is settled before the maximum, because it serves as the maximum's lower
// bound. The number of documents is taken as stored; its range is applied by ClampEditorDefaults
// when saving.
void CPrefsBase::LoadUndoLimits(const CConfigFile& file)
{
    // The spelling of the key is part of the file format. Changing it would make existing files
    // lose this setting.
    m_bUndoRedoEnableSavingHistoryOnSwithingNotes =
        ReadConfigBool(file, L"UndoRedoEnableSavingHistoryOnSwithingNotes", true);
    m_nUndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes =
        ReadConfigInt(file, L"UndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes", kDefaultUndoDocs);
    m_nUndoRedoMinStepsPerDoc = ReadConfigInt(file, L"UndoRedoMinStepsPerDoc", kDefaultUndoMinSteps);
    // With UINT_MAX as the upper bound, the value 0 is the only one this check replaces.
    if (!InUnsignedRange(m_nUndoRedoMinStepsPerDoc, 1, UINT_MAX))
    {
        m_nUndoRedoMinStepsPerDoc = kDefaultUndoMinSteps;
    }
    m_nUndoRedoMaxStepsPerDoc = ReadConfigInt(file, L"UndoRedoMaxStepsPerDoc", kDefaultUndoMaxSteps);
    // With a minimum of 10, a stored maximum of 5 is too low and becomes 5000, while 20000 is
    // accepted.
    if (!InUnsignedRange(m_nUndoRedoMaxStepsPerDoc, static_cast<UINT>(m_nUndoRedoMinStepsPerDoc), 100000))
    {
        m_nUndoRedoMaxStepsPerDoc = kDefaultUndoMaxSteps;
    }
    m_nUndoRedoMaxSizeInMbForAllSavedDocs =
        ReadConfigInt(file, L"UndoRedoMaxSizeInMbForAllSavedDocs", kDefaultUndoMbAllSaved);
    // For the three size limits only 0 is replaced on loading. A stored 900 here stays in use
    // until ClampEditorDefaults cuts it to 200 at the next save.
    if (m_nUndoRedoMaxSizeInMbForAllSavedDocs == 0)
    {
        m_nUndoRedoMaxSizeInMbForAllSavedDocs = kDefaultUndoMbAllSaved;
    }
    m_nUndoRedoMaxSizeInMbForEditedDoc = ReadConfigInt(file, L"UndoRedoMaxSizeInMbForEditedDoc", kDefaultUndoMbEdited);
    if (m_nUndoRedoMaxSizeInMbForEditedDoc == 0)
    {
        m_nUndoRedoMaxSizeInMbForEditedDoc = kDefaultUndoMbEdited;
    }
    m_nUndoRedoMaxSizeInMbForSavedDoc = ReadConfigInt(file, L"UndoRedoMaxSizeInMbForSavedDoc", kDefaultUndoMbSaved);
    if (m_nUndoRedoMaxSizeInMbForSavedDoc == 0)
    {
        m_nUndoRedoMaxSizeInMbForSavedDoc = kDefaultUndoMbSaved;
    }
}

// Takes name and pattern from the file as a pair or not at all. Reading into locals first keeps a
// stored name from being combined with the built-in pattern, or the reverse.
void CPrefsBase::LoadSearchProvider(const CConfigFile& file)
{
    CString strName;
    CString strPattern;
    bool bName = file.GetString(L"InternetSearchProviderName", strName);
    bool bPattern = file.GetString(L"InternetSearchProviderQueryPattern", strPattern);
    // Find gives -1 when the tag is absent and 0 when the pattern starts with it. Both are
    // refused, so some text must stand before the tag.
    if (bName && bPattern && !strName.IsEmpty() && strPattern.Find(kSearchQueryTag) > 0)
    {
        m_strInternetSearchProviderName = strName;
        m_strInternetSearchProviderQueryPattern = strPattern;
        return;
    }
    GetBuiltInSearchProvider(m_strInternetSearchProviderName, m_strInternetSearchProviderQueryPattern);
}

// Forces the numeric editor settings into range just before they are written, since other code
// sets the public members directly. The members themselves change, so the running program sees the
// clamped values too.
void CPrefsBase::ClampEditorDefaults()
{
    ClampSigned(m_nDefaultPrefsFontSize, 2, 300);
    ClampSigned(m_nRichTextSpacesNumInSingleTabChar, 1, 100);
    ClampUnsigned(m_nUndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes, 1, 1000);
    ClampUnsigned(m_nUndoRedoMinStepsPerDoc, 10, 20000);
    // The order of the three step limits matters: the minimum is settled first, then the maximum
    // is cut to 5000 and finally raised to the minimum if it lies below. With minimum 8000 and
    // maximum 6000, the maximum goes to 5000 and then to 8000, so the minimum wins.
    ClampUnsigned(m_nUndoRedoMaxStepsPerDoc, 0, 5000);
    ClampUnsigned(m_nUndoRedoMaxStepsPerDoc, static_cast<UINT>(m_nUndoRedoMinStepsPerDoc), UINT_MAX);
    ClampUnsigned(m_nUndoRedoMaxSizeInMbForAllSavedDocs, 1, 200);
    ClampUnsigned(m_nUndoRedoMaxSizeInMbForEditedDoc, 1, 400);
    ClampUnsigned(m_nUndoRedoMaxSizeInMbForSavedDoc, 1, 500);
}

// Not const, unlike the other group saves here, because it clamps the numbers and sorts the URL
// list in place before writing.
void CPrefsBase::SaveEditorDefaults(CConfigFile& file)
{
    ClampEditorDefaults();
    file.AddString(L"DefaultPrefsFontName", m_strDefaultPrefsFontName);
    file.AddInt(L"DefaultPrefsFontSize", m_nDefaultPrefsFontSize);
    file.AddInt(L"DefaultPrefsFontColor", static_cast<int>(m_crDefaultPrefsFontColor));
    file.AddString(L"RichTextBulletCharacter", m_strRichTextBulletCharacter);
    // Entries may have been added to the public list in any order since loading, so it is sorted
    // again before being joined into one text.
    SortStringArray(m_falsePositiveURLs, false);
    CString strUrls;
    // The separator is the same four-character text on which LoadEditorDefaults splits. It
    // contains no real line break, so the list stays on one line of the file.
    JoinStrings(m_falsePositiveURLs, strUrls, kUrlListSeparator);
    file.AddString(L"FalsePositiveURLs", strUrls);
    file.AddInt(L"RichTextSpacesNumInSingleTabChar", m_nRichTextSpacesNumInSingleTabChar);
    file.AddBool(L"UndoRedoEnableSavingHistoryOnSwithingNotes", m_bUndoRedoEnableSavingHistoryOnSwithingNotes);
    file.AddInt(L"UndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes",
                m_nUndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes);
    file.AddInt(L"UndoRedoMinStepsPerDoc", m_nUndoRedoMinStepsPerDoc);
    file.AddInt(L"UndoRedoMaxStepsPerDoc", m_nUndoRedoMaxStepsPerDoc);
    file.AddInt(L"UndoRedoMaxSizeInMbForAllSavedDocs", m_nUndoRedoMaxSizeInMbForAllSavedDocs);
    file.AddInt(L"UndoRedoMaxSizeInMbForEditedDoc", m_nUndoRedoMaxSizeInMbForEditedDoc);
    file.AddInt(L"UndoRedoMaxSizeInMbForSavedDoc", m_nUndoRedoMaxSizeInMbForSavedDoc);
    file.AddInt(L"DefaultDateStampFormat", m_nDefaultDateStampFormat);
    file.AddInt(L"DefaultTimeStampFormat", m_nDefaultTimeStampFormat);
    file.AddBool(L"RichTextStampDateTimeForEachNewLine", m_bRichTextStampDateTimeForEachNewLine);
    file.AddBool(L"RichTextPasteSourcePageURL", m_bRichTextPasteSourcePageURL);
    file.AddString(L"RichTextHorizontalLineText", m_strRichTextHorizontalLineText);
    file.AddBool(L"RichTextAnimatedCursorHighlightingEffect", m_bRichTextAnimatedCursorHighlightingEffect);
    file.AddString(L"LastUsedSpellDictionary", m_strLastUsedSpellDictionary);
    file.AddString(L"InternetSearchProviderName", m_strInternetSearchProviderName);
    file.AddString(L"InternetSearchProviderQueryPattern", m_strInternetSearchProviderQueryPattern);
    // The host may supply no toolbar section; the pointer is then null and its keys are left out.
    if (m_pEditorToolbar)
    {
        m_pEditorToolbar->SaveSection(file);
    }
}

// Works without a file: the font name and search provider come from the derived class, the rest
// from the constants and literals that LoadEditorDefaults also falls back on.
void CPrefsBase::ResetEditorDefaults()
{
    m_strDefaultPrefsFontName = MakeDefaultFontName();
    m_nDefaultPrefsFontSize = kDefaultFontSize;
    m_crDefaultPrefsFontColor = kDefaultFontColor;
    m_nRichTextSpacesNumInSingleTabChar = kDefaultTabSpaces;
    m_bUndoRedoEnableSavingHistoryOnSwithingNotes = true;
    m_nUndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes = kDefaultUndoDocs;
    m_nUndoRedoMinStepsPerDoc = kDefaultUndoMinSteps;
    m_nUndoRedoMaxStepsPerDoc = kDefaultUndoMaxSteps;
    m_nUndoRedoMaxSizeInMbForEditedDoc = kDefaultUndoMbEdited;
    m_nUndoRedoMaxSizeInMbForSavedDoc = kDefaultUndoMbSaved;
    m_nUndoRedoMaxSizeInMbForAllSavedDocs = kDefaultUndoMbAllSaved;
    m_strRichTextBulletCharacter = kDefaultBullet;
    m_falsePositiveURLs.RemoveAll();
    m_nDefaultDateStampFormat = 1;
    m_nDefaultTimeStampFormat = 1;
    m_bRichTextStampDateTimeForEachNewLine = false;
    m_strRichTextHorizontalLineText = L"---";
    m_bRichTextPasteSourcePageURL = false;
    m_bRichTextAnimatedCursorHighlightingEffect = true;
    m_strLastUsedSpellDictionary.Empty();
    GetBuiltInSearchProvider(m_strInternetSearchProviderName, m_strInternetSearchProviderQueryPattern);
    if (m_pEditorToolbar)
    {
        m_pEditorToolbar->ResetSection();
    }
    // Comes after the font name and size are set; earlier, the font would still be built from the
    // old values.
    BuildDefaultPrefsLogFont();
}

void CPrefsBase::LoadView(const CConfigFile& file)
{
    m_bViewShowStatusBar = ReadConfigBool(file, L"ViewShowStatusBar", true);
    m_bViewShowMainToolBar = ReadConfigBool(file, L"ViewShowMainToolBar", true);
    m_bViewShowTextEditorToolBar = ReadConfigBool(file, L"ViewShowTextEditorToolBar", true);
    m_nViewInterfaceScalingPercents = ReadConfigInt(file, L"ViewInterfaceScalingPercents", 0);
    // A stored 0 means automatic and lies outside 50 to 800, so it simply becomes 0 again. Values
    // such as 40, 900 or -100 also end as automatic instead of moving to the nearest bound.
    if (!InUnsignedRange(m_nViewInterfaceScalingPercents, 50, 800))
    {
        m_nViewInterfaceScalingPercents = 0;
    }
}

void CPrefsBase::SaveView(CConfigFile& file) const
{
    file.AddBool(L"ViewShowStatusBar", m_bViewShowStatusBar);
    file.AddBool(L"ViewShowMainToolBar", m_bViewShowMainToolBar);
    file.AddBool(L"ViewShowTextEditorToolBar", m_bViewShowTextEditorToolBar);
    file.AddInt(L"ViewInterfaceScalingPercents", m_nViewInterfaceScalingPercents);
}

void CPrefsBase::ResetView()
{
    m_bViewShowStatusBar = true;
    m_bViewShowMainToolBar = true;
    m_bViewShowTextEditorToolBar = true;
    m_nViewInterfaceScalingPercents = 0;
}

void CPrefsBase::LoadUsageCounters(const CConfigFile& file)
{
    // Counts loads: a stored 4 becomes 5 in memory, and a missing key gives 1. The increase
    // reaches the file only with the next save.
    m_nAIDCounter = ReadConfigUInt(file, L"AIDCounter", 0) + 1;
    m_nNCounter = ReadConfigUInt(file, L"NCounter", 0);
    m_nFCounter = ReadConfigUInt(file, L"FCounter", 0);
    m_nS1Counter = ReadConfigUInt(file, L"S1Counter", 0);
    m_nS2Counter = ReadConfigUInt(file, L"S2Counter", 0);
    // The comparison runs only after a successful read. The new identifier lasts beyond this run
    // only once it has been saved.
    if (!file.GetUInt(L"LastAID", m_nLastAID) || m_nLastAID == kRegenerateAid)
    {
        m_nLastAID = NewRandomAid();
    }
    // Set beforehand because the result of GetDouble is not checked; a time from before the load
    // must not survive a missing key.
    m_dLastCheckForUpdatesDateTime = 0.0;
    file.GetDouble(L"LastCheckForUpdatesDateTime", m_dLastCheckForUpdatesDateTime);
}

void CPrefsBase::SaveUsageCounters(CConfigFile& file) const
{
    file.AddInt(L"AIDCounter", static_cast<int>(m_nAIDCounter));
    file.AddInt(L"NCounter", static_cast<int>(m_nNCounter));
    file.AddInt(L"FCounter", static_cast<int>(m_nFCounter));
    file.AddInt(L"S1Counter", static_cast<int>(m_nS1Counter));
    file.AddInt(L"S2Counter", static_cast<int>(m_nS2Counter));
    // The cast passes the unsigned identifier through the signed writer with its 32 bits
    // unchanged.
    file.AddInt(L"LastAID", static_cast<int>(m_nLastAID));
    file.AddDouble(L"LastCheckForUpdatesDateTime", m_dLastCheckForUpdatesDateTime);
}

void CPrefsBase::ResetUsageCounters()
{
    m_nAIDCounter = 0;
    m_nNCounter = 0;
    m_nFCounter = 0;
    m_nS1Counter = 0;
    m_nS2Counter = 0;
    // A reset gives the installation a new identifier and does not keep the old one. The load
    // counter starts at 0 here, whereas loading a file without the key gives 1.
    m_nLastAID = NewRandomAid();
    m_dLastCheckForUpdatesDateTime = 0.0;
}
