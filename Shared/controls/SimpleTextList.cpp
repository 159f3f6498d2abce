/*
 * Keeps a list of owned row objects and column descriptions beside the base grid, and draws titles
 * and cells from them. Row changes alter the array first and then the grid's row count, so both
 * stay equal. Widths are recomputed on a size change and after added rows, or once at the end of
 * an update pair. Sorting reorders the row pointers in place and finds the current row again by
 * its id.
 */
#include "SimpleTextList.h"

#include "Shared/controls/ListRow.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/core/SortWithContext.h"
#include "Shared/core/StringCompare.h"
#include "Shared/framework/CDC.h"

#include <cmath>

IMPLEMENT_DYNAMIC(CSimpleTextList, CGrid)

BEGIN_MESSAGE_MAP(CSimpleTextList, CGrid)
    ON_WM_LBUTTONDOWN()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CSimpleTextList::CSimpleTextList()
    : m_bSortingEnabled(false), m_bAscending(true), m_bSorted(false), m_nSortColumn(0), m_nUpdateDepth(0)
{
}

// The array holds plain pointers, so each row is deleted here before the array is emptied.
CSimpleTextList::~CSimpleTextList()
{
    for (INT_PTR i = 0; i < m_rows.GetSize(); ++i)
    {
        delete m_rows[i];
    }
    m_rows.RemoveAll();
    m_columns.RemoveAll();
}

// The two counts must stay equal: RecalcColumnWidths indexes m_columns by the grid's column count
// without a range check.
void CSimpleTextList::SetColumnCount(int nCount, bool bRedraw)
{
    m_columns.SetSize(nCount);
    CGrid::SetColumnCount(nCount, bRedraw);
}

void CSimpleTextList::SetColumnTitle(int nColumn, const CString& strTitle)
{
    if (nColumn >= 0 && nColumn < m_columns.GetSize())
    {
        m_columns[nColumn].m_strTitle = strTitle;
    }
}

void CSimpleTextList::SetColumnWidth(int nColumn, bool bPercent, int nValue)
{
    if (nColumn >= 0 && nColumn < m_columns.GetSize())
    {
        m_columns[nColumn].m_bPercent = bPercent;
        m_columns[nColumn].m_dValue = nValue;
    }
}

// Returns null for an index outside the rows, including the negative one of a missing current row;
// GetRowId and DrawCell rely on that.
CListRow* CSimpleTextList::GetRow(int nRow) const
{
    return nRow >= 0 && nRow < m_rows.GetSize() ? m_rows[nRow] : nullptr;
}

void CSimpleTextList::AddRow(CListRow* pRow, bool bRedraw)
{
    // The new row goes to the end whatever its text, so the order no longer holds and the header
    // arrow disappears.
    m_bSorted = false;
    m_rows.Add(pRow);
    // Done inside an update pair too, so that the grid's count follows the array even while the
    // layout waits.
    SetRowCount(static_cast<int>(m_rows.GetSize()), false, false);
    if (IsUpdating())
    {
        return;
    }
    RecalcColumnWidths();
    UpdateScrollBars(false);
    if (bRedraw && m_hWnd != nullptr)
    {
        Invalidate();
    }
}

void CSimpleTextList::BeginUpdate()
{
    ++m_nUpdateDepth;
}

void CSimpleTextList::EndUpdate(bool bRedraw)
{
    // The first test ignores an unmatched call and keeps the depth from going negative. At depth 2
    // the call only lowers it to 1; at depth 1 it reaches 0 and the postponed work below runs.
    if (m_nUpdateDepth == 0 || --m_nUpdateDepth > 0)
    {
        return;
    }
    RecalcColumnWidths();
    UpdateScrollBars(false);
    EnsureCurRowVisible(false, false);
    if (bRedraw && m_hWnd != nullptr)
    {
        Invalidate();
    }
}

// The count shrinks last, so a redraw caused by SetRowCount finds only live rows in the array.
void CSimpleTextList::RemoveRow(int nRow)
{
    delete m_rows[nRow];
    m_rows.RemoveAt(nRow);
    SetRowCount(GetRowCount() - 1, true, true);
}

bool CSimpleTextList::RemoveRowById(const CRecordId& id)
{
    const int nRow = FindRowById(id);
    if (nRow < 0)
    {
        return false;
    }
    RemoveRow(nRow);
    return true;
}

// Searches from the top, so of several rows with the same id the first one is found.
int CSimpleTextList::FindRowById(const CRecordId& id) const
{
    for (INT_PTR i = 0; i < m_rows.GetSize(); ++i)
    {
        if (m_rows[i]->m_id.Compare(id) == 0)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CSimpleTextList::GetRowId(CRecordId& id, int nRow) const
{
    const CListRow* pRow = GetRow(nRow);
    id = pRow != nullptr ? pRow->m_id : CRecordId();
}

void CSimpleTextList::GetCurRowId(CRecordId& id) const
{
    GetRowId(id, GetCurRow());
}

// An unknown id returns false and leaves the current row as it was.
bool CSimpleTextList::SelectRowById(const CRecordId& id)
{
    const int nRow = FindRowById(id);
    if (nRow < 0)
    {
        return false;
    }
    SetCurRow(nRow);
    return true;
}

void CSimpleTextList::EnableSorting()
{
    m_bSortingEnabled = true;
    if (m_hWnd != nullptr)
    {
        Invalidate();
    }
}

// The sort passes the list as context, which supplies the column and direction. A row with too few
// columns compares as empty text, and descending order only negates the result.
int CSimpleTextList::CompareRows(CListRow* const& a, CListRow* const& b, void* pContext)
{
    const CSimpleTextList* pList = static_cast<const CSimpleTextList*>(pContext);
    const int nColumn = pList->m_nSortColumn;
    const CString strA = nColumn < a->m_columns.GetSize() ? a->m_columns[nColumn] : CString();
    const CString strB = nColumn < b->m_columns.GetSize() ? b->m_columns[nColumn] : CString();
    const int nResult = CompareStrings(strA, strB, true);
    return pList->m_bAscending ? nResult : -nResult;
}

void CSimpleTextList::SortByColumn(int nColumn, bool bAscending)
{
    // Row numbers change in the sort, so the current row is remembered by id. If it moves from 5
    // to 2, FindRowById returns 2 afterwards.
    CRecordId curId;
    GetCurRowId(curId);
    // Taken before the sort: the view follows the current row only if it was in view, else the
    // scroll position stays.
    const bool bWasVisible = IsCurRowVisible();
    m_nSortColumn = nColumn;
    m_bAscending = bAscending;
    SortWithContext(m_rows.GetData(), m_rows.GetSize(), this, &CompareRows);
    // A zero id means no current row, or one without an id; there is then nothing to look up.
    if (!curId.IsZero())
    {
        // Directly: the same item stays current, so no notification.
        SetCurRowQuietly(FindRowById(curId));
        if (bWasVisible)
        {
            EnsureCurRowVisible(false, false);
        }
    }
    m_bSorted = true;
    if (m_hWnd != nullptr)
    {
        Invalidate();
    }
}

// Going from 5 rows to 3 deletes rows 3 and 4 before the array shrinks; going from 5 to 7 appends
// two rows with a zero id. The grid learns the new count last.
void CSimpleTextList::SetRowCountWithRows(int nCount, bool bRedraw)
{
    for (INT_PTR i = nCount; i < m_rows.GetSize(); ++i)
    {
        delete m_rows[i];
    }
    if (nCount < m_rows.GetSize())
    {
        m_rows.SetSize(nCount);
    }
    while (m_rows.GetSize() < nCount)
    {
        m_rows.Add(new CListRow(GetColumnCount(), CRecordId(), 0));
    }
    SetRowCount(nCount, bRedraw, true);
}

void CSimpleTextList::OnCurRowChanged()
{
    SendSelectionChanged();
}

// Fixed columns take their pixels first, and the percentage columns then share what is left. A
// negative free width leaves the widths as they are.
void CSimpleTextList::RecalcColumnWidths()
{
    const int nColumns = GetColumnCount();
    if (nColumns == 0)
    {
        return;
    }
    int nFree = GetFreeWidth(nColumns);
    if (nFree < 0)
    {
        return;
    }
    bool bHasPercent = false;
    for (int i = 0; i < nColumns; ++i)
    {
        if (!m_columns[i].m_bPercent)
        {
            CGrid::SetColumnWidth(i, static_cast<int>(m_columns[i].m_dValue));
            nFree -= static_cast<int>(m_columns[i].m_dValue);
        }
        else
        {
            bHasPercent = true;
        }
    }
    // Each column takes its share of what remains, so rounding losses pass on to the next one.
    // With 101 pixels and 50, 25 and 25 percent the widths are 50, 25 (25 * 51 / 50) and 26 (25 *
    // 26 / 25), together 101.
    double dRemaining = 100.0;
    for (int i = 0; i < nColumns && bHasPercent; ++i)
    {
        if (m_columns[i].m_bPercent)
        {
            // Once earlier columns have used up the full 100 percent, a further one gets width 0
            // instead of a division by zero.
            const int nWidth =
                dRemaining == 0 ? 0 : static_cast<int>(std::trunc(m_columns[i].m_dValue * nFree / dRemaining));
            CGrid::SetColumnWidth(i, nWidth);
            dRemaining -= m_columns[i].m_dValue;
            nFree -= nWidth;
        }
    }
}

void CSimpleTextList::DrawHeaderCell(int nColumn, const RECT& rect, CDC* pDC)
{
    if (nColumn < 0 || nColumn >= m_columns.GetSize())
    {
        return;
    }
    RECT r = rect;
    const CString& strTitle = m_columns[nColumn].m_strTitle;
    const UINT nFormat =
        DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | (IsMirroredLayout(false) ? DT_RTLREADING : 0);
    pDC->DrawText(strTitle, strTitle.GetLength(), &r, nFormat);
    if (m_bSortingEnabled && m_bSorted && nColumn == m_nSortColumn)
    {
        DrawSortArrow(rect, pDC, m_bAscending);
    }
}

// A row may hold fewer texts than the grid has columns; its remaining cells stay blank.
void CSimpleTextList::DrawCell(int nColumn, int nRow, const RECT& rect, CDC* pDC)
{
    const CListRow* pRow = GetRow(nRow);
    if (pRow == nullptr || nColumn < 0 || nColumn >= pRow->m_columns.GetSize())
    {
        return;
    }
    RECT r = rect;
    const CString& strText = pRow->m_columns[nColumn];
    const UINT nFormat =
        DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | (IsMirroredLayout(false) ? DT_RIGHT | DT_RTLREADING : 0);
    pDC->DrawText(strText, strText.GetLength(), &r, nFormat);
}

void CSimpleTextList::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The row is read before the base class handles the click, which may change the grid's state.
    // The value -2 stands for the header.
    const int nRow = RowFromPoint(point.y);
    CGrid::OnLButtonDown(nFlags, point);
    // Only after the base call is it known whether the click began a column resize, which must not
    // sort.
    if (nRow != -2 || IsColumnResizing() || !m_bSortingEnabled)
    {
        return;
    }
    const int nColumn = ColumnFromPoint(point.x, true);
    if (nColumn >= 0)
    {
        // A click on the sorted column reverses the direction, and another column keeps the
        // current one: with column 2 ascending, a click on 2 gives descending, and a click on 4
        // after that sorts 4 descending.
        const bool bAscending = nColumn == m_nSortColumn ? !m_bAscending : m_bAscending;
        SortByColumn(nColumn, bAscending);
    }
}

void CSimpleTextList::OnSize(UINT nType, int cx, int cy)
{
    // New widths are set before the base class handles the size, so it already works with them.
    if (cx != 0 && cy != 0)
    {
        RecalcColumnWidths();
    }
    CGrid::OnSize(nType, cx, cy);
}
