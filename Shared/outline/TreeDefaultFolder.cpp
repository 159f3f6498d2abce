/*
 * Supplies the concrete child types for a folder tree: the base class decides when a child is made
 * and where it goes, and the two factory methods here decide its class.
 */
#include "TreeDefaultFolder.h"

#include "Shared/outline/TreeRichTextNote.h"

CTreeDefaultFolder::CTreeDefaultFolder(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id)
    : CTreeFolderNode(pParent, bNotify, id)
{
}

// The new folder knows its parent but is not yet among the parent's children; the caller has to
// insert it and thereby hand over ownership. The sync flag is ignored.
CTreeNode* CTreeDefaultFolder::CreateChildFolder(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id, bool)
{
    return new CTreeDefaultFolder(pParent, bNotify, id);
}

CTreeNode* CTreeDefaultFolder::CreateChildNote(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id, bool)
{
    return new CTreeRichTextNote(pParent, bNotify, id);
}
