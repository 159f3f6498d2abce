#include "HtmlFormatStack.h"

#include "Shared/framework/CException.h"

namespace
{
const INT_PTR kGrowBy = 100;
// Entries kept at most; deeper pushes share the top, so a page of endless
// unclosed elements cannot exhaust memory.
const INT_PTR kMaxDepth = 4096;
}

CHtmlFormatStack::CHtmlFormatStack() : m_nVersion(0), m_nShared(0)
{
    m_entries.SetSize(0, kGrowBy);
}

void CHtmlFormatStack::CheckNotEmpty() const
{
    if (m_entries.IsEmpty())
    {
        AfxThrowInvalidArgException();
    }
}

const CRichTextFormattingBlock& CHtmlFormatStack::GetTop() const
{
    CheckNotEmpty();
    return m_entries[m_entries.GetSize() - 1];
}

CRichTextFormattingBlock& CHtmlFormatStack::ModifyTop()
{
    CheckNotEmpty();
    ++m_nVersion;
    return m_entries[m_entries.GetSize() - 1];
}

void CHtmlFormatStack::PushCopy()
{
    CheckNotEmpty();
    if (m_entries.GetSize() >= kMaxDepth)
    {
        ++m_nShared;
        return;
    }
    const CRichTextFormattingBlock top = GetTop();
    Push(top);
}

void CHtmlFormatStack::Push(const CRichTextFormattingBlock& entry)
{
    m_entries.Add(entry);
    ++m_nVersion;
}

void CHtmlFormatStack::Pop()
{
    CheckNotEmpty();
    if (m_nShared > 0)
    {
        --m_nShared;
        return;
    }
    m_entries.RemoveAt(m_entries.GetSize() - 1);
    ++m_nVersion;
}

int CHtmlFormatStack::FindTag(const CString& strTag, CString* pStyle) const
{
    const CString strPrefix = strTag + L"|";
    for (INT_PTR i = m_entries.GetSize() - 1; i >= 0; --i)
    {
        const CString* pImportTag = m_entries[i].GetImportTag();
        if (pImportTag != nullptr && pImportTag->GetLength() >= strPrefix.GetLength() &&
            pImportTag->Left(strPrefix.GetLength()).CompareNoCase(strPrefix) == 0)
        {
            if (pStyle != nullptr)
            {
                *pStyle = pImportTag->Mid(strPrefix.GetLength());
            }
            return static_cast<int>(i);
        }
    }
    return -1;
}
