#pragma once

#include "Shared/convert/EnexResource.h"
#include "Shared/convert/HtmlFormatStack.h"
#include "Shared/convert/HtmlParagraph.h"
#include "Shared/convert/HtmlResources.h"
#include "Shared/convert/HtmlTableGrid.h"
#include "Shared/themes/InstalledFontList.h"

#include <string>
#include <unordered_map>
#include <vector>

class CRichTextDocument;

// One reading of an HTML page into a document: a single left-to-right pass
// over the text in which tags change the format stack, end paragraphs and
// collect tables as they are met. There is no element tree.
class CHtmlImporter
{
public:
    CHtmlImporter(CRichTextDocument& document, const CString& strHtml, const CString& strBaseAddress,
                  const EnexResourceArray* pResources, const HtmlResourcePolicy& policy);
    CHtmlImporter(const CHtmlImporter&) = delete;
    CHtmlImporter& operator=(const CHtmlImporter&) = delete;

    // The page's whole import over [nFirst, nLast]; nLast already resolved.
    bool Run(int nFirst, int nLast, bool bAddSourceLink, int nWidth, CString* pTitle);

    // The title element's text in the range, or empty.
    static CString FindTitle(const CString& strHtml, int nFirst, int nLast);

private:
    // Page preparation.
    void AddSourceLink(CString* pTitle);
    int FindStart(int nFirst, int nLast) const;
    bool HasBlockTags(int nStart, int nLast) const;
    void CollectStyleSheet(int nFirst, int nLast);
    CString ResolveImports(const CString& strContent, CStringArray& loaded);
    void InitState();

    // The character loop.
    void ReadText(int nStart);
    int ReadBlank(int nPos);
    bool IsOnlyClosingMarkupFrom(int nPos);
    int ReadLineBreak(int nPos);
    int ReadPlainRun(int nPos);

    // Appending.
    UINT64 GetFormatVersion() const;
    void AppendText(LPCWSTR pch, int nCount);
    void AppendText(const CString& strText) { AppendText(strText.GetString(), strText.GetLength()); }
    void AppendBlankUnlessLast();
    void AppendTextLines(const CString& strText);
    void AppendCheckBox(bool bChecked);
    void Flush();
    int GetLines() const;

    // Tags (one per "<").
    struct Tag
    {
        int nStart = 0;   // "<"
        int nEnd = 0;     // ">"
        CString strName;  // as written
        CString strLower; // lower case
        bool bClosing = false;
        CString strStyle;
        CString strDisplay;
        CString Attr(const CString& strHtml, LPCWSTR pszName) const;
    };
    int ImportTag(int nPos);
    static bool IsVoidElement(const Tag& tag);
    CString FindRule(const CString& strClass, const CString& strTag);
    void PushOrPopFormat(const Tag& tag, CString* pClosedStyle);
    int HandleTag(Tag& tag);
    int HandleFormatTag(const Tag& tag);
    int HandleBlockTag(const Tag& tag);
    int HandleObjectTag(const Tag& tag);
    int HandleTableTag(const Tag& tag);
    bool IsInlineElement(const CString& strTag, const CString& strStyle, bool* pbMarginBelow) const;
    bool BreakForElement(const CString& strTag, const CString& strStyle);
    void ApplyClosingRule(const Tag& tag);
    void ChangeTopFont(int nWeight, int nItalic, int nUnderline, int nStrike, LPCWSTR pszFace);
    void OpenFont(const Tag& tag);
    int OpenSpan(const Tag& tag);
    void OpenHeading(const Tag& tag);
    void OpenListItem(const Tag& tag);
    void InsertHorizontalLine();
    void InsertPicture(const CString& strAddress);
    void InsertEnexResource(const CString& strHash);
    void OpenInput(const Tag& tag);
    int SkipContent(const Tag& tag);
    void OpenTable(const Tag& tag);
    void OpenRow(const Tag& tag);
    void OpenCell(const Tag& tag);
    COLORREF GetBackground(const Tag& tag) const;
    CString GetWidthText(const Tag& tag) const;

    CRichTextDocument& m_document;
    const CString& m_strHtml;
    CString m_strBaseAddress;
    const EnexResourceArray* m_pResources;
    HtmlResourcePolicy m_policy;

    int m_nLast;
    bool m_bBlockTags;
    int m_nWidth;
    CHtmlParagraph m_line;
    CHtmlFormatStack m_formats;
    CHtmlTableGrid m_grid;
    CString m_strLinkTarget;
    UINT m_nLinkVersion;
    CString m_strStyleSheet;
    int m_nPreDepth;
    int m_nTextAheadAt = -1;      // text or an opening tag stands here (found looking ahead)
    int m_nClosingOnlyFrom = -1;  // only end tags and comments follow from here
    int m_nUnclosedStyleFrom;  // no closing style tag follows this position
    int m_nUnclosedScriptFrom; // likewise for script
    std::vector<unsigned> m_listCounters;
    CInstalledFontList m_fonts; // listed on the first style that names a font family
    bool m_bFontsListed = false;
    std::unordered_map<std::wstring, CString> m_ruleCache;
};
