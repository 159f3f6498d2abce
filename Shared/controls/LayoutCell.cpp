/*
 * Works out the size of one layout entry and puts it in place. GetSize measures the control when a
 * mode calls for it: MeasureNatural asks the nested layout, the registered measure procedure or
 * the skin, MeasureControl applies the minimums, and SizeByMode settles each dimension. SetRect
 * later moves the window or arranges the nested layout, which repeats the process for its own
 * cells. The control's runtime class decides between the window path and the layout path.
 */
#include "Shared/controls/LayoutCell.h"

#include "Shared/controls/LayoutControlClasses.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayoutBase.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/Skin.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CLayoutCell, CObject)

namespace
{
// With natural size 80, value 100 and 300 available, fill gives 300 and natural gives 100. With
// only 50 available fill still gives 100, so a cell can exceed its space. Pixel values lose their
// fraction, but percent uses the full double: 33.5 percent of 200 is 67.
int SizeByMode(int nMode, double dValue, int nNatural, int nAvailable)
{
    const int nValue = static_cast<int>(dValue);
    switch (nMode)
    {
    case LayoutSizeFill:
        return std::max({nNatural, nValue, nAvailable});
    case LayoutSizeNatural:
        return std::max(nNatural, nValue);
    case LayoutSizeFixed:
        return nValue;
    case LayoutSizePercent:
        return static_cast<int>(std::floor(nAvailable / 100.0 * dValue));
    default:
        return nNatural;
    }
}

bool IsNaturalOrFill(int nMode)
{
    return nMode == LayoutSizeFill || nMode == LayoutSizeNatural;
}

// A distance of 6 at scale 2 makes a spacer 12 by 12; without a skin it takes no room.
SIZE SpacerSize()
{
    const CSkin* pSkin = CSkin::GetSkin();
    const int n = pSkin != nullptr ? pSkin->GetDistBetweenControls() * pSkin->GetScale() : 0;
    return SIZE{n, n};
}
} // namespace

CLayoutCell::CLayoutCell()
    : m_pControl(nullptr), m_bTabStop(false), m_bVisible(true), m_bExcluded(false), m_bGapAfter(true),
      m_nAlign(LayoutAlignTop), m_nWidthMode(LayoutSizeNatural), m_dWidthValue(0), m_nHeightMode(LayoutSizeNatural),
      m_dHeightValue(0), m_rect{}
{
}

CLayoutCell::CLayoutCell(CObject* pControl, int nAlign, bool bTabStop, int nWidthMode, int nHeightMode,
                         double dWidthValue, double dHeightValue, bool bGapAfter)
    : m_pControl(pControl), m_bTabStop(bTabStop), m_bVisible(true), m_bExcluded(false), m_bGapAfter(bGapAfter),
      m_nAlign(nAlign), m_nWidthMode(nWidthMode), m_dWidthValue(dWidthValue), m_nHeightMode(nHeightMode),
      m_dHeightValue(dHeightValue), m_rect{}
{
}

CLayoutCell::~CLayoutCell() = default;

CWnd* CLayoutCell::GetWindow() const
{
    // The runtime class test comes before the cast, so spacers and nested layouts give null
    // instead of a wrong pointer.
    return m_pControl != nullptr && m_pControl->IsKindOf(RUNTIME_CLASS(CWnd)) ? static_cast<CWnd*>(m_pControl)
                                                                              : nullptr;
}

CUILayoutBase* CLayoutCell::GetLayout() const
{
    return m_pControl != nullptr && m_pControl->IsKindOf(RUNTIME_CLASS(CUILayoutBase))
               ? static_cast<CUILayoutBase*>(m_pControl)
               : nullptr;
}

SIZE CLayoutCell::MeasureNatural(SIZE sizeAvailable) const
{
    if (m_pControl == nullptr)
    {
        return SpacerSize();
    }
    if (CUILayoutBase* pLayout = GetLayout())
    {
        const SIZE values = {static_cast<LONG>(m_dWidthValue), static_cast<LONG>(m_dHeightValue)};
        // Only the exact grid class, not a subclass, gets the available space. With values 100 by
        // 0 and 300 by 200 available, a grid measures in 300 by 200 and any other layout in 100 by
        // 0.
        if (pLayout->GetRuntimeClass() == RUNTIME_CLASS(CUIGridLayout))
        {
            return pLayout->Measure(SIZE{std::max(values.cx, sizeAvailable.cx), std::max(values.cy, sizeAvailable.cy)});
        }
        return pLayout->Measure(values);
    }
    const LayoutControlClass* pClass = CLayoutControlClasses::Find(m_pControl);
    if (pClass != nullptr && pClass->m_pfnMeasure != nullptr)
    {
        return pClass->m_pfnMeasure(m_pControl, *this, sizeAvailable);
    }
    // A control with no registered class, or one registered without a measure, counts the
    // available size as its natural size.
    return sizeAvailable;
}

SIZE CLayoutCell::MeasureControl(SIZE sizeAvailable) const
{
    SIZE size = MeasureNatural(sizeAvailable);
    size.cx = std::max(static_cast<LONG>(m_dWidthValue), size.cx);
    size.cy = std::max(static_cast<LONG>(m_dHeightValue), size.cy);
    if (m_nWidthMode == LayoutSizeFill)
    {
        size.cx = std::max(sizeAvailable.cx, size.cx);
    }
    if (m_nHeightMode == LayoutSizeFill)
    {
        size.cy = std::max(sizeAvailable.cy, size.cy);
    }
    return size;
}

SIZE CLayoutCell::GetSize(SIZE sizeAvailable) const
{
    SIZE natural = {0, 0};
    // Two fixed or percent dimensions need no measuring.
    if (IsNaturalOrFill(m_nWidthMode) || IsNaturalOrFill(m_nHeightMode))
    {
        // One natural or fill dimension is enough to measure both; SizeByMode ignores the measured
        // part of a fixed or percent one.
        natural = MeasureControl(sizeAvailable);
    }
    return SIZE{SizeByMode(m_nWidthMode, m_dWidthValue, natural.cx, sizeAvailable.cx),
                SizeByMode(m_nHeightMode, m_dHeightValue, natural.cy, sizeAvailable.cy)};
}

bool CLayoutCell::IsStretchy() const
{
    if (m_nWidthMode == LayoutSizeFill || m_nWidthMode == LayoutSizePercent || m_nHeightMode == LayoutSizeFill ||
        m_nHeightMode == LayoutSizePercent)
    {
        return true;
    }
    // Only a natural height can follow text that wraps into more lines, so a fixed height ends the
    // test here.
    if (m_nHeightMode != LayoutSizeNatural)
    {
        return false;
    }
    // Find accepts the null control of a spacer and returns null for it.
    const LayoutControlClass* pClass = CLayoutControlClasses::Find(m_pControl);
    return pClass != nullptr && pClass->m_nRank == kLayoutRankStaticText;
}

bool CLayoutCell::IsTabStop() const
{
    if (!m_bTabStop)
    {
        return false;
    }
    const CWnd* pWnd = GetWindow();
    // For a nested layout or spacer the flag alone decides, as there is no window to ask.
    return pWnd == nullptr || (pWnd->IsWindowEnabled() && pWnd->IsWindowVisible());
}

bool CLayoutCell::IsVisible() const
{
    const CWnd* pWnd = GetWindow();
    if (pWnd != nullptr && ::IsWindow(pWnd->GetSafeHwnd()))
    {
        // This reads the window's own style bit, which stays set while a parent is hidden, so
        // cells count as visible before their dialog is shown. It also picks up windows shown or
        // hidden without SetVisible.
        m_bVisible = (pWnd->GetStyle() & WS_VISIBLE) != 0;
    }
    return m_bVisible;
}

void CLayoutCell::SetVisible(bool bShow, bool bRecursive)
{
    // While the window does not exist, only this flag changes. Once it does, IsVisible overwrites
    // the flag with the window's style.
    m_bVisible = bShow;
    if (CWnd* pWnd = GetWindow())
    {
        if (::IsWindow(pWnd->GetSafeHwnd()))
        {
            pWnd->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
        }
    }
    else if (CUILayoutBase* pLayout = GetLayout(); pLayout != nullptr && bRecursive)
    {
        pLayout->SetVisible(bShow, true);
    }
}

void CLayoutCell::SetRect(const RECT& rect)
{
    m_rect = rect;
    if (CWnd* pWnd = GetWindow())
    {
        if (::IsWindow(pWnd->GetSafeHwnd()))
        {
            // The rectangle is in the parent's client coordinates. The move itself does not
            // repaint; the call after it marks the window and its children for erasing and
            // painting when their paint messages arrive.
            pWnd->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
            ::RedrawWindow(pWnd->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
    }
    else if (CUILayoutBase* pLayout = GetLayout())
    {
        pLayout->Arrange(rect);
    }
}

bool IsFocusableControl(const CObject* pControl)
{
    if (pControl == nullptr || !pControl->IsKindOf(RUNTIME_CLASS(CWnd)))
    {
        return false;
    }
    const HWND hWnd = static_cast<const CWnd*>(pControl)->GetSafeHwnd();
    // IsWindow comes first to reject an object whose window is not created or already gone.
    // IsWindowVisible also fails while a parent is hidden, unlike CLayoutCell::IsVisible.
    return ::IsWindow(hWnd) && ::IsWindowVisible(hWnd) && ::IsWindowEnabled(hWnd);
}
