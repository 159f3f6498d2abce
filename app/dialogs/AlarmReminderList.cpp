/*
 * Shows due alarm occurrences as rows and keeps them in step with the item tree. AddAlarmRow looks
 * the item up in the data center's tree by id and adds a row, and the item's deletion event takes
 * its rows out again; both end in NotifyOwner, so the dialog can refresh its buttons. Opening a
 * row, by command or by activation, goes through OnGoTo, which broadcasts the item id and alarm
 * number instead of navigating itself. Setup has to succeed before rows are added, because it
 * creates the window and the columns they fill.
 */
#include "app/dialogs/AlarmReminderList.h"

#include "Shared/controls/ListRow.h"
#include "Shared/controls/SMenu.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/framework/CDC.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeNodeEvent.h"
#include "Shared/themes/Skin.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "app/dialogs/AlarmReminderDlg.h"
#include "app/dialogs/GoToMenu.h"
#include "app/dialogs/ItemCellPainter.h"
#include "app/model/DataCenter.h"

#include <algorithm>
#include <vector>

namespace
{
const int kAlarmIcon = 7;

// The row's own copy of its occurrence (deleted with the row).
class CAlarmRowRecord : public CObject
{
public:
    // Taking a copy lets GetRowAlarm answer from the row alone, with no second search of the tree.
    explicit CAlarmRowRecord(const DueAlarmEntry& entry) { m_entry.CopyFrom(entry); }
    DueAlarmEntry m_entry;
};

} // namespace

IMPLEMENT_DYNAMIC(CAlarmReminderList, CSimpleTextList)

BEGIN_MESSAGE_MAP(CAlarmReminderList, CSimpleTextList)
ON_COMMAND(CAlarmReminderList::kGoToId, OnGoTo)
END_MESSAGE_MAP()

CAlarmReminderList::CAlarmReminderList(CAlarmReminderDlg* pOwner, CLanguage* pLanguage)
    : m_pOwner(pOwner), m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    Subscribe(APPEVT_ITEM_DELETED);
    Subscribe(APPEVT_ITEM_CHANGED);
}

CAlarmReminderList::~CAlarmReminderList() = default;

bool CAlarmReminderList::Setup(CWnd* pParent)
{
    if (!Create(pParent, true))
    {
        return false;
    }
    EnableVariableRowHeights();
    m_pGoToMenu = CreateGoToMenu(this, m_pLanguage);
    SetColumnCount(2, false);
    SetColumnTitle(0, DialogText(m_pLanguage, L"ALARMREMINDDLG_DATE_TIME_COLUMN_HEADER"));
    SetColumnTitle(1, DialogText(m_pLanguage, L"ALARMREMINDDLG_DESCRIPTION_COLUMN_HEADER"));
    // The two widths share 100 as 30 to 70, which leaves the larger part to the alarm text.
    SetColumnWidth(0, true, 30);
    SetColumnWidth(1, true, 70);
    EnableColumnResize();
    return true;
}

// Takes the larger of the text row and the icon row. With a 16 high icon, margins of 3 above and
// below and the 2 extra, the icon needs 24: a base height of 20 becomes 24, a base of 30 stays 30.
// Without a skin the base height stands.
int CAlarmReminderList::GetRowHeight(int nRow)
{
    const int nBase = CSimpleTextList::GetRowHeight(nRow);
    CSkin* pSkin = GetSkinPtr();
    if (pSkin == nullptr)
    {
        return nBase;
    }
    int nTop = 0, nBottom = 0, nLeft = 0, nRight = 0;
    pSkin->GetSelectionBarMargins(&nTop, &nBottom, &nLeft, &nRight);
    return std::max(nBase, static_cast<int>(pSkin->GetTreeIconSize().cy) + nTop + nBottom + 2);
}

CTreeNode* CAlarmReminderList::FindItem(const CRecordId& id)
{
    // Without a data center or a root folder the item counts as missing, so AddAlarmRow and
    // IsAlarmListed need no check of their own.
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter == nullptr || pDataCenter->GetRootFolder() == nullptr)
    {
        return nullptr;
    }
    return pDataCenter->GetRootFolder()->FindById(id, true);
}

// Does not look for an existing row of the same alarm; a caller that wants no duplicates asks
// IsAlarmListed first.
bool CAlarmReminderList::AddAlarmRow(const DueAlarmEntry& entry)
{
    CTreeNode* pItem = FindItem(entry.m_itemId);
    CAlarmInfoArray* pAlarms = pItem != nullptr ? pItem->GetAlarms(false) : nullptr;
    // The index stays -1 for a missing item, an item without alarms and an unknown alarm number
    // alike, so one test covers all three.
    const int nIndex = pAlarms != nullptr ? pAlarms->FindByNumber(entry.m_nAlarmNumber) : -1;
    if (nIndex < 0)
    {
        return false;
    }
    CListRow* pRow = new CListRow(2, entry.m_itemId, reinterpret_cast<UINT_PTR>(pItem));
    pRow->m_nValue = entry.m_nAlarmNumber;
    // GetRowAlarm casts this object back without a type check, so rows of this list must carry no
    // other kind of object here.
    pRow->m_pObject = new CAlarmRowRecord(entry);
    pRow->SetColumnText(0, FormatTime(entry.m_due, false) + L" " + FormatDate(entry.m_due, true));
    CString strText;
    // The text is fetched once, when the row is made; painting uses the stored string.
    pAlarms->GetAt(nIndex).GetDisplayText(strText, pItem);
    pRow->SetColumnText(1, strText);
    AddRow(pRow, true);
    UpdateWindow();
    NotifyOwner();
    return true;
}

bool CAlarmReminderList::IsAlarmListed(const DueAlarmEntry& entry) const
{
    for (int nRow = GetRowCount() - 1; nRow >= 0; --nRow)
    {
        const CListRow* pRow = GetRow(nRow);
        // The tree search comes last and so runs only for a row whose id and number already match.
        if (pRow != nullptr && pRow->m_id == entry.m_itemId && pRow->m_nValue == entry.m_nAlarmNumber &&
            FindItem(pRow->m_id) != nullptr)
        {
            return true;
        }
    }
    return false;
}

// Leaves entry untouched when it returns false.
bool CAlarmReminderList::GetRowAlarm(int nRow, DueAlarmEntry& entry) const
{
    const CListRow* pRow = nRow >= 0 && nRow < GetRowCount() ? GetRow(nRow) : nullptr;
    const auto* pRecord = pRow != nullptr ? static_cast<const CAlarmRowRecord*>(pRow->m_pObject) : nullptr;
    if (pRecord == nullptr)
    {
        return false;
    }
    entry = pRecord->m_entry;
    return true;
}

// Returns the pointer stored when the row was added, not a fresh lookup. It is good only while the
// item lives, which is why OnAppEvent drops the rows of a deleted item.
CTreeNode* CAlarmReminderList::GetRowItem(int nRow) const
{
    const CListRow* pRow = nRow >= 0 && nRow < GetRowCount() ? GetRow(nRow) : nullptr;
    return pRow != nullptr ? reinterpret_cast<CTreeNode*>(pRow->m_nData) : nullptr;
}

// ---- drawing ----

void CAlarmReminderList::DrawCell(int nColumn, int nRow, const RECT& rect, CDC* pDC)
{
    // A null item doubles as the sign for plain drawing, so column 1 and rows without an item both
    // take the base class path.
    CTreeNode* pItem = nColumn == 0 ? GetRowItem(nRow) : nullptr;
    CSkin* pSkin = GetSkinPtr();
    if (pItem == nullptr || pSkin == nullptr)
    {
        CSimpleTextList::DrawCell(nColumn, nRow, rect, pDC);
        return;
    }
    // The painter passes the rectangle for the text to the lambda, so the base class still draws
    // the text itself.
    CItemCellPainter::Draw(*pSkin, pItem, rect, pDC, IsMirroredLayout(false), kAlarmIcon,
                           [&](const RECT& text) { CSimpleTextList::DrawCell(nColumn, nRow, text, pDC); });
}

// ---- commands and events ----

void CAlarmReminderList::OnGoTo()
{
    const int nRow = GetCurRow();
    const CListRow* pRow = nRow >= 0 && nRow < GetRowCount() ? GetRow(nRow) : nullptr;
    if (pRow == nullptr)
    {
        return;
    }
    // The id bytes come first and the four-byte alarm number follows directly. With an id of 16
    // bytes, the number would fill bytes 16 to 19 and the payload would be 20 long. Receivers
    // depend on this order.
    BYTE payload[CRecordId::kByteSize + sizeof(INT32)] = {};
    pRow->m_id.CopyTo(payload);
    const INT32 nNumber = pRow->m_nValue;
    memcpy(payload + CRecordId::kByteSize, &nNumber, sizeof(nNumber));
    BroadcastAppEvent(APPEVT_OPEN_ALARM_ITEM, payload, sizeof(payload));
}

void CAlarmReminderList::OnRowActivated(CPoint)
{
    if (GetCurRow() >= 0 && GetCurRow() < GetRowCount())
    {
        OnGoTo();
    }
}

// Works on the current row, not on the row under the point, and shows nothing when there is no
// current row.
void CAlarmReminderList::OnContextMenu(CPoint point)
{
    if (m_pGoToMenu == nullptr || GetCurRow() < 0 || GetCurRow() >= GetRowCount())
    {
        return;
    }
    ClientToScreen(&point);
    // An empty rectangle at the clicked point, in screen coordinates, makes the menu open at the
    // mouse.
    const RECT anchor{point.x, point.y, point.x, point.y};
    m_pGoToMenu->Popup(anchor, MenuPlacementAbove, false);
}

bool CAlarmReminderList::OnAppEvent(const CAppEvent& event)
{
    const TreeNodeEventData data = GetTreeNodeEventData(event);
    if (event.m_nCode == APPEVT_ITEM_CHANGED)
    {
        // Tests the two lowest bits of the change kind: kinds 1, 2, 3 and 5 give true, kind 4
        // gives false.
        return (data.m_nChangeKind & 3) != 0;
    }
    if (event.m_nCode != APPEVT_ITEM_DELETED)
    {
        return false;
    }
    bool bRemoved = false;
    // Runs from the end because removing a row shifts the ones after it: when row 2 of 0 to 3
    // goes, the old row 3 becomes 2 and has already been checked. The loop does not stop at the
    // first hit, since one item can have a row for each of its alarms.
    for (int nRow = GetRowCount() - 1; nRow >= 0; --nRow)
    {
        const CListRow* pRow = GetRow(nRow);
        if (pRow != nullptr && pRow->m_id == data.m_id)
        {
            RemoveRow(nRow);
            bRemoved = true;
        }
    }
    // One notice is enough however many rows went, and none is sent when the item had no row.
    if (bRemoved)
    {
        NotifyOwner();
    }
    return true;
}

void CAlarmReminderList::NotifyOwner()
{
    if (m_pOwner != nullptr)
    {
        m_pOwner->OnListChanged();
    }
}
