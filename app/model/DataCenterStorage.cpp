// The mapping of folders, notes, the tree state and the file security onto
// database records and fields.
#include "DataCenter.h"

#include "Shared/controls/StatusMessageScope.h"
#include "Shared/controls/TextPreview.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "app/model/AlarmScheduler.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/ModelDialogs.h"
#include "app/model/NoteItem.h"
#include "app/model/TreeFieldPrefetch.h"

#include <climits>
#include <cstring>
#include <memory>
#include <utility>

namespace
{
const int kCaptionReserve = 50;
const int kChildrenReserve = 50;
const int kTextReserve = 20;
const int kBodyReserve = 20;
const int kPreviewReserve = 10;
const int kFolderExpectedFields = 5;
const int kNoteExpectedFields = 6;
// A folder's attribute field is either 3 flag bytes alone or an 8-byte head followed by the block.
// A note's head is 24 bytes in both cases: one flag byte, three bytes up to offset 4, then five
// 4-byte view values. Changing these sizes makes stored records unreadable.
const UINT32 kFolderShortAttributes = 3;
const UINT32 kFolderBlockOffset = 8;
const UINT32 kNoteShortAttributes = 24;
const UINT32 kNoteBlockOffset = 24;
const UINT32 kIdBytes = 16;
const int kArchiveBufferSize = 4096;
const UINT kAlarmGrowBytes = 1024;

// Text as UTF-16LE with its terminating NUL.
UINT32 TextBytes(const CString& strText)
{
    // "abc" takes (3 + 1) * 2 = 8 bytes.
    return static_cast<UINT32>((strText.GetLength() + 1) * sizeof(WCHAR));
}

// Reads up to the first NUL or the end of the field, whichever comes first, so a field without a
// terminator is not overrun. An odd last byte is dropped: 7 bytes hold 3 units.
CString TextFromField(const CByteBuffer& data)
{
    int nUnits = static_cast<int>(data.GetSize() / sizeof(WCHAR));
    const WCHAR* pText = reinterpret_cast<const WCHAR*>(data.GetData());
    int nLength = 0;
    while (nLength < nUnits && pText[nLength] != 0)
    {
        ++nLength;
    }
    return nLength > 0 ? CString(pText, nLength) : CString();
}

bool BlockBytesAllZero(const BYTE* pData, UINT32 nSize)
{
    for (UINT32 i = 0; i < nSize; ++i)
    {
        if (pData[i] != 0)
        {
            return false;
        }
    }
    return true;
}

// Validates the item's block and frees it when it is then all zero; the block
// left, or null.
CItemExtAttributes* PrepareBlock(CTreeNode* pItem)
{
    auto* pBlock = static_cast<CItemExtAttributes*>(pItem->GetExtAttributes(false));
    if (pBlock == nullptr)
    {
        return nullptr;
    }
    // Validation comes before the zero test because it may change the block. When the block is
    // freed here, pointers to it taken earlier are dead, so callers go on with the returned one.
    pBlock->Validate();
    if (pBlock->IsAllZero())
    {
        pItem->FreeExtAttributes();
        return nullptr;
    }
    return pBlock;
}

// Fills the item's block from stored bytes, or clears and frees it.
void LoadBlock(CTreeNode* pItem, const CByteBuffer& data, UINT32 nOffset)
{
    // The size is tested first, so that the zero scan stays inside the data. A 3-byte folder field
    // fails the test and counts as having no block.
    if (data.GetSize() >= nOffset + CItemExtAttributes::kSize &&
        !BlockBytesAllZero(data.GetData() + nOffset, CItemExtAttributes::kSize))
    {
        auto* pBlock = static_cast<CItemExtAttributes*>(pItem->GetExtAttributes(true));
        memcpy(pBlock->GetData(), data.GetData() + nOffset, CItemExtAttributes::kSize);
        pBlock->Validate();
    }
    else if (pItem->GetExtAttributes(false) != nullptr)
    {
        // An item that is loaded again may still hold a block from before; without this it would
        // survive although the record has none.
        static_cast<CItemExtAttributes*>(pItem->GetExtAttributes(false))->Clear();
    }
    auto* pBlock = static_cast<CItemExtAttributes*>(pItem->GetExtAttributes(false));
    if (pBlock != nullptr && pBlock->IsAllZero())
    {
        pItem->FreeExtAttributes();
    }
}
// The saving text on the status bar while the returned scope lives.
std::unique_ptr<CStatusMessageScope> SavingStatus(bool bShow)
{
    // A null scope shows nothing. Callers hold the result in a local variable, so the text lasts
    // until their save returns.
    if (!bShow)
    {
        return nullptr;
    }
    return std::make_unique<CStatusMessageScope>(MainStatusPane, GetBusyStatusText(L"MAIN_WND_STATUS_SAVING"),
                                                 CString());
}

bool HasSaveId(const CRecordId& id, LPCWSTR pszWhat)
{
    if (id.IsZero())
    {
        LogPrintf(L"Error: cannot save %s in to the database as it has no assigned ID", pszWhat);
        return false;
    }
    return true;
}
} // namespace

// The new ID is returned through id as well; zero means failure, and so does an item type that is
// neither folder nor note. bRoot matters for folders only and selects the record type that
// PrepareRoot counts to see whether a root exists.
CRecordId& CDataCenter::CreateRecord(CRecordId& id, int nItemType, bool bRoot)
{
    id = CRecordId();
    if (nItemType == kTreeKindFolderItem)
    {
        id = m_database.CreateRecord(bRoot ? kRecordRoot : kRecordFolder, kFolderExpectedFields);
    }
    else if (nItemType == kTreeKindNoteItem)
    {
        id = m_database.CreateRecord(kRecordNote, kNoteExpectedFields);
    }
    if (id.IsZero())
    {
        LogPrintf(L"Error: Cannot create database record of type %d", nItemType);
        CountSave(false);
    }
    return id;
}

// Hands its argument back so that a save can end with it. A save with several failed fields still
// counts as one failure.
bool CDataCenter::CountSave(bool bOk)
{
    if (!bOk)
    {
        ++m_nFailedSaves;
    }
    return bOk;
}

// Empty text is stored as an absent field, which ReadText turns back into an empty string.
bool CDataCenter::WriteText(const CRecordId& id, WORD nField, const CString& strText, int nReserve, bool bTouch)
{
    if (strText.IsEmpty())
    {
        return m_database.DeleteField(id, nField);
    }
    return m_database.SetField(id, nField, strText.GetString(), TextBytes(strText), nReserve, bTouch);
}

// During a tree load the prefetched fields are asked first. kUnknown alone leads on to the
// database; a field known to be missing gives false without a database read. What the database
// then delivers is handed to Keep, so that the prefetch holds it too.
bool CDataCenter::ReadField(const CRecordId& id, WORD nField, CByteBuffer& data)
{
    if (m_pLoadFields != nullptr)
    {
        const CTreeFieldPrefetch::FindResult nFound = m_pLoadFields->Find(id, nField, data);
        if (nFound != CTreeFieldPrefetch::kUnknown)
        {
            return nFound == CTreeFieldPrefetch::kFound;
        }
    }
    if (!m_database.GetField(id, nField, data))
    {
        return false;
    }
    if (m_pLoadFields != nullptr)
    {
        m_pLoadFields->Keep(id, nField, data);
    }
    return true;
}

bool CDataCenter::ReadText(const CRecordId& id, WORD nField, CString& strText)
{
    CByteBuffer data;
    // Emptied before the read, so callers may ignore the result and still get an empty text for a
    // missing field.
    strText.Empty();
    if (!ReadField(id, nField, data))
    {
        return false;
    }
    strText = TextFromField(data);
    return true;
}

// Writes the fixed head bytes in data followed, when the item keeps one, by
// its attribute block.
bool CDataCenter::WriteAttributeBlock(const CRecordId& id, WORD nField, CByteBuffer& data, CTreeAttributeBlock* pBlock,
                                      bool bTouch)
{
    // The block goes directly behind the head, so a caller that passes a block must pass a head of
    // exactly the offset LoadBlock is later given: 8 bytes for a folder, 24 for a note.
    ULONGLONG nHead = data.GetSize();
    if (pBlock != nullptr)
    {
        data.Resize(nHead + CItemExtAttributes::kSize); // keeps the head bytes
        memcpy(data.GetData() + nHead, pBlock->GetData(), CItemExtAttributes::kSize);
    }
    return m_database.SetField(id, nField, data.GetData(), static_cast<UINT32>(data.GetSize()), 0, bTouch);
}

// Serves folders and notes alike with the folder's field number, while LoadNote reads with the
// note's constant; the two must stay equal. A null or empty list is stored as an absent field.
bool CDataCenter::WriteAlarms(const CRecordId& id, CAlarmInfoArray* pAlarms, bool bTouch)
{
    CByteBuffer data;
    if (pAlarms == nullptr || pAlarms->GetSize() == 0 || !pAlarms->SaveToBuffer(data) || data.GetSize() == 0)
    {
        return m_database.DeleteField(id, CFolderItem::kPartAlarms);
    }
    return m_database.SetField(id, CFolderItem::kPartAlarms, data.GetData(), static_cast<UINT32>(data.GetSize()), 0,
                               bTouch);
}

// Each kPart constant is both a bit in nParts and the number of the field it selects. Every write
// stands to the left of "&& bOk", so one failed part does not keep the later parts from being
// written.
bool CDataCenter::SaveFolder(CFolderItem* pFolder, int nParts, bool bTouchDates, bool bShowStatus)
{
    std::unique_ptr<CStatusMessageScope> pStatus = SavingStatus(bShowStatus);
    const CRecordId id = pFolder->GetId();
    if (!HasSaveId(id, L"folder"))
    {
        return CountSave(false);
    }
    bool bOk = true;
    if (nParts & CFolderItem::kPartCaption)
    {
        bOk = WriteText(id, CFolderItem::kPartCaption, pFolder->GetTitle(false), kCaptionReserve, true) && bOk;
    }
    if (nParts & CFolderItem::kPartAttributes)
    {
        CByteBuffer data(kFolderBlockOffset, true);
        // LoadFolderAttributes reads these three flags back by position: expanded in the full
        // view, expanded in the filtered view, visible.
        data.GetData()[0] = pFolder->IsExpanded(kTreeViewFull) ? 1 : 0;
        data.GetData()[1] = pFolder->IsExpanded(kTreeViewFiltered) ? 1 : 0;
        data.GetData()[2] = pFolder->IsVisible() ? 1 : 0;
        CItemExtAttributes* pBlock = PrepareBlock(pFolder);
        if (pBlock == nullptr)
        {
            // With no block to follow, the head is cut to the flags, so the field's length tells
            // the loader that there is none.
            data.Resize(kFolderShortAttributes);
        }
        bOk = WriteAttributeBlock(id, CFolderItem::kPartAttributes, data, pBlock, bTouchDates) && bOk;
    }
    if (nParts & CFolderItem::kPartChildren)
    {
        // Three children give 48 bytes, 16 per ID, in tree order. The load finds items through
        // these lists alone, so a child missing here does not appear in the tree even though its
        // record exists.
        int nCount = pFolder->GetChildCount(false);
        CByteBuffer data(static_cast<ULONGLONG>(nCount) * kIdBytes);
        for (int i = 0; i < nCount; ++i)
        {
            pFolder->GetChild(i, false)->GetId().CopyTo(data.GetData() + i * kIdBytes);
        }
        bOk = m_database.SetField(id, CFolderItem::kPartChildren, data.GetData(), static_cast<UINT32>(data.GetSize()),
                                  kChildrenReserve, true) &&
              bOk;
    }
    if (nParts & CFolderItem::kPartAlarms)
    {
        bOk = WriteAlarms(id, pFolder->GetAlarms(false), bTouchDates) && bOk;
    }
    if (nParts & CFolderItem::kPartSyncInfo)
    {
        if (pFolder->GetSyncManagers().GetCount() == 0)
        {
            bOk = m_database.DeleteField(id, CFolderItem::kPartSyncInfo) && bOk;
        }
        else
        {
            CByteBuffer syncData;
            bOk = pFolder->GetSyncManagers().SaveToBuffer(syncData) &&
                  m_database.SetField(id, CFolderItem::kPartSyncInfo, syncData.GetData(),
                                      static_cast<UINT32>(syncData.GetSize()), 0, bTouchDates) &&
                  bOk;
        }
    }
    if (nParts & CFolderItem::kPartHint)
    {
        bOk = WriteText(id, CFolderItem::kPartHint, pFolder->GetPasswordHint(), 0, true) && bOk;
    }
    return CountSave(bOk);
}

// Stores one document as three fields: the serialized body, its plain text and a preview. It also
// brings the note's alarm list in memory up to date and reports through bAlarmsChanged whether the
// caller must store that list.
bool CDataCenter::WriteBody(CNoteItem* pNote, const CRichTextDocument& document, bool& bAlarmsChanged)
{
    const CRecordId id = pNote->GetId();
    bAlarmsChanged = false;
    if (document.IsEmpty())
    {
        bool bOk = m_database.DeleteField(id, CNoteItem::kPartBody);
        bOk = m_database.DeleteField(id, CNoteItem::kPartText) && bOk;
        return m_database.DeleteField(id, CNoteItem::kPartPreview) && bOk;
    }
    CString strText;
    DocumentToPlainText(document, strText);
    LONGLONG nEstimate = document.GetMemorySize();
    // The grow step is the estimated size plus 65535, so 10000 gives 75535. Near INT_MAX the
    // estimate is dropped, which keeps the sum within an int.
    UINT nGrow = nEstimate >= INT_MAX - 65535 ? 65535u : static_cast<UINT>(nEstimate + 65535);
    CMemFile file(nGrow);
    {
        CArchive ar(&file, CArchive::store, kArchiveBufferSize);
        // The document is const here, so a copy is handed to the serializer.
        CRichTextDocument copy(document);
        SerializeRichText(copy, ar);
        // Flushes the archive's buffer into the file; the length read below would otherwise miss
        // the last bytes.
        ar.Close();
    }
    bool bOk = true;
    UINT32 nSize = static_cast<UINT32>(file.GetLength());
    if (nSize > 0)
    {
        bOk = m_database.SetField(id, CNoteItem::kPartBody, file.GetBuffer(), nSize, kBodyReserve, true) && bOk;
    }
    if (!strText.IsEmpty())
    {
        bOk = WriteText(id, CNoteItem::kPartText, strText, kTextReserve, true) && bOk;
    }
    // Short texts have no preview field, and GetNotePreview then falls back on the plain text.
    if (strText.GetLength() < kPreviewMinLength)
    {
        bOk = m_database.DeleteField(id, CNoteItem::kPartPreview) && bOk;
    }
    else
    {
        bOk = WriteText(id, CNoteItem::kPartPreview, MakePreviewText(strText), kPreviewReserve, true) && bOk;
    }
    // The new list is the old one without its text alarms, plus the alarms now found in the
    // document. If the note had one alarm of its own and two in the text, and the text now holds
    // one, the merged list has two entries and differs from the old three.
    CAlarmInfoArray merged;
    CAlarmInfoArray* pOld = pNote->GetAlarms(false);
    if (pOld != nullptr)
    {
        merged.Copy(*pOld);
        merged.RemoveTextAlarms();
    }
    CAlarmInfoArray embedded;
    document.CollectAlarms(embedded);
    merged.Append(embedded);
    // Compared before the copy below overwrites the old list. A note that had no list and needs
    // none is left without one.
    bool bSame = pOld != nullptr ? merged.IsEqual(*pOld) : merged.GetSize() == 0;
    if (!bSame)
    {
        pNote->GetAlarms(true)->Copy(merged);
        bAlarmsChanged = true;
    }
    return bOk;
}

// The body bit has an effect only together with a document; without one, the stored body stays as
// it is.
bool CDataCenter::SaveNote(CNoteItem* pNote, int nParts, const CRichTextDocument* pDocument, bool bShowStatus)
{
    std::unique_ptr<CStatusMessageScope> pStatus = SavingStatus(bShowStatus);
    const CRecordId id = pNote->GetId();
    if (!HasSaveId(id, L"document"))
    {
        return CountSave(false);
    }
    bool bOk = true;
    if (nParts & CNoteItem::kPartCaption)
    {
        bOk = WriteText(id, CNoteItem::kPartCaption, pNote->GetTitle(false), kCaptionReserve, true) && bOk;
    }
    if (nParts & CNoteItem::kPartAttributes)
    {
        CByteBuffer data(kNoteBlockOffset, true);
        BYTE* p = data.GetData();
        p[0] = pNote->IsVisible() ? 1 : 0;
        const NoteViewState& view = pNote->GetViewState();
        // LoadNote relies on this order and on the start at byte 4, which makes the values end at
        // byte 24, where the block begins.
        const INT32 values[5] = {view.m_nScroll, view.m_nAnchorLine, view.m_nAnchorIndex, view.m_nCaretLine,
                                 view.m_nCaretIndex};
        memcpy(p + 4, values, sizeof(values));
        bOk = WriteAttributeBlock(id, CNoteItem::kPartAttributes, data, PrepareBlock(pNote), true) && bOk;
    }
    bool bAlarmsChanged = false;
    if ((nParts & CNoteItem::kPartBody) && pDocument != nullptr)
    {
        bOk = WriteBody(pNote, *pDocument, bAlarmsChanged) && bOk;
    }
    // Placed after WriteBody, which may have changed the list. Alarms found in the text are
    // therefore stored even if the caller asked for the body only.
    if ((nParts & CNoteItem::kPartAlarms) || bAlarmsChanged)
    {
        bOk = WriteAlarms(id, pNote->GetAlarms(false), true) && bOk;
    }
    // Applies to alarms changed through the text; an import in progress does not notify the
    // scheduler for each note.
    if (bAlarmsChanged && m_pScheduler != nullptr && !m_bInsertingImport)
    {
        m_pScheduler->InvalidateForItem(id);
    }
    return CountSave(bOk);
}

// Ancestors count as visited from the start, so a damaged child list that names one of them cannot
// hang the tree below itself.
bool CDataCenter::LoadFolder(CFolderItem* pFolder, const CRecordId& id)
{
    CTreeFieldPrefetch::IdSet visited;
    for (CTreeFolderNode* p = pFolder->GetParent(); p != nullptr; p = p->GetParent())
    {
        visited.insert(p->GetId());
    }
    return LoadFolderTree(pFolder, id, visited);
}

void CDataCenter::LoadFolderAttributes(CFolderItem* pFolder, const CRecordId& id)
{
    CByteBuffer data;
    if (!ReadField(id, CFolderItem::kPartAttributes, data))
    {
        LogPrintf(L"Warning: folder DB record has no attribute field");
        pFolder->SetVisibleRaw(true);
        pFolder->SetExpandedFlag(kTreeViewFull, false);
        pFolder->SetExpandedFlag(kTreeViewFiltered, false);
        if (pFolder->GetExtAttributes(false) != nullptr)
        {
            static_cast<CItemExtAttributes*>(pFolder->GetExtAttributes(false))->Clear();
        }
        return;
    }
    const BYTE* p = data.GetData();
    ULONGLONG nSize = data.GetSize();
    // Each flag is read only if the field is long enough, and a missing byte counts as false. A
    // record with no field at all is treated differently above: visible and collapsed.
    pFolder->SetExpandedFlag(kTreeViewFull, nSize > 0 && p[0] != 0);
    pFolder->SetExpandedFlag(kTreeViewFiltered, nSize > 1 && p[1] != 0);
    pFolder->SetVisibleRaw(nSize > 2 && p[2] != 0);
    LoadBlock(pFolder, data, kFolderBlockOffset);
    // Overrides the stored flags, so it has to follow them: a folder with a password starts
    // collapsed and not visible, whatever was saved.
    if (pFolder->HasPassword(nullptr))
    {
        pFolder->SetExpandedFlag(kTreeViewFull, false);
        pFolder->SetExpandedFlag(kTreeViewFiltered, false);
        pFolder->SetVisibleRaw(false);
    }
}

// Loads the folder's own fields, then its subtree depth first: each folder's
// fields before its children, children in the order of its list. A stack
// of the open folders, each with its child list and the next entry, stands
// in for recursion, so that any depth loads.
bool CDataCenter::LoadFolderTree(CFolderItem* pFolder, const CRecordId& id, CTreeFieldPrefetch::IdSet& visited)
{
    // The cache record's fields are checked and used under one hold of the lock.
    CDataFileLock lock(m_database.GetDataFile());
    // The cache record covers the complete tree, so it is used, and later replaced, only when
    // loading starts at the root.
    const bool bWhole = pFolder == &m_root;
    std::unique_ptr<CTreeFieldPrefetch> pFields = MakeTreeFields();
    if (bWhole && RestoreTreeCache(*pFields))
    {
        LogPrintf(L"  Info: %u tree fields come from the cache record", static_cast<UINT>(pFields->GetFieldCount()));
    }
    // Borrowed from pFields for the time of the load. It is set back to null before pFields is
    // moved or destroyed, and from then on ReadField goes to the database again.
    m_pLoadFields = pFields.get();
    m_pLoadFields->SelectItem(id);
    LoadFoldersFromFields(pFolder, id, visited);
    m_pLoadFields->FinishLoad();
    m_pLoadFields = nullptr;
    if (bWhole)
    {
        m_pTreeFields = std::move(pFields); // what the cache record keeps at close
        m_nWritesAfterLoad = m_database.GetDataFile().GetCachedFile().GetWriteCount();
    }
    return true;
}

// Damaged entries are logged and skipped, so one bad child does not stop its siblings from
// loading. A folder entry is pushed on the stack and finished completely before its parent's next
// entry is taken.
void CDataCenter::LoadFoldersFromFields(CFolderItem* pFolder, const CRecordId& id, CTreeFieldPrefetch::IdSet& visited)
{
    std::vector<FolderLoadFrame> stack;
    OpenFolderForLoad(pFolder, id, visited, stack);
    while (!stack.empty())
    {
        FolderLoadFrame& top = stack.back();
        if (top.m_nNext >= top.m_nCount)
        {
            stack.pop_back();
            continue;
        }
        CFolderItem* pParent = top.m_pFolder;
        CRecordId childId;
        // The position advances before any check, so a skipped entry is not tried again and the
        // loop ends. The second child is read from bytes 16 to 31.
        childId.LoadFrom(top.m_ids.GetData() + top.m_nNext++ * kIdBytes);
        const WORD nType = m_pLoadFields->SelectItem(childId); // the item Find then answers for
        if (nType == 0)
        {
            LogPrintf(L"Error: Folder sub-item DB record not found.");
            continue;
        }
        if (nType != kRecordFolder && nType != kRecordNote)
        {
            LogPrintf(L"Error: Unknown folder sub-item type found. Type = %d", static_cast<int>(nType));
            continue;
        }
        if (visited.count(childId) != 0)
        {
            // A child list that names the folder itself, an ancestor or an
            // item already placed would make the tree endless.
            LogPrintf(L"Error: Folder sub-item repeats an item already in the tree; skipped.");
            continue;
        }
        if (nType == kRecordFolder)
        {
            auto* pChild = static_cast<CFolderItem*>(pParent->AddChildFolder(false, childId, -1, 0, false));
            OpenFolderForLoad(pChild, childId, visited, stack); // top is no longer valid
            continue;
        }
        // Folders are marked as visited in LoadFolderFields; LoadNote does no such thing, so notes
        // are marked here.
        visited.insert(childId);
        auto* pChild = static_cast<CNoteItem*>(pParent->AddChildNote(false, childId, -1, 0, false));
        // Bodies stay in the database until LoadNoteBody is asked for one.
        if (!LoadNote(pChild, childId, CNoteItem::kPartAllButBody))
        {
            LogPrintf(L"Error: Cannot load sub-note item");
        }
    }
}

// The prefetch must already stand on this folder, because its fields and its child list are both
// read before any child is selected. Old child nodes are dropped so that loading a folder again
// does not double its content.
void CDataCenter::OpenFolderForLoad(CFolderItem* pFolder, const CRecordId& id, CTreeFieldPrefetch::IdSet& visited,
                                    std::vector<FolderLoadFrame>& stack)
{
    LoadFolderFields(pFolder, id, visited);
    pFolder->DeleteChildNodes();
    FolderLoadFrame frame;
    frame.m_pFolder = pFolder;
    if (ReadField(id, CFolderItem::kPartChildren, frame.m_ids))
    {
        // Rounds down, so an incomplete ID at the end is ignored: 40 bytes give 2 children.
        frame.m_nCount = frame.m_ids.GetSize() / kIdBytes;
    }
    stack.push_back(std::move(frame));
}

// The folder may already hold data from an earlier load. Alarms and synchronization data are
// therefore cleared before their fields are read, since an absent field would leave the old values
// standing.
void CDataCenter::LoadFolderFields(CFolderItem* pFolder, const CRecordId& id, CTreeFieldPrefetch::IdSet& visited)
{
    pFolder->SetId(id);
    visited.insert(id);
    CString strTitle;
    ReadText(id, CFolderItem::kPartCaption, strTitle);
    pFolder->SetTitleRaw(strTitle);
    if (pFolder->GetAlarms(false) != nullptr)
    {
        pFolder->GetAlarms(false)->RemoveAll();
    }
    CByteBuffer data;
    if (ReadField(id, CFolderItem::kPartAlarms, data))
    {
        pFolder->GetAlarms(true)->LoadFromBuffer(data);
    }
    pFolder->GetSyncManagers().RemoveAll();
    if (ReadField(id, CFolderItem::kPartSyncInfo, data) &&
        !pFolder->GetSyncManagers().LoadFromBuffer(data))
    {
        // Damaged: the folder has no relationship (the load logged why).
        LogPrintf(L"Error: The synchronization information of folder %s is damaged and was left out",
                  static_cast<LPCWSTR>(pFolder->GetTitle(false)));
    }
    LoadFolderAttributes(pFolder, id);
    CString strHint;
    ReadText(id, CFolderItem::kPartHint, strHint);
    pFolder->SetPasswordHint(strHint);
}

// Parts not named in nParts keep their present values. The body is not handled here, whatever the
// mask says.
bool CDataCenter::LoadNote(CNoteItem* pNote, const CRecordId& id, int nParts)
{
    pNote->SetId(id);
    if (nParts & CNoteItem::kPartCaption)
    {
        CString strTitle;
        ReadText(id, CNoteItem::kPartCaption, strTitle);
        pNote->SetTitleRaw(strTitle);
    }
    CByteBuffer data;
    if (nParts & CNoteItem::kPartAlarms)
    {
        if (pNote->GetAlarms(false) != nullptr)
        {
            pNote->GetAlarms(false)->RemoveAll();
        }
        if (ReadField(id, CNoteItem::kPartAlarms, data) && data.GetSize() > 0)
        {
            pNote->GetAlarms(true)->LoadFromBuffer(data);
        }
    }
    if (nParts & CNoteItem::kPartAttributes)
    {
        if (ReadField(id, CNoteItem::kPartAttributes, data))
        {
            const BYTE* p = data.GetData();
            pNote->SetVisibleRaw(data.GetSize() > 0 && p[0] != 0);
            NoteViewState view;
            // A shorter field still supplies the visibility flag, while the view state falls back
            // to its defaults.
            if (data.GetSize() >= kNoteShortAttributes)
            {
                INT32 values[5];
                memcpy(values, p + 4, sizeof(values));
                view = NoteViewState{values[0], values[1], values[2], values[3], values[4]};
            }
            pNote->SetViewStateRaw(view);
            LoadBlock(pNote, data, kNoteBlockOffset);
        }
        else
        {
            LogPrintf(L"Warning: Note DB record has no attribute field");
            pNote->SetVisibleRaw(true);
            // An empty buffer is too short for a block, so this clears and frees one left from
            // before.
            LoadBlock(pNote, CByteBuffer(), kNoteBlockOffset);
        }
    }
    return true;
}

// Tries the serialized body first and falls back on the plain text, and on an empty document if
// that is missing too. The result is true in each case; a caller that must tell a damaged body
// from an absent one passes pbDamaged.
bool CDataCenter::LoadNoteBody(const CRecordId& id, CRichTextDocument& document, bool* pbDamaged)
{
    if (pbDamaged != nullptr)
    {
        *pbDamaged = false;
    }
    CByteBuffer data;
    if (m_database.GetField(id, CNoteItem::kPartBody, data))
    {
        // Only 0 means success, so an exception is mapped to a failure code like any other bad
        // result.
        int nResult = 2;
        try
        {
            // The file reads straight from data, which must stay unchanged until the archive is
            // done.
            CMemFile file(data.GetData(), static_cast<UINT>(data.GetSize()));
            CArchive ar(&file, CArchive::load, kArchiveBufferSize);
            nResult = SerializeRichText(document, ar);
        }
        catch (...)
        {
            nResult = 2;
        }
        if (nResult == 0)
        {
            return true;
        }
        CString strId;
        LogPrintf(L"Error: Note body of record %s cannot be read (result %d); its plain text is shown instead.",
                  id.ToString(strId).GetString(), nResult);
        if (pbDamaged != nullptr)
        {
            *pbDamaged = true;
        }
    }
    // A failed read may have left part of the body in the document.
    document.Clear();
    CString strText;
    if (ReadText(id, CNoteItem::kPartText, strText))
    {
        SetDocumentPlainText(document, strText);
    }
    return true;
}

bool CDataCenter::GetNoteText(const CRecordId& id, CString& strText)
{
    ReadText(id, CNoteItem::kPartText, strText);
    return true;
}

void CDataCenter::GetNotePreview(const CRecordId& id, CString& strText)
{
    if (!ReadText(id, CNoteItem::kPartPreview, strText))
    {
        GetNoteText(id, strText);
    }
}

bool CDataCenter::HasNoteText(const CRecordId& id)
{
    return m_database.HasTextField(id);
}

// An item without a record gets the current time for both dates. Either pointer may be null if the
// caller does not need that date.
void CDataCenter::GetItemDates(const CRecordId& id, FILETIME* pCreated, FILETIME* pModified)
{
    DatabaseRecordInfo info;
    if (!m_database.GetRecordInfo(id, info, false))
    {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        info.m_ftCreated = now;
        info.m_ftModified = now;
    }
    if (pCreated != nullptr)
    {
        *pCreated = info.m_ftCreated;
    }
    if (pModified != nullptr)
    {
        *pModified = info.m_ftModified;
    }
}

void CDataCenter::SetItemDates(const CRecordId& id, const FILETIME* pCreated, const FILETIME* pModified)
{
    m_database.SetRecordDates(id, pCreated, pModified);
}

int CDataCenter::GetItemRecordSize(const CRecordId& id)
{
    DatabaseRecordInfo info;
    // An unknown record counts as size 0.
    return m_database.GetRecordInfo(id, info, true) ? static_cast<int>(info.m_nDiskSize) : 0;
}

// The parent's child list is not touched here. Until the parent is saved with kPartChildren it
// still names the deleted ID, which a load would log and skip.
bool CDataCenter::DeleteItemRecord(const CRecordId& id)
{
    return m_database.DeleteRecord(id);
}

CTreeNode* CDataCenter::FindItemByLink(const CString& strText)
{
    CString strLower = strText;
    // Lower case serves only to find the prefix in any spelling. The path is cut from the original
    // text, because titles are compared as written.
    strLower.MakeLower();
    int nStart = strLower.Find(L"link://");
    if (nStart < 0)
    {
        return nullptr;
    }
    // Skips the 7 characters of the prefix; the quote before it, if present, falls away with it.
    CString strPath = strText.Mid(nStart + 7);
    if (strText.GetLength() > 1 && strText[0] == L'"' && strText[strText.GetLength() - 1] == L'"' &&
        !strPath.IsEmpty())
    {
        strPath = strPath.Left(strPath.GetLength() - 1);
    }
    if (strPath.IsEmpty())
    {
        return nullptr;
    }
    int nNext = strPath.Find(L'\\');
    CString strPart = nNext < 0 ? strPath : strPath.Left(nNext);
    // The first part must be the root's own title. A link with nothing behind it skips the loop
    // and yields the root.
    if (strPart != m_root.GetTitle(true))
    {
        return nullptr;
    }
    CTreeNode* pNode = &m_root;
    // nNext is the backslash before the part to look up; once no further one is found, the current
    // part is the last.
    while (nNext >= 0)
    {
        int nFrom = nNext + 1;
        nNext = strPath.Find(L'\\', nFrom);
        strPart = nNext < 0 ? strPath.Mid(nFrom) : strPath.Mid(nFrom, nNext - nFrom);
        // A note has no children, so a path that continues below one leads nowhere.
        if (!pNode->IsFolder())
        {
            return nullptr;
        }
        pNode = static_cast<CTreeFolderNode*>(pNode)->FindChildByTitle(strPart);
        if (pNode == nullptr)
        {
            return nullptr;
        }
    }
    return pNode;
}

// Leaves the default state when Shift is held, when nothing is stored or when the stored size does
// not match exactly.
void CDataCenter::ReadTreeState(TreeState& state, bool bResolveProtected)
{
    state = TreeState();
    if (GetModelDialogs().IsShiftDown() || m_database.GetRecordCount(kRecordTreeState) == 0)
    {
        return;
    }
    CByteBuffer data;
    CRecordId id = m_database.GetRecordId(0, kRecordTreeState);
    if (!m_database.GetField(id, 1, data) || data.GetSize() != kTreeStateSize)
    {
        return;
    }
    memcpy(&state.m_nView, data.GetData(), sizeof(UINT32));
    // The layout is 4 bytes for the view, then 16 for each selection, at offsets 4 and 20.
    // WriteTreeState uses the same offsets, so both must change together.
    state.m_fullSelection.LoadFrom(data.GetData() + 4);
    state.m_filteredSelection.LoadFrom(data.GetData() + 20);
    if (!bResolveProtected)
    {
        return;
    }
    for (CRecordId* pId : {&state.m_filteredSelection, &state.m_fullSelection})
    {
        CTreeNode* pNode = m_root.FindById(*pId, false);
        // The climb goes on to the root, so the outermost folder with a password wins: for a note
        // in B inside A, both with passwords, A is selected. It begins at the parent, so a
        // selected folder's own password does not move the selection.
        for (CTreeFolderNode* p = pNode != nullptr ? pNode->GetParent() : nullptr; p != nullptr; p = p->GetParent())
        {
            if (p->HasPassword(nullptr))
            {
                *pId = p->GetId();
            }
        }
    }
}

// Keeps a single state record, creating it on first use. An unchanged state returns before the
// write, so nothing is written to the database for it; a stored field of the wrong size is simply
// overwritten.
void CDataCenter::WriteTreeState(const TreeState& state)
{
    CRecordId id;
    if (m_database.GetRecordCount(kRecordTreeState) > 0)
    {
        id = m_database.GetRecordId(0, kRecordTreeState);
        TreeState stored;
        CByteBuffer data;
        if (m_database.GetField(id, 1, data) && data.GetSize() == kTreeStateSize)
        {
            memcpy(&stored.m_nView, data.GetData(), sizeof(UINT32));
            stored.m_fullSelection.LoadFrom(data.GetData() + 4);
            stored.m_filteredSelection.LoadFrom(data.GetData() + 20);
            if (stored.m_nView == state.m_nView && stored.m_fullSelection == state.m_fullSelection &&
                stored.m_filteredSelection == state.m_filteredSelection)
            {
                return;
            }
        }
    }
    else
    {
        id = m_database.CreateRecord(kRecordTreeState, 1);
    }
    if (id.IsZero())
    {
        return;
    }
    BYTE bytes[kTreeStateSize];
    memcpy(bytes, &state.m_nView, sizeof(UINT32));
    state.m_fullSelection.CopyTo(bytes + 4);
    state.m_filteredSelection.CopyTo(bytes + 20);
    m_database.SetField(id, 1, bytes, kTreeStateSize, 0, true);
}
