/*
 * Implements what a leaf node can do without knowing how its body is stored: visibility, caption,
 * search, archive, copying and plain text. The body is reached through virtuals such as
 * GetDocument, SetDocument and GetPlainText, which a derived class supplies. Questions about
 * visibility, and requests to show the note, go on to the parent folder. Search reads a match
 * result of 0 as a match, 1 as a rejection and other values as undecided.
 */
#include "TreeNoteNode.h"

#include "Shared/controls/ProgressStatus.h"
#include "Shared/core/Logger.h"
#include "Shared/core/SearchQuery.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/framework/CArchive.h"
#include "Shared/outline/TreeFolderNode.h"

namespace
{
const int kNoteExpandState = 4;
} // namespace

CTreeNoteNode::CTreeNoteNode(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id)
    : CTreeNode(pParent, bNotify, id)
{
}

int CTreeNoteNode::CountItems(int*, int*, int)
{
    return 0;
}

bool CTreeNoteNode::IsShown(int nMode)
{
    CTreeFolderNode* pParent = GetParent();
    if (pParent == nullptr)
    {
        return nMode == kTreeViewFull || IsVisible();
    }
    // The parent must be both shown and expanded in the same view, so a collapsed folder hides its
    // notes even when their own flag is set.
    bool bParentShown = pParent->IsShown(nMode) && pParent->IsExpanded(nMode);
    return nMode == kTreeViewFull ? bParentShown : bParentShown && IsVisible();
}

bool CTreeNoteNode::EnsureShown(int nMode)
{
    if (IsShown(nMode))
    {
        return false;
    }
    if (GetParent() != nullptr)
    {
        // The result is not needed: the note was hidden, so this call reports a change either way.
        GetParent()->EnsureShown(nMode);
    }
    if (nMode != kTreeViewFull)
    {
        SetVisibleFlag(true);
    }
    return true;
}

void CTreeNoteNode::SetVisible(bool bVisible, bool bShowStatus)
{
    SetVisibleFlag(bVisible);
    // Showing a note also shows its folder, or the filtered view would still hide it. Hiding stops
    // here, because siblings may need the folder.
    if (bVisible && GetParent() != nullptr)
    {
        GetParent()->SetVisible(true, bShowStatus);
    }
}

CString CTreeNoteNode::GetTitle(bool bForDisplay)
{
    if (!m_strTitle.IsEmpty() || !bForDisplay || IsBodyEmpty())
    {
        return m_strTitle;
    }
    CString strFirstLine;
    GetFirstLineTitle(strFirstLine, true);
    return L"\"" + strFirstLine + L"\"";
}

void CTreeNoteNode::SetTitle(const CString& strTitle, bool bNotify)
{
    // The comparison uses the display title, so confirming an unedited rename does not store the
    // quoted first line. For an untitled note starting with Milk, passing "Milk" with its quotes
    // returns here and m_strTitle stays empty.
    if (strTitle == GetTitle(true))
    {
        return;
    }
    m_strTitle = strTitle;
    if (bNotify)
    {
        NotifyChanged(kTreeChangeTitle);
    }
}

int CTreeNoteNode::GetExpandState(int, bool)
{
    return kNoteExpandState;
}

void CTreeNoteNode::Search(const CSearchQuery& query, CProgressStatus& progress, CAppEventListener& receiver)
{
    if (progress.IsCancelled())
    {
        return;
    }
    CString strSnippet;
    int nTitle = query.Match(m_strTitle, &strSnippet);
    // A matching alarm description counts as a caption match and even overrides a caption result
    // of 1.
    if (nTitle != 0 && AlarmsMatch(query, &strSnippet))
    {
        nTitle = 0;
    }
    bool bHit = false;
    if (query.IsBooleanSyntax())
    {
        CString strText;
        GetPlainText(strText);
        CString strBodySnippet;
        int nBody = query.Match(strText, &strBodySnippet);
        // Caption and body are judged together. Caption 2 with body 0 is a hit, caption 0 with
        // body 2 is a hit, but caption 0 with body 1 is not.
        bHit = nTitle != 1 && (nBody == 0 || (nTitle == 0 && nBody != 1));
        if (nBody == 0)
        {
            strSnippet = strBodySnippet;
        }
    }
    else if (nTitle == 0)
    {
        bHit = true;
    }
    else if (nTitle != 1)
    {
        CString strText;
        GetPlainText(strText);
        bHit = query.Match(strText, &strSnippet) == 0;
    }
    if (bHit)
    {
        ReportSearchHit(receiver, strSnippet);
    }
    // Pumping comes last because a handled message may delete nodes; no member of this note is
    // used afterwards.
    progress.PumpMessages();
}

void CTreeNoteNode::Serialize(CArchive& ar, bool bVisibleOnly, bool bFreshIds, bool)
{
    if (ar.IsStoring())
    {
        if (bVisibleOnly && !IsVisible())
        {
            // A hidden note writes no bytes at all, so the reader must not expect a record for it.
            return;
        }
        StoreCommon(ar);
        CRichTextDocument body;
        GetDocument(body);
        SerializeRichText(body, ar);
        return;
    }
    LoadCommon(ar, bFreshIds);
    CRichTextDocument body;
    // A body that cannot be read throws before SetDocument, so the old body stays, though
    // LoadCommon has already run.
    if (SerializeRichText(body, ar) != 0)
    {
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    // Loading sends no change event; the save follows once both the common part and the body are
    // in place.
    SetDocument(body, false);
    SaveToStorage();
}

bool CTreeNoteNode::CopyFrom(CTreeNode& other)
{
    CTreeNode::CopyFrom(other);
    // A folder has no body to give, so only the common part is copied and this note keeps its own
    // body.
    if (!other.IsNote())
    {
        return true;
    }
    CRichTextDocument body;
    static_cast<CTreeNoteNode&>(other).GetDocument(body);
    SetDocument(body, true);
    return true;
}

void CTreeNoteNode::AppendPlainText(CString& strText, bool bWithTitles, bool bVisibleOnly)
{
    if (bVisibleOnly && !IsVisible())
    {
        return;
    }
    if (bWithTitles)
    {
        GetPath(strText, false, true);
        strText += L"\r\n";
    }
    if (IsBodyEmpty())
    {
        return;
    }
    CString strBody;
    GetPlainText(strBody);
    strText += strBody;
}
