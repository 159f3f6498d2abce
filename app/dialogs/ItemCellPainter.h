#pragma once

#include <windows.h>

#include <functional>

class CDC;
class CSkin;
class CTreeNode;

// A list cell that shows a tree item: its tree icon and its attribute icons
// from the cell's leading edge (the right one when mirrored), then the text
// in the room left. Used by the lists that name items found or due.
class CItemCellPainter
{
public:
    // nLeftOutIcon: an attribute icon not drawn (-1: none); drawText gets
    // the text's rectangle (not called when no room is left).
    static void Draw(CSkin& skin, CTreeNode* pNode, const RECT& rect, CDC* pDC, bool bMirrored, int nLeftOutIcon,
                     const std::function<void(const RECT&)>& drawText);

    // The tree icon: a folder with children, an empty folder, a note.
    static int TreeIconOf(CTreeNode* pNode);
};
