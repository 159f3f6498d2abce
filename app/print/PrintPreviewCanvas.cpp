/*
 * Shows one page of a print job as a white sheet, either fitted to the window or at a fixed
 * percentage with scroll bars. ApplyZoom computes m_sheet, the unscrolled sheet rectangle, from
 * the client size, page metrics and zoom step; PlaceBars adds the bars, and GetSheetRect applies
 * their positions when painting. Scrolling therefore needs just a repaint, while a new size or
 * zoom step runs ApplyZoom again. The job is held by plain pointer and must stay alive until the
 * window is destroyed, when OnDestroy ends it.
 */
#include "app/print/PrintPreviewCanvas.h"

#include "app/print/PrintJob.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CClientDC.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/Skin.h"

#include <algorithm>

namespace
{
// Indexed by zoom step, from largest to smallest, so zooming in lowers the step. The leading 0
// marks the fitted view and is not a scale.
const int kPercents[CPrintPreviewCanvas::kZoomSteps] = {0, 400, 200, 100, 50, 25, 10};
const int kVerticalId = 10000;
const int kHorizontalId = 10001;
} // namespace

BEGIN_MESSAGE_MAP(CPrintPreviewCanvas, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_MOUSEWHEEL()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(UWM_SCROLLBAR_SCROLLED, OnScrolled)
END_MESSAGE_MAP()

CPrintPreviewCanvas::CPrintPreviewCanvas()
    : m_pSkin(CSkin::GetSkin()), m_vertical(CSScrollBar::Vertical, CSScrollBar::RangeToMaximum),
      m_horizontal(CSScrollBar::Horizontal, CSScrollBar::RangeToMaximum)
{
}

CPrintPreviewCanvas::~CPrintPreviewCanvas() = default;

BOOL CPrintPreviewCanvas::Create(CWnd* pParent, CPrintJob* pJob)
{
    m_pSkin = CSkin::GetSkin();
    m_pJob = pJob;
    LPCWSTR pszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW),
                                           nullptr);
    const RECT rect = {0, 0, 0, 0};
    if (!CreateEx(0, pszClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, rect,
                  pParent, 0))
    {
        return FALSE;
    }
    m_vertical.Create(this, kVerticalId, false);
    m_horizontal.Create(this, kHorizontalId, false);
    return TRUE;
}

int CPrintPreviewCanvas::GetPageCount() const
{
    return m_pJob != nullptr ? m_pJob->GetPageCount() : 0;
}

void CPrintPreviewCanvas::SetPage(int nPage)
{
    // With no pages the range collapses to 0..0, since clamp needs an upper bound that is not
    // below the lower one.
    const int nNew = std::clamp(nPage, 0, std::max(0, GetPageCount() - 1));
    if (nNew != m_nPage)
    {
        m_nPage = nNew;
        Invalidate(FALSE);
    }
}

int CPrintPreviewCanvas::ZoomPercent(int nStep)
{
    return nStep >= 0 && nStep < kZoomSteps ? kPercents[nStep] : 0;
}

void CPrintPreviewCanvas::SetZoom(int nStep)
{
    nStep = std::clamp(nStep, 0, kZoomSteps - 1);
    if (nStep != m_nZoom)
    {
        m_nZoom = nStep;
        ApplyZoom();
    }
}

// From the fitted step both ways lead to 100 %.
void CPrintPreviewCanvas::ZoomIn()
{
    // Stops at step 1 (400 %), because step 0 is the fitted view and not a larger size. From 100
    // %, step 3, it goes to step 2, 200 %.
    SetZoom(m_nZoom == kFitStep ? kActualSizeStep : std::max(1, m_nZoom - 1));
}

void CPrintPreviewCanvas::ZoomOut()
{
    SetZoom(m_nZoom == kFitStep ? kActualSizeStep : std::min(kZoomSteps - 1, m_nZoom + 1));
}

void CPrintPreviewCanvas::ApplyZoom()
{
    // Without a window or job the step is only remembered; a later OnSize applies it.
    if (GetSafeHwnd() == nullptr || m_pJob == nullptr)
    {
        return;
    }
    RECT client;
    GetClientRect(&client);
    const PrintPageMetrics& page = m_pJob->GetMetrics();
    if (m_nScreenDpiX == 0)
    {
        CClientDC dc(this);
        m_nScreenDpiX = std::max(1, dc.GetDeviceCaps(LOGPIXELSX));
        m_nScreenDpiY = std::max(1, dc.GetDeviceCaps(LOGPIXELSY));
    }
    const int cx = client.right - client.left;
    const int cy = client.bottom - client.top;
    if (m_nZoom == kFitStep)
    {
        int w = cx;
        int h = static_cast<int>(static_cast<LONGLONG>(cx) * page.nHeight / page.nWidth);
        // Starts from the full width and switches to the full height if the sheet would be too
        // tall. A 5000 x 7000 page in 800 x 600 would be 1120 high, so it becomes 428 x 600,
        // centred at x = 186. The products are compared in 64 bits because they can exceed 32.
        if (static_cast<LONGLONG>(cx) * page.nHeight > static_cast<LONGLONG>(cy) * page.nWidth)
        {
            h = cy;
            w = static_cast<int>(static_cast<LONGLONG>(cy) * page.nWidth / page.nHeight);
        }
        m_sheet = RECT{(cx - w) / 2, (cy - h) / 2, (cx - w) / 2 + w, (cy - h) / 2 + h};
        // GetSheetRect ignores hidden bars, so old scroll positions do not shift the fitted sheet.
        m_vertical.ShowWindow(SW_HIDE);
        m_horizontal.ShowWindow(SW_HIDE);
        Invalidate(FALSE);
        return;
    }
    const double z = kPercents[m_nZoom] / 100.0;
    // Printer pixels over printer dpi give inches, which are then scaled to the screen: 4800
    // pixels at 600 dpi are 8 inches, or 384 pixels at 96 dpi and 50 %. The lower limit avoids
    // dividing by zero.
    const int w = static_cast<int>(page.nWidth * z * m_nScreenDpiX / std::max(1e-7, double(page.nDpiX)));
    const int h = static_cast<int>(page.nHeight * z * m_nScreenDpiY / std::max(1e-7, double(page.nDpiY)));
    PlaceBars(client, w, h);
    Invalidate(FALSE);
}

// Two passes: one bar may take the room that makes the other necessary. A
// mirrored canvas keeps the vertical bar at its left edge; the sheet is
// paper and is placed in the room beside the bar as it would be unmirrored.
void CPrintPreviewCanvas::PlaceBars(const RECT& client, int w, int h)
{
    const int nThickness = CSScrollBar::GetThickness();
    int cx = client.right - client.left;
    int cy = client.bottom - client.top;
    bool bVertical = h > cy;
    if (bVertical)
    {
        cx -= nThickness + 1;
    }
    const bool bHorizontal = w > cx;
    if (bHorizontal)
    {
        cy -= nThickness + 1;
        // The horizontal bar may cost the height that was just enough. With a 500 x 400 client,
        // bars of 16 and a 510 x 390 sheet, the height drops to 383 and the vertical bar is needed
        // after all. The extra pixel is a gap beside the bar.
        if (!bVertical && h > cy)
        {
            bVertical = true;
            cx -= nThickness + 1;
        }
    }
    m_bBarLeft = bVertical && IsMirroredLayout(false);
    const int nLeft = m_bBarLeft ? nThickness + 1 : 0;
    // A direction with a bar starts at the edge and is moved by scrolling; one without is centred.
    m_sheet = RECT{nLeft + (bHorizontal ? 0 : (cx - w) / 2), bVertical ? 0 : (cy - h) / 2, 0, 0};
    m_sheet.right = m_sheet.left + w;
    m_sheet.bottom = m_sheet.top + h;
    if (bHorizontal)
    {
        // After zooming out or enlarging the window, the old position could lie past the sheet's
        // end, so it is limited to the new range.
        const INT64 nPos = std::min<INT64>(m_horizontal.GetPos(), std::max(0, w - cx + 1));
        m_horizontal.SetScrollInfo(cx, std::max(1, cx / 10), 0, w, nPos);
        m_horizontal.MoveWindow(nLeft, client.bottom - nThickness, cx, nThickness);
    }
    if (bVertical)
    {
        const INT64 nPos = std::min<INT64>(m_vertical.GetPos(), std::max(0, h - cy + 1));
        m_vertical.SetScrollInfo(cy, std::max(1, cy / 10), 0, h, nPos);
        m_vertical.MoveWindow(m_bBarLeft ? client.left : client.right - nThickness, 0, nThickness, cy);
    }
    m_horizontal.ShowWindow(bHorizontal ? SW_SHOW : SW_HIDE);
    m_vertical.ShowWindow(bVertical ? SW_SHOW : SW_HIDE);
}

RECT CPrintPreviewCanvas::GetSheetRect() const
{
    RECT sheet = m_sheet;
    const int dx = m_horizontal.IsWindowVisible() ? static_cast<int>(m_horizontal.GetPos()) : 0;
    const int dy = m_vertical.IsWindowVisible() ? static_cast<int>(m_vertical.GetPos()) : 0;
    OffsetRect(&sheet, -dx, -dy);
    return sheet;
}

BOOL CPrintPreviewCanvas::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole client area through a buffer, so erasing first would only cause
    // flicker.
    return TRUE;
}

void CPrintPreviewCanvas::OnPaint()
{
    CBufferedPaintDC dc(this, true, nullptr);
    RECT client;
    GetClientRect(&client);
    const COLORREF crBack = m_pSkin != nullptr ? m_pSkin->GetColor(0) : RGB(128, 128, 128);
    dc.FillSolidRect(&client, crBack);
    RECT sheet = GetSheetRect();
    if (m_pJob != nullptr && sheet.right > sheet.left && sheet.bottom > sheet.top)
    {
        RECT clip = client;
        // Keeps the scrolled sheet out of the strips used by the bars, including the one-pixel gap
        // beside them.
        if (m_vertical.IsWindowVisible() && m_bBarLeft)
        {
            clip.left += CSScrollBar::GetThickness() + 1;
        }
        else if (m_vertical.IsWindowVisible())
        {
            clip.right -= CSScrollBar::GetThickness() + 1;
        }
        if (m_horizontal.IsWindowVisible())
        {
            clip.bottom -= CSScrollBar::GetThickness() + 1;
        }
        const HDC hDC = dc.GetSafeHdc();
        // Restoring the saved state drops the clip region along with any DC settings changed while
        // the page was output.
        const int nSaved = SaveDC(hDC);
        IntersectClipRect(hDC, clip.left, clip.top, clip.right, clip.bottom);
        const bool bFocused = ::GetFocus() == GetSafeHwnd();
        const COLORREF crFrame = m_pSkin != nullptr ? m_pSkin->GetColor(bFocused ? 25 : 27) : RGB(0, 0, 0);
        dc.FillSolidRect(&sheet, crFrame);
        // The sheet was filled with the frame colour; covering all but its outer pixel with white
        // leaves a thin frame, and the page is output inside it.
        InflateRect(&sheet, -1, -1);
        dc.FillSolidRect(&sheet, RGB(255, 255, 255));
        m_pJob->OutputPage(m_nPage, hDC, sheet);
        RestoreDC(hDC, nSaved);
    }
    // The parent is told only when a page beyond all those painted so far appears, not when going
    // back. The message is posted, so it is handled after this paint.
    if (m_nPage > m_nHighestPainted)
    {
        m_nHighestPainted = m_nPage;
        if (GetParent() != nullptr)
        {
            GetParent()->PostMessage(WM_COMMAND, 0, 0);
        }
    }
}

void CPrintPreviewCanvas::OnSize(UINT, int, int)
{
    ApplyZoom();
}

BOOL CPrintPreviewCanvas::OnMouseWheel(UINT nFlags, short zDelta, CPoint)
{
    // Shift turns the wheel sideways only while the horizontal bar is shown; otherwise the
    // vertical bar is used.
    CSScrollBar& bar = (nFlags & MK_SHIFT) != 0 && m_horizontal.IsWindowVisible() ? m_horizontal : m_vertical;
    if (!bar.IsWindowVisible())
    {
        return TRUE;
    }
    INT64 nPage = 0;
    INT64 nLine = 0;
    bar.GetScrollInfo(&nPage, &nLine, nullptr, nullptr, nullptr);
    // One notch moves three line steps, and turning towards the user scrolls down: a delta of -240
    // with a line step of 40 adds 240 to the position before clamping.
    bar.SetPos(bar.ClampPos(bar.GetPos() - zDelta / WHEEL_DELTA * 3 * nLine), 0);
    Invalidate(FALSE);
    return TRUE;
}

LRESULT CPrintPreviewCanvas::OnScrolled(WPARAM, LPARAM)
{
    // GetSheetRect reads the new position from the bar itself, so repainting is enough.
    Invalidate(FALSE);
    return 0;
}

// The job's printer DC is no longer needed once the pages are not shown.
void CPrintPreviewCanvas::OnDestroy()
{
    if (m_pJob != nullptr)
    {
        m_pJob->End();
    }
    CWnd::OnDestroy();
}
