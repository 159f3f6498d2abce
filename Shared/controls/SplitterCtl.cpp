/*
 * Runs a vertical drag bar that stores no position: it is read back from the window rectangle in
 * parent coordinates each time. Mouse drags and ApplyLimits end in MoveTo, which clamps x, moves
 * the window and, if asked, notifies the parent synchronously. A drag lasts from the button press
 * until the button goes up or the capture is lost, both of which end in EndDrag. New limits count
 * from the next MoveTo on, so SetLimits alone moves nothing.
 */
#include "SplitterCtl.h"

#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/LayoutMeasureRules.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"

IMPLEMENT_DYNAMIC(CSplitterCtl, CWnd)

BEGIN_MESSAGE_MAP(CSplitterCtl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_CAPTURECHANGED()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CSplitterCtl::CSplitterCtl()
    : m_nMinBefore(20), m_nMinAfter(20), m_nDragStart(0), m_bHover(false), m_bDragging(false), m_bMoving(false),
      m_nVertical(0), m_pSkin(CSkin::GetSkin())
{
    // The function-local static makes the first constructed bar register the class; the layout
    // then measures bars through GetSize.
    static const bool s_registered =
        (CLayoutControlClasses::Register({RUNTIME_CLASS(CSplitterCtl), kLayoutRankOwnMeasure, false,
                                          &MeasureOwn<CSplitterCtl, &CSplitterCtl::GetSize>, false}),
         true);
    (void)s_registered;
}

BOOL CSplitterCtl::Create(CWnd* pParent)
{
    m_pSkin = CSkin::GetSkin(); // the skin may have loaded after construction
    m_nVertical = 1;
    LPCWSTR pszClass =
        AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_SIZEWE), nullptr);
    const RECT rect = {0, 0, GetThickness(), GetThickness()};
    return CreateEx(0, pszClass, L"Splitter", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, pParent,
                    0);
}

void CSplitterCtl::SetLimits(int nMinBefore, int nMinAfter)
{
    m_nMinBefore = nMinBefore;
    m_nMinAfter = nMinAfter;
}

int CSplitterCtl::GetThickness() const
{
    return m_pSkin != nullptr ? m_pSkin->GetPieces().splitter.width * m_pSkin->GetScale() : 0;
}

SIZE CSplitterCtl::GetSize() const
{
    return SIZE{GetThickness(), GetThickness()};
}

RECT CSplitterCtl::GetRectInParent() const
{
    RECT rect;
    // GetWindowRect gives screen coordinates; mapping them as two points turns both corners into
    // parent client coordinates, the ones MoveWindow takes for a child.
    GetWindowRect(&rect);
    ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Inside a skinned window the drawn frame is not part of the area.
RECT CSplitterCtl::GetParentArea() const
{
    CWnd* pParent = GetParent();
    if (pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CBaseWnd)))
    {
        return static_cast<CBaseWnd*>(pParent)->GetClientArea();
    }
    RECT area = {};
    ::GetClientRect(::GetParent(m_hWnd), &area);
    return area;
}

void CSplitterCtl::SetPosition(int x)
{
    const RECT rect = GetRectInParent();
    MoveWindow(x, rect.top, GetThickness(), rect.bottom - rect.top, TRUE);
    // The plain move above is neither limited nor reported. A visible bar is then corrected, and
    // the parent hears of it only if that moved it again.
    if (IsWindowVisible())
    {
        ApplyLimits(true);
    }
}

int CSplitterCtl::GetPosition()
{
    ApplyLimits(false);
    return GetRectInParent().left;
}

bool CSplitterCtl::ApplyLimits(bool bNotify)
{
    return MoveTo(GetRectInParent().left, bNotify);
}

bool CSplitterCtl::MoveTo(int x, bool bNotify)
{
    const RECT area = GetParentArea();
    const RECT rect = GetRectInParent();
    const int t = GetThickness();
    // The far limit is tested first and wins when the parent is too narrow for both. With an area
    // of 0 to 300, a minimum of 20 and a thickness of 4, x = 290 becomes 276.
    if (area.right < x + m_nMinAfter + t)
    {
        x = area.right - m_nMinAfter - t;
    }
    else if (x < area.left + m_nMinBefore)
    {
        x = area.left + m_nMinBefore;
    }
    // The width counts too, so a bar whose thickness changed with the skin is resized even where x
    // stays.
    if (x == rect.left && rect.right - rect.left == t)
    {
        return false;
    }
    MoveWindow(x, rect.top, t, rect.bottom - rect.top, TRUE);
    if (bNotify)
    {
        ::SendMessageW(::GetParent(m_hWnd), UWM_SPLITTER_MOVED, reinterpret_cast<WPARAM>(this), 0);
    }
    return true;
}

void CSplitterCtl::OnPaint()
{
    CBufferedPaintDC dc(this, false, nullptr);
    if (m_pSkin != nullptr)
    {
        RECT client;
        GetClientRect(&client);
        m_pSkin->DrawSplitter(&dc, client, false, m_bDragging, m_bHover);
    }
}

BOOL CSplitterCtl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CSplitterCtl::OnLButtonDown(UINT, CPoint point)
{
    m_bDragging = true;
    m_nDragStart = point.x;
    CWnd* pParent = GetParent();
    if (pParent != nullptr)
    {
        pParent->SetFocus();
    }
    SetCapture();
    PlayUISound(L"Select", 0, 170);
    Invalidate(FALSE);
}

void CSplitterCtl::OnMouseMove(UINT, CPoint point)
{
    if (!m_bHover)
    {
        m_bHover = true;
        // Leave tracking ends with each WM_MOUSELEAVE, so it is requested anew when the mouse
        // enters.
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
        Invalidate(FALSE);
    }
    if (!m_bDragging || point.x == m_nDragStart || m_bMoving)
    {
        return;
    }
    m_bMoving = true;
    // The point is relative to the bar, which moves along, so m_nDragStart stays the grab point:
    // grabbed at 2 with the left edge at 100, a mouse at 7 moves the bar to 105.
    MoveTo(GetRectInParent().left + point.x - m_nDragStart, true);
    m_bMoving = false;
}

void CSplitterCtl::OnLButtonUp(UINT, CPoint)
{
    EndDrag();
}

void CSplitterCtl::OnCaptureChanged(CWnd*)
{
    EndDrag();
}

void CSplitterCtl::EndDrag()
{
    if (!m_bDragging)
    {
        return;
    }
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once and re-enters here; the
    // second call then returns early and the sound plays once.
    m_bDragging = false;
    if (::GetCapture() == m_hWnd)
    {
        ::ReleaseCapture();
    }
    Invalidate(FALSE);
    PlayUISound(L"Hoover", 0, 170);
}

void CSplitterCtl::OnMouseLeave()
{
    m_bHover = false;
    Invalidate(FALSE);
}

BOOL CSplitterCtl::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
    return TRUE;
}
