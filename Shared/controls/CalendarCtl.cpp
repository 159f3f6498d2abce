/*
 * Shows one month as a grid of six weeks, where a day is picked by mouse or keyboard and two child
 * buttons step the month. Cells are known by a day number relative to the shown month: 0 and below
 * lie in the previous month, numbers past the last day in the next one. Hit testing, selection and
 * painting share this numbering. RecalcLayout sets the cell size they depend on, and SetDate must
 * supply a date before the control paints days or accepts input. The user's choices go to the
 * parent as messages, while SetDate only repaints.
 */
#include "Shared/controls/CalendarCtl.h"

#include "Shared/controls/LayoutMeasureRules.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/TrackMouseLeave.h"
#include "Shared/controls/SButton.h"
#include "Shared/core/Color.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CPointArray.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/DrawPrimitives.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/SkinText.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CCalendarCtl, CWnd)

BEGIN_MESSAGE_MAP(CCalendarCtl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_ENABLE()
ON_WM_SHOWWINDOW()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

namespace
{
const wchar_t kClassName[] = L"QmCalendarCtl";
const UINT kDayTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

void RegisterWithLayout()
{
    // A function-local static registers the class once, when the first calendar is constructed;
    // the comma expression merely supplies a value to initialize it with.
    static const bool s_registered =
        (CLayoutControlClasses::Register({RUNTIME_CLASS(CCalendarCtl), kLayoutRankOwnMeasure, false,
                                          &MeasureOwn<CCalendarCtl, &CCalendarCtl::GetIdealSize>, true}),
         true);
    (void)s_registered;
}

UINT MirroredTextFlags(UINT nFormat)
{
    return IsMirroredLayout(false) ? nFormat | DT_RTLREADING : nFormat;
}

int MonthIndex(int nYear, int nMonth)
{
    // Numbers the months without gaps, so stepping over a year's end is plain addition: December
    // 2023 is 24287 and January 2024 is 24288.
    return nYear * 12 + nMonth - 1;
}
} // namespace

struct CCalendarCtl::Colors
{
    COLORREF background;
    COLORREF dayText;
    COLORREF selectedText;
    COLORREF selectionFill;
    COLORREF selectionFrame;
    COLORREF otherMonth;
    COLORREF frame;
};

CCalendarCtl::CCalendarCtl()
    : m_bHasDate(false), m_bHover(false), m_bOverTitle(false), m_bCreatedByCreate(false), m_nTitleHeight(0),
      m_nCellWidth(0), m_nCellHeight(0), m_nYear(-1), m_nMonth(-1), m_nDay(-1), m_nHotDay(kNoDay),
      m_nKeyboardDay(kNoDay), m_pPrevButton(nullptr), m_pNextButton(nullptr), m_pSkin(CSkin::GetSkin())
{
    RegisterWithLayout();
}

CCalendarCtl::~CCalendarCtl()
{
    delete m_pPrevButton;
    delete m_pNextButton;
    if (m_hWnd != nullptr)
    {
        DestroyWindow();
    }
}

BOOL CCalendarCtl::Create(CWnd* pParent)
{
    // CS_DBLCLKS is needed for the window to receive WM_LBUTTONDBLCLK at all.
    CWnd::RegisterClass(kClassName, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, nullptr, nullptr,
                        ::LoadCursorW(nullptr, IDC_ARROW));
    // Set before the window exists, so that PreSubclassWindow leaves the buttons to this method
    // when it runs during creation. A failure takes it back.
    m_bCreatedByCreate = true;
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (!CWnd::Create(kClassName, L"", dwStyle, RECT{}, pParent, 0))
    {
        m_bCreatedByCreate = false;
        return FALSE;
    }
    CreateButtons();
    return TRUE;
}

void CCalendarCtl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    // A window that was attached may lack these styles; without WS_CLIPCHILDREN the calendar would
    // paint over its buttons.
    ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    if (!m_bCreatedByCreate)
    {
        CreateButtons();
    }
}

void CCalendarCtl::CreateButtons()
{
    // Both Create and PreSubclassWindow lead here, and the buttons must be made only once.
    if (m_pPrevButton != nullptr)
    {
        return;
    }
    m_pPrevButton = new CSButton();
    m_pNextButton = new CSButton();
    m_pPrevButton->Create(L"<", -2, this, kPrevMonthId, 1);
    m_pNextButton->Create(L">", -2, this, kNextMonthId, 1);
    m_pPrevButton->EnableAutoRepeat();
    m_pNextButton->EnableAutoRepeat();
    RECT client = {};
    GetClientRect(&client);
    // An earlier layout pass skipped the missing buttons, so they are placed now.
    RecalcLayout(client.right, client.bottom);
}

// ---- date and geometry ------------------------------------------------------------------

void CCalendarCtl::SetDate(int nYear, int nMonth, int nDay)
{
    // Setting the same date again costs no repaint. The values are stored as given, so the caller
    // has to pass a real date; the parent is not notified.
    if (nYear == m_nYear && nMonth == m_nMonth && nDay == m_nDay)
    {
        return;
    }
    m_nYear = nYear;
    m_nMonth = nMonth;
    m_nDay = nDay;
    m_bHasDate = true;
    if (m_hWnd != nullptr)
    {
        Invalidate(FALSE);
    }
}

void CCalendarCtl::GetDate(int* pYear, int* pMonth, int* pDay) const
{
    *pYear = m_nYear;
    *pMonth = m_nMonth;
    *pDay = m_nDay;
}

SIZE CCalendarCtl::GetIdealSize()
{
    // One memory DC for the life of the process: measuring needs no window.
    static HDC s_hMeasureDC = ::CreateCompatibleDC(nullptr);
    SIZE text = {};
    if (m_pSkin != nullptr && s_hMeasureDC != nullptr)
    {
        // The old font is selected back below because this DC outlives the measuring, and a font
        // cannot be deleted while it is selected into a DC.
        const HGDIOBJ hOld = ::SelectObject(s_hMeasureDC, static_cast<HFONT>(*m_pSkin->GetNormalFont()));
        ::GetTextExtentPoint32W(s_hMeasureDC, L"WW", 2, &text);
        ::SelectObject(s_hMeasureDC, hOld);
    }
    // Seven columns, and seven rows: the weekday heading and six weeks. With "WW" measuring 20 by
    // 13 and a title height of 28, the result is 193 by 149.
    return SIZE{7 * text.cx + 53, 7 * text.cy + m_nTitleHeight + 30};
}

void CCalendarCtl::RecalcLayout(int nWidth, int nHeight)
{
    const int s = ScaleX(2);
    const int b = CSButton::GetHeight();
    m_nTitleHeight = 2 * s + 1 + b;
    // Takes off the pixels that do not divide by seven, so the grid and the right button end
    // together. With s = 2, widths from 200 to 206 all give 199 usable pixels and cells 28 wide.
    const int nUsable = nWidth - ((nWidth - 2 * s) % 7) - 1;
    m_nCellWidth = std::max(nUsable / 7, 0);
    // The height left below the title is shared by the heading row and six weeks. The limit of 0
    // covers windows too small for a grid, which HitTest then rejects.
    m_nCellHeight = std::max((nHeight - ((nHeight - m_nTitleHeight - s) % 7) - m_nTitleHeight - 1) / 7, 0);
    // The two buttons are created together, so testing one of them covers both.
    if (m_pPrevButton != nullptr && m_pPrevButton->GetSafeHwnd() != nullptr)
    {
        m_pPrevButton->MoveWindow(s + 1, s + 1, m_pPrevButton->GetPreferredWidth() - 2, b);
        const int nNextWidth = m_pNextButton->GetPreferredWidth();
        m_pNextButton->MoveWindow(nUsable - nNextWidth - s + 1, s + 1, nNextWidth - 2, b);
    }
}

int CCalendarCtl::DaysInShownMonth() const
{
    return GetDaysInMonth(m_nYear, m_nMonth);
}

int CCalendarCtl::FirstWeekday() const
{
    return GetDayOfWeek(m_nYear, m_nMonth, 1);
}

int CCalendarCtl::GetCellDay(int nRow, int nColumn) const
{
    // Column 0 is weekday 1. When the 1st falls on weekday 3, the first row starts -1, 0, 1, and
    // the last cell (row 5, column 6) is 40, the 10th of the next month if this one has 30 days.
    return nColumn + 7 * nRow + 2 - FirstWeekday();
}

RECT CCalendarCtl::GetCellRect(int nRow, int nColumn) const
{
    const int s = ScaleX(2);
    // One row further down than nRow says, because the weekday heading takes the first row of the
    // grid.
    const int nTop = (nRow + 1) * m_nCellHeight + m_nTitleHeight + 1;
    return RECT{s + nColumn * m_nCellWidth + 1, nTop, s + (nColumn + 1) * m_nCellWidth + 1, nTop + m_nCellHeight};
}

// The inverse of GetCellRect. With s = 2, a title height of 25 and cells of 28 by 24, the point
// (70, 80) gives column 67 / 28 = 2 and row 54 / 24 - 1 = 1. The result may lie outside the shown
// month.
int CCalendarCtl::HitTest(POINT point) const
{
    // Keeps the divisions below from dividing by zero when there is no layout yet or the window is
    // too small.
    if (m_nCellWidth <= 0 || m_nCellHeight <= 0)
    {
        return kNoDay;
    }
    const int s = ScaleX(2);
    const int x = point.x - s - 1;
    const int y = point.y - m_nTitleHeight - 1;
    // Has to precede the division, which rounds toward zero and would count a point just left of
    // the grid as column 0.
    if (x < 0 || y < 0)
    {
        return kNoDay;
    }
    const int nColumn = x / m_nCellWidth;
    const int nRow = y / m_nCellHeight - 1;
    if (nColumn > 6 || nRow < 0 || nRow > 5)
    {
        return kNoDay;
    }
    return GetCellDay(nRow, nColumn);
}

// ---- changes ----------------------------------------------------------------------------

void CCalendarCtl::NotifyChanged()
{
    CWnd* pParent = GetParent();
    if (pParent != nullptr)
    {
        // Sent, not posted: the parent handles it before this returns, so the new date must
        // already be stored.
        pParent->SendMessage(UWM_CALENDAR_CHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
    }
}

void CCalendarCtl::StepMonth(int nDelta)
{
    const int nIndex = MonthIndex(m_nYear, m_nMonth) + nDelta;
    // A step beyond the first or last supported month changes nothing and notifies nobody.
    if (nIndex < MonthIndex(kFirstYear, 1) || nIndex > MonthIndex(kLastYear, 12))
    {
        return;
    }
    // January 2024 stepped back is 24287, which gives year 2023 and remainder 11, hence month 12.
    m_nYear = nIndex / 12;
    m_nMonth = nIndex % 12 + 1;
    // Reads the new year and month, so it must follow them. January 31 becomes February 29 in
    // 2024, and the next step keeps the 29.
    m_nDay = std::min(m_nDay, DaysInShownMonth());
    m_nKeyboardDay = kNoDay;
    NotifyChanged();
    Invalidate(FALSE);
}

// Accepts the number of a cell outside the shown month, in which case the year and month change
// along with the day. It neither repaints nor notifies; the callers do.
void CCalendarCtl::SelectDay(int nDay)
{
    int nYear = m_nYear;
    int nMonth = m_nMonth;
    NormalizeDayOverflow(nYear, nMonth, nDay);
    m_nYear = nYear;
    m_nMonth = nMonth;
    m_nDay = nDay;
    m_nKeyboardDay = kNoDay;
}

BOOL CCalendarCtl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    // Without a date there is no month to step from, so the command goes to the base class.
    if (m_bHasDate && (nId == kPrevMonthId || nId == kNextMonthId))
    {
        StepMonth(nId == kPrevMonthId ? -1 : 1);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

// ---- keys -------------------------------------------------------------------------------

BOOL CCalendarCtl::PreTranslateMessage(MSG* pMsg)
{
    // Messages for the two buttons count as the calendar's own, so the keys also work while a
    // button has the focus.
    const bool bOurs = pMsg->hwnd == m_hWnd || (m_pPrevButton != nullptr && pMsg->hwnd == m_pPrevButton->GetSafeHwnd()) ||
                       (m_pNextButton != nullptr && pMsg->hwnd == m_pNextButton->GetSafeHwnd());
    if (!bOurs)
    {
        return CWnd::PreTranslateMessage(pMsg);
    }
    // Focus moving between the calendar and its buttons can change the frame colour, see
    // LooksFocused.
    if (pMsg->message == UWM_CHILD_FOCUS)
    {
        Invalidate(FALSE);
    }
    if (pMsg->message == WM_KEYDOWN && m_bHasDate && ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_SHIFT) >= 0 &&
        HandleKey(static_cast<UINT>(pMsg->wParam)))
    {
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// Arrow keys only move a mark, m_nKeyboardDay; Enter or Space turns the mark into the selected
// day. False leaves the key to the normal handling.
bool CCalendarCtl::HandleKey(UINT nKey)
{
    int nStep = 0;
    switch (nKey)
    {
    case VK_LEFT: nStep = -1; break;
    case VK_RIGHT: nStep = 1; break;
    case VK_UP: nStep = -7; break;
    case VK_DOWN: nStep = 7; break;
    case VK_RETURN: break;
    case VK_SPACE:
        // Alt+Space opens the system menu and is left alone.
        if (::GetKeyState(VK_MENU) < 0)
        {
            return false;
        }
        break;
    default: return false;
    }
    if (nStep != 0)
    {
        // Starts at the mark if there is one, else at the selected day: from the 10th, Down marks
        // the 17th and Right the 18th, and Enter then selects the 18th.
        const int nDay = (m_nKeyboardDay != kNoDay ? m_nKeyboardDay : m_nDay) + nStep;
        // The mark never leaves the shown month.
        if (nDay < 1 || nDay > DaysInShownMonth())
        {
            return false;
        }
        m_nKeyboardDay = nDay;
        m_nHotDay = kNoDay;
        Invalidate(FALSE);
        return true;
    }
    // Enter or Space with no new mark is still consumed, but the parent hears nothing.
    if (m_nKeyboardDay != kNoDay && m_nKeyboardDay != m_nDay)
    {
        m_nDay = m_nKeyboardDay;
        m_nHotDay = kNoDay;
        m_nKeyboardDay = kNoDay;
        Invalidate(FALSE);
        NotifyChanged();
    }
    return true;
}

// ---- mouse ------------------------------------------------------------------------------

void CCalendarCtl::OnMouseMove(UINT, CPoint point)
{
    if (!m_bHover)
    {
        m_bHover = true;
        // The system reports a leave only on request and once per request, so it is asked for
        // again at the first move after each leave.
        TrackMouseLeave(m_hWnd);
        Invalidate(FALSE);
    }
    const int nHot = HitTest(point);
    const bool bOverTitle = point.y <= m_nTitleHeight;
    // The keyboard mark counts as well, since a mouse move removes it and its cell must be
    // redrawn.
    const bool bChanged = nHot != m_nHotDay || bOverTitle != m_bOverTitle || m_nKeyboardDay != kNoDay;
    m_nHotDay = nHot;
    m_bOverTitle = bOverTitle;
    m_nKeyboardDay = kNoDay;
    if (bChanged)
    {
        Invalidate(FALSE);
    }
}

void CCalendarCtl::OnMouseLeave()
{
    m_nHotDay = kNoDay;
    m_bHover = false;
    m_bOverTitle = false;
    Invalidate(FALSE);
}

void CCalendarCtl::OnLButtonDown(UINT, CPoint point)
{
    if (::GetFocus() != m_hWnd)
    {
        SetFocus();
    }
    // Works on the day found by the last mouse move. Clicking the selected day, or a spot outside
    // the cells, only takes the focus.
    if (!m_bHasDate || m_nHotDay == kNoDay || m_nHotDay == m_nDay)
    {
        return;
    }
    SelectDay(m_nHotDay);
    // Selecting a day of a neighbouring month changes the grid, so another day may now lie under
    // the same point.
    m_nHotDay = HitTest(point);
    NotifyChanged();
    Invalidate(FALSE);
}

void CCalendarCtl::OnLButtonUp(UINT, CPoint)
{
}

void CCalendarCtl::OnLButtonDblClk(UINT, CPoint point)
{
    // Looked up afresh because the first click of the pair may already have switched the month.
    const int nDay = HitTest(point);
    if (!m_bHasDate || nDay == kNoDay)
    {
        return;
    }
    SelectDay(nDay);
    m_nHotDay = kNoDay;
    Invalidate(FALSE);
    CWnd* pParent = GetParent();
    if (pParent != nullptr)
    {
        // Posted so that this handler has finished before the parent reacts, for instance by
        // closing the calendar.
        pParent->PostMessage(UWM_CALENDAR_ACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
    }
}

void CCalendarCtl::OnRButtonDown(UINT nFlags, CPoint point)
{
    OnLButtonDown(nFlags, point);
}

void CCalendarCtl::OnRButtonUp(UINT nFlags, CPoint point)
{
    OnLButtonUp(nFlags, point);
}

// ---- state ------------------------------------------------------------------------------

void CCalendarCtl::OnSetFocus(CWnd*)
{
    Invalidate(FALSE);
}

void CCalendarCtl::OnKillFocus(CWnd*)
{
    Invalidate(FALSE);
}

void CCalendarCtl::OnEnable(BOOL bEnable)
{
    // A disabled window gets no mouse input, so a highlight left on now would stay.
    if (!bEnable)
    {
        m_bHover = false;
        m_bOverTitle = false;
        m_nHotDay = kNoDay;
        m_nKeyboardDay = kNoDay;
    }
    Invalidate(FALSE);
}

void CCalendarCtl::OnShowWindow(BOOL bShow, UINT)
{
    if (bShow)
    {
        m_bOverTitle = false;
    }
}

void CCalendarCtl::OnWindowPosChanging(WINDOWPOS* pPos)
{
    // Runs before the new size takes effect, so the cells are ready for the repaint. With
    // SWP_NOSIZE, cx and cy carry no size.
    if ((pPos->flags & SWP_NOSIZE) == 0)
    {
        RecalcLayout(pPos->cx, pPos->cy);
    }
}

// ---- painting ---------------------------------------------------------------------------

bool CCalendarCtl::LooksFocused() const
{
    if (!IsWindowEnabled())
    {
        return false;
    }
    const HWND hFocus = ::GetFocus();
    // The focus on a month button counts as the calendar's own.
    const bool bFocus = hFocus != nullptr && (hFocus == m_hWnd || ::GetParent(hFocus) == m_hWnd);
    return bFocus || m_bHover;
}

CCalendarCtl::Colors CCalendarCtl::GetColors() const
{
    Colors c = {};
    c.background = m_pSkin->GetColor(SkinColorMenuBackground);
    c.dayText = m_pSkin->GetColor(SkinColorMenuFont);
    c.selectedText = m_pSkin->GetColor(SkinColorMenuSelectedFont);
    c.selectionFill = m_pSkin->GetColor(SkinColorMenuBarSelection);
    c.selectionFrame = m_pSkin->GetColor(SkinColorMenuSelectionBorder);
    c.otherMonth = CColor::Mix(c.background, c.dayText, 7);
    c.frame = LooksFocused()
                  ? c.selectionFrame
                  : static_cast<COLORREF>(CColor::Mix(c.selectionFrame, m_pSkin->GetColor(SkinColorWindowBackground), 50));
    if (!IsWindowEnabled())
    {
        // The background is greyed first because the two selection colours below are mixed with
        // the greyed result.
        c.background = CColor::Grayed(c.background, 80);
        c.frame = CColor::Grayed(c.frame, 25);
        c.otherMonth = CColor::Grayed(c.otherMonth, 80);
        c.selectionFrame = CColor::Mix(CColor::Grayed(c.selectionFrame, 80), c.background, 30);
        c.selectionFill = CColor::Mix(CColor::Grayed(c.selectionFill, 80), c.background, 50);
        c.dayText = CColor::Grayed(c.dayText, 80);
        c.selectedText = CColor::Grayed(c.selectedText, 80);
    }
    return c;
}

void CCalendarCtl::OnPaint()
{
    // Constructed before the early return: WM_PAINT keeps coming until a paint DC has validated
    // the window.
    CBufferedPaintDC dc(this, true, &m_backBuffer);
    if (m_pSkin == nullptr || !m_bHasDate || !IsWindowVisible())
    {
        return;
    }
    RECT client = {};
    GetClientRect(&client);
    const Colors colors = GetColors();
    PaintFrame(dc, client, colors);
    ::SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
    PaintTitle(dc, client.right - 1);
    PaintWeekdays(dc, colors);
    PaintDays(dc, colors);
}

BOOL CCalendarCtl::OnEraseBkgnd(CDC*)
{
    // Claims the erase as done; OnPaint fills the background itself, which avoids flicker.
    return TRUE;
}

void CCalendarCtl::PaintFrame(CDC& dc, const RECT& client, const Colors& colors)
{
    FillFramedRect(&dc, client, colors.background, colors.frame);
    const COLORREF crLine = CColor::Mix(colors.frame, colors.background, 50);
    DrawColorLine(&dc, 1, 1, client.right - 1, 1, crLine);
    DrawColorLine(&dc, 1, 1, 1, client.bottom - 1, crLine);
}

void CCalendarCtl::PaintTitle(CDC& dc, int nRight)
{
    const RECT title = {2, 2, nRight, 2 + m_nTitleHeight};
    CBrush brush(m_pSkin->GetColor(SkinColorWindowBackground));
    ::FillRect(dc.GetSafeHdc(), &title, static_cast<HBRUSH>(brush.GetSafeHandle()));
    // The first of the month is valid in any month, and the title shows no day.
    const COleDateTime month(m_nYear, m_nMonth, 1, 0, 0, 0);
    const CString strTitle = FormatDatePicture(month, GetLocaleDateOrder() == 2 ? L"yyyy MMMM" : L"MMMM yyyy");
    // Small cells get the normal font, which takes less room than the bold one.
    const bool bBold = m_nCellHeight >= ScaleX(12) && m_nCellWidth >= ScaleY(16);
    DrawSkinText(dc.GetSafeHdc(), bBold ? m_pSkin->GetBoldFont() : m_pSkin->GetNormalFont(),
                 m_pSkin->GetColor(SkinColorFontHeader), strTitle, title, MirroredTextFlags(kDayTextFormat));
}

void CCalendarCtl::PaintWeekdays(CDC& dc, const Colors& colors)
{
    const int s = ScaleX(2);
    const int nTop = m_nTitleHeight + 1;
    const COLORREF crFill = CColor::Mix(colors.background, colors.dayText, 30);
    for (int c = 0; c < 7; ++c)
    {
        // Uses the same column arithmetic as GetCellRect, so the headings stand exactly above
        // their days.
        const RECT cell = {s + c * m_nCellWidth + 1, nTop, s + (c + 1) * m_nCellWidth + 1, nTop + m_nCellHeight};
        DrawGlassFill(&dc, cell, crFill);
        DrawSkinText(dc.GetSafeHdc(), m_pSkin->GetNormalFont(), colors.dayText, GetWeekdayShortName(c + 1), cell,
                     MirroredTextFlags(kDayTextFormat));
    }
}

void CCalendarCtl::PaintDays(CDC& dc, const Colors& colors)
{
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    // Today's number is used only while its own month is shown; the cells of neighbouring months
    // are not compared with the date.
    const int nToday = now.wYear == m_nYear && now.wMonth == m_nMonth ? now.wDay : kNoDay;
    for (int r = 0; r < 6; ++r)
    {
        for (int c = 0; c < 7; ++c)
        {
            PaintDay(dc, r, c, colors, GetCellDay(r, c) == nToday);
        }
    }
}

void CCalendarCtl::PaintDay(CDC& dc, int nRow, int nColumn, const Colors& colors, bool bToday)
{
    const RECT cell = GetCellRect(nRow, nColumn);
    const int nDay = GetCellDay(nRow, nColumn);
    const int nDays = DaysInShownMonth();
    const bool bEnabled = IsWindowEnabled() != FALSE;
    const bool bMarked = bEnabled && (nDay == m_nHotDay || nDay == m_nKeyboardDay);
    COLORREF crText = colors.dayText;
    int nShown = nDay;
    if (nDay >= 1 && nDay <= nDays)
    {
        // The selected day keeps its own look even when the mouse or the keyboard marks it.
        if (nDay == m_nDay)
        {
            FillFramedRect(&dc, cell, colors.selectionFill, colors.selectionFrame);
            crText = colors.selectedText;
        }
        else if (bMarked)
        {
            FillFramedRect(&dc, cell, colors.background, colors.selectionFrame);
        }
    }
    else
    {
        CBrush brush(bMarked ? colors.selectionFrame : colors.otherMonth);
        ::FillRect(dc.GetSafeHdc(), &cell, static_cast<HBRUSH>(brush.GetSafeHandle()));
        crText = bMarked ? colors.selectedText : colors.dayText;
        // Turns the cell number into the real day: in March 2024, 0 becomes 0 + 29 = 29 and 32
        // becomes 32 - 31 = 1. January takes its length from December of the year before.
        nShown = nDay < 1 ? nDay + GetDaysInMonth(m_nMonth == 1 ? m_nYear - 1 : m_nYear, m_nMonth == 1 ? 12 : m_nMonth - 1)
                          : nDay - nDays;
    }
    if (bToday)
    {
        // Drawn after the cell's fill, which would cover it, and before the number, which stays on
        // top.
        PaintTodayMarker(dc, cell, colors);
    }
    CString strDay;
    strDay.Format(L"%d", nShown);
    DrawSkinText(dc.GetSafeHdc(), bToday ? m_pSkin->GetBoldFont() : m_pSkin->GetNormalFont(), crText, strDay, cell,
                 MirroredTextFlags(kDayTextFormat));
}

// Two small triangles point inward from the sides at half height. For a cell from (59, 74) to (87,
// 98), y is 86: the left tip is at (62, 86), the right one at (83, 86), as the last pixel column
// is 86.
void CCalendarCtl::PaintTodayMarker(CDC& dc, const RECT& cell, const Colors& colors)
{
    const int y = (cell.top + cell.bottom) / 2;
    const int h = 3;
    const COLORREF crFill = CColor::Mix(colors.background, colors.selectionFrame, 50);
    CPointArray left;
    left.Add(CPoint(cell.left, y - h));
    left.Add(CPoint(cell.left + h, y));
    left.Add(CPoint(cell.left, y + h));
    FillPolygon(&dc, left, crFill, colors.selectionFrame);
    CPointArray right;
    right.Add(CPoint(cell.right - 1, y - h));
    right.Add(CPoint(cell.right - 1 - h, y));
    right.Add(CPoint(cell.right - 1, y + h));
    FillPolygon(&dc, right, crFill, colors.selectionFrame);
}
