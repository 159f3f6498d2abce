// CFolderViewList: commands on the selection, the context menu and imports.
#include "app/mainwnd/FolderViewList.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SMenu.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/outline/ItemsClipboard.h"
#include "Shared/outline/TreeCtl.h"
#include "Shared/outline/TreeFolderNode.h"
#include "app/dialogs/ItemPropsDlg.h"
#include "app/mainwnd/ListContextMenu.h"
#include "app/mainwnd/NotesTreeCtl.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"


namespace
{
// Print has no dialog yet: the menu shows it disabled and the command goes
// to the main window, whose table knows.
const bool kPrintAvailable = false;
const int kChangedChildren = 4;

// Reads the tree data stream from the open clipboard; empty when none.
bool ReadTreeData(std::vector<BYTE>& data)
{
    // The format asked for with false is tried first, and the first one with data wins. A format
    // id of 0 or a format without data just moves on to the next one.
    for (bool bVersioned : {false, true})
    {
        const UINT nFormat = GetTreeDataClipboardFormat(bVersioned);
        HANDLE hData = nFormat != 0 ? ::GetClipboardData(nFormat) : nullptr;
        if (hData == nullptr)
        {
            continue;
        }
        const SIZE_T nSize = ::GlobalSize(hData);
        const BYTE* p = static_cast<const BYTE*>(::GlobalLock(hData));
        if (p == nullptr)
        {
            return false;
        }
        // The bytes are copied because the handle belongs to the clipboard, and Paste closes the
        // clipboard before it uses them.
        data.assign(p, p + nSize);
        ::GlobalUnlock(hData);
        return true;
    }
    // Both failure exits leave the vector as it came in. Paste ignores the result and tests the
    // vector for emptiness, so the caller must pass an empty one.
    return false;
}
} // namespace

CTreeCtl* CFolderViewList::Tree() const
{
    return m_pTree;
}

// Brings the tree in line after this view has changed the data. Rows are rebuilt even when the
// tree has no window yet; only the repaint needs one.
void CFolderViewList::RebuildTree()
{
    if (CTreeCtl* pTree = Tree())
    {
        pTree->RebuildRows(false, false);
        if (pTree->GetSafeHwnd() != nullptr)
        {
            pTree->Invalidate();
        }
    }
}

// Compares pointers, so a folder with the bin's caption does not match. Null is refused first and
// could not match even if the data model returned no bin.
bool CFolderViewList::IsRecycleBin(const CTreeNode* pNode) const
{
    return pNode != nullptr && m_pDataCenter != nullptr && m_pDataCenter->GetRecycleBin(false) == pNode;
}

// Asks each folder in the array through CanBeCut and stops at the first refusal. Notes and null
// entries pass, and an empty array gives true.
bool CFolderViewList::CanCutNodes(CTreeNodeArray& nodes)
{
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        CTreeNode* pNode = nodes[i];
        if (pNode != nullptr && pNode->IsFolder() && !static_cast<CTreeFolderNode*>(pNode)->CanBeCut())
        {
            return false;
        }
    }
    return true;
}

// Filters by the id in the low word and ignores the notification code in the high word. A new
// command needs a case both here and in RunCommand, otherwise it goes to the base class.
BOOL CFolderViewList::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    switch (nId)
    {
    case kCmdCut:
    case kCmdCopy:
    case kCmdPaste:
    case kCmdDelete:
    case kCmdEmptyRecycleBin:
    case kCmdItemProperties:
    case kCmdOpen:
    case kCmdNewNote:
    case kCmdNewFolder:
    case kCmdExport:
    case kCmdPrint:
    case kOpenFolderButton:
    case kChangePasswordButton:
    case kRemovePasswordButton:
        RunCommand(nId);
        return TRUE;
    default:
        return CWnd::OnCommand(wParam, lParam);
    }
}

// Menus, panel buttons and most keys end up here. The catch keeps an exception from leaving the
// message handler; it is logged, and whatever the command had done by then stays done.
void CFolderViewList::RunCommand(int nId)
{
    try
    {
        switch (nId)
        {
        case kCmdCut:
        case kCmdCopy:
            CopyOrCut(nId == kCmdCut);
            break;
        case kCmdPaste:
            Paste();
            break;
        case kCmdDelete:
            DeleteSelected();
            break;
        case kCmdEmptyRecycleBin:
            EmptyRecycleBin();
            break;
        case kCmdOpen:
            OpenCurrent();
            break;
        case kCmdNewFolder:
            NewItem(kTreeKindFolderItem);
            break;
        case kCmdNewNote:
            NewItem(kTreeKindNoteItem);
            break;
        case kCmdExport:
        {
            CTreeNodeArray nodes;
            GetSelectedNodes(nodes);
            if (m_pDataCenter != nullptr && nodes.GetSize() > 0)
            {
                m_pDataCenter->ExportItems(this, &nodes);
            }
            break;
        }
        case kCmdPrint:
            PostToMainWindow(nId);
            break;
        case kCmdItemProperties:
            ShowItemProperties();
            break;
        case kOpenFolderButton:
            TogglePanelFolder();
            break;
        case kChangePasswordButton:
            PostToTree(CNotesTreeCtl::kCmdChangePassword);
            break;
        case kRemovePasswordButton:
            PostToTree(CNotesTreeCtl::kCmdRemovePassword);
            break;
        default:
            break;
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFolderViewList::RunCommand");
    }
}

void CFolderViewList::CopyOrCut(bool bCut)
{
    CTreeNodeArray nodes;
    GetSelectedNodes(nodes);
    // The order of the tests matters: the copy runs first, and a failed copy ends the method, so a
    // cut cannot delete items that never reached the clipboard. A cut refused further down still
    // leaves its copy there.
    if (nodes.GetSize() == 0 || !CopyItemsToClipboard(nodes, m_nMode != 0) || !bCut)
    {
        return;
    }
    // A cut deletes what it copied; built-in folders are never deleted.
    if (!CanCutNodes(nodes))
    {
        AppMessageBox(m_pLanguage != nullptr ? CString(m_pLanguage->GetString(L"ERR_CUT_ON_DEFAULT_FOLDERS_NOT_ALLOWED"))
                                             : CString(),
                      MB_ICONEXCLAMATION | MB_OK, CString(), m_pLanguage);
        return;
    }
    DeleteSelected();
}

// Deletes the current card's node and the selected set together, as GetSelectedNodes returns them.
// When DeleteItems reports false, the selection and the cards stay as they are.
void CFolderViewList::DeleteSelected()
{
    if (m_pFolder == nullptr || IsLocked() || m_pDataCenter == nullptr)
    {
        return;
    }
    CTreeNodeArray nodes;
    GetSelectedNodes(nodes);
    if (nodes.GetSize() == 0)
    {
        return;
    }
    if (m_pDataCenter->DeleteItems(nodes, true, this, true, false, 0, nullptr))
    {
        // The selection holds card indexes, not nodes. They are dropped before Refresh rebuilds
        // the cards, since index 3 could then mean another item.
        m_selectedCards.clear();
        m_nCurrentCard = -1;
        Refresh(m_nMode);
        RebuildTree();
    }
}

// Tree data on the clipboard is inserted as nodes into the shown folder; anything else is offered
// to the editor as the content of a new note.
void CFolderViewList::Paste()
{
    if (m_pFolder == nullptr || IsLocked())
    {
        return;
    }
    const bool bTreeData = IsTreeDataOnClipboard(false) || IsTreeDataOnClipboard(true);
    if (!bTreeData)
    {
        PasteAsNewNote();
        return;
    }
    std::vector<BYTE> data;
    // Opening fails while another window holds the clipboard. The data then stays empty and the
    // paste ends with a log entry. The clipboard is closed again before the nodes are built.
    if (::OpenClipboard(m_hWnd))
    {
        ReadTreeData(data);
        ::CloseClipboard();
    }
    if (data.empty())
    {
        LogPrintf(L"Error: Unabale to get tree clipboard data");
        return;
    }
    m_pFolder->PasteSerializedNodes(-1, m_nMode != 0, data.data(), static_cast<UINT32>(data.size()), nullptr);
    Refresh(m_nMode);
    RebuildTree();
}

// Relies on Paste having checked that a folder is shown and not locked, because m_pFolder is used
// here without a test.
void CFolderViewList::PasteAsNewNote()
{
    // Asked before the note is created, so that a clipboard the editor cannot use does not leave
    // an empty note behind.
    if (m_pEditor == nullptr || !m_pEditor->CanPaste())
    {
        return;
    }
    CTreeNode* pNote = m_pFolder->AddChildNote(m_nMode != 0, CRecordId(), -1, 0, true);
    if (pNote == nullptr)
    {
        return;
    }
    // The order counts: the rows are rebuilt so the tree knows the new note, the note is selected,
    // and then the editor pastes. Paste is not told about the note, so the selection has to come
    // first.
    RebuildTree();
    if (CTreeCtl* pTree = Tree())
    {
        pTree->SelectNode(pNote, true, true);
    }
    m_pEditor->Paste(0);
}

// Works on the current card alone and ignores the rest of the selection.
void CFolderViewList::EmptyRecycleBin()
{
    CTreeNode* pNode = GetCurrentNode();
    // The bin the data model keeps, never a folder that only shares its name.
    if (!IsRecycleBin(pNode) || m_pDataCenter == nullptr)
    {
        return;
    }
    // Emptying removes the items for good: the user is asked first.
    CTreeNodeArray items;
    items.Add(pNode);
    bool bContentsDeleted = false;
    // The list holds the bin itself, and the flag reports whether its contents went. It starts as
    // false, so the view is refreshed only when the call succeeds and also sets the flag.
    if (!m_pDataCenter->DeleteItems(items, true, this, false, true, 0, &bContentsDeleted) || !bContentsDeleted)
    {
        return;
    }
    pNode->NotifyChanged(kChangedChildren);
    Refresh(m_nMode);
    RebuildTree();
}

// Opening a card means selecting its node in the tree; without a tree or a current card nothing
// happens.
void CFolderViewList::OpenCurrent()
{
    CTreeNode* pNode = GetCurrentNode();
    if (pNode != nullptr && Tree() != nullptr)
    {
        Tree()->SelectNode(pNode, true, true);
    }
}

// Only the kind is handed over. The tree chooses the place for the item itself; m_pFolder serves
// here just as a check that an unlocked folder is shown.
void CFolderViewList::NewItem(int nKind)
{
    if (m_pTree != nullptr && m_pFolder != nullptr && !IsLocked())
    {
        m_pTree->NewItem(nKind);
    }
}

// Renames the tree's current item, not the current card of this view.
void CFolderViewList::RenameFolder()
{
    if (m_pTree != nullptr)
    {
        m_pTree->RenameCurrent();
    }
}

void CFolderViewList::TogglePanelFolder()
{
    CTreeCtl* pTree = Tree();
    if (pTree == nullptr || pTree->GetCurrentRow() < 0)
    {
        return;
    }
    pTree->ActivateRow(true, pTree->GetCurrentRow());
    // Activating the row may have raised an event that asked for a refresh at the next paint. The
    // direct Refresh below makes that request redundant.
    m_bNeedsRefresh = false;
    Refresh(m_nMode);
}

// Posted rather than sent, so the panel button's click handler has returned before the tree acts
// on the command.
void CFolderViewList::PostToTree(int nCommand)
{
    if (Tree() != nullptr && Tree()->GetSafeHwnd() != nullptr)
    {
        Tree()->PostMessage(WM_COMMAND, static_cast<WPARAM>(nCommand), 0);
    }
}

void CFolderViewList::PostToMainWindow(int nCommand)
{
    CWnd* pMain = GetNotifyWindow();
    if (pMain != nullptr && pMain->GetSafeHwnd() != nullptr)
    {
        pMain->PostMessage(WM_COMMAND, static_cast<WPARAM>(nCommand), 0);
    }
}

// ---- context menu --------------------------------------------------------------------

void CFolderViewList::CloseContextMenu()
{
    if (m_pContextMenu != nullptr)
    {
        CSMenu* pMenu = m_pContextMenu;
        // The member is cleared before the menu is closed, so a call that comes back in while it
        // closes finds no menu and cannot delete it twice.
        m_pContextMenu = nullptr;
        if (pMenu->GetSafeHwnd() != nullptr)
        {
            pMenu->Close(false, nullptr);
            pMenu->DestroyWindow();
        }
        delete pMenu;
    }
}

// The menu object is not deleted when its popup closes. It stays until CloseContextMenu, which
// ShowContextMenu calls before it builds the next one.
LRESULT CFolderViewList::OnPopupClosed(WPARAM, LPARAM)
{
    return 0;
}

void CFolderViewList::ShowContextMenu(CPoint pointClient)
{
    if (m_pFolder == nullptr || IsLocked())
    {
        return;
    }
    CloseContextMenu();
    CTreeNodeArray nodes;
    GetSelectedNodes(nodes);
    int nFolders = 0;
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        nFolders += nodes[i]->IsFolder() ? 1 : 0;
    }
    const int nCount = static_cast<int>(nodes.GetSize());
    int nKind = kListMenuEmptyArea;
    if (nCount > 0)
    {
        // Three notes give the notes menu, two folders out of two the folder menu, and one folder
        // among three nodes the mixed menu. With no nodes the empty area menu stays chosen.
        nKind = nFolders == 0 ? kListMenuNotes : (nFolders == nCount ? kListMenuFolder : kListMenuMixed);
    }
    CTreeNode* pItem = nKind == kListMenuFolder && nCount == 1 ? nodes[0] : nullptr;
    BuildListContextMenu(m_pContextMenu, nKind, this, m_pLanguage, pItem);
    // Note data and plain text count as well as tree data, because Paste turns to a new note when
    // there is no tree data.
    const bool bPasteable = IsTreeDataOnClipboard(false) || IsTreeDataOnClipboard(true) || IsNoteDataOnClipboard() ||
                            ::IsClipboardFormatAvailable(CF_UNICODETEXT);
    m_pContextMenu->EnableItem(kCmdCut, nCount > 0);
    m_pContextMenu->EnableItem(kCmdCopy, nCount > 0);
    m_pContextMenu->EnableItem(kCmdPaste, bPasteable);
    m_pContextMenu->EnableItem(kCmdPrint, kPrintAvailable && nCount == 1);
    m_pContextMenu->EnableItem(kCmdExport, nCount == 1);
    m_pContextMenu->EnableItem(kCmdItemProperties, nCount == 1);
    POINT screen = {pointClient.x, pointClient.y};
    ClientToScreen(&screen);
    // The menu is placed in screen coordinates; the anchor is an empty rectangle at the click
    // point.
    const RECT anchor = {screen.x, screen.y, screen.x, screen.y};
    m_pContextMenu->Popup(anchor, 1, false);
}

// ---- imports -------------------------------------------------------------------------

void CFolderViewList::InsertImportedItems(const CImportedItemArray& items)
{
    try
    {
        // The kind test also protects the cast below: the shown folder is held as a
        // CTreeFolderNode, while the import needs a CFolderItem.
        if (m_pFolder == nullptr || IsLocked() || m_pDataCenter == nullptr || items.empty() ||
            !m_pFolder->IsKind(kTreeKindFolderItem))
        {
            return;
        }
        auto* pFolder = static_cast<CFolderItem*>(m_pFolder);
        CTreeNode* pSingle = m_pDataCenter->InsertImportedItems(items, pFolder, -1);
        Refresh(m_nMode);
        RebuildTree();
        // Selected only after Refresh, since the new item has no card before that. An import of
        // several items leaves the choice of card alone.
        if (items.size() == 1 && pSingle != nullptr)
        {
            SelectCardOfNode(pSingle);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFolderViewList::InsertImportedItems");
    }
}

// ---- item properties ---------------------------------------------------------------------

void CFolderViewList::ShowItemProperties()
{
    CTreeNode* pNode = GetCurrentNode();
    if (pNode == nullptr || !(pNode->IsKind(kTreeKindFolderItem) || pNode->IsKind(kTreeKindNoteItem)))
    {
        return;
    }
    CItemPropsDlg dialog(pNode, m_pLanguage);
    dialog.Execute(this);
    // The window may have gone while the dialog was open, so it is checked before the repaint.
    if (GetSafeHwnd() != nullptr)
    {
        Invalidate();
    }
}
