#pragma once

#include "Shared/core/RecordId.h"

#include <vector>

class CTreeFolderNode;
class CTreeNode;

// Tree walks with explicit stacks: a tree may be far deeper than the
// call stack allows.

// A displayed node and its depth (1 for a node without parent).
struct TreeWalkRow
{
    CTreeNode* node;
    int depth;
};

// The rows of the view in pre-order: a folder's children only when it is
// expanded in the mode; in the filtered mode only nodes whose visible flag
// is set. The root is a row with bIncludeSelf.
void CollectTreeRows(CTreeFolderNode* pRoot, int nMode, bool bIncludeSelf, std::vector<TreeWalkRow>& rows);
// The node with the id under the root (the root itself with bTestSelf); null
// for the zero id or when there is none.
CTreeNode* FindTreeNodeById(CTreeFolderNode* pRoot, const CRecordId& id, bool bTestSelf);
// Depth counted by the parent chain (1 for a node without parent).
int TreeNodeDepth(const CTreeNode* pNode);
