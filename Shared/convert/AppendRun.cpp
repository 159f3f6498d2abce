/*
 * Appends converted text to a paragraph in the format on top of the readers' stack.
 * AppendTextLines splits text at its breaks and sends each piece through AppendRun, which cleans
 * it and passes it to AppendFormattedText for insertion and attributes.
 */
#include "AppendRun.h"

#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"

void InitFormatStack(CFormatStack& formats)
{
    CRichTextFormattingBlock base;
    base.SetFont(GetDefaultFont());
    const COLORREF crText = GetDefaultTextColor();
    const COLORREF crBack = GetDefaultBackColor();
    base.SetTextColor(&crText);
    base.SetBackColor(&crBack);
    // Replaces earlier contents; both entries start out equal, so the top can change while entry 0
    // stays the base.
    formats.assign(2, base);
}

void AppendRun(CRichTextLine& line, const CFormatStack& formats, const CString& strText, const CString* pLink)
{
    try
    {
        CString strClean(strText);
        strClean.Remove(L'\r');
        strClean.Remove(L'\n');
        strClean.Replace(ObjectCharacter, L' ');
        // The stack check must come before back(), which is undefined on an empty vector.
        if (strClean.IsEmpty() || formats.empty())
        {
            return;
        }
        const CRichTextFormattingBlock& top = formats.back();
        AppendFormattedText(line, strClean, top.GetFont(), top.GetTextColor(), top.GetBackColor(false), pLink);
    }
    catch (...)
    {
    }
}

void AppendFormattedText(CRichTextLine& line, const CString& strText, const LOGFONTW* pFont, const COLORREF* pTextColor,
                         const COLORREF* pBackColor, const CString* pLink)
{
    if (strText.IsEmpty())
    {
        return;
    }
    const int nFirst = line.GetLength();
    line.InsertText(nFirst, strText);
    RangeAttributes attrs;
    attrs.pFont = pFont;
    attrs.pTextColor = pTextColor;
    attrs.pBackColor = pBackColor;
    if (pLink != nullptr)
    {
        attrs.bSetLink = true;
        attrs.pLinkTarget = pLink;
    }
    // The range is inclusive: three characters added to a paragraph of five cover 5 to 7.
    line.SetRangeAttributes(nFirst, line.GetLength() - 1, attrs);
}

void AppendTextLines(CRichTextDocument& document, CRichTextLine& line, const CFormatStack& formats,
                     const CString& strText)
{
    CString strCopy(strText);
    // Pairs go first, or CR LF would count as two breaks.
    strCopy.Replace(L"\r\n", L"\r");
    strCopy.Replace(L'\n', L'\r');
    int nStart = 0;
    for (;;)
    {
        const int nBreak = strCopy.Find(L'\r', nStart);
        const int nEnd = nBreak >= 0 ? nBreak : strCopy.GetLength();
        AppendRun(line, formats, strCopy.Mid(nStart, nEnd - nStart), nullptr);
        // Text after the last break stays in the paragraph for the caller; "a\r\nb" inserts "a"
        // and leaves "b".
        if (nBreak < 0)
        {
            break;
        }
        document.InsertLine(line, -1);
        line.DeleteText(0, line.GetLength());
        nStart = nBreak + 1;
    }
}
