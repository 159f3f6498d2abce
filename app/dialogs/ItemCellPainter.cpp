/*
 * Paints one list cell for a tree node: icons run from the leading edge inwards, and the width
 * that remains goes to a callback that draws the text. Draw gathers the icon indexes first, with
 * the one from TreeIconOf in front, because their number decides where the text starts.
 */
#include "app/dialogs/ItemCellPainter.h"

#include "Shared/framework/CDC.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/themes/Skin.h"

#include <algorithm>
#include <vector>

namespace
{
const int kIconLeft = 2;
const int kIconTop = 1;
const int kTextGap = 5;
const int kFolderIcon = 0;
const int kEmptyFolderIcon = 2;
const int kNoteIcon = 4;
} // namespace

int CItemCellPainter::TreeIconOf(CTreeNode* pNode)
{
    if (!pNode->IsFolder())
    {
        return kNoteIcon;
    }
    return static_cast<CTreeFolderNode*>(pNode)->GetChildren().GetSize() > 0 ? kFolderIcon : kEmptyFolderIcon;
}

void CItemCellPainter::Draw(CSkin& skin, CTreeNode* pNode, const RECT& rect, CDC* pDC, bool bMirrored,
                            int nLeftOutIcon, const std::function<void(const RECT&)>& drawText)
{
    std::vector<int> icons{TreeIconOf(pNode)};
    const int nCount = std::max(0, pNode->GetIconCount());
    for (int k = 0; k < nCount; ++k)
    {
        const int nIcon = pNode->GetIcon(k);
        if (nIcon != nLeftOutIcon)
        {
            icons.push_back(nIcon);
        }
    }
    const int nWidth = skin.GetTreeIconSize().cx;
    const int y = rect.top + kIconTop;
    for (size_t i = 0; i < icons.size(); ++i)
    {
        // With 16-pixel icons in a cell from 0 to 200, the second icon has offset 2 + 16 = 18, so
        // x is 18, or 200 - 18 - 16 = 166 when mirrored. Two icons start the text 39 pixels in.
        const int nOffset = kIconLeft + static_cast<int>(i) * nWidth;
        const int x = bMirrored ? rect.right - nOffset - nWidth : rect.left + nOffset;
        skin.DrawTreeIcon(pDC, POINT{x, y}, icons[i]);
    }
    const int nIconsWidth = kIconLeft + static_cast<int>(icons.size()) * nWidth + kTextGap;
    RECT text = rect;
    if (bMirrored)
    {
        text.right -= nIconsWidth;
    }
    else
    {
        text.left += nIconsWidth;
    }
    if (text.left < text.right)
    {
        drawText(text);
    }
}
