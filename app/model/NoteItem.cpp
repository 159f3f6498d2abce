/*
 * Ties a tree note to the data center that stores its record. A setter leaves at once when nothing
 * changes; otherwise it updates the note in memory and passes the touched parts to Save, and
 * changes of content or place are also marked for sync. Bodies are not held here: reads go to the
 * data center, with the body state as a shortcut for notes known to be empty. GetDocument also
 * notes whether the stored body was damaged, and SetDocument depends on that flag before it
 * overwrites anything.
 */
#include "NoteItem.h"

#include "Shared/core/Logger.h"
#include "Shared/core/StringUtils.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "app/model/DataCenter.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/SyncManagers.h"

namespace
{
// Can occur in a note's plain text but should not show in a title, so GetFirstLineTitle turns it
// into a space.
const WCHAR kObjectMark = 0x0014;
} // namespace

CNoteItem::CNoteItem(CDataCenter* pDataCenter, CTreeFolderNode* pParent, bool bNotify, const CRecordId& id)
    : CTreeNoteNode(pParent, bNotify, id), m_pDataCenter(pDataCenter), m_nBodyState(kBodyUnknown),
      m_bBodyDamaged(false)
{
}

// Returns false without a data center or while its data is not loaded; what the caller has already
// changed in memory stays changed.
bool CNoteItem::Save(int nParts, const CRichTextDocument* pDocument, bool bShowStatus)
{
    if (m_pDataCenter == nullptr || !m_pDataCenter->IsDataLoaded())
    {
        return false;
    }
    return m_pDataCenter->SaveNote(this, nParts, pDocument, bShowStatus);
}

void CNoteItem::SetVisible(bool bVisible, bool bShowStatus)
{
    if (IsVisible() == bVisible)
    {
        return;
    }
    CTreeNoteNode::SetVisible(bVisible, bShowStatus);
    Save(kPartAttributes, nullptr, bShowStatus);
}

void CNoteItem::ResetVisible(bool bShowStatus)
{
    if (!IsVisible())
    {
        return;
    }
    // Clears the flag directly instead of going through the base class's SetVisible, so the write
    // has to be made here.
    SetVisibleFlag(false);
    Save(kPartAttributes, nullptr, bShowStatus);
}

void CNoteItem::SetTitle(const CString& strTitle, bool bNotify)
{
    if (strTitle == GetTitle(true))
    {
        return;
    }
    CTreeNoteNode::SetTitle(strTitle, bNotify);
    Save(kPartCaption, nullptr, true);
    MarkItemChangedForSync(this, kSyncChangedContent);
}

int CNoteItem::GetIconCount()
{
    // Passing false avoids creating an attribute block just because the note is displayed; the
    // helper gets null for a note that has none.
    return GetItemStateIconCount(GetItemExtAttributes(false));
}

int CNoteItem::GetIcon(int nIndex)
{
    return GetItemStateIcon(GetItemExtAttributes(false), nIndex);
}

int CNoteItem::GetDisplayAttributes(int* pTextColor, int* pBackColor, bool* pBold, bool* pCompleted)
{
    return GetItemDisplayAttributes(GetItemExtAttributes(false), pTextColor, pBackColor, pBold, pCompleted);
}

bool CNoteItem::CopyFrom(CTreeNode& other)
{
    CTreeNoteNode::CopyFrom(other);
    // A source of another kind has no item attributes or stored body to take over, so the base
    // class's copy is the whole job.
    if (!other.IsKind(kTreeKindNoteItem))
    {
        return true;
    }
    auto& source = static_cast<CNoteItem&>(other);
    CItemExtAttributes* pSourceBlock = source.GetItemExtAttributes(false);
    // An absent or all-zero block is skipped, so the copy is not given a block that says nothing.
    if (pSourceBlock != nullptr && !pSourceBlock->IsAllZero())
    {
        GetItemExtAttributes(true)->CopyFrom(*pSourceBlock);
        SaveAttributes();
        NotifyChanged(kTreeChangeTitle);
    }
    CRichTextDocument body;
    if (!source.GetDocument(body))
    {
        LogPrintf(L"Error: Cannot load note body text.");
        return false;
    }
    // 35 | 16 = 51: caption (1), attributes (2), alarms (32) and body (16) go out in one save.
    bool bSaved = Save(kPartAllButBody | kPartBody, &body, true);
    MarkItemChangedForSync(this, kSyncChangedContent);
    return bSaved;
}

bool CNoteItem::MoveTo(CTreeFolderNode* pNewParent, int nIndex, bool bVisibleIndexing, bool bNotify, bool* pbFailed)
{
    bool bMoved = CTreeNoteNode::MoveTo(pNewParent, nIndex, bVisibleIndexing, bNotify, pbFailed);
    // Marked after the move, so the walk up the parents starts from the note's new place; a
    // refused move marks nothing.
    if (bMoved)
    {
        MarkItemChangedForSync(this, kSyncChangedChildren);
    }
    return bMoved;
}

LONGLONG CNoteItem::GetSizeEstimate()
{
    return m_pDataCenter != nullptr ? m_pDataCenter->GetItemRecordSize(GetId()) : 0;
}

void CNoteItem::GetDates(FILETIME* pCreated, FILETIME* pModified)
{
    m_pDataCenter->GetItemDates(GetId(), pCreated, pModified);
}

void CNoteItem::SetDates(const FILETIME* pCreated, const FILETIME* pModified)
{
    m_pDataCenter->SetItemDates(GetId(), pCreated, pModified);
}

CTreeAttributeBlock* CNoteItem::NewExtAttributes()
{
    return new CItemExtAttributes;
}

CItemExtAttributes* CNoteItem::GetItemExtAttributes(bool bCreate)
{
    // The cast relies on NewExtAttributes creating a CItemExtAttributes; change the two together.
    return static_cast<CItemExtAttributes*>(GetExtAttributes(bCreate));
}

bool CNoteItem::SaveToStorage()
{
    // The value 35 is 1 + 2 + 32, caption, attributes and alarms. The body is left out because no
    // document is at hand here to write.
    return Save(kPartAllButBody, nullptr, true);
}

bool CNoteItem::SetDocument(const CRichTextDocument& document, bool bNotify)
{
    if (m_bBodyDamaged)
    {
        // The shown document is the plain-text stand-in of a body that could
        // not be read: storing it unchanged would overwrite the original.
        CRichTextDocument standIn;
        m_pDataCenter->LoadNoteBody(GetId(), standIn);
        // An equal document counts as success without a write, and the damaged flag stays set for
        // the next call.
        if (document.IsEqual(standIn))
        {
            return true;
        }
        LogPrintf(L"Info: A note whose stored body could not be read was changed; its new body replaces it.");
        // From here on the new body is the valid one, so later calls save without this comparison.
        m_bBodyDamaged = false;
    }
    // Saving a body can change the title too, so the old title is taken before Save and compared
    // afterwards to choose the notification.
    CString strTitleBefore = bNotify ? GetTitle(true) : CString();
    m_nBodyState = document.IsEmpty() ? kBodyEmpty : kBodyText;
    bool bSaved = Save(kPartBody, &document, true);
    if (bSaved)
    {
        MarkItemChangedForSync(this, kSyncChangedContent);
    }
    if (bNotify)
    {
        NotifyChanged(GetTitle(true) == strTitleBefore ? kTreeChangeBody : kTreeChangeTitleAndBody);
    }
    return bSaved;
}

bool CNoteItem::IsBodyEmpty()
{
    // Asks the store once and keeps the answer. While no data is loaded the state stays unknown,
    // and an unknown body is reported as not empty.
    if (m_nBodyState == kBodyUnknown && m_pDataCenter != nullptr && m_pDataCenter->IsDataLoaded())
    {
        m_nBodyState = m_pDataCenter->HasNoteText(GetId()) ? kBodyText : kBodyEmpty;
    }
    return m_nBodyState == kBodyEmpty;
}

bool CNoteItem::GetDocument(CRichTextDocument& document)
{
    // Only a body known to be empty skips the store; kBodyUnknown still goes on to load. The
    // skipped case succeeds with a cleared document.
    if (m_nBodyState == kBodyEmpty || m_pDataCenter == nullptr || !m_pDataCenter->IsDataLoaded())
    {
        document.Clear();
        return true;
    }
    bool bDamaged = false;
    bool bLoaded = m_pDataCenter->LoadNoteBody(GetId(), document, &bDamaged);
    // The local starts as false, so a load that reports no damage clears a flag left by an earlier
    // one.
    m_bBodyDamaged = bDamaged;
    return bLoaded;
}

bool CNoteItem::GetPlainText(CString& strText)
{
    strText.Empty();
    if (m_nBodyState == kBodyEmpty || m_pDataCenter == nullptr || !m_pDataCenter->IsDataLoaded())
    {
        return true;
    }
    return m_pDataCenter->GetNoteText(GetId(), strText);
}

bool CNoteItem::GetFirstLineTitle(CString& strText, bool bEllipsis)
{
    CString strPlain;
    GetPlainText(strPlain);
    strText = GetFirstLine(strPlain, bEllipsis);
    strText.Replace(kObjectMark, L' ');
    return true;
}

bool CNoteItem::GetPreviewText(CString& strText)
{
    strText.Empty();
    if (m_nBodyState == kBodyEmpty || m_pDataCenter == nullptr || !m_pDataCenter->IsDataLoaded())
    {
        return true;
    }
    m_pDataCenter->GetNotePreview(GetId(), strText);
    return true;
}

void CNoteItem::SetViewState(const NoteViewState& state)
{
    // An unmoved view costs no write. A moved one is saved with the attributes part but not marked
    // for sync.
    if (state == m_viewState)
    {
        return;
    }
    m_viewState = state;
    Save(kPartAttributes, nullptr, false);
}

bool CNoteItem::SaveAttributes()
{
    MarkItemChangedForSync(this, kSyncChangedContent);
    return Save(kPartAttributes, nullptr, true);
}

bool CNoteItem::SaveAlarms()
{
    bool bSaved = Save(kPartAlarms, nullptr, true);
    MarkItemChangedForSync(this, kSyncChangedContent);
    return bSaved;
}

void CNoteItem::ReloadAlarms()
{
    // Emptied before the check below, so without loaded data the note ends up with no alarms.
    if (m_pAlarms != nullptr)
    {
        m_pAlarms->RemoveAll();
    }
    if (m_pDataCenter != nullptr && m_pDataCenter->IsDataLoaded())
    {
        m_pDataCenter->LoadNote(this, GetId(), kPartAlarms);
    }
}
