/*
 * Handles one tag per call and tells the reading loop where to go on. ImportTag parses the tag,
 * adds its style sheet rules and pushes or pops a format; HandleTag then asks the format, block,
 * object and table handlers in turn until one answers something other than -2. Opening tags change
 * the format just pushed, so closing tags need no undo of their own. BreakForElement ends the
 * paragraph in m_line, ApplyClosingRule separates text where no break happened, and table handlers
 * give m_grid the document's line count.
 */
#include "HtmlImporter.h"

#include "CssValues.h"
#include "HtmlScan.h"

#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/StringUtils.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <initializer_list>

namespace
{
// These elements get no format entry and no style sheet rule, as no closing tag would remove the
// entry. "!" stands for comments and the document type.
const wchar_t* const kVoidElements[] = {L"!",      L"br",    L"area",  L"base",  L"col",   L"command",
                                        L"embed",  L"hr",    L"img",   L"input", L"keygen", L"link",
                                        L"meta",   L"param", L"source", L"track", L"wbr"};

const wchar_t kBullet = 0x2022;
const wchar_t kWhiteBullet = 0x25E6;
const COLORREF kHeadingColor = RGB(0x51, 0x83, 0xBF);
const int kBoldWeight = 900;
const int kMaxFaceLength = 32;

// A list number as a numbered paragraph can hold it.
unsigned ClampListNumber(int nNumber)
{
    // A start of -3 becomes 0, and a number above the limit becomes MaxListNumber.
    return nNumber < 0 ? 0u : std::min(static_cast<unsigned>(nNumber), MaxListNumber);
}

// Compares whole names exactly, so both sides must be lower case.
bool IsOneOf(const CString& strLower, std::initializer_list<LPCWSTR> names)
{
    for (LPCWSTR pszName : names)
    {
        if (strLower == pszName)
        {
            return true;
        }
    }
    return false;
}

CString GetPreferenceBullet()
{
    const CPrefsBase* pPrefs = GetPrefs();
    // A preference that is empty or longer than one character is passed over for the middle dot.
    if (pPrefs != nullptr && pPrefs->m_strRichTextBulletCharacter.GetLength() == 1)
    {
        return pPrefs->m_strRichTextBulletCharacter;
    }
    return CString(L"\x00B7");
}

CString GetHorizontalLineText()
{
    const CPrefsBase* pPrefs = GetPrefs();
    return pPrefs != nullptr ? pPrefs->m_strRichTextHorizontalLineText : CString(L"---");
}

// A missing word gets a number that loses against a hit near the start, so the caller can look for
// the smallest one.
int FindOr65535(const CString& strAddress, LPCWSTR pszText)
{
    const int n = FindAsciiNoCase(strAddress, pszText, 0);
    return n < 0 ? 65535 : n;
}

// The name of a picture read from an address: the kind of a data address,
// else the file-name part.
CString GetPictureName(const CString& strAddress)
{
    // The kind named first wins, because the same letters can turn up by chance in the encoded
    // data behind it. "data:image/png;base64," has "png" at 11 and gives "---.png". If no kind is
    // found, all positions are 65535, no comparison holds and the name ends in ".gif".
    if (FindAsciiNoCase(strAddress, L"base64,", 0) <= 0)
    {
        return ExtractFileName(strAddress);
    }
    const int nPng = FindOr65535(strAddress, L"png");
    int nJpg = FindOr65535(strAddress, L"jpg");
    if (nJpg == 65535)
    {
        nJpg = FindOr65535(strAddress, L"jpeg");
    }
    const int nBmp = FindOr65535(strAddress, L"bmp");
    const int nGif = FindOr65535(strAddress, L"gif");
    if (nPng < nJpg && nPng < nBmp && nPng < nGif)
    {
        return L"---.png";
    }
    if (nJpg < nGif && nJpg < nBmp)
    {
        return L"---.jpg";
    }
    return nBmp < nGif ? L"---.bmp" : L"---.gif";
}

// "0" and "0px" both count as zero; an empty value does not.
bool StartsWithZero(const CString& strValue)
{
    return strValue.GetLength() > 0 && strValue[0] == L'0';
}
} // namespace

CString CHtmlImporter::Tag::Attr(const CString& strHtml, LPCWSTR pszName) const
{
    return GetHtmlAttribute(strHtml, nStart, nEnd, pszName);
}

bool CHtmlImporter::IsVoidElement(const Tag& tag)
{
    for (LPCWSTR pszName : kVoidElements)
    {
        if (tag.strLower == pszName)
        {
            return true;
        }
    }
    // Closing "body" and "html" tags pop nothing, so text behind them keeps the page's format.
    return tag.bClosing && (tag.strLower == L"body" || tag.strLower == L"html");
}

// Searching the style sheet for each element would be slow on large pages, so answers are cached,
// empty ones included. That holds only while m_strStyleSheet does not change during the reading.
CString CHtmlImporter::FindRule(const CString& strClass, const CString& strTag)
{
    std::wstring key(strClass.GetString());
    // The separator keeps class "ab" with tag "c" apart from class "a" with tag "bc".
    key += L'\x0001';
    key += strTag.GetString();
    const auto it = m_ruleCache.find(key);
    if (it != m_ruleCache.end())
    {
        return it->second;
    }
    const CString strRule = FindCssRule(m_strStyleSheet, strClass, strTag);
    m_ruleCache.emplace(key, strRule);
    return strRule;
}

int CHtmlImporter::ImportTag(int nPos)
{
    Tag tag;
    tag.nStart = nPos;
    tag.nEnd = FindHtmlTagEnd(m_strHtml, nPos + 1);
    if (tag.nEnd < 0)
    {
        return -1;
    }
    int nNameLength = 0;
    const int nName = ParseHtmlTagName(m_strHtml, nPos, tag.nEnd, &nNameLength, &tag.bClosing);
    // A "<" without a name is skipped up to its end, without touching the formats.
    if (nName < 0)
    {
        return tag.nEnd;
    }
    tag.strName = m_strHtml.Mid(nName, nNameLength);
    tag.strLower = tag.strName;
    tag.strLower.MakeLower();
    tag.strStyle = tag.Attr(m_strHtml, L"style");
    // Read before the style sheet rules are added, so strDisplay reflects the tag's own style
    // attribute alone.
    tag.strDisplay = GetCssProperty(tag.strStyle, L"display:");
    if (!IsVoidElement(tag))
    {
        // A closing tag carries no class, so its style comes from the entry it closes, through
        // strClosedStyle below.
        if (!tag.bClosing && !m_strStyleSheet.IsEmpty())
        {
            const CString strRule = FindRule(tag.Attr(m_strHtml, L"class"), tag.strName);
            if (!strRule.IsEmpty())
            {
                tag.strStyle += L";" + strRule;
            }
        }
        CString strClosedStyle;
        PushOrPopFormat(tag, &strClosedStyle);
        if (tag.bClosing && !strClosedStyle.IsEmpty())
        {
            tag.strStyle += L";" + strClosedStyle;
        }
    }
    // Comes after the push or pop: opening handlers change the element's own format, and text
    // added by closing handlers has the outer one.
    return HandleTag(tag);
}

void CHtmlImporter::PushOrPopFormat(const Tag& tag, CString* pClosedStyle)
{
    if (!tag.bClosing)
    {
        // The copy must come first. ModifyTop then changes the element's own entry, and the
        // enclosing format returns unchanged when the element closes.
        m_formats.PushCopy(tag.strName);
        // Listing the installed fonts is costly and only a font family needs it.
        if (!m_bFontsListed && !GetCssProperty(tag.strStyle, L"font-family:").IsEmpty())
        {
            m_fonts.Enumerate();
            m_bFontsListed = true;
        }
        ApplyCssToFormat(tag.strName, tag.strStyle, m_formats.ModifyTop(), m_line, m_fonts);
        return;
    }
    // A closing tag without an open element of its name is passed over.
    const int nOpen = m_formats.FindTag(tag.strName, pClosedStyle);
    // In "<b><i>x</b></i>" the closing "b" removes both entries, so the later closing "i" finds
    // none and ends here.
    if (nOpen < 0)
    {
        return;
    }
    // FindTag has copied the style out by now; once the entry is removed it could no longer be
    // read.
    m_formats.PopTo(nOpen);
    CString strPadding = GetCssProperty(*pClosedStyle, L"padding-right:");
    if (strPadding.IsEmpty())
    {
        strPadding = GetCssProperty(*pClosedStyle, L"margin-right:");
    }
    bool bPercent = false;
    // Space to the right of an element would vanish in plain paragraphs and let two words touch,
    // so one blank stands for it, in the outer format.
    if (!strPadding.IsEmpty() && m_line.HasText() && ParseCssLength(strPadding, &bPercent) > 0)
    {
        AppendText(L" ", 1);
    }
}

// The first handler that knows the tag wins, so their order decides for a tag that would fit two.
// A "div" displayed as a table, for example, is taken by the block handler.
int CHtmlImporter::HandleTag(Tag& tag)
{
    int nResult = HandleFormatTag(tag);
    if (nResult == -2)
    {
        nResult = HandleBlockTag(tag);
    }
    if (nResult == -2)
    {
        nResult = HandleObjectTag(tag);
    }
    if (nResult == -2)
    {
        nResult = HandleTableTag(tag);
    }
    if (nResult == -2)
    {
        if (tag.strLower == L"a")
        {
            m_strLinkTarget = tag.bClosing ? CString() : tag.Attr(m_strHtml, L"href");
            // Raised for the opening and the closing tag, so that runs on either side are not
            // taken to share a link.
            ++m_nLinkVersion;
        }
        else if (tag.bClosing)
        {
            ApplyClosingRule(tag);
        }
        nResult = tag.nEnd;
    }
    return nResult;
}

// Character formats: b, i, u, s, font, span. -2: not one of them.
int CHtmlImporter::HandleFormatTag(const Tag& tag)
{
    const CString& s = tag.strLower;
    // PushOrPopFormat has already restored the outer format, so what is left is to separate the
    // text.
    if (tag.bClosing && IsOneOf(s, {L"b", L"strong", L"i", L"em", L"u", L"s", L"strike", L"font", L"span"}))
    {
        ApplyClosingRule(tag);
        return tag.nEnd;
    }
    if (IsOneOf(s, {L"b", L"strong"}))
        ChangeTopFont(kBoldWeight, -1, -1, -1, nullptr);
    else if (IsOneOf(s, {L"i", L"em"}))
        ChangeTopFont(-1, TRUE, -1, -1, nullptr);
    else if (s == L"u")
        ChangeTopFont(-1, -1, TRUE, -1, nullptr);
    else if (IsOneOf(s, {L"s", L"strike"}))
        ChangeTopFont(-1, -1, -1, TRUE, nullptr);
    else if (s == L"font")
        OpenFont(tag);
    else if (s == L"span")
        return OpenSpan(tag);
    else
        return -2;
    return tag.nEnd;
}

// Changes single fields of the top font: -1 or a null face leaves a field as it is. The caller
// must have pushed an entry for the element, or the change would reach the text around it.
void CHtmlImporter::ChangeTopFont(int nWeight, int nItalic, int nUnderline, int nStrike, LPCWSTR pszFace)
{
    CRichTextFormattingBlock& top = m_formats.ModifyTop();
    LOGFONTW font = top.GetFont() != nullptr ? *top.GetFont() : *GetDefaultFont();
    if (nWeight >= 0)
        font.lfWeight = nWeight;
    if (nItalic >= 0)
        font.lfItalic = static_cast<BYTE>(nItalic);
    if (nUnderline >= 0)
        font.lfUnderline = static_cast<BYTE>(nUnderline);
    if (nStrike >= 0)
        font.lfStrikeOut = static_cast<BYTE>(nStrike);
    if (pszFace != nullptr)
    {
        // wcsncpy writes no closing zero when the name fills the space, so the last character is
        // set by hand.
        wcsncpy(font.lfFaceName, pszFace, LF_FACESIZE - 1);
        font.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    top.SetFont(&font);
}

void CHtmlImporter::OpenFont(const Tag& tag)
{
    const CString strFace = tag.Attr(m_strHtml, L"face");
    const CString strSize = tag.Attr(m_strHtml, L"size");
    if (!strFace.IsEmpty() || !strSize.IsEmpty())
    {
        CRichTextFormattingBlock& top = m_formats.ModifyTop();
        LOGFONTW font = top.GetFont() != nullptr ? *top.GetFont() : *GetDefaultFont();
        // A face name too long for the font structure is ignored, because a shortened one would
        // name a different font.
        if (!strFace.IsEmpty() && strFace.GetLength() < kMaxFaceLength)
        {
            wcsncpy(font.lfFaceName, strFace, LF_FACESIZE - 1);
            font.lfFaceName[LF_FACESIZE - 1] = 0;
        }
        font.lfHeight = ParseCssFontSize(strSize, font.lfHeight);
        top.SetFont(&font);
    }
    const COLORREF color = GetHtmlColorAttribute(m_strHtml, tag.nStart, tag.nEnd, L"color");
    // DefaultColor leaves the inherited text color in place.
    if (color != DefaultColor)
    {
        m_formats.ModifyTop().SetTextColor(&color);
    }
}

int CHtmlImporter::OpenSpan(const Tag& tag)
{
    const CString strTop = GetCssProperty(tag.strStyle, L"top:");
    const int nAfter = tag.nEnd + 1;
    const bool bPositioned = GetCssProperty(tag.strStyle, L"position:") == L"absolute" &&
                             (strTop == L"2em" || strTop == L"3em" || strTop == L"4em");
    // Drops a single letter placed by absolute position, which would otherwise land in the middle
    // of the text. Returning the letter's own position makes ReadText step over it, so reading
    // goes on at the closing span tag, which pops the format as usual.
    if (bPositioned && nAfter + 10 <= m_strHtml.GetLength() && iswalpha(m_strHtml[nAfter]) &&
        m_strHtml.Mid(nAfter + 1, 7) == L"</span>")
    {
        return tag.nEnd + 1;
    }
    if (ContainsNoCase(tag.Attr(m_strHtml, L"class"), L"product-reviewer-") && m_line.HasText() &&
        m_line.GetLastChar() != L' ')
    {
        AppendText(L"   ", 3);
    }
    return tag.nEnd;
}

// Paragraph structure: p, div, dt, dd, h, header, ol, li, br, hr, pre,
// center. -2: not one of them.
int CHtmlImporter::HandleBlockTag(const Tag& tag)
{
    const CString& s = tag.strLower;
    bool bBroke = false;
    if (IsOneOf(s, {L"p", L"div", L"dt", L"dd"}))
    {
        // Without text there is nothing to end, so the closing and opening tags between two
        // paragraphs make one break, not two. In a numbered list these tags do not break, which
        // keeps "<li><p>text" on the line of its number.
        if (m_line.HasText() && m_listCounters.empty())
        {
            bBroke = BreakForElement(tag.strName, tag.strStyle);
        }
    }
    else if (IsOneOf(s, {L"h", L"header"}))
    {
        if (!tag.bClosing)
        {
            OpenHeading(tag);
            return tag.nEnd;
        }
        // Breaks even without text, so an empty heading leaves an empty paragraph.
        bBroke = BreakForElement(tag.strName, tag.strStyle);
    }
    else if (s == L"ol")
    {
        if (!tag.bClosing)
        {
            // Each open "ol" has its own counter, so an inner list starts afresh and the outer one
            // goes on with its next number afterwards.
            m_listCounters.push_back(ClampListNumber(GetHtmlIntAttribute(m_strHtml, tag.nStart, tag.nEnd, L"start", 1)));
            return tag.nEnd;
        }
        // A closing tag without an open list is tolerated.
        if (!m_listCounters.empty())
        {
            m_listCounters.pop_back();
        }
        bBroke = m_line.HasText() && BreakForElement(tag.strName, tag.strStyle);
    }
    else if (s == L"li")
    {
        if (!tag.bClosing)
        {
            OpenListItem(tag);
            return tag.nEnd;
        }
        bBroke = m_line.HasText() && BreakForElement(tag.strName, tag.strStyle);
    }
    else if (s == L"br")
    {
        // Not tied to text in the line, so two "br" tags in a row give an empty paragraph.
        bBroke = BreakForElement(tag.strName, tag.strStyle);
        if (!tag.bClosing)
        {
            return tag.nEnd;
        }
    }
    else if (s == L"hr")
    {
        InsertHorizontalLine();
        return tag.nEnd;
    }
    else if (s == L"pre")
    {
        bBroke = m_line.HasText() && BreakForElement(tag.strName, tag.strStyle);
        if (!tag.bClosing)
        {
            ++m_nPreDepth;
            // The face goes into the entry pushed for this element and disappears with it at the
            // closing tag.
            ChangeTopFont(-1, -1, -1, -1, L"Courier New");
            return tag.nEnd;
        }
        --m_nPreDepth;
    }
    else if (s == L"center")
    {
        if (!tag.bClosing)
        {
            if (m_line.HasText())
            {
                BreakForElement(tag.strName, tag.strStyle);
            }
            // Must follow the break, which resets the alignment to 0 and lets the text in front
            // keep its own.
            m_line.SetAlignment(1);
            return tag.nEnd;
        }
        bBroke = BreakForElement(tag.strName, tag.strStyle);
        m_line.SetAlignment(0);
    }
    else
    {
        return -2;
    }
    // A closing tag that ended no paragraph may still have to keep its text apart from what
    // follows.
    if (tag.bClosing && !bBroke)
    {
        ApplyClosingRule(tag);
    }
    return tag.nEnd;
}

void CHtmlImporter::OpenHeading(const Tag& tag)
{
    // A heading ends the text in front of it only if its own style attribute displays it as a
    // block.
    if (m_line.HasText() && ContainsNoCase(tag.strDisplay, L"block") && !ContainsNoCase(tag.strDisplay, L"inline"))
    {
        BreakForElement(tag.strName, tag.strStyle);
    }
    const CString strAlign = tag.Attr(m_strHtml, L"align");
    const CString strTextAlign = GetCssProperty(tag.strStyle, L"text-align:");
    if (ContainsNoCase(strAlign, L"center") || ContainsNoCase(strTextAlign, L"center"))
    {
        m_line.SetAlignment(1);
    }
    else if (ContainsNoCase(strAlign, L"right") || ContainsNoCase(strTextAlign, L"right"))
    {
        m_line.SetAlignment(2);
    }
    else
    {
        m_line.SetAlignment(0);
    }
    ChangeTopFont(FW_BOLD, -1, -1, -1, nullptr);
    CRichTextFormattingBlock& top = m_formats.ModifyTop();
    const COLORREF* pColor = top.GetTextColor();
    // The heading color fills in only where no real color is set; one from the element's style or
    // an outer element stays.
    if (pColor == nullptr || *pColor == DefaultColor || *pColor == NoBorderColor)
    {
        top.SetTextColor(&kHeadingColor);
    }
}

// Ends the previous item, then starts the line with a marker: a bullet, or the next number when an
// "ol" is open.
void CHtmlImporter::OpenListItem(const Tag& tag)
{
    CString strListStyle;
    m_formats.FindTag(L"ul", &strListStyle);
    // The item's style and that of the innermost open "ul" are read as one, so a marker setting on
    // the list reaches its items.
    strListStyle = tag.strStyle + L";" + strListStyle;
    const CString strListStyleValue = GetTrimmedString(GetCssProperty(strListStyle, L"list-style:"));
    const CString strListType = GetTrimmedString(GetCssProperty(strListStyle, L"list-style-type:"));
    const bool bNoMarker = strListStyleValue == L"none" || strListType == L"none";
    if (m_line.HasText())
    {
        // With "list-style:none" IsInlineElement answers true, so the items of a menu are joined
        // by blanks on one line. With "list-style-type:none" they still get their own paragraphs,
        // just without a marker.
        BreakForElement(tag.strName, strListStyle);
    }
    if (bNoMarker)
    {
        return;
    }
    CString strText;
    if (m_listCounters.empty())
    {
        const CString strContent = GetTrimmedString(GetCssProperty(strListStyle, L"content:"));
        if (ContainsNoCase(strListStyleValue, L"disc"))
            strText = CString(kBullet, 1);
        else if (ContainsNoCase(strListStyleValue, L"circle"))
            strText = CString(kWhiteBullet, 1);
        else if (!strContent.IsEmpty())
            strText = strContent;
        else if (ContainsNoCase(strListStyleValue, L"none"))
            strText = L"  ";
        else
            strText = GetPreferenceBullet();
        strText += L" ";
    }
    else
    {
        // The item's "value" replaces the counter: value 7 writes "7. " and the next item gets 8.
        // At MaxListNumber the number stays the same.
        const unsigned nNumber = ClampListNumber(
            GetHtmlIntAttribute(m_strHtml, tag.nStart, tag.nEnd, L"value", static_cast<int>(m_listCounters.back())));
        strText.Format(L"%u. ", nNumber);
        m_listCounters.back() = std::min(nNumber + 1, MaxListNumber);
    }
    AppendText(strText);
}

// Puts the line text in a paragraph of its own, without a link and at alignment 0. The alignment
// is reset again behind it, so centering does not continue past the line.
void CHtmlImporter::InsertHorizontalLine()
{
    if (m_line.HasText())
    {
        Flush();
    }
    m_line.SetAlignment(0);
    m_line.AppendRun(GetHorizontalLineText(), GetHorizontalLineText().GetLength(), m_formats.GetTop(), CString(),
                     CHtmlParagraph::kUnknownFormatVersion);
    Flush();
    m_line.SetAlignment(0);
}

// Decides whether an element stays within its paragraph. Flex items, floats, inline and most table
// displays stay in it, while "table-row" ends it, so that the cells of a row share one line and
// rows do not.
bool CHtmlImporter::IsInlineElement(const CString& strTag, const CString& strStyle, bool* pbMarginBelow) const
{
    // For "p" and "header" display and float are not looked at, so a paragraph styled inline still
    // ends.
    const bool bPlain = strTag.CompareNoCase(L"p") == 0 || strTag.CompareNoCase(L"header") == 0;
    const CString strDisplay = bPlain ? CString() : GetCssProperty(strStyle, L"display:");
    const CString strFloat = bPlain ? CString() : GetCssProperty(strStyle, L"float:");
    const bool bBlock =
        GetCssProperty(strStyle, L"flex-grow:").IsEmpty() && GetCssProperty(strStyle, L"-webkit-flex-grow:").IsEmpty() &&
        !ContainsNoCase(strDisplay, L"inline") && !ContainsNoCase(strDisplay, L"-ytd-channel-") &&
        !(strTag.CompareNoCase(L"div") == 0 && ContainsNoCase(strDisplay, L"table-cell")) &&
        !ContainsNoCase(strDisplay, L"flex") &&
        (!ContainsNoCase(strDisplay, L"table") || ContainsNoCase(strDisplay, L"table-row")) &&
        !ContainsNoCase(strFloat, L"left") && !ContainsNoCase(strFloat, L"right") &&
        GetCssProperty(strStyle, L"align-self:").IsEmpty() &&
        GetTrimmedString(GetCssProperty(strStyle, L"list-style:")).CompareNoCase(L"none") != 0;
    if (pbMarginBelow != nullptr)
    {
        *pbMarginBelow = false;
        const CString strMargin = bBlock ? GetCssProperty(strStyle, L"margin-bottom:") : CString();
        bool bPercent = false;
        if (!strMargin.IsEmpty())
        {
            *pbMarginBelow = ParseCssLength(strMargin, &bPercent) >= 10;
        }
    }
    return !bBlock;
}

// Ends the paragraph, or adds a blank if the element is inline, and tells which by its result. The
// alignment goes back to 0 either way, so callers that want another one set it afterwards.
bool CHtmlImporter::BreakForElement(const CString& strTag, const CString& strStyle)
{
    bool bMarginBelow = false;
    if (IsInlineElement(strTag, strStyle, &bMarginBelow))
    {
        if (m_line.HasText())
        {
            AppendText(L" ", 1);
        }
        m_line.SetAlignment(0);
        return false;
    }
    Flush();
    m_line.SetAlignment(0);
    // A bottom margin of 10 or more becomes an empty paragraph: the first Flush writes the text,
    // this one an empty line.
    if (bMarginBelow)
    {
        Flush();
    }
    return true;
}

// Runs for closing tags whose handler ended no paragraph. It breaks for a block or a table row,
// and adds one blank behind a "div", a left float or an inline block, so that neighbouring columns
// do not run together.
void CHtmlImporter::ApplyClosingRule(const Tag& tag)
{
    if (!m_line.HasText() || tag.strLower == L"a")
    {
        return;
    }
    const CString strFloat = GetCssProperty(tag.strStyle, L"float:");
    const bool bLeft = ContainsNoCase(strFloat, L"left");
    const bool bBlock = ContainsNoCase(tag.strDisplay, L"block") && !ContainsNoCase(tag.strDisplay, L"inline");
    if ((bBlock && !bLeft) || ContainsNoCase(tag.strDisplay, L"table-row"))
    {
        BreakForElement(tag.strName, tag.strStyle);
    }
    else if (bLeft || ContainsNoCase(tag.strDisplay, L"inline-block") || tag.strLower == L"div" ||
             tag.strLower == L"yt-formatted-string")
    {
        // For an inline "div" BreakForElement has just added a blank; the check for the last
        // character prevents a second one.
        AppendBlankUnlessLast();
    }
}

// Objects and form fields: img, option, textarea, en-media, en-todo, input,
// style, script. -2: not one of them.
int CHtmlImporter::HandleObjectTag(const Tag& tag)
{
    const CString& s = tag.strLower;
    if (s == L"img")
    {
        if (!tag.bClosing)
            InsertPicture(tag.Attr(m_strHtml, L"src"));
    }
    else if (s == L"option")
    {
        // A list of choices reads "[one] [+++two] ", with the selected one marked.
        if (!tag.bClosing)
            AppendTextLines(tag.Attr(m_strHtml, L"selected").IsEmpty() ? CString(L"[") : CString(L"[+++"));
        else
            AppendTextLines(L"] ");
    }
    else if (s == L"textarea")
    {
        // Only the value attribute is added here; text between the tags comes in through the
        // reading loop.
        AppendTextLines(tag.bClosing ? CString() : tag.Attr(m_strHtml, L"value"));
    }
    else if (s == L"en-media" && m_pResources != nullptr)
    {
        if (!tag.bClosing)
            InsertEnexResource(tag.Attr(m_strHtml, L"hash"));
    }
    else if (s == L"en-todo")
    {
        // Only the opening tag makes a box: "<en-todo></en-todo>" is one box.
        if (!tag.bClosing)
            AppendCheckBox(ContainsNoCase(tag.Attr(m_strHtml, L"checked"), L"true"));
    }
    else if (s == L"input")
    {
        if (!tag.bClosing)
            OpenInput(tag);
    }
    else if (s == L"style" || s == L"script")
    {
        if (!tag.bClosing)
            return SkipContent(tag);
    }
    else
    {
        return -2;
    }
    if (tag.bClosing)
    {
        ApplyClosingRule(tag);
    }
    return tag.nEnd;
}

// Two known file names stand for check boxes and become real ones without loading anything. A
// picture that cannot be loaded, or that the policy refuses, leaves no trace in the text.
void CHtmlImporter::InsertPicture(const CString& strAddress)
{
    if (strAddress.IsEmpty())
    {
        return;
    }
    if (strAddress.Find(L"entodo_checked.") >= 0)
    {
        AppendCheckBox(true);
        return;
    }
    if (strAddress.Find(L"entodo_unchecked.") >= 0)
    {
        AppendCheckBox(false);
        return;
    }
    CByteBuffer data;
    if (!LoadUrlData(strAddress, data, m_strBaseAddress, m_policy))
    {
        return;
    }
    CChunkedBuffer* pChunks = new CChunkedBuffer();
    pChunks->AssignBlock(data);
    CRichTextAttachment object(AttachmentTypeFile);
    object.SetFileData(pChunks, GetPictureName(strAddress));
    m_line.AppendObject(object);
}

void CHtmlImporter::InsertEnexResource(const CString& strHash)
{
    // The first resource with the same hash is used; if none matches, nothing is inserted.
    for (const EnexResource& resource : *m_pResources)
    {
        if (resource.strHash == strHash)
        {
            CChunkedBuffer* pChunks = new CChunkedBuffer();
            pChunks->AssignBlock(resource.data);
            CRichTextAttachment object(AttachmentTypeFile);
            object.SetFileData(pChunks, resource.strFileName);
            m_line.AppendObject(object);
            return;
        }
    }
}

// Fields with text show their value in brackets, so an empty one reads "[]". Types not named here,
// such as "hidden", add nothing.
void CHtmlImporter::OpenInput(const Tag& tag)
{
    const CString strType = tag.Attr(m_strHtml, L"type");
    if (strType.IsEmpty() || strType.CompareNoCase(L"button") == 0 || strType.CompareNoCase(L"text") == 0 ||
        strType.CompareNoCase(L"reset") == 0 || strType.CompareNoCase(L"submit") == 0 ||
        strType.CompareNoCase(L"password") == 0)
    {
        AppendTextLines(L"[" + tag.Attr(m_strHtml, L"value") + L"]");
    }
    else if (strType.CompareNoCase(L"checkbox") == 0 || strType.CompareNoCase(L"radio") == 0)
    {
        // The whole tag is searched because "checked" usually stands without a value.
        const CString strTag = m_strHtml.Mid(tag.nStart, tag.nEnd - tag.nStart + 1);
        AppendCheckBox(ContainsNoCase(strTag, L"checked"));
    }
    else if (strType.CompareNoCase(L"image") == 0)
    {
        InsertPicture(tag.Attr(m_strHtml, L"src"));
    }
}

// The position of the ">" of the element's closing tag; without one the
// content is read as text.
int CHtmlImporter::SkipContent(const Tag& tag)
{
    // Once a search found no closing tag, none lies behind a later start.
    int& nUnclosedFrom = tag.strLower == L"style" ? m_nUnclosedStyleFrom : m_nUnclosedScriptFrom;
    // A page with many unclosed scripts is thus searched to its end once, not once per script.
    if (tag.nStart >= nUnclosedFrom)
    {
        return tag.nEnd;
    }
    int nTagLength = 0;
    int nFrom = tag.nStart + 3;
    for (;;)
    {
        // The search is not bound to m_nLast, so the result may lie behind the range; the reading
        // loop then ends.
        const int nNext = FindHtmlTag(m_strHtml, tag.strName, nFrom, -1, &nTagLength);
        if (nNext < 0)
        {
            nUnclosedFrom = tag.nStart;
            return tag.nEnd;
        }
        int nNameLength = 0;
        bool bClosing = false;
        ParseHtmlTagName(m_strHtml, nNext, nNext + nTagLength, &nNameLength, &bClosing);
        if (bClosing)
        {
            return nNext + nTagLength - 1;
        }
        // An opening tag of the same name inside the content ends nothing, so the search goes on
        // from its last character.
        nFrom = nNext + nTagLength - 1;
    }
}

// Tables: table (or an element displayed as one), td, th, tr. -2: none.
int CHtmlImporter::HandleTableTag(const Tag& tag)
{
    const CString& s = tag.strLower;
    // "table-row" and "table-cell" contain the word "table" as well and have to be excluded.
    const bool bTable = s == L"table" || (ContainsNoCase(tag.strDisplay, L"table") &&
                                          !ContainsNoCase(tag.strDisplay, L"table-row") &&
                                          !ContainsNoCase(tag.strDisplay, L"table-cell"));
    const bool bCell = s == L"td" || s == L"th" || ContainsNoCase(tag.strDisplay, L"table-cell");
    const bool bRow = s == L"tr" || ContainsNoCase(tag.strDisplay, L"table-row");
    if (bTable)
    {
        if (!tag.bClosing)
        {
            OpenTable(tag);
            return tag.nEnd;
        }
        m_grid.EndTable(m_document, m_nWidth);
    }
    else if (bCell || bRow)
    {
        // The cell's last text must be in the document before EndCell or EndRow runs, as the grid
        // works with flushed paragraphs.
        if (tag.bClosing && m_line.HasText())
        {
            Flush();
            m_line.SetAlignment(0);
        }
        if (!tag.bClosing)
        {
            bCell ? OpenCell(tag) : OpenRow(tag);
            return tag.nEnd;
        }
        if (bCell)
            m_grid.EndCell(m_document);
        else
            m_grid.EndRow(GetLines());
    }
    else
    {
        return -2;
    }
    ApplyClosingRule(tag);
    return tag.nEnd;
}

// The bgcolor attribute goes before the style; DefaultColor means that it gave no color.
COLORREF CHtmlImporter::GetBackground(const Tag& tag) const
{
    const COLORREF color = GetHtmlColorAttribute(m_strHtml, tag.nStart, tag.nEnd, L"bgcolor");
    if (color != DefaultColor)
    {
        return color;
    }
    return GetCssColor(tag.strStyle, L"background-color:", L"background:", nullptr, nullptr, false);
}

CString CHtmlImporter::GetWidthText(const Tag& tag) const
{
    const CString strWidth = tag.Attr(m_strHtml, L"width");
    return !strWidth.IsEmpty() ? strWidth : GetCssProperty(tag.strStyle, L"width:");
}

void CHtmlImporter::OpenTable(const Tag& tag)
{
    // A zero border attribute means no border unless the style gives one a
    // width; absent width declarations do not count against it.
    bool bBorder = true;
    // With border="0" and "border-top-width:1px" in the style the table keeps its border; with
    // "0px" or no width at all it has none.
    if (StartsWithZero(tag.Attr(m_strHtml, L"border")))
    {
        bBorder = false;
        const LPCWSTR widths[] = {L"border-left-width:", L"border-right-width:", L"border-top-width:",
                                  L"border-bottom-width:"};
        for (LPCWSTR pszWidth : widths)
        {
            const CString strValue = GetCssProperty(tag.strStyle, pszWidth);
            bBorder = bBorder || (!strValue.IsEmpty() && !StartsWithZero(strValue));
        }
    }
    m_grid.BeginTable(bBorder, GetBackground(tag), GetWidthText(tag), GetLines());
}

void CHtmlImporter::OpenRow(const Tag& tag)
{
    // The line count marks where the row's paragraphs will begin, since they have not been
    // appended yet.
    m_grid.BeginRow(GetBackground(tag), GetLines());
}

void CHtmlImporter::OpenCell(const Tag& tag)
{
    int nColSpan = GetHtmlIntAttribute(m_strHtml, tag.nStart, tag.nEnd, L"colspan", 1);
    int nRowSpan = GetHtmlIntAttribute(m_strHtml, tag.nStart, tag.nEnd, L"rowspan", 1);
    // A span of 0 or less counts as 1, so a cell covers at least one column and one row.
    nColSpan = nColSpan < 1 ? 1 : nColSpan;
    nRowSpan = nRowSpan < 1 ? 1 : nRowSpan;
    const CString& st = tag.strStyle;
    // The names run from the side's own color to the border setting for all sides, so each side
    // can have a color of its own.
    const COLORREF top = GetCssColor(st, L"border-top-color:", L"border-top:", L"border-style:", L"border:", true);
    const COLORREF bottom =
        GetCssColor(st, L"border-bottom-color:", L"border-bottom:", L"border-style:", L"border:", true);
    const COLORREF left = GetCssColor(st, L"border-left-color:", L"border-left:", L"border-style:", L"border:", true);
    const COLORREF right =
        GetCssColor(st, L"border-right-color:", L"border-right:", L"border-style:", L"border:", true);
    // With 5 paragraphs in the document 5 is passed, and the cell's text goes behind them.
    m_grid.AddCell(GetLines(), GetBackground(tag), nColSpan, nRowSpan, GetWidthText(tag), top, bottom, left, right);
}
