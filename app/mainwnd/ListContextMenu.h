#pragma once

class CLanguage;
class CSMenu;
class CTreeNode;
class CWnd;

// Kinds of the folder view's context menu.
enum ListContextMenuKind
{
    kListMenuNotes = 0,
    kListMenuFolder = 1,
    kListMenuMixed = 2,
    kListMenuEmptyArea = 3
};

// Builds the folder view's card menu into a new menu created for the owner,
// which shows it and receives its commands; the owner deletes it. pItem is
// the single selected folder of kind 1 (may be null): it adds "empty recycle
// bin" when it is the data file's recycle bin and holds anything.
void BuildListContextMenu(CSMenu*& pOut, int nKind, CWnd* pOwner, CLanguage* pLanguage, CTreeNode* pItem);
