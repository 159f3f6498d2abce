// CNotesTreeCtl: the item attribute commands (bold, read-only, priority,
// task, colours, icon), the own reminder, the folder password and sorting.
#include "NotesTreeCtl.h"

#include "Shared/controls/SColorMenu.h"
#include "Shared/controls/SMenu.h"
#include "Shared/core/Logger.h"
#include "Shared/themes/UISound.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/ModelDialogs.h"
#include "app/model/NoteItem.h"

namespace
{
// Task byte values: bit 0 the task function, bits 1-7 the completion.
const BYTE kTaskOpen = 1;
// 201 is 100 * 2 + 1: a completion of 100 in the upper seven bits and the task bit set.
const BYTE kTaskDone = 201;
const int kSelectSoundIntervalMs = 170;
// Password dialog modes on a folder.
const int kAuthSetFolderPassword = 5;
const int kAuthChangeFolderPassword = 6;
const int kAuthRemoveFolderPassword = 7;

// The kind test is what makes each static_cast valid. Nodes of other kinds give null, and
// ChangeSelectedAttributes passes over them.
CItemExtAttributes* ItemAttributes(CTreeNode* pNode)
{
    if (pNode->IsKind(kTreeKindFolderItem))
    {
        return static_cast<CFolderItem*>(pNode)->GetItemExtAttributes(true);
    }
    if (pNode->IsKind(kTreeKindNoteItem))
    {
        return static_cast<CNoteItem*>(pNode)->GetItemExtAttributes(true);
    }
    return nullptr;
}

// The node must be a folder or a note, since whatever is not a folder is cast to a note.
// ChangeSelectedAttributes ensures this by calling it only after ItemAttributes found a block.
bool SaveItemAttributes(CTreeNode* pNode)
{
    if (pNode->IsKind(kTreeKindFolderItem))
    {
        return static_cast<CFolderItem*>(pNode)->SaveAttributes();
    }
    return static_cast<CNoteItem*>(pNode)->SaveAttributes();
}

// Sets the priority; false when the item has it already.
bool SetPriority(CItemExtAttributes& block, UINT32 nPriority)
{
    if (block.GetPriority() == nPriority)
    {
        return false;
    }
    block.SetPriority(nPriority);
    return true;
}

// The normal priority has no case of its own and comes out of the default, as would any id that is
// not a priority command.
UINT32 PriorityOfCommand(UINT nId)
{
    switch (nId)
    {
    case CNotesTreeCtl::kCmdPriorityHigh:
        return CItemExtAttributes::kPriorityHigh;
    case CNotesTreeCtl::kCmdPriorityLow:
        return CItemExtAttributes::kPriorityLow;
    case CNotesTreeCtl::kCmdPriorityIgnore:
        return CItemExtAttributes::kPriorityIgnore;
    default:
        return CItemExtAttributes::kPriorityNormal;
    }
}

// Only a completion of 0 turns into done. An item at 50 percent goes back to open, as a finished
// one does. Both values carry the task bit, so an item that was no task becomes one.
bool ToggleTaskDone(CItemExtAttributes& block)
{
    block.SetTaskByte(block.GetTaskPercent() == 0 ? kTaskDone : kTaskOpen);
    return true;
}

// Switching a finished task off turns 201 into 0, so switching it on again gives 1, an open task.
// A stored byte of 200, without the task bit, would come back as 201.
bool ToggleTaskFunction(CItemExtAttributes& block)
{
    // Off clears the completion; on keeps what is stored.
    block.SetTaskByte(block.IsTask() ? 0 : static_cast<BYTE>(block.GetTaskByte() | 1));
    return true;
}

// Stores a colour or clears it (kColorAutomatic); false when nothing changes.
bool SetColor(CItemExtAttributes& block, COLORREF cr, bool bCaption)
{
    const BYTE nFlag = bCaption ? CItemExtAttributes::kTextColorSet : CItemExtAttributes::kBackColorSet;
    const bool bSet = block.HasFlag(nFlag);
    const COLORREF crOld = bCaption ? block.GetTextColor() : block.GetBackColor();
    // Nothing changes when an unset colour is cleared or the colour already in force is chosen
    // again. An equal stored colour whose flag is off does not count as in force, so it still gets
    // its flag.
    if ((cr == kColorAutomatic && !bSet) || (bSet && cr == crOld))
    {
        return false;
    }
    if (bCaption)
    {
        block.SetTextColor(cr);
    }
    else
    {
        block.SetBackColor(cr);
    }
    // The flag, not the stored value, tells whether the item has a colour of its own; clearing
    // therefore has to switch it off.
    block.SetFlag(nFlag, cr != kColorAutomatic);
    return true;
}
} // namespace

bool CNotesTreeCtl::RunAttributeCommand(UINT nId)
{
    // The sort ids go on unchanged as the sort order, so SortChildren must know the same numbers,
    // 2551 to 2561.
    if (nId >= static_cast<UINT>(kCmdSortFirst) && nId <= static_cast<UINT>(kCmdSortLast))
    {
        SortSelectedFolders(static_cast<int>(nId));
        return true;
    }
    switch (nId)
    {
    case kCmdBold:
        ChangeSelectedAttributes(
            [](CItemExtAttributes& block)
            {
                // Each item flips its own flag, so a mixed selection swaps: a bold and a plain
                // item become a plain and a bold one.
                block.SetFlag(CItemExtAttributes::kBold, !block.HasFlag(CItemExtAttributes::kBold));
                return true;
            },
            false);
        return true;
    case kCmdReadOnly:
        ToggleReadOnly();
        return true;
    case kCmdReminder:
        EditOwnReminder();
        return true;
    case kCmdPriorityHigh:
    case kCmdPriorityNormal:
    case kCmdPriorityLow:
    case kCmdPriorityIgnore:
    {
        const UINT32 nPriority = PriorityOfCommand(nId);
        ChangeSelectedAttributes([nPriority](CItemExtAttributes& block) { return SetPriority(block, nPriority); },
                                 false);
        return true;
    }
    case kCmdTaskDone:
        ChangeSelectedAttributes(&ToggleTaskDone, true);
        return true;
    case kCmdTaskOff:
        ChangeSelectedAttributes(&ToggleTaskFunction, true);
        return true;
    case kCmdSetPassword:
        EditFolderPassword(kAuthSetFolderPassword);
        return true;
    case kCmdChangePassword:
        EditFolderPassword(kAuthChangeFolderPassword);
        return true;
    case kCmdRemovePassword:
        EditFolderPassword(kAuthRemoveFolderPassword);
        return true;
    default:
        return false;
    }
}

// The shared path of the attribute commands: it collects the selection, lets the change edit each
// block in memory, saves the blocks that were altered and repaints once at the end.
int CNotesTreeCtl::ChangeSelectedAttributes(const std::function<bool(CItemExtAttributes&)>& change, bool bSoundEach)
{
    if (IsRenaming())
    {
        EndRename(false, true);
    }
    CTreeNodeArray nodes;
    GetSelectedNodes(nodes);
    int nChanged = 0;
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        CItemExtAttributes* pBlock = ItemAttributes(nodes[i]);
        if (pBlock == nullptr)
        {
            continue;
        }
        // Played before the change is tried, so an item whose change answers false is heard too.
        if (bSoundEach)
        {
            PlayUISound(L"Select", 0, kSelectSoundIntervalMs);
        }
        if (!change(*pBlock))
        {
            continue;
        }
        // A failed save is logged and the loop goes on. The item still counts, because its block
        // in memory has been altered and the views must follow it.
        if (!SaveItemAttributes(nodes[i]))
        {
            LogPrintf(L"Error: Cannot save the attributes of the item \"%s\".",
                      static_cast<LPCWSTR>(nodes[i]->GetTitle(true)));
        }
        ++nChanged;
    }
    if (GetSafeHwnd() != nullptr)
    {
        Invalidate();
    }
    return nChanged;
}

void CNotesTreeCtl::ToggleReadOnly()
{
    const int nChanged = ChangeSelectedAttributes(
        [](CItemExtAttributes& block)
        {
            block.SetFlag(CItemExtAttributes::kReadOnly, !block.HasFlag(CItemExtAttributes::kReadOnly));
            return true;
        },
        false);
    // The views take the new state once: the editor follows the current
    // note's flag and keeps its text, its changes and its undo history.
    if (nChanged > 0)
    {
        NotifySelectionChanged();
    }
}

void CNotesTreeCtl::SetSelectedColor(COLORREF cr, bool bCaption)
{
    ChangeSelectedAttributes([cr, bCaption](CItemExtAttributes& block) { return SetColor(block, cr, bCaption); },
                             false);
}

void CNotesTreeCtl::SetSelectedIcon(int nIconId)
{
    // An id of 999 or less becomes 0, which stands for no icon; 1000 and above are stored as they
    // are.
    const UINT32 nIcon = nIconId < kFirstUserIconId ? 0 : static_cast<UINT32>(nIconId);
    ChangeSelectedAttributes(
        [nIcon](CItemExtAttributes& block)
        {
            if (block.GetIcon() == nIcon)
            {
                return false;
            }
            block.SetIcon(nIcon);
            return true;
        },
        false);
}

LRESULT CNotesTreeCtl::OnColorChosen(WPARAM wParam, LPARAM lParam)
{
    try
    {
        // Both colour pickers send the same message, so the sender is identified by looking up the
        // caption picker through the context menu and its colour submenu. If a step finds nothing,
        // the colour is taken as the background colour.
        CSMenuItem* pCaption = m_pContextMenu != nullptr ? m_pContextMenu->FindItem(kCmdColorMenu) : nullptr;
        CSMenu* pColors = pCaption != nullptr ? dynamic_cast<CSMenu*>(pCaption->m_pSubMenu) : nullptr;
        CSMenuItem* pPicker = pColors != nullptr ? pColors->FindItem(kCmdCaptionColor) : nullptr;
        // Compared as a CSMenuBase address: with several base classes, a pointer to the same
        // object as another type can have a different value.
        const bool bCaption =
            pPicker != nullptr && reinterpret_cast<LPARAM>(static_cast<CSMenuBase*>(pPicker->m_pSubMenu)) == lParam;
        SetSelectedColor(static_cast<COLORREF>(wParam), bCaption);
    }
    catch (...)
    {
    }
    return 1;
}

LRESULT CNotesTreeCtl::OnIconChosen(WPARAM wParam, LPARAM)
{
    try
    {
        // Going through INT_PTR keeps the sign, so a sender's -1 arrives as -1 and removes the
        // icon.
        SetSelectedIcon(static_cast<int>(static_cast<INT_PTR>(wParam)));
    }
    catch (...)
    {
    }
    return 1;
}

void CNotesTreeCtl::EditOwnReminder()
{
    // A reminder is edited for one item only, so the selection is reduced to the current one
    // before it is read.
    ClearMultiSelection();
    CTreeNode* pNode = GetSelectedNode();
    if (pNode == nullptr || m_pDataCenter == nullptr)
    {
        return;
    }
    if (m_pDataCenter->SetItemAlarm(pNode, this))
    {
        EnsureRowVisible(false);
        if (GetSafeHwnd() != nullptr)
        {
            Invalidate();
        }
    }
}

void CNotesTreeCtl::EditFolderPassword(int nMode)
{
    ClearMultiSelection();
    CTreeNode* pNode = GetSelectedNode();
    // The kind is checked before the cast below; on a note, or without a current item, the command
    // does nothing beyond reducing the selection.
    if (pNode == nullptr || !pNode->IsKind(kTreeKindFolderItem) || m_pDataCenter == nullptr)
    {
        return;
    }
    auto* pFolder = static_cast<CFolderItem*>(pNode);
    // The window handle is tested after the dialog has returned, as && evaluates from left to
    // right. Any result other than acceptance leaves the display as it is.
    if (GetModelDialogs().RunAuthDialog(nMode, *m_pDataCenter, pFolder, this) == CModelDialogs::kAuthAccepted &&
        GetSafeHwnd() != nullptr)
    {
        Invalidate();
    }
}

void CNotesTreeCtl::SortSelectedFolders(int nCommand)
{
    if (IsRenaming())
    {
        EndRename(false, true);
    }
    CTreeNodeArray nodes;
    // The loop runs over this local list, so a reordering of the rows by SortChildren does not
    // disturb it.
    GetSelectedNodes(nodes);
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        // Selected notes are passed over; the command sorts the contents of selected folders, not
        // the level on which the selected items lie.
        if (nodes[i]->IsKind(kTreeKindFolderItem))
        {
            static_cast<CFolderItem*>(nodes[i])->SortChildren(nCommand);
        }
    }
}
