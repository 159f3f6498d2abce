#include "Shared/editor/win32/FxEdit.h"

#include "Shared/convert/HtmlImport.h"
#include "Shared/convert/HtmlWriter.h"
#include "Shared/document/RichTextDocument.h"

// Undo records and selection removal of the object commands, in one place.

void CFxEdit::OpenObjectStep(LPCWSTR pszLabelKey)
{
    m_objectStep = UndoStep();
    m_objectStep.label = LanguageText(pszLabelKey);
    GetViewState(nullptr, &m_objectStep.before.anchorParagraph, &m_objectStep.before.anchorIndex,
                 &m_objectStep.before.caretParagraph, &m_objectStep.before.caretIndex);
}

void CFxEdit::RecordLineChange(int /*nParagraph*/, const CRichTextLine& /*before*/, const CRichTextLine& /*after*/)
{
}

void CFxEdit::RecordLineInsertion(int /*nParagraph*/)
{
    m_objectStep.tablesChanged = true;
}

void CFxEdit::MarkObjectStructure()
{
    m_objectStep.structureChanged = true;
}

void CFxEdit::CloseObjectStep()
{
    m_objectStep.after.anchorParagraph = m_anchor.paragraph;
    m_objectStep.after.caretParagraph = m_caret.paragraph;
    m_undo.PushStep(m_objectStep);
}

void CFxEdit::RemoveSelection(bool /*bRedraw*/, bool /*bNotify*/, EditPosition* /*pTracked*/)
{
    m_anchor = m_caret;
}

void CFxEdit::ApplyObjectPendingFormat(CRichTextLine& /*line*/, int /*nParagraph*/, int /*nIndex*/)
{
}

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
    return BuildFileLinkDocument(strLink, strName, document);
}
