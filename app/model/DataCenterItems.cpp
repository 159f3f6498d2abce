// Deletion, the recycle bin, the item's own alarm and the file password.
#include "DataCenter.h"

#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/framework/CWnd.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "app/model/AlarmScheduler.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/ModelDialogs.h"
#include "app/model/NoteItem.h"
#include "app/model/PasswordHash.h"

namespace
{
// These numbers identify the fields in the stored record, so changing them would make passwords
// already saved in a file unreadable.
const WORD kSecurityHashField = 1;
const WORD kSecurityHintField = 2;
// Must stay the size of the ULONGLONG hash that CheckPassword copies into and SetPassword writes
// from.
const UINT32 kHashBytes = 8;
const int kOwnAlarmNumber = 1;

void RestoreFocus(CWnd* pWnd)
{
    if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
    {
        SetFocus(pWnd->GetSafeHwnd());
    }
}
} // namespace

// Needs at least one item, since the first decides the text when it is the only one. For a single
// folder, the case where just its contents go takes precedence over whether it has children.
int CDataCenter::AskDeleteQuestion(CTreeNodeArray& items, bool bContentsMeant)
{
    LPCWSTR pszKey = L"MSG_NOTE_DELETE_CONFIRM";
    if (items.GetSize() > 1)
    {
        pszKey = L"MSG_MULTIPLE_ITEMS_DELETE_CONFIRM";
    }
    else if (items[0]->IsFolder())
    {
        bool bHasChildren = static_cast<CTreeFolderNode*>(items[0])->GetChildCount(false) > 0;
        pszKey = bContentsMeant   ? L"MSG_FOLDER_SUBITEMS_DELETE_CONFIRM"
                 : bHasChildren   ? L"MSG_COLLAPSED_FOLDER_DELETE_CONFIRM"
                                  : L"MSG_EMPTY_FOLDER_DELETE_CONFIRM";
    }
    CString strText = m_pLanguage != nullptr ? m_pLanguage->GetString(pszKey) : L"";
    CString strCaption = m_pLanguage != nullptr ? m_pLanguage->GetString(L"MSG_CONFIRMATION_CAPTION") : L"";
    return GetModelDialogs().ShowMessage(strText, MB_YESNO | MB_ICONQUESTION, strCaption);
}

// Despite the name, the children go to the recycle bin when bToBin is set; they are deleted
// outright only without it.
void CDataCenter::DeleteContentsForGood(CFolderItem* pFolder, bool bToBin, int nView)
{
    if (!bToBin)
    {
        pFolder->DeleteAllChildren(true);
        return;
    }
    // The children are collected first, because moving them while walking the folder by index
    // would shift the ones still to come. Views other than the full one count and move just the
    // visible children.
    CTreeNodeArray children;
    bool bVisibleOnly = nView != kTreeViewFull;
    for (int i = 0; i < pFolder->GetChildCount(bVisibleOnly); ++i)
    {
        children.Add(pFolder->GetChild(i, bVisibleOnly));
    }
    MoveToRecycleBin(children);
}

bool CDataCenter::DeleteItems(CTreeNodeArray& items, bool bConfirm, CWnd* pFocusWnd, bool bWholeFolder,
                              bool bContentsOnly, int nView, bool* pbContentsDeleted)
{
    // Set before the first early return, so the caller reads a defined value on every path.
    if (pbContentsDeleted != nullptr)
    {
        *pbContentsDeleted = false;
    }
    if (!IsDataLoaded() || items.GetSize() == 0)
    {
        return false;
    }
    try
    {
        // Decides whether a single folder is emptied or removed. The root and bContentsOnly always
        // mean the contents. Otherwise, unless bWholeFolder is set, an expanded folder with
        // children means its contents, and a collapsed or empty one means the folder itself.
        bool bContentsMeant = false;
        if (items.GetSize() == 1 && items[0]->IsKind(kTreeKindFolderItem))
        {
            auto* pFolder = static_cast<CFolderItem*>(items[0]);
            if (pFolder == &m_root || bContentsOnly)
            {
                bContentsMeant = true;
            }
            else if (!bWholeFolder)
            {
                bContentsMeant = pFolder->IsExpanded(nView) && pFolder->GetChildCount(false) > 0;
            }
        }
        bool bAnyOutsideBin = false;
        for (INT_PTR i = 0; i < items.GetSize(); ++i)
        {
            bAnyOutsideBin = bAnyOutsideBin || !IsInRecycleBin(items[i]);
        }
        // The bin is used only for a confirmed deletion without Shift where at least one item lies
        // outside the bin. Calling without confirmation therefore deletes for good. Shift is read
        // before the question appears, so the key counts as it was held when the command was
        // given.
        bool bToBin = bConfirm && !GetModelDialogs().IsShiftDown() && bAnyOutsideBin;
        if (bConfirm && AskDeleteQuestion(items, bContentsMeant) != IDYES)
        {
            RestoreFocus(pFocusWnd);
            return false;
        }
        if (bContentsMeant)
        {
            // The cast holds because bContentsMeant is set only for a single item already checked
            // to be a folder item.
            DeleteContentsForGood(static_cast<CFolderItem*>(items[0]), bToBin, nView);
            if (pbContentsDeleted != nullptr)
            {
                *pbContentsDeleted = true;
            }
        }
        else if (bToBin)
        {
            MoveToRecycleBin(items);
        }
        else
        {
            for (INT_PTR i = 0; i < items.GetSize(); ++i)
            {
                // A node without a parent has nothing to be removed from and is passed over.
                if (items[i]->GetParent() != nullptr)
                {
                    items[i]->GetParent()->RemoveChild(items[i]);
                }
            }
        }
        RestoreFocus(pFocusWnd);
        return true;
    }
    catch (...)
    {
        // The deletion stopped part way: say so rather than report success.
        LogPrintf(L"Error: General exception caught on deleting items");
        return false;
    }
}

// The bin has no mark of its own that is checked here: it is the folder directly under the root
// whose title equals the text in the current language. Returns null when there is none and bCreate
// is false, or when an exception occurs.
CFolderItem* CDataCenter::GetRecycleBin(bool bCreate)
{
    try
    {
        CString strTitle = m_pLanguage != nullptr ? m_pLanguage->GetString(L"FOLDER_RECYCLE_BIN") : L"";
        for (int i = 0; i < m_root.GetChildCount(false); ++i)
        {
            CTreeNode* pChild = m_root.GetChild(i, false);
            if (pChild->IsKind(kTreeKindFolderItem) && pChild->GetTitle(true) == strTitle)
            {
                return static_cast<CFolderItem*>(pChild);
            }
        }
        if (!bCreate)
        {
            return nullptr;
        }
        auto* pBin = static_cast<CFolderItem*>(m_root.AddChildFolder(false, CRecordId(), -1, 0, true));
        pBin->GetItemExtAttributes(true)->SetIcon(kRecycleBinIcon);
        // The title is what the next call searches for, so without it another bin would be created
        // each time.
        pBin->SetTitle(strTitle, true);
        m_root.NotifyChanged(kTreeChangeChildren);
        return pBin;
    }
    catch (...)
    {
        return nullptr;
    }
}

bool CDataCenter::IsInRecycleBin(CTreeNode* pItem)
{
    // Asks without creating, so a mere test does not add a bin to the tree. The bin itself counts
    // as being inside.
    CFolderItem* pBin = GetRecycleBin(false);
    return pBin != nullptr && pItem != nullptr && (pItem == pBin || pItem->IsAncestor(pBin));
}

// Clears the import flag before calling the scheduler, which gets a default record id instead of
// that of one item.
void CDataCenter::EndBulkChange()
{
    m_bInsertingImport = false;
    if (m_pScheduler != nullptr)
    {
        m_pScheduler->InvalidateForItem(CRecordId());
    }
}

void CDataCenter::MoveToRecycleBin(CTreeNodeArray& items)
{
    if (items.GetSize() == 0)
    {
        return;
    }
    CFolderItem* pBin = GetRecycleBin(true);
    // Without a bin the items stay where they are; they are not deleted instead.
    if (pBin == nullptr)
    {
        return;
    }
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
    {
        CTreeNode* pItem = items[i];
        // The bin cannot be moved into itself, nor the root into its own child.
        if (pItem != pBin && pItem != &m_root)
        {
            pItem->MoveTo(pBin, 0, false, true);
        }
    }
}

// Returns true only after a change was made and passed on for saving. Cancelling, saving an
// unchanged alarm, another kind of node and an exception all give false.
bool CDataCenter::SetItemAlarm(CTreeNode* pItem, CWnd* pParent)
{
    try
    {
        bool bFolder = pItem->IsKind(kTreeKindFolderItem);
        if (!bFolder && !pItem->IsKind(kTreeKindNoteItem))
        {
            return false;
        }
        auto* pBlock = static_cast<CItemExtAttributes*>(pItem->GetExtAttributes(true));
        CAlarmInfoArray* pAlarms = pItem->GetAlarms(true);
        int nOwn = pAlarms->FindByNumber(kOwnAlarmNumber);
        // The editor works on a copy, so cancelling leaves the alarm in the array untouched.
        CAlarmInfo edited = nOwn >= 0 ? pAlarms->GetAt(nOwn) : CAlarmInfo();
        int nResult = GetModelDialogs().RunAlarmEditor(edited, pParent);
        if (nResult == CModelDialogs::kAlarmEditSave)
        {
            // An equal alarm is skipped only if the flag is set too; with the flag missing the
            // code goes on, so that it gets set and saved.
            if (nOwn >= 0 && edited.IsEqual(pAlarms->GetAt(nOwn)) && pBlock->HasFlag(CItemExtAttributes::kOwnAlarm))
            {
                return false;
            }
            pBlock->SetFlag(CItemExtAttributes::kOwnAlarm, true);
            // Set after the editor has run, so that FindByNumber finds this alarm the next time
            // whatever number the copy carried.
            edited.m_nNumber = kOwnAlarmNumber;
            if (nOwn >= 0)
            {
                pAlarms->ElementAt(nOwn).Copy(edited);
            }
            else
            {
                pAlarms->Add(edited);
            }
        }
        else if (nResult == CModelDialogs::kAlarmEditDelete && nOwn >= 0)
        {
            pAlarms->RemoveAt(nOwn);
            pBlock->SetFlag(CItemExtAttributes::kOwnAlarm, false);
        }
        else
        {
            return false;
        }
        // Limits the save to the parts changed above.
        const int nParts = CFolderItem::kPartAttributes | CFolderItem::kPartAlarms;
        if (bFolder)
        {
            SaveFolder(static_cast<CFolderItem*>(pItem), nParts, true, true);
        }
        else
        {
            SaveNote(static_cast<CNoteItem*>(pItem), nParts, nullptr, true);
        }
        pItem->NotifyChanged(kTreeChangeTitle);
        MarkItemChangedForSync(pItem, kSyncChangedContent);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool CDataCenter::DefragmentFile()
{
    // The object lives until the return, so its scope spans the whole defragmentation.
    CStatusMessageScope status(MainStatusPane, GetBusyStatusText(L"MAIN_WND_STATUS_WAIT"), CString());
    return m_database.Defragment();
}

// Looks at the first security record only. A zero id means that the file has no password, which
// the methods below rely on.
CRecordId CDataCenter::FindSecurityRecord()
{
    return m_database.GetRecordCount(kRecordSecurity) > 0 ? m_database.GetRecordId(0, kRecordSecurity) : CRecordId();
}

bool CDataCenter::HasPassword(CString* pHint)
{
    CRecordId id = FindSecurityRecord();
    if (pHint != nullptr)
    {
        // Emptied first, so a file without a password does not leave the caller's old text in
        // place.
        pHint->Empty();
        if (!id.IsZero())
        {
            ReadText(id, kSecurityHintField, *pHint);
        }
    }
    return !id.IsZero();
}

bool CDataCenter::CheckPassword(const CString& strPassword)
{
    CRecordId id = FindSecurityRecord();
    // An empty password fits only a file without one, and a file without one accepts nothing else.
    // The stored hash is read only when both exist.
    if (strPassword.IsEmpty() || id.IsZero())
    {
        return strPassword.IsEmpty() && id.IsZero();
    }
    CByteBuffer data;
    // A failed read or a field of another size is refused, which also keeps the memcpy below
    // within the data.
    if (!m_database.GetField(id, kSecurityHashField, data) || data.GetSize() != kHashBytes)
    {
        LogPrintf(L"Error: Unable to retrieve DB security attributes.");
        return false;
    }
    ULONGLONG nStored = 0;
    memcpy(&nStored, data.GetData(), kHashBytes);
    return CheckPasswordHash(strPassword, nStored);
}

// The old password must pass first; for a file without one that is the empty string. An empty new
// password removes the record, and succeeds at once if there is none.
bool CDataCenter::SetPassword(const CString& strOldPassword, const CString& strNewPassword, const CString& strHint)
{
    if (!CheckPassword(strOldPassword))
    {
        return false;
    }
    CRecordId id = FindSecurityRecord();
    if (strNewPassword.IsEmpty())
    {
        if (id.IsZero())
        {
            return true;
        }
        if (m_database.DeleteRecord(id))
        {
            return true;
        }
        LogPrintf(L"Error: Cannot remove old DB password");
        return false;
    }
    // An existing record is reused, so changing the password does not add a second one that
    // FindSecurityRecord would not look at.
    if (id.IsZero())
    {
        id = m_database.CreateRecord(kRecordSecurity, strHint.IsEmpty() ? 1 : 2);
    }
    if (id.IsZero())
    {
        LogPrintf(L"Error: Cannot set up DB password");
        return false;
    }
    ULONGLONG nHash = HashPassword(strNewPassword);
    bool bOk = m_database.SetField(id, kSecurityHashField, &nHash, kHashBytes, 0, true);
    CString strStored = strHint;
    // The size counts the closing zero: a hint of 3 characters is stored as (3 + 1) * 2 = 8 bytes.
    // The hint is written even if the hash was not, and bOk then still makes the result false.
    return m_database.SetField(id, kSecurityHintField, strStored.GetString(),
                               static_cast<UINT32>((strStored.GetLength() + 1) * sizeof(WCHAR)), 0, true) &&
           bOk;
}
