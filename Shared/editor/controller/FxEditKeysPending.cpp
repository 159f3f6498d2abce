#include "FxEditKeysPending.h"

#include "Shared/editor/win32/FxEdit.h"

#include <cmath>

// Stand-ins until deleting the selection and the number formatting land.
CString FormatNumberText(double dValue, int)
{
    CString strText;
    strText.Format(L"%.12g", std::fabs(dValue) < 1e-14 ? 0.0 : dValue);
    return strText;
}

void CFxEdit::DeleteSelection(bool, bool, EditPosition*, bool)
{
    if (m_anchor == m_caret)
    {
        return;
    }
    EditPosition start = std::min(m_anchor, m_caret);
    EditPosition end = std::max(m_anchor, m_caret);
    m_undo.OpenStep(L"delete");
    CRichTextLine first(m_layout.GetParagraph(start.paragraph));
    const CRichTextLine last(m_layout.GetParagraph(end.paragraph));
    const int s = m_layout.GetParagraph(start.paragraph).CaretToTextIndex(start.position);
    const int e = m_layout.GetParagraph(end.paragraph).CaretToTextIndex(end.position);
    for (int p = end.paragraph; p > start.paragraph; --p)
    {
        m_undo.AddRemoval(p);
        m_layout.RemoveParagraph(p);
        m_layout.GetTables().OnLineRemoved(p, -1);
    }
    CRichTextLine head(first);
    CRichTextLine rest;
    head.SplitAt(s, rest);
    CRichTextLine tail(last);
    CRichTextLine tailRest;
    tail.SplitAt(e, tailRest);
    CRichTextLine joined;
    joined.Join(head, tailRest);
    m_layout.GetParagraph(start.paragraph).SetLine(joined);
    m_undo.AddChange(start.paragraph, first, joined);
    m_anchor = EditPosition(start.paragraph, s);
    m_caret = m_anchor;
    m_undo.CloseStep();
    Relayout(start.paragraph, start.paragraph, true, false);
}

bool CFxEdit::IsParagraphInSelectedCells(int, int*)
{
    return true;
}
