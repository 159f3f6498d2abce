/*
 * Prints the folder tree by reading records directly from the database. Print starts at the root
 * record and keeps a stack of folders whose child lists are not finished; PrintItem writes one
 * line and pushes a folder that has a child list. The set of visited ids spans the whole run, so
 * damaged lists that form a loop still come to an end.
 */
#include "tools/ddbtool/OutlinePrinter.h"

#include "tools/ddbtool/ToolOutput.h"

#include <utility>

namespace
{
// Record types and field numbers as stored in the file. A child list is a plain sequence of ids,
// kIdBytes each.
const WORD kRootType = 1;
const WORD kFolderType = 2;
const WORD kNoteType = 3;
const WORD kCaptionField = 1;
const WORD kChildrenField = 4;
const UINT32 kIdBytes = 16;

LPCWSTR KindName(WORD nType)
{
    return nType == kRootType ? L"root" : (nType == kFolderType ? L"folder" : L"note");
}
} // namespace

COutlinePrinter::COutlinePrinter(CRecordDatabase& database) : m_database(database), m_nItems(0)
{
}

bool COutlinePrinter::Print()
{
    CRecordId rootId = m_database.GetRecordId(0, kRootType);
    if (rootId.IsZero())
    {
        PrintError(L"error: the file has no root folder\n");
        return false;
    }
    // Depth first with a stack of the open folders: any depth prints.
    std::vector<Frame> stack;
    // A root without a child list leaves the stack empty; its line is printed and the result is
    // still true.
    PrintItem(rootId, kRootType, CString(), stack);
    while (!stack.empty())
    {
        Frame& top = stack.back();
        // The division drops an incomplete id at the end: 40 bytes give two entries.
        if (top.m_nNext >= top.m_children.GetSize() / kIdBytes)
        {
            stack.pop_back();
            continue;
        }
        CRecordId childId;
        // Uses the old m_nNext for the offset, so entry 2 is read at byte 32. The step is taken
        // here because PrintItem may reallocate the stack.
        childId.LoadFrom(top.m_children.GetData() + top.m_nNext++ * kIdBytes);
        // A copy, since a reference into top would dangle once PrintItem pushes a frame.
        const CString strIndent = top.m_strIndent;
        DatabaseRecordInfo info;
        CString strChild;
        childId.ToString(strChild);
        if (!m_database.GetRecordInfo(childId, info, false))
        {
            PrintOut(L"%s  missing %s\n", strIndent.GetString(), strChild.GetString());
        }
        else if (m_visited.count(childId) != 0)
        {
            PrintOut(L"%s  repeated %s\n", strIndent.GetString(), strChild.GetString());
        }
        else if (info.m_nType == kFolderType || info.m_nType == kNoteType)
        {
            PrintItem(childId, info.m_nType, strIndent + L"  ", stack); // top is no longer valid
        }
        else
        {
            PrintOut(L"%s  unknown %s type %d\n", strIndent.GetString(), strChild.GetString(),
                     static_cast<int>(info.m_nType));
        }
    }
    return true;
}

CString COutlinePrinter::ReadCaption(const CRecordId& id)
{
    CByteBuffer data;
    if (!m_database.GetField(id, kCaptionField, data))
    {
        return CString();
    }
    const WCHAR* pText = reinterpret_cast<const WCHAR*>(data.GetData());
    // An odd last byte is ignored: 7 bytes give 3 units. The text ends at the first zero or,
    // without one, at the end of the field.
    int nUnits = static_cast<int>(data.GetSize() / sizeof(WCHAR));
    int nLength = 0;
    while (nLength < nUnits && pText[nLength] != 0)
    {
        ++nLength;
    }
    return nLength > 0 ? CString(pText, nLength) : CString();
}

void COutlinePrinter::PrintItem(const CRecordId& id, WORD nType, const CString& strIndent, std::vector<Frame>& stack)
{
    // Marked before its children are read, so a folder that lists itself is reported as repeated.
    m_visited.insert(id);
    ++m_nItems;
    CString strId;
    id.ToString(strId);
    PrintOut(L"%s%s %s \"%s\"\n", strIndent.GetString(), KindName(nType), strId.GetString(),
             ReadCaption(id).GetString());
    if (nType == kNoteType)
    {
        return;
    }
    Frame frame;
    if (!m_database.GetField(id, kChildrenField, frame.m_children))
    {
        return;
    }
    frame.m_strIndent = strIndent;
    stack.push_back(std::move(frame));
}
