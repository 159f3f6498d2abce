/*
 * Reads inline CSS and simple style sheet rules leniently and turns them into colours, lengths,
 * fonts and paragraph alignment. FindCssRule cuts a declaration block out of a sheet and
 * GetCssProperty cuts one value out of such a block; the parsers then work on that value by
 * searching for substrings, without a real CSS grammar. ApplyCssToFormat ties this together for
 * one tag, changing a character format and, while the paragraph is empty, its alignment. Because
 * of the substring tests, the order of the checks matters nearly everywhere.
 */
#include "CssValues.h"

#include "CssColorNames.h"
#include "HtmlParagraph.h"
#include "HtmlScan.h"

#include "Shared/core/Color.h"
#include "Shared/core/StringUtils.h"
#include "Shared/core/TextSearch.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/themes/InstalledFontList.h"
#include "Shared/themes/ScreenMetrics.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>

namespace
{
// Characters that may stand before a property name. They keep "color:" from matching inside
// "background-color:".
bool IsPropertyBoundary(wchar_t ch)
{
    return ch == L'\t' || ch == L'\n' || ch == L'\r' || ch == L' ' || ch == L';';
}

// Every digit, "-" and "." of the text in order, read as a number; pbAny
// tells whether there was any such character.
double ReadLooseNumber(const CString& strText, bool* pbAny, bool* pbOnlyMinus)
{
    CString strNumber;
    bool bOnlyMinus = true;
    for (int i = 0; i < strText.GetLength(); ++i)
    {
        const wchar_t ch = strText[i];
        if ((ch >= L'0' && ch <= L'9') || ch == L'-' || ch == L'.')
        {
            strNumber.AppendChar(ch);
            // Keywords such as "xx-small" contribute a lone "-", which a caller must be able to
            // tell from a number.
            bOnlyMinus = bOnlyMinus && ch == L'-';
        }
    }
    *pbAny = !strNumber.IsEmpty();
    if (pbOnlyMinus != nullptr)
    {
        *pbOnlyMinus = *pbAny && bOnlyMinus;
    }
    return *pbAny ? wcstod(strNumber.GetString(), nullptr) : 0.0;
}

int ReadHex(const CString& strDigits, bool* pbOk)
{
    // Reading stops at the first character that is not a hex digit; pbOk is false only when not
    // even one digit was read.
    wchar_t* pEnd = nullptr;
    const unsigned long nValue = wcstoul(strDigits.GetString(), &pEnd, 16);
    *pbOk = pEnd != strDigits.GetString();
    return static_cast<int>(nValue & 0xFFFFFFFFUL);
}

COLORREF ParseHashColor(const CString& strText)
{
    // The caller has made sure that there is a "#"; the digits run up to the next blank or the
    // end.
    const int nHash = strText.Find(L'#');
    int nEnd = strText.Find(L' ', nHash + 1);
    if (nEnd < 0)
    {
        nEnd = strText.GetLength();
    }
    CString strDigits = strText.Mid(nHash + 1, nEnd - nHash - 1);
    // The short form doubles each digit: "f80" becomes "ff8800".
    if (strDigits.GetLength() == 3)
    {
        const CString strShort = strDigits;
        strDigits.Empty();
        for (int i = 0; i < 3; ++i)
        {
            strDigits.AppendChar(strShort[i]);
            strDigits.AppendChar(strShort[i]);
        }
    }
    bool bOk = false;
    const unsigned nValue = static_cast<unsigned>(ReadHex(strDigits, &bOk));
    if (!bOk)
    {
        return DefaultColor;
    }
    // CSS writes red in the highest byte while a COLORREF holds it in the lowest, so the value
    // cannot be used directly: 0xFF8800 becomes RGB(255, 136, 0).
    return RGB((nValue >> 16) & 0xFF, (nValue >> 8) & 0xFF, nValue & 0xFF);
}

COLORREF ParseRgbColor(const CString& strText, int nRgb)
{
    int nClose = strText.Find(L')', nRgb);
    if (nClose < 0)
    {
        nClose = strText.GetLength() - 1;
    }
    CString strKept;
    for (int i = nRgb; i < nClose; ++i)
    {
        const wchar_t ch = strText[i];
        // Dropping everything else removes the name, the parenthesis and blanks; the dot is kept
        // for the alpha value.
        if ((ch >= L'0' && ch <= L'9') || ch == L',' || ch == L'.')
        {
            strKept.AppendChar(ch);
        }
    }
    CStringArray parts;
    SplitString(strKept, L",", parts);
    // With fewer than three components there is no colour to build.
    if (parts.GetSize() < 3)
    {
        return DefaultColor;
    }
    const int r = _wtoi(parts[0]) % 256;
    const int g = _wtoi(parts[1]) % 256;
    const int b = _wtoi(parts[2]) % 256;
    CColor color(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
    // The match must begin where "rgb" was found, so an "rgba" elsewhere in the text does not
    // count.
    const bool bRgba = FindAsciiNoCase(strText, L"rgba", nRgb, nRgb) == nRgb;
    if (bRgba && parts.GetSize() >= 4)
    {
        const double a = wcstod(parts[3].GetString(), nullptr);
        if (a >= 0.0 && a <= 1.0)
        {
            // The format has no transparency, so alpha is turned into a blend with white: 0.25
            // passes 75, and 1.0 passes 0. An alpha outside 0 to 1 is ignored.
            color.BlendTo(RGB(255, 255, 255), static_cast<int>((1.0 - a) * 100.0));
        }
    }
    return static_cast<COLORREF>(color) & 0xFFFFFF;
}

struct FontSizeKeyword
{
    const wchar_t* pszName;
    int nSize; // 0: the current size
};

// A longer keyword before a shorter one it contains.
const FontSizeKeyword kFontSizeKeywords[] = {{L"xx-small", 8}, {L"x-small", 9}, {L"smaller", 0},
                                             {L"small", 10},    {L"medium", 12}, {L"xx-large", 36},
                                             {L"x-large", 24},  {L"larger", 0},  {L"large", 18}};

// Sizes in points for the HTML font sizes 1 to 7, at index size minus one: size 3 gives 10.
const int kHtmlFontSizes[7] = {8, 9, 10, 12, 18, 24, 36};

int FontSizeOfKeyword(const CString& strText, int nCurrent)
{
    for (const FontSizeKeyword& keyword : kFontSizeKeywords)
    {
        if (ContainsNoCase(strText, keyword.pszName))
        {
            // "smaller" and "larger" keep the current size. The sign is dropped because a LOGFONT
            // height may be negative.
            return keyword.nSize != 0 ? keyword.nSize : std::abs(nCurrent);
        }
    }
    // Without a known keyword the current height comes back with its sign; ParseCssFontSize
    // removes that.
    return nCurrent;
}

// Converts the number v to points by the unit found in the text. The longer units have to be
// tested before the single "p", and the relative and unitless forms come last.
double FontSizeOfNumber(const CString& strText, double v, int nCurrent)
{
    const double dCurrent = std::abs(nCurrent);
    if (ContainsNoCase(strText, L"pt"))
        return v;
    if (ContainsNoCase(strText, L"pc"))
        return 12.0 * v;
    if (ContainsNoCase(strText, L"in"))
        return 72.0 * v;
    if (ContainsNoCase(strText, L"cm"))
        return v * 0.39370078 * 72.0;
    if (ContainsNoCase(strText, L"mm"))
        return v * 0.03937008 * 72.0;
    // An ex is half the current height, in integer division; a negative height gives a negative
    // result, whose sign the caller drops.
    if (ContainsNoCase(strText, L"ex"))
        return static_cast<double>(nCurrent / 2) * v;
    // Both em and percent count from a fixed 12 points and not from the current font, so 150%
    // gives 18.
    if (ContainsNoCase(strText, L"em"))
        return 12.0 * v;
    if (strText.Find(L'%') >= 0)
        return 12.0 * v / 100.0;
    // After "pt" and "pc" are ruled out, this catches "px": 16px at 96 dpi gives 12 points.
    if (ContainsNoCase(strText, L"p"))
    {
        const int nDpi = GetScreenDpiY();
        return nDpi != 0 ? v * 72.0 / nDpi : v;
    }
    // A relative HTML size moves by a third of the current size per step: from 12, "+1" gives 16
    // and "-1" gives 8.
    if (strText.Find(L'+') >= 0)
        return dCurrent + std::fabs(std::trunc(dCurrent * v / 3.0));
    if (strText.Find(L'-') >= 0)
        return dCurrent - std::fabs(std::trunc(dCurrent * v / 3.0));
    if (v == std::floor(v) && v >= 1.0 && v <= 7.0)
        return kHtmlFontSizes[static_cast<int>(v) - 1];
    return 12.0 * std::fabs(2.0 * v);
}

void ApplyFontWeight(const CString& strValue, LOGFONTW& font)
{
    // wcstol gives 0 for a word, which leads on to the keywords below; numbers outside 0 to 900
    // leave the weight as it is.
    const long nNumber = wcstol(strValue.GetString(), nullptr, 10);
    if (nNumber > 900 || nNumber < 0)
    {
        return;
    }
    if (nNumber != 0)
    {
        font.lfWeight = nNumber;
    }
    else if (ContainsNoCase(strValue, L"bolder"))
    {
        font.lfWeight = font.lfWeight + 100 > 900 ? 900 : font.lfWeight + 100;
    }
    else if (ContainsNoCase(strValue, L"bold"))
    {
        font.lfWeight = FW_BOLD;
    }
    else if (ContainsNoCase(strValue, L"lighter"))
    {
        font.lfWeight = font.lfWeight - 100 < 100 ? 100 : font.lfWeight - 100;
    }
    else
    {
        // Any other word, "normal" included, resets the weight.
        font.lfWeight = FW_NORMAL;
    }
}

// Changes only the font fields whose property is present in the style, so the rest is inherited
// from the font passed in.
void ApplyFontStyleValues(const CString& strStyle, LOGFONTW& font)
{
    const CString strSize = GetCssProperty(strStyle, L"font-size:");
    if (!strSize.IsEmpty())
    {
        font.lfHeight = ParseCssFontSize(strSize, font.lfHeight);
    }
    const CString strItalic = GetCssProperty(strStyle, L"font-style:");
    if (ContainsNoCase(strItalic, L"italic") || ContainsNoCase(strItalic, L"oblique"))
    {
        font.lfItalic = TRUE;
    }
    else if (ContainsNoCase(strItalic, L"normal"))
    {
        font.lfItalic = FALSE;
    }
    const CString strWeight = GetCssProperty(strStyle, L"font-weight:");
    if (!strWeight.IsEmpty())
    {
        ApplyFontWeight(strWeight, font);
    }
    const CString strDecoration = GetCssProperty(strStyle, L"text-decoration:");
    // Decorations are only switched on here; a value without these words leaves the inherited
    // flags.
    if (ContainsNoCase(strDecoration, L"underline"))
    {
        font.lfUnderline = TRUE;
    }
    // LOGFONT has no overline, so it is shown as strikeout.
    if (ContainsNoCase(strDecoration, L"line-through") || ContainsNoCase(strDecoration, L"overline"))
    {
        font.lfStrikeOut = TRUE;
    }
}

// A null-terminated list of name fragments and the comma-separated families to try when one of
// them occurs in the requested font list.
struct FamilyGroup
{
    const wchar_t* const* ppszNames;
    const wchar_t* pszReplacement;
};

const wchar_t* const kSwissNames[] = {L"Helvetica", L"Verdana", L"Tahoma", L"Geneva", L"Trebuchet", L"Calibri",
                                      nullptr};
const wchar_t* const kMonoNames[] = {L"monospace", L"mono",   L"Courier",    L"Andale", L"Console",
                                     L"Consolas",  L"Typewriter", L"Monaco", nullptr};
const wchar_t* const kSansNames[] = {
    L"sans-serif", L"sansserif", L"sans serif", L" sans",      L"Open Sans",   L"Roboto",       L"Lato",
    L"Ubuntu",     L"Caslon",    L"Bodoni",     L"Calisto",    L"Didot",       L"Cambria",      L"Garamond",
    L"Georgia",    L"Goudy Old", L"Hoefler Text", L"Perpetua", L"Rockwell ",   L"Baskerville",  L"Palatino",
    L"Book Antiqua", L"serif",   nullptr};
const wchar_t* const kRomanNames[] = {L"Times", L"Roman", nullptr};
const wchar_t* const kComicNames[] = {L"Comic", nullptr};

// The first group with a match wins, so the order counts: "Some Sans Mono" contains both "mono"
// and " sans" and gets the Courier New list.
const FamilyGroup kFamilyGroups[] = {
    {kSwissNames, L"Calibri Light, Calibri, Helvetica, Verdana, Segoe UI, Arial"},
    {kMonoNames, L"Courier New, Courier"},
    {kSansNames, L"Trebuchet MS, MS Sans Serif, Segoe UI, Arial"},
    {kRomanNames, L"Times New Roman, Times, MS Sans Serif, Arial"},
    {kComicNames, L"Comic Sans MS, MS Sans Serif"}};

// The first installed family of the list; false when none is installed.
bool ApplyFirstInstalled(const CString& strFamily, bool bSkipArial, LOGFONTW& font, const CInstalledFontList& fonts)
{
    CStringArray parts;
    SplitString(strFamily, L",", parts, kSplitSkipLeadingBlanks | kSplitDropEmpty);
    for (INT_PTR i = 0; i < parts.GetSize(); ++i)
    {
        CString strName = parts[i];
        // Quotes are removed per name, since GetCssProperty strips them only when they enclose the
        // whole value.
        strName.Remove(L'\'');
        strName.Remove(L'"');
        strName.Trim();
        // On the first attempt Arial is passed over, which gives the other listed names and then
        // the replacement lists their chance; in those lists it is allowed.
        if (strName.IsEmpty() || (bSkipArial && strName == L"Arial"))
        {
            continue;
        }
        // The full name is the more exact match and is tried before the face name.
        int nIndex = fonts.FindFullName(strName);
        if (nIndex < 0)
        {
            nIndex = fonts.FindFaceName(strName);
        }
        if (nIndex >= 0)
        {
            wcsncpy(font.lfFaceName, fonts.m_fonts[nIndex].elfLogFont.lfFaceName, LF_FACESIZE - 1);
            // wcsncpy writes no terminator when the name fills the space, so the last element is
            // set by hand.
            font.lfFaceName[LF_FACESIZE - 1] = 0;
            return true;
        }
    }
    return false;
}

const wchar_t* FindFamilyReplacement(const CString& strFamily)
{
    for (const FamilyGroup& group : kFamilyGroups)
    {
        for (const wchar_t* const* ppName = group.ppszNames; *ppName != nullptr; ++ppName)
        {
            // The test runs over the whole requested list, not name by name, so the group order
            // outranks the order in the list.
            if (ContainsNoCase(strFamily, *ppName))
            {
                return group.pszReplacement;
            }
        }
    }
    return nullptr;
}
} // namespace

// Returns the trimmed value of the first matching declaration, or an empty string. pszProperty has
// to include the colon.
CString GetCssProperty(const CString& strStyle, LPCWSTR pszProperty)
{
    if (strStyle.IsEmpty())
    {
        return CString();
    }
    const int nNameLength = static_cast<int>(wcslen(pszProperty));
    int nMatch = FindAsciiNoCase(strStyle, pszProperty, 0);
    // A match at position 0 needs no boundary, and -1 ends the loop too. In
    // "background-color:red;color:blue" the match at 11 follows "-" and is rejected; the one at 21
    // follows ";" and is taken.
    while (nMatch > 0 && !IsPropertyBoundary(strStyle[nMatch - 1]))
    {
        nMatch = FindAsciiNoCase(strStyle, pszProperty, nMatch + 1);
    }
    if (nMatch < 0)
    {
        return CString();
    }
    const int nStart = nMatch + nNameLength;
    int nEnd = strStyle.Find(L';', nStart);
    if (nEnd < 0)
    {
        nEnd = strStyle.GetLength();
    }
    CString strValue = strStyle.Mid(nStart, nEnd - nStart);
    strValue.Trim();
    const int n = strValue.GetLength();
    // Quotes go only when the same one stands at both ends with something between them; "'Times
    // New Roman', serif" stays as it is.
    if (n >= 3 && (strValue[0] == L'\'' || strValue[0] == L'"') && strValue[n - 1] == strValue[0])
    {
        strValue = strValue.Mid(1, n - 2);
    }
    strValue.Replace(L"!important", L"");
    return strValue;
}

// Returns the text between the braces of a rule. A class takes precedence and the tag is then
// ignored; a tag must stand at the start of a line, which the leading line feed checks.
CString FindCssRule(const CString& strStyleSheet, const CString& strClass, const CString& strTag)
{
    const CString strSelector = !strClass.IsEmpty() ? L"." + strClass : L"\n" + strTag;
    // The character after the selector makes sure the name is complete, so ".note" does not find
    // ".notes". Candidates are tried in this order over the whole sheet, so an earlier form wins
    // over an earlier place.
    const CString candidates[] = {L"\n" + strSelector + L" ", strSelector + L" ",  strSelector + L"\t",
                                  strSelector + L"{",          strSelector + L"\r", strSelector + L"\n"};
    for (const CString& strCandidate : candidates)
    {
        const int nPlace = FindNoCase(strStyleSheet, strCandidate, 0);
        if (nPlace < 0)
        {
            continue;
        }
        const int nOpen = strStyleSheet.Find(L'{', nPlace);
        const int nClose = nOpen < 0 ? -1 : strStyleSheet.Find(L'}', nOpen);
        // A block without its closing brace ends the search instead of trying the next form.
        if (nClose < 0)
        {
            return CString();
        }
        return strStyleSheet.Mid(nOpen + 1, nClose - nOpen - 1);
    }
    return CString();
}

COLORREF ParseCssColor(const CString& strText)
{
    if (strText.IsEmpty())
    {
        return DefaultColor;
    }
    // The hash form is tested first, then the rgb forms; only what is left is looked up as a name.
    if (strText.Find(L'#') >= 0)
    {
        return ParseHashColor(strText);
    }
    const int nRgb = FindAsciiNoCase(strText, L"rgb", 0);
    if (nRgb >= 0)
    {
        return ParseRgbColor(strText, nRgb);
    }
    CString strName(strText);
    // Removes blanks such as the one GetCssProperty leaves behind when it cuts "!important" off
    // "red !important".
    strName.Remove(L' ');
    COLORREF color = DefaultColor;
    return LookupCssColorName(strName, &color) ? color : DefaultColor;
}

COLORREF GetCssColor(const CString& strStyle, LPCWSTR pszProperty1, LPCWSTR pszProperty2, LPCWSTR pszProperty3,
                     LPCWSTR pszProperty4, bool bNoneMeansNoBorder)
{
    const LPCWSTR properties[] = {pszProperty1, pszProperty2, pszProperty3, pszProperty4};
    COLORREF color = DefaultColor;
    for (LPCWSTR pszProperty : properties)
    {
        // Properties are tried in the order given until one yields a colour; a value that cannot
        // be read counts as absent, and null entries are unused slots.
        if (color != DefaultColor || pszProperty == nullptr)
        {
            continue;
        }
        const CString strValue = GetCssProperty(strStyle, pszProperty);
        if (strValue.IsEmpty())
        {
            continue;
        }
        if (bNoneMeansNoBorder && (ContainsNoCase(strValue, L"none") || ContainsNoCase(strValue, L"hidden")))
        {
            // Ends the search at once, so the properties after this one are not asked.
            return NoBorderColor;
        }
        color = ParseCssColor(strValue);
    }
    return color;
}

// Returns pixels, or the bare number with pbPercent set for a percentage. pbPercent is not written
// when the number is missing or zero, so the caller has to initialise it.
double ParseCssLength(const CString& strText, bool* pbPercent)
{
    bool bAny = false;
    const double dNumber = ReadLooseNumber(strText, &bAny, nullptr);
    if (!bAny || dNumber == 0.0)
    {
        return 0.0;
    }
    if (strText.Find(L'%') >= 0)
    {
        *pbPercent = true;
        return dNumber;
    }
    *pbPercent = false;
    const double dpi = GetScreenDpiX();
    if (ContainsNoCase(strText, L"px"))
        return dNumber;
    // A point is 1/72 inch: 12pt at 96 dpi gives 16 pixels.
    if (ContainsNoCase(strText, L"pt"))
        return dpi * dNumber / 72.0;
    if (ContainsNoCase(strText, L"pc"))
        return dNumber * 12.0 * dpi / 72.0;
    if (ContainsNoCase(strText, L"in"))
        return dpi * dNumber;
    if (ContainsNoCase(strText, L"cm"))
        return dNumber * 0.393700787 * dpi;
    if (ContainsNoCase(strText, L"mm"))
        return dNumber * 0.0393700787 * dpi;
    // An em is taken as 12 points whatever the font, the same as one pc.
    if (ContainsNoCase(strText, L"em"))
        return dNumber * 12.0 * dpi / 72.0;
    // A number without a known unit is taken as pixels.
    return dNumber;
}

int ParseCssFontSize(const CString& strText, int nHeight)
{
    if (strText.IsEmpty())
    {
        return nHeight;
    }
    bool bAny = false;
    bool bOnlyMinus = false;
    double v = ReadLooseNumber(strText, &bAny, &bOnlyMinus);
    // "x-small" reads as a lone "-", which must not count as a number, or the keyword would not be
    // looked up.
    if (bOnlyMinus)
    {
        bAny = false;
        v = 0.0;
    }
    // A zero takes the keyword path as well, and without a keyword that keeps the current height.
    double dSize = (!bAny || v == 0.0) ? FontSizeOfKeyword(strText, nHeight) : FontSizeOfNumber(strText, v, nHeight);
    if (!std::isfinite(dSize))
    {
        dSize = 0.0;
    }
    // Cuts the fraction and the sign: 10.7 becomes 10, and a current height of -16 becomes 16.
    dSize = std::fabs(std::trunc(dSize));
    // Falls back to a height of -12; the upper limit also keeps the cast below within the range of
    // int.
    if (dSize == 0.0 || dSize > 10000.0)
    {
        return -12;
    }
    return ClampImportedFontHeight(static_cast<int>(dSize));
}

void ApplyCssFontFamily(const CString& strFamily, LOGFONTW& font, const CInstalledFontList& fonts)
{
    // Installed fonts named by the style come first, replacements second; when neither is
    // installed the face name stays unchanged.
    if (ApplyFirstInstalled(strFamily, true, font, fonts))
    {
        return;
    }
    const wchar_t* pszReplacement = FindFamilyReplacement(strFamily);
    if (pszReplacement != nullptr)
    {
        ApplyFirstInstalled(pszReplacement, false, font, fonts);
    }
}

void ApplyCssToFormat(const CString& strTag, const CString& strStyle, CRichTextFormattingBlock& format,
                      CHtmlParagraph& paragraph, const CInstalledFontList& fonts)
{
    const CString strImportTag = strTag + L"|" + strStyle;
    // The tag and style are recorded even when the style is empty, which is why this comes before
    // the early return.
    format.SetImportTag(&strImportTag);
    if (strStyle.IsEmpty())
    {
        return;
    }
    const CString strColor = GetCssProperty(strStyle, L"color:");
    const COLORREF textColor = ParseCssColor(strColor);
    if (textColor != DefaultColor)
    {
        format.SetTextColor(&textColor);
    }
    CString strBack = GetCssProperty(strStyle, L"background-color:");
    // The shorthand is read only when the specific property is missing.
    if (strBack.IsEmpty())
    {
        strBack = GetCssProperty(strStyle, L"background:");
    }
    const COLORREF backColor = ParseCssColor(strBack);
    // White is not set, so the format keeps the background it already has.
    if (backColor != DefaultColor && backColor != RGB(255, 255, 255))
    {
        format.SetBackColor(&backColor);
    }
    const CString strFamily = GetCssProperty(strStyle, L"font-family:");
    const bool bFontChange = !strFamily.IsEmpty() || !GetCssProperty(strStyle, L"font-style:").IsEmpty() ||
                             !GetCssProperty(strStyle, L"font-weight:").IsEmpty() ||
                             !GetCssProperty(strStyle, L"font-size:").IsEmpty() ||
                             !GetCssProperty(strStyle, L"text-decoration:").IsEmpty();
    // Without a font property the format's font is left untouched.
    if (bFontChange)
    {
        // Works on a copy, so neither the format's font nor the shared default font changes before
        // SetFont.
        LOGFONTW font = format.GetFont() != nullptr ? *format.GetFont() : *GetDefaultFont();
        ApplyFontStyleValues(strStyle, font);
        if (!strFamily.IsEmpty())
        {
            ApplyCssFontFamily(strFamily, font, fonts);
        }
        format.SetFont(&font);
    }
    const CString strAlign = GetCssProperty(strStyle, L"text-align:");
    // Alignment belongs to the whole paragraph, so an element that starts after some text must not
    // change it.
    if (!strAlign.IsEmpty() && !paragraph.HasText())
    {
        if (ContainsNoCase(strAlign, L"start") || ContainsNoCase(strAlign, L"left") ||
            ContainsNoCase(strAlign, L"justify"))
        {
            paragraph.SetAlignment(0);
        }
        else if (ContainsNoCase(strAlign, L"center"))
        {
            paragraph.SetAlignment(1);
        }
        else if (ContainsNoCase(strAlign, L"right"))
        {
            paragraph.SetAlignment(2);
        }
    }
}
