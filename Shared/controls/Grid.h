#pragma once

#include "Shared/core/OwnedControls.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CPoint.h"
#include "Shared/framework/CWnd.h"

#include <initializer_list>
#include <windows.h>

class CDC;
class CLanguage;
class CSToolTips;
class CSkin;
class CSScrollBar;

// The skinned, owner-drawn grid on which the dialogs' lists are built: it
// owns columns, rows, header, frame and two skinned scroll bars, the current
// row, keyboard and mouse navigation and header-border dragging; subclasses
// draw the cells. Rows and columns are 0-based; the current row is -1 when
// there is none (-1 <= current row < row count). Coordinates are client
// pixels unless said otherwise; "content" coordinates are before scrolling.
class CGrid : public CWnd
{
    DECLARE_DYNAMIC(CGrid)
    DECLARE_MESSAGE_MAP()

public:
    static const int kMaxColumnWidth = 1500;
    static const int kScrollAnimationMs = 77;
    static const int kVScrollBarId = 1;
    static const int kHScrollBarId = 2;

    // Result of GetLayout: the data area and the bars' rectangles (empty
    // when a bar is not needed); content sizes in pixels.
    struct Layout
    {
        RECT data;
        RECT vbar;
        RECT hbar;
        int nContentWidth;
        int nContentHeight;
        bool bVBar;
        bool bHBar;
    };

    CGrid();
    ~CGrid() override;

    using CWnd::Create;
    BOOL Create(CWnd* pParent, bool bVisible);

    virtual void SetColumnCount(int nCount, bool bRedraw);
    virtual void SetRowCount(int nCount, bool bRedraw, bool bUpdateBars);
    virtual void DrawHeaderCell(int nColumn, const RECT& rect, CDC* pDC);
    virtual void DrawCell(int nColumn, int nRow, const RECT& rect, CDC* pDC);
    virtual void OnBeforeDrawRows();
    virtual void OnCurRowChanged();
    // Default: plays "Select" and sends UWM_ITEM_ACTIVATED to the owner.
    virtual void OnRowActivated(CPoint point);
    // point in client coordinates.
    virtual void OnContextMenu(CPoint point);
    virtual int GetRowHeight(int nRow);
    virtual void OnColumnResized(int nColumn);
    // True when the key was used.
    virtual bool OnKeyDown(UINT nVirtKey, LPARAM lFlags);
    virtual void RecalcRowHeight();

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    int GetColumnCount() const { return static_cast<int>(m_widths.GetSize()); }
    int GetColumnWidth(int nColumn) const;
    void SetColumnWidth(int nColumn, int nWidth);
    int GetRowCount() const { return m_nRowCount; }
    int GetCurRow() const { return m_nCurRow; }
    void SetCurRow(int nRow);
    // The common row height (always > 0).
    int GetCommonRowHeight() const { return m_nRowHeight; }
    void EnableColumnResize();
    bool IsColumnResizing() const { return m_bResizing; }
    void EnableVariableRowHeights();
    COLORREF GetRowBkColor(int nRow, bool bActive) const;
    bool HasFocus() const;
    void EnsureCurRowVisible(bool bPlaySound, bool bCentre);
    bool IsCurRowVisible();
    // -2 in the header, -1 outside the rows.
    int RowFromPoint(int y);
    int ColumnFromPoint(int x, bool bExact) const;
    int ColumnBorderFromPoint(int x) const;
    int GetFreeWidth(int nUsed);
    // In content coordinates, inset by the selection bar margins.
    RECT GetCellRect(int nColumn, int nRow);
    int SumRowHeights(int nCount);
    Layout GetLayout(const RECT* pRect = nullptr);
    void UpdateScrollBars(bool bRedraw);
    void DrawSortArrow(const RECT& cellRect, CDC* pDC, bool bAscending);

    CSScrollBar* GetVScrollBar() const { return m_pVBar; }
    CSScrollBar* GetHScrollBar() const { return m_pHBar; }
    COwnedControls& GetOwnedControls() { return m_owned; }
    // The window that gets the grid's notifications: the owner, else the parent.
    CWnd* GetNotifyWindow() const;

    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnSize(UINT nType, int cx, int cy);
    void OnCaptureChanged(CWnd* pWnd);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);
    LRESULT OnScrollBarScrolled(WPARAM wParam, LPARAM lParam);

    void EndColumnResize();
    // UWM_SELECTION_CHANGED to the notify window (the lists' current-row notice).
    void SendSelectionChanged();
    // crText moved 70 % toward the row's background: the faded look of
    // disabled or hidden entries.
    COLORREF FadedTextColor(int nRow, COLORREF crText);
    // Text drawn centred on one line, cut with an ellipsis (header titles,
    // yes/no cells); right-to-left reading when mirrored.
    static void DrawCentredText(CDC* pDC, const CString& strText, const RECT& rect);
    // The widest of the texts in the skin's normal font (a screen memory DC).
    int MaxTextWidth(std::initializer_list<const CString*> texts);
    // A row's name or description: 2 pixels in, one line, cut with an
    // ellipsis (right-aligned when mirrored).
    static void DrawRowText(CDC* pDC, const CString& strText, const RECT& rect);
    // The customisation lists' row tooltips: one tool per row, id = row.
    static void RebuildRowTips(CSToolTips& tips, const CString* pTexts, int nCount);
    // The language's text of the key; the key itself without a language.
    static CString LanguageText(CLanguage* pLanguage, LPCWSTR pszKey);
    // Space without Alt: the customisation lists' toggle key.
    static bool IsToggleKey(UINT nVirtKey);
    // Forces the column count; the free width left for the columns, or -1
    // when the data area is too narrow to lay them out.
    int PrepareColumns(int nCount);
    // After the rows were rebuilt: the old current row again, lowered to the
    // last row (nothing when it was -1).
    void RestoreCurRow(int nOldRow);
    // Makes the row current without scrolling, sound or OnCurRowChanged
    // (the same item stays current after a reorder); -1 clears.
    void SetCurRowQuietly(int nRow);
    // The common row height as a divisor: never below 1.
    int RowStep() const { return m_nRowHeight > 0 ? m_nRowHeight : 1; }
    CSkin* GetSkinPtr() const { return m_pSkin; }

private:
    void CreateScrollBars();
    int HeaderHeight() const;
    int Scale() const;
    int VPos() const;
    int HPos() const;
    int RowTop(int nRow);
    bool MoveByKey(UINT nVirtKey, int& nRow);
    void ContextMenuAtCurRow();
    void ApplyBar(CSScrollBar* pBar, const RECT& rect, INT64 nPage, INT64 nMax, bool bVertical, bool bRedraw);
    void PaintHeader(CDC* pDC, const Layout& layout, const RECT& inner, bool bActive);
    void PaintBackground(CDC* pDC, const Layout& layout, const RECT& inner);
    void PaintGridLines(CDC* pDC, const Layout& layout, const RECT& inner, bool bActive);
    void PaintRows(CDC* pDC, const Layout& layout, COLORREF crSelectedText);
    void PaintRow(CDC* pDC, const Layout& layout, int nRow, int y, int h, COLORREF crSelectedText);

    bool m_bHover;
    bool m_bCreatedByCreate;
    int m_nCurRow;
    int m_nRowCount;
    int m_nRowHeight;
    CSScrollBar* m_pVBar;
    CSScrollBar* m_pHBar;
    CArray<int, int> m_widths;
    bool m_bResizeEnabled;
    bool m_bResizing;
    int m_nResizeColumn;
    int m_nResizeLastX;
    bool m_bVariableRowHeights;
    CSkin* m_pSkin;
    COwnedControls m_owned;
    CBitmap m_backBuffer;
};
