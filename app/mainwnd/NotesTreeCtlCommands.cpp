// CNotesTreeCtl: the structure commands (cut, copy, paste, delete, the
// recycle bin, rename, new items) and inserting imported items.
#include "NotesTreeCtl.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/outline/ItemsClipboard.h"
#include "Shared/outline/TreeFolderNode.h"
#include "app/dialogs/ItemPropsDlg.h"
#include "app/model/DataCenter.h"

#include <algorithm>

namespace
{
// Opens the clipboard for the scope's lifetime.
class ClipboardScope
{
public:
    // OpenClipboard fails while another window holds the clipboard, so callers must test IsOpen()
    // before they read anything.
    explicit ClipboardScope(HWND hWnd) : m_bOpen(::OpenClipboard(hWnd) != FALSE) {}
    ~ClipboardScope()
    {
        // Closing only what was opened here leaves a clipboard held by another window alone.
        if (m_bOpen)
        {
            ::CloseClipboard();
        }
    }
    bool IsOpen() const { return m_bOpen; }
    // A copy would close the clipboard a second time, so the scope stays with one owner.
    ClipboardScope(const ClipboardScope&) = delete;
    ClipboardScope& operator=(const ClipboardScope&) = delete;

private:
    bool m_bOpen;
};

// True as soon as one selected folder refuses to be cut. Notes are passed over, and an empty list
// gives false.
bool HoldsUncuttableFolder(CTreeNodeArray& nodes)
{
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        if (nodes[i]->IsFolder() && !static_cast<CTreeFolderNode*>(nodes[i])->CanBeCut())
        {
            return true;
        }
    }
    return false;
}

// Null goes in and comes out as null, so the result of GetParent() can be passed straight in.
CFolderItem* AsFolderItem(CTreeNode* pNode)
{
    return pNode != nullptr && pNode->IsKind(kTreeKindFolderItem) ? static_cast<CFolderItem*>(pNode) : nullptr;
}
} // namespace

// Null when no editor callback is set; callers test the result before they use it.
CFxEdit* CNotesTreeCtl::ShowEditor()
{
    return m_editorAccess ? m_editorAccess() : nullptr;
}

// ---- cut, copy, paste --------------------------------------------------------------------

void CNotesTreeCtl::CopySelection(bool bCut)
{
    // A rename still open is ended first, so the title edit is closed before the nodes are read
    // and perhaps deleted.
    if (IsRenaming())
    {
        EndRename(false, true);
    }
    CStatusMessageScope status(MainStatusPane, GetBusyStatusText(L"MAIN_WND_STATUS_WAIT"), CString());
    CTreeNodeArray nodes;
    GetSelectedNodes(nodes);
    if (nodes.GetSize() == 0)
    {
        return;
    }
    const CStringA strHtml = MakeNotesHtmlBlock(nodes);
    // The copy is made before anything is deleted, also for a cut. If it fails, the function ends
    // here and the items stay in the tree.
    if (!CopyItemsToClipboard(nodes, GetFilterMode() != 0, &strHtml) || !bCut)
    {
        return;
    }
    // One such folder stops the deletion of the whole selection, not just of itself. The copy has
    // been made by then, so a refused cut still leaves the items ready to paste.
    if (HoldsUncuttableFolder(nodes))
    {
        AppMessageBox(Text(L"ERR_CUT_ON_DEFAULT_FOLDERS_NOT_ALLOWED"), MB_ICONEXCLAMATION, CString(), GetLanguage());
        return;
    }
    DeleteSelection(true, true, false);
}

// Tree data wins over other formats and is inserted as items. Anything else the editor can take
// goes into a new note made for it.
void CNotesTreeCtl::Paste()
{
    CFolderItem* pFolder = nullptr;
    // This can open the closed root and rebuild the rows, so the target is settled before the
    // clipboard is looked at.
    const int nIndex = GetInsertTarget(pFolder);
    if (pFolder == nullptr)
    {
        return;
    }
    CStatusMessageScope status(MainStatusPane, GetBusyStatusText(L"MAIN_WND_STATUS_WAIT"), CString());
    const UINT nTree = GetTreeDataClipboardFormat(false);
    const UINT nTree100 = GetTreeDataClipboardFormat(true);
    // Either of the two tree formats is enough; an id of 0 is not asked about. Once tree data is
    // found there is no fall back to text, even if PasteTreeData fails.
    if ((nTree != 0 && ::IsClipboardFormatAvailable(nTree)) ||
        (nTree100 != 0 && ::IsClipboardFormatAvailable(nTree100)))
    {
        PasteTreeData(pFolder, nIndex);
        return;
    }
    // Tested before the note is created, so a clipboard the editor cannot use leaves no empty note
    // behind.
    if (!CFxEdit::IsPasteFormatAvailable(true))
    {
        return;
    }
    CTreeNode* pNote = CreateItemAt(kNewNote, pFolder, nIndex);
    if (pNote == nullptr)
    {
        return;
    }
    // The new note has no row until the rows are rebuilt, and it must be selected before the
    // editor is asked for, so that the paste lands in this note.
    RebuildRows(false, true);
    SelectNode(pNote, true, true);
    if (CFxEdit* pEdit = ShowEditor())
    {
        pEdit->Paste(0);
    }
}

bool CNotesTreeCtl::PasteTreeData(CFolderItem* pFolder, int nIndex)
{
    // The data handle belongs to the clipboard and is valid only while that is open. The scope
    // therefore spans the whole paste, and the handle is unlocked but never freed here.
    ClipboardScope clipboard(GetSafeHwnd());
    if (!clipboard.IsOpen())
    {
        LogPrintf(L"Error: OpenClipboard function failed");
        return false;
    }
    // The format for false is tried first, the one for true only if the first gives no handle.
    HANDLE hData = ::GetClipboardData(GetTreeDataClipboardFormat(false));
    if (hData == nullptr)
    {
        hData = ::GetClipboardData(GetTreeDataClipboardFormat(true));
    }
    if (hData == nullptr)
    {
        LogPrintf(L"Error: Unabale to get tree clipboard data");
        return false;
    }
    // GlobalSize may report more than was asked for at allocation, so this is an upper bound and
    // not the exact length of the data.
    const SIZE_T nSize = ::GlobalSize(hData);
    const BYTE* pData = static_cast<const BYTE*>(::GlobalLock(hData));
    if (pData == nullptr)
    {
        LogPrintf(L"Error: Unabale to get tree clipboard data");
        return false;
    }
    CTreeNode* pFirst = nullptr;
    bool bPasted = false;
    // An exception counts as a failed paste, and catching it here makes sure that the block is
    // unlocked below.
    try
    {
        bPasted =
            pFolder->PasteSerializedNodes(nIndex, GetFilterMode() != 0, pData, static_cast<UINT32>(nSize), &pFirst);
    }
    catch (...)
    {
        bPasted = false;
    }
    ::GlobalUnlock(hData);
    if (bPasted)
    {
        RebuildRows(false, true);
        SelectNode(pFirst, true, true);
    }
    return bPasted;
}

// Finds where the next item goes: pFolder gets the folder, the result is the index in it. A null
// pFolder means there is no place, and the index then says nothing. An open folder takes the item
// as its first child; a note or a closed folder gets it as the next sibling.
int CNotesTreeCtl::GetInsertTarget(CFolderItem*& pFolder)
{
    pFolder = nullptr;
    CTreeNode* pNode = GetSelectedNode();
    if (pNode == nullptr)
    {
        return 0;
    }
    const int nMode = GetFilterMode();
    CFolderItem* pParent = AsFolderItem(pNode->GetParent());
    if (pNode->IsFolder())
    {
        auto* pThis = static_cast<CTreeFolderNode*>(pNode);
        // A folder without a parent folder cannot have a sibling, so it has to be opened even when
        // it is closed.
        if (pThis->IsExpanded(nMode) || pParent == nullptr)
        {
            // The collapsed root opens instead (asking for its password).
            if (!pThis->IsExpanded(nMode) && pThis->Expand(nMode, true))
            {
                RebuildRows(false, true);
            }
            // Opening may have been refused, so the state is read again; a folder still closed
            // gives no target.
            pFolder = pThis->IsExpanded(nMode) ? AsFolderItem(pNode) : nullptr;
            return 0;
        }
    }
    if (pParent == nullptr)
    {
        return 0;
    }
    pFolder = pParent;
    // With a filter on, the index counts visible children only. For a note at index 2 the result
    // is 3, the place right behind it.
    return pParent->GetChildIndex(pNode, nMode != 0) + 1;
}

// ---- delete and the recycle bin ----------------------------------------------------------

bool CNotesTreeCtl::DeleteSelection(bool bConfirm, bool bWholeItems, bool bContentsOnly)
{
    try
    {
        if (IsRenaming())
        {
            EndRename(false, true);
        }
        CTreeNodeArray nodes;
        GetSelectedNodes(nodes);
        // The current row splits the remaining rows into those above and those below, so without
        // one nothing is deleted.
        const int nCurrent = GetCurrentRow();
        if (nodes.GetSize() == 0 || nCurrent < 0 || m_pDataCenter == nullptr)
        {
            return false;
        }
        // Rows around the current one by id: node pointers do not outlive
        // the deletion. Selected items are no candidates (they may show on
        // in the recycle bin).
        std::vector<CRecordId> above;
        std::vector<CRecordId> below;
        // Both lists keep row order. With rows 0 to 5, current row 3 and rows 3 and 4 selected,
        // above holds the ids of 0, 1, 2 and below that of 5. The nearest neighbour is thus last
        // in above and first in below.
        for (int nRow = 0; nRow < GetRowCount(); ++nRow)
        {
            CTreeNode* pNode = GetRowNode(nRow);
            if (nRow != nCurrent && !IsNodeSelected(pNode))
            {
                (nRow < nCurrent ? above : below).push_back(pNode->GetId());
            }
        }
        // Read now, because the row is gone after the deletion.
        const int nDepth = GetRowDepth(nCurrent);
        // This pointer is used after the deletion only if bContentsDeleted reports that just the
        // contents went.
        CTreeNode* pSingle = nodes.GetSize() == 1 ? nodes[0] : nullptr;
        bool bContentsDeleted = false;
        if (!m_pDataCenter->DeleteItems(nodes, bConfirm, this, bWholeItems, bContentsOnly, GetFilterMode(),
                                        &bContentsDeleted))
        {
            return false;
        }
        // SelectAfterDelete looks ids up in the rows, so they must reflect the deletion first.
        RebuildRows(false, false);
        SelectAfterDelete(nDepth, above, below, bContentsDeleted ? pSingle : nullptr);
        // Sent even when no row was left to select.
        NotifySelectionChanged();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// Picks the row to select once the rows are rebuilt. The ids come from before the deletion, and
// those no longer shown are skipped.
void CNotesTreeCtl::SelectAfterDelete(int nDepth, const std::vector<CRecordId>& above,
                                      const std::vector<CRecordId>& below, CTreeNode* pContentsFolder)
{
    if (pContentsFolder != nullptr)
    {
        SelectNode(pContentsFolder, false, false);
        return;
    }
    int nBelow = -1;
    // The first id still found is the nearest row below. Children of a deleted folder can be in
    // the list too, since they were not selected themselves; RowOfId finds no row for them.
    for (const CRecordId& id : below)
    {
        if ((nBelow = RowOfId(id)) >= 0)
        {
            break;
        }
    }
    int nAbove = -1;
    // Walked from the back, because the nearest row above was added last.
    for (auto it = above.rbegin(); it != above.rend() && nAbove < 0; ++it)
    {
        nAbove = RowOfId(*it);
    }
    int nRow = nAbove;
    // The row below wins if it has the depth of the deleted one, or if nothing is left above.
    // After deleting the last note of a folder at depth 2, a following row at depth 1 loses to the
    // row above.
    if (nBelow >= 0 && (GetRowDepth(nBelow) == nDepth || nAbove < 0))
    {
        nRow = nBelow;
    }
    if (nRow >= 0)
    {
        SelectNode(GetRowNode(nRow), false, false);
    }
}

void CNotesTreeCtl::EmptyRecycleBin()
{
    if (!CanEmptyRecycleBin())
    {
        return;
    }
    // Only the bin's contents: never other selected items with it.
    ClearMultiSelection();
    // The bin is the current node, as checked above, so the contents-only flag applies to it and
    // the folder itself is not the thing to delete.
    DeleteSelection(true, false, true);
}

// ---- rename, properties, new items -------------------------------------------------------

void CNotesTreeCtl::RenameCurrent()
{
    // Only the current item is renamed. Its row is scrolled into view and the tree takes the focus
    // before the title edit opens.
    ClearMultiSelection();
    EnsureRowVisible(true);
    if (GetSafeHwnd() != nullptr)
    {
        SetFocus();
    }
    BeginRename();
}

void CNotesTreeCtl::ShowItemProperties()
{
    // The dialog works on one node, so a multiple selection is reduced first. Nodes that are
    // neither folder items nor note items have no properties to show.
    ClearMultiSelection();
    CTreeNode* pNode = GetSelectedNode();
    if (pNode == nullptr || !(pNode->IsKind(kTreeKindFolderItem) || pNode->IsKind(kTreeKindNoteItem)))
    {
        return;
    }
    CItemPropsDlg dialog(pNode, GetLanguage());
    dialog.Execute(this);
    if (GetSafeHwnd() != nullptr)
    {
        // The dialog may have changed what the row shows.
        Invalidate();
    }
}

// A kind other than kNewFolder makes a note, so callers check the kind. pParent must not be null,
// nIndex counts visible children while a filter is on, and the caller rebuilds the rows.
CTreeNode* CNotesTreeCtl::CreateItemAt(int nKind, CFolderItem* pParent, int nIndex)
{
    const bool bVisibleIndexing = GetFilterMode() != 0;
    if (nKind == kNewFolder)
    {
        return pParent->AddChildFolder(bVisibleIndexing, CRecordId(), nIndex, 0, true);
    }
    return pParent->AddChildNote(bVisibleIndexing, CRecordId(), nIndex, 0, true);
}

// Follows the placing rules of GetInsertTarget, but starts from the first row when nothing is
// selected. False means that there is no place, as in an empty tree.
bool CNotesTreeCtl::FindNewItemPlace(CFolderItem*& pParent, int& nIndex)
{
    pParent = nullptr;
    nIndex = 0;
    CTreeNode* pPlace = GetSelectedNode();
    if (pPlace == nullptr)
    {
        pPlace = GetRowNode(0);
    }
    if (pPlace == nullptr)
    {
        return false;
    }
    const int nMode = GetFilterMode();
    pParent = AsFolderItem(pPlace->GetParent());
    if (pPlace->IsFolder() && (static_cast<CTreeFolderNode*>(pPlace)->IsExpanded(nMode) || pParent == nullptr))
    {
        // An open folder takes the item first; the closed root opens first
        // (asking for its password).
        auto* pFolder = static_cast<CTreeFolderNode*>(pPlace);
        if (!pFolder->IsExpanded(nMode) && pFolder->Expand(nMode, true))
        {
            RebuildRows(false, true);
        }
        // A root that stayed closed leaves pParent null and the call fails; otherwise the index is
        // still 0, the top of the folder.
        pParent = pFolder->IsExpanded(nMode) ? AsFolderItem(pPlace) : nullptr;
        return pParent != nullptr;
    }
    if (pParent == nullptr)
    {
        return false;
    }
    nIndex = pParent->GetChildIndex(pPlace, nMode != 0) + 1;
    return true;
}

CTreeNode* CNotesTreeCtl::NewItem(int nKind)
{
    try
    {
        // CreateItemAt would make a note of an unknown kind, so that is turned away here.
        if (nKind != kNewFolder && nKind != kNewNote)
        {
            return nullptr;
        }
        if (IsRenaming())
        {
            EndRename(false, true);
        }
        ClearMultiSelection();
        CFolderItem* pParent = nullptr;
        int nIndex = 0;
        if (!FindNewItemPlace(pParent, nIndex))
        {
            return nullptr;
        }
        CTreeNode* pNew = CreateItemAt(nKind, pParent, nIndex);
        if (pNew == nullptr)
        {
            return nullptr;
        }
        // The order matters: the row must exist before it is selected, and the item must be
        // selected before the editor is asked for the stamp.
        RebuildRows(false, true);
        SelectNode(pNew, true, true);
        NotifySelectionChanged();
        CPrefsBase* pPrefs = GetPrefs();
        if (pPrefs != nullptr && pPrefs->m_bRichTextStampDateTimeForEachNewLine)
        {
            if (CFxEdit* pEdit = ShowEditor())
            {
                pEdit->InsertDateTimeStamp(L": ");
            }
        }
        // Comes last, so the new item is left with its title open for typing and the stamp already
        // in the text.
        BeginRename();
        return pNew;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on creating a new item");
        return nullptr;
    }
}

// ---- imported items ----------------------------------------------------------------------

CTreeNode* CNotesTreeCtl::InsertImportedItems(const CImportedItemArray& results, CFolderItem* pFolder, int nIndex)
{
    if (results.empty() || m_pDataCenter == nullptr)
    {
        return nullptr;
    }
    try
    {
        if (pFolder == nullptr)
        {
            // Without a given folder the selection decides, and the index passed in is replaced.
            nIndex = std::max(0, GetInsertTarget(pFolder));
        }
        if (pFolder == nullptr)
        {
            // Nothing current: the items go to the end of the tree.
            pFolder = m_pDataCenter->GetRootFolder();
            nIndex = -1;
        }
        else if (nIndex >= 0 && GetFilterMode() != 0)
        {
            // A filtered index counts visible children, while the data center is given the
            // position among all of them. A negative index is passed on unchanged.
            nIndex = pFolder->GetRealIndex(nIndex, true, true);
        }
        CTreeNode* pNote = m_pDataCenter->InsertImportedItems(results, pFolder, nIndex);
        RebuildRows(false, true);
        // Only a single imported item is selected and opened in the editor; after several, nothing
        // is selected here.
        if (results.size() == 1 && pNote != nullptr)
        {
            SelectNode(pNote, true, true);
            ShowEditor();
        }
        return pNote;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on inserting imported items.");
        return nullptr;
    }
}
