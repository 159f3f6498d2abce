// CNotesTreeCtl: the item context menu, its states and the attribute icon clicks.
#include "NotesTreeCtl.h"

#include "Shared/controls/SColorMenu.h"
#include "Shared/controls/SIconMenu.h"
#include "Shared/controls/SMenu.h"
#include "Shared/core/Logger.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/outline/TreeFolderNode.h"
#include "app/model/DataCenter.h"
#include "app/model/ItemExtAttributes.h"

namespace
{
// Menu icon strip indexes.
const int kIconCut = 1;
const int kIconCopy = 2;
const int kIconPaste = 3;
const int kIconNewFolder = 14;
const int kIconNewNote = 15;
const int kIconDelete = 16;
const int kIconRename = 17;
const int kIconPassword = 27;
const int kIconProperties = 29;
const int kIconTask = 40;
const int kIconReminder = 41;
const int kIconSort = 45;

// Pairs the text key of a sort entry with its command id.
struct SortEntry
{
    LPCWSTR key;
    int id;
};

// The order here is the order in the menu. An entry whose id IsCommandBuilt does not accept is
// shown disabled.
const SortEntry kSortEntries[] = {
    {L"MENU_ITEM_SORT_BY_NAME", 2551},       {L"MENU_ITEM_SORT_BY_PRIORITY", 2552},
    {L"MENU_ITEM_SORT_BY_COMPLETION", 2553}, {L"MENU_ITEM_SORT_BY_SIZE", 2554},
    {L"MENU_ITEM_SORT_BY_CREAT_DATE", 2555}, {L"MENU_ITEM_SORT_BY_MODIF_DATE", 2556},
    {L"MENU_ITEM_SORT_BY_ALARM_DATE", 2557}, {L"MENU_ITEM_SORT_BY_TYPE", 2558},
    {L"MENU_ITEM_SORT_BY_ICON", 2559},       {L"MENU_ITEM_SORT_BY_COLOR", 2560},
};

// The item with the id in the menu or any of its sub-menus.
CSMenuItem* FindItemDeep(CSMenu* pMenu, int nId)
{
    // Null ends the recursion: the cast below gives it for items without a sub-menu and for
    // sub-menus that are not a CSMenu.
    if (pMenu == nullptr)
    {
        return nullptr;
    }
    // An item on this level is found before one with the same id further down.
    if (CSMenuItem* pItem = pMenu->FindItem(nId))
    {
        return pItem;
    }
    for (int i = 0; i < pMenu->GetItemCount(); ++i)
    {
        if (CSMenuItem* pFound = FindItemDeep(dynamic_cast<CSMenu*>(pMenu->GetItem(i)->m_pSubMenu), nId))
        {
            return pFound;
        }
    }
    return nullptr;
}

// An id that is not in the menu is ignored, so callers need not know which optional entries were
// built.
void EnableDeep(CSMenu* pMenu, int nId, bool bEnable)
{
    if (CSMenuItem* pItem = FindItemDeep(pMenu, nId))
    {
        pItem->m_bEnabled = bEnable ? TRUE : FALSE;
    }
}

void CheckDeep(CSMenu* pMenu, int nId, bool bCheck)
{
    if (CSMenuItem* pItem = FindItemDeep(pMenu, nId))
    {
        pItem->m_bChecked = bCheck;
    }
}

// Null if the item is missing, has no sub-menu, or has one of another type.
template <typename T> T* SubMenuOf(CSMenu* pMenu, int nId)
{
    CSMenuItem* pItem = FindItemDeep(pMenu, nId);
    return pItem != nullptr ? dynamic_cast<T*>(pItem->m_pSubMenu) : nullptr;
}

// Every item id of the menu and its sub-menus.
void CollectIds(CSMenu* pMenu, std::vector<int>& ids)
{
    for (int i = 0; pMenu != nullptr && i < pMenu->GetItemCount(); ++i)
    {
        CSMenuItem* pItem = pMenu->GetItem(i);
        // Separators are left out, as they are no commands. An item that opens a sub-menu is
        // listed itself, ahead of the items inside.
        if (!pItem->IsSeparator())
        {
            ids.push_back(pItem->m_nId);
        }
        CollectIds(dynamic_cast<CSMenu*>(pItem->m_pSubMenu), ids);
    }
}
} // namespace

// The count may be 0 or 1, so a current folder without any multiple selection qualifies as well.
bool CNotesTreeCtl::IsSingleFolder()
{
    CTreeNode* pNode = GetSelectedNode();
    return pNode != nullptr && pNode->IsFolder() && GetSelectedCount() <= 1;
}

bool CNotesTreeCtl::CanEmptyRecycleBin()
{
    if (!IsSingleFolder() || m_pDataCenter == nullptr)
    {
        return false;
    }
    CFolderItem* pBin = m_pDataCenter->GetRecycleBin(false);
    // The bin itself must be the current node and must hold something. The menu uses this to offer
    // the command, and EmptyRecycleBin asks again before it acts.
    return pBin != nullptr && GetSelectedNode() == pBin && pBin->GetChildCount(false) > 0;
}

bool CNotesTreeCtl::CanPasteClipboard()
{
    const UINT nTree = GetTreeDataClipboardFormat(false);
    const UINT nTree100 = GetTreeDataClipboardFormat(true);
    // Asking for a format does not open the clipboard, so this works while another program holds
    // it.
    return (nTree != 0 && ::IsClipboardFormatAvailable(nTree)) ||
           (nTree100 != 0 && ::IsClipboardFormatAvailable(nTree100)) || ::IsClipboardFormatAvailable(CF_UNICODETEXT);
}

void CNotesTreeCtl::CloseContextMenu()
{
    if (m_pContextMenu != nullptr && m_pContextMenu->IsOpen())
    {
        m_pContextMenu->Close(false, nullptr);
    }
}

// Builds the menu anew for the current selection, because the entries for sorting, passwords and
// the recycle bin depend on it. Pointers into the old menu are invalid afterwards. States and
// check marks are set by UpdateContextMenu.
void CNotesTreeCtl::BuildContextMenu()
{
    if (m_pContextMenu != nullptr)
    {
        // The old menu is closed, then taken out of m_owned, then deleted. Left in the list, it
        // would be a dangling pointer there.
        CloseContextMenu();
        m_owned.Remove(m_pContextMenu);
        delete m_pContextMenu;
        m_pContextMenu = nullptr;
    }
    m_pContextMenu = new CSMenu(nullptr, nullptr, nullptr, false, false);
    m_owned.Add(m_pContextMenu);
    // Without a window of the control the menu gets its items but no window, and PopupMenuAt then
    // does nothing.
    if (GetSafeHwnd() != nullptr)
    {
        m_pContextMenu->Create(this);
    }
    CSMenu* pMenu = m_pContextMenu;
    const bool bSingleFolder = IsSingleFolder();

    pMenu->AppendIconSubMenu(Text(L"MENU_ITEM_ICON"), kCmdIconMenu);
    CSMenu* pColors = pMenu->AppendSubMenu(Text(L"MENU_ITEM_COLOR"), kCmdColorMenu);
    pColors->AppendColorSubMenu(Text(L"MENU_ITEM_COLOR_CAPTION"), kCmdCaptionColor);
    pColors->AppendColorSubMenu(Text(L"MENU_ITEM_COLOR_BACKGROUND"), kCmdBackColor);
    CSMenu* pTask = pMenu->AppendSubMenu(Text(L"MENU_ITEM_TASK"), kCmdTaskMenu, kIconTask);
    pTask->AppendItem(Text(L"MENU_ITEM_TASK_CHECKED"), kCmdTaskDone);
    pTask->AppendSeparator();
    pTask->AppendItem(Text(L"MENU_ITEM_TASK_DISABLE_TASK_FUNCTIONALITY"), kCmdTaskOff);
    AppendPropertiesMenu(pMenu, bSingleFolder);

    pMenu->AppendSeparator();
    pMenu->AppendItem(Text(L"MENU_EDIT_CUT"), kCmdCut, kIconCut);
    pMenu->AppendItem(Text(L"MENU_EDIT_COPY"), kCmdCopy, kIconCopy);
    pMenu->AppendItem(Text(L"MENU_EDIT_PASTE"), kCmdPaste, kIconPaste);
    pMenu->AppendItem(Text(L"MENU_EDIT_DELETE"), kCmdDelete, kIconDelete);
    if (CanEmptyRecycleBin())
    {
        CString strText = Text(L"MENU_TREE_EMPTY_RECYCLE_BIN");
        if (strText.Find(L"^folderName") < 0)
        {
            LogPrintf(L"Error: Cannot find ^folderName tag in the MENU_TREE_EMPTY_RECYCLE_BIN string resource.");
        }
        // With the text "Empty ^folderName" and a bin titled "Trash" the entry reads "Empty
        // Trash". A text without the tag is logged and used as it stands.
        strText.Replace(L"^folderName", GetSelectedNode()->GetTitle(true));
        pMenu->AppendItem(strText, kCmdEmptyRecycleBin, kIconDelete);
    }

    pMenu->AppendSeparator();
    pMenu->AppendItem(Text(L"MENU_EDIT_RENAME"), kCmdRename, kIconRename);
    // Sorting works on one folder. For other selections the entry is absent, and the later calls
    // for its id find nothing.
    if (bSingleFolder)
    {
        AppendSortMenu(pMenu);
    }

    pMenu->AppendSeparator();
    pMenu->AppendItem(Text(L"MENU_NEW_FOLDER"), kCmdNewFolder, kIconNewFolder);
    pMenu->AppendItem(Text(L"MENU_NEW_NOTE"), kCmdNewNote, kIconNewNote);
}

// bSingleFolder must be the result of IsSingleFolder() for the present selection, because the cast
// to a folder below depends on it.
void CNotesTreeCtl::AppendPropertiesMenu(CSMenu* pMenu, bool bSingleFolder)
{
    CSMenu* pProps = pMenu->AppendSubMenu(Text(L"MENU_EDIT_ITEM_PROPERTIES"), kCmdPropertiesMenu, kIconProperties);
    pProps->AppendItem(Text(L"EDITCTL_BOLD_FONT"), kCmdBold);
    CSMenu* pPriority = pProps->AppendSubMenu(Text(L"MENU_ITEM_PRIORITY"), kCmdPriorityMenu);
    pPriority->AppendItem(Text(L"MENU_ITEM_PRIORITY_HIGH"), kCmdPriorityHigh);
    pPriority->AppendItem(Text(L"MENU_ITEM_PRIORITY_NORMAL"), kCmdPriorityNormal);
    pPriority->AppendItem(Text(L"MENU_ITEM_PRIORITY_LOW"), kCmdPriorityLow);
    pPriority->AppendItem(Text(L"MENU_ITEM_PRIORITY_IGNORE"), kCmdPriorityIgnore);
    pProps->AppendItem(Text(L"MENU_ITEM_READ_ONLY"), kCmdReadOnly);
    pProps->AppendItem(Text(L"MENU_ITEM_ALARM"), kCmdReminder, kIconReminder);
    if (bSingleFolder)
    {
        CTreeNode* pNode = GetSelectedNode();
        auto* pFolder = static_cast<CTreeFolderNode*>(pNode);
        // A folder with a password can have it changed or removed; one without can only have it
        // set.
        if (pFolder->HasPassword(nullptr))
        {
            pProps->AppendSeparator();
            pProps->AppendItem(Text(L"FILEPROPSDLG_CHANGEPWD_BTN"), kCmdChangePassword, kIconPassword);
            pProps->AppendItem(Text(L"FILEPROPSDLG_DISABLEPWD_BTN"), kCmdRemovePassword, kIconPassword);
        }
        else
        {
            pProps->AppendItem(Text(L"FILEPROPSDLG_SETPWD_BTN"), kCmdSetPassword, kIconPassword);
        }
    }
    pProps->AppendSeparator();
    pProps->AppendItem(Text(L"MENU_EDIT_ITEM_INFO"), kCmdItemProperties);
}

void CNotesTreeCtl::AppendSortMenu(CSMenu* pMenu)
{
    CSMenu* pSort = pMenu->AppendSubMenu(Text(L"MENU_ITEM_SORT_FOLDER_BY"), kCmdSortMenu, kIconSort);
    for (const SortEntry& entry : kSortEntries)
    {
        pSort->AppendItem(Text(entry.key), entry.id);
    }
    // The separator sets the last entry apart from the sort keys above.
    pSort->AppendSeparator();
    pSort->AppendItem(Text(L"MENU_ITEM_SORT_BY_INV_SORT_ORDER"), kCmdSortLast);
}

// Sets the states of a freshly built menu in two passes: first by selection and clipboard, then by
// whether a command is available. The second pass only disables, so it must stay last, or the
// first would switch entries on again.
void CNotesTreeCtl::UpdateContextMenu()
{
    CSMenu* pMenu = m_pContextMenu;
    if (pMenu == nullptr)
    {
        return;
    }
    CTreeNode* pNode = GetSelectedNode();
    const bool bCurrent = pNode != nullptr;
    CTreeNodeArray selected;
    GetSelectedNodes(selected);
    bool bAnyFolder = false;
    for (INT_PTR i = 0; i < selected.GetSize(); ++i)
    {
        // The whole selection is looked at here, while the check marks below follow the current
        // node alone.
        bAnyFolder = bAnyFolder || selected[i]->IsFolder();
    }
    EnableDeep(pMenu, kCmdCut, bCurrent);
    EnableDeep(pMenu, kCmdCopy, bCurrent);
    EnableDeep(pMenu, kCmdDelete, bCurrent);
    EnableDeep(pMenu, kCmdPropertiesMenu, bCurrent);
    EnableDeep(pMenu, kCmdPaste, CanPasteClipboard());
    EnableDeep(pMenu, kCmdSortMenu, bCurrent && bAnyFolder);
    if (bCurrent)
    {
        UpdateAttributeChecks(pNode);
    }
    // Commands whose handlers come later stay disabled.
    std::vector<int> ids;
    CollectIds(pMenu, ids);
    for (int nId : ids)
    {
        // The ids come from this same menu, so the item is always found.
        const bool bSubMenu = FindItemDeep(pMenu, nId)->m_pSubMenu != nullptr;
        const bool bPicker = nId == kCmdIconMenu || nId == kCmdCaptionColor || nId == kCmdBackColor;
        // A sub-menu that merely groups items has no command of its own and is left as it is. The
        // icon and the two colour pickers are commands despite their sub-menus, so they are tested
        // like plain items.
        if ((!bSubMenu || bPicker) && !IsCommandBuilt(nId))
        {
            EnableDeep(pMenu, nId, false);
        }
    }
}

// Shows the attributes of one node, the current one, even if more are selected. pNode must not be
// null.
void CNotesTreeCtl::UpdateAttributeChecks(CTreeNode* pNode)
{
    CSMenu* pMenu = m_pContextMenu;
    const bool bItem = pNode->IsKind(kTreeKindFolderItem) || pNode->IsKind(kTreeKindNoteItem);
    // The cast holds only for folder and note items. Other nodes, and items without an attribute
    // block, go on with null and show as having nothing set.
    auto* pBlock = bItem ? static_cast<CItemExtAttributes*>(pNode->GetExtAttributes(false)) : nullptr;
    const UINT32 nIcon = pBlock != nullptr ? pBlock->GetIcon() : 0;
    if (auto* pIcons = SubMenuOf<CSIconMenu>(pMenu, kCmdIconMenu))
    {
        // An icon id below the first user icon selects nothing in the picker, which is passed as
        // -1.
        const int nSelected = nIcon >= static_cast<UINT32>(kFirstUserIconId) ? static_cast<int>(nIcon) : -1;
        pIcons->SetIcons(nSelected, kFirstUserIconId, kFirstUserIconImage, kUserIconCount, true);
    }
    // Tests for null first, so a true result also means that pBlock can be used.
    const auto has = [pBlock](BYTE nFlag) { return pBlock != nullptr && pBlock->HasFlag(nFlag); };
    CheckDeep(pMenu, kCmdBold, has(CItemExtAttributes::kBold));
    // Read-only can be set for notes only; for a folder the entry is disabled.
    EnableDeep(pMenu, kCmdReadOnly, pNode->IsNote());
    CheckDeep(pMenu, kCmdReadOnly, has(CItemExtAttributes::kReadOnly));
    CheckDeep(pMenu, kCmdReminder, has(CItemExtAttributes::kOwnAlarm));
    const UINT32 nPriority = pBlock != nullptr ? pBlock->GetPriority() : 0xFFFFFFFF;
    CheckDeep(pMenu, kCmdPriorityHigh, nPriority == CItemExtAttributes::kPriorityHigh);
    CheckDeep(pMenu, kCmdPriorityNormal, nPriority == CItemExtAttributes::kPriorityNormal);
    CheckDeep(pMenu, kCmdPriorityLow, nPriority == CItemExtAttributes::kPriorityLow);
    CheckDeep(pMenu, kCmdPriorityIgnore, nPriority == CItemExtAttributes::kPriorityIgnore);
    const bool bTask = pBlock != nullptr && pBlock->IsTask();
    // Done is checked at exactly 100 percent, so a task at 99 is still open. The next entry is
    // checked for an item that is no task.
    CheckDeep(pMenu, kCmdTaskDone, bTask && pBlock->GetTaskPercent() == 100);
    CheckDeep(pMenu, kCmdTaskOff, !bTask);
    if (auto* pCaption = SubMenuOf<CSColorMenu>(pMenu, kCmdCaptionColor))
    {
        // pBlock is read only if the flag is set, which implies that it is not null. Without a
        // colour of its own the item shows as automatic.
        pCaption->SetSelectedColor(has(CItemExtAttributes::kTextColorSet) ? pBlock->GetTextColor() : kColorAutomatic);
    }
    if (auto* pBack = SubMenuOf<CSColorMenu>(pMenu, kCmdBackColor))
    {
        pBack->SetSelectedColor(has(CItemExtAttributes::kBackColorSet) ? pBlock->GetBackColor() : kColorAutomatic);
    }
}

// The point is in client coordinates. Without a current node or a window no menu is built.
void CNotesTreeCtl::ShowContextMenuAt(CPoint point)
{
    if (GetSelectedNode() == nullptr || GetSafeHwnd() == nullptr)
    {
        return;
    }
    POINT screen = {point.x, point.y};
    ClientToScreen(&screen);
    BuildContextMenu();
    // Must follow the building, as new items do not yet carry the states of the selection.
    UpdateContextMenu();
    // The anchor is a rectangle without size, so the menu opens at the point itself.
    PopupMenuAt(RECT{screen.x, screen.y, screen.x, screen.y});
}

void CNotesTreeCtl::PopupMenuAt(const RECT& anchor)
{
    if (m_pContextMenu != nullptr && m_pContextMenu->GetSafeHwnd() != nullptr)
    {
        m_pContextMenu->Popup(anchor, MenuPlacementBelow, false);
    }
}

void CNotesTreeCtl::OpenContextMenuForCurrentRow()
{
    const int nRow = GetCurrentRow();
    // Used when there is no current row: a spot just inside the top left corner.
    CPoint point(3, 3);
    if (nRow >= 0)
    {
        // Scrolling moves the row, so it comes before the title's position is read. The immediate
        // redraw puts the row on screen before the menu opens beside it.
        EnsureRowVisible(false);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const RECT title = GetTitleRect(nRow);
        point = CPoint(title.left, title.bottom);
    }
    ShowContextMenuAt(point);
}

// Opens just the sort menu, below the title of the folder it applies to. With a note selected that
// is its parent, with nothing selected the root.
void CNotesTreeCtl::OpenSortMenuByKey()
{
    if (IsRenaming())
    {
        EndRename(false, true);
    }
    CTreeNode* pNode = GetSelectedNode();
    if (pNode == nullptr)
    {
        pNode = GetRoot();
    }
    else if (pNode->IsNote())
    {
        pNode = pNode->GetParent();
    }
    // The folder must be selected before the menu is built, because BuildContextMenu adds the sort
    // entry only for a single current folder.
    if (pNode == nullptr || !SelectNode(pNode, true, true))
    {
        return;
    }
    EnsureRowVisible(false);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    BuildContextMenu();
    UpdateContextMenu();
    CSMenuBase* pSort = m_pContextMenu->GetSubMenu(kCmdSortMenu);
    if (pSort == nullptr || pSort->GetSafeHwnd() == nullptr)
    {
        return;
    }
    RECT title = GetTitleRect(GetCurrentRow());
    // The whole rectangle is converted, not just a corner, so the menu can be placed below the
    // title.
    ClientToScreen(&title);
    pSort->Popup(title, MenuPlacementBelow, false);
}

// Opens one sub-menu of the built context menu by itself, at a client point. Nothing happens if it
// is missing or has no window.
void CNotesTreeCtl::OpenSubMenuAt(int nId, CPoint point)
{
    CSMenuBase* pSub = m_pContextMenu != nullptr ? m_pContextMenu->GetSubMenu(nId) : nullptr;
    if (pSub == nullptr)
    {
        // The first search asks the context menu itself; this one goes down the levels and finds,
        // for example, the priority menu inside the properties menu. It also copes with a null
        // menu.
        pSub = SubMenuOf<CSMenuBase>(m_pContextMenu, nId);
    }
    if (pSub == nullptr || pSub->GetSafeHwnd() == nullptr)
    {
        return;
    }
    POINT screen = {point.x, point.y};
    ClientToScreen(&screen);
    pSub->Popup(RECT{screen.x, screen.y, screen.x, screen.y}, MenuPlacementBelow, false);
}

bool CNotesTreeCtl::OnIconClicked(int, int nIcon, CPoint point, bool bLeftButton)
{
    try
    {
        // The menu is brought up to date for either button, since the sub-menus opened below are
        // part of it. Another button than the left then returns false.
        BuildContextMenu();
        UpdateContextMenu();
        if (!bLeftButton)
        {
            return false;
        }
        if (nIcon == 5 || nIcon == 6)
        {
            // These icons act at once, through the same command as the menu entry, without opening
            // a menu.
            return RunCommand(kCmdTaskDone);
        }
        if (nIcon == 7)
        {
            return RunCommand(kCmdReminder);
        }
        // Icon 10 opens the priority menu and icon 13 the icon picker. Icon 12 lies in no range,
        // gives 0 and ends as not handled.
        const int nMenu = nIcon == 8                   ? kCmdPropertiesMenu
                          : nIcon >= 9 && nIcon <= 11  ? kCmdPriorityMenu
                          : nIcon >= 13 && nIcon <= 71 ? kCmdIconMenu
                                                       : 0;
        if (nMenu != 0)
        {
            OpenSubMenuAt(nMenu, point);
            return true;
        }
    }
    catch (...)
    {
    }
    // Reached for icons without an action and after an exception: the click counts as not handled.
    return false;
}
