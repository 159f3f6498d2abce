/*
 * Builds the context menu of the folder view from constant tables, one for each situation and two
 * for a folder. BuildListContextMenu creates the menu, picks the tables by kind and has
 * AppendEntries turn their rows into items and separators. The folder menu is split into a head
 * and a tail so that the entry for emptying the recycle bin can go between them. Nothing is kept
 * between calls, and the commands go to the owner by id.
 */
#include "app/mainwnd/ListContextMenu.h"

#include "Shared/controls/SMenu.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/outline/TreeFolderNode.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"

namespace
{
struct MenuEntry
{
    LPCWSTR pszKey; // null: separator
    int nId;
    int nImage;
};

const MenuEntry kNoteItems[] = {
    {L"MENU_NOTE_OPEN", 2450, -1},      {nullptr, 0, 0},
    {L"MENU_EDIT_CUT", 2020, 1},        {L"MENU_EDIT_COPY", 2021, 2},
    {L"MENU_EDIT_PASTE", 2022, 3},      {L"MENU_EDIT_DELETE", 2024, 16},
    {nullptr, 0, 0},                    {L"MENU_FILE_PRINT", 1080, 20},
    {L"MENU_FILE_EXPORT", 1053, 31},    {L"MENU_EDIT_ITEM_INFO", 2031, 29},
};
// Opening a folder uses the same id as opening a note, so the receiver has to tell them apart by
// what is selected.
const MenuEntry kFolderHead[] = {
    {L"MENU_FOLDER_OPEN", 2450, -1}, {nullptr, 0, 0},           {L"MENU_EDIT_CUT", 2020, 1},
    {L"MENU_EDIT_COPY", 2021, 2},    {L"MENU_EDIT_PASTE", 2022, 3}, {L"MENU_EDIT_DELETE", 2024, 16},
};
const MenuEntry kFolderTail[] = {
    {nullptr, 0, 0},
    {L"MENU_FILE_PRINT", 1080, 20},
    {L"MENU_EDIT_ITEM_INFO", 2031, 29},
};
const MenuEntry kMixedItems[] = {
    {L"MENU_EDIT_CUT", 2020, 1},     {L"MENU_EDIT_COPY", 2021, 2}, {L"MENU_EDIT_PASTE", 2022, 3},
    {L"MENU_EDIT_DELETE", 2024, 16}, {nullptr, 0, 0},              {L"MENU_FILE_PRINT", 1080, 20},
};
const MenuEntry kEmptyAreaItems[] = {
    {L"MENU_EDIT_PASTE", 2022, 3},
    {nullptr, 0, 0},
    {L"MENU_NEW_FOLDER", 2482, -1},
    {L"MENU_NEW_NOTE", 2481, -1},
};
const int kEmptyRecycleBin = 2026;

// Without a language object the key itself becomes the text, so the menu still works.
CString Text(CLanguage* pLanguage, LPCWSTR pszKey)
{
    return pLanguage != nullptr ? CString(pLanguage->GetString(pszKey)) : CString(pszKey);
}

// Takes the table by reference to have its length deduced, so rows can be added without keeping a
// count.
template <size_t N> void AppendEntries(CSMenu* pMenu, CLanguage* pLanguage, const MenuEntry (&entries)[N])
{
    for (const MenuEntry& entry : entries)
    {
        if (entry.pszKey == nullptr)
        {
            pMenu->AppendSeparator();
        }
        else
        {
            pMenu->AppendItem(Text(pLanguage, entry.pszKey), entry.nId, entry.nImage);
        }
    }
}

// The data file's recycle bin as its model marks it, holding something.
bool IsFilledRecycleBin(CTreeNode* pItem)
{
    // The kind must be tested before the cast below, which does no check of its own.
    if (pItem == nullptr || !pItem->IsKind(kTreeKindFolderItem))
    {
        return false;
    }
    auto* pFolder = static_cast<CFolderItem*>(pItem);
    CDataCenter* pDataCenter = pFolder->GetDataCenter();
    return pDataCenter != nullptr && pDataCenter->GetRecycleBin(false) == pFolder && pFolder->GetChildCount(false) > 0;
}

// Needs a non-null pItem. BuildListContextMenu ensures this by calling IsFilledRecycleBin first,
// which rejects null.
void AppendEmptyRecycleBin(CSMenu* pMenu, CLanguage* pLanguage, CTreeNode* pItem)
{
    CString strText = Text(pLanguage, L"MENU_TREE_EMPTY_RECYCLE_BIN");
    // A translation without the tag is logged but still used; the replacement then changes nothing
    // and the entry appears without the folder's name.
    if (strText.Find(L"^folderName") < 0)
    {
        LogPrintf(L"Error: Cannot find ^folderName tag in the MENU_TREE_EMPTY_RECYCLE_BIN string resource.");
    }
    strText.Replace(L"^folderName", pItem->GetTitle(true));
    pMenu->AppendItem(strText, kEmptyRecycleBin, 16);
}
} // namespace

void BuildListContextMenu(CSMenu*& pOut, int nKind, CWnd* pOwner, CLanguage* pLanguage, CTreeNode* pItem)
{
    pOut = new CSMenu(nullptr, nullptr, nullptr, false, false);
    pOut->Create(pOwner);
    switch (nKind)
    {
    case kListMenuNotes:
        AppendEntries(pOut, pLanguage, kNoteItems);
        break;
    case kListMenuFolder:
        AppendEntries(pOut, pLanguage, kFolderHead);
        if (IsFilledRecycleBin(pItem))
        {
            AppendEmptyRecycleBin(pOut, pLanguage, pItem);
        }
        AppendEntries(pOut, pLanguage, kFolderTail);
        break;
    case kListMenuMixed:
        AppendEntries(pOut, pLanguage, kMixedItems);
        break;
    // Takes kListMenuEmptyArea and any unknown kind, so the menu is never left without entries.
    default:
        AppendEntries(pOut, pLanguage, kEmptyAreaItems);
        break;
    }
}
