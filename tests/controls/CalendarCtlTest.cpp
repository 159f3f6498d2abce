/*
 * Tests the month calendar control: its grid of days, selection by mouse and keyboard, month
 * steps, the disabled look, its layout measurement and its use of GDI objects. The fixture places
 * the calendar in a popup parent that counts the notifications, so tests can check both the
 * resulting date and how often it was announced. Mouse and key input is sent directly to the
 * control, without moving the real cursor. Days outside the shown month keep counting through the
 * grid: 0 is the last day of the month before, and numbers past the month's end belong to the
 * next.
 */
#include "Shared/controls/CalendarCtl.h"
#include "Shared/controls/LayoutCell.h"
#include "Shared/controls/LayoutControlClasses.h"
#include "tests/controls/LayoutTestSupport.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/core/Color.h"
#include "Shared/framework/MessageMap.h"
#include "tests/controls/SkinnedControlTest.h"
#include "tests/framework/FreeGdiSlots.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// The layout of days never depends on the locale (the first column is always
// Sunday); the tests read no weekday or month names.
namespace
{
// The casts keep the low 16 bits, so negative coordinates survive the packing: -1 becomes 0xFFFF
// and reads back as -1 when taken as a short.
LPARAM Lp(POINT point)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(point.x)), static_cast<WORD>(static_cast<short>(point.y)));
}

// Counts the calendar's notifications.
class CCalendarParent : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Counts a notification whether it was sent or posted, but a posted one only once messages
        // are pumped.
        if (message == UWM_CALENDAR_CHANGED)
        {
            ++m_nChanged;
            return 0;
        }
        if (message == UWM_CALENDAR_ACTIVATE)
        {
            ++m_nActivated;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    int m_nChanged = 0;
    int m_nActivated = 0;
};

// The comparison and the stream output let EXPECT_EQ compare whole dates and print them readably
// on failure.
struct Date
{
    int nYear;
    int nMonth;
    int nDay;
    bool operator==(const Date& other) const
    {
        return nYear == other.nYear && nMonth == other.nMonth && nDay == other.nDay;
    }
};

std::ostream& operator<<(std::ostream& out, const Date& date)
{
    return out << date.nYear << "-" << date.nMonth << "-" << date.nDay;
}

class CalendarCtlTest : public SkinnedControlTest
{
protected:
    void SetUp() override
    {
        SkinnedControlTest::SetUp();
        ASSERT_TRUE(m_parent.CreateEx(WS_EX_TOOLWINDOW, TestWindowClass(), L"parent", WS_POPUP | WS_VISIBLE, 100, 100,
                                      320, 280, nullptr));
        m_pCalendar = std::make_unique<CCalendarCtl>(); // after the skin: it keeps the global skin
        ASSERT_TRUE(m_pCalendar->Create(&m_parent));
        m_pCalendar->MoveWindow(0, 0, 300, 260);
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the calendar goes before its parent window, and both go
        // before the base class takes down the skin they use.
        m_pCalendar.reset();
        m_parent.DestroyWindow();
        SkinnedControlTest::TearDown();
    }

    Date GetDate() const
    {
        Date date = {};
        m_pCalendar->GetDate(&date.nYear, &date.nMonth, &date.nDay);
        return date;
    }
    POINT CellCentre(int nRow, int nColumn) const
    {
        const RECT cell = m_pCalendar->GetCellRect(nRow, nColumn);
        return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    }
    // Centre of the cell that shows day number nDay of the shown month's grid.
    POINT DayCentre(int nDay) const
    {
        // Searches the 6 by 7 grid by number, so callers may pass days of the neighbouring months
        // too, such as -1 or 30 in a February.
        for (int r = 0; r < 6; ++r)
        {
            for (int c = 0; c < 7; ++c)
            {
                if (m_pCalendar->GetCellDay(r, c) == nDay)
                {
                    return CellCentre(r, c);
                }
            }
        }
        // This failure does not stop the test; it goes on with the point 0, 0.
        ADD_FAILURE() << "day " << nDay << " not shown";
        return POINT{};
    }
    // The move comes first so that the day under the point becomes hot, as with a real mouse. Each
    // message is handled before SendMessage returns, so results can be checked at once.
    void ClickAt(POINT point)
    {
        m_pCalendar->SendMessage(WM_MOUSEMOVE, 0, Lp(point));
        m_pCalendar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Lp(point));
        m_pCalendar->SendMessage(WM_LBUTTONUP, 0, Lp(point));
    }
    // Asks PreTranslateMessage directly; true means the calendar used the key, false that it is
    // passed on.
    bool Key(UINT nKey)
    {
        MSG msg = {m_pCalendar->GetSafeHwnd(), WM_KEYDOWN, nKey, 1, 0, {}};
        return m_pCalendar->PreTranslateMessage(&msg) != FALSE;
    }
    COLORREF PixelAt(POINT point)
    {
        // Paints at once, so that the pixel read below reflects the latest state and not a pending
        // update.
        m_pCalendar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC hWindowDC = ::GetDC(m_pCalendar->GetSafeHwnd());
        HDC hMemDC = ::CreateCompatibleDC(hWindowDC);
        // The bitmap has to match the window's DC: a new memory DC holds a monochrome bitmap, and
        // one made compatible with it would lose the colours.
        HBITMAP hBitmap = ::CreateCompatibleBitmap(hWindowDC, 1, 1);
        HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
        ::BitBlt(hMemDC, 0, 0, 1, 1, hWindowDC, point.x, point.y, SRCCOPY);
        const COLORREF cr = ::GetPixel(hMemDC, 0, 0);
        ::SelectObject(hMemDC, hOld);
        ::DeleteObject(hBitmap);
        ::DeleteDC(hMemDC);
        ::ReleaseDC(m_pCalendar->GetSafeHwnd(), hWindowDC);
        return cr;
    }

    CCalendarParent m_parent;
    std::unique_ptr<CCalendarCtl> m_pCalendar;
};

TEST_F(CalendarCtlTest, MonthsStartInTheColumnOfTheirFirstWeekday)
{
    struct Case
    {
        int nYear;
        int nMonth;
        // One minus the column of the 1st. October 2022 starts in column 6, so the first cell is 1
        // - 6 = -5, which is 30 - 5 = 25 September.
        int nFirstCell; // day number of the top left cell
        int nShownFirst; // the number it shows
    };
    const Case cases[] = {
        {2023, 10, 1, 1},   // starts on a Sunday
        {2022, 10, -5, 25}, // starts on a Saturday: 25..30 September before it
        {2024, 2, -3, 28},  // Thursday, after a 31-day January
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nYear * 100 + c.nMonth);
        m_pCalendar->SetDate(c.nYear, c.nMonth, 15);
        EXPECT_EQ(c.nFirstCell, m_pCalendar->GetCellDay(0, 0));
        EXPECT_EQ(c.nFirstCell, m_pCalendar->HitTest(CellCentre(0, 0)));
        // The 42 cells count on without a gap, so the last is the first plus 41: for October 2022
        // that is 36, or 5 November.
        EXPECT_EQ(c.nFirstCell + 41, m_pCalendar->HitTest(CellCentre(5, 6)));
        EXPECT_EQ(1, m_pCalendar->HitTest(DayCentre(1)));
    }
    m_pCalendar->SetDate(2022, 10, 15);
    EXPECT_EQ(1, m_pCalendar->GetCellDay(0, 6));
    EXPECT_EQ(CCalendarCtl::kNoDay, m_pCalendar->HitTest(POINT{5, 5})); // the title
    const RECT last = m_pCalendar->GetCellRect(5, 6);
    // One pixel past the last cell on either side must already count as no day.
    EXPECT_EQ(CCalendarCtl::kNoDay, m_pCalendar->HitTest(POINT{last.right + 1, last.top}));
    EXPECT_EQ(CCalendarCtl::kNoDay, m_pCalendar->HitTest(POINT{last.left, last.bottom + 1}));
}

TEST_F(CalendarCtlTest, AClickOnAGreyDayMovesTheMonthWithOneNotification)
{
    m_pCalendar->SetDate(2023, 2, 10); // 28 days from a Wednesday
    // February 2023 has 28 days, so cell 30 is 30 - 28 = 2 March.
    ClickAt(DayCentre(30));
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((Date{2023, 3, 2}), GetDate());
    EXPECT_EQ(1, m_parent.m_nChanged);
    // The hot day is recomputed from the point: March starts on the same
    // weekday as February, so the cell now shows 30 March.
    EXPECT_EQ(30, m_pCalendar->GetHotDay());

    ClickAt(DayCentre(2)); // the selected day: nothing
    EXPECT_EQ(1, m_parent.m_nChanged);
    // Day 0 is 28 February, so -1 is the 27th.
    ClickAt(DayCentre(-1)); // 27 February
    EXPECT_EQ((Date{2023, 2, 27}), GetDate());
    EXPECT_EQ(2, m_parent.m_nChanged);

    m_pCalendar->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, Lp(DayCentre(5)));
    EXPECT_EQ((Date{2023, 2, 5}), GetDate());
    MSG msg;
    // PeekMessage returns posted messages only, so this shows that the activation is posted and
    // not sent. It is taken from the queue here and never reaches the parent's counter.
    EXPECT_TRUE(::PeekMessageW(&msg, m_parent.GetSafeHwnd(), UWM_CALENDAR_ACTIVATE, UWM_CALENDAR_ACTIVATE, PM_REMOVE));
}

TEST_F(CalendarCtlTest, ArrowKeysStayInTheMonthAndEnterSelects)
{
    m_pCalendar->SetDate(2023, 4, 30);
    // April ends on the 30th, so right and down would both leave the month. Such keys are not used
    // and set no keyboard day.
    EXPECT_FALSE(Key(VK_RIGHT)); // passed on
    EXPECT_FALSE(Key(VK_DOWN));
    EXPECT_EQ(CCalendarCtl::kNoDay, m_pCalendar->GetKeyboardDay());
    EXPECT_TRUE(Key(VK_LEFT));
    EXPECT_TRUE(Key(VK_UP));
    // Left goes from 30 to 29 and up takes off a week: 29 - 7 = 22. The selection itself has not
    // moved, hence no notification until Enter.
    EXPECT_EQ(22, m_pCalendar->GetKeyboardDay());
    EXPECT_EQ(0, m_parent.m_nChanged);
    EXPECT_TRUE(Key(VK_RETURN));
    EXPECT_EQ((Date{2023, 4, 22}), GetDate());
    EXPECT_EQ(1, m_parent.m_nChanged);
    EXPECT_TRUE(Key(VK_SPACE)); // used, but nothing to select
    EXPECT_EQ(1, m_parent.m_nChanged);
    EXPECT_FALSE(Key('A'));
}

TEST_F(CalendarCtlTest, MonthStepsStopAtTheRangeAndKeepTheDayInTheMonth)
{
    struct Case
    {
        Date from;
        int nCommand;
        Date to;
        int nNotifications;
    };
    // The first two rows sit at the ends of the range, January 1970 and December 2031, where a
    // step changes nothing. Then come days that the target month lacks, lowered to its last day
    // (29 in the leap year 2024), and steps across or up to a year's end.
    const Case cases[] = {
        {{1970, 1, 15}, CCalendarCtl::kPrevMonthId, {1970, 1, 15}, 0},
        {{2031, 12, 5}, CCalendarCtl::kNextMonthId, {2031, 12, 5}, 0},
        {{2023, 3, 31}, CCalendarCtl::kNextMonthId, {2023, 4, 30}, 1},
        {{2024, 3, 31}, CCalendarCtl::kPrevMonthId, {2024, 2, 29}, 1},
        {{2000, 1, 10}, CCalendarCtl::kPrevMonthId, {1999, 12, 10}, 1},
        {{2031, 11, 30}, CCalendarCtl::kNextMonthId, {2031, 12, 30}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.from);
        // Cleared before SetDate, so the rows that expect zero also show that SetDate does not
        // notify by itself.
        m_parent.m_nChanged = 0;
        m_pCalendar->SetDate(c.from.nYear, c.from.nMonth, c.from.nDay);
        m_pCalendar->SendMessage(WM_COMMAND, static_cast<WPARAM>(c.nCommand), 0);
        EXPECT_EQ(c.to, GetDate());
        EXPECT_EQ(c.nNotifications, m_parent.m_nChanged);
    }
    // A grey day before January 1970 keeps the date inside the range.
    m_pCalendar->SetDate(1970, 1, 15); // starts on a Thursday
    // January 1970 starts in column 4, so this cell is 31 - 2 = 29 December 1969, a day before the
    // range.
    ClickAt(DayCentre(-2));
    EXPECT_EQ(1970, GetDate().nYear);
}

TEST_F(CalendarCtlTest, HeldMonthButtonsRepeatOnTheirTimer)
{
    m_pCalendar->SetDate(2023, 1, 31);
    CSButton* pNext = m_pCalendar->GetNextButton();
    ASSERT_NE(nullptr, pNext);
    RECT rect = {};
    pNext->GetClientRect(&rect);
    const POINT centre = {rect.right / 2, rect.bottom / 2};
    // Only the ticks sent here count: the button's own timer, started anew
    // by each tick, is stopped each time (a slow machine would see it fire).
    const HWND hNext = pNext->GetSafeHwnd();
    // The press alone steps nothing: the three changes counted below all come from the three
    // ticks.
    pNext->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Lp(centre));
    ::KillTimer(hNext, CSButton::kRepeatTimerId);
    for (int i = 0; i < 3; ++i)
    {
        pNext->SendMessage(WM_TIMER, CSButton::kRepeatTimerId, 0);
        ::KillTimer(hNext, CSButton::kRepeatTimerId);
    }
    PumpPending();
    // 31 January becomes 28 February, then 28 March and 28 April. The lowered day is kept and does
    // not return to 31.
    EXPECT_EQ((Date{2023, 4, 28}), GetDate()); // the day lowered on the way through February
    EXPECT_EQ(3, m_parent.m_nChanged);
    pNext->SendMessage(WM_LBUTTONUP, 0, Lp(centre));
    PumpPending();
    EXPECT_EQ((Date{2023, 5, 28}), GetDate()); // the click itself
    EXPECT_EQ(4, m_parent.m_nChanged);
}

TEST_F(CalendarCtlTest, ADisabledCalendarPaintsGreyedWithoutHotFrames)
{
    m_pCalendar->SetDate(2023, 6, 14);
    const RECT selected = m_pCalendar->GetCellRect(2, 3);
    // June 2023 starts in column 4, so the first cell is -3 and row 2, column 3 shows -3 + 17 =
    // 14.
    ASSERT_EQ(14, m_pCalendar->GetCellDay(2, 3));
    const RECT hot = m_pCalendar->GetCellRect(3, 1); // 19 June
    // Two pixels in, clear of the frame, to read the fill. The hot cell's corner pixel below is
    // part of its frame instead.
    const POINT selectedInside = {selected.left + 2, selected.top + 2};
    const POINT hotCorner = {hot.left, hot.top};
    const POINT plainInside = {hot.left + 2, hot.top + 2};
    m_pCalendar->SendMessage(WM_MOUSEMOVE, 0, Lp(POINT{(hot.left + hot.right) / 2, (hot.top + hot.bottom) / 2}));
    ASSERT_EQ(19, m_pCalendar->GetHotDay());

    const COLORREF crBackground = m_pSkin->GetColor(SkinColorMenuBackground);
    const COLORREF crFill = m_pSkin->GetColor(SkinColorMenuBarSelection);
    const COLORREF crFrame = m_pSkin->GetColor(SkinColorMenuSelectionBorder);
    // A hot cell gets only a frame; its inside keeps the plain background.
    EXPECT_EQ(crBackground, PixelAt(plainInside));
    EXPECT_EQ(crFill, PixelAt(selectedInside));
    EXPECT_EQ(crFrame, PixelAt(hotCorner));

    m_pCalendar->EnableWindow(FALSE);
    EXPECT_EQ(CCalendarCtl::kNoDay, m_pCalendar->GetHotDay());
    const COLORREF crGreyBackground = CColor::Grayed(crBackground, 80);
    EXPECT_EQ(crGreyBackground, PixelAt(plainInside));
    // The corner that showed the frame colour must now be plain background, greyed like the rest.
    EXPECT_EQ(crGreyBackground, PixelAt(hotCorner));
    // The selection stays visible when disabled, but its greyed fill is mixed with the greyed
    // background.
    EXPECT_EQ(static_cast<COLORREF>(CColor::Mix(CColor::Grayed(crFill, 80), crGreyBackground, 50)),
              PixelAt(selectedInside));
}

TEST_F(CalendarCtlTest, TheLayoutMeasuresTheIdealSize)
{
    const SIZE ideal = m_pCalendar->GetIdealSize();
    // Only lower bounds are checked, as the measured size depends on the font and the locale's
    // names.
    EXPECT_GT(ideal.cx, 53);
    EXPECT_GT(ideal.cy, m_pCalendar->GetTitleHeight() + 30);
    const LayoutControlClass* pEntry = CLayoutControlClasses::Find(m_pCalendar.get());
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(kLayoutRankOwnMeasure, pEntry->m_nRank);
    EXPECT_TRUE(pEntry->m_bFocusSound);
    const CLayoutCell cell(nullptr, LayoutAlignTop, false, LayoutSizeNatural, LayoutSizeNatural, 0, 0);
    // Offered far more room than it needs, a cell of natural size must still get the ideal size
    // and not grow to 900.
    EXPECT_EQ(ideal, pEntry->m_pfnMeasure(m_pCalendar.get(), cell, SIZE{900, 900}));
}

TEST_F(CalendarCtlTest, PaintingLeavesTheFreeGdiSlotsLevel)
{
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    m_pCalendar->SetDate(now.wYear, now.wMonth, 1); // with today's marker
    // Paints first without counting, so that objects created once and then kept do not look like a
    // loss.
    for (int i = 0; i < 20; ++i)
    {
        m_pCalendar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    const int nBefore = CountFreeGdiSlots();
    for (int i = 0; i < 200; ++i)
    {
        // 6 and 7 have no common factor, so any 42 rounds in a row visit all 42 cells, and the hot
        // frame moves each time.
        m_pCalendar->SendMessage(WM_MOUSEMOVE, 0, Lp(CellCentre(i % 6, i % 7)));
        m_pCalendar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // Four slots of slack allow for unrelated changes; losing even one object per paint would cost
    // about 200.
    EXPECT_GE(CountFreeGdiSlots(), nBefore - 4);
}
} // namespace
