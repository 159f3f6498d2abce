/*
 * Turns HTML text into paragraphs and tables in one forward pass. Run settles the title, the
 * optional source link, the start, the width and the style sheet, then ReadText passes tags,
 * blanks, line breaks and plain text to their helpers. The helpers gather runs in m_line under the
 * top format of m_formats, and Flush moves that line into the document. The style sheet and the
 * base formats must be in place before ReadText starts, because tag handling relies on both.
 */
#include "HtmlImporter.h"

#include "CssValues.h"
#include "HtmlEntities.h"
#include "HtmlImport.h"
#include "HtmlScan.h"

#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/SortedStrings.h"
#include "Shared/core/TextEncoding.h"
#include "Shared/core/TextSearch.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/framework/CWinApp.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/ScreenMetrics.h"

#include <climits>
#include <cstring>
#include <cwctype>

namespace
{
const int kFallbackWidth = 700;
const int kWidthMargin = 256;

bool IsBlankOrTab(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

// The monitor width less the margin, so 1920 gives 1664; a result below 1 is replaced by 700.
int GetScreenTextWidth()
{
    CWnd* pMain = AfxGetMainWnd();
    const RECT rc = GetMonitorRectFromWindow(pMain != nullptr ? pMain->GetSafeHwnd() : nullptr, false, true);
    const int nWidth = rc.right - rc.left - kWidthMargin;
    return nWidth < 1 ? kFallbackWidth : nWidth;
}

bool ContainsAnyScheme(const CString& strAddress)
{
    return strAddress.Find(L"http:") >= 0 || strAddress.Find(L"https:") >= 0 || strAddress.Find(L"file:") >= 0;
}
} // namespace

// m_strHtml is a reference, so the caller's string must outlive the importer. INT_MAX in the two
// unclosed positions means that no search for a closing tag has failed yet, since a tag's start
// lies below it.
CHtmlImporter::CHtmlImporter(CRichTextDocument& document, const CString& strHtml, const CString& strBaseAddress,
                             const EnexResourceArray* pResources, const HtmlResourcePolicy& policy)
    : m_document(document), m_strHtml(strHtml), m_strBaseAddress(strBaseAddress), m_pResources(pResources),
      m_policy(policy), m_nLast(-1), m_bBlockTags(false), m_nWidth(0), m_nLinkVersion(0), m_nPreDepth(0),
      m_nUnclosedStyleFrom(INT_MAX), m_nUnclosedScriptFrom(INT_MAX)
{
}

// The tag length includes the ">", so "<title>Hi</title>" has its content at 7 and its closing tag
// at 9, which gives Mid(7, 2). A title that is not closed counts as none.
CString CHtmlImporter::FindTitle(const CString& strHtml, int nFirst, int nLast)
{
    int nTagLength = 0;
    const int nOpen = FindHtmlTag(strHtml, L"title", nFirst < 0 ? 0 : nFirst, nLast, &nTagLength);
    if (nOpen < 0)
    {
        return CString();
    }
    const int nContent = nOpen + nTagLength;
    const int nClose = FindHtmlTag(strHtml, L"/title", nContent - 1, -1);
    if (nClose <= 0 || nClose < nContent)
    {
        return CString();
    }
    return strHtml.Mid(nContent, nClose - nContent);
}

void CHtmlImporter::AddSourceLink(CString* pTitle)
{
    const CPrefsBase* pPrefs = GetPrefs();
    if (m_strBaseAddress.IsEmpty() || !ContainsAnyScheme(m_strBaseAddress) || pPrefs == nullptr ||
        !pPrefs->m_bRichTextPasteSourcePageURL)
    {
        return;
    }
    CString strPage;
    LoadUrlText(m_strBaseAddress, strPage, m_strBaseAddress, m_policy);
    CString strText = FindTitle(strPage, 0, strPage.GetLength() - 1);
    // Without a title in the loaded page the address itself becomes the link text.
    if (strText.IsEmpty())
    {
        strText = m_strBaseAddress;
        strText.Replace(L'\r', L' ');
        strText.Replace(L'\n', L' ');
        strText.Trim();
    }
    CRichTextLine line;
    line.SetText(strText, true);
    line.SetLink(0, strText.GetLength() - 1, &m_strBaseAddress);
    m_document.InsertLine(line, -1);
    // Run has stored the page's own title before this call, and that title wins over the link
    // text.
    if (pTitle != nullptr && pTitle->IsEmpty() && !strText.IsEmpty())
    {
        *pTitle = strText;
    }
}

// Tries the most exact starting point first: a body tag, then an html tag, then the first "<" in
// the range. Text without any of them gives -1, and Run then reports failure.
int CHtmlImporter::FindStart(int nFirst, int nLast) const
{
    const int nFrom = nFirst < 0 ? 0 : nFirst;
    int nStart = FindHtmlTag(m_strHtml, L"BODY onbeforeactivate", nFrom, nLast);
    if (nStart < 0)
    {
        nStart = FindHtmlTag(m_strHtml, L"body", nFrom, nLast);
    }
    if (nStart < 0)
    {
        nStart = FindHtmlTag(m_strHtml, L"html", nFrom, nLast);
        // When the caller chose a range and no body tag lies in it, reading starts at the first
        // chosen character, so text ahead of the html tag is kept.
        if (nStart >= 0 && nFirst >= 0 && nFirst <= nLast)
        {
            nStart = nFirst;
        }
    }
    if (nStart < 0)
    {
        nStart = m_strHtml.Find(L'<', nFrom);
        if (nStart < 0 || nStart > nLast)
        {
            return -1;
        }
    }
    return nStart > nFirst ? nStart : nFirst;
}

// ReadLineBreak uses the answer: a page without these tags is taken to structure its text by its
// line breaks.
bool CHtmlImporter::HasBlockTags(int nStart, int nLast) const
{
    return FindHtmlTag(m_strHtml, L"p", nStart, nLast) >= 0 || FindHtmlTag(m_strHtml, L"br", nStart, nLast) >= 0 ||
           FindHtmlTag(m_strHtml, L"div", nStart, nLast) >= 0;
}

CString CHtmlImporter::ResolveImports(const CString& strContent, CStringArray& loaded)
{
    CString strResult = strContent;
    int nFrom = 0;
    for (;;)
    {
        // The search runs over strContent, not strResult, so imports named inside a loaded sheet
        // are not followed and sheets that import each other cannot loop.
        const int nImport = FindAsciiNoCase(strContent, L"@import", nFrom);
        if (nImport < 0)
        {
            break;
        }
        const int nOpen = strContent.Find(L'(', nImport);
        const int nClose = strContent.Find(L')', nImport);
        if (nOpen < 0 || nClose < 0 || nClose < nOpen)
        {
            break;
        }
        const CString strAddress = strContent.Mid(nOpen + 1, nClose - nOpen - 1);
        if (FindStringExact(loaded, strAddress) < 0)
        {
            // Noted before loading, so an address that fails is not tried again. The list is
            // shared with the other style elements and the link tags of the page.
            loaded.Add(strAddress);
            CString strText;
            if (LoadUrlText(strAddress, strText, m_strBaseAddress, m_policy) && !strText.IsEmpty())
            {
                strResult += L"\r\n" + strText;
            }
        }
        nFrom = nClose + 1;
    }
    return strResult;
}

void CHtmlImporter::CollectStyleSheet(int nFirst, int nLast)
{
    const int nFrom = nFirst < 0 ? 0 : nFirst;
    CStringArray loaded;
    int nTagLength = 0;
    for (int nTag = FindHtmlTag(m_strHtml, L"style", nFrom, nLast, &nTagLength); nTag >= 0;)
    {
        int nNameLength = 0;
        bool bClosing = false;
        const int nName = ParseHtmlTagName(m_strHtml, nTag, nTag + nTagLength, &nNameLength, &bClosing);
        const int nContent = nTag + nTagLength;
        // Passes over closing tags and names that are not exactly as long as "style". The search
        // after a collected sheet starts at its closing tag, so this happens in normal pages too.
        if (bClosing || nName < 0 || nNameLength != 5)
        {
            nTag = FindHtmlTag(m_strHtml, L"style", nContent - 1, nLast, &nTagLength);
            continue;
        }
        int nEnd = FindHtmlTag(m_strHtml, L"/style", nContent - 1, -1);
        if (nEnd < 0)
        {
            // An unclosed style element may still end at the close of the comment around its
            // rules. If that is missing too, the loop stops, but the link tags below are still
            // read.
            nEnd = m_strHtml.Find(L"-->", nContent);
        }
        if (nEnd < 0)
        {
            break;
        }
        // The line break keeps the last rule of one sheet apart from the first rule of the next.
        m_strStyleSheet += ResolveImports(m_strHtml.Mid(nContent, nEnd - nContent), loaded) + L"\r\n";
        nTag = FindHtmlTag(m_strHtml, L"style", nEnd, nLast, &nTagLength);
    }
    for (int nTag = FindHtmlTag(m_strHtml, L"link", nFrom, nLast, &nTagLength); nTag >= 0;
         nTag = FindHtmlTag(m_strHtml, L"link", nTag + nTagLength - 1, nLast, &nTagLength))
    {
        const int nTagEnd = nTag + nTagLength - 1;
        const CString strType = GetHtmlAttribute(m_strHtml, nTag, nTagEnd, L"type");
        const CString strHref = GetHtmlAttribute(m_strHtml, nTag, nTagEnd, L"href");
        if (strType.CompareNoCase(L"text/css") != 0 || strHref.IsEmpty() || FindStringExact(loaded, strHref) >= 0)
        {
            continue;
        }
        loaded.Add(strHref);
        CString strText;
        if (LoadUrlText(strHref, strText, m_strBaseAddress, m_policy) && !strText.IsEmpty())
        {
            m_strStyleSheet += L"\r\n" + strText;
        }
    }
}

// Pushes the default format twice, without an element name. FindTag cannot return a nameless
// entry, so stray closing tags leave both in place and GetTop finds an entry throughout the
// reading.
void CHtmlImporter::InitState()
{
    CRichTextFormattingBlock base;
    LOGFONTW font = *GetDefaultFont();
    // A negative height asks GDI for a character height of 12 rather than a cell height.
    font.lfHeight = -12;
    base.SetFont(&font);
    const COLORREF textColor = GetDefaultTextColor();
    const COLORREF backColor = GetDefaultBackColor();
    base.SetTextColor(&textColor);
    base.SetBackColor(&backColor);
    m_formats.Push(base);
    m_formats.Push(base);
}

// The order matters. The address loses its line breaks before anything is loaded relative to it,
// the title is stored before AddSourceLink looks whether one is missing, and the style sheet is
// complete before the first tag, because FindRule caches its answers.
bool CHtmlImporter::Run(int nFirst, int nLast, bool bAddSourceLink, int nWidth, CString* pTitle)
{
    m_nLast = nLast;
    m_strBaseAddress.Remove(L'\r');
    m_strBaseAddress.Remove(L'\n');
    const CString strTitle = pTitle != nullptr ? FindTitle(m_strHtml, nFirst, nLast) : CString();
    if (!strTitle.IsEmpty())
    {
        *pTitle = strTitle;
    }
    if (bAddSourceLink)
    {
        AddSourceLink(pTitle);
    }
    const int nStart = FindStart(nFirst, nLast);
    // The source link may already be in the document at this point, and it stays there.
    if (nStart < 0)
    {
        return false;
    }
    m_nWidth = nWidth < 1 ? GetScreenTextWidth() : nWidth;
    m_bBlockTags = HasBlockTags(nStart, nLast);
    CollectStyleSheet(nFirst, nLast);
    InitState();
    ReadText(nStart);
    // Writes the last open paragraph, and gives an empty document one paragraph even if the page
    // held no text.
    if (m_line.HasText() || m_document.GetLineCount() == 0)
    {
        Flush();
    }
    AppendGridAsTable(m_document, m_grid, m_nWidth);
    return true;
}

// ImportTag returns the position of the last character it used, hence the step behind it, while
// the other helpers return the next position to read.
void CHtmlImporter::ReadText(int nStart)
{
    LPCWSTR pch = m_strHtml.GetString();
    int nPos = nStart;
    while (nPos <= m_nLast)
    {
        const wchar_t ch = pch[nPos];
        if (ch == L'<')
        {
            nPos = ImportTag(nPos);
            // A tag without an end stops the reading; Run still writes the text gathered so far.
            if (nPos < 0)
            {
                return;
            }
            ++nPos;
        }
        else if (ch == L'&')
        {
            CString strChars;
            nPos = DecodeHtmlCharRef(m_strHtml, nPos, strChars);
            AppendText(strChars);
        }
        else if (IsBlankOrTab(ch))
        {
            nPos = ReadBlank(nPos);
        }
        else if (ch == L'\r' || ch == L'\n')
        {
            nPos = ReadLineBreak(nPos);
        }
        else if (ch < 0x20)
        {
            ++nPos;
        }
        else
        {
            nPos = ReadPlainRun(nPos);
        }
    }
}

// Blanks and tabs collapse outside "pre"; returns the next position.
int CHtmlImporter::ReadBlank(int nPos)
{
    LPCWSTR pch = m_strHtml.GetString();
    const wchar_t ch = pch[nPos];
    if (m_nPreDepth < 1)
    {
        const wchar_t chPrev = nPos > 0 ? pch[nPos - 1] : 0;
        // The same character stood in front and was dealt with there, so of "a", two blanks and
        // "b" one blank remains.
        if (chPrev == ch)
        {
            return nPos + 1;
        }
        int nEnd = nPos + 1;
        while (nEnd <= m_nLast && IsBlankOrTab(pch[nEnd]))
        {
            ++nEnd;
        }
        // Blanks between a line break and a tag or another line break are indentation and are
        // skipped as a whole. In front of text one blank is appended below, and its repeats are
        // dropped on the next calls.
        if ((chPrev == L'\r' || chPrev == L'\n') && nEnd <= m_nLast &&
            (pch[nEnd] == L'<' || pch[nEnd] == L'\r' || pch[nEnd] == L'\n'))
        {
            // Indentation before a tag separates words as the line break
            // before it would without the indentation.
            if (pch[nEnd] == L'<' && m_line.HasText() && !iswspace(m_line.GetLastChar()) &&
                !IsOnlyClosingMarkupFrom(nEnd))
            {
                AppendText(L" ", 1);
            }
            return nEnd;
        }
        // White space behind the last text (a page's closing indentation)
        // shows nowhere: it does not go into the last paragraph.
        if (IsOnlyClosingMarkupFrom(nEnd))
        {
            return nEnd;
        }
    }
    AppendText(&pch[nPos], 1);
    return nPos + 1;
}

// True when nothing but white space, end tags and comments follows nPos up
// to the end of the input or of the body.
bool CHtmlImporter::IsOnlyClosingMarkupFrom(int nPos)
{
    // A position before the last stop found answers the same: each stretch
    // of markup is looked through once.
    if (nPos <= m_nTextAheadAt)
    {
        return false;
    }
    // Holds for later positions too, because the rest of the range was found to hold no text.
    if (m_nClosingOnlyFrom >= 0 && nPos >= m_nClosingOnlyFrom)
    {
        return true;
    }
    const int nFrom = nPos;
    LPCWSTR pch = m_strHtml.GetString();
    while (nPos <= m_nLast)
    {
        if (iswspace(pch[nPos]))
        {
            ++nPos;
            continue;
        }
        // An opening tag counts as text ahead, as it may bring a picture or a paragraph. In "</b>
        // </i> text" the scan from 0 stops at 10, and later questions about 4 or 9 are answered
        // from that number.
        if (pch[nPos] != L'<' || nPos + 1 > m_nLast || (pch[nPos + 1] != L'/' && pch[nPos + 1] != L'!'))
        {
            m_nTextAheadAt = nPos;
            return false;
        }
        if (_wcsnicmp(&pch[nPos], L"</body", 6) == 0)
        {
            m_nClosingOnlyFrom = nFrom;
            return true;
        }
        const wchar_t* pchClose = wcschr(&pch[nPos], L'>');
        // A tag cut off by the end of the range can show nothing, so it counts as closing markup.
        if (pchClose == nullptr || pchClose - pch > m_nLast)
        {
            m_nClosingOnlyFrom = nFrom;
            return true;
        }
        nPos = static_cast<int>(pchClose - pch) + 1;
    }
    m_nClosingOnlyFrom = nFrom;
    return true;
}

// In "pre" each line break ends a paragraph, even an empty one. Elsewhere it does so only on a
// page without block tags, behind text and outside tables; otherwise it becomes a blank. "one", a
// break and "two" thus give two paragraphs on a plain page and "one two" on a page with "p" tags.
int CHtmlImporter::ReadLineBreak(int nPos)
{
    LPCWSTR pch = m_strHtml.GetString();
    const wchar_t chPrev = nPos > 0 ? pch[nPos - 1] : 0;
    const bool bFlush =
        m_nPreDepth > 0 || (!m_bBlockTags && m_line.HasText() && chPrev != L'>' && m_grid.GetDepth() == 0);
    if (bFlush)
    {
        Flush();
    }
    // A carriage return with its line feed is one break; without this step a "pre" text would get
    // an empty paragraph between its lines.
    if (pch[nPos] == L'\r' && nPos + 1 <= m_nLast && pch[nPos + 1] == L'\n')
    {
        ++nPos;
    }
    const wchar_t chNext = nPos + 1 <= m_nLast ? pch[nPos + 1] : 0;
    const wchar_t chLast = m_line.GetLastChar();
    // A blank or tab behind the break is left to ReadBlank, which adds the separator itself. After
    // a flush the line has no text, so no blank starts the new paragraph.
    if (!IsBlankOrTab(chNext) && m_line.HasText() && !iswspace(chLast) && !IsOnlyClosingMarkupFrom(nPos + 1))
    {
        AppendText(L" ", 1);
    }
    return nPos + 1;
}

// A run of characters that need no rule, appended at once. A single blank
// behind such a character stays in every case, so it joins the run.
int CHtmlImporter::ReadPlainRun(int nPos)
{
    LPCWSTR pch = m_strHtml.GetString();
    int nEnd = nPos + 1;
    while (nEnd <= m_nLast)
    {
        const wchar_t ch = pch[nEnd];
        // The second of two blanks ends the run, so that ReadBlank can drop it, or keep it inside
        // "pre".
        if (ch < 0x20 || ch == L'<' || ch == L'&' || (ch == L' ' && pch[nEnd - 1] == L' '))
        {
            break;
        }
        ++nEnd;
    }
    AppendText(pch + nPos, nEnd - nPos);
    return nEnd;
}

// Never kUnknownFormatVersion: the two base entries count as versions.
UINT64 CHtmlImporter::GetFormatVersion() const
{
    // Format version 5 with link version 2 gives 0x0000000500000002, so a change of either part
    // changes the whole number.
    return (static_cast<UINT64>(m_formats.GetVersion()) << 32) | m_nLinkVersion;
}

void CHtmlImporter::AppendText(LPCWSTR pch, int nCount)
{
    // Link versions start at 1: 0 promises nothing.
    m_line.AppendRun(pch, nCount, m_formats.GetTop(), m_strLinkTarget, GetFormatVersion(),
                     static_cast<UINT64>(m_nLinkVersion) + 1);
}

void CHtmlImporter::AppendBlankUnlessLast()
{
    if (m_line.GetLastChar() != L' ')
    {
        AppendText(L" ", 1);
    }
}

// Appends text that may hold line breaks, ending a paragraph at each one. The part behind the last
// break stays in the open line, so later text joins it.
void CHtmlImporter::AppendTextLines(const CString& strText)
{
    CString strLines(strText);
    // Pairs are replaced first; otherwise each would turn into two breaks and add an empty
    // paragraph.
    strLines.Replace(L"\r\n", L"\r");
    strLines.Replace(L'\n', L'\r');
    const CString strNoLink;
    int nFrom = 0;
    for (;;)
    {
        const int nBreak = strLines.Find(L'\r', nFrom);
        const int nEnd = nBreak < 0 ? strLines.GetLength() : nBreak;
        // The text carries no link even inside an "a" element, so the current version, which
        // stands for the current link too, would be wrong for it.
        m_line.AppendRun(strLines.GetString() + nFrom, nEnd - nFrom, m_formats.GetTop(), strNoLink,
                         CHtmlParagraph::kUnknownFormatVersion);
        if (nBreak < 0)
        {
            break;
        }
        Flush();
        nFrom = nBreak + 1;
    }
}

void CHtmlImporter::AppendCheckBox(bool bChecked)
{
    CRichTextAttachment box(AttachmentTypeCheckBox);
    box.SetCheckState(bChecked ? 1 : 0);
    m_line.AppendObject(box);
}

void CHtmlImporter::Flush()
{
    m_line.FlushTo(m_document);
}

// Counts flushed paragraphs only. Text still in m_line is not included, which matters to the table
// code that marks cells by this number.
int CHtmlImporter::GetLines() const
{
    return m_document.GetLineCount();
}

bool ImportHtml(CRichTextDocument& document, CString strHtml, CString strBaseAddress, int nFirst, int nLast,
                bool bAddSourceLink, int nWidth, const EnexResourceArray* pResources, CString* pTitle,
                const HtmlResourcePolicy& policy)
{
    CStatusMessageScope status(MainStatusPane, GetBusyStatusText(L"MAIN_WND_STATUS_WAIT"), CString());
    try
    {
        // An empty string gives -1 here, so no start is found and the import returns false.
        if (nLast < 0 || nLast >= strHtml.GetLength())
        {
            nLast = strHtml.GetLength() - 1;
        }
        if (strBaseAddress.IsEmpty())
        {
            strBaseAddress = GetHtmlSourceUrl(strHtml);
        }
        CHtmlImporter importer(document, strHtml, strBaseAddress, pResources, policy);
        return importer.Run(nFirst, nLast, bAddSourceLink, nWidth, pTitle);
    }
    catch (...)
    {
        // A failure in the middle, such as a formats stack found empty, ends as false, with the
        // paragraphs appended so far left in the document.
        return false;
    }
}

bool ImportHtmlUtf8(CRichTextDocument& document, const BYTE* pBytes, int nLength, const CString& strBaseAddress,
                    bool bAddSourceLink, int nWidth)
{
    // No byte may be read from an empty buffer, not even the first.
    if (pBytes == nullptr || nLength == 0)
    {
        return false;
    }
    CString strText;
    if (nLength > 0 && pBytes[0] != 0)
    {
        CByteBuffer copy;
        // The conversion below is given no length and relies on a closing zero byte, which the
        // caller's bytes need not have. The copy is therefore larger than the input.
        if (copy.Resize(static_cast<ULONGLONG>(nLength) + 2, true) == nullptr)
        {
            return false;
        }
        memcpy(copy.GetData(), pBytes, static_cast<size_t>(nLength));
        strText = MultiByteToWide(reinterpret_cast<LPCSTR>(copy.GetData()), CP_UTF8);
    }
    else
    {
        strText = MultiByteToWide(reinterpret_cast<LPCSTR>(pBytes), CP_UTF8);
    }
    return ImportHtml(document, strText, strBaseAddress, -1, -1, bAddSourceLink, nWidth, nullptr, nullptr);
}
