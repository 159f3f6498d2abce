/*
 * Draws and runs a skinned scroll bar whose position is kept in 64-bit units and scaled down to
 * int for the skin. Mouse, wheel and repeat timer input work out a clamped position, pass it to
 * SetPos and then notify the owner, which can read it back with GetPos. During an animation m_nPos
 * already holds the goal, while GetPos returns the intermediate m_nAnimPos. Each tick that moves
 * it repaints the owner synchronously, and the measured paint times decide through m_stats whether
 * smooth scrolling goes on.
 */
#include "SScrollBar.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/UIHelpers.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"

#include <cmath>

namespace
{
const wchar_t kClassName[] = L"QmSkinnedScrollBar";
const int kSoundIntervalMs = 170;
const int kStepAnimationMs = 150;
const int kWheelAnimationMs = 154;
const int kDragAnimationMs = 25;
// The first repeat waits longer than the later ones, so a short click makes a single step.
const UINT kFirstRepeatMs = 150;
const UINT kNextRepeatMs = 100;
const INT64 kSkinLimit = 0x3FFFFFFF; // the skin computes in int

DWORD SystemTicks()
{
    return ::GetTickCount();
}

RECT ClientRect(HWND hWnd)
{
    RECT rect = {};
    ::GetClientRect(hWnd, &rect);
    return rect;
}
} // namespace

BEGIN_MESSAGE_MAP(CSScrollBar, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_TIMER()
    ON_WM_KILLFOCUS()
    ON_WM_ENABLE()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CSScrollBar::CSScrollBar(int nOrientation, int nRangeMode)
    : m_bHover(false), m_bCaptured(false), m_hPrevCapture(nullptr), m_bNothingToScroll(false), m_nActive(1),
      m_nRepeatTimer(0), m_nPart(PartNone), m_nDragStartCoord(0), m_nDragStartPos(0), m_bSmoothAllowed(true),
      m_bAnimating(false), m_bAnimatingDrag(false), m_nAnimationTimer(0), m_dwAnimStart(0), m_dwAnimEnd(0),
      m_nAnimStartPos(0), m_nAnimPos(0), m_nPage(1000), m_nLine(0), m_nMin(0), m_nMax(1000), m_nPos(0),
      m_nControlId(0), m_nOrientation(nOrientation), m_nRangeMode(nRangeMode), m_pSkin(CSkin::GetSkin()),
      m_pfnTicks(nullptr), m_pfnWheelLines(nullptr)
{
}

CSScrollBar::~CSScrollBar()
{
    if (m_hWnd != nullptr)
    {
        DestroyWindow();
    }
}

BOOL CSScrollBar::Create(CWnd* pParent, int nControlId, bool bVisible)
{
    CWnd::RegisterClass(kClassName, CS_VREDRAW | CS_HREDRAW, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    m_nControlId = nControlId;
    const DWORD dwStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (bVisible ? WS_VISIBLE : 0);
    return CWnd::Create(kClassName, L"Skinned scroll bar", dwStyle, RECT{}, pParent, static_cast<UINT>(nControlId));
}

int CSScrollBar::GetThickness()
{
    const CSkin* pSkin = CSkin::GetSkin();
    return pSkin != nullptr ? pSkin->GetScrollBarWidth() * pSkin->GetScale() : 0;
}

// ---- range and position ---------------------------------------------------------------

void CSScrollBar::SetScrollInfo(INT64 nPage, INT64 nLine, INT64, INT64 nMax, INT64 nPos)
{
    // A running animation was aimed at the old range, so it is dropped without a last repaint or
    // message. The new position is stored as given; GetSkinRange clamps it for drawing and hit
    // testing.
    StopAnimation(false);
    m_nPage = nPage;
    m_nLine = nLine;
    m_nMin = 0;
    m_nMax = nMax;
    m_nPos = nPos;
    UpdateRangeState();
    if (m_hWnd != nullptr)
    {
        Invalidate();
    }
}

void CSScrollBar::GetScrollInfo(INT64* pPage, INT64* pLine, INT64* pMin, INT64* pMax, INT64* pPos) const
{
    *pPage = m_nPage;
    *pLine = m_nLine;
    *pMin = m_nMin;
    *pMax = m_nMax;
    *pPos = m_nPos;
}

void CSScrollBar::SetPos(INT64 nPos, int nAnimationMs)
{
    if (nPos == m_nPos)
    {
        return;
    }
    if (nAnimationMs > 0)
    {
        // Must come before m_nPos is replaced, because StartAnimation takes its starting point
        // from it.
        StartAnimation(nAnimationMs);
    }
    m_nPos = nPos;
    UpdateRangeState();
    // Notify is not called here; the input handlers do that after SetPos returns.
    RepaintNow();
}

INT64 CSScrollBar::GetPos() const
{
    return m_bAnimating && m_bSmoothAllowed ? m_nAnimPos : m_nPos;
}

INT64 CSScrollBar::ClampPos(INT64 nPos) const
{
    if (nPos < m_nMin)
    {
        nPos = m_nMin;
    }
    // In RangeLastUnitVisible m_nMax is the last unit itself: with m_nMax 99 and m_nPage 10 the
    // last position is 90, which shows units 90 to 99. In the other mode the position may reach
    // m_nMax.
    const INT64 nLast = m_nRangeMode == RangeLastUnitVisible ? m_nMax - m_nPage + 1 : m_nMax;
    return nPos > nLast ? nLast : nPos;
}

void CSScrollBar::UpdateRangeState()
{
    if (m_nRangeMode == RangeLastUnitVisible)
    {
        // Units 0 to 99 with a page of 100 give 99 < 100, so everything fits; a page of 99 leaves
        // one step to scroll.
        m_bNothingToScroll = m_nMax - m_nMin < m_nPage;
    }
    else
    {
        m_bNothingToScroll = m_nMin >= m_nMax;
    }
    if (m_bNothingToScroll)
    {
        m_nPage = m_nMax - m_nMin;
    }
}

// Takes effect at the next paint or input; no repaint is requested here.
void CSScrollBar::SetActive(int nActive)
{
    m_nActive = nActive;
}

bool CSScrollBar::IsShown(bool bRequireScrollable) const
{
    return m_nActive != 0 && (!bRequireScrollable || !m_bNothingToScroll);
}

// ---- geometry ---------------------------------------------------------------------------

INT64 CSScrollBar::SkinMaximum() const
{
    // Brings both modes to the form where the last position is maximum - page + 1: m_nMax 500 with
    // a page of 100 gives 599, and 599 - 100 + 1 is 500 again.
    return m_nRangeMode == RangeToMaximum ? m_nMax + m_nPage - 1 : m_nMax;
}

CSScrollBar::SkinRange CSScrollBar::GetSkinRange(INT64 nPos) const
{
    INT64 nMax = SkinMaximum();
    INT64 nPage = m_nPage;
    int nShift = 0;
    // One shift count for all the values keeps their proportions. A maximum of 4,000,000,000 takes
    // two shifts: 2,000,000,000 is still above the limit of 1,073,741,823, and 1,000,000,000 is
    // not.
    while ((nMax >> nShift) > kSkinLimit || (nPage >> nShift) > kSkinLimit || (m_nMin >> nShift) < -kSkinLimit)
    {
        ++nShift;
    }
    nPos = ClampPos(nPos);
    nPos = nPos < m_nMin ? m_nMin : (nPos > nMax ? nMax : nPos);
    return SkinRange{static_cast<int>(m_nMin >> nShift), static_cast<int>(nMax >> nShift),
                     static_cast<int>(nPage >> nShift), static_cast<int>(nPos >> nShift)};
}

int CSScrollBar::HitTest(POINT point) const
{
    if (m_pSkin == nullptr)
    {
        return PartNone;
    }
    const RECT rect = ClientRect(m_hWnd);
    // Uses the same position as OnPaint, so a click hits what is on screen. A dragged thumb is
    // taken at m_nPos, where the mouse has put it.
    const SkinRange r = GetSkinRange(m_bAnimating && !m_bAnimatingDrag ? m_nAnimPos : m_nPos);
    return m_nOrientation == Vertical ? m_pSkin->HitTestVScrollBar(rect, point, r.nMin, r.nMax, r.nPage, r.nPos)
                                      : m_pSkin->HitTestHScrollBar(rect, point, r.nMin, r.nMax, r.nPage, r.nPos);
}

// The thumb plus the pixels it can travel, 0 without a thumb.
int CSScrollBar::GetTrackLength() const
{
    if (m_pSkin == nullptr || m_nPage == 0)
    {
        return 0;
    }
    const RECT rect = ClientRect(m_hWnd);
    const SkinRange r = GetSkinRange(m_nPos);
    int nThumb = 0;
    int nTravel = 0;
    int nThumbPos = 0;
    if (m_nOrientation == Vertical)
    {
        m_pSkin->CalcVScrollThumb(rect.bottom - rect.top, r.nMin, r.nMax, r.nPage, r.nPos, &nThumb, &nTravel,
                                  &nThumbPos);
    }
    else
    {
        m_pSkin->CalcHScrollThumb(rect.right - rect.left, r.nMin, r.nMax, r.nPage, r.nPos, &nThumb, &nTravel,
                                  &nThumbPos);
    }
    // DragTo takes the 2 off again, so its divisor is the thumb plus its travel.
    return nThumb > 0 ? nThumb + nTravel + 2 : 0;
}

// ---- painting -----------------------------------------------------------------------------

void CSScrollBar::OnPaint()
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even without a skin, because the update region has to be
    // validated or WM_PAINT would keep coming.
    HDC hDC = ::BeginPaint(m_hWnd, &ps);
    if (m_pSkin != nullptr && hDC != nullptr)
    {
        CTempDC dc(hDC);
        const RECT rect = ClientRect(m_hWnd);
        const SkinRange r = GetSkinRange(m_bAnimating && !m_bAnimatingDrag ? m_nAnimPos : m_nPos);
        const int nHot = m_bHover || m_bCaptured ? m_nPart : PartNone;
        if (m_nOrientation == Vertical)
        {
            m_pSkin->DrawVScrollBar(&dc, rect, IsShown(true), nHot, m_bCaptured, r.nMin, r.nMax, r.nPage, r.nPos);
        }
        else
        {
            m_pSkin->DrawHScrollBar(&dc, rect, IsShown(true), nHot, m_bCaptured, r.nMin, r.nMax, r.nPage, r.nPos);
        }
    }
    ::EndPaint(m_hWnd, &ps);
    if (m_bAnimating)
    {
        // The animation advances as fast as the views repaint.
        PostMessage(WM_TIMER, kAnimationTimer, 0);
    }
}

BOOL CSScrollBar::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// Paints before returning, so the bar keeps up while mouse messages, which come ahead of WM_PAINT,
// fill the queue.
void CSScrollBar::RepaintNow()
{
    if (m_hWnd != nullptr)
    {
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

// ---- mouse --------------------------------------------------------------------------------

void CSScrollBar::OnMouseMove(UINT, CPoint point)
{
    if (m_bCaptured)
    {
        // While captured, m_nPart stays the part that was pressed, so a held arrow goes on
        // stepping even when the cursor leaves it.
        if (m_nPart == PartThumb)
        {
            DragTo(m_nOrientation == Vertical ? point.y : point.x);
        }
        return;
    }
    if (!IsShown(true))
    {
        return;
    }
    bool bRepaint = false;
    if (!m_bHover)
    {
        m_bHover = true;
        // TME_LEAVE is good for one WM_MOUSELEAVE. That message clears m_bHover, so the next move
        // asks again.
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
        bRepaint = true;
    }
    const int nPart = HitTest(point);
    if (nPart != m_nPart)
    {
        if (nPart == PartUpArrow || nPart == PartDownArrow || nPart == PartThumb)
        {
            PlayUISound(L"Hoover", 0, kSoundIntervalMs);
        }
        m_nPart = nPart;
        bRepaint = true;
    }
    if (bRepaint)
    {
        RepaintNow();
    }
}

void CSScrollBar::OnMouseLeave()
{
    m_bHover = false;
    if (!m_bCaptured)
    {
        m_nPart = PartNone;
    }
    RepaintNow();
}

void CSScrollBar::OnLButtonDown(UINT, CPoint point)
{
    if (IsShown(true))
    {
        const int nPart = HitTest(point);
        if (nPart != PartNone)
        {
            // Kept so that EndCapture can hand the mouse back, unless another window takes it
            // meanwhile.
            m_hPrevCapture = ::GetCapture();
            SetCapture();
            m_bCaptured = true;
            m_nPart = nPart;
            if (nPart == PartThumb)
            {
                // DragTo measures from this fixed start and not from the last move, so rounding
                // does not add up during a drag.
                m_nDragStartCoord = m_nOrientation == Vertical ? point.y : point.x;
                m_nDragStartPos = m_nPos;
            }
            else
            {
                // Started before StepAction, whose message runs owner code: if that ends the
                // capture, EndCapture can still stop the timer.
                m_nRepeatTimer = SetTimer(kRepeatTimer, kFirstRepeatMs);
                PlayUISound(L"Hoover", 0, kSoundIntervalMs);
                StepAction();
            }
            RepaintNow();
        }
    }
    // The bar never keeps the focus: its view takes the keys.
    CWnd* pOwner = GetNotifyWindow();
    if (pOwner != nullptr && pOwner->GetSafeHwnd() != nullptr)
    {
        pOwner->SetFocus();
    }
}

void CSScrollBar::OnLButtonUp(UINT, CPoint point)
{
    if (m_bCaptured)
    {
        EndCapture(HitTest(point));
    }
    else if (m_nRepeatTimer != 0)
    {
        KillTimer(kRepeatTimer);
        m_nRepeatTimer = 0;
    }
}

void CSScrollBar::OnCaptureChanged(CWnd* pWnd)
{
    if (m_bCaptured && (pWnd == nullptr || pWnd->GetSafeHwnd() != m_hWnd))
    {
        // Someone else took the mouse: it stays theirs.
        m_hPrevCapture = nullptr;
        EndCapture(PartNone);
    }
}

void CSScrollBar::EndCapture(int nPart)
{
    if (m_nRepeatTimer != 0)
    {
        KillTimer(kRepeatTimer);
        m_nRepeatTimer = 0;
    }
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; OnCaptureChanged would
    // otherwise call this method again.
    m_bCaptured = false;
    m_nPart = nPart;
    const HWND hPrevious = m_hPrevCapture;
    m_hPrevCapture = nullptr;
    if (::GetCapture() == m_hWnd)
    {
        ::ReleaseCapture();
        if (hPrevious != nullptr && ::IsWindow(hPrevious))
        {
            ::SetCapture(hPrevious);
        }
    }
    RepaintNow();
}

void CSScrollBar::StepAction()
{
    // Steps from the goal, not from the position on screen, so quick steps add up in full while an
    // earlier animation is still running.
    INT64 nNew = m_nPos;
    switch (m_nPart)
    {
    case PartUpArrow:
        nNew -= m_nLine;
        break;
    case PartDownArrow:
        nNew += m_nLine;
        break;
    case PartTrackBefore:
        nNew -= m_nPage;
        break;
    case PartTrackAfter:
        nNew += m_nPage;
        break;
    default:
        return;
    }
    nNew = ClampPos(nNew);
    // At either end the clamped value equals the current one, so holding the button there causes
    // no repaint or message.
    if (nNew != m_nPos)
    {
        SetPos(nNew, kStepAnimationMs);
        Notify();
    }
}

void CSScrollBar::DragTo(int nCoordinate)
{
    // Units per pixel over the track less 2; a track that short has no room
    // to drag in.
    const int nPixels = GetTrackLength() - 2;
    if (nPixels <= 0)
    {
        return;
    }
    // 1000 units over 300 pixels are about 3.33 a pixel, so moving 10 pixels gives 33 units after
    // cutting towards zero.
    const double dUnitsPerPixel = static_cast<double>(SkinMaximum() - m_nMin) / nPixels;
    double dDelta = std::trunc((nCoordinate - m_nDragStartCoord) * dUnitsPerPixel);
    const double dLimit = 4.0e18; // inside INT64 with room for the start position
    // Limited before the cast, because converting a double outside INT64's range is undefined in
    // C++.
    dDelta = dDelta > dLimit ? dLimit : (dDelta < -dLimit ? -dLimit : dDelta);
    const INT64 nNew = ClampPos(m_nDragStartPos + static_cast<INT64>(dDelta));
    if (nNew != m_nPos)
    {
        SetPos(nNew, kDragAnimationMs);
        Notify();
    }
}

// Returns 1 when the bar can scroll, even if it is already at an end, and 0 when it cannot.
int CSScrollBar::OnMouseWheel(UINT, short zDelta)
{
    if (!IsShown(true))
    {
        return 0;
    }
    const int nLines = m_pfnWheelLines != nullptr ? m_pfnWheelLines() : GetWheelScrollLines();
    // -1 means a page per notch, as WHEEL_PAGESCROLL does, and part notches are dropped. Otherwise
    // the division comes before m_nLine, which keeps movement to whole lines: with 3 lines and
    // m_nLine 20, a delta of 120 gives 60, and a delta of 60 gives one line, 20.
    const INT64 nStep = nLines == -1 ? static_cast<INT64>(zDelta / WHEEL_DELTA) * m_nPage
                                     : static_cast<INT64>(zDelta) * nLines / WHEEL_DELTA * m_nLine;
    // A positive delta, the wheel turned away from the user, moves towards the start.
    const INT64 nNew = ClampPos(m_nPos - nStep);
    if (nNew != m_nPos)
    {
        SetPos(nNew, kWheelAnimationMs);
        RepaintNow();
        Notify();
    }
    return 1;
}

// ---- timers, focus, notification ------------------------------------------------------------

void CSScrollBar::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kAnimationTimer)
    {
        AnimationTick();
        return;
    }
    if (nIDEvent != kRepeatTimer)
    {
        return;
    }
    // A WM_TIMER already queued when the capture ended can still arrive, and the bar can be made
    // inactive while a button is held; both stop the repeat here.
    if (!m_bCaptured || m_nActive == 0)
    {
        KillTimer(kRepeatTimer);
        m_nRepeatTimer = 0;
        return;
    }
    // Setting the same id again replaces the running timer, which turns the first interval of 150
    // ms into one of 100 ms.
    m_nRepeatTimer = SetTimer(kRepeatTimer, kNextRepeatMs);
    StepAction();
}

void CSScrollBar::OnKillFocus(CWnd*)
{
    Invalidate();
}

void CSScrollBar::OnEnable(BOOL bEnable)
{
    // The active flag governs the bar, not the window state.
    if (!bEnable)
    {
        // This brings another WM_ENABLE, with TRUE, which does nothing here, so the two do not
        // loop.
        EnableWindow(TRUE);
    }
}

CWnd* CSScrollBar::GetNotifyWindow() const
{
    return m_hWnd != nullptr ? GetOwner() : nullptr;
}

// Sent, not posted, so the owner has dealt with the change before the bar goes on. The message
// carries the control id but not the position.
void CSScrollBar::Notify()
{
    CWnd* pOwner = GetNotifyWindow();
    if (pOwner != nullptr && pOwner->GetSafeHwnd() != nullptr)
    {
        ::SendMessageW(pOwner->GetSafeHwnd(), UWM_SCROLLBAR_SCROLLED, static_cast<WPARAM>(m_nControlId), 0);
    }
}

// ---- smooth scrolling -------------------------------------------------------------------------

DWORD CSScrollBar::Now() const
{
    return m_pfnTicks != nullptr ? m_pfnTicks() : SystemTicks();
}

void CSScrollBar::BeginOwnerPaint()
{
    m_stats.BeginPaint(Now());
}

void CSScrollBar::EndOwnerPaint()
{
    m_stats.EndPaint(Now());
}

// Animates from the shown position to the one SetPos stores next.
void CSScrollBar::StartAnimation(int nMs)
{
    // When no animation can start, one already running is stopped as well, so that GetPos returns
    // the new m_nPos and not a stale intermediate value.
    if (!m_bSmoothAllowed || nMs <= 0 || !m_stats.IsFastEnough() || m_hWnd == nullptr)
    {
        if (m_bAnimating)
        {
            StopAnimation(false);
        }
        return;
    }
    if (m_nAnimationTimer == 0)
    {
        m_nAnimationTimer = SetTimer(kAnimationTimer, kAnimationStepMs);
    }
    const DWORD dwNow = Now();
    m_dwAnimStart = dwNow;
    m_dwAnimEnd = dwNow + static_cast<DWORD>(nMs);
    // A restart goes on from the position on screen. On the way from 0 to 100 and now at 40, a
    // step to 200 runs from 40 to 200 without a jump.
    m_nAnimStartPos = m_bAnimating ? m_nAnimPos : m_nPos;
    m_nAnimPos = m_nAnimStartPos;
    // In a drag the thumb follows the mouse at once, and the animation smooths what the owner
    // reads from GetPos.
    m_bAnimatingDrag = m_bCaptured && m_nPart == PartThumb;
    m_bAnimating = true;
}

void CSScrollBar::StopAnimation(bool bRedraw)
{
    if (m_nAnimationTimer != 0)
    {
        KillTimer(kAnimationTimer);
        m_nAnimationTimer = 0;
    }
    const bool bWasAnimating = m_bAnimating;
    // Cleared before Notify, so that an owner calling GetPos in answer gets the final position.
    m_bAnimating = false;
    m_bAnimatingDrag = false;
    if (bRedraw && bWasAnimating)
    {
        RepaintNow();
        Notify();
    }
}

void CSScrollBar::AnimationTick()
{
    if (!m_bAnimating)
    {
        return;
    }
    // Stays at 1.0 when painting has become too slow, which ends the animation in this tick.
    double dFraction = 1.0;
    if (m_stats.IsFastEnough())
    {
        // Unsigned subtraction keeps both differences right when the tick count wraps round to 0.
        const DWORD dwSpan = m_dwAnimEnd - m_dwAnimStart;
        const DWORD dwElapsed = Now() - m_dwAnimStart;
        dFraction = dwSpan == 0 ? 1.0 : static_cast<double>(dwElapsed) / dwSpan;
        dFraction = dFraction > 1.0 ? 1.0 : dFraction;
    }
    if (dFraction < 1.0)
    {
        // Linear in time: from 100 to 200 in 150 ms, 30 ms give a fraction of 0.2 and position
        // 120.
        const INT64 nNew = m_nAnimStartPos + static_cast<INT64>((m_nPos - m_nAnimStartPos) * dFraction);
        if (nNew != m_nAnimPos)
        {
            m_nAnimPos = nNew;
            if (!m_bAnimatingDrag)
            {
                RepaintNow();
            }
            RepaintOwner();
        }
    }
    // Asked again because RepaintOwner has just recorded another paint time, which can change the
    // answer. StopAnimation then shows the final position and notifies the owner.
    if (dFraction >= 1.0 || !m_stats.IsFastEnough())
    {
        StopAnimation(true);
    }
}

void CSScrollBar::RepaintOwner()
{
    CWnd* pOwner = GetNotifyWindow();
    if (pOwner == nullptr || pOwner->GetSafeHwnd() == nullptr)
    {
        Notify();
        return;
    }
    // RDW_UPDATENOW makes the owner paint inside the call, so the difference covers its painting,
    // and GetPos gives it the intermediate position meanwhile.
    const DWORD dwStart = Now();
    ::RedrawWindow(pOwner->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    m_stats.Record(Now() - dwStart);
}
