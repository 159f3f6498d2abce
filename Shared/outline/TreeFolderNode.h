#pragma once

#include "Shared/outline/TreeNode.h"

#include <memory>

class CRichTextDocument;
class CTreeBodyMatcher;
class CTreeNoteNode;
class CWnd;

// A node with ordered children, which it owns. Two expanded flags, one per
// view. Child indexes count all children, or with visible indexing only the
// children whose visible flag is set. Walks of the subtree (including the
// destructor) loop over explicit stacks, never recurse by depth.
class CTreeFolderNode : public CTreeNode
{
public:
    // Folders below this category are built in and may not be cut.
    static const int kDefaultCategory = 10;
    static const int kLowestCuttableCategory = 9;

    CTreeFolderNode(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id);
    ~CTreeFolderNode() override;

    bool IsKind(int nKind) const override { return nKind == kTreeKindFolder; }
    int GetKind() const override { return kTreeKindFolder; }
    int CountItems(int* pFolders, int* pNotes, int nFlag) override;
    int GetDisplayedRowCount(int nMode, bool bRecursive) override;
    void CollectDisplayedRows(CTreeNodeArray& nodes, int nMode, bool bIncludeSelf, bool bFoldersOnly) override;
    void CollectNodes(CTreeNodeArray& nodes, bool bVisibleOnly, bool bIncludeSelf, bool bFoldersOnly) override;
    bool IsShown(int nMode) override;
    bool EnsureShown(int nMode) override;
    void SetVisible(bool bVisible, bool bShowStatus) override;
    void ResetVisible(bool bShowStatus) override;
    CString GetTitle(bool bForDisplay) override;
    void SetTitle(const CString& strTitle, bool bNotify) override;
    int GetExpandState(int nMode, bool bFoldersOnly) override;
    void Search(const CSearchQuery& query, CProgressStatus& progress, CAppEventListener& receiver) override;
    // What matches the note bodies of a search from this folder.
    virtual std::unique_ptr<CTreeBodyMatcher> NewBodyMatcher();
    // Common part, expanded flag of the full view, category, the children
    // (int32 0 folder / 1 note, then its archive) and the end mark 2.
    void Serialize(CArchive& ar, bool bVisibleOnly, bool bFreshIds, bool bAskPasswords) override;
    bool CopyFrom(CTreeNode& other) override;
    LONGLONG GetSizeEstimate() override;
    void AppendPlainText(CString& strText, bool bWithTitles, bool bVisibleOnly) override;

    virtual void SetCategory(int nCategory) { m_nCategory = nCategory; }
    // Creates the child through the factory and inserts it; nUnused is kept
    // for callers that pass a position hint.
    virtual CTreeNode* AddChildFolder(bool bVisibleIndexing, const CRecordId& id, int nIndex, int nUnused,
                                      bool bMarkForSync);
    virtual CTreeNode* AddChildNote(bool bVisibleIndexing, const CRecordId& id, int nIndex, int nUnused,
                                    bool bMarkForSync);
    // A negative index appends.
    virtual void InsertChild(CTreeNode* pNode, bool bVisibleIndexing, int nIndex);
    virtual bool ReservedFolderOperation() { return false; }
    virtual bool HasPassword(CString* pHint);
    virtual bool IsTitleEmpty() { return m_strTitle.IsEmpty(); }
    virtual bool ContainsProtectedFolder(bool bVisibleOnly, bool bSkipExpanded);
    virtual void SetPassword(const CString& strPassword, const CString& strHint);
    virtual bool RequestAccess(CWnd* pParent);
    virtual bool DeleteAllChildren(bool bAny);
    virtual void RemoveChild(CTreeNode* pNode);
    virtual void DeleteChild(int nIndex, bool bVisibleIndexing);
    virtual void RemoveChildren(CTreeNodeArray& nodes);
    virtual bool Expand(int nMode, bool bAsk);
    virtual bool Collapse(int nMode);
    virtual bool ToggleExpand(int nMode, bool bAsk);
    virtual bool LockProtected(CTreeFolderNode* pFolder);
    // Reads a tree data stream and inserts its nodes at the index; the data
    // stays the caller's.
    virtual bool PasteSerializedNodes(int nIndex, bool bVisibleOnly, const BYTE* pData, UINT32 nSize,
                                      CTreeNode** ppFirst);
    virtual void BuildMergedDocument(CRichTextDocument& document);
    // A new note with the document as its body at the index, whole or not
    // at all; null when it could not be made.
    virtual CTreeNode* AddNoteWithDocument(bool bVisibleIndexing, int nIndex, const CRichTextDocument& document);
    virtual CTreeNode* CreateChildFolder(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id,
                                         bool bMarkForSync) = 0;
    virtual CTreeNode* CreateChildNote(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id,
                                       bool bMarkForSync) = 0;

    int GetChildCount(bool bVisibleOnly) const;
    CTreeNode* GetChild(int nIndex, bool bVisibleOnly) const;
    int GetRealIndex(int nIndex, bool bVisibleIndexing, bool bAllowEnd) const;
    int GetChildIndex(const CTreeNode* pNode, bool bVisibleOnly) const;
    CTreeNode* FindById(const CRecordId& id, bool bTestSelf);
    CTreeNode* FindChildByTitle(const CString& strTitle);
    bool HasChildFolder() const;
    bool CanBeCut() const;
    int GetCategory() const { return m_nCategory; }

    bool IsExpanded(int nMode) const { return m_bExpanded[nMode != 0 ? 1 : 0]; }
    void SetExpandedFlag(int nMode, bool bExpanded) { m_bExpanded[nMode != 0 ? 1 : 0] = bExpanded; }
    // Password set and collapsed in both views.
    bool IsLocked();
    CTreeNodeArray& GetChildren() { return m_children; }
    // Takes the child out of the array without deleting it; its index or -1.
    int DetachChild(CTreeNode* pNode);
    // Deletes the child nodes only (no storage).
    void DeleteChildNodes();

protected:
    void SerializeFolder(CArchive& ar, bool bVisibleOnly, bool bFreshIds, bool bAskPasswords);
    // The folder's own archive parts: before its children, and after their
    // end mark (loading: the save of the loaded folder).
    virtual void SerializeHead(CArchive& ar, bool bFreshIds);
    virtual void SerializeTail(CArchive& ar);
    // Marks the folder visible and open in the filtered view (its ancestors
    // are done first by SetVisible).
    virtual void MarkVisible(bool bShowStatus);
    // Clears the folder's filtered state once its children were reset.
    virtual void FinishResetVisible(bool bShowStatus);
    // The folder's own part of GetSizeEstimate, without its children.
    virtual LONGLONG GetOwnSizeEstimate();
    // Whether the children are written; asks for a password when told to.
    bool BeginStoreChildren(bool bVisibleOnly, bool bAskPasswords);
    void StoreTree(CArchive& ar, bool bVisibleOnly, bool bAskPasswords);
    // Parts of BuildMergedDocument: the folder's header lines, a note's
    // header and body; the path and (1-based) depth are the item's.
    void AppendMergedHeader(CRichTextDocument& document, const LOGFONTW& font, const CString& strPath, int nDepth);
    static void AppendMergedNote(CRichTextDocument& document, CTreeNoteNode* pNote, const LOGFONTW& font,
                                 const CString& strPath, int nDepth);
    void LoadTree(CArchive& ar, bool bVisibleOnly, bool bFreshIds, bool bAskPasswords);
    // Creates a node of the stream's record type (0 folder, 1 note); null otherwise.
    CTreeNode* CreateChildOfType(int nType, bool bMarkForSync);

    bool m_bExpanded[2];
    CTreeNodeArray m_children;
    int m_nCategory;

private:
    enum
    {
        kShownUnchanged,
        kShownChanged,
        kShownRefused
    };
    int EnsureShownFull();
    int EnsureShownFiltered();
};
