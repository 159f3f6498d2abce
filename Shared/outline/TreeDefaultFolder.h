/*
 * Declares the folder type that fills the factory hooks of CTreeFolderNode, so that adding or
 * loading children below it yields nodes of fixed classes without the base class naming them.
 */
#pragma once

#include "Shared/outline/TreeFolderNode.h"

// The engine's own folder: its children are default folders and in-memory
// rich-text notes.
class CTreeDefaultFolder : public CTreeFolderNode
{
public:
    CTreeDefaultFolder(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id);

    // True for the general folder kind too, so code that asks for any folder accepts this class,
    // while GetKind reports the exact kind.
    bool IsKind(int nKind) const override { return nKind == kTreeKindFolder || nKind == kTreeKindDefaultFolder; }
    int GetKind() const override { return kTreeKindDefaultFolder; }
    // Called by the base class when a child folder is added or read from an archive; the result is
    // a heap object the caller must place in a parent.
    CTreeNode* CreateChildFolder(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id,
                                 bool bMarkForSync) override;
    CTreeNode* CreateChildNote(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id,
                               bool bMarkForSync) override;
};
