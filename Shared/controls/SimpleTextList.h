#pragma once

#include "Shared/controls/Grid.h"
#include "Shared/core/RecordId.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

class CListRow;

// A column of a text list: a pixel width, or a percentage of the width the
// fixed columns leave over.
struct ListColumn
{
    CString m_strTitle;
    bool m_bPercent = true;
    double m_dValue = 100.0;
};

// A grid of CListRow rows (one text per column and a record id), with column
// titles, fixed or percentage widths that follow the window's width,
// optional natural sorting by a header click, lookup by id and
// UWM_SELECTION_CHANGED to the owner when the current row changes.
class CSimpleTextList : public CGrid
{
    DECLARE_DYNAMIC(CSimpleTextList)
    DECLARE_MESSAGE_MAP()

public:
    CSimpleTextList();
    ~CSimpleTextList() override;

    void SetColumnCount(int nCount, bool bRedraw) override;
    void SetColumnTitle(int nColumn, const CString& strTitle);
    // Applied at the next size change or added row.
    void SetColumnWidth(int nColumn, bool bPercent, int nValue);
    // Takes ownership of pRow. Inside an update pair the column widths and
    // the scroll bars wait for EndUpdate.
    void AddRow(CListRow* pRow, bool bRedraw);
    // Brackets a fill of many rows (pairs nest); the outermost EndUpdate
    // recomputes the column widths and scroll bars once and, with bRedraw,
    // invalidates.
    void BeginUpdate();
    void EndUpdate(bool bRedraw);
    bool IsUpdating() const { return m_nUpdateDepth > 0; }
    // nRow must be a valid row.
    void RemoveRow(int nRow);
    bool RemoveRowById(const CRecordId& id);
    int FindRowById(const CRecordId& id) const;
    void GetRowId(CRecordId& id, int nRow) const;
    // The zero id without a current row.
    void GetCurRowId(CRecordId& id) const;
    bool SelectRowById(const CRecordId& id);
    void EnableSorting();
    void SortByColumn(int nColumn, bool bAscending);
    CListRow* GetRow(int nRow) const;
    bool IsSortedAscending() const { return m_bAscending; }
    int GetSortColumn() const { return m_nSortColumn; }
    void RecalcColumnWidths();

    void DrawHeaderCell(int nColumn, const RECT& rect, CDC* pDC) override;
    void DrawCell(int nColumn, int nRow, const RECT& rect, CDC* pDC) override;
    void OnCurRowChanged() override;
    // Deletes the rows from nCount on, appends empty rows up to nCount.
    virtual void SetRowCountWithRows(int nCount, bool bRedraw);

protected:
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnSize(UINT nType, int cx, int cy);

private:
    static int CompareRows(CListRow* const& a, CListRow* const& b, void* pContext);

    CArray<ListColumn, const ListColumn&> m_columns;
    CArray<CListRow*, CListRow*> m_rows;
    bool m_bSortingEnabled;
    bool m_bAscending;
    bool m_bSorted;
    int m_nSortColumn;
    int m_nUpdateDepth;
};
