#pragma once

#include "Shared/outline/TreeFolderNode.h"
#include "app/model/SyncManagers.h"

class CDataCenter;
class CItemExtAttributes;

// A folder of the open data file. Every change is written through to its
// record at once (CDataCenter::SaveFolder); nothing saves the tree later.
class CFolderItem : public CTreeFolderNode
{
public:
    // The folder's record fields, which double as the parts of SaveFolder.
    enum SavedFields
    {
        kPartCaption = 1,
        kPartAttributes = 2,
        kPartChildren = 4,
        kPartSyncInfo = 8,
        kPartHint = 16,
        kPartAlarms = 32,
        kPartAll = 63
    };

    // Sort commands of the tree's context menu.
    enum SortCommand
    {
        kSortByName = 2551,
        kSortByPriority = 2552,
        kSortByCompletion = 2553,
        kSortBySize = 2554,
        kSortByCreated = 2555,
        kSortByModified = 2556,
        kSortByAlarm = 2557,
        kSortByType = 2558,
        kSortByIcon = 2559,
        kSortByColor = 2560,
        kSortReverse = 2561
    };

    static const int kSyncIcon = 12;

    CFolderItem(CDataCenter* pDataCenter, CTreeFolderNode* pParent, bool bNotify, const CRecordId& id);
    ~CFolderItem() override;

    bool IsKind(int nKind) const override { return nKind == kTreeKindFolder || nKind == kTreeKindFolderItem; }
    int GetKind() const override { return kTreeKindFolderItem; }
    bool EnsureShown(int nMode) override;
    void SetVisible(bool bVisible, bool bShowStatus) override;
    bool IsPasswordProtected(bool bIncludeSelf, bool bCountFilePassword) override;
    void SetTitle(const CString& strTitle, bool bNotify) override;
    int GetIconCount() override;
    int GetIcon(int nIndex) override;
    int GetDisplayAttributes(int* pTextColor, int* pBackColor, bool* pBold, bool* pCompleted) override;
    bool CopyFrom(CTreeNode& other) override;
    // A move marks the folder's place for sync.
    bool MoveTo(CTreeFolderNode* pNewParent, int nIndex, bool bVisibleIndexing, bool bNotify,
                bool* pbFailed = nullptr) override;
    void GetDates(FILETIME* pCreated, FILETIME* pModified) override;
    void SetDates(const FILETIME* pCreated, const FILETIME* pModified) override;
    bool SaveToStorage() override;
    CTreeAttributeBlock* NewExtAttributes() override;
    bool IsInProtectedFile() override;
    // Note bodies of the open file matched on worker threads.
    std::unique_ptr<CTreeBodyMatcher> NewBodyMatcher() override;
    CTreeNode* AddChildFolder(bool bVisibleIndexing, const CRecordId& id, int nIndex, int nUnused,
                              bool bMarkForSync) override;
    CTreeNode* AddChildNote(bool bVisibleIndexing, const CRecordId& id, int nIndex, int nUnused,
                            bool bMarkForSync) override;
    bool HasPassword(CString* pHint) override;
    void SetPassword(const CString& strPassword, const CString& strHint) override;
    bool RequestAccess(CWnd* pParent) override;
    bool DeleteAllChildren(bool bAny) override;
    void DeleteChild(int nIndex, bool bVisibleIndexing) override;
    bool Expand(int nMode, bool bAsk) override;
    bool Collapse(int nMode) override;
    bool ToggleExpand(int nMode, bool bAsk) override;
    // A paste any of whose saves failed is taken out again: false then.
    bool PasteSerializedNodes(int nIndex, bool bVisibleOnly, const BYTE* pData, UINT32 nSize,
                              CTreeNode** ppFirst) override;
    // A note any of whose saves failed is taken out again: null then.
    CTreeNode* AddNoteWithDocument(bool bVisibleIndexing, int nIndex, const CRichTextDocument& document) override;
    CTreeNode* CreateChildFolder(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id,
                                 bool bMarkForSync) override;
    CTreeNode* CreateChildNote(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id,
                               bool bMarkForSync) override;
    virtual bool CheckPassword(const CString& strPassword);

    // Child-list batches (imports). While one is open, AddChildFolder and
    // AddChildNote save the new child whole but leave this folder's child
    // list to CheckpointChildBatch and EndChildBatch, so n inserts write the
    // list O(log n) times instead of n times; the list on disk then only
    // names records written before it. A child whose record cannot be
    // created is dropped and the add answers null.
    void BeginChildBatch();
    // Writes the list when enough children wait; call it only while every
    // waiting child is complete. False when the write failed.
    bool CheckpointChildBatch();
    // Writes the list when any child waits and ends the batch.
    bool EndChildBatch();

    void SortChildren(int nCommand);
    bool SaveAttributes();
    bool SaveSyncInfo();
    void CollectSyncedFolders(CTreeNodeArray& folders);
    bool FindSyncRelationship(const CRecordId& relationshipId, CRecordId& folderId, int& nIndex);
    CItemExtAttributes* GetItemExtAttributes(bool bCreate);

    CDataCenter* GetDataCenter() const { return m_pDataCenter; }
    CSyncManagers& GetSyncManagers() { return m_syncManagers; }
    const CString& GetPasswordHint() const { return m_strPasswordHint; }
    void SetPasswordHint(const CString& strHint) { m_strPasswordHint = strHint; }
    // Sets the title without notifying or saving (loading).
    void SetTitleRaw(const CString& strTitle) { m_strTitle = strTitle; }
    void SetVisibleRaw(bool bVisible) { SetVisibleFlag(bVisible); }

protected:
    // The folder archive is followed by the password hint.
    void SerializeTail(CArchive& ar) override;
    void MarkVisible(bool bShowStatus) override;
    void FinishResetVisible(bool bShowStatus) override;
    // The size of the folder's record.
    LONGLONG GetOwnSizeEstimate() override;

private:
    bool Save(int nParts, bool bTouch, bool bShowStatus);
    void DeleteChildWithRecord(CTreeNode* pChild);
    // Marks this folder for sync when asked and gives a new child its record.
    CTreeNode* PrepareNewChild(CTreeNode* pChild, bool bRoot, bool bMarkForSync);
    CTreeNode* FinishNewChild(CTreeNode* pChild, const CRecordId& id, bool bMarkForSync);
    bool SortEntries(int nCommand);
    bool SaveBatchedChildren();

    CDataCenter* m_pDataCenter;
    bool m_bChildBatch = false;
    int m_nBatchedChildren = 0; // added since the list was last written
    CSyncManagers m_syncManagers;
    CString m_strPasswordHint;
};
