/*
 * Fills a two-column list with the hits of a search over the open file's tree and leads from a row
 * to its item. The walk started by Search reports hits as application events, which OnAppEvent
 * turns into rows while an update pair is open. Rows hold bare item pointers, so the events for a
 * deleted item and a closing file must take the rows away. A changed item or a newly opened file
 * asks the owning dialog for a new search. Going to an item and filtering the tree both end by
 * closing that dialog.
 */
#include "app/dialogs/GlobalSearchResultsList.h"

#include "Shared/controls/ListRow.h"
#include "Shared/controls/ProgressStatus.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/Language.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/core/SearchQuery.h"
#include "Shared/core/StringUtils.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/framework/CDC.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeNodeEvent.h"
#include "Shared/themes/Skin.h"
#include "app/dialogs/GlobalSearchDlg.h"
#include "app/dialogs/GoToMenu.h"
#include "app/dialogs/ItemCellPainter.h"
#include "app/model/DataCenter.h"

#include <algorithm>
#include <set>
#include <vector>

namespace
{
// A bit mask, 1 | 2: a change kind of 6 passes (6 & 3 = 2), a kind of 4 does not (4 & 3 = 0).
const int kChangeTitleOrBody = 3;


// Null while no file's data is loaded; callers take that as nothing to search or filter.
CFolderItem* OpenRoot()
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    return pDataCenter != nullptr && pDataCenter->IsDataLoaded() ? pDataCenter->GetRootFolder() : nullptr;
}

// The event carries the id as kByteSize raw bytes in a buffer that lives only for this call.
void BroadcastItem(int nCode, const CRecordId& id)
{
    BYTE payload[CRecordId::kByteSize] = {};
    id.CopyTo(payload);
    BroadcastAppEvent(nCode, payload, sizeof(payload));
}
} // namespace

IMPLEMENT_DYNAMIC(CGlobalSearchResultsList, CSimpleTextList)

BEGIN_MESSAGE_MAP(CGlobalSearchResultsList, CSimpleTextList)
ON_COMMAND(CGlobalSearchResultsList::kGoToId, OnGoToCommand)
END_MESSAGE_MAP()

CGlobalSearchResultsList::CGlobalSearchResultsList(CLanguage* pLanguage)
    : m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    // These five codes are the cases of OnAppEvent; a new case there needs its subscription here.
    // Events can arrive from now on, before Setup has made the window, hence the handle tests in
    // the handlers.
    Subscribe(APPEVT_ITEM_DELETED);
    Subscribe(APPEVT_ITEM_CHANGED);
    Subscribe(APPEVT_SEARCH_HIT);
    Subscribe(APPEVT_FILE_CLOSING);
    Subscribe(APPEVT_FILE_OPENED);
}

CGlobalSearchResultsList::~CGlobalSearchResultsList() = default;

bool CGlobalSearchResultsList::Setup(CGlobalSearchDlg* pOwner)
{
    m_pOwner = pOwner;
    // On failure the menu pointer stays null, which OnContextMenu tests. The menu comes after the
    // grid because its window is owned by the grid's.
    if (!Create(pOwner, true))
    {
        return false;
    }
    EnableVariableRowHeights();
    m_pGoToMenu = CreateGoToMenu(this, m_pLanguage);
    SetColumnCount(2, false);
    SetColumnTitle(0, DialogText(m_pLanguage, L"GLOBALSEARCHDLG_TABLEHDR_CAPTION"));
    SetColumnTitle(1, DialogText(m_pLanguage, L"GLOBALSEARCHDLG_TABLEHDR_DESCRIPTION"));
    SetColumnWidth(0, true, 30);
    SetColumnWidth(1, true, 70);
    EnableSorting();
    EnableColumnResize();
    return true;
}

// A row must hold the tree icon plus the selection bar's margins, as column 0 draws the item's
// icons. With a 16 pixel icon and margins of 3 and 3 that is 16 + 3 + 3 + 2 = 24: a base height of
// 20 grows to 24, one of 30 stays.
int CGlobalSearchResultsList::GetRowHeight(int nRow)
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

// Reverses the cast made in AddHitRow. Null for a row out of range; the pointer is good only as
// long as the item lives.
CTreeNode* CGlobalSearchResultsList::GetRowItem(int nRow) const
{
    const CListRow* pRow = nRow >= 0 && nRow < GetRowCount() ? GetRow(nRow) : nullptr;
    return pRow != nullptr ? reinterpret_cast<CTreeNode*>(pRow->m_nData) : nullptr;
}

// ---- searching ----

void CGlobalSearchResultsList::Search(const CSearchQuery& query, CProgressStatus& progress)
{
    // The old rows go before the checks, so an empty query or no open file leaves an empty list.
    RemoveAllRows();
    UpdateOwnerStatus();
    CFolderItem* pRoot = OpenRoot();
    if (query.GetTerms().GetSize() == 0 || pRoot == nullptr)
    {
        return;
    }
    m_bFirstHitShown = false;
    // Rows arrive inside an update pair: the scroll bars follow at the first
    // hit, at each FlushRows and at the end, not per row.
    BeginUpdate();
    m_bCollecting = true;
    progress.Start();
    // Hits come back through OnAppEvent while this call runs, so the collecting flag and the
    // update pair must be set up before it.
    pRoot->Search(query, progress, GetListener());
    // Read before Finish and set again after it, so that a cancelled walk still counts as
    // cancelled for whoever looks at the progress object later.
    const bool bCancelled = progress.IsCancelled();
    progress.Finish();
    if (bCancelled)
    {
        progress.Cancel();
    }
    m_bCollecting = false;
    EndUpdate(true);
    // The walk pumps messages, so the user may have picked a row meanwhile. That choice stays;
    // only a missing or out of range current row is replaced by the first.
    if (GetSafeHwnd() != nullptr && GetRowCount() > 0 && (GetCurRow() < 0 || GetCurRow() >= GetRowCount()))
    {
        SetCurRow(0);
        Invalidate(FALSE);
    }
}

void CGlobalSearchResultsList::FlushRows()
{
    // Outside a search no update pair is open, and ending one here would unbalance the calls.
    if (!m_bCollecting || GetSafeHwnd() == nullptr)
    {
        return;
    }
    // Closing the pair brings the list up to date; opening it again at once leaves the one that
    // Search closes at its end.
    EndUpdate(true);
    BeginUpdate();
}

void CGlobalSearchResultsList::AddHitRow(CTreeNode* pNode, const CString& strSnippet)
{
    CString strCaption = pNode->GetTitle(true);
    CString strPath;
    // Top-level items show no path (the root's caption would be all of it).
    if (pNode->GetParent() != nullptr && pNode->GetParent()->GetParent() != nullptr)
    {
        pNode->GetParent()->GetPath(strPath, false, false);
    }
    // A note "Milk" in a folder "Shopping" below the root reads "Milk - " and then the folder's
    // path; directly below the root it reads just "Milk".
    if (!strPath.IsEmpty())
    {
        strCaption += L" - ";
        strCaption += strPath;
    }
    CListRow* pRow = new CListRow(2, pNode->GetId(), reinterpret_cast<UINT_PTR>(pNode));
    pRow->SetColumnText(0, strCaption);
    if (pNode->IsNote())
    {
        pRow->SetColumnText(1, GetFirstLine(strSnippet));
    }
    AddRow(pRow, true);
    // The first hit paints at once; later ones with the next flush.
    if (!m_bFirstHitShown)
    {
        m_bFirstHitShown = true;
        FlushRows();
        // The walk keeps the UI thread busy, so the paint is forced here instead of waiting for
        // the message loop.
        UpdateWindow();
    }
    UpdateOwnerStatus();
}

void CGlobalSearchResultsList::RemoveAllRows()
{
    if (GetSafeHwnd() != nullptr)
    {
        SetRowCountWithRows(0, true);
    }
}

// ---- going to the results ----

void CGlobalSearchResultsList::GoToCurrent()
{
    // The id stays zero without a current row, and then nothing is saved, sent or closed.
    CRecordId id;
    GetCurRowId(id);
    if (id.IsZero())
    {
        return;
    }
    if (m_pOwner != nullptr)
    {
        m_pOwner->SavePrefs();
    }
    BroadcastItem(APPEVT_GOTO_ITEM, id);
    BroadcastAppEvent(APPEVT_SEARCH_GOTO_END, nullptr);
    if (m_pOwner != nullptr)
    {
        // Must stay last: the dialog deletes itself when closed, so no member may be used after
        // this call.
        m_pOwner->OnClose();
    }
}

void CGlobalSearchResultsList::ApplyFilter()
{
    if (GetRowCount() == 0)
    {
        return;
    }
    const CString strBusy = DialogText(m_pLanguage, L"MAIN_WND_STATUS_SAVING") + L" " +
                            DialogText(m_pLanguage, L"MAIN_WND_STATUS_WAIT");
    CStatusMessageScope busy(MainStatusPane, strBusy, CString());
    if (m_pOwner != nullptr)
    {
        m_pOwner->SavePrefs();
        // A walk still running is told to stop; the filter works with the rows listed so far.
        m_pOwner->CancelSearch();
    }
    CFolderItem* pRoot = OpenRoot();
    if (pRoot == nullptr)
    {
        return;
    }
    // The rows' ids, then one pass over the tree (not a lookup per row).
    std::set<CRecordId> listed;
    for (int nRow = 0; nRow < GetRowCount(); ++nRow)
    {
        CRecordId id;
        GetRowId(id, nRow);
        listed.insert(id);
    }
    CTreeNodeArray nodes;
    pRoot->CollectNodes(nodes, false, true, false);
    // Clears the marks of an earlier filter first, so that only the items set visible below remain
    // in the filtered view.
    pRoot->ResetVisible(false);
    // Keeps the listed ids that the tree still holds, so the target below cannot be an item that
    // has gone.
    std::set<CRecordId> found;
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        if (listed.count(nodes[i]->GetId()) != 0)
        {
            nodes[i]->SetVisible(true, false);
            found.insert(nodes[i]->GetId());
        }
    }
    CRecordId target;
    for (int nRow = 0; nRow < GetRowCount(); ++nRow)
    {
        CRecordId id;
        GetRowId(id, nRow);
        // The first row found becomes the target and only the current row replaces it. With row 0
        // gone and row 3 current, row 1 is taken first, then row 3; row 4 changes nothing. If the
        // current row was not found, row 1 stays.
        if (found.count(id) != 0 && (target.IsZero() || nRow == GetCurRow()))
        {
            target = id;
        }
    }
    BroadcastAppEvent(APPEVT_SEARCH_GOTO_BEGIN, nullptr);
    if (!target.IsZero())
    {
        BroadcastItem(APPEVT_GOTO_ITEM, target);
        BroadcastAppEvent(APPEVT_SEARCH_GOTO_END, nullptr);
    }
    if (m_pOwner != nullptr)
    {
        m_pOwner->OnClose();
    }
}

void CGlobalSearchResultsList::OnGoToCommand()
{
    GoToCurrent();
}

void CGlobalSearchResultsList::OnRowActivated(CPoint)
{
    if (GetCurRow() >= 0 && GetCurRow() < GetRowCount())
    {
        GoToCurrent();
    }
}

bool CGlobalSearchResultsList::OnKeyDown(UINT nVirtKey, LPARAM lFlags)
{
    const bool bAlt = ::GetKeyState(VK_MENU) < 0;
    // Alt+Space is left to the base class, since Windows uses it for the system menu. Return and
    // plain Space count as handled even when no row is current.
    if (nVirtKey == VK_RETURN || (nVirtKey == VK_SPACE && !bAlt))
    {
        GoToCurrent();
        return true;
    }
    return CSimpleTextList::OnKeyDown(nVirtKey, lFlags);
}

void CGlobalSearchResultsList::OnContextMenu(CPoint point)
{
    if (m_pGoToMenu == nullptr || GetCurRow() < 0 || GetCurRow() >= GetRowCount())
    {
        return;
    }
    // The popup wants screen coordinates; the anchor is an empty rectangle at the click point.
    ClientToScreen(&point);
    const RECT anchor{point.x, point.y, point.x, point.y};
    m_pGoToMenu->Popup(anchor, MenuPlacementAbove, false);
}

// ---- drawing ----

void CGlobalSearchResultsList::DrawCell(int nColumn, int nRow, const RECT& rect, CDC* pDC)
{
    // Only column 0 shows icons. The other column, and a row without an item, take the plain text
    // drawing.
    CTreeNode* pItem = nColumn == 0 ? GetRowItem(nRow) : nullptr;
    CSkin* pSkin = GetSkinPtr();
    if (pItem == nullptr || pSkin == nullptr)
    {
        CSimpleTextList::DrawCell(nColumn, nRow, rect, pDC);
        return;
    }
    // The painter draws the icons and hands the rectangle left for the text to the callback, which
    // uses the base drawing for it.
    CItemCellPainter::Draw(*pSkin, pItem, rect, pDC, IsMirroredLayout(false), -1,
                           [&](const RECT& text) { CSimpleTextList::DrawCell(nColumn, nRow, text, pDC); });
}

// ---- events ----

bool CGlobalSearchResultsList::OnAppEvent(const CAppEvent& event)
{
    // No exception leaves the handler, so a failing row cannot break the sender's work, such as
    // the tree walk.
    try
    {
        const TreeNodeEventData data = GetTreeNodeEventData(event);
        switch (event.m_nCode)
        {
        case APPEVT_SEARCH_HIT:
            if (data.m_pNode != nullptr && GetSafeHwnd() != nullptr)
            {
                AddHitRow(data.m_pNode, data.m_pSnippet != nullptr ? *data.m_pSnippet : CString());
            }
            return true;
        case APPEVT_ITEM_DELETED:
            OnItemDeleted(data.m_id);
            return true;
        case APPEVT_ITEM_CHANGED:
            if ((data.m_nChangeKind & kChangeTitleOrBody) == 0)
            {
                return false;
            }
            // Not at once: the change is still being made by the sender.
            if (m_pOwner != nullptr)
            {
                m_pOwner->RequestSearchLater();
            }
            return true;
        case APPEVT_FILE_CLOSING:
            // Rows point into the tree that goes now.
            if (m_pOwner != nullptr)
            {
                // The walk is told to stop before its rows are taken away.
                m_pOwner->CancelSearch();
            }
            RemoveAllRows();
            UpdateOwnerStatus();
            return false;
        case APPEVT_FILE_OPENED:
            if (m_pOwner != nullptr)
            {
                m_pOwner->RequestSearchLater();
            }
            return false;
        default:
            return false;
        }
    }
    catch (...)
    {
        return false;
    }
}

void CGlobalSearchResultsList::OnItemDeleted(const CRecordId& id)
{
    if (GetSafeHwnd() == nullptr)
    {
        return;
    }
    // A negative row means the deleted item was not among the hits, so the status needs no update.
    const int nRow = FindRowById(id);
    if (nRow < 0)
    {
        return;
    }
    RemoveRow(nRow);
    UpdateOwnerStatus();
}

void CGlobalSearchResultsList::UpdateOwnerStatus()
{
    if (m_pOwner != nullptr)
    {
        m_pOwner->UpdateStatus();
    }
}
