/*
 * Implements a folder of the outline tree: it owns its children and walks, shows, loads, stores
 * and edits everything below it. Nearly all walks use an explicit stack instead of recursion, so
 * deep nesting cannot exhaust the call stack. Each folder has one expanded flag for the full view
 * and one for the filtered view, and a visible flag says what the filtered view shows. For a
 * folder with a password these flags also carry access: collapsed in both views means locked, and
 * the walks then leave its contents out or ask first. Child positions may count all children or
 * visible ones, and GetRealIndex translates between them.
 */
#include "TreeFolderNode.h"

#include "Shared/controls/ProgressStatus.h"
#include "Shared/core/SearchQuery.h"
#include "Shared/framework/CArchive.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "Shared/outline/TreeBodyMatcher.h"
#include "Shared/outline/TreeNoteNode.h"
#include "Shared/outline/TreeSearchWalk.h"

#include <utility>
#include <vector>

namespace
{
// Added once for each folder on top of the base node's estimate.
const LONGLONG kFolderEstimate = 56;
// These three values are written into the archive, so changing them makes stored trees unreadable.
const int kStreamFolder = 0;
const int kStreamNote = 1;
const int kStreamEnd = 2;
const INT_PTR kLoadGrowBy = 30;

// Four line breaks around 76 hyphens: the separator of gathered plain text.
CString PlainTextSeparator()
{
    // The result is 4 + 76 + 4 = 84 characters long.
    CString strSeparator(L"\r\n\r\n");
    for (int i = 0; i < 76; ++i)
    {
        strSeparator += L'-';
    }
    strSeparator += L"\r\n\r\n";
    return strSeparator;
}
} // namespace

// A new folder starts collapsed in both views, which for a folder with a password means locked.
CTreeFolderNode::CTreeFolderNode(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id)
    : CTreeNode(pParent, bNotify, id), m_bExpanded{false, false}, m_nCategory(kDefaultCategory)
{
}

CTreeFolderNode::~CTreeFolderNode()
{
    DeleteChildNodes();
}

void CTreeFolderNode::DeleteChildNodes()
{
    // Children before their folder and in order, as the destructors would
    // go, but with an explicit stack of folders and the next child of each.
    std::vector<std::pair<CTreeFolderNode*, INT_PTR>> stack{{this, 0}};
    while (!stack.empty())
    {
        CTreeFolderNode* pFolder = stack.back().first;
        // A reference into the vector: it must not be used after emplace_back, which may move the
        // elements. The increment therefore happens before the push.
        INT_PTR& nNext = stack.back().second;
        if (nNext < pFolder->m_children.GetSize())
        {
            CTreeNode* pChild = pFolder->m_children[nNext++];
            // An empty folder is deleted like a note; one with children is pushed and deleted once
            // they are gone.
            if (pChild->IsFolder() && static_cast<CTreeFolderNode*>(pChild)->m_children.GetSize() > 0)
            {
                stack.emplace_back(static_cast<CTreeFolderNode*>(pChild), 0);
            }
            else
            {
                delete pChild;
            }
            continue;
        }
        // The array still holds pointers to deleted nodes here. Emptying it keeps the destructor
        // from deleting them a second time.
        pFolder->m_children.RemoveAll();
        stack.pop_back();
        // An empty stack means pFolder is this folder, which must survive: the call comes from its
        // own destructor or from DeleteAllChildren.
        if (!stack.empty())
        {
            delete pFolder; // now childless: its destructor does not descend
        }
    }
}

// Counts everything below this folder but not the folder itself. The counters are added to, not
// reset, so the caller must zero them first; either may be null when that number is not wanted.
int CTreeFolderNode::CountItems(int* pFolders, int* pNotes, int)
{
    int nCount = 0;
    std::vector<CTreeFolderNode*> stack{this};
    while (!stack.empty())
    {
        CTreeFolderNode* pFolder = stack.back();
        stack.pop_back();
        for (INT_PTR i = 0; i < pFolder->m_children.GetSize(); ++i)
        {
            CTreeNode* pChild = pFolder->m_children[i];
            int* pCounter = pChild->IsFolder() ? pFolders : pNotes;
            if (pCounter != nullptr)
            {
                ++*pCounter;
            }
            ++nCount;
            if (pChild->IsFolder())
            {
                stack.push_back(static_cast<CTreeFolderNode*>(pChild));
            }
        }
    }
    return nCount;
}

// Counts rows below this folder, without its own. An expanded folder with a note and an expanded
// subfolder of two notes gives 4 when recursive and 2 when not; a collapsed one gives 0.
int CTreeFolderNode::GetDisplayedRowCount(int nMode, bool bRecursive)
{
    int nCount = 0;
    std::vector<CTreeFolderNode*> stack{this};
    while (!stack.empty())
    {
        CTreeFolderNode* pFolder = stack.back();
        stack.pop_back();
        if (!pFolder->IsExpanded(nMode))
        {
            continue;
        }
        for (INT_PTR i = 0; i < pFolder->m_children.GetSize(); ++i)
        {
            CTreeNode* pChild = pFolder->m_children[i];
            // The full view ignores the visible flag; in the filtered view a hidden folder is
            // skipped with all its contents.
            if (nMode != kTreeViewFull && !pChild->IsVisible())
            {
                continue;
            }
            ++nCount;
            if (bRecursive && pChild->IsFolder())
            {
                stack.push_back(static_cast<CTreeFolderNode*>(pChild));
            }
        }
    }
    return nCount;
}

void CTreeFolderNode::CollectDisplayedRows(CTreeNodeArray& nodes, int nMode, bool bIncludeSelf, bool bFoldersOnly)
{
    // Depth first, each node before its children: children are pushed last
    // to first.
    std::vector<CTreeNode*> stack{this};
    while (!stack.empty())
    {
        CTreeNode* pNode = stack.back();
        stack.pop_back();
        bool bShown = nMode == kTreeViewFull || pNode->IsVisible();
        if ((pNode != this || bIncludeSelf) && bShown && (pNode->IsFolder() || !bFoldersOnly))
        {
            nodes.Add(pNode);
        }
        // A collapsed folder is listed but not entered, so its children take no rows.
        if (pNode->IsFolder() && static_cast<CTreeFolderNode*>(pNode)->IsExpanded(nMode))
        {
            CTreeNodeArray& children = static_cast<CTreeFolderNode*>(pNode)->m_children;
            for (INT_PTR i = children.GetSize() - 1; i >= 0; --i)
            {
                stack.push_back(children[i]);
            }
        }
    }
}

// Unlike CollectDisplayedRows this enters collapsed folders too. If this folder is itself locked
// the result is empty, even with bIncludeSelf.
void CTreeFolderNode::CollectNodes(CTreeNodeArray& nodes, bool bVisibleOnly, bool bIncludeSelf, bool)
{
    // Depth first, each node before its children; a locked folder is left
    // out with its contents.
    std::vector<CTreeNode*> stack{this};
    while (!stack.empty())
    {
        CTreeNode* pNode = stack.back();
        stack.pop_back();
        if (pNode->IsFolder() && static_cast<CTreeFolderNode*>(pNode)->IsLocked())
        {
            continue;
        }
        if ((pNode != this || bIncludeSelf) && (!bVisibleOnly || pNode->IsVisible()))
        {
            nodes.Add(pNode);
        }
        if (pNode->IsFolder())
        {
            CTreeNodeArray& children = static_cast<CTreeFolderNode*>(pNode)->m_children;
            for (INT_PTR i = children.GetSize() - 1; i >= 0; --i)
            {
                stack.push_back(children[i]);
            }
        }
    }
}

// In the full view the folder's own expanded state does not matter, only that of its ancestors;
// the root has none and is thus shown.
bool CTreeFolderNode::IsShown(int nMode)
{
    if (nMode != kTreeViewFull)
    {
        return IsVisible();
    }
    for (CTreeFolderNode* p = GetParent(); p != nullptr; p = p->GetParent())
    {
        if (!p->IsExpanded(kTreeViewFull))
        {
            return false;
        }
    }
    return true;
}

int CTreeFolderNode::EnsureShownFull()
{
    if (IsExpanded(kTreeViewFull))
    {
        return kShownUnchanged;
    }
    // Being expanded in the filtered view proves that access was already granted, so the password
    // is asked for only when both views are collapsed.
    if (!IsExpanded(kTreeViewFiltered) && HasPassword(nullptr))
    {
        if (!RequestAccess(nullptr))
        {
            return kShownRefused;
        }
        // Opens the other view as well, so that one granted request serves both.
        SetExpandedFlag(kTreeViewFiltered, true);
    }
    SetExpandedFlag(kTreeViewFull, true);
    return kShownChanged;
}

int CTreeFolderNode::EnsureShownFiltered()
{
    if (IsExpanded(kTreeViewFiltered) && IsVisible())
    {
        return kShownUnchanged;
    }
    // Open in both views but hidden: showing it grants no new access, so no password is asked for.
    if (IsExpanded(kTreeViewFiltered) && IsExpanded(kTreeViewFull))
    {
        SetVisibleFlag(true);
        return kShownChanged;
    }
    // Reached when the folder is collapsed in at least one view.
    if (HasPassword(nullptr))
    {
        if (!RequestAccess(nullptr))
        {
            return kShownRefused;
        }
        SetExpandedFlag(kTreeViewFull, true);
    }
    SetVisibleFlag(true);
    SetExpandedFlag(kTreeViewFiltered, true);
    return kShownChanged;
}

// Works from this folder up to the root. The result says whether anything changed, not whether the
// folder is now shown: if this folder opens and its parent refuses access, it is still true.
bool CTreeFolderNode::EnsureShown(int nMode)
{
    bool bChanged = false;
    for (CTreeFolderNode* pFolder = this; pFolder != nullptr; pFolder = pFolder->GetParent())
    {
        int nResult = nMode == kTreeViewFull ? pFolder->EnsureShownFull() : pFolder->EnsureShownFiltered();
        if (nResult == kShownRefused)
        {
            break; // the ancestors stay as they are
        }
        bChanged = bChanged || nResult == kShownChanged;
    }
    return bChanged;
}

void CTreeFolderNode::SetVisible(bool bVisible, bool bShowStatus)
{
    // Hiding is not done here; false leaves all flags alone. ResetVisible is the way to hide.
    if (!bVisible)
    {
        return;
    }
    std::vector<CTreeFolderNode*> chain;
    for (CTreeFolderNode* p = this; p != nullptr; p = p->GetParent())
    {
        // The walk goes upwards but the marking must go downwards, so that a folder's ancestors
        // are already visible when its turn comes.
        chain.push_back(p);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        (*it)->MarkVisible(bShowStatus); // the root first
    }
}

void CTreeFolderNode::MarkVisible(bool)
{
    SetVisibleFlag(true);
    // Expanding in the filtered view is needed too, or a visible child would still have no row.
    SetExpandedFlag(kTreeViewFiltered, true);
}

void CTreeFolderNode::ResetVisible(bool bShowStatus)
{
    // Children before their folder, in order.
    std::vector<std::pair<CTreeFolderNode*, INT_PTR>> stack{{this, 0}};
    while (!stack.empty())
    {
        CTreeFolderNode* pFolder = stack.back().first;
        INT_PTR& nNext = stack.back().second;
        if (nNext >= pFolder->m_children.GetSize())
        {
            // pFolder is a copy of the pointer and stays usable after the pop; nNext refers to the
            // removed element and does not.
            stack.pop_back();
            pFolder->FinishResetVisible(bShowStatus);
            continue;
        }
        CTreeNode* pChild = pFolder->m_children[nNext++];
        if (pChild->IsFolder())
        {
            stack.emplace_back(static_cast<CTreeFolderNode*>(pChild), 0);
        }
        else
        {
            pChild->ResetVisible(bShowStatus);
        }
    }
}

// Leaves the root visible, as the filtered view needs a starting point, and hides all others. The
// full view's expanded flag is untouched.
void CTreeFolderNode::FinishResetVisible(bool)
{
    SetVisibleFlag(GetParent() == nullptr);
    SetExpandedFlag(kTreeViewFiltered, false);
}

CString CTreeFolderNode::GetTitle(bool)
{
    return m_strTitle;
}

void CTreeFolderNode::SetTitle(const CString& strTitle, bool bNotify)
{
    // Compared before the assignment, so setting the same title again sends no notification.
    bool bChanged = m_strTitle != strTitle;
    m_strTitle = strTitle;
    if (bNotify && bChanged)
    {
        NotifyChanged(kTreeChangeTitle);
    }
}

// Bit 1 means expanded, bit 2 means nothing to expand. An expanded empty folder gives 3; a
// collapsed folder holding only notes gives 2 with bFoldersOnly and 0 without.
int CTreeFolderNode::GetExpandState(int nMode, bool bFoldersOnly)
{
    int nState = IsExpanded(nMode) ? 1 : 0;
    if (m_children.GetSize() == 0 || (bFoldersOnly && !HasChildFolder()))
    {
        nState |= 2;
    }
    return nState;
}

void CTreeFolderNode::Search(const CSearchQuery& query, CProgressStatus& progress, CAppEventListener& receiver)
{
    // The walk borrows the matcher by reference, so it is kept in a local that outlives Run.
    std::unique_ptr<CTreeBodyMatcher> pMatcher = NewBodyMatcher();
    CTreeSearchWalk(query, progress, receiver).Run(this, *pMatcher);
}

std::unique_ptr<CTreeBodyMatcher> CTreeFolderNode::NewBodyMatcher()
{
    return std::make_unique<CTreeBodyMatcher>();
}

void CTreeFolderNode::Serialize(CArchive& ar, bool bVisibleOnly, bool bFreshIds, bool bAskPasswords)
{
    SerializeFolder(ar, bVisibleOnly, bFreshIds, bAskPasswords);
}

void CTreeFolderNode::SerializeFolder(CArchive& ar, bool bVisibleOnly, bool bFreshIds, bool bAskPasswords)
{
    if (ar.IsStoring())
    {
        // A hidden start folder writes nothing at all, not even an end mark, so a reader must not
        // expect a folder in that case.
        if (bVisibleOnly && !IsVisible())
        {
            return;
        }
        StoreTree(ar, bVisibleOnly, bAskPasswords);
        return;
    }
    LoadTree(ar, bVisibleOnly, bFreshIds, bAskPasswords);
}

// Storing and loading must keep the same fields in the same order. Only the full view's expanded
// flag is stored; the filtered one is a passing state.
void CTreeFolderNode::SerializeHead(CArchive& ar, bool bFreshIds)
{
    if (ar.IsStoring())
    {
        StoreCommon(ar);
        ar << static_cast<DWORD>(IsExpanded(kTreeViewFull) ? 1 : 0);
        ar << m_nCategory;
        return;
    }
    LoadCommon(ar, bFreshIds);
    DWORD nExpanded = 0;
    ar >> nExpanded;
    SetExpandedFlag(kTreeViewFull, nExpanded != 0);
    ar >> m_nCategory;
}

void CTreeFolderNode::SerializeTail(CArchive& ar)
{
    if (!ar.IsLoading())
    {
        return;
    }
    // Saved after loading, when the children have been read but the folder is not yet in its
    // parent's list.
    SaveToStorage();
}

// Folders are written head, children (each behind its type), end mark and
// tail; a stack of folders with their next child replaces the recursion.
void CTreeFolderNode::StoreTree(CArchive& ar, bool bVisibleOnly, bool bAskPasswords)
{
    struct Frame
    {
        CTreeFolderNode* m_pFolder;
        INT_PTR m_nNext;
    };
    SerializeHead(ar, false);
    bool bWrite = BeginStoreChildren(bVisibleOnly, bAskPasswords);
    // Starting at the end of the children skips them without a special case: the loop goes
    // straight to the end mark, and a folder whose contents are withheld is stored as an empty
    // one.
    std::vector<Frame> stack{{this, bWrite ? 0 : m_children.GetSize()}};
    while (!stack.empty())
    {
        CTreeFolderNode* pFolder = stack.back().m_pFolder;
        INT_PTR& nNext = stack.back().m_nNext;
        CTreeNode* pChild = nullptr;
        while (pChild == nullptr && nNext < pFolder->m_children.GetSize())
        {
            // Hidden children are passed over before their type is written; otherwise a type would
            // stand in the stream with no node behind it.
            CTreeNode* pCandidate = pFolder->m_children[nNext++];
            pChild = !bVisibleOnly || pCandidate->IsVisible() ? pCandidate : nullptr;
        }
        if (pChild == nullptr)
        {
            // A folder holding a note and an empty subfolder is written as head, 1, note, 0,
            // subfolder head, 2, 2.
            ar << kStreamEnd;
            pFolder->SerializeTail(ar);
            stack.pop_back();
            continue;
        }
        ar << (pChild->IsFolder() ? kStreamFolder : kStreamNote);
        if (!pChild->IsFolder())
        {
            pChild->Serialize(ar, bVisibleOnly, false, bAskPasswords);
            continue;
        }
        auto* pSub = static_cast<CTreeFolderNode*>(pChild);
        pSub->SerializeHead(ar, false);
        bWrite = pSub->BeginStoreChildren(bVisibleOnly, bAskPasswords);
        // The push may move the stack's elements, so nNext is not used after it.
        stack.push_back({pSub, bWrite ? 0 : pSub->m_children.GetSize()});
    }
}

// Decides whether a folder's contents may be written. Without a password, or when it is expanded
// in the view being stored, they may; otherwise access must be asked for and granted, and without
// bAskPasswords the contents are left out silently.
bool CTreeFolderNode::BeginStoreChildren(bool bVisibleOnly, bool bAskPasswords)
{
    int nMode = bVisibleOnly ? kTreeViewFiltered : kTreeViewFull;
    if (!HasPassword(nullptr) || IsExpanded(nMode))
    {
        return true;
    }
    bool bWriteChildren = bAskPasswords && RequestAccess(nullptr);
    if (bWriteChildren)
    {
        // Granted access also opens the folder, so a listener is told that its children have
        // appeared.
        Expand(nMode, false);
        NotifyChanged(kTreeChangeChildren);
    }
    return bWriteChildren;
}

CTreeNode* CTreeFolderNode::CreateChildOfType(int nType, bool bMarkForSync)
{
    if (nType == kStreamFolder)
    {
        return CreateChildFolder(this, GetNotifyFlag(), CRecordId(), bMarkForSync);
    }
    if (nType == kStreamNote)
    {
        return CreateChildNote(this, GetNotifyFlag(), CRecordId(), bMarkForSync);
    }
    // The end mark lands here, and so does any unknown value: LoadTree closes the current folder
    // in both cases.
    return nullptr;
}

// Reads the head, the children up to the end mark and the tail of each
// folder with a stack of the open folders. A folder or note joins its
// parent once read, and also when reading it failed (the caller reports).
void CTreeFolderNode::LoadTree(CArchive& ar, bool bVisibleOnly, bool bFreshIds, bool bAskPasswords)
{
    SerializeHead(ar, bFreshIds);
    // Keeps the size and changes only the growth step, so that a long list of children does not
    // reallocate for each one. Children already present stay, and loaded ones are appended.
    m_children.SetSize(m_children.GetSize(), kLoadGrowBy);
    std::vector<CTreeFolderNode*> stack{this};
    try
    {
        while (!stack.empty())
        {
            CTreeFolderNode* pFolder = stack.back();
            int nType = kStreamEnd;
            ar >> nType;
            CTreeNode* pChild = pFolder->CreateChildOfType(nType, false);
            if (pChild == nullptr)
            {
                // Runs before the pop: if it throws, the folder is still on the stack and the
                // handler below attaches it.
                pFolder->SerializeTail(ar);
                stack.pop_back();
                // An empty stack means this folder itself is finished; placing it in a parent is
                // left to the caller.
                if (!stack.empty())
                {
                    stack.back()->m_children.Add(pFolder);
                }
                continue;
            }
            if (!pChild->IsFolder())
            {
                try
                {
                    pChild->Serialize(ar, bVisibleOnly, bFreshIds, bAskPasswords);
                }
                catch (...)
                {
                    // Until it is added nobody owns the note, so a failed read would leak it.
                    // Added half-read, it is deleted with its folder.
                    pFolder->m_children.Add(pChild);
                    throw;
                }
                pFolder->m_children.Add(pChild);
                continue;
            }
            auto* pSub = static_cast<CTreeFolderNode*>(pChild);
            // Pushed before its head is read, so that a failure in the head also finds it on the
            // stack.
            stack.push_back(pSub);
            pSub->SerializeHead(ar, bFreshIds);
            pSub->m_children.SetSize(pSub->m_children.GetSize(), kLoadGrowBy);
        }
    }
    catch (...)
    {
        // Attaches each unfinished folder to the one below it on the stack. With this folder, A
        // and B open, B goes into A and then A into this folder; entry 0 is this folder and needs
        // no parent here.
        for (size_t i = stack.size(); i > 1; --i)
        {
            stack[i - 2]->m_children.Add(stack[i - 1]);
        }
        throw;
    }
}

bool CTreeFolderNode::CopyFrom(CTreeNode& other)
{
    return CTreeNode::CopyFrom(other);
}

LONGLONG CTreeFolderNode::GetSizeEstimate()
{
    LONGLONG nSize = 0;
    std::vector<CTreeFolderNode*> stack{this};
    while (!stack.empty())
    {
        CTreeFolderNode* pFolder = stack.back();
        stack.pop_back();
        // Folders contribute their own size only and their children follow through the stack;
        // calling GetSizeEstimate on a child folder would walk its subtree recursively.
        nSize += pFolder->GetOwnSizeEstimate();
        for (INT_PTR i = 0; i < pFolder->m_children.GetSize(); ++i)
        {
            CTreeNode* pChild = pFolder->m_children[i];
            if (pChild->IsFolder())
            {
                stack.push_back(static_cast<CTreeFolderNode*>(pChild));
            }
            else
            {
                nSize += pChild->GetSizeEstimate();
            }
        }
    }
    return nSize;
}

LONGLONG CTreeFolderNode::GetOwnSizeEstimate()
{
    // The qualified call reaches the base version; an unqualified one would come back through
    // GetSizeEstimate without end.
    return CTreeNode::GetSizeEstimate() + kFolderEstimate;
}

void CTreeFolderNode::AppendPlainText(CString& strText, bool bWithTitles, bool bVisibleOnly)
{
    const CString strSeparator = PlainTextSeparator();
    // A folder adds its path and separator, then each child's text and a
    // separator; a hidden or locked folder adds nothing.
    auto enter = [&](CTreeFolderNode* pFolder)
    {
        // With bVisibleOnly the filtered view's expanded flag decides whether a folder with a
        // password may be read, otherwise the full view's.
        if ((bVisibleOnly && !pFolder->IsVisible()) ||
            (pFolder->HasPassword(nullptr) && !pFolder->IsExpanded(bVisibleOnly ? kTreeViewFiltered : kTreeViewFull)))
        {
            return false;
        }
        if (bWithTitles)
        {
            pFolder->GetPath(strText, false, true);
            strText += strSeparator;
        }
        return true;
    };
    if (!enter(this))
    {
        return;
    }
    std::vector<std::pair<CTreeFolderNode*, INT_PTR>> stack{{this, 0}};
    while (!stack.empty())
    {
        CTreeFolderNode* pFolder = stack.back().first;
        INT_PTR& nNext = stack.back().second;
        if (nNext >= pFolder->m_children.GetSize())
        {
            stack.pop_back();
            // The start folder gets no closing separator, since that belongs to the list of the
            // folder around it.
            if (!stack.empty())
            {
                strText += strSeparator; // behind the finished child folder
            }
            continue;
        }
        CTreeNode* pChild = pFolder->m_children[nNext++];
        if (bVisibleOnly && !pChild->IsVisible())
        {
            continue;
        }
        // The call to enter has an effect: it already writes the path of a folder it accepts.
        if (pChild->IsFolder() && enter(static_cast<CTreeFolderNode*>(pChild)))
        {
            stack.emplace_back(static_cast<CTreeFolderNode*>(pChild), 0);
            continue;
        }
        if (!pChild->IsFolder())
        {
            pChild->AppendPlainText(strText, bWithTitles, bVisibleOnly);
        }
        // Follows a note's text, and also stands alone for a locked child folder. Hidden children
        // were skipped earlier and leave no separator.
        strText += strSeparator;
    }
}

CTreeNode* CTreeFolderNode::AddChildFolder(bool bVisibleIndexing, const CRecordId& id, int nIndex, int,
                                           bool bMarkForSync)
{
    CTreeNode* pChild = CreateChildFolder(this, GetNotifyFlag(), id, bMarkForSync);
    InsertChild(pChild, bVisibleIndexing, nIndex);
    return pChild;
}

CTreeNode* CTreeFolderNode::AddChildNote(bool bVisibleIndexing, const CRecordId& id, int nIndex, int,
                                         bool bMarkForSync)
{
    CTreeNode* pChild = CreateChildNote(this, GetNotifyFlag(), id, bMarkForSync);
    InsertChild(pChild, bVisibleIndexing, nIndex);
    return pChild;
}

CTreeNode* CTreeFolderNode::AddNoteWithDocument(bool bVisibleIndexing, int nIndex, const CRichTextDocument& document)
{
    // Nodes without a store get an id here; a stored folder makes its own.
    CRecordId id;
    id.CreateUnique();
    CTreeNode* pNote = AddChildNote(bVisibleIndexing, id, nIndex, 0, true);
    // The cast below needs a real note.
    if (pNote == nullptr || !pNote->IsNote())
    {
        return nullptr;
    }
    static_cast<CTreeNoteNode*>(pNote)->SetDocument(document, true);
    return pNote;
}

// Takes over the node: from here on the folder deletes it. A negative index, or a translated one
// at or past the end, appends; with three children, index 1 under plain indexing puts the node
// second.
void CTreeFolderNode::InsertChild(CTreeNode* pNode, bool bVisibleIndexing, int nIndex)
{
    BumpStructureStamp();
    pNode->SetParent(this);
    // Asks for an end position as well, so that a node can go behind the last visible child.
    int nReal = nIndex < 0 ? -1 : GetRealIndex(nIndex, bVisibleIndexing, true);
    if (nReal < 0 || nReal >= m_children.GetSize())
    {
        m_children.Add(pNode);
    }
    else
    {
        m_children.InsertAt(nReal, pNode);
    }
}

// Without a password IsLocked is false and the access checks in this class let everything through;
// they matter where an override answers true.
bool CTreeFolderNode::HasPassword(CString*)
{
    return false;
}

// Tests this folder first and then those below. bSkipExpanded passes over protected folders
// already open in the chosen view, leaving those that would still need a password; their
// subfolders are still examined.
bool CTreeFolderNode::ContainsProtectedFolder(bool bVisibleOnly, bool bSkipExpanded)
{
    int nMode = bVisibleOnly ? kTreeViewFiltered : kTreeViewFull;
    std::vector<CTreeFolderNode*> stack{this};
    while (!stack.empty())
    {
        CTreeFolderNode* pFolder = stack.back();
        stack.pop_back();
        // A hidden folder takes its whole subtree out of the search.
        if (bVisibleOnly && !pFolder->IsVisible())
        {
            continue;
        }
        if (pFolder->HasPassword(nullptr) && !(bSkipExpanded && pFolder->IsExpanded(nMode)))
        {
            return true;
        }
        for (INT_PTR i = pFolder->m_children.GetSize() - 1; i >= 0; --i)
        {
            if (pFolder->m_children[i]->IsFolder())
            {
                stack.push_back(static_cast<CTreeFolderNode*>(pFolder->m_children[i]));
            }
        }
    }
    return false;
}

void CTreeFolderNode::SetPassword(const CString&, const CString&)
{
}

bool CTreeFolderNode::RequestAccess(CWnd*)
{
    return true;
}

// The folder itself remains; the result tells whether there was anything to delete.
bool CTreeFolderNode::DeleteAllChildren(bool)
{
    bool bAny = m_children.GetSize() > 0;
    DeleteChildNodes();
    return bAny;
}

void CTreeFolderNode::RemoveChild(CTreeNode* pNode)
{
    int nIndex = GetChildIndex(pNode, false);
    // GetChildIndex returns the number of children when the node is not found, so the range and
    // the pointer are checked before anything is deleted.
    if (nIndex < m_children.GetSize() && m_children[nIndex] == pNode)
    {
        DeleteChild(nIndex, false);
    }
}

// The index must name an existing child, as it is not checked here. The child and everything below
// it are destroyed, so pointers to them become invalid.
void CTreeFolderNode::DeleteChild(int nIndex, bool bVisibleIndexing)
{
    int nReal = GetRealIndex(nIndex, bVisibleIndexing, false);
    CTreeNode* pChild = m_children.GetAt(nReal);
    // Taken out of the list first, so the list holds no dangling pointer while the destructor
    // runs.
    m_children.RemoveAt(nReal);
    delete pChild;
}

void CTreeFolderNode::RemoveChildren(CTreeNodeArray& nodes)
{
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        // Compares addresses without reading the node, so a second entry for an already deleted
        // child finds nothing. The array's pointers are invalid afterwards.
        RemoveChild(nodes[i]);
    }
}

bool CTreeFolderNode::Expand(int nMode, bool)
{
    // Set before counting, because a collapsed folder counts as having no rows. No password is
    // asked for here; callers request access first.
    SetExpandedFlag(nMode, true);
    int nRows = GetDisplayedRowCount(nMode, false);
    if (nRows > 0 && HasPassword(nullptr))
    {
        NotifyChanged(kTreeChangeChildren);
    }
    return nRows > 0;
}

bool CTreeFolderNode::Collapse(int nMode)
{
    // Counted while still expanded, since the result tells whether rows disappear.
    int nRows = GetDisplayedRowCount(nMode, false);
    SetExpandedFlag(nMode, false);
    bool bHasPassword = HasPassword(nullptr);
    int nOther = nMode == kTreeViewFull ? kTreeViewFiltered : kTreeViewFull;
    bool bOtherCleared = false;
    // A folder with a password must close in both views: left open in the other one, it would not
    // be locked according to IsLocked.
    if (bHasPassword && IsExpanded(nOther))
    {
        SetExpandedFlag(nOther, false);
        bOtherCleared = true;
    }
    if ((nRows > 0 && bHasPassword) || bOtherCleared)
    {
        NotifyChanged(kTreeChangeChildren);
    }
    return nRows > 0;
}

bool CTreeFolderNode::ToggleExpand(int nMode, bool bAsk)
{
    // The result tells whether rows appear or disappear, not which state the folder ends in.
    return IsExpanded(nMode) ? Collapse(nMode) : Expand(nMode, bAsk);
}

bool CTreeFolderNode::LockProtected(CTreeFolderNode* pFolder)
{
    bool bChanged = false;
    try
    {
        // The folder, then the folders below it that are reachable without
        // passing a locked one, depth first: each is locked in turn.
        CTreeNodeArray nodes;
        nodes.Add(pFolder);
        // The array grows during the first pass, so its size is read anew each time.
        for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
        {
            if (!nodes[i]->IsFolder())
            {
                continue;
            }
            auto* pNode = static_cast<CTreeFolderNode*>(nodes[i]);
            if (pNode->HasPassword(nullptr) && (pNode->IsExpanded(0) || pNode->IsExpanded(1)))
            {
                pNode->SetExpandedFlag(0, false);
                pNode->SetExpandedFlag(1, false);
                // Also hidden in the filtered view, so that a locked folder does not stay there as
                // a search result.
                pNode->SetVisibleFlag(false);
                pNode->SaveToStorage();
                bChanged = true;
            }
            if (i == 0)
            {
                // Called once, after the start folder was handled: if that has just been locked,
                // nothing is collected. Otherwise the list is complete before the folders below
                // are locked, so a protected folder inside another open one is still reached.
                pFolder->CollectNodes(nodes, false, false, false);
            }
        }
    }
    catch (...)
    {
    }
    return bChanged;
}

int CTreeFolderNode::GetChildCount(bool bVisibleOnly) const
{
    if (!bVisibleOnly)
    {
        return static_cast<int>(m_children.GetSize());
    }
    int nCount = 0;
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        nCount += m_children[i]->IsVisible() ? 1 : 0;
    }
    return nCount;
}

// With hidden, A, B as children, visible index 1 gives B and plain index 1 gives A. An index
// outside the range gives null.
CTreeNode* CTreeFolderNode::GetChild(int nIndex, bool bVisibleOnly) const
{
    if (nIndex < 0)
    {
        return nullptr;
    }
    int nSeen = 0;
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        CTreeNode* pChild = m_children[i];
        if (bVisibleOnly && !pChild->IsVisible())
        {
            continue;
        }
        if (nSeen++ == nIndex)
        {
            return pChild;
        }
    }
    return nullptr;
}

// Turns a position among the visible children into one among all of them. With A, hidden, B,
// visible index 1 gives 2, the place of B; with bAllowEnd it gives 1, directly behind A, so an
// inserted node stays next to its visible predecessor.
int CTreeFolderNode::GetRealIndex(int nIndex, bool bVisibleIndexing, bool bAllowEnd) const
{
    if (!bVisibleIndexing)
    {
        return nIndex;
    }
    int nCount = 0;
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        if (!m_children[i]->IsVisible())
        {
            continue;
        }
        if (nCount == nIndex)
        {
            return static_cast<int>(i);
        }
        ++nCount;
        if (bAllowEnd && nCount == nIndex)
        {
            return static_cast<int>(i) + 1;
        }
    }
    return nCount;
}

// Counts the children before the node. For a node that is not a child this is the full count, not
// -1, so callers must check the result. With bVisibleOnly a hidden node gets the number of visible
// children before it.
int CTreeFolderNode::GetChildIndex(const CTreeNode* pNode, bool bVisibleOnly) const
{
    int nCount = 0;
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        if (m_children[i] == pNode)
        {
            break;
        }
        if (!bVisibleOnly || m_children[i]->IsVisible())
        {
            ++nCount;
        }
    }
    return nCount;
}

CTreeNode* CTreeFolderNode::FindById(const CRecordId& id, bool bTestSelf)
{
    // A zero id stands for no id, so it must not match nodes that have none.
    if (id.IsZero())
    {
        return nullptr;
    }
    // Depth first, each node before its children; the first match wins.
    std::vector<CTreeNode*> stack{this};
    while (!stack.empty())
    {
        CTreeNode* pNode = stack.back();
        stack.pop_back();
        if ((pNode != this || bTestSelf) && pNode->GetId() == id)
        {
            return pNode;
        }
        // Locked and collapsed folders are searched too, unlike in CollectNodes.
        if (pNode->IsFolder())
        {
            CTreeNodeArray& children = static_cast<CTreeFolderNode*>(pNode)->m_children;
            for (INT_PTR i = children.GetSize() - 1; i >= 0; --i)
            {
                stack.push_back(children[i]);
            }
        }
    }
    return nullptr;
}

CTreeNode* CTreeFolderNode::FindChildByTitle(const CString& strTitle)
{
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        // Exact comparison among the direct children; with equal titles the first one wins.
        if (m_children[i]->GetTitle(true) == strTitle)
        {
            return m_children[i];
        }
    }
    return nullptr;
}

bool CTreeFolderNode::HasChildFolder() const
{
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        if (m_children[i]->IsFolder())
        {
            return true;
        }
    }
    return false;
}

// One folder below the lowest cuttable category anywhere in the subtree blocks the cut, because
// cutting this folder would take that one along.
bool CTreeFolderNode::CanBeCut() const
{
    std::vector<const CTreeFolderNode*> stack{this};
    while (!stack.empty())
    {
        const CTreeFolderNode* pFolder = stack.back();
        stack.pop_back();
        if (pFolder->m_nCategory < kLowestCuttableCategory)
        {
            return false;
        }
        for (INT_PTR i = 0; i < pFolder->m_children.GetSize(); ++i)
        {
            if (pFolder->m_children[i]->IsFolder())
            {
                stack.push_back(static_cast<const CTreeFolderNode*>(pFolder->m_children[i]));
            }
        }
    }
    return true;
}

bool CTreeFolderNode::IsLocked()
{
    // Open in either view is enough to count as unlocked, which is why Collapse and LockProtected
    // clear both flags.
    return HasPassword(nullptr) && !IsExpanded(kTreeViewFull) && !IsExpanded(kTreeViewFiltered);
}

// Removes the child without deleting it, so ownership passes to the caller. The node's parent
// pointer stays until InsertChild sets a new one. Returns the former position among all children,
// or -1 when it was not a child.
int CTreeFolderNode::DetachChild(CTreeNode* pNode)
{
    BumpStructureStamp();
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        if (m_children[i] == pNode)
        {
            m_children.RemoveAt(i);
            return static_cast<int>(i);
        }
    }
    return -1;
}
