/*
 * Shows wrapped text in a box of limited height and scrolls it with a child scroll bar. A size
 * change runs ArrangeBar, which measures the text, decides whether the bar is needed and gives it
 * its range. OnPaint then shifts the text up by the bar's position, which is kept in the bar
 * alone. The wheel and the bar's own notification therefore only have to cause a repaint.
 */
#include "ScrollingText.h"

#include "Shared/controls/ControlPaint.h"
#include "Shared/controls/LayoutControlClasses.h"
#include "Shared/controls/LayoutMeasureRules.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SScrollBar.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/SkinText.h"

#include <algorithm>

namespace
{
const int kBarId = 1;
// Measuring and drawing share these flags, so the line breaks that set the scroll range match the
// painted ones.
const UINT kTextFormat = DT_WORDBREAK | DT_NOPREFIX;
} // namespace

IMPLEMENT_DYNAMIC(CScrollingText, CStaticText)

BEGIN_MESSAGE_MAP(CScrollingText, CStaticText)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_MOUSEWHEEL()
ON_MESSAGE(UWM_SCROLLBAR_SCROLLED, OnScrollBarScrolled)
END_MESSAGE_MAP()

CScrollingText::CScrollingText()
    : m_pBar(new CSScrollBar(CSScrollBar::Vertical, CSScrollBar::RangeLastUnitVisible)), m_nMaxHeight(0),
      m_nContentHeight(0), m_nTextWidth(0)
{
    // The function-local static runs the registration once, at the first construction; the comma
    // expression only supplies a value to store.
    static const bool s_registered =
        (CLayoutControlClasses::Register({RUNTIME_CLASS(CScrollingText), kLayoutRankStaticText, false,
                                          &MeasureWrappedText<CScrollingText, &CScrollingText::GetTextSize>, false}),
         true);
    (void)s_registered;
}

CScrollingText::~CScrollingText()
{
    delete m_pBar;
}

BOOL CScrollingText::Create(const CString& strText, CWnd* pParent)
{
    if (!CStaticText::Create(strText, pParent))
    {
        return FALSE;
    }
    // OnPaint fills the whole client area, so without this style it would paint over the bar.
    ModifyStyle(0, WS_CLIPCHILDREN);
    return m_pBar->Create(this, kBarId, false);
}

// Thickness of the bar plus a gap of 2 pixels times the skin's scale: a 12 pixel bar at scale 2
// takes 16. Without a skin the scale counts as 1.
int CScrollingText::BarSpace() const
{
    const CSkin* pSkin = GetSkinPtr();
    return CSScrollBar::GetThickness() + (pSkin != nullptr ? pSkin->GetScale() : 1) * 2;
}

// With a maximum of 200, a text 300 wide and 350 high is reported as 200 high and 300 plus
// BarSpace() wide.
SIZE CScrollingText::GetTextSize(int nMaxWidth)
{
    SIZE size = CStaticText::GetTextSize(nMaxWidth);
    if (m_nMaxHeight > 0 && size.cy > m_nMaxHeight)
    {
        size.cy = m_nMaxHeight;
        size.cx += BarSpace();
    }
    return size;
}

int CScrollingText::GetLineHeight() const
{
    return std::max(1, static_cast<int>(MeasureText(L"A", DT_SINGLELINE | DT_NOPREFIX, 0).cy));
}

// The bar's visible style, set by ArrangeBar, is the only record of the scrolling state; painting
// and the wheel both ask here.
bool CScrollingText::IsScrollable() const
{
    // The style, not IsWindowVisible: the box may not be shown yet.
    return m_pBar->GetSafeHwnd() != nullptr && (m_pBar->GetStyle() & WS_VISIBLE) != 0;
}

void CScrollingText::OnSize(UINT, int, int)
{
    ArrangeBar();
}

// The text wraps in the whole width when it fits the height, else in the
// width left beside the bar.
void CScrollingText::ArrangeBar()
{
    RECT client = {};
    GetClientRect(&client);
    const CString strText = GetWindowText();
    const int nHeight = client.bottom - client.top;
    m_nTextWidth = std::max(1, static_cast<int>(client.right - client.left));
    m_nContentHeight = MeasureText(strText, kTextFormat, m_nTextWidth).cy;
    const bool bScroll = m_nMaxHeight > 0 && m_nContentHeight > nHeight && nHeight > 0;
    if (!bScroll)
    {
        m_pBar->ShowWindow(SW_HIDE);
        // Position 0 makes a later return to scrolling start at the top, since the position is
        // read back from the bar below.
        m_pBar->SetScrollInfo(nHeight, 1, 0, 0, 0);
        Invalidate(FALSE);
        return;
    }
    // The narrower width can wrap into more lines, so the height is measured again before the
    // range is set.
    m_nTextWidth = std::max(1, static_cast<int>(client.right - client.left) - BarSpace());
    m_nContentHeight = MeasureText(strText, kTextFormat, m_nTextWidth).cy;
    const int nThickness = CSScrollBar::GetThickness();
    const int nLeft = IsMirroredLayout(false) ? client.left : client.right - nThickness;
    m_pBar->MoveWindow(nLeft, client.top, nThickness, nHeight, FALSE);
    const int nLine = GetLineHeight();
    // The range counts pixel rows from 0 to nMax inclusive. Content of 500 in a window of 200
    // gives nMax 499 and a last position of 300, so an old position of 350 is clamped to 300.
    const INT64 nMax = m_nContentHeight - 1;
    m_pBar->SetScrollInfo(nHeight, nLine, 0, nMax, std::clamp<INT64>(m_pBar->GetPos(), 0, nMax - nHeight + 1));
    m_pBar->ShowWindow(SW_SHOW);
    Invalidate(FALSE);
}

void CScrollingText::OnPaint()
{
    CBufferedPaintDC dc(this, true, &m_scrollBuffer);
    RECT client;
    GetClientRect(&client);
    const CSkin* pSkin = GetSkinPtr();
    if (pSkin == nullptr)
    {
        return;
    }
    FillSolid(dc.GetSafeHdc(), client, pSkin->GetColor(SkinColorWindowBackground));
    const bool bMirrored = IsMirroredLayout(false);
    const int nPos = IsScrollable() ? static_cast<int>(m_pBar->GetPos()) : 0;
    RECT text = client;
    // At position 120, content of 500 in a window of 200 is drawn from -120 to 380, which leaves
    // rows 120 to 319 in view.
    text.top -= nPos;
    text.bottom = text.top + std::max(m_nContentHeight, static_cast<int>(client.bottom - client.top));
    // Keeps the text off the bar's side, in the same width that ArrangeBar measured.
    if (IsScrollable())
    {
        (bMirrored ? text.left : text.right) += bMirrored ? BarSpace() : -BarSpace();
    }
    DrawSkinText(dc.GetSafeHdc(), GetTextFont(), GetTextColor(), GetWindowText(), text,
                 WithMirroredFlags(kTextFormat, true));
}

void CScrollingText::ScrollByWheel(short zDelta)
{
    if (IsScrollable() && m_pBar->OnMouseWheel(0, zDelta) != 0)
    {
        Invalidate(FALSE);
    }
}

// Reports the wheel as handled even when nothing can scroll.
BOOL CScrollingText::OnMouseWheel(UINT, short zDelta, CPoint)
{
    ScrollByWheel(zDelta);
    return TRUE;
}

LRESULT CScrollingText::OnScrollBarScrolled(WPARAM, LPARAM)
{
    Invalidate(FALSE);
    return 0;
}
