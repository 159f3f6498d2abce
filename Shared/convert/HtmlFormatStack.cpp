/*
 * Keeps three things in step: the formats, the lower-case element name of each format, and a count
 * per name. PushCopy and Push grow formats and names together and Pop shrinks them together, so an
 * index from FindTag fits both and can be passed to PopTo. At the depth limit PushCopy moves
 * m_nShared instead, and that number must run back to zero before an entry is removed.
 */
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

std::wstring CHtmlFormatStack::LowerName(const CString& strTag)
{
    std::wstring name(strTag.GetString());
    for (wchar_t& ch : name)
    {
        ch = (ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch + (L'a' - L'A')) : ch;
    }
    return name;
}

void CHtmlFormatStack::PushCopy(const CString& strTag)
{
    CheckNotEmpty();
    if (m_entries.GetSize() >= kMaxDepth)
    {
        ++m_nShared;
        return;
    }
    // A copy is needed because Add may move the array as it grows, which would leave a reference
    // to the old top dangling.
    const CRichTextFormattingBlock top = GetTop();
    Push(top);
    m_names.back() = LowerName(strTag);
    ++m_nameCounts[m_names.back()];
}

void CHtmlFormatStack::Push(const CRichTextFormattingBlock& entry)
{
    m_entries.Add(entry);
    m_names.emplace_back();
    ++m_nVersion;
}

void CHtmlFormatStack::Pop()
{
    CheckNotEmpty();
    if (m_nShared > 0)
    {
        // The top entry stays the same here, so the version does too.
        --m_nShared;
        return;
    }
    m_entries.RemoveAt(m_entries.GetSize() - 1);
    if (!m_names.back().empty())
    {
        --m_nameCounts[m_names.back()];
    }
    m_names.pop_back();
    ++m_nVersion;
}

void CHtmlFormatStack::PopTo(int nIndex)
{
    if (m_nShared > 0)
    {
        --m_nShared;
        return;
    }
    while (nIndex >= 0 && m_entries.GetSize() > nIndex)
    {
        Pop();
    }
}

int CHtmlFormatStack::FindTag(const CString& strTag, CString* pStyle) const
{
    const std::wstring name = LowerName(strTag);
    const auto count = m_nameCounts.find(name);
    // A name keeps its place in the map with a count of 0 after its last element closes, so both
    // tests are needed. They spare a stray closing tag the walk through the stack.
    if (count == m_nameCounts.end() || count->second <= 0)
    {
        return -1;
    }
    for (INT_PTR i = m_entries.GetSize() - 1; i >= 0; --i)
    {
        if (m_names[static_cast<size_t>(i)] != name)
        {
            continue;
        }
        // For the tag "ul" and the import tag "ul|color:red", Mid(3) gives "color:red". Without
        // text behind the name pStyle stays as it was.
        const CString* pImportTag = m_entries[i].GetImportTag();
        if (pStyle != nullptr && pImportTag != nullptr && pImportTag->GetLength() > strTag.GetLength())
        {
            *pStyle = pImportTag->Mid(strTag.GetLength() + 1);
        }
        return static_cast<int>(i);
    }
    return -1;
}
