/*
 * Lists the displayed nodes of a tree in pre-order and finds a node by its id, both depth-first.
 * The two walks share one scheme: a stack of frames, each a folder and the index of its next
 * child, where the top frame yields one child per turn and is popped when its children run out.
 * Nodes are handed out as plain pointers into the tree, so they hold only while it keeps its
 * structure.
 */
#include "TreeWalk.h"

#include "Shared/outline/TreeFolderNode.h"

namespace
{
struct Frame
{
    CTreeFolderNode* folder;
    INT_PTR next;
    int depth; // of the folder's children
};

bool IsRowOf(CTreeNode* pNode, int nMode)
{
    return nMode == kTreeViewFull || pNode->IsVisible();
}
} // namespace

int TreeNodeDepth(const CTreeNode* pNode)
{
    int nDepth = 0;
    for (const CTreeNode* p = pNode; p != nullptr; p = p->GetParent())
    {
        ++nDepth;
    }
    return nDepth;
}

void CollectTreeRows(CTreeFolderNode* pRoot, int nMode, bool bIncludeSelf, std::vector<TreeWalkRow>& rows)
{
    if (pRoot == nullptr)
    {
        return;
    }
    // A root without parent has depth 1, so its children get 2 and theirs 3, even when the root
    // itself is no row.
    const int nRootDepth = TreeNodeDepth(pRoot);
    if (bIncludeSelf && IsRowOf(pRoot, nMode))
    {
        rows.push_back(TreeWalkRow{pRoot, nRootDepth});
    }
    if (!pRoot->IsExpanded(nMode))
    {
        return;
    }
    std::vector<Frame> stack;
    stack.push_back(Frame{pRoot, 0, nRootDepth + 1});
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next >= top.folder->GetChildren().GetSize())
        {
            stack.pop_back();
            continue;
        }
        // The index moves on before a push can move the frames, so the folder resumes at its next
        // child after the subfolder.
        CTreeNode* pChild = top.folder->GetChildren()[top.next++];
        const int nDepth = top.depth;
        if (IsRowOf(pChild, nMode))
        {
            rows.push_back(TreeWalkRow{pChild, nDepth});
        }
        // A folder that is no row is still entered when expanded, so visible nodes below a hidden
        // one are listed.
        if (pChild->IsFolder())
        {
            CTreeFolderNode* pFolder = static_cast<CTreeFolderNode*>(pChild);
            if (pFolder->IsExpanded(nMode) && pFolder->GetChildren().GetSize() > 0)
            {
                stack.push_back(Frame{pFolder, 0, nDepth + 1}); // invalidates top
            }
        }
    }
}

CTreeNode* FindTreeNodeById(CTreeFolderNode* pRoot, const CRecordId& id, bool bTestSelf)
{
    if (pRoot == nullptr || id.IsZero())
    {
        return nullptr;
    }
    if (bTestSelf && pRoot->GetId() == id)
    {
        return pRoot;
    }
    // Collapsed and hidden folders are searched too; the depth field is unused here.
    std::vector<Frame> stack;
    stack.push_back(Frame{pRoot, 0, 0});
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next >= top.folder->GetChildren().GetSize())
        {
            stack.pop_back();
            continue;
        }
        CTreeNode* pChild = top.folder->GetChildren()[top.next++];
        if (pChild->GetId() == id)
        {
            return pChild;
        }
        if (pChild->IsFolder())
        {
            stack.push_back(Frame{static_cast<CTreeFolderNode*>(pChild), 0, 0});
        }
    }
    return nullptr;
}
