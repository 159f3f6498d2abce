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

void CTreeFolderNode::BuildMergedDocument(CRichTextDocument& document)
{
    try
    {
        LOGFONTW font = *GetDefaultFont();
        font.lfWeight = 900;
        CString strPath;
        GetPath(strPath, false, true);
        CString strHeader;
        strHeader.Format(L" %s, path: %s (depth: %d)", m_strTitle.GetString(), strPath.GetString(), GetDepth());
        document.InsertLine(MakeHeaderLine(kFolderMarker, strHeader, m_strTitle.GetLength(), font));
        document.InsertLine(CRichTextLine());
        if (IsLocked())
        {
            return;
        }
        for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
        {
            CTreeNode* pChild = m_children[i];
            if (pChild->IsFolder())
            {
                CTreeFolderNode* pFolder = static_cast<CTreeFolderNode*>(pChild);
                if (!pFolder->IsLocked())
                {
                    document.InsertLine(CRichTextLine());
                    pFolder->BuildMergedDocument(document);
                }
                continue;
            }
            CString strTitle = pChild->GetTitle(true);
            CString strNotePath;
            pChild->GetPath(strNotePath, false, true);
            CString strNoteHeader;
            strNoteHeader.Format(L"[Note] %s, path: %s (depth: %d)", strTitle.GetString(), strNotePath.GetString(),
                                 pChild->GetDepth());
            document.InsertLine(CRichTextLine());
            document.InsertLine(MakeHeaderLine(kNoteMarker, strNoteHeader, strTitle.GetLength(), font));
            document.InsertLine(CRichTextLine());
            CRichTextDocument body;
            static_cast<CTreeNoteNode*>(pChild)->GetDocument(body);
            document.Append(body);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on exporting data - possibly Windows is out of memory.");
    }
}
