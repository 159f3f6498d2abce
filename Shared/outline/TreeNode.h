#pragma once

#include "Shared/core/RecordId.h"
#include "Shared/framework/CString.h"
#include "Shared/outline/TreeNodeArray.h"

#include <windows.h>

class CAlarmInfoArray;
class CAppEventListener;
class CArchive;
class CProgressStatus;
class CSearchQuery;
class CTreeAttributeBlock;
class CTreeFolderNode;

// Kinds reported by GetKind; IsKind(kFolder) and IsKind(kNote) test the
// families.
enum TreeNodeKind
{
    kTreeKindFolder = 1,
    kTreeKindNote = 2,
    kTreeKindDefaultFolder = 3,
    kTreeKindRichTextNote = 4,
    kTreeKindFolderItem = 5,
    kTreeKindNoteItem = 6
};

// What NotifyChanged reports.
enum TreeChangeKind
{
    kTreeChangeTitle = 1,
    kTreeChangeBody = 2,
    kTreeChangeTitleAndBody = 3,
    kTreeChangeChildren = 4
};

// Views of the tree: the full view shows every node, the filtered view only
// nodes whose visible flag is set.
enum TreeViewMode
{
    kTreeViewFull = 0,
    kTreeViewFiltered = 1
};

// A node of the outline. Nodes are heap objects owned by their parent folder
// (a root by its owner) and deleted through the virtual destructor. A node
// with the notify flag broadcasts item-changed and item-removed events.
class CTreeNode
{
public:
    CTreeNode(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id);
    virtual ~CTreeNode();

    virtual bool IsKind(int nKind) const = 0;
    virtual int GetKind() const = 0;
    // Moves the node into the new parent at the index; false for a move into
    // itself or onto its own position, and when the move could not be stored
    // (*pbFailed then true; the node is back in its place). Callers refuse
    // moves into descendants.
    virtual bool MoveTo(CTreeFolderNode* pNewParent, int nIndex, bool bVisibleIndexing, bool bNotify,
                        bool* pbFailed = nullptr);
    virtual int CountItems(int* pFolders, int* pNotes, int nFlag) = 0;
    virtual int GetDisplayedRowCount(int nMode, bool bRecursive);
    virtual void CollectDisplayedRows(CTreeNodeArray& nodes, int nMode, bool bIncludeSelf, bool bFoldersOnly);
    virtual void CollectNodes(CTreeNodeArray& nodes, bool bVisibleOnly, bool bIncludeSelf, bool bFoldersOnly);
    virtual bool IsShown(int nMode) = 0;
    // Opens what hides the node in the view; true when anything changed.
    virtual bool EnsureShown(int nMode) = 0;
    virtual void SetVisible(bool bVisible, bool bShowStatus) = 0;
    virtual void ResetVisible(bool bShowStatus);
    virtual bool IsPasswordProtected(bool bIncludeSelf, bool bCountFilePassword);
    // With bForDisplay an untitled note answers its quoted first line.
    virtual CString GetTitle(bool bForDisplay) = 0;
    virtual void SetTitle(const CString& strTitle, bool bNotify) = 0;
    // Bit 0 expanded in the view, bit 1 nothing to expand; notes answer 4.
    virtual int GetExpandState(int nMode, bool bFoldersOnly) = 0;
    virtual int GetIconCount();
    virtual int GetIcon(int nIndex);
    // Colours are COLORREF or 0xFEFFFF for the default; any pointer may be null.
    virtual int GetDisplayAttributes(int* pTextColor, int* pBackColor, bool* pBold, bool* pCompleted);
    virtual void NotifyChanged(int nChangeKind);
    virtual void Search(const CSearchQuery& query, CProgressStatus& progress, CAppEventListener& receiver) = 0;
    // The node archive; see the folder and note classes for their parts.
    virtual void Serialize(CArchive& ar, bool bVisibleOnly, bool bFreshIds, bool bAskPasswords);
    virtual bool CopyFrom(CTreeNode& other);
    // Appends the node's path (titles joined by backslashes) to strOut.
    virtual void GetPath(CString& strOut, bool bAsLink, bool bIncludeRoot);
    virtual LONGLONG GetSizeEstimate();
    virtual void AppendPlainText(CString& strText, bool bWithTitles, bool bVisibleOnly) = 0;
    virtual void GetDates(FILETIME* pCreated, FILETIME* pModified);
    virtual void SetDates(const FILETIME* pCreated, const FILETIME* pModified);
    virtual CTreeAttributeBlock* GetExtAttributes(bool bCreate);
    // Without bCreate an existing empty list is freed and null returned.
    virtual CAlarmInfoArray* GetAlarms(bool bCreate);
    virtual bool SaveToStorage();
    // The block GetExtAttributes creates: the engine's default one here.
    virtual CTreeAttributeBlock* NewExtAttributes();
    // Whether the whole file holding the node has a password.
    virtual bool IsInProtectedFile() { return false; }

    int GetDepth() const;
    bool IsAncestor(const CTreeNode* pNode) const;
    bool IsVisible() const { return m_bVisible; }
    bool IsFolder() const { return IsKind(kTreeKindFolder); }
    bool IsNote() const { return IsKind(kTreeKindNote); }

    CTreeFolderNode* GetParent() const { return m_pParent; }
    void SetParent(CTreeFolderNode* pParent) { m_pParent = pParent; }
    const CRecordId& GetId() const { return m_id; }
    void SetId(const CRecordId& id) { m_id = id; }
    bool GetNotifyFlag() const { return m_bNotify; }
    bool HasAlarmList() const { return m_pAlarms != nullptr; }
    // Frees the attribute block.
    void FreeExtAttributes();

    // Changes whenever a node is deleted, inserted or moved anywhere: a long
    // walk that pumps messages compares it to know its pointers still hold.
    static UINT GetStructureStamp() { return s_nStructureStamp; }

    CTreeNode(const CTreeNode&) = delete;
    CTreeNode& operator=(const CTreeNode&) = delete;

protected:
    friend class CTreeSearchWalk; // matches captions and alarms, reports hits

    static void BumpStructureStamp() { ++s_nStructureStamp; }

    void SerializeCommon(CArchive& ar, bool bFreshIds);
    void StoreCommon(CArchive& ar);
    void LoadCommon(CArchive& ar, bool bFreshIds);
    void ReportSearchHit(CAppEventListener& receiver, const CString& strSnippet);
    // Whether any alarm description matches; fills the snippet.
    bool AlarmsMatch(const CSearchQuery& query, CString* pSnippet);
    void SetVisibleFlag(bool bVisible) { m_bVisible = bVisible; }

    CString m_strTitle;
    CTreeAttributeBlock* m_pExtAttributes;
    CAlarmInfoArray* m_pAlarms;

private:
    static UINT s_nStructureStamp;

    CTreeFolderNode* m_pParent;
    bool m_bVisible;
    bool m_bNotify;
    CRecordId m_id;
};
