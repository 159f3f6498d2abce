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
const int kStreamEnd = 2;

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
    std::vector<CTreeNode*> inserted;
    bool bComplete = false;
    try
    {
        CArchive ar(&file, CArchive::load, kPasteBufferSize);
        for (;;)
        {
            int nType = kStreamEnd;
            ar >> nType;
            // The end mark, and any record type this version does not know,
            // end the stream.
            CTreeNode* pNode = nType == kStreamEnd ? nullptr : CreateChildOfType(nType, true);
            if (pNode == nullptr)
            {
                bComplete = true;
                break;
            }
            // Inserted before it loads, so that a failed read can take it out again.
            InsertChild(pNode, false, nInsert < 0 ? -1 : nInsert);
            inserted.push_back(pNode);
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
        bComplete = false;
    }
    file.Detach();
    if (bComplete && (inserted.empty() || SaveToStorage()))
    {
        if (ppFirst != nullptr && !inserted.empty())
        {
            *ppFirst = inserted.front();
        }
        return true;
    }
    // One step: a paste that cannot be read or stored whole leaves nothing.
    for (auto it = inserted.rbegin(); it != inserted.rend(); ++it)
    {
        const int nChild = GetChildIndex(*it, false);
        if (nChild >= 0)
        {
            DeleteChild(nChild, false);
        }
    }
    SaveToStorage();
    return false;
}

// Folders are taken depth first with a stack of the open folders and the
// next child of each; an exception ends only the folder being built. The
// path and depth of the headers grow and shrink along the stack, so that
// every item costs the length of its path, not a walk to the root.
void CTreeFolderNode::BuildMergedDocument(CRichTextDocument& document)
{
    struct Frame
    {
        CTreeFolderNode* m_pFolder;
        INT_PTR m_nNext;
        int m_nPathLength; // of the folder's own path
    };
    std::vector<Frame> stack;
    LOGFONTW font = {};
    CString strPath;
    int nDepth = 0; // of the folder on top of the stack
    try
    {
        font = *GetDefaultFont();
        font.lfWeight = 900;
        GetPath(strPath, false, true);
        nDepth = GetDepth();
        AppendMergedHeader(document, font, strPath, nDepth);
        if (!IsLocked())
        {
            stack.push_back({this, 0, strPath.GetLength()});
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
            Frame& top = stack.back();
            strPath.Truncate(top.m_nPathLength);
            if (top.m_nNext >= top.m_pFolder->m_children.GetSize())
            {
                stack.pop_back();
                --nDepth;
                continue;
            }
            CTreeNode* pChild = top.m_pFolder->m_children[top.m_nNext++];
            if (!strPath.IsEmpty())
            {
                strPath += L'\\';
            }
            strPath += pChild->GetTitle(true);
            if (!pChild->IsFolder())
            {
                AppendMergedNote(document, static_cast<CTreeNoteNode*>(pChild), font, strPath, nDepth + 1);
                continue;
            }
            auto* pSub = static_cast<CTreeFolderNode*>(pChild);
            if (!pSub->IsLocked())
            {
                document.InsertLine(CRichTextLine());
                stack.push_back({pSub, 0, strPath.GetLength()});
                ++nDepth;
                pSub->AppendMergedHeader(document, font, strPath, nDepth);
            }
        }
        catch (...)
        {
            LogPrintf(L"Error: General exception caught on exporting data - possibly Windows is out of memory.");
            stack.pop_back();
            --nDepth;
        }
    }
}

void CTreeFolderNode::AppendMergedHeader(CRichTextDocument& document, const LOGFONTW& font, const CString& strPath,
                                         int nDepth)
{
    CString strHeader;
    strHeader.Format(L" %s, path: %s (depth: %d)", m_strTitle.GetString(), strPath.GetString(), nDepth);
    document.InsertLine(MakeHeaderLine(kFolderMarker, strHeader, m_strTitle.GetLength(), font));
    document.InsertLine(CRichTextLine());
}

void CTreeFolderNode::AppendMergedNote(CRichTextDocument& document, CTreeNoteNode* pNote, const LOGFONTW& font,
                                       const CString& strPath, int nDepth)
{
    CString strTitle = pNote->GetTitle(true);
    CString strNoteHeader;
    strNoteHeader.Format(L"[Note] %s, path: %s (depth: %d)", strTitle.GetString(), strPath.GetString(), nDepth);
    document.InsertLine(CRichTextLine());
    document.InsertLine(MakeHeaderLine(kNoteMarker, strNoteHeader, strTitle.GetLength(), font));
    document.InsertLine(CRichTextLine());
    CRichTextDocument body;
    pNote->GetDocument(body);
    document.Append(body);
}
