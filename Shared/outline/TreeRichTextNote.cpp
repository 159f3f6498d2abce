/*
 * Keeps a note's body in a member document and answers the base class's body questions from it.
 * SetDocument is the only method that changes the body, and it also works out which change to
 * announce. The caption of an untitled note comes from the first line, so a new body can change
 * the title too.
 */
#include "TreeRichTextNote.h"

#include "Shared/core/StringUtils.h"
#include "Shared/document/RichTextLine.h"

namespace
{
const WCHAR kObjectMark = 0x0014;
} // namespace

CTreeRichTextNote::CTreeRichTextNote(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id)
    : CTreeNoteNode(pParent, bNotify, id)
{
}

LONGLONG CTreeRichTextNote::GetSizeEstimate()
{
    LONGLONG nSize = CTreeNode::GetSizeEstimate();
    for (int i = 0; i < m_body.GetLineCount(); ++i)
    {
        nSize += m_body.GetLine(i)->GetMemorySize();
    }
    return nSize;
}

bool CTreeRichTextNote::SetDocument(const CRichTextDocument& document, bool bNotify)
{
    // Taken before the body is replaced, for comparison afterwards. An untitled note going from
    // Milk to Bread reports kTreeChangeTitleAndBody; with a stored title the same edit reports
    // kTreeChangeBody.
    CString strTitleBefore = bNotify ? GetTitle(true) : CString();
    bool bBodyChanged = !document.IsEqual(m_body);
    if (bBodyChanged)
    {
        m_body = document;
    }
    if (bNotify)
    {
        bool bTitleChanged = GetTitle(true) != strTitleBefore;
        if (bBodyChanged || bTitleChanged)
        {
            NotifyChanged(bBodyChanged ? (bTitleChanged ? kTreeChangeTitleAndBody : kTreeChangeBody)
                                       : kTreeChangeTitle);
        }
    }
    return true;
}

bool CTreeRichTextNote::IsBodyEmpty()
{
    // One line of length zero still counts as empty, but two such lines do not.
    return m_body.GetLineCount() == 0 || (m_body.GetLineCount() == 1 && m_body.GetLine(0)->GetLength() == 0);
}

bool CTreeRichTextNote::GetDocument(CRichTextDocument& document)
{
    document = m_body;
    return true;
}

bool CTreeRichTextNote::GetPlainText(CString& strText)
{
    DocumentToPlainText(m_body, strText);
    return true;
}

bool CTreeRichTextNote::GetFirstLineTitle(CString& strText, bool bEllipsis)
{
    strText.Empty();
    if (m_body.GetLineCount() == 0)
    {
        return true;
    }
    strText = GetFirstLine(m_body.GetLine(0)->GetText(), bEllipsis);
    strText.Replace(kObjectMark, L' ');
    return true;
}

bool CTreeRichTextNote::GetPreviewText(CString& strText)
{
    strText.Empty();
    if (!IsBodyEmpty())
    {
        GetPlainText(strText);
    }
    return true;
}
