/*
 * Holds what layouts share: the cell list with its parent links, the process-wide list of live
 * layouts, and the movement of the keyboard focus through nested layouts. A layout enters the live
 * list when constructed and leaves it when destroyed, and the lookups by control or owner walk
 * that list. RememberFocus records a path of children upwards, which RestoreFocus later follows
 * back down. MoveFocus searches inside one layout and hands over to the parent when it runs out of
 * cells.
 */
#include "Shared/controls/UILayoutBase.h"

#include "Shared/controls/LayoutFocusHook.h"
#include "Shared/core/IndexedPtrList.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CWnd.h"

IMPLEMENT_DYNAMIC(CUILayoutBase, CObject)

namespace
{
// A local static is built on first use, which happens within the first layout's constructor. It
// therefore exists before any layout is complete and outlives layouts that are static objects
// themselves.
CIndexedPtrList& LiveLayouts()
{
    static CIndexedPtrList s_layouts;
    return s_layouts;
}

// Sets the focus to a window cell; true when the focus moved to it.
bool TakeFocus(CObject* pTarget)
{
    if (pTarget == nullptr || !pTarget->IsKindOf(RUNTIME_CLASS(CWnd)))
    {
        return false;
    }
    const HWND hTarget = static_cast<CWnd*>(pTarget)->GetSafeHwnd();
    // A control that already has the focus counts as not moved, so MoveFocus returns false when
    // wrapping leads back to the only focusable control.
    if (::GetFocus() == hTarget)
    {
        return false;
    }
    ::SetFocus(hTarget);
    // The focus is asked again because the window may refuse it or a focus handler may pass it on.
    return ::GetFocus() == hTarget;
}

CObject* ParentObjectOf(const CObject* pControl)
{
    if (pControl == nullptr || !pControl->IsKindOf(RUNTIME_CLASS(CWnd)))
    {
        return nullptr;
    }
    const HWND hWnd = static_cast<const CWnd*>(pControl)->GetSafeHwnd();
    if (!::IsWindow(hWnd))
    {
        return nullptr;
    }
    // GA_PARENT yields the parent and not the owner window, so the search does not leave a popup
    // for the window that owns it.
    return CWnd::FromHandlePermanent(::GetAncestor(hWnd, GA_PARENT));
}
} // namespace

CUILayoutBase::CUILayoutBase()
    : m_rect{}, m_nSpacing(0), m_nTopMargin(0), m_nBottomMargin(0), m_nLeftMargin(0), m_nRightMargin(0),
      m_bVisibleOnly(false), m_bMirrorable(true), m_pParent(nullptr), m_pOwner(nullptr), m_pLastFocused(nullptr)
{
    LiveLayouts().AddHead(this);
}

CUILayoutBase::~CUILayoutBase()
{
    CIndexedPtrList& live = LiveLayouts();
    // Leaving the list comes before ForgetRelatives, so that its walk does not meet this
    // half-destroyed layout.
    live.RemoveNode(live.Find(this));
    ForgetRelatives();
    if (live.GetCount() == 0)
    {
        RemoveLayoutFocusHook();
    }
}

// Layouts are deleted with their window in any order: no other layout keeps
// a pointer to this one.
void CUILayoutBase::ForgetRelatives()
{
    for (int n = 0; CUILayoutBase* pLayout = GetLiveAt(n); ++n)
    {
        if (pLayout->m_pParent == this)
        {
            pLayout->m_pParent = nullptr;
        }
        // Clears the cells and the last focused pointer that refer to this layout; child layouts
        // stay alive without a parent.
        pLayout->RemoveControl(this);
    }
}

void CUILayoutBase::AddCell(const CLayoutCell& cell)
{
    m_cells.Add(cell);
    if (CUILayoutBase* pChild = cell.GetLayout())
    {
        pChild->m_pParent = this;
    }
}

void CUILayoutBase::AddSpacer(int nAlign)
{
    AddCell(CLayoutCell(nullptr, nAlign, false, LayoutSizeNatural, LayoutSizeNatural));
}

void CUILayoutBase::RemoveControl(CObject* pControl)
{
    // Spacers are cells with a null control, so a null argument would otherwise remove them all.
    if (pControl == nullptr)
    {
        return;
    }
    // Runs from the end because RemoveAt moves the later cells down; going forwards would skip the
    // neighbour of a removed cell.
    for (INT_PTR n = m_cells.GetSize() - 1; n >= 0; --n)
    {
        if (m_cells[n].m_pControl == pControl)
        {
            m_cells.RemoveAt(n);
        }
    }
    if (m_pLastFocused == pControl)
    {
        m_pLastFocused = nullptr;
    }
}

void CUILayoutBase::RemoveEmptyCells()
{
    for (INT_PTR n = m_cells.GetSize() - 1; n >= 0; --n)
    {
        // This takes out the cells made by AddSpacer as well.
        if (m_cells[n].m_pControl == nullptr)
        {
            m_cells.RemoveAt(n);
        }
    }
}

void CUILayoutBase::RemoveAll()
{
    m_cells.RemoveAll();
    m_pLastFocused = nullptr;
}

CWnd* CUILayoutBase::GetDefaultControl() const
{
    return nullptr;
}

void CUILayoutBase::SetSpacing(int nSpacing, int nMargin, bool bVisibleOnly)
{
    SetSpacingAndMargins(nSpacing, nMargin, nMargin, nMargin, nMargin, bVisibleOnly);
}

void CUILayoutBase::SetSpacingAndMargins(int nSpacing, int nTop, int nBottom, int nLeft, int nRight, bool bVisibleOnly)
{
    // Only stores the values; they take effect with the next Measure and Arrange.
    m_nSpacing = nSpacing;
    m_nTopMargin = nTop;
    m_nBottomMargin = nBottom;
    m_nLeftMargin = nLeft;
    m_nRightMargin = nRight;
    m_bVisibleOnly = bVisibleOnly;
}

int CUILayoutBase::IndexOf(const CObject* pControl) const
{
    for (INT_PTR n = 0; n < m_cells.GetSize(); ++n)
    {
        if (m_cells[n].m_pControl == pControl)
        {
            return static_cast<int>(n);
        }
    }
    return -1;
}

void CUILayoutBase::SetVisible(bool bShow, bool bRecursive)
{
    for (INT_PTR n = 0; n < m_cells.GetSize(); ++n)
    {
        m_cells[n].SetVisible(bShow, bRecursive);
    }
    if (m_pParent != nullptr)
    {
        // Goes one level up only: the parent's cell for this layout is changed, not its other
        // cells or the parent's own cell further up.
        const int nOwn = m_pParent->IndexOf(this);
        if (nOwn >= 0)
        {
            m_pParent->m_cells[nOwn].SetVisible(bShow, false);
        }
    }
}

bool CUILayoutBase::HasVisibleCell() const
{
    for (INT_PTR n = 0; n < m_cells.GetSize(); ++n)
    {
        if (m_cells[n].IsVisible())
        {
            return true;
        }
    }
    return false;
}

void CUILayoutBase::SetCellWidthValue(CObject* pControl, double dValue)
{
    const int n = IndexOf(pControl);
    if (n >= 0)
    {
        m_cells[n].m_dWidthValue = dValue;
    }
}

bool CUILayoutBase::IsMirrored() const
{
    return m_bMirrorable && IsMirroredLayout(false);
}

bool CUILayoutBase::IsCounted(const CLayoutCell& cell) const
{
    return !cell.IsExcluded() && (!m_bVisibleOnly || cell.IsVisible());
}

void CUILayoutBase::Attach(CWnd* pOwner)
{
    // With an owner and no parent the layout counts as root, which lets Tab wrap in MoveFocus.
    m_pOwner = pOwner;
    InstallLayoutFocusHook();
}

CObject* CUILayoutBase::FindFocusableFrom(int nStart, bool bBackwards) const
{
    const int nStep = bBackwards ? -1 : 1;
    // A start outside the cells is allowed and finds nothing: going back from cell 0 starts at -1
    // and ends at once.
    for (int n = nStart; n >= 0 && n < GetCellCount(); n += nStep)
    {
        const CLayoutCell& cell = m_cells[n];
        if (!cell.IsTabStop())
        {
            continue;
        }
        if (const CUILayoutBase* pNested = cell.GetLayout())
        {
            // A nested layout is entered at its near end, the last control when going backwards.
            // If it has nothing focusable, the search goes on with the next cell.
            if (CObject* pFound = pNested->FindEdge(bBackwards))
            {
                return pFound;
            }
        }
        else if (IsFocusableControl(cell.m_pControl))
        {
            return cell.m_pControl;
        }
    }
    return nullptr;
}

CObject* CUILayoutBase::FindEdge(bool bLast) const
{
    return FindFocusableFrom(bLast ? GetCellCount() - 1 : 0, bLast);
}

bool CUILayoutBase::FocusEdge(bool bLast)
{
    return TakeFocus(FindEdge(bLast));
}

bool CUILayoutBase::MoveFocus(CObject* pFrom, bool bBackwards, bool bArrows)
{
    const int nFrom = pFrom != nullptr ? IndexOf(pFrom) : -1;
    if (nFrom < 0)
    {
        return false;
    }
    CObject* pTarget = FindFocusableFrom(nFrom + (bBackwards ? -1 : 1), bBackwards);
    if (pTarget == nullptr && !bArrows && m_pParent != nullptr)
    {
        // The parent looks for this layout as one of its own cells and continues behind it, so Tab
        // on the last control of a nested layout reaches the parent's next cell.
        return m_pParent->MoveFocus(this, bBackwards, false);
    }
    if (pTarget == nullptr && (bArrows || IsRoot()))
    {
        // Wrapping forwards lands on the first control, backwards on the last.
        pTarget = FindEdge(bBackwards);
    }
    return TakeFocus(pTarget);
}

bool CUILayoutBase::RestoreFocus()
{
    // The remembered pointer is looked up among the cells before it is used, so one that is no
    // longer a cell is not dereferenced.
    const int nLast = m_pLastFocused != nullptr ? IndexOf(m_pLastFocused) : -1;
    if (nLast >= 0)
    {
        if (CUILayoutBase* pNested = m_cells[nLast].GetLayout())
        {
            if (pNested->RestoreFocus())
            {
                return true;
            }
        }
        else if (IsFocusableControl(m_pLastFocused))
        {
            // Returns true even when TakeFocus reports no move, for instance because the control
            // already has the focus.
            TakeFocus(m_pLastFocused);
            return true;
        }
    }
    CObject* pFirst = FindEdge(false);
    TakeFocus(pFirst);
    return pFirst != nullptr;
}

CUILayoutBase* CUILayoutBase::FindLayoutExact(const CObject* pControl, bool bIsOwner)
{
    if (pControl == nullptr)
    {
        return nullptr;
    }
    for (int n = 0; CUILayoutBase* pLayout = GetLiveAt(n); ++n)
    {
        if (bIsOwner ? pLayout->m_pOwner == pControl : pLayout->IndexOf(pControl) >= 0)
        {
            return pLayout;
        }
    }
    return nullptr;
}

CUILayoutBase* CUILayoutBase::FindLayoutOf(CObject* pControl, bool bIsOwner, CObject** ppMatched)
{
    CUILayoutBase* pLayout = FindLayoutExact(pControl, bIsOwner);
    if (pLayout == nullptr)
    {
        // Tries one level up only. This covers controls built from several windows, such as the
        // edit inside a combo box whose cell holds the combo box.
        pControl = ParentObjectOf(pControl);
        pLayout = FindLayoutExact(pControl, bIsOwner);
    }
    if (ppMatched != nullptr)
    {
        *ppMatched = pLayout != nullptr ? pControl : nullptr;
    }
    return pLayout;
}

void CUILayoutBase::RememberFocus(CObject* pControl)
{
    CObject* pChild = pControl;
    for (CUILayoutBase* pLayout = FindLayoutExact(pControl, false); pLayout != nullptr; pLayout = pLayout->m_pParent)
    {
        // Stopping before the assignment keeps the earlier remembered child, so a visit to the
        // default control does not replace the place RestoreFocus returns to.
        if (pLayout->GetDefaultControl() == pChild)
        {
            return;
        }
        // For a control in nested layout N inside root R, N records the control and R records N.
        pLayout->m_pLastFocused = pChild;
        pChild = pLayout;
    }
}

int CUILayoutBase::GetLiveCount()
{
    return LiveLayouts().GetCount();
}

CUILayoutBase* CUILayoutBase::GetLiveAt(int nIndex)
{
    return static_cast<CUILayoutBase*>(LiveLayouts().GetAt(nIndex));
}
