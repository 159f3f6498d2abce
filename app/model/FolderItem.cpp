/*
 * Keeps a folder of the tree in step with its record: the base class changes the node in memory,
 * and the overrides here write the parts concerned through Save. New children get a record in
 * PrepareNewChild and are stored, along with the folder's child list, by FinishNewChild. Between
 * BeginChildBatch and EndChildBatch that list is written only at checkpoints and at the end. The
 * password hash lives in the extended attribute block, while its hint is a field of its own.
 * Dropped notes and pasted items are undone when the data center's count of failed saves has moved
 * meanwhile.
 */
#include "FolderItem.h"

#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/framework/CArchive.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "app/model/DataCenter.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/ModelDialogs.h"
#include "app/model/NoteBodyMatcher.h"
#include "app/model/NoteItem.h"
#include "app/model/PasswordHash.h"

#include <algorithm>
#include <set>
#include <vector>

CFolderItem::CFolderItem(CDataCenter* pDataCenter, CTreeFolderNode* pParent, bool bNotify, const CRecordId& id)
    : CTreeFolderNode(pParent, bNotify, id), m_pDataCenter(pDataCenter)
{
}

CFolderItem::~CFolderItem()
{
    DeleteChildNodes(); // before this class's part goes
}

// Returns false without writing until the data center reports its data loaded, so setters that run
// while the tree is being read do not write back folders that are still incomplete.
bool CFolderItem::Save(int nParts, bool bTouch, bool bShowStatus)
{
    if (m_pDataCenter == nullptr || !m_pDataCenter->IsDataLoaded())
    {
        return false;
    }
    return m_pDataCenter->SaveFolder(this, nParts, bTouch, bShowStatus);
}

bool CFolderItem::EnsureShown(int nMode)
{
    bool bChanged = CTreeFolderNode::EnsureShown(nMode);
    if (bChanged)
    {
        Save(kPartAttributes, false, false);
    }
    return bChanged;
}

// Showing needs no save here because MarkVisible writes each folder as it is marked. Hiding has no
// such step, so this folder is written afterwards.
void CFolderItem::SetVisible(bool bVisible, bool bShowStatus)
{
    CTreeFolderNode::SetVisible(bVisible, bShowStatus); // saves each folder it marks
    if (!bVisible)
    {
        Save(kPartAttributes, false, bShowStatus);
    }
}

void CFolderItem::MarkVisible(bool bShowStatus)
{
    CTreeFolderNode::MarkVisible(bShowStatus);
    Save(kPartAttributes, false, bShowStatus);
}

void CFolderItem::FinishResetVisible(bool bShowStatus)
{
    // The state is taken before the base call, so a folder whose visibility comes out the same is
    // not written.
    bool bBefore = IsVisible();
    CTreeFolderNode::FinishResetVisible(bShowStatus);
    if (bBefore != IsVisible())
    {
        Save(kPartAttributes, false, bShowStatus);
    }
}

bool CFolderItem::IsPasswordProtected(bool bIncludeSelf, bool bCountFilePassword)
{
    try
    {
        // A password on the whole file covers this folder whatever its ancestors have, so the base
        // class is asked only when the file has none or it is not to count.
        if (bCountFilePassword && IsInProtectedFile())
        {
            return true;
        }
        return CTreeFolderNode::IsPasswordProtected(bIncludeSelf, bCountFilePassword);
    }
    catch (...)
    {
        return false;
    }
}

bool CFolderItem::IsInProtectedFile()
{
    return m_pDataCenter != nullptr && m_pDataCenter->IsDataLoaded() && m_pDataCenter->HasPassword(nullptr);
}

std::unique_ptr<CTreeBodyMatcher> CFolderItem::NewBodyMatcher()
{
    if (m_pDataCenter == nullptr || !m_pDataCenter->IsDataLoaded())
    {
        return CTreeFolderNode::NewBodyMatcher();
    }
    return std::make_unique<CNoteBodyMatcher>(m_pDataCenter);
}

void CFolderItem::SetTitle(const CString& strTitle, bool bNotify)
{
    CTreeFolderNode::SetTitle(strTitle, bNotify);
    if (m_pDataCenter != nullptr && m_pDataCenter->IsDataLoaded())
    {
        Save(kPartCaption, true, true);
    }
    MarkItemChangedForSync(this, kSyncChangedContent);
}

// The sync icon, when there is one, comes after the state icons, and GetIcon relies on that. With
// two state icons and a sync manager the count is 3: index 2 is the sync icon, and 0 and 1 go to
// the state icons.
int CFolderItem::GetIconCount()
{
    return GetItemStateIconCount(GetItemExtAttributes(false)) + (m_syncManagers.GetCount() > 0 ? 1 : 0);
}

int CFolderItem::GetIcon(int nIndex)
{
    if (nIndex < 0)
    {
        return -1;
    }
    if (m_syncManagers.GetCount() > 0 && nIndex == GetIconCount() - 1)
    {
        return kSyncIcon;
    }
    return GetItemStateIcon(GetItemExtAttributes(false), nIndex);
}

int CFolderItem::GetDisplayAttributes(int* pTextColor, int* pBackColor, bool* pBold, bool* pCompleted)
{
    return GetItemDisplayAttributes(GetItemExtAttributes(false), pTextColor, pBackColor, pBold, pCompleted);
}

// The hint follows the base class's data in both directions; changing the order on one side only
// would make the load read the wrong bytes.
void CFolderItem::SerializeTail(CArchive& ar)
{
    CTreeFolderNode::SerializeTail(ar);
    if (ar.IsStoring())
    {
        ar << m_strPasswordHint;
    }
    else
    {
        ar >> m_strPasswordHint; // reaches the record with the next save
    }
}

bool CFolderItem::CopyFrom(CTreeNode& other)
{
    CTreeFolderNode::CopyFrom(other);
    // A source of another kind has neither the attribute block nor the hint read below, so the
    // base copy is all there is to take, and the cast further down would not hold.
    if (!other.IsKind(kTreeKindFolderItem))
    {
        return true;
    }
    auto& source = static_cast<CFolderItem&>(other);
    CItemExtAttributes* pSourceBlock = source.GetItemExtAttributes(false);
    if (pSourceBlock != nullptr && !pSourceBlock->IsAllZero())
    {
        GetItemExtAttributes(true)->CopyFrom(*pSourceBlock);
        SaveAttributes();
        NotifyChanged(kTreeChangeTitle);
    }
    m_strPasswordHint = source.m_strPasswordHint;
    MarkItemChangedForSync(this, kSyncChangedContent);
    return Save(kPartAll, true, true);
}

LONGLONG CFolderItem::GetOwnSizeEstimate()
{
    return m_pDataCenter != nullptr ? m_pDataCenter->GetItemRecordSize(GetId()) : 0;
}

void CFolderItem::GetDates(FILETIME* pCreated, FILETIME* pModified)
{
    m_pDataCenter->GetItemDates(GetId(), pCreated, pModified);
}

void CFolderItem::SetDates(const FILETIME* pCreated, const FILETIME* pModified)
{
    m_pDataCenter->SetItemDates(GetId(), pCreated, pModified);
}

CTreeAttributeBlock* CFolderItem::NewExtAttributes()
{
    return new CItemExtAttributes;
}

// The cast holds because NewExtAttributes makes the block. With bCreate false the result can be
// null, which callers read as a folder without extended attributes.
CItemExtAttributes* CFolderItem::GetItemExtAttributes(bool bCreate)
{
    return static_cast<CItemExtAttributes*>(GetExtAttributes(bCreate));
}

bool CFolderItem::SaveToStorage()
{
    return Save(kPartAll, true, true);
}

namespace
{
// A batch writes its list once this many children wait, or a quarter of the
// list when that is more: a bounded loss should the file fail mid-batch, and
// list bytes that grow linearly with the batch.
const int kBatchCheckpointMinimum = 64;
const int kBatchCheckpointDivisor = 4;
} // namespace

// While a batch runs, FinishNewChild only counts new children instead of writing the child list
// for each. EndChildBatch must follow, or the last ones counted stay out of the stored list.
void CFolderItem::BeginChildBatch()
{
    m_bChildBatch = true;
    m_nBatchedChildren = 0;
}

bool CFolderItem::CheckpointChildBatch()
{
    // A list of 100 children gives a quarter of 25, so 64 must wait; one of 1000 is written once
    // 250 wait. True also means that nothing was due.
    int nDue = std::max(kBatchCheckpointMinimum, GetChildCount(false) / kBatchCheckpointDivisor);
    return !m_bChildBatch || m_nBatchedChildren < nDue || SaveBatchedChildren();
}

bool CFolderItem::EndChildBatch()
{
    bool bOk = m_nBatchedChildren == 0 || SaveBatchedChildren();
    m_bChildBatch = false;
    return bOk;
}

bool CFolderItem::SaveBatchedChildren()
{
    // One save writes the list with all the waiting children, so counting starts over here.
    m_nBatchedChildren = 0;
    return Save(kPartChildren, true, true);
}

// The id is the one the caller passed, not the child's. Nonzero means an item that already has a
// record, so nothing is stored; zero means a new item, whose record PrepareNewChild has asked for.
// The child is saved before the list that names it.
CTreeNode* CFolderItem::FinishNewChild(CTreeNode* pChild, const CRecordId& id, bool bMarkForSync)
{
    // A new child is marked, not this folder: the folder's own place did not
    // change. Only a child that comes back with its old id has a record.
    if (bMarkForSync && pChild != nullptr && !id.IsZero())
    {
        MarkItemChangedForSync(pChild, kSyncChangedChildren);
    }
    if (!id.IsZero() || m_pDataCenter == nullptr)
    {
        return pChild;
    }
    // The child still has no id, so no record was made for it. It is taken out before the batch
    // counts it, and the caller gets null.
    if (m_bChildBatch && pChild->GetId().IsZero())
    {
        DetachChild(pChild);
        delete pChild;
        return nullptr;
    }
    if (pChild->IsFolder())
    {
        static_cast<CFolderItem*>(pChild)->Save(kPartAll, true, true);
    }
    else if (m_pDataCenter->IsDataLoaded())
    {
        // A new note is stored with an empty body at once, so its record is complete before any
        // text is set.
        CRichTextDocument empty;
        m_pDataCenter->SaveNote(static_cast<CNoteItem*>(pChild), CNoteItem::kPartAllButBody | CNoteItem::kPartBody,
                                &empty, true);
    }
    if (m_bChildBatch)
    {
        ++m_nBatchedChildren;
    }
    else
    {
        Save(kPartChildren, true, true);
    }
    return pChild;
}

CTreeNode* CFolderItem::AddChildFolder(bool bVisibleIndexing, const CRecordId& id, int nIndex, int nUnused,
                                       bool bMarkForSync)
{
    // The base class is passed false for the sync mark because FinishNewChild decides whether the
    // child is marked.
    CTreeNode* pChild = CTreeFolderNode::AddChildFolder(bVisibleIndexing, id, nIndex, nUnused, false);
    return FinishNewChild(pChild, id, bMarkForSync);
}

CTreeNode* CFolderItem::AddChildNote(bool bVisibleIndexing, const CRecordId& id, int nIndex, int nUnused,
                                     bool bMarkForSync)
{
    CTreeNode* pChild = CTreeFolderNode::AddChildNote(bVisibleIndexing, id, nIndex, nUnused, false);
    return FinishNewChild(pChild, id, bMarkForSync);
}

// A hash of 0 stands for no password, which is also how SetPassword removes one. Callers that need
// only the answer pass null for the hint.
bool CFolderItem::HasPassword(CString* pHint)
{
    CItemExtAttributes* pBlock = GetItemExtAttributes(false);
    bool bHas = pBlock != nullptr && pBlock->GetPasswordHash() != 0;
    if (pHint != nullptr)
    {
        if (bHas)
        {
            *pHint = m_strPasswordHint;
        }
        else if (pBlock == nullptr)
        {
            pHint->Empty();
        }
    }
    return bHas;
}

// The hash and the hint are separate parts of the record, so two saves are made: SaveAttributes
// for the first, kPartHint for the second. An empty password clears the hash.
void CFolderItem::SetPassword(const CString& strPassword, const CString& strHint)
{
    MarkItemChangedForSync(this, kSyncChangedContent);
    if (!strPassword.IsEmpty())
    {
        GetItemExtAttributes(true)->SetPasswordHash(HashPassword(strPassword));
        SaveAttributes();
        m_strPasswordHint = strHint;
    }
    else
    {
        CItemExtAttributes* pBlock = GetItemExtAttributes(false);
        // Without a block there was no password to remove, so nothing is written.
        if (pBlock == nullptr)
        {
            return;
        }
        pBlock->SetPasswordHash(0);
        SaveAttributes();
    }
    Save(kPartHint, true, true);
    NotifyChanged(kTreeChangeTitle);
}

// A folder without a password opens without asking. One with a password opens only when the dialog
// reports acceptance, and stays closed when there is no data center to run the dialog with.
bool CFolderItem::RequestAccess(CWnd* pParent)
{
    if (!HasPassword(nullptr))
    {
        return true;
    }
    return m_pDataCenter != nullptr &&
           GetModelDialogs().RunAuthDialog(CModelDialogs::kAuthEnterFolderPassword, *m_pDataCenter, this, pParent) ==
               CModelDialogs::kAuthAccepted;
}

bool CFolderItem::CheckPassword(const CString& strPassword)
{
    CItemExtAttributes* pBlock = GetItemExtAttributes(false);
    // No block means no password, so only an empty entry matches.
    if (pBlock == nullptr)
    {
        return strPassword.IsEmpty();
    }
    return CheckPasswordHash(strPassword, pBlock->GetPasswordHash());
}

// Does not write the child list; the caller saves it once its deletions are done. The id is copied
// first because the node is gone by the end.
void CFolderItem::DeleteChildWithRecord(CTreeNode* pChild)
{
    CRecordId id = pChild->GetId();
    DetachChild(pChild);
    if (m_pDataCenter != nullptr && m_pDataCenter->IsDataLoaded())
    {
        m_pDataCenter->DeleteItemRecord(id);
    }
    delete pChild;
}

// Children go last to first, each folder's contents before the folder, and
// an emptied folder writes its child list before it goes; a stack of the
// folders being emptied replaces the recursion.
bool CFolderItem::DeleteAllChildren(bool)
{
    bool bAny = m_children.GetSize() > 0;
    std::vector<CFolderItem*> stack{this};
    while (!stack.empty())
    {
        CFolderItem* pFolder = stack.back();
        CTreeNodeArray& children = pFolder->m_children;
        // For this folder holding folder B, which holds one note: B is pushed, the note is
        // deleted, then B is popped, saves its empty list and is deleted from this folder, whose
        // own list is saved last.
        if (children.GetSize() > 0)
        {
            CTreeNode* pLast = children[children.GetSize() - 1];
            if (pLast->IsKind(kTreeKindFolderItem) && static_cast<CFolderItem*>(pLast)->GetChildCount(false) > 0)
            {
                stack.push_back(static_cast<CFolderItem*>(pLast));
                continue;
            }
            // A folder item that gets here is already empty, so the call matters for folders of
            // other kinds, which this loop does not walk into.
            if (pLast->IsFolder())
            {
                static_cast<CTreeFolderNode*>(pLast)->DeleteAllChildren(true);
            }
            pFolder->DeleteChildWithRecord(pLast);
            continue;
        }
        // After the pop the top of the stack is the parent, from which the emptied folder is then
        // deleted. This folder lies at the bottom and is itself kept.
        stack.pop_back();
        if (pFolder != this)
        {
            pFolder->Save(kPartChildren, true, true); // it had children
            stack.back()->DeleteChildWithRecord(pFolder);
        }
    }
    if (bAny)
    {
        Save(kPartChildren, true, true);
    }
    return bAny;
}

void CFolderItem::DeleteChild(int nIndex, bool bVisibleIndexing)
{
    CStatusMessageScope status(MainStatusPane, GetBusyStatusText(L"MAIN_WND_STATUS_WAIT"), CString());
    CTreeNode* pChild = m_children.GetAt(GetRealIndex(nIndex, bVisibleIndexing, false));
    CRecordId id = pChild->GetId();
    if (pChild->IsFolder())
    {
        static_cast<CTreeFolderNode*>(pChild)->DeleteAllChildren(true);
    }
    DetachChild(pChild);
    delete pChild;
    // The list is written before the child's record is deleted, so an interruption between the two
    // leaves a record that no list names, not a list that names a missing record.
    Save(kPartChildren, true, false);
    if (m_pDataCenter != nullptr && m_pDataCenter->IsDataLoaded())
    {
        m_pDataCenter->DeleteItemRecord(id);
    }
}

// The password is asked for only when a closed folder is to open and the caller allows questions.
// A refusal returns before anything changes.
bool CFolderItem::Expand(int nMode, bool bAsk)
{
    bool bWasExpanded = IsExpanded(nMode);
    if (bAsk && HasPassword(nullptr) && !bWasExpanded && !RequestAccess(nullptr))
    {
        return false;
    }
    bool bResult = CTreeFolderNode::Expand(nMode, bAsk);
    if (!bWasExpanded)
    {
        Save(kPartAttributes, false, false);
    }
    return bResult;
}

bool CFolderItem::Collapse(int nMode)
{
    bool bWasExpanded = IsExpanded(nMode);
    bool bResult = CTreeFolderNode::Collapse(nMode);
    if (bWasExpanded)
    {
        Save(kPartAttributes, false, false);
    }
    return bResult;
}

bool CFolderItem::ToggleExpand(int nMode, bool bAsk)
{
    // Collapsing never asks for the password; only the way to the expanded state does.
    if (bAsk && HasPassword(nullptr) && !IsExpanded(nMode) && !RequestAccess(nullptr))
    {
        return false;
    }
    bool bResult = IsExpanded(nMode) ? CTreeFolderNode::Collapse(nMode) : CTreeFolderNode::Expand(nMode, bAsk);
    Save(kPartAttributes, false, false);
    return bResult;
}

// Gives a node without an id a new record and takes over the id returned. If that id is zero,
// FinishNewChild, during a batch, and AddNoteWithDocument take the child out again.
CTreeNode* CFolderItem::PrepareNewChild(CTreeNode* pChild, bool bRoot, bool)
{
    if (pChild->GetId().IsZero() && m_pDataCenter != nullptr)
    {
        CRecordId newId;
        pChild->SetId(m_pDataCenter->CreateRecord(newId, pChild->GetKind(), bRoot));
    }
    return pChild;
}

CTreeNode* CFolderItem::CreateChildFolder(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id,
                                          bool bMarkForSync)
{
    // A folder created without a parent is recorded as the root.
    return PrepareNewChild(new CFolderItem(m_pDataCenter, pParent, bNotify, id), pParent == nullptr, bMarkForSync);
}

CTreeNode* CFolderItem::CreateChildNote(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id,
                                        bool bMarkForSync)
{
    return PrepareNewChild(new CNoteItem(m_pDataCenter, pParent, bNotify, id), false, bMarkForSync);
}

// For changes that count as content: the save touches the item and the folder is marked for sync.
// Expanding, collapsing and visibility changes write the same part without either.
bool CFolderItem::SaveAttributes()
{
    MarkItemChangedForSync(this, kSyncChangedContent);
    return Save(kPartAttributes, true, true);
}

bool CFolderItem::MoveTo(CTreeFolderNode* pNewParent, int nIndex, bool bVisibleIndexing, bool bNotify, bool* pbFailed)
{
    bool bMoved = CTreeFolderNode::MoveTo(pNewParent, nIndex, bVisibleIndexing, bNotify, pbFailed);
    if (bMoved)
    {
        // The moved folder carries the mark, as its place is what changed; a move that did not
        // happen leaves no mark.
        MarkItemChangedForSync(this, kSyncChangedChildren);
    }
    return bMoved;
}

bool CFolderItem::SaveSyncInfo()
{
    return Save(kPartSyncInfo, true, true);
}

// Starts with this folder and appends to the array without clearing it. Nodes that are not folder
// items are not entered.
void CFolderItem::CollectSyncedFolders(CTreeNodeArray& folders)
{
    // Depth first, children last to first: they are pushed first to last.
    std::vector<CFolderItem*> stack{this};
    while (!stack.empty())
    {
        CFolderItem* pFolder = stack.back();
        stack.pop_back();
        if (pFolder->m_syncManagers.GetCount() > 0)
        {
            folders.Add(pFolder);
        }
        for (INT_PTR i = 0; i < pFolder->m_children.GetSize(); ++i)
        {
            if (pFolder->m_children[i]->IsKind(kTreeKindFolderItem))
            {
                stack.push_back(static_cast<CFolderItem*>(pFolder->m_children[i]));
            }
        }
    }
}

bool CFolderItem::FindSyncRelationship(const CRecordId& relationshipId, CRecordId& folderId, int& nIndex)
{
    try
    {
        std::vector<CFolderItem*> stack{this};
        while (!stack.empty())
        {
            CFolderItem* pFolder = stack.back();
            stack.pop_back();
            for (int i = 0; i < pFolder->m_syncManagers.GetCount(); ++i)
            {
                if (pFolder->m_syncManagers.GetAt(i)->GetOwnRelationshipId() == relationshipId)
                {
                    folderId = pFolder->GetId();
                    nIndex = i;
                    return true;
                }
            }
            // Pushed last to first, so folders are visited first to last and the first match in
            // tree order wins. The outputs are set only on a match.
            for (INT_PTR i = pFolder->m_children.GetSize() - 1; i >= 0; --i)
            {
                if (pFolder->m_children[i]->IsKind(kTreeKindFolderItem))
                {
                    stack.push_back(static_cast<CFolderItem*>(pFolder->m_children[i]));
                }
            }
        }
    }
    catch (...)
    {
    }
    return false;
}

CTreeNode* CFolderItem::AddNoteWithDocument(bool bVisibleIndexing, int nIndex, const CRichTextDocument& document)
{
    // AddChildNote does not report whether its saves worked, so the failure count is taken before
    // it and compared after the text is set.
    const UINT nFailedBefore = m_pDataCenter != nullptr ? m_pDataCenter->GetFailedSaves() : 0;
    CTreeNode* pNote = AddChildNote(bVisibleIndexing, CRecordId(), nIndex, 0, true);
    if (pNote == nullptr)
    {
        return nullptr;
    }
    const bool bStored = !pNote->GetId().IsZero() && static_cast<CNoteItem*>(pNote)->SetDocument(document, true) &&
                         (m_pDataCenter == nullptr || m_pDataCenter->GetFailedSaves() == nFailedBefore);
    if (bStored)
    {
        return pNote;
    }
    LogPrintf(L"Error: the dropped note cannot be stored; it is taken out again");
    // The same indexing, hidden children included, must be used for the lookup and the deletion,
    // or another child could go.
    const int nAt = GetChildIndex(pNote, false);
    if (nAt >= 0)
    {
        DeleteChild(nAt, false);
    }
    return nullptr;
}

bool CFolderItem::PasteSerializedNodes(int nIndex, bool bVisibleOnly, const BYTE* pData, UINT32 nSize,
                                       CTreeNode** ppFirst)
{
    const UINT nFailedBefore = m_pDataCenter != nullptr ? m_pDataCenter->GetFailedSaves() : 0;
    // The children present before the paste are remembered by address, since their positions shift
    // when items are inserted among them.
    const std::set<CTreeNode*> before(m_children.GetData(), m_children.GetData() + m_children.GetSize());
    if (!CTreeFolderNode::PasteSerializedNodes(nIndex, bVisibleOnly, pData, nSize, ppFirst))
    {
        return false;
    }
    if (m_pDataCenter == nullptr || m_pDataCenter->GetFailedSaves() == nFailedBefore)
    {
        return true;
    }
    // Something of the pasted items did not reach the file: all of them go.
    LogPrintf(L"Error: the pasted items cannot be stored; they are taken out again");
    // With A and B before and X and Y pasted between them, the list is A, X, Y, B: index 2 goes,
    // then index 1. Going backwards keeps the indexes still to be visited valid.
    for (INT_PTR i = m_children.GetSize() - 1; i >= 0; --i)
    {
        if (before.count(m_children[i]) == 0)
        {
            DeleteChild(static_cast<int>(i), false);
        }
    }
    // The node it pointed to may have just been deleted.
    if (ppFirst != nullptr)
    {
        *ppFirst = nullptr;
    }
    return false;
}
