#include "TreeFolderNode.h"

#include "Shared/controls/ProgressStatus.h"
#include "Shared/core/SearchQuery.h"
#include "Shared/framework/CArchive.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "Shared/outline/TreeNoteNode.h"

namespace
{
const LONGLONG kFolderEstimate = 56;
const int kStreamFolder = 0;
const int kStreamNote = 1;
const int kStreamEnd = 2;
const INT_PTR kLoadGrowBy = 30;

// Four line breaks around 76 hyphens: the separator of gathered plain text.
CString PlainTextSeparator()
{
    CString strSeparator(L"\r\n\r\n");
    for (int i = 0; i < 76; ++i)
    {
        strSeparator += L'-';
    }
    strSeparator += L"\r\n\r\n";
    return strSeparator;
}
} // namespace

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
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        delete m_children[i];
    }
    m_children.RemoveAll();
}

int CTreeFolderNode::CountItems(int* pFolders, int* pNotes, int nFlag)
{
    int nCount = 0;
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        CTreeNode* pChild = m_children[i];
        int* pCounter = pChild->IsFolder() ? pFolders : pNotes;
        if (pCounter != nullptr)
        {
            ++*pCounter;
        }
        nCount += 1 + pChild->CountItems(pFolders, pNotes, nFlag);
    }
    return nCount;
}

int CTreeFolderNode::GetDisplayedRowCount(int nMode, bool bRecursive)
{
    if (!IsExpanded(nMode))
    {
        return 0;
    }
    int nCount = 0;
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        CTreeNode* pChild = m_children[i];
        if (nMode == kTreeViewFull || pChild->IsVisible())
        {
            nCount += 1 + (bRecursive ? pChild->GetDisplayedRowCount(nMode, true) : 0);
        }
    }
    return nCount;
}

void CTreeFolderNode::CollectDisplayedRows(CTreeNodeArray& nodes, int nMode, bool bIncludeSelf, bool bFoldersOnly)
{
    CTreeNode::CollectDisplayedRows(nodes, nMode, bIncludeSelf, bFoldersOnly);
    if (!IsExpanded(nMode))
    {
        return;
    }
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        m_children[i]->CollectDisplayedRows(nodes, nMode, true, bFoldersOnly);
    }
}

void CTreeFolderNode::CollectNodes(CTreeNodeArray& nodes, bool bVisibleOnly, bool bIncludeSelf, bool bFoldersOnly)
{
    if (IsLocked())
    {
        return;
    }
    CTreeNode::CollectNodes(nodes, bVisibleOnly, bIncludeSelf, bFoldersOnly);
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        m_children[i]->CollectNodes(nodes, bVisibleOnly, true, bFoldersOnly);
    }
}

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
    if (!IsExpanded(kTreeViewFiltered) && HasPassword(nullptr))
    {
        if (!RequestAccess(nullptr))
        {
            return kShownRefused;
        }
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
    if (IsExpanded(kTreeViewFiltered) && IsExpanded(kTreeViewFull))
    {
        SetVisibleFlag(true);
        return kShownChanged;
    }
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
    if (!bVisible)
    {
        return;
    }
    if (GetParent() != nullptr)
    {
        GetParent()->SetVisible(true, bShowStatus);
    }
    SetVisibleFlag(true);
    SetExpandedFlag(kTreeViewFiltered, true);
}

void CTreeFolderNode::ResetVisible(bool bShowStatus)
{
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        m_children[i]->ResetVisible(bShowStatus);
    }
    SetVisibleFlag(GetParent() == nullptr);
    SetExpandedFlag(kTreeViewFiltered, false);
}

CString CTreeFolderNode::GetTitle(bool)
{
    return m_strTitle;
}

void CTreeFolderNode::SetTitle(const CString& strTitle, bool bNotify)
{
    bool bChanged = m_strTitle != strTitle;
    m_strTitle = strTitle;
    if (bNotify && bChanged)
    {
        NotifyChanged(kTreeChangeTitle);
    }
}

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
    if (progress.IsCancelled())
    {
        return;
    }
    CString strSnippet;
    if (query.Match(m_strTitle, &strSnippet) == 0 || AlarmsMatch(query, &strSnippet))
    {
        ReportSearchHit(receiver, strSnippet);
    }
    if (IsExpanded(kTreeViewFull) || !HasPassword(nullptr))
    {
        for (INT_PTR i = 0; i < m_children.GetSize() && !progress.IsCancelled(); ++i)
        {
            m_children[i]->Search(query, progress, receiver);
        }
    }
    progress.PumpMessages();
}

void CTreeFolderNode::Serialize(CArchive& ar, bool bVisibleOnly, bool bFreshIds, bool bAskPasswords)
{
    SerializeFolder(ar, bVisibleOnly, bFreshIds, bAskPasswords);
}

void CTreeFolderNode::SerializeFolder(CArchive& ar, bool bVisibleOnly, bool bFreshIds, bool bAskPasswords)
{
    if (ar.IsStoring())
    {
        if (bVisibleOnly && !IsVisible())
        {
            return;
        }
        StoreCommon(ar);
        ar << static_cast<DWORD>(IsExpanded(kTreeViewFull) ? 1 : 0);
        ar << m_nCategory;
        StoreChildren(ar, bVisibleOnly, bAskPasswords);
        return;
    }
    LoadCommon(ar, bFreshIds);
    DWORD nExpanded = 0;
    ar >> nExpanded;
    SetExpandedFlag(kTreeViewFull, nExpanded != 0);
    ar >> m_nCategory;
    LoadChildren(ar, bVisibleOnly, bFreshIds, bAskPasswords);
    SaveToStorage();
}

void CTreeFolderNode::StoreChildren(CArchive& ar, bool bVisibleOnly, bool bAskPasswords)
{
    int nMode = bVisibleOnly ? kTreeViewFiltered : kTreeViewFull;
    bool bWriteChildren = true;
    if (HasPassword(nullptr) && !IsExpanded(nMode))
    {
        bWriteChildren = bAskPasswords && RequestAccess(nullptr);
        if (bWriteChildren)
        {
            Expand(nMode, false);
            NotifyChanged(kTreeChangeChildren);
        }
    }
    for (INT_PTR i = 0; bWriteChildren && i < m_children.GetSize(); ++i)
    {
        CTreeNode* pChild = m_children[i];
        if (bVisibleOnly && !pChild->IsVisible())
        {
            continue;
        }
        ar << (pChild->IsFolder() ? kStreamFolder : kStreamNote);
        pChild->Serialize(ar, bVisibleOnly, false, bAskPasswords);
    }
    ar << kStreamEnd;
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
    return nullptr;
}

void CTreeFolderNode::LoadChildren(CArchive& ar, bool bVisibleOnly, bool bFreshIds, bool bAskPasswords)
{
    m_children.SetSize(m_children.GetSize(), kLoadGrowBy);
    for (;;)
    {
        int nType = kStreamEnd;
        ar >> nType;
        CTreeNode* pChild = CreateChildOfType(nType, false);
        if (pChild == nullptr)
        {
            break;
        }
        try
        {
            pChild->Serialize(ar, bVisibleOnly, bFreshIds, bAskPasswords);
        }
        catch (...)
        {
            m_children.Add(pChild); // keeps what was read; the caller reports
            throw;
        }
        m_children.Add(pChild);
    }
}

bool CTreeFolderNode::CopyFrom(CTreeNode& other)
{
    return CTreeNode::CopyFrom(other);
}

LONGLONG CTreeFolderNode::GetSizeEstimate()
{
    LONGLONG nSize = CTreeNode::GetSizeEstimate() + kFolderEstimate;
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        nSize += m_children[i]->GetSizeEstimate();
    }
    return nSize;
}

void CTreeFolderNode::AppendPlainText(CString& strText, bool bWithTitles, bool bVisibleOnly)
{
    if (bVisibleOnly && !IsVisible())
    {
        return;
    }
    if (HasPassword(nullptr) && !IsExpanded(bVisibleOnly ? kTreeViewFiltered : kTreeViewFull))
    {
        return;
    }
    CString strSeparator = PlainTextSeparator();
    if (bWithTitles)
    {
        GetPath(strText, false, true);
        strText += strSeparator;
    }
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        CTreeNode* pChild = m_children[i];
        if (bVisibleOnly && !pChild->IsVisible())
        {
            continue;
        }
        pChild->AppendPlainText(strText, bWithTitles, bVisibleOnly);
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

void CTreeFolderNode::InsertChild(CTreeNode* pNode, bool bVisibleIndexing, int nIndex)
{
    pNode->SetParent(this);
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

bool CTreeFolderNode::HasPassword(CString*)
{
    return false;
}

bool CTreeFolderNode::ContainsProtectedFolder(bool bVisibleOnly, bool bSkipExpanded)
{
    if (bVisibleOnly && !IsVisible())
    {
        return false;
    }
    int nMode = bVisibleOnly ? kTreeViewFiltered : kTreeViewFull;
    if (HasPassword(nullptr) && !(bSkipExpanded && IsExpanded(nMode)))
    {
        return true;
    }
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        CTreeNode* pChild = m_children[i];
        if (pChild->IsFolder() &&
            static_cast<CTreeFolderNode*>(pChild)->ContainsProtectedFolder(bVisibleOnly, bSkipExpanded))
        {
            return true;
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

bool CTreeFolderNode::DeleteAllChildren(bool)
{
    bool bAny = m_children.GetSize() > 0;
    DeleteChildNodes();
    return bAny;
}

void CTreeFolderNode::RemoveChild(CTreeNode* pNode)
{
    int nIndex = GetChildIndex(pNode, false);
    if (nIndex < m_children.GetSize() && m_children[nIndex] == pNode)
    {
        DeleteChild(nIndex, false);
    }
}

void CTreeFolderNode::DeleteChild(int nIndex, bool bVisibleIndexing)
{
    int nReal = GetRealIndex(nIndex, bVisibleIndexing, false);
    CTreeNode* pChild = m_children.GetAt(nReal);
    m_children.RemoveAt(nReal);
    delete pChild;
}

void CTreeFolderNode::RemoveChildren(CTreeNodeArray& nodes)
{
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        RemoveChild(nodes[i]);
    }
}

bool CTreeFolderNode::Expand(int nMode, bool)
{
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
    int nRows = GetDisplayedRowCount(nMode, false);
    SetExpandedFlag(nMode, false);
    bool bHasPassword = HasPassword(nullptr);
    int nOther = nMode == kTreeViewFull ? kTreeViewFiltered : kTreeViewFull;
    bool bOtherCleared = false;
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
    return IsExpanded(nMode) ? Collapse(nMode) : Expand(nMode, bAsk);
}

bool CTreeFolderNode::LockProtected(CTreeFolderNode* pFolder)
{
    bool bChanged = false;
    try
    {
        if (pFolder->HasPassword(nullptr) && (pFolder->IsExpanded(0) || pFolder->IsExpanded(1)))
        {
            pFolder->SetExpandedFlag(0, false);
            pFolder->SetExpandedFlag(1, false);
            pFolder->SetVisibleFlag(false);
            pFolder->SaveToStorage();
            bChanged = true;
        }
        CTreeNodeArray nodes;
        pFolder->CollectNodes(nodes, false, false, false);
        for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
        {
            if (nodes[i]->IsFolder() && LockProtected(static_cast<CTreeFolderNode*>(nodes[i])))
            {
                bChanged = true;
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
    if (id.IsZero())
    {
        return nullptr;
    }
    if (bTestSelf && GetId() == id)
    {
        return this;
    }
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        CTreeNode* pChild = m_children[i];
        if (pChild->GetId() == id)
        {
            return pChild;
        }
        if (pChild->IsFolder())
        {
            CTreeNode* pFound = static_cast<CTreeFolderNode*>(pChild)->FindById(id, true);
            if (pFound != nullptr)
            {
                return pFound;
            }
        }
    }
    return nullptr;
}

CTreeNode* CTreeFolderNode::FindChildByTitle(const CString& strTitle)
{
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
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

bool CTreeFolderNode::CanBeCut() const
{
    if (m_nCategory < kLowestCuttableCategory)
    {
        return false;
    }
    for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    {
        CTreeNode* pChild = m_children[i];
        if (pChild->IsFolder() && !static_cast<const CTreeFolderNode*>(pChild)->CanBeCut())
        {
            return false;
        }
    }
    return true;
}

bool CTreeFolderNode::IsLocked()
{
    return HasPassword(nullptr) && !IsExpanded(kTreeViewFull) && !IsExpanded(kTreeViewFiltered);
}

int CTreeFolderNode::DetachChild(CTreeNode* pNode)
{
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
