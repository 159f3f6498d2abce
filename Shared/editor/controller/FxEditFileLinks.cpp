#include "Shared/editor/win32/FxEdit.h"

#include "Shared/convert/HtmlImport.h"
#include "Shared/convert/HtmlWriter.h"
#include "Shared/document/RichTextDocument.h"

// ---- links ----

// The reader takes an attribute's characters as they stand, so the link is
// kept inside its quotes by URL escapes; the display text is HTML-escaped.
bool CFxEdit::BuildFileLinkDocument(const CString& strLink, const CString& strName, CRichTextDocument& document)
{
    CString strHref = strLink;
    strHref.Replace(L"\"", L"%22");
    strHref.Replace(L"<", L"%3C");
    strHref.Replace(L">", L"%3E");
    CString strHtml;
    strHtml.Format(L"<html><body><a href=\"%s\">%s</a><br><br></body></html>", strHref.GetString(),
                   EscapeHtmlAttribute(strName).GetString());
    return ImportHtml(document, strHtml, CString(), -1, -1, false, 0, nullptr, nullptr) &&
           document.GetLineCount() > 0;
}

bool CFxEdit::InsertLinkFragment(const CString& strLink, const CString& strName)
{
    CRichTextDocument document;
    return BuildFileLinkDocument(strLink, strName, document) && InsertFragment(document);
}
