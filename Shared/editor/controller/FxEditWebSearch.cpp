/*
 * Offers the selected text for a web search: one method builds the menu label, the other opens the
 * search page. Both refuse password fields and empty selections, fetch a limited piece of the
 * selection and flatten it with OneLine. The label then gets a shortened text and the engine's
 * name, while the search percent-encodes the text into a URL and hands it to the launcher. Engine
 * name and query pattern come from the preferences, each with its own default. Exceptions end in a
 * log entry, so neither method throws to its caller.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/core/Language.h"
#include "Shared/core/Launcher.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/TextEncoding.h"

namespace
{
const wchar_t kQueryTag[] = L"{SEARCH_QUERY}";
const wchar_t kDefaultEngineName[] = L"Google";
const wchar_t kDefaultEngineQuery[] = L"https://www.google.com/search?q=";
// The source limits go to GetSelectedText, the smaller ones apply after OneLine. The gap leaves
// room for blanks that trimming removes: with 168 leading blanks, 200 characters still fill a
// label of 32.
const int kLabelSourceChars = 200;
const int kLabelChars = 32;
const int kSearchSourceChars = 4000;
const int kSearchChars = 1900;

// Line breaks and tabs become blanks; blanks at both ends go.
CString OneLine(const CString& strText)
{
    CString strLine(strText);
    strLine.Replace(L'\n', L' ');
    strLine.Replace(L'\r', L' ');
    strLine.Replace(L'\t', L' ');
    strLine.Trim(L" ");
    return strLine;
}

// UTF-8 bytes, each outside the unreserved set as %XX, so that "&", "#"
// and "+" stay part of the query.
CString PercentEncode(const CString& strText)
{
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    const CStringA strUtf8 = WideToUtf8(strText);
    CString strOut;
    for (int i = 0; i < strUtf8.GetLength(); ++i)
    {
        // The cast keeps bytes from 0x80 up positive; as a signed char they would give a negative
        // index into kHex. For example, "é" is the bytes C3 A9 and becomes "%C3%A9", and a blank
        // becomes "%20".
        const unsigned char ch = static_cast<unsigned char>(strUtf8[i]);
        const bool bUnreserved = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                                 ch == '-' || ch == '.' || ch == '_' || ch == '~';
        if (bUnreserved)
        {
            strOut += static_cast<wchar_t>(ch);
        }
        else
        {
            strOut += L'%';
            strOut += kHex[ch >> 4];
            strOut += kHex[ch & 0x0F];
        }
    }
    return strOut;
}

void ReplaceTag(CString& strLabel, LPCWSTR pszTag, const CString& strValue, LPCWSTR pszError)
{
    // A translated string may lack the tag. The label is then left as it is and the gap is logged,
    // so the menu item still appears.
    if (strLabel.Find(pszTag) < 0)
    {
        LogPrintf(pszError);
        return;
    }
    strLabel.Replace(pszTag, strValue);
}
} // namespace

CString CFxEdit::BuildSearchUrl(const CString& strText)
{
    const CPrefsBase* pPrefs = GetPrefs();
    const CString strPattern = pPrefs != nullptr ? pPrefs->m_strInternetSearchProviderQueryPattern : CString();
    const CString strQuery = PercentEncode(strText);
    // The tag counts only when something stands before it; a pattern that is empty, lacks the tag
    // or begins with it falls back to the default engine. A pattern ending in
    // "q={SEARCH_QUERY}&hl=en" with the text "a&b" ends in "q=a%26b&hl=en".
    if (strPattern.Find(kQueryTag) > 0)
    {
        CString strUrl(strPattern);
        strUrl.Replace(kQueryTag, strQuery);
        return strUrl;
    }
    return CString(kDefaultEngineQuery) + strQuery;
}

bool CFxEdit::GetSearchInInternetMenuText(CString* pLabel)
{
    try
    {
        // Equal anchor and caret mean that nothing is selected. Password text must not show up in
        // a menu.
        if (m_bPassword || m_anchor == m_caret)
        {
            return false;
        }
        CString strSelected;
        GetSelectedText(strSelected, kLabelSourceChars);
        CString strText = OneLine(strSelected);
        if (strText.GetLength() > kLabelChars)
        {
            // A text of 33 characters becomes 32 plus three dots, 35 in all; one of exactly 32
            // stays whole.
            strText = strText.Left(kLabelChars) + L"...";
        }
        // A null pLabel is allowed and merely asks whether the command applies.
        if (!strText.IsEmpty() && pLabel != nullptr)
        {
            const CPrefsBase* pPrefs = GetPrefs();
            CString strEngine = pPrefs != nullptr ? pPrefs->m_strInternetSearchProviderName : CString();
            if (strEngine.IsEmpty())
            {
                strEngine = kDefaultEngineName;
            }
            *pLabel = m_pLanguage != nullptr ? CString(m_pLanguage->GetString(L"EDITCTL_SEARCH_SELECTED_TXT_IN_INTERNET"))
                                             : CString();
            ReplaceTag(*pLabel, L"^searchEngineName", strEngine,
                       L"Error: Cannot find ^searchEngineName tag in the EDITCTL_SEARCH_SELECTED_TXT_IN_INTERNET "
                       L"string resource.");
            // The selected text goes in last, so a selection that happens to contain
            // "^searchEngineName" is not itself replaced.
            ReplaceTag(*pLabel, L"^selectedText", strText,
                       L"Error: Cannot find ^selectedText tag in the EDITCTL_SEARCH_SELECTED_TXT_IN_INTERNET string "
                       L"resource.");
        }
        return !strText.IsEmpty();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::GetSearchInInternetMenuText");
        return false;
    }
}

void CFxEdit::SearchInInternet()
{
    try
    {
        if (m_bPassword || m_anchor == m_caret)
        {
            return;
        }
        CString strSelected;
        GetSelectedText(strSelected, kSearchSourceChars);
        // The cap counts characters before encoding. One that takes three UTF-8 bytes fills nine
        // places in the URL, so the URL can be much longer than 1900.
        const CString strText = OneLine(strSelected).Left(kSearchChars);
        if (strText.IsEmpty())
        {
            return;
        }
        const CString strUrl = BuildSearchUrl(strText);
        if (!strUrl.IsEmpty())
        {
            OpenLink(strUrl, m_hWnd);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::SearchInInternet");
    }
}
