#pragma once

#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CWnd.h"

#include <windows.h>

class CDC;
class CSButton;
class CSkin;

// A skinned month calendar: the month and year between two month buttons,
// the weekday names (Sunday first) and six weeks of day cells that include
// the neighbouring months' days. Dates run from January 1970 to December
// 2031. A date change by the user is sent to the parent as
// UWM_CALENDAR_CHANGED, a double click on a day posted as
// UWM_CALENDAR_ACTIVATE (wParam the calendar, lParam 0).
class CCalendarCtl : public CWnd
{
    DECLARE_DYNAMIC(CCalendarCtl)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kNoDay = -100;
    static constexpr int kPrevMonthId = 1;
    static constexpr int kNextMonthId = 2;
    static constexpr int kFirstYear = 1970;
    static constexpr int kLastYear = 2031;

    CCalendarCtl();
    ~CCalendarCtl() override;

    // A visible child with control id 0 and an empty rectangle.
    using CWnd::Create;
    BOOL Create(CWnd* pParent);
    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Month 1..12; nothing happens when the date is the shown one.
    void SetDate(int nYear, int nMonth, int nDay);
    void GetDate(int* pYear, int* pMonth, int* pDay) const;
    SIZE GetIdealSize();

    // Day number of the cell under the point (outside 1..days for the
    // neighbouring months); kNoDay outside the cells.
    int HitTest(POINT point) const;
    // Day number shown in week row nRow (0..5), column nColumn (0 Sunday).
    int GetCellDay(int nRow, int nColumn) const;
    // Client rectangle of a day cell.
    RECT GetCellRect(int nRow, int nColumn) const;
    void RecalcLayout(int nWidth, int nHeight);

    int GetHotDay() const { return m_nHotDay; }
    int GetKeyboardDay() const { return m_nKeyboardDay; }
    int GetTitleHeight() const { return m_nTitleHeight; }
    int GetCellWidth() const { return m_nCellWidth; }
    int GetCellHeight() const { return m_nCellHeight; }
    CSButton* GetPrevButton() const { return m_pPrevButton; }
    CSButton* GetNextButton() const { return m_pNextButton; }

    CCalendarCtl(const CCalendarCtl&) = delete;
    CCalendarCtl& operator=(const CCalendarCtl&) = delete;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnEnable(BOOL bEnable);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnWindowPosChanging(WINDOWPOS* pPos);

private:
    struct Colors;

    void CreateButtons();
    int DaysInShownMonth() const;
    int FirstWeekday() const;
    void StepMonth(int nDelta);
    // Selects a cell's day, moving into the neighbouring month when needed.
    void SelectDay(int nDay);
    bool HandleKey(UINT nKey);
    bool LooksFocused() const;
    void NotifyChanged();
    Colors GetColors() const;
    void PaintFrame(CDC& dc, const RECT& client, const Colors& colors);
    void PaintTitle(CDC& dc, int nRight);
    void PaintWeekdays(CDC& dc, const Colors& colors);
    void PaintDays(CDC& dc, const Colors& colors);
    void PaintDay(CDC& dc, int nRow, int nColumn, const Colors& colors, bool bToday);
    void PaintTodayMarker(CDC& dc, const RECT& cell, const Colors& colors);

    bool m_bHasDate;
    bool m_bHover;
    bool m_bOverTitle;
    bool m_bCreatedByCreate;
    int m_nTitleHeight;
    int m_nCellWidth;
    int m_nCellHeight;
    int m_nYear;
    int m_nMonth;
    int m_nDay;
    int m_nHotDay;
    int m_nKeyboardDay;
    CSButton* m_pPrevButton;
    CSButton* m_pNextButton;
    CSkin* m_pSkin;
    CBitmap m_backBuffer;
};
