/*
 * Runs a scrolling grid with a header, one current row and resizable columns, while derived
 * classes supply the contents through virtuals such as DrawCell and OnCurRowChanged. GetLayout
 * works out the data area and the two scroll bars from the client size, the column widths and the
 * row heights; UpdateScrollBars applies the result and has to follow a change to any of these.
 * Painting and hit tests both subtract the bar positions from content coordinates, so they must
 * agree on borders and on the 1-pixel gap after each column. Keys and clicks change m_nCurRow,
 * scroll it into view and then call OnCurRowChanged.
 */
#include "Grid.h"

#include "Shared/controls/LayoutControlClasses.h"
#include "Shared/controls/LayoutMeasureRules.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SScrollBar.h"
#include "Shared/controls/SToolTips.h"
#include "Shared/controls/TrackMouseLeave.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/Color.h"
#include "Shared/core/Language.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CDC.h"
#include "Shared/framework/CPen.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"

#include <algorithm>

namespace
{
const wchar_t kClassName[] = L"QmGrid";
const int kSoundIntervalMs = 170;
const int kBorderHitPixels = 3;
const int kBaseRowHeight = 18;
const int kBaseColumnWidth = 14;
const int kContextMenuAction = 48;

// GetKeyState sets the high bit for a pressed key, which makes the value negative. It gives the
// state as of the message being handled, not of this instant.
bool IsKeyDown(int vk)
{
    return ::GetKeyState(vk) < 0;
}

// A memory DC compatible with the screen, made on first use and kept for the
// life of the process: row heights are measured in it.
CDC& MeasureDC()
{
    static CDC* s_pDC = nullptr;
    if (s_pDC == nullptr)
    {
        s_pDC = new CDC();
        s_pDC->Attach(::CreateCompatibleDC(nullptr));
    }
    return *s_pDC;
}

int TranslateKey(UINT nVirtKey)
{
    CAppConnector* pConnector = GetAppConnector();
    // Without a connector the result 0 matches no action tested in this file; the arrow and page
    // keys work all the same.
    if (pConnector == nullptr)
    {
        return 0;
    }
    const int nWin = IsKeyDown(VK_LWIN) || IsKeyDown(VK_RWIN) ? 1 : 0;
    return pConnector->TranslateKey(nVirtKey, IsKeyDown(VK_CONTROL) ? 1 : 0, IsKeyDown(VK_SHIFT) ? 1 : 0,
                                    IsKeyDown(VK_MENU) ? 1 : 0, nWin);
}

// Rectangles that merely touch, or that are empty, do not intersect, so a column of width 0 is
// skipped when painting.
bool Intersects(const RECT& a, const RECT& b)
{
    RECT out;
    return ::IntersectRect(&out, &a, &b) != FALSE;
}

void RegisterWithLayout()
{
    // The static is initialised once, by the first grid constructed; the comma expression gives it
    // a value to hold.
    static const bool s_registered =
        (CLayoutControlClasses::Register({RUNTIME_CLASS(CGrid), kLayoutRankFillArea, true, &MeasureFillArea, true}),
         true);
    (void)s_registered;
}
} // namespace

IMPLEMENT_DYNAMIC(CGrid, CWnd)

BEGIN_MESSAGE_MAP(CGrid, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_SIZE()
    ON_WM_CAPTURECHANGED()
    ON_WM_MOUSEWHEEL()
    ON_MESSAGE(UWM_SCROLLBAR_SCROLLED, OnScrollBarScrolled)
END_MESSAGE_MAP()

CGrid::CGrid()
    : m_bHover(false), m_bCreatedByCreate(false), m_nCurRow(-1), m_nRowCount(0), m_nRowHeight(kBaseRowHeight),
      m_pVBar(new CSScrollBar(CSScrollBar::Vertical, CSScrollBar::RangeLastUnitVisible)),
      m_pHBar(new CSScrollBar(CSScrollBar::Horizontal, CSScrollBar::RangeLastUnitVisible)), m_bResizeEnabled(false),
      m_bResizing(false), m_nResizeColumn(-1), m_nResizeLastX(0), m_bVariableRowHeights(false),
      m_pSkin(CSkin::GetSkin())
{
    RegisterWithLayout();
    // Computed again now that m_pSkin is set, as Scale() depends on it: at scale 2 the base of 18
    // becomes 36. The scroll bar objects exist from here on, but their windows come later, hence
    // the handle checks below.
    m_nRowHeight = kBaseRowHeight * Scale();
}

CGrid::~CGrid()
{
    delete m_pVBar;
    delete m_pHBar;
    if (m_hWnd != nullptr)
    {
        DestroyWindow();
    }
    m_owned.DestroyAll();
}

BOOL CGrid::Create(CWnd* pParent, bool bVisible)
{
    // Set before the window is made: PreSubclassWindow runs during creation and leaves the scroll
    // bars to this method when it sees the flag.
    m_bCreatedByCreate = true;
    CWnd::RegisterClass(kClassName, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, nullptr, nullptr,
                        ::LoadCursorW(nullptr, IDC_ARROW));
    // WS_CLIPCHILDREN keeps the grid's own painting off the two scroll bar windows.
    const DWORD dwStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (bVisible ? WS_VISIBLE : 0);
    if (!CWnd::Create(kClassName, L"Grid UI obj", dwStyle, RECT{}, pParent, 0))
    {
        return FALSE;
    }
    CreateScrollBars();
    RecalcRowHeight();
    return TRUE;
}

void CGrid::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    if (m_bCreatedByCreate)
    {
        return;
    }
    // A subclassed window brings its own style, so the clipping styles that Create passes are
    // added here.
    ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    CreateScrollBars();
    // Rows, pages and hit tests divide by the row height: a subclassed grid
    // measures it as a created one does.
    RecalcRowHeight();
}

void CGrid::CreateScrollBars()
{
    m_pVBar->Create(this, kVScrollBarId, false);
    m_pHBar->Create(this, kHScrollBarId, false);
}

BOOL CGrid::PreTranslateMessage(MSG* pMsg)
{
    // Keys sent to a child such as a scroll bar are left alone. A key that OnKeyDown reports as
    // used is not dispatched any further.
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd)
    {
        if (OnKeyDown(static_cast<UINT>(pMsg->wParam), pMsg->lParam))
        {
            return TRUE;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// ---- virtual defaults ---------------------------------------------------------------

void CGrid::SetColumnCount(int nCount, bool bRedraw)
{
    const int nOld = GetColumnCount();
    // Columns that remain keep their widths; a smaller count drops widths from the end and a
    // negative count means none.
    m_widths.SetSize(std::max(0, nCount));
    const int nZoom = m_pSkin != nullptr ? m_pSkin->GetZoom() : 100;
    for (int i = nOld; i < GetColumnCount(); ++i)
    {
        // The default follows the skin's zoom in percent: 14 at zoom 150 gives 21.
        m_widths[i] = nZoom * kBaseColumnWidth / 100;
    }
    UpdateScrollBars(bRedraw);
}

void CGrid::SetRowCount(int nCount, bool bRedraw, bool bUpdateBars)
{
    if (nCount == m_nRowCount)
    {
        return;
    }
    m_nRowCount = std::max(0, nCount);
    // A current row past the new end moves to the last row: with row 8 current, going from 10 rows
    // to 4 makes it row 3, and going to 0 rows makes it -1.
    if (m_nCurRow >= m_nRowCount)
    {
        m_nCurRow = m_nRowCount - 1;
        OnCurRowChanged();
    }
    EnsureCurRowVisible(false, false);
    // A caller that passes false for bUpdateBars has to call UpdateScrollBars itself, or the bars
    // keep the old range.
    if (bUpdateBars)
    {
        UpdateScrollBars(bRedraw);
    }
}

void CGrid::DrawHeaderCell(int, const RECT&, CDC*)
{
}

void CGrid::DrawCell(int, int, const RECT&, CDC*)
{
}

void CGrid::OnBeforeDrawRows()
{
}

void CGrid::OnCurRowChanged()
{
}

void CGrid::OnRowActivated(CPoint)
{
    PlayUISound(L"Select", 0, kSoundIntervalMs);
    CWnd* pNotify = GetNotifyWindow();
    if (pNotify != nullptr)
    {
        // Sent, not posted: the receiver has finished with the activation before this returns.
        pNotify->SendMessage(UWM_ITEM_ACTIVATED, reinterpret_cast<WPARAM>(this), 0);
    }
}

void CGrid::OnContextMenu(CPoint)
{
}

// The same height for each row. An override that returns differing heights takes effect in RowTop
// and GetLayout after EnableVariableRowHeights; until then they multiply m_nRowHeight.
int CGrid::GetRowHeight(int)
{
    return m_nRowHeight;
}

void CGrid::OnColumnResized(int)
{
}

void CGrid::RecalcRowHeight()
{
    int nHeight = kBaseRowHeight * Scale();
    if (m_pSkin != nullptr)
    {
        CDC& dc = MeasureDC();
        // The measuring DC is shared by all grids, so the old font is selected back below.
        CFont* pOld = dc.SelectObject(m_pSkin->GetNormalFont());
        SIZE size = {};
        ::GetTextExtentPoint32W(dc.GetSafeHdc(), L"A", 1, &size);
        dc.SelectObject(pOld);
        // Text height plus 4 pixels, but not less than the scaled base: a font 20 high gives 24 at
        // scale 1, a font 12 high gives 18.
        nHeight = std::max(nHeight, static_cast<int>(size.cy) + 4);
    }
    // At least 1, since row heights are used as divisors. The bars are not updated here.
    m_nRowHeight = std::max(1, nHeight);
}

CWnd* CGrid::GetNotifyWindow() const
{
    CWnd* pOwner = GetOwner();
    return pOwner != nullptr ? pOwner : GetParent();
}

// ---- simple state -------------------------------------------------------------------

int CGrid::GetColumnWidth(int nColumn) const
{
    return nColumn >= 0 && nColumn < GetColumnCount() ? m_widths[nColumn] : 0;
}

// Changes the stored width without clamping, repainting or updating the bars, so several columns
// can be set before one UpdateScrollBars call.
void CGrid::SetColumnWidth(int nColumn, int nWidth)
{
    if (nColumn >= 0 && nColumn < GetColumnCount())
    {
        m_widths[nColumn] = nWidth;
    }
}

void CGrid::SetCurRow(int nRow)
{
    // A row past the end is ignored and leaves the current row as it is, while a negative row
    // below clears it. Setting the current row again causes no callback.
    if (nRow >= m_nRowCount || nRow == m_nCurRow)
    {
        return;
    }
    m_nCurRow = nRow < 0 ? -1 : nRow;
    EnsureCurRowVisible(false, false);
    // Called after scrolling, so an override finds the new row already current and the bar already
    // aimed at it.
    OnCurRowChanged();
    if (m_hWnd != nullptr)
    {
        Invalidate();
    }
}

void CGrid::EnableColumnResize()
{
    m_bResizeEnabled = true;
    if (m_hWnd != nullptr)
    {
        Invalidate();
    }
}

void CGrid::EnableVariableRowHeights()
{
    if (!m_bVariableRowHeights)
    {
        // There is no way back to equal heights. From here on, positions come from summing
        // GetRowHeight, so the bars need new ranges.
        m_bVariableRowHeights = true;
        UpdateScrollBars(true);
    }
}

COLORREF CGrid::GetRowBkColor(int nRow, bool bActive) const
{
    if (m_pSkin == nullptr)
    {
        return ::GetSysColor(nRow == m_nCurRow ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    }
    const COLORREF crView = m_pSkin->GetColor(SkinColorViewBackground);
    // Only the current row has a colour of its own; when inactive, its selection colour is mixed
    // with the view background to look weaker.
    if (nRow != m_nCurRow)
    {
        return crView;
    }
    if (bActive)
    {
        return m_pSkin->GetColor(SkinColorListCtlSelection);
    }
    CColor color(m_pSkin->GetColor(SkinColorListCtlSelectionInactive));
    color.BlendTo(crView, 20);
    return color;
}

bool CGrid::HasFocus() const
{
    // Hovering counts as focus, so the grid is drawn with its active colours while the mouse is
    // over it. Focus on one of its scroll bars counts as well.
    if (m_bHover)
    {
        return true;
    }
    const HWND hFocus = ::GetFocus();
    return hFocus != nullptr && (hFocus == m_hWnd || hFocus == m_pVBar->GetSafeHwnd() ||
                                 hFocus == m_pHBar->GetSafeHwnd());
}

int CGrid::Scale() const
{
    // Never below 1, so sizes multiplied by it can't collapse to 0.
    return m_pSkin != nullptr ? std::max(1, m_pSkin->GetScale()) : 1;
}

int CGrid::HeaderHeight() const
{
    return m_pSkin != nullptr ? m_pSkin->GetPieces().header.height * Scale() : 0;
}

int CGrid::VPos() const
{
    // A hidden bar counts as position 0, because ApplyBar hides it without resetting its position.
    // During an animation this is the position now shown, whereas GetScrollInfo gives the target.
    return m_pVBar->GetSafeHwnd() != nullptr && m_pVBar->IsWindowVisible() ? static_cast<int>(m_pVBar->GetPos()) : 0;
}

int CGrid::HPos() const
{
    return m_pHBar->GetSafeHwnd() != nullptr && m_pHBar->IsWindowVisible() ? static_cast<int>(m_pHBar->GetPos()) : 0;
}

int CGrid::SumRowHeights(int nCount)
{
    // Calls GetRowHeight for each row before the wanted one, so the cost grows with the row
    // number; GetRowHeight overrides should be cheap.
    int nSum = 0;
    for (int i = 0; i < nCount; ++i)
    {
        nSum += GetRowHeight(i);
    }
    return nSum;
}

int CGrid::RowTop(int nRow)
{
    return m_bVariableRowHeights ? SumRowHeights(nRow) : nRow * m_nRowHeight;
}

// ---- geometry -----------------------------------------------------------------------

CGrid::Layout CGrid::GetLayout(const RECT* pRect)
{
    // pRect lets a caller ask for the layout of a size the window doesn't have yet. With neither
    // pRect nor a window, the client area is empty.
    RECT client = {};
    if (pRect != nullptr)
    {
        client = *pRect;
    }
    else if (m_hWnd != nullptr)
    {
        GetClientRect(&client);
    }
    const int s = Scale();
    const int nBorderW = m_pSkin != nullptr ? m_pSkin->GetPieces().innerBorder.width * s : 0;
    const int nBorderH = m_pSkin != nullptr ? m_pSkin->GetPieces().innerBorder.height * s : 0;
    const int t = CSScrollBar::GetThickness();
    const bool bMirrored = IsMirroredLayout(false);

    Layout layout = {};
    layout.data = RECT{client.left + nBorderW, client.top + HeaderHeight() + 1, client.right - nBorderW,
                       client.bottom - nBorderH};
    // Each column takes one extra pixel for its grid line: widths 50 and 80 give 132.
    for (int i = 0; i < GetColumnCount(); ++i)
    {
        layout.nContentWidth += m_widths[i] + 1;
    }
    layout.nContentHeight = m_bVariableRowHeights ? SumRowHeights(m_nRowCount) : m_nRowCount * m_nRowHeight;
    // The height becomes the offset of the last content pixel, as the vertical bar's maximum is
    // inclusive: 10 rows of 18 give 179.
    if (layout.nContentHeight > 0)
    {
        --layout.nContentHeight;
    }
    // Two passes, because one bar can make the other necessary. With a 100 x 100 area, content 95
    // wide and 150 high and bars 17 thick, the first pass adds only the vertical bar; this leaves
    // a width of 83, so the second pass adds the horizontal one.
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        if (layout.data.right - layout.data.left < layout.nContentWidth && !layout.bHBar)
        {
            layout.bHBar = true;
            layout.data.bottom = client.bottom - t - 3;
        }
        if (layout.data.bottom - layout.data.top < layout.nContentHeight && !layout.bVBar)
        {
            layout.bVBar = true;
            // In a right-to-left layout the vertical bar stands on the left, so the data area
            // gives up its left side.
            if (bMirrored)
            {
                layout.data.left += t;
            }
            else
            {
                layout.data.right -= t;
            }
        }
    }
    if (layout.bVBar)
    {
        // The vertical bar ends above the horizontal one when both are shown.
        const int nBottom = client.bottom - 2 * s - (layout.bHBar ? t : 0);
        layout.vbar = bMirrored ? RECT{client.left + 2 * s, layout.data.top, client.left + 2 * s + t, nBottom}
                                : RECT{client.right - 2 * s - t, layout.data.top, client.right - 2 * s, nBottom};
    }
    if (layout.bHBar)
    {
        RECT& h = layout.hbar;
        h = RECT{client.left + 2 * s, client.bottom - 2 * s - t, client.right - 2 * s, client.bottom - 2 * s};
        // The horizontal bar stops where the vertical one starts. In a client 200 wide at scale 1
        // with bars 17 thick, the vertical bar covers 181 to 198 and the horizontal one 2 to 181.
        if (layout.bVBar)
        {
            (bMirrored ? h.left : h.right) += bMirrored ? t : -t;
        }
    }
    return layout;
}

void CGrid::ApplyBar(CSScrollBar* pBar, const RECT& rect, INT64 nPage, INT64 nMax, bool bVertical, bool bRedraw)
{
    if (pBar->GetSafeHwnd() == nullptr)
    {
        return;
    }
    // UpdateScrollBars passes an empty rectangle for a bar that isn't needed.
    if (::IsRectEmpty(&rect))
    {
        pBar->ShowWindow(SW_HIDE);
        return;
    }
    if (!pBar->IsWindowVisible())
    {
        pBar->ShowWindow(SW_SHOW);
    }
    pBar->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bRedraw);
    INT64 nOldPage, nLine, nMin, nOldMax, nPos;
    pBar->GetScrollInfo(&nOldPage, &nLine, &nMin, &nOldMax, &nPos);
    // Pulls back a position that reaches the end, for example after rows were removed or the
    // window grew. Vertically, a maximum of 179 and a page of 100 give 179 - 100 + 1 = 80;
    // horizontally the maximum is the full width, so 132 and 100 give 32.
    if (nPos + nPage >= nMax)
    {
        nPos = nMax - nPage + (bVertical ? 1 : 0);
    }
    // The line step is one row height for both bars. The floor of 0 covers content shorter than
    // the page.
    pBar->SetScrollInfo(nPage, m_nRowHeight, 0, nMax, std::max<INT64>(0, nPos));
    if (bRedraw)
    {
        // Sent directly, so the bar paints now and not when the message queue runs empty.
        pBar->SendMessage(WM_PAINT);
    }
}

void CGrid::UpdateScrollBars(bool bRedraw)
{
    if (m_hWnd == nullptr)
    {
        return;
    }
    // Both bars come from one layout, so their rectangles fit together even when this call shows
    // or hides one of them.
    const Layout layout = GetLayout();
    ApplyBar(m_pVBar, layout.bVBar ? layout.vbar : RECT{}, layout.data.bottom - layout.data.top,
             layout.nContentHeight, true, bRedraw);
    ApplyBar(m_pHBar, layout.bHBar ? layout.hbar : RECT{}, layout.data.right - layout.data.left,
             layout.nContentWidth, false, bRedraw);
    if (bRedraw)
    {
        Invalidate();
    }
}

void CGrid::EnsureCurRowVisible(bool bPlaySound, bool bCentre)
{
    // A hidden vertical bar means that the rows fit, so there is nothing to scroll.
    if (m_nCurRow < 0 || m_pVBar->GetSafeHwnd() == nullptr || !m_pVBar->IsWindowVisible())
    {
        return;
    }
    INT64 nPage, nLine, nMin, nMax, nPos;
    // Reads the target position, so keys pressed during an animation continue from where it will
    // end and not from a position halfway.
    m_pVBar->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
    const Layout layout = GetLayout();
    const int nData = layout.data.bottom - layout.data.top;
    const INT64 nTop = RowTop(m_nCurRow);
    const INT64 nHeight = GetRowHeight(m_nCurRow);
    INT64 nNew = nPos;
    if (bCentre)
    {
        // The page equals the data height, so this puts the top of the row at the middle: row top
        // 360 with data height and page 100 gives 310. The clamp keeps the view inside the content
        // near both ends.
        nNew = std::clamp<INT64>(nTop + nData / 2 - nPage, 0, std::max<INT64>(0, nMax - nPage + 1));
    }
    else if (nTop >= nPos)
    {
        if (nTop + nHeight > nPos + nData)
        {
            // Scrolls just far enough to show the bottom edge: a row from 180 to 198 with a page
            // of 100 gives position 98.
            nNew = nTop + nHeight - nPage;
        }
    }
    else
    {
        nNew = nTop;
    }
    if (nNew != nPos)
    {
        m_pVBar->SetPos(nNew, kScrollAnimationMs);
        if (bPlaySound)
        {
            PlayUISound(L"Hoover", 0, kSoundIntervalMs);
            Invalidate();
        }
    }
}

bool CGrid::IsCurRowVisible()
{
    if (m_nCurRow < 0 || m_pVBar->GetSafeHwnd() == nullptr || !m_pVBar->IsWindowVisible())
    {
        return false;
    }
    const Layout layout = GetLayout();
    const int nPos = static_cast<int>(m_pVBar->GetPos());
    const int nTop = RowTop(m_nCurRow);
    const int nBottom = nTop + GetRowHeight(m_nCurRow);
    // A partly visible row counts as visible. The comparison uses the position now shown, not the
    // target of an animation.
    return nBottom > nPos && nTop < nPos + (layout.data.bottom - layout.data.top);
}

int CGrid::RowFromPoint(int y)
{
    const int nHeader = HeaderHeight();
    if (y <= nHeader)
    {
        // Results: -2 for the header, -1 for no row, otherwise the row index. Callers test for -2
        // before they treat a negative result as empty space.
        return -2;
    }
    // Turns the client position into a content position. With header height 20, scroll position 36
    // and rows of 18, y 25 becomes 41, which is row 2.
    const int nContentY = y + VPos() - nHeader;
    int nRow = -1;
    if (m_bVariableRowHeights)
    {
        // Rows of differing heights can't be found by division, so the tops are added up until one
        // row contains the point.
        int nTop = 0;
        for (int i = 0; i < m_nRowCount; ++i)
        {
            const int nBottom = nTop + GetRowHeight(i);
            if (nContentY >= nTop && nContentY < nBottom)
            {
                nRow = i;
                break;
            }
            nTop = nBottom;
        }
    }
    else
    {
        nRow = nContentY / RowStep();
    }
    return nRow >= 0 && nRow < m_nRowCount ? nRow : -1;
}

int CGrid::ColumnFromPoint(int x, bool bExact) const
{
    if (GetColumnCount() == 0)
    {
        return -1;
    }
    int nLeft = 0;
    if (m_pSkin != nullptr)
    {
        nLeft = m_pSkin->GetPieces().innerBorder.width * Scale();
    }
    // Has to match the left edge GetLayout gives the data area, which a vertical bar on the left
    // moves by its thickness.
    if (IsMirroredLayout(false) && m_pVBar->GetSafeHwnd() != nullptr && m_pVBar->IsWindowVisible())
    {
        nLeft += CSScrollBar::GetThickness();
    }
    nLeft -= HPos();
    int nLastLeftOf = 0;
    for (int i = 0; i < GetColumnCount(); ++i)
    {
        const int nRight = nLeft + m_widths[i];
        // The gap pixel belongs to the column on its left: a column 50 wide starting at 2 covers 2
        // to 52, and the next one starts at 53.
        if (x >= nLeft && x <= nRight)
        {
            return i;
        }
        if (nRight < x)
        {
            nLastLeftOf = i;
        }
        nLeft = nRight + 1;
    }
    // With bExact false a point beyond the last column gives the last column and a point before
    // the first gives column 0.
    return bExact ? -1 : nLastLeftOf;
}

int CGrid::ColumnBorderFromPoint(int x) const
{
    int nLeft = m_pSkin != nullptr ? m_pSkin->GetPieces().innerBorder.width * Scale() : 0;
    if (IsMirroredLayout(false) && m_pVBar->GetSafeHwnd() != nullptr && m_pVBar->IsWindowVisible())
    {
        nLeft += CSScrollBar::GetThickness();
    }
    nLeft -= HPos();
    int nFound = -1;
    for (int i = 0; i < GetColumnCount(); ++i)
    {
        const int nRight = nLeft + m_widths[i];
        if (std::abs(x - nRight) <= kBorderHitPixels)
        {
            // The search goes on, so the last border in reach wins. A column dragged to width 0
            // has its border 1 pixel after its left neighbour's, and this lets the user take hold
            // of it and open it again.
            nFound = i;
        }
        nLeft = nRight + 1;
    }
    return nFound;
}

int CGrid::GetFreeWidth(int nUsed)
{
    const Layout layout = GetLayout();
    // Negative when nUsed exceeds the width of the data area. The layout already accounts for the
    // space a vertical bar takes.
    return layout.data.right - layout.data.left - nUsed;
}

RECT CGrid::GetCellRect(int nColumn, int nRow)
{
    RECT rect = {};
    // The result is in content coordinates, without header, border or scrolling: after a column 50
    // wide, column 1 starts at 51, and row 3 of 18-pixel rows has its top at 54. The selection bar
    // margins are then taken off.
    for (int i = 0; i < nColumn && i < GetColumnCount(); ++i)
    {
        rect.left += m_widths[i] + 1;
    }
    rect.right = rect.left + GetColumnWidth(nColumn);
    rect.top = RowTop(nRow);
    rect.bottom = rect.top + GetRowHeight(nRow);
    if (m_pSkin != nullptr)
    {
        int nTop = 0, nBottom = 0, nLeft = 0, nRight = 0;
        m_pSkin->GetSelectionBarMargins(&nTop, &nBottom, &nLeft, &nRight);
        rect.left += nLeft;
        rect.right -= nRight;
        rect.top += nTop;
        rect.bottom -= nBottom;
    }
    return rect;
}

void CGrid::DrawSortArrow(const RECT& cellRect, CDC* pDC, bool bAscending)
{
    if (m_pSkin != nullptr)
    {
        m_pSkin->DrawSortArrowPiece(pDC, cellRect, HasFocus(), bAscending);
    }
}

// ---- keys ---------------------------------------------------------------------------

bool CGrid::MoveByKey(UINT nVirtKey, int& nRow)
{
    // With no rows nLast is -1, and none of the cases then moves nRow. True means that the key
    // belongs to the grid, even when the row stays where it is.
    const int nLast = m_nRowCount - 1;
    switch (nVirtKey)
    {
    case VK_DOWN:
        nRow = nRow < nLast ? nRow + 1 : nRow;
        return true;
    case VK_UP:
        nRow = nRow >= 1 ? nRow - 1 : nRow;
        return true;
    case VK_HOME:
        nRow = nRow >= 1 ? 0 : nRow;
        return true;
    case VK_END:
        nRow = m_nRowCount > 0 ? nLast : nRow;
        return true;
    case VK_PRIOR:
    case VK_NEXT:
    {
        const Layout layout = GetLayout();
        // A page is the number of rows that fit: a height of 180 and rows of 18 give 10, so Page
        // Down goes from row 4 to row 14 or to the last row if that comes first. With fewer than 3
        // fitting rows the page keys are used up without moving.
        const int m = (layout.data.bottom - layout.data.top) / RowStep();
        if (m >= 3 && nVirtKey == VK_PRIOR && nRow >= 1)
        {
            nRow = std::max(0, nRow - m);
        }
        else if (m >= 3 && nVirtKey == VK_NEXT && nRow < nLast)
        {
            nRow = std::min(nLast, nRow + m);
        }
        return true;
    }
    default:
        return false;
    }
}

bool CGrid::OnKeyDown(UINT nVirtKey, LPARAM)
{
    // A key pressed during a column drag ends the drag at the width reached and has no other
    // effect.
    if (m_bResizing)
    {
        EndColumnResize();
        return true;
    }
    const int nAction = TranslateKey(nVirtKey);
    const int nOld = m_nCurRow;
    bool bUsed = false;
    // With no current row the first key selects row 0 and isn't interpreted further, so Down gives
    // row 0 and not row 1. Ctrl is left out, as it is often pressed to begin a key combination.
    if (m_nCurRow < 0 && m_nRowCount > 0 && nVirtKey != VK_CONTROL)
    {
        m_nCurRow = 0;
        PlayUISound(L"Select", 0, kSoundIntervalMs);
        EnsureCurRowVisible(false, false);
        bUsed = true;
    }
    else
    {
        int nRow = m_nCurRow;
        if (MoveByKey(nVirtKey, nRow))
        {
            m_nCurRow = nRow;
            if (nRow != nOld)
            {
                EnsureCurRowVisible(false, false);
            }
            bUsed = true;
        }
        else if ((nVirtKey == VK_LEFT || nVirtKey == VK_RIGHT) && !IsKeyDown(VK_MENU))
        {
            // Without a visible horizontal bar the key is reported as unused, so normal key
            // handling goes on.
            if (m_pHBar->GetSafeHwnd() == nullptr || !m_pHBar->IsWindowVisible())
            {
                return false;
            }
            // Goes through the bar's wheel handling, so Left moves by as much as one wheel notch.
            m_pHBar->OnMouseWheel(0, nVirtKey == VK_LEFT ? WHEEL_DELTA : -WHEEL_DELTA);
            return true;
        }
        else if (nAction == kContextMenuAction)
        {
            ContextMenuAtCurRow();
            return true;
        }
    }
    // Shared by both branches above. The callback comes last, when the row has been scrolled to
    // and the repaint requested.
    if (m_nCurRow != nOld)
    {
        PlayUISound(L"Select", 0, 0);
        Invalidate();
        OnCurRowChanged();
    }
    return bUsed;
}

void CGrid::ContextMenuAtCurRow()
{
    if (m_nCurRow < 0)
    {
        // No row to attach the menu to, so a fixed point near the top left corner is used.
        OnContextMenu(CPoint(3, 3));
        return;
    }
    EnsureCurRowVisible(true, false);
    // Paints at once, so the grid is up to date on screen before OnContextMenu is entered.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const Layout layout = GetLayout();
    const RECT cell = GetCellRect(0, m_nCurRow);
    // The cell as shown once a running scroll animation ends (the menu
    // outlives it): data area origin, less the bars' target positions.
    INT64 nPage, nLine, nMin, nMax, nVPos = 0, nHPos = 0;
    if (m_pVBar->IsWindowVisible())
    {
        m_pVBar->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nVPos);
    }
    if (m_pHBar->IsWindowVisible())
    {
        m_pHBar->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nHPos);
    }
    const int x = layout.data.left + cell.left - static_cast<int>(nHPos);
    const int y = HeaderHeight() + cell.bottom - static_cast<int>(nVPos);
    OnContextMenu(CPoint(x, y));
}

// ---- mouse --------------------------------------------------------------------------

void CGrid::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    const int nRow = RowFromPoint(point.y);
    if (nRow == -2)
    {
        // Clicks on the header leave the current row alone; they matter only near a column border
        // and when resizing is enabled.
        const int nColumn = m_bResizeEnabled ? ColumnBorderFromPoint(point.x) : -1;
        if (nColumn != -1 && !m_bResizing)
        {
            m_bResizing = true;
            m_nResizeColumn = nColumn;
            m_nResizeLastX = point.x;
            // With the capture, moves and the button release arrive even when the pointer leaves
            // the grid during the drag.
            SetCapture();
            PlayUISound(L"Hoover", 0, kSoundIntervalMs);
            Invalidate();
        }
        return;
    }
    // A click below the last row gives -1 and keeps the current row. A click on the current row
    // only takes the focus.
    if (nRow >= 0 && nRow != m_nCurRow)
    {
        m_nCurRow = nRow;
        PlayUISound(L"Select", 0, kSoundIntervalMs);
        EnsureCurRowVisible(false, false);
        Invalidate();
        OnCurRowChanged();
    }
}

void CGrid::OnLButtonUp(UINT, CPoint)
{
    if (m_bResizing)
    {
        EndColumnResize();
    }
}

void CGrid::OnCaptureChanged(CWnd*)
{
    // Another window may take the capture before the button is released; the drag then ends with
    // the width reached so far.
    if (m_bResizing)
    {
        EndColumnResize();
    }
}

void CGrid::EndColumnResize()
{
    // Cleared first: releasing the capture comes back as WM_CAPTURECHANGED.
    m_bResizing = false;
    if (::GetCapture() == m_hWnd)
    {
        ::ReleaseCapture();
    }
    // Runs once per drag, after the final width is stored, whether a key, the button or a lost
    // capture ended it.
    OnColumnResized(m_nResizeColumn);
    PlayUISound(L"Hoover", 0, kSoundIntervalMs);
    Invalidate();
}

void CGrid::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // Windows sends this message in place of the second button-down, so the normal click handling
    // has to be run from here.
    OnLButtonDown(nFlags, point);
    // The current row is tested as well, because OnCurRowChanged ran in between and may have
    // changed it.
    if (RowFromPoint(point.y) >= 0 && m_nCurRow >= 0)
    {
        OnRowActivated(point);
    }
}

void CGrid::OnRButtonDown(UINT nFlags, CPoint point)
{
    const int nRow = RowFromPoint(point.y);
    // Selects the row under the pointer first, so the menu applies to it. On the header or on
    // empty space the menu call is made with the current row unchanged.
    if (nRow >= 0 && nRow != m_nCurRow)
    {
        OnLButtonDown(nFlags, point);
    }
    OnContextMenu(point);
}

void CGrid::OnMouseMove(UINT, CPoint point)
{
    static const HCURSOR s_hArrow = ::LoadCursorW(nullptr, IDC_ARROW);
    static const HCURSOR s_hSizeWE = ::LoadCursorW(nullptr, IDC_SIZEWE);
    if (m_bResizing && m_nResizeColumn >= 0 && m_nResizeColumn < GetColumnCount())
    {
        const int nOld = m_widths[m_nResizeColumn];
        const int nNew = nOld + (point.x - m_nResizeLastX);
        if (nNew < 0 || nNew > kMaxColumnWidth)
        {
            // Clamped: the pointer must come back past the clamp point
            // before the width follows it again.
            const int nClamped = nNew < 0 ? 0 : kMaxColumnWidth;
            // Width 30, last x 200 and the pointer at 150 would give -20: the width becomes 0 and
            // the last x 170. At 160 it stays 0, and at 175 it is 5.
            m_nResizeLastX += nClamped - nOld;
            m_widths[m_nResizeColumn] = nClamped;
        }
        else
        {
            m_widths[m_nResizeColumn] = nNew;
            m_nResizeLastX = point.x;
        }
        UpdateScrollBars(true);
        Invalidate();
        return;
    }
    if (m_bResizeEnabled)
    {
        // The size cursor shows exactly where a press would start a drag, as OnLButtonDown makes
        // the same two tests.
        const bool bBorder = RowFromPoint(point.y) == -2 && ColumnBorderFromPoint(point.x) != -1;
        const HCURSOR hWanted = bBorder ? s_hSizeWE : s_hArrow;
        if (::GetCursor() != hWanted)
        {
            ::SetCursor(hWanted);
        }
    }
    // Asks for one leave message per visit; OnMouseLeave clears the flag, so the next visit asks
    // again. The repaint is needed because hovering switches to the active colours.
    if (!m_bHover)
    {
        m_bHover = true;
        TrackMouseLeave(m_hWnd);
        PlayUISound(L"Hoover", 0, kSoundIntervalMs);
        Invalidate();
    }
}

void CGrid::OnMouseLeave()
{
    m_bHover = false;
    Invalidate();
}

BOOL CGrid::OnMouseWheel(UINT nFlags, short zDelta, CPoint)
{
    // Shift turns the wheel sideways, but only while the horizontal bar is visible; otherwise the
    // wheel goes to the vertical bar.
    const bool bHorizontal = (nFlags & MK_SHIFT) != 0 && m_pHBar->GetSafeHwnd() != nullptr &&
                             m_pHBar->IsWindowVisible();
    CSScrollBar* pBar = bHorizontal ? m_pHBar : m_pVBar;
    if (pBar->GetSafeHwnd() != nullptr)
    {
        pBar->OnMouseWheel(nFlags, zDelta);
    }
    return TRUE;
}

LRESULT CGrid::OnScrollBarScrolled(WPARAM, LPARAM)
{
    // Rows, header and lines all depend on the bar positions, so the whole grid is repainted for
    // each scroll step.
    Invalidate();
    return 0;
}

void CGrid::OnSetFocus(CWnd*)
{
    Invalidate();
}

void CGrid::OnKillFocus(CWnd*)
{
    Invalidate();
}

void CGrid::OnSize(UINT nType, int cx, int cy)
{
    // A minimised or empty window has no usable area; skipping it keeps the bars' ranges and
    // positions for when the window is shown again.
    if (nType == SIZE_MINIMIZED || nType == SIZE_MAXHIDE || cx == 0 || cy == 0)
    {
        return;
    }
    UpdateScrollBars(true);
}

// ---- painting -----------------------------------------------------------------------

BOOL CGrid::OnEraseBkgnd(CDC*)
{
    // Erasing is reported as done, since OnPaint fills the background itself into a buffer; a
    // separate erase would flicker.
    return TRUE;
}

void CGrid::OnPaint()
{
    m_pVBar->BeginOwnerPaint();
    m_pHBar->BeginOwnerPaint();
    {
        // The inner block ends the life of the buffered DC before EndOwnerPaint is called on the
        // bars.
        CBufferedPaintDC dc(this, true, &m_backBuffer);
        RECT client = {};
        GetClientRect(&client);
        if (m_pSkin != nullptr)
        {
            const bool bActive = HasFocus();
            dc.SelectObject(m_pSkin->GetNormalFont());
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(m_pSkin->GetColor(SkinColorFont));
            const COLORREF crSelectedText = m_pSkin->GetColor(bActive ? SkinColorListCtlSelectionFont
                                                                      : SkinColorListCtlSelectionFontInactive);
            const RECT inner = m_pSkin->GetGridClientRect(&dc, client, bActive);
            const Layout layout = GetLayout();
            PaintHeader(&dc, layout, inner, bActive);
            PaintBackground(&dc, layout, inner);
            const int nSaved = dc.SaveDC();
            // Rows are drawn from HeaderHeight(), one pixel above data.top, so the clip area
            // starts a pixel higher. It also takes in one pixel towards each bar shown.
            RECT clip = layout.data;
            --clip.top;
            clip.right += layout.bVBar ? 1 : 0;
            clip.bottom += layout.bHBar ? 1 : 0;
            dc.IntersectClipRect(&clip);
            PaintGridLines(&dc, layout, inner, bActive);
            PaintRows(&dc, layout, crSelectedText);
            dc.RestoreDC(nSaved);
        }
    }
    m_pVBar->EndOwnerPaint();
    m_pHBar->EndOwnerPaint();
}

void CGrid::PaintHeader(CDC* pDC, const Layout& layout, const RECT& inner, bool bActive)
{
    const int s = Scale();
    const int h = HeaderHeight();
    RECT paint = {};
    pDC->GetClipBox(&paint);
    int x = layout.data.left - HPos();
    for (int i = 0; i < GetColumnCount(); ++i)
    {
        // The cell starts one pixel to the right of its column. The header scrolls sideways with
        // the columns but not up and down.
        const RECT cell = {x + 1, s, x + m_widths[i], s + h - 1};
        if (Intersects(cell, paint))
        {
            const int nSaved = pDC->SaveDC();
            pDC->IntersectClipRect(&cell);
            DrawHeaderCell(i, cell, pDC);
            pDC->RestoreDC(nSaved);
        }
        x += m_widths[i] + 1;
        if (m_bResizeEnabled)
        {
            // x - 1 is the gap pixel of the column just drawn: a column 50 wide at 2 moves x to
            // 53, and the separator goes to 52, in line with the grid line below.
            m_pSkin->DrawGridHeaderSeparator(pDC, inner, x - 1, bActive);
        }
    }
}

void CGrid::PaintBackground(CDC* pDC, const Layout& layout, const RECT& inner)
{
    const COLORREF crView = m_pSkin->GetColor(SkinColorViewBackground);
    auto fill = [pDC, crView](int l, int t, int r, int b)
    {
        // Strips that turn out empty or inverted are dropped here, so the calls below need no
        // checks of their own.
        if (l < r && t < b)
        {
            pDC->FillSolidRect(l, t, r - l, b - t, crView);
        }
    };
    const RECT& d = layout.data;
    const int nTop = d.top - 1;
    // The 1 taken off in GetLayout is added back: with nTop 20 and three rows of 18, the content
    // height 53 gives a bottom of 74, less the scroll position.
    const int nRowsBottom = nTop + (layout.nContentHeight > 0 ? layout.nContentHeight + 1 : 0) - VPos();
    // The 1-pixel gap after the last column belongs to the background.
    const int nColumnsRight = d.left - HPos() + std::max(0, layout.nContentWidth - 1);
    // Below the last row and right of the last column, within the data area.
    fill(d.left, std::max(nTop, nRowsBottom), d.right, d.bottom);
    fill(std::max(static_cast<int>(d.left), nColumnsRight), nTop, d.right, d.bottom);
    // Strips between the data area and the frame, the bars and their corner.
    fill(d.right, nTop, inner.right, inner.bottom);
    fill(inner.left, d.bottom, inner.right, inner.bottom);
    if (HPos() < 4)
    {
        fill(inner.left, nTop, d.left, inner.bottom);
    }
}

void CGrid::PaintGridLines(CDC* pDC, const Layout& layout, const RECT& inner, bool bActive)
{
    const COLORREF crLine = m_pSkin->GetColor(bActive ? SkinColorTreeOutline : SkinColorTreeOutlineInactive);
    const COLORREF crDragged =
        m_pSkin->GetColor(bActive ? SkinColorTreeOutlineHighlighted : SkinColorTreeOutlineInactiveHighlighted);
    int x = layout.data.left - HPos();
    // A line is drawn in the gap after each column except the last. The caller's clip area keeps
    // the lines out of the header.
    for (int i = 0; i + 1 < GetColumnCount(); ++i)
    {
        x += m_widths[i];
        const bool bDragged = m_bResizing && i == m_nResizeColumn;
        pDC->FillSolidRect(x, inner.top, 1, inner.bottom - inner.top, bDragged ? crDragged : crLine);
        ++x;
    }
}

void CGrid::PaintRows(CDC* pDC, const Layout& layout, COLORREF crSelectedText)
{
    const int nVPos = VPos();
    const int nDataHeight = layout.data.bottom - layout.data.top;
    if (m_nCurRow >= 0)
    {
        const int y = HeaderHeight() + RowTop(m_nCurRow) - nVPos;
        const RECT row = {layout.data.left - HPos(), y, layout.data.left - HPos() + layout.nContentWidth,
                          y + GetRowHeight(m_nCurRow)};
        // The selection bar is drawn once across all columns, before the cells; PaintRow then
        // leaves the cells of this row unfilled so that the bar shows through.
        pDC->FillSolidRect(&row, m_pSkin->GetColor(SkinColorViewBackground));
        m_pSkin->DrawSelectionBar(pDC, row, HasFocus(), false);
    }
    OnBeforeDrawRows();
    int nFirst = 0;
    int nEnd = m_nRowCount;
    if (!m_bVariableRowHeights)
    {
        nFirst = std::max(0, nVPos / RowStep());
        // The 2 extra rows cover those cut off at the top and bottom. Scroll position 25, rows of
        // 18 and a height of 100 give first row 1 and end 5 + 1 + 2 = 8, so rows 1 to 7 are drawn.
        nEnd = std::min(m_nRowCount, nDataHeight / RowStep() + nFirst + 2);
    }
    int nTop = RowTop(nFirst);
    for (int nRow = nFirst; nRow < nEnd; ++nRow)
    {
        const int h = GetRowHeight(nRow);
        // With differing heights the loop starts at row 0, so rows wholly above the view are
        // stepped over here.
        if (nTop + h > nVPos)
        {
            PaintRow(pDC, layout, nRow, HeaderHeight() + nTop - nVPos, h, crSelectedText);
        }
        nTop += h;
        // Rows from here on lie below the data area.
        if (m_bVariableRowHeights && nTop - nVPos > nDataHeight)
        {
            break;
        }
    }
}

void CGrid::PaintRow(CDC* pDC, const Layout& layout, int nRow, int y, int h, COLORREF crSelectedText)
{
    int nMarginTop = 0, nMarginBottom = 0, nMarginLeft = 0, nMarginRight = 0;
    m_pSkin->GetSelectionBarMargins(&nMarginTop, &nMarginBottom, &nMarginLeft, &nMarginRight);
    const COLORREF crView = m_pSkin->GetColor(SkinColorViewBackground);
    const COLORREF crText = nRow == m_nCurRow ? crSelectedText : m_pSkin->GetColor(SkinColorFont);
    int x = layout.data.left - HPos();
    const int nColumns = GetColumnCount();
    for (int i = 0; i < nColumns; ++i)
    {
        const RECT cell = {x, y, x + m_widths[i], y + h};
        x += m_widths[i] + 1;
        if (!Intersects(cell, layout.data))
        {
            continue;
        }
        // RestoreDC undoes the clipping, the text colour and whatever DrawCell selects, so one
        // cell can't affect the next.
        const int nSaved = pDC->SaveDC();
        pDC->IntersectClipRect(&cell);
        if (nRow != m_nCurRow)
        {
            pDC->FillSolidRect(&cell, crView);
        }
        pDC->SetTextColor(crText);
        // The selection bar's side margins apply only at the outer ends of the row, while its top
        // and bottom margins apply to each cell.
        const RECT inset = {cell.left + (i == 0 ? nMarginLeft : 0), cell.top + nMarginTop,
                            cell.right - (i == nColumns - 1 ? nMarginRight : 0), cell.bottom - nMarginBottom};
        DrawCell(i, nRow, inset, pDC);
        pDC->RestoreDC(nSaved);
    }
}

// ---- helpers of the lists -----------------------------------------------------------

void CGrid::SendSelectionChanged()
{
    // CGrid's own row handling doesn't send this message; a list that wants it sent calls this,
    // for example from its OnCurRowChanged.
    CWnd* pNotify = GetNotifyWindow();
    if (pNotify != nullptr)
    {
        pNotify->SendMessage(UWM_SELECTION_CHANGED, reinterpret_cast<WPARAM>(this), 0);
    }
}

COLORREF CGrid::FadedTextColor(int nRow, COLORREF crText)
{
    CColor color(crText);
    // Mixes with the background the row is drawn on, so faded text also suits the selection,
    // active or not.
    color.BlendTo(GetRowBkColor(nRow, HasFocus()), 70);
    return color;
}

void CGrid::DrawCentredText(CDC* pDC, const CString& strText, const RECT& rect)
{
    // A copy, as DrawText takes a rectangle it may write to.
    RECT r = rect;
    const UINT nFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS |
                         (IsMirroredLayout(false) ? DT_RTLREADING : 0);
    pDC->DrawText(strText, strText.GetLength(), &r, nFormat);
}

int CGrid::MaxTextWidth(std::initializer_list<const CString*> texts)
{
    CDC& dc = MeasureDC();
    CFont* pOld = m_pSkin != nullptr ? dc.SelectObject(m_pSkin->GetNormalFont()) : nullptr;
    // An empty list gives 0. The result is the bare text width, so the caller adds its own
    // margins; the pointers must not be null.
    int nWidth = 0;
    for (const CString* pText : texts)
    {
        SIZE size = {};
        ::GetTextExtentPoint32W(dc.GetSafeHdc(), *pText, pText->GetLength(), &size);
        nWidth = std::max(nWidth, static_cast<int>(size.cx));
    }
    if (pOld != nullptr)
    {
        dc.SelectObject(pOld);
    }
    return nWidth;
}

void CGrid::DrawRowText(CDC* pDC, const CString& strText, const RECT& rect)
{
    RECT r = rect;
    // Two pixels keep left-aligned text off the grid line. In a right-to-left layout the text is
    // aligned to the right edge.
    r.left += 2;
    const UINT nFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER |
                         (IsMirroredLayout(false) ? DT_RIGHT | DT_RTLREADING : 0);
    pDC->DrawText(strText, strText.GetLength(), &r, nFormat);
}

void CGrid::RebuildRowTips(CSToolTips& tips, const CString* pTexts, int nCount)
{
    tips.Hide();
    tips.RemoveAllTools();
    for (int i = 0; i < nCount; ++i)
    {
        // The row index serves as the tool's id, so the tips have to be rebuilt when rows are
        // added, removed or reordered. pTexts must hold nCount strings.
        tips.SetToolText(pTexts[i], i);
    }
}

CString CGrid::LanguageText(CLanguage* pLanguage, LPCWSTR pszKey)
{
    // Without a language module the key itself is shown.
    return pLanguage != nullptr ? CString(pLanguage->GetString(pszKey)) : CString(pszKey);
}

bool CGrid::IsToggleKey(UINT nVirtKey)
{
    // Alt+Space is left to Windows, which opens the window menu with it.
    return nVirtKey == VK_SPACE && !IsKeyDown(VK_MENU);
}

int CGrid::PrepareColumns(int nCount)
{
    if (GetColumnCount() != nCount)
    {
        // Redrawing is off here because the caller is about to set the widths.
        SetColumnCount(nCount, false);
    }
    // One pixel per column goes to the gaps: a data area 400 wide with 3 columns leaves 397 to
    // share out. Too little room gives -1 at the lowest.
    return std::max(-1, GetFreeWidth(nCount));
}

void CGrid::RestoreCurRow(int nOldRow)
{
    if (nOldRow >= 0)
    {
        // After a refill with fewer rows the last row is taken: old row 8 with 4 rows gives row 3,
        // and with no rows it gives -1. A negative old row changes nothing.
        SetCurRow(std::min(nOldRow, m_nRowCount - 1));
    }
}

void CGrid::SetCurRowQuietly(int nRow)
{
    // No scrolling, callback or repaint, so the caller sees to these. A row out of range clears
    // the current row here, whereas SetCurRow ignores one past the end.
    m_nCurRow = nRow >= 0 && nRow < m_nRowCount ? nRow : -1;
}
