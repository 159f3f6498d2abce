/*
 * Turns the sync relationships of a folder tree into list rows and keeps the current row across
 * refills. Fill rebuilds the rows from nothing and gives each the id of its relationship, by which
 * SetOutcome later finds the row to write into. m_bOutcome, set in CreateList, decides whether
 * there is a column for that text. The window text messages are answered from one joined string,
 * so length and text follow the same format.
 */
#include "app/dialogs/SyncRelationshipList.h"

#include "Shared/controls/ListRow.h"
#include "Shared/core/Language.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/outline/TreeNodeArray.h"
#include "Shared/themes/ScreenMetrics.h"
#include "app/model/FolderItem.h"
#include "app/model/SyncManagers.h"

#include <algorithm>
#include <cwchar>

namespace
{
const int kMarkColumnWidth = 30; // at 96 DPI
const wchar_t kConfiguredHereMark[] = L"-";
} // namespace

IMPLEMENT_DYNAMIC(CSyncRelationshipList, CSimpleTextList)

BEGIN_MESSAGE_MAP(CSyncRelationshipList, CSimpleTextList)
ON_MESSAGE(WM_GETTEXT, OnGetText)
ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()

bool CSyncRelationshipList::CreateList(CWnd* pParent, CLanguage* pLanguage, LPCWSTR pszNameTitleKey, bool bOutcome)
{
    if (!Create(pParent, true))
    {
        return false;
    }
    m_bOutcome = bOutcome;
    SetColumnCount(bOutcome ? 4 : 3, false);
    // The mark column alone has a scaled pixel width. The widths passed with true add up to 100 in
    // both forms: 20 + 35 + 45 with outcomes, 30 + 70 without.
    SetColumnWidth(kColumnMark, false, ScaleX(kMarkColumnWidth));
    SetColumnTitle(kColumnFolder, DialogText(pLanguage, L"GLOBALSEARCHDLG_TABLEHDR_CAPTION"));
    SetColumnTitle(kColumnName, DialogText(pLanguage, pszNameTitleKey));
    if (bOutcome)
    {
        SetColumnTitle(kColumnOutcome, DialogText(pLanguage, L"SYNC_PROGRESS_DLG_RESULT_HDR"));
        SetColumnWidth(kColumnFolder, true, 20);
        SetColumnWidth(kColumnName, true, 35);
        SetColumnWidth(kColumnOutcome, true, 45);
    }
    else
    {
        SetColumnWidth(kColumnFolder, true, 30);
        SetColumnWidth(kColumnName, true, 70);
    }
    return true;
}

void CSyncRelationshipList::Fill(CFolderItem* pRoot, const CRecordId* pSelectFolder)
{
    // Read before the rows are removed, as the current row is the only place this id is held.
    CRecordId currentId;
    GetCurRowId(currentId);
    SetCurRow(-1);
    BeginUpdate();
    SetRowCountWithRows(0, false);
    CRecordId selectId;
    CTreeNodeArray folders;
    if (pRoot != nullptr)
    {
        pRoot->CollectSyncedFolders(folders);
    }
    for (INT_PTR i = 0; i < folders.GetSize(); ++i)
    {
        auto* pFolder = static_cast<CFolderItem*>(folders[i]);
        CSyncManagers& managers = pFolder->GetSyncManagers();
        for (int n = 0; n < managers.GetCount(); ++n)
        {
            const CFolderSyncInfo* pInfo = managers.GetAt(n);
            if (pInfo == nullptr)
            {
                continue;
            }
            auto* pRow = new CListRow(GetColumnCount(), pInfo->GetOwnRelationshipId(), 0);
            pRow->SetColumnText(kColumnMark, pInfo->IsConfiguredHere() ? CString(kConfiguredHereMark) : CString());
            pRow->SetColumnText(kColumnFolder, pFolder->GetTitle(false));
            pRow->SetColumnText(kColumnName, pInfo->GetDisplayName());
            AddRow(pRow, false);
            // Overwritten at each match: if the folder holds relationships A, B and C, the id of C
            // remains.
            if (pSelectFolder != nullptr && !pSelectFolder->IsZero() && pFolder->GetId() == *pSelectFolder)
            {
                selectId = pInfo->GetOwnRelationshipId();
            }
        }
    }
    // The folder sort is requested only when no row was current, as on a first fill, so a refill
    // with a current row does not impose it again.
    if (!currentId.IsZero())
    {
        SelectRowById(currentId);
    }
    else
    {
        EnableSorting();
        SortByColumn(kColumnFolder, true);
    }
    // Comes after the kept row, so that a requested folder wins over it.
    if (!selectId.IsZero())
    {
        SelectRowById(selectId);
    }
    // Reached with rows when neither id selected one, for example after the current relationship
    // was removed.
    if (GetCurRow() < 0 && GetRowCount() > 0)
    {
        SetCurRow(0);
    }
    EndUpdate(true);
}

bool CSyncRelationshipList::SetOutcome(const CRecordId& relationshipId, const CString& strText)
{
    CListRow* pRow = m_bOutcome ? GetRow(FindRowById(relationshipId)) : nullptr;
    if (pRow == nullptr)
    {
        return false;
    }
    // The result below says that the row exists, not that its text changed: it is true even when
    // nothing is repainted.
    if (pRow->SetColumnText(kColumnOutcome, strText) && m_hWnd != nullptr)
    {
        Invalidate();
    }
    return true;
}

CString CSyncRelationshipList::GetCellText(int nRow, int nColumn) const
{
    const CListRow* pRow = GetRow(nRow);
    // Checked against the cells of the row itself; a missing cell reads as empty, so GetRowsText
    // still writes its tab and the columns stay aligned.
    if (pRow == nullptr || nColumn < 0 || nColumn >= pRow->m_columns.GetSize())
    {
        return CString();
    }
    return pRow->m_columns[nColumn];
}

CString CSyncRelationshipList::GetRowsText() const
{
    CString strText;
    for (int nRow = 0; nRow < GetRowCount(); ++nRow)
    {
        for (int nColumn = 0; nColumn < GetColumnCount(); ++nColumn)
        {
            if (nColumn > 0)
            {
                strText += L"\t";
            }
            strText += GetCellText(nRow, nColumn);
        }
        strText += L"\r\n";
    }
    return strText;
}

// wParam: buffer size in characters with the terminating zero.
LRESULT CSyncRelationshipList::OnGetText(WPARAM wParam, LPARAM lParam)
{
    auto* pszBuffer = reinterpret_cast<wchar_t*>(lParam);
    if (pszBuffer == nullptr || wParam == 0)
    {
        return 0;
    }
    const CString strText = GetRowsText();
    // Keeps one place for the terminating zero: a buffer of 10 and a text of 25 characters copy 9
    // and return 9. A size of 0 was turned away above, because subtracting 1 would wrap to a huge
    // count.
    const size_t nCopy = std::min<size_t>(static_cast<size_t>(strText.GetLength()), wParam - 1);
    wmemcpy(pszBuffer, strText.GetString(), nCopy);
    pszBuffer[nCopy] = 0;
    return static_cast<LRESULT>(nCopy);
}

// Leaves out the terminating zero, so a caller adds one for its buffer. The text is built anew for
// each message and may differ by the time it is fetched.
LRESULT CSyncRelationshipList::OnGetTextLength(WPARAM, LPARAM)
{
    return GetRowsText().GetLength();
}
