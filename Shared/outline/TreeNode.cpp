/*
 * Implements the part of a tree item that folders and notes share: title, id, parent link, visible
 * flag, optional attribute block and alarms. A node owns its block and its alarms, both of which
 * are created on demand and may be null, while the parent is only a back pointer. Position and
 * protection are worked out by following that pointer upwards, so moving a node must change it
 * together with the child arrays of both folders. The common archive part is written and read
 * field by field in the same order. Display and storage methods give neutral answers here for
 * derived classes to refine.
 */
#include "TreeNode.h"

#include "Shared/core/AppEvents.h"
#include "Shared/core/SearchQuery.h"
#include "Shared/framework/CArchive.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "Shared/outline/TreeAttributeBlock.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeNodeEvent.h"

#include <algorithm>
#include <vector>

namespace
{
const LONGLONG kNodeEstimate = 64;
const LONGLONG kNodeWithBlockEstimate = 80;
const LONGLONG kAlarmEstimate = 224;
const LONGLONG kAlarmListEstimate = 40;
} // namespace

UINT CTreeNode::s_nStructureStamp = 0;

CTreeNode::CTreeNode(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id)
    : m_pExtAttributes(nullptr), m_pAlarms(nullptr), m_pParent(pParent), m_bVisible(true), m_bNotify(bNotify),
      m_id(id)
{
}

// Derived parts are already gone when this runs, so virtual calls made by listeners reach the
// versions of this class. The event goes out before the members are deleted, while title, block
// and alarms can still be read. The parent's child array is not touched here.
CTreeNode::~CTreeNode()
{
    BumpStructureStamp();
    if (m_bNotify && !m_id.IsZero())
    {
        BroadcastAppEvent(MakeTreeNodeEvent(APPEVT_ITEM_DELETED, this, 0, nullptr));
    }
    delete m_pExtAttributes;
    delete m_pAlarms;
}

// Returns false both when there is nothing to move and when storing failed; only the second sets
// *pbFailed, after the node was put back.
bool CTreeNode::MoveTo(CTreeFolderNode* pNewParent, int nIndex, bool bVisibleIndexing, bool bNotify, bool* pbFailed)
{
    if (pbFailed != nullptr)
    {
        *pbFailed = false;
    }
    if (pNewParent == nullptr || static_cast<CTreeNode*>(pNewParent) == this)
    {
        return false;
    }
    int nTarget = pNewParent->GetRealIndex(nIndex, bVisibleIndexing, true);
    // Clamped because the array insert below needs an index from 0 to the child count.
    nTarget = std::clamp(nTarget, 0, pNewParent->GetChildCount(false));
    CTreeFolderNode* pOldParent = m_pParent;
    BumpStructureStamp();
    int nOld = -1;
    if (pOldParent != nullptr)
    {
        nOld = pOldParent->GetChildIndex(this, false);
        if (pOldParent == pNewParent)
        {
            if (nTarget == nOld)
            {
                return false;
            }
            // The target was counted with the node still in the list. With A B C D, moving A to 3
            // becomes 2 once A is out, which gives B C A D.
            if (nTarget > nOld)
            {
                --nTarget;
            }
        }
        pOldParent->DetachChild(this);
    }
    m_pParent = pNewParent;
    pNewParent->GetChildren().InsertAt(nTarget, this);
    // The new list first: until the old one is written the item is listed
    // twice on disk, never nowhere.
    bool bStored = pNewParent->SaveToStorage() && SaveToStorage();
    if (bStored && pOldParent != nullptr && pOldParent != pNewParent)
    {
        bStored = pOldParent->SaveToStorage();
    }
    // Puts the node back at its old index and writes the lists again, since one of the saves above
    // may already have stored the new arrangement.
    if (!bStored)
    {
        pNewParent->DetachChild(this);
        m_pParent = pOldParent;
        if (pOldParent != nullptr)
        {
            pOldParent->GetChildren().InsertAt(std::clamp(nOld, 0, pOldParent->GetChildCount(false)), this);
            pOldParent->SaveToStorage();
        }
        pNewParent->SaveToStorage();
        if (pbFailed != nullptr)
        {
            *pbFailed = true;
        }
        return false;
    }
    if (bNotify)
    {
        pNewParent->NotifyChanged(kTreeChangeChildren);
        // A move within one folder sends a single event.
        if (pOldParent != nullptr && pOldParent != pNewParent)
        {
            pOldParent->NotifyChanged(kTreeChangeChildren);
        }
    }
    return true;
}

int CTreeNode::GetDisplayedRowCount(int, bool)
{
    return 0;
}

void CTreeNode::CollectDisplayedRows(CTreeNodeArray& nodes, int nMode, bool bIncludeSelf, bool bFoldersOnly)
{
    // Outside the full view a node counts only while its visible flag is set.
    if (bIncludeSelf && (nMode == kTreeViewFull || m_bVisible) && (IsFolder() || !bFoldersOnly))
    {
        nodes.Add(this);
    }
}

void CTreeNode::CollectNodes(CTreeNodeArray& nodes, bool bVisibleOnly, bool bIncludeSelf, bool)
{
    if (bIncludeSelf && (!bVisibleOnly || m_bVisible))
    {
        nodes.Add(this);
    }
}

// Reset means hidden, although a new node starts out visible.
void CTreeNode::ResetVisible(bool)
{
    m_bVisible = false;
}

bool CTreeNode::IsPasswordProtected(bool bIncludeSelf, bool bCountFilePassword)
{
    // A note, or a folder that is not to count itself, starts at its parent. One protected folder
    // anywhere up the chain is enough.
    CTreeFolderNode* pFolder = bIncludeSelf && IsFolder() ? static_cast<CTreeFolderNode*>(this) : m_pParent;
    for (; pFolder != nullptr; pFolder = pFolder->GetParent())
    {
        if (pFolder->HasPassword(nullptr))
        {
            return true;
        }
        // The file password counts only through folders above this node, not for the node itself.
        if (bCountFilePassword && pFolder != this && pFolder->IsInProtectedFile())
        {
            return true;
        }
    }
    return false;
}

int CTreeNode::GetIconCount()
{
    return 0;
}

int CTreeNode::GetIcon(int)
{
    return -1;
}

// Each output pointer may be null; those given receive the defaults.
int CTreeNode::GetDisplayAttributes(int* pTextColor, int* pBackColor, bool* pBold, bool* pCompleted)
{
    const int kDefaultColor = 0xFEFFFF;
    if (pTextColor != nullptr)
    {
        *pTextColor = kDefaultColor;
    }
    if (pBackColor != nullptr)
    {
        *pBackColor = kDefaultColor;
    }
    if (pBold != nullptr)
    {
        *pBold = false;
    }
    if (pCompleted != nullptr)
    {
        *pCompleted = false;
    }
    return 0;
}

void CTreeNode::NotifyChanged(int nChangeKind)
{
    if (m_bNotify)
    {
        BroadcastAppEvent(MakeTreeNodeEvent(APPEVT_ITEM_CHANGED, this, nChangeKind, nullptr));
    }
}

void CTreeNode::Serialize(CArchive& ar, bool, bool bFreshIds, bool)
{
    SerializeCommon(ar, bFreshIds);
}

void CTreeNode::SerializeCommon(CArchive& ar, bool bFreshIds)
{
    if (ar.IsStoring())
    {
        StoreCommon(ar);
    }
    else
    {
        LoadCommon(ar, bFreshIds);
    }
}

// LoadCommon reads exactly this order: title, id, block length and bytes, alarm flag, alarms. A
// change here needs the same change there, or all that follows in the stream is misread.
void CTreeNode::StoreCommon(CArchive& ar)
{
    ar << m_strTitle;
    CRecordId id = m_id;
    id.Serialize(ar);
    const BYTE* pData = m_pExtAttributes != nullptr ? m_pExtAttributes->GetData() : nullptr;
    int nLength = pData != nullptr ? static_cast<int>(m_pExtAttributes->GetSize()) : 0;
    ar << nLength;
    if (nLength > 0)
    {
        ar.Write(pData, static_cast<UINT>(nLength));
    }
    ar << static_cast<int>(m_pAlarms != nullptr ? 1 : 0);
    if (m_pAlarms != nullptr)
    {
        m_pAlarms->Serialize(ar);
    }
}

void CTreeNode::LoadCommon(CArchive& ar, bool bFreshIds)
{
    ar >> m_strTitle;
    CRecordId id;
    id.Serialize(ar);
    // The id is read in any case to keep the stream position, but taken only by a node that has
    // none and was not asked to stay fresh.
    if (m_id.IsZero() && !bFreshIds)
    {
        m_id = id;
    }
    FreeExtAttributes();
    int nLength = 0;
    ar >> nLength;
    if (nLength > 0)
    {
        CTreeAttributeBlock* pBlock = GetExtAttributes(true);
        BYTE* pData = pBlock != nullptr ? pBlock->GetData() : nullptr;
        // A stored block shorter than the current one fills just its beginning; the rest stays as
        // the new block was created.
        if (pData != nullptr && static_cast<UINT32>(nLength) <= pBlock->GetSize())
        {
            if (ar.Read(pData, static_cast<UINT>(nLength)) != static_cast<UINT>(nLength))
            {
                AfxThrowArchiveException(CArchiveException::endOfFile);
            }
        }
        else
        {
            // Data that does not fit is dropped whole but still read past, so that the alarm flag
            // comes next. 600 bytes go in chunks of 256, 256 and 88.
            FreeExtAttributes();
            BYTE skip[256];
            for (int nLeft = nLength; nLeft > 0;)
            {
                UINT nChunk = static_cast<UINT>(std::min(nLeft, static_cast<int>(sizeof(skip))));
                if (ar.Read(skip, nChunk) != nChunk)
                {
                    AfxThrowArchiveException(CArchiveException::endOfFile);
                }
                nLeft -= static_cast<int>(nChunk);
            }
        }
    }
    int nAlarmFlag = 0;
    ar >> nAlarmFlag;
    if (nAlarmFlag == 1)
    {
        GetAlarms(true)->Serialize(ar);
    }
}

// Goes directly to the receiver of this search, whatever m_bNotify says.
void CTreeNode::ReportSearchHit(CAppEventListener& receiver, const CString& strSnippet)
{
    receiver.Notify(MakeTreeNodeEvent(APPEVT_SEARCH_HIT, this, 0, &strSnippet));
}

bool CTreeNode::AlarmsMatch(const CSearchQuery& query, CString* pSnippet)
{
    if (m_pAlarms == nullptr)
    {
        return false;
    }
    for (INT_PTR i = 0; i < m_pAlarms->GetSize(); ++i)
    {
        // Match returns 0 for a hit; the first matching description ends the loop.
        if (query.Match(m_pAlarms->GetAt(i).m_strDescription, pSnippet) == 0)
        {
            return true;
        }
    }
    return false;
}

// Copies title and alarms only; id, parent, visible flag and attribute block keep their values.
bool CTreeNode::CopyFrom(CTreeNode& other)
{
    m_strTitle = other.m_strTitle;
    if (other.m_pAlarms != nullptr)
    {
        GetAlarms(true)->Copy(*other.m_pAlarms);
    }
    else
    {
        delete m_pAlarms;
        m_pAlarms = nullptr;
    }
    return true;
}

// Appends to strOut without clearing it, and the link form wraps the whole string, so callers
// should pass it empty.
void CTreeNode::GetPath(CString& strOut, bool bAsLink, bool bIncludeRoot)
{
    // Ancestors first; a loop, so that deep trees cannot exhaust the stack.
    std::vector<CTreeNode*> chain{this};
    // Leaving out the root affects ancestors only; the node itself is in the chain regardless.
    // Note N in folder A under root R gives R\A\N, or A\N without the root.
    for (CTreeFolderNode* p = m_pParent; p != nullptr && (bIncludeRoot || p->GetParent() != nullptr);
         p = p->GetParent())
    {
        chain.push_back(p);
    }
    // A separator between every two parts, also around an empty caption (an
    // untitled root), so that the path still names its item.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (it != chain.rbegin())
        {
            strOut += L'\\';
        }
        strOut += (*it)->GetTitle(true);
    }
    if (bAsLink)
    {
        strOut = L"\"link://" + strOut + L"\"";
    }
}

// A five-character title with no block and no alarms gives 64 + 2 * 6 = 76; two alarms add 2 * 224
// + 40 = 488.
LONGLONG CTreeNode::GetSizeEstimate()
{
    LONGLONG nSize = m_pExtAttributes != nullptr ? kNodeWithBlockEstimate : kNodeEstimate;
    if (m_pAlarms != nullptr)
    {
        nSize += kAlarmEstimate * m_pAlarms->GetSize() + kAlarmListEstimate;
    }
    return nSize + 2 * (m_strTitle.GetLength() + 1);
}

// Leaves the arguments untouched, so callers must initialise them.
void CTreeNode::GetDates(FILETIME*, FILETIME*)
{
}

void CTreeNode::SetDates(const FILETIME*, const FILETIME*)
{
}

CTreeAttributeBlock* CTreeNode::GetExtAttributes(bool bCreate)
{
    if (m_pExtAttributes == nullptr && bCreate)
    {
        m_pExtAttributes = NewExtAttributes();
    }
    return m_pExtAttributes;
}

// The node owns the returned block and deletes it.
CTreeAttributeBlock* CTreeNode::NewExtAttributes()
{
    return new CTreeAttributeBlock;
}

// Without bCreate an empty array is deleted and null returned, so null means no alarms and a
// pointer obtained earlier may no longer be valid.
CAlarmInfoArray* CTreeNode::GetAlarms(bool bCreate)
{
    if (bCreate)
    {
        if (m_pAlarms == nullptr)
        {
            m_pAlarms = new CAlarmInfoArray;
        }
        return m_pAlarms;
    }
    if (m_pAlarms != nullptr && m_pAlarms->GetSize() == 0)
    {
        delete m_pAlarms;
        m_pAlarms = nullptr;
    }
    return m_pAlarms;
}

// Reports success with nothing to store, which lets MoveTo carry on for such nodes.
bool CTreeNode::SaveToStorage()
{
    return true;
}

int CTreeNode::GetDepth() const
{
    // Counts the node itself: a root has depth 1, its children 2.
    int nDepth = 1;
    for (const CTreeFolderNode* p = m_pParent; p != nullptr; p = p->GetParent())
    {
        ++nDepth;
    }
    return nDepth;
}

// Tells whether pNode lies above this node, not below it. The node itself and null give false.
bool CTreeNode::IsAncestor(const CTreeNode* pNode) const
{
    for (const CTreeFolderNode* p = m_pParent; p != nullptr; p = p->GetParent())
    {
        if (p == pNode)
        {
            return true;
        }
    }
    return false;
}

void CTreeNode::FreeExtAttributes()
{
    delete m_pExtAttributes;
    // Cleared so that GetExtAttributes can create a new block afterwards.
    m_pExtAttributes = nullptr;
}
