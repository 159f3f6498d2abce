#pragma once

#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/framework/CArray.h"

#include <string>
#include <unordered_map>
#include <vector>

// The character formats of the open elements of an HTML page; the last
// entry (the top) is the format of every run appended. Each change of the
// top bumps a version, so appenders can tell the format is unchanged
// without comparing it.
class CHtmlFormatStack
{
public:
    CHtmlFormatStack();

    int GetCount() const { return static_cast<int>(m_entries.GetSize()) + m_nShared; }
    // The top entry; throws CInvalidArgException when the stack is empty.
    const CRichTextFormattingBlock& GetTop() const;
    // The top for a change (bumps the version); throws when empty.
    CRichTextFormattingBlock& ModifyTop();
    const CRichTextFormattingBlock& GetAt(int nIndex) const { return m_entries[nIndex]; }
    // Pushes a copy of the top for the element strTag; throws when empty.
    void PushCopy(const CString& strTag);
    void Push(const CRichTextFormattingBlock& entry);
    // Removes the top; throws when empty.
    void Pop();
    // Removes the entry at nIndex and every entry above it (the elements
    // left open inside it); a push beyond the depth limit is undone first.
    void PopTo(int nIndex);
    UINT GetVersion() const { return m_nVersion; }

    // Index of the topmost entry whose import tag begins with the tag name
    // and "|" (case-insensitive), -1 when none; pStyle receives the rest.
    int FindTag(const CString& strTag, CString* pStyle) const;

private:
    void CheckNotEmpty() const;
    static std::wstring LowerName(const CString& strTag);

    CArray<CRichTextFormattingBlock, const CRichTextFormattingBlock&> m_entries;
    std::vector<std::wstring> m_names;                // lower-case element of each entry
    std::unordered_map<std::wstring, int> m_nameCounts; // entries per element name
    UINT m_nVersion;
    int m_nShared; // pushes beyond the depth limit, sharing the top
};
