// The tree data stream (clipboard and drag and drop) and the merged document
// of a folder.
#include "TreeFolderNode.h"

#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/outline/TreeNoteNode.h"

#include <utility>
#include <vector>

namespace
{
const int kPasteBufferSize = 524288;
const WCHAR kFolderMarker = L'1';
const WCHAR kNoteMarker = L'2';

CRichTextLine MakeMarkerLine(WCHAR chMarker)
{
    CRichTextLine line;
    line.SetText(CString(chMarker));
    line.SetFontFace(0, 1, L"Wingdings");
    return line;
}

// The marker joined with the header text whose title part is set in the
// header font.
CRichTextLine MakeHeaderLine(WCHAR chMarker, const CString& strText, int nTitleLength, const LOGFONTW& font)
{
    CRichTextLine header;
    header.SetText(strText);
    header.SetFont(1, nTitleLength, &font);
    CRichTextLine joined;
    joined.Join(MakeMarkerLine(chMarker), header);
    return joined;
}
} // namespace

bool CTreeFolderNode::PasteSerializedNodes(int nIndex, bool bVisibleOnly, const BYTE* pData, UINT32 nSize,
                                           CTreeNode** ppFirst)
{
    CStatusMessageScope status(MainStatusPane, GetBusyStatusText(L"MAIN_WND_STATUS_WAIT"), CString());
    if (ppFirst != nullptr)
    {
        *ppFirst = nullptr;
    }
    CMemFile file(const_cast<BYTE*>(pData), nSize);
    int nInsert = GetRealIndex(nIndex, bVisibleOnly, true);
    try
    {
        CArchive ar(&file, CArchive::load, kPasteBufferSize);
        for (;;)
        {
            int nType = 2;
            ar >> nType;
            CTreeNode* pNode = CreateChildOfType(nType, true);
            if (pNode == nullptr)
            {
                break;
            }
            if (ppFirst != nullptr && *ppFirst == nullptr)
            {
                *ppFirst = pNode;
            }
            // Inserted before it loads, so that a failed read leaves it in place.
            InsertChild(pNode, false, nInsert < 0 ? -1 : nInsert);
            if (nInsert >= 0)
            {
                ++nInsert;
            }
            pNode->Serialize(ar, bVisibleOnly, true, false);
            if (bVisibleOnly)
            {
                pNode->SetVisible(true, false);
            }
        }
        ar.Close();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on reading clipboard data [paste]");
    }
    file.Detach();
    SaveToStorage();
    return true;
}

// Folders are taken depth first with a stack of the open folders and the
// next child of each; an exception ends only the folder being built.
void CTreeFolderNode::BuildMergedDocument(CRichTextDocument& document)
{
    std::vector<std::pair<CTreeFolderNode*, INT_PTR>> stack;
    LOGFONTW font = {};
    try
    {
        font = *GetDefaultFont();
        font.lfWeight = 900;
        AppendMergedHeader(document, font);
        if (!IsLocked())
        {
            stack.emplace_back(this, 0);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on exporting data - possibly Windows is out of memory.");
        return;
    }
    while (!stack.empty())
    {
        try
        {
            CTreeFolderNode* pFolder = stack.back().first;
            INT_PTR& nNext = stack.back().second;
            if (nNext >= pFolder->m_children.GetSize())
            {
                stack.pop_back();
                continue;
            }
            CTreeNode* pChild = pFolder->m_children[nNext++];
            if (!pChild->IsFolder())
            {
                AppendMergedNote(document, static_cast<CTreeNoteNode*>(pChild), font);
                continue;
            }
            auto* pSub = static_cast<CTreeFolderNode*>(pChild);
            if (!pSub->IsLocked())
            {
                document.InsertLine(CRichTextLine());
                stack.emplace_back(pSub, 0);
                pSub->AppendMergedHeader(document, font);
            }
        }
        catch (...)
        {
            LogPrintf(L"Error: General exception caught on exporting data - possibly Windows is out of memory.");
            stack.pop_back();
        }
    }
}

void CTreeFolderNode::AppendMergedHeader(CRichTextDocument& document, const LOGFONTW& font)
{
    CString strPath;
    GetPath(strPath, false, true);
    CString strHeader;
    strHeader.Format(L" %s, path: %s (depth: %d)", m_strTitle.GetString(), strPath.GetString(), GetDepth());
    document.InsertLine(MakeHeaderLine(kFolderMarker, strHeader, m_strTitle.GetLength(), font));
    document.InsertLine(CRichTextLine());
}

void CTreeFolderNode::AppendMergedNote(CRichTextDocument& document, CTreeNoteNode* pNote, const LOGFONTW& font)
{
    CString strTitle = pNote->GetTitle(true);
    CString strNotePath;
    pNote->GetPath(strNotePath, false, true);
    CString strNoteHeader;
    strNoteHeader.Format(L"[Note] %s, path: %s (depth: %d)", strTitle.GetString(), strNotePath.GetString(),
                         pNote->GetDepth());
    document.InsertLine(CRichTextLine());
    document.InsertLine(MakeHeaderLine(kNoteMarker, strNoteHeader, strTitle.GetLength(), font));
    document.InsertLine(CRichTextLine());
    CRichTextDocument body;
    pNote->GetDocument(body);
    document.Append(body);
}
