/*
 * Sets up and tears down the outline control, works out its geometry and answers window messages
 * and node events. RecalcLayout is the centre: from skin, banner and row count it derives the row
 * height, the rows area and the scroll range, which hit testing, GetRowTop and EnsureRowVisible
 * then read, so it has to run again when one of those inputs changes. Node events only mark the
 * rows as stale and ask for a repaint. An open rename field is ended when it loses focus, on
 * Enter, or when the control is destroyed.
 */
#include "TreeCtl.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SScrollBar.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CDC.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeDropTarget.h"
#include "Shared/outline/TreeNodeEvent.h"
#include "Shared/outline/TreeRenameEdit.h"
#include "Shared/outline/TreeWalk.h"
#include "Shared/themes/Skin.h"

#include <algorithm>

namespace
{
const wchar_t kClassName[] = L"QmTreeCtl";

// The memory DC that measures text, made once for the life of the process.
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

int TextHeightOf(CFont* pFont)
{
    CDC& dc = MeasureDC();
    CFont* pOld = dc.SelectObject(pFont);
    SIZE size = {};
    ::GetTextExtentPoint32W(dc.GetSafeHdc(), L"A", 1, &size);
    // The DC is shared and outlives every skin font, so the font must not stay selected; GDI
    // cannot properly delete a font that is selected into a DC.
    dc.SelectObject(pOld);
    return size.cy;
}
} // namespace

IMPLEMENT_DYNAMIC(CTreeCtl, CWnd)

BEGIN_MESSAGE_MAP(CTreeCtl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEWHEEL()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_MESSAGE(UWM_SCROLLBAR_SCROLLED, OnScrollBarScrolled)
    ON_MESSAGE(UWM_EDIT_KILLFOCUS, OnEditKillFocus)
    ON_MESSAGE(UWM_EDIT_ENTER, OnEditEnter)
END_MESSAGE_MAP()

CTreeCtl::CTreeCtl(CTreeFolderNode* pRoot, bool bShowRoot, CLanguage* pLanguage, bool bUseEditFont)
    : m_pRoot(pRoot), m_bShowRoot(bShowRoot), m_pLanguage(pLanguage), m_bUseEditFont(bUseEditFont),
      m_bBannerEnabled(false), m_bMultiSelectEnabled(false), m_bDragEnabled(false), m_nSpareCode(kNone),
      m_nCurrentRow(-1),
      m_nFilterMode(0), m_nHistoryCursor(0), m_bNeedsRebuild(false), m_bHover(false), m_nRowHeight(1),
      m_bannerRect{}, m_bannerTextRect{}, m_rowsArea{}, m_nBannerOffset(0), m_pRenameEdit(nullptr),
      m_nRenameRow(-1), m_bDragArmed(false), m_bButtonDown(false), m_bDropMarker(false),
      m_bDropExternal(false), m_nDropIndex(-1), m_nDropRow(-1), m_bScrollUpTimer(false), m_bScrollDownTimer(false),
      m_bDraggedDefaultFolder(false), m_pDropTarget(nullptr), m_pScrollBar(new CSScrollBar(CSScrollBar::Vertical, CSScrollBar::RangeLastUnitVisible)),
      m_pSkin(CSkin::GetSkin()), m_bCreatedByCreate(false)
{
    // A missing or unloaded language is only logged; construction goes on.
    if (m_pLanguage == nullptr)
    {
        LogAssertion(L"Language pointer is null [Tree]", L"TreeCtl", __LINE__);
    }
    else if (!m_pLanguage->IsLoaded())
    {
        LogAssertion(L"Language is not loaded [Tree]", L"TreeCtl", __LINE__);
    }
    // A root with a password is not opened here. The 0 is the filter mode the control starts in.
    if (m_pRoot != nullptr && !m_pRoot->HasPassword(nullptr))
    {
        m_pRoot->SetExpandedFlag(0, true);
    }
}

CTreeCtl::~CTreeCtl()
{
    // The rename ends first, while the rows, the scroll bar and the window still exist.
    if (m_pRenameEdit != nullptr)
    {
        EndRename(false, false);
    }
    StopTimer(kScrollUpTimer);
    StopTimer(kScrollDownTimer);
    if (m_pScrollBar->GetSafeHwnd() != nullptr)
    {
        m_pScrollBar->DestroyWindow();
    }
    delete m_pScrollBar;
    if (m_hWnd != nullptr)
    {
        DestroyWindow();
    }
    // Deleted after the window is gone, because the target was registered for that window.
    delete m_pDropTarget;
}

BOOL CTreeCtl::Create(CWnd* pParent)
{
    // Set before the window is made: PreSubclassWindow tests it and then leaves the scroll bar to
    // this method, which would otherwise be created twice.
    m_bCreatedByCreate = true;
    // Without CS_DBLCLKS Windows would send no double-click messages to the control.
    CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (!CWnd::Create(kClassName, L"Tree Control", dwStyle, RECT{}, pParent, kControlId))
    {
        return FALSE;
    }
    // Without the registration the tree still works; it takes no drops.
    m_pDropTarget = new CTreeDropTarget(this);
    m_pDropTarget->RegisterTree();
    // The bar comes before the first rows, since RecalcLayout and EnsureRowVisible skip scrolling
    // while it has no window.
    CreateScrollBar();
    RebuildRows(true, true);
    Subscribe(APPEVT_ITEM_CHANGED);
    Subscribe(APPEVT_ITEM_DELETED);
    return TRUE;
}

// For a window that Create did not make, this adds the clipping styles and the scroll bar. It
// builds no rows, registers no drop target and subscribes to no events.
void CTreeCtl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    if (m_bCreatedByCreate)
    {
        return;
    }
    ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    CreateScrollBar();
}

void CTreeCtl::CreateScrollBar()
{
    m_pScrollBar->Create(this, kScrollBarId, false);
}

BOOL CTreeCtl::PreTranslateMessage(MSG* pMsg)
{
    // F10 also arrives as WM_SYSKEYDOWN, so a system key counts only while Alt is really down,
    // which GetKeyState reports as a negative value.
    const bool bKey = pMsg->message == WM_KEYDOWN || (pMsg->message == WM_SYSKEYDOWN && ::GetKeyState(VK_MENU) < 0);
    // Keys meant for child windows, such as the rename field, are offered to OnKeyDown first too;
    // a key it uses never reaches the child.
    if (bKey && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    {
        if (OnKeyDown(static_cast<UINT>(pMsg->wParam)))
        {
            return TRUE;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// ---- defaults of the virtual operations ----------------------------------------------

void CTreeCtl::OnFilterModeChanged()
{
}

bool CTreeCtl::OnIconClicked(int, int, CPoint, bool)
{
    return false;
}

bool CTreeCtl::DeleteSelection(bool, bool, bool)
{
    return false;
}

bool CTreeCtl::OnDropFiles(HDROP, CPoint)
{
    return false;
}

bool CTreeCtl::OnDropFileName(HGLOBAL, CPoint)
{
    return false;
}

void CTreeCtl::OnStartDrag(const CTreeNodeArray&)
{
}

// Icon 4 is a note, 2 a folder without children, 1 an expanded folder and 0 a collapsed one.
// Expansion is asked for the current filter mode, so the same folder may show differently in
// another mode.
int CTreeCtl::GetNodeIcon(CTreeNode* pNode)
{
    if (!pNode->IsFolder())
    {
        return 4;
    }
    CTreeFolderNode* pFolder = static_cast<CTreeFolderNode*>(pNode);
    if (pFolder->GetChildren().GetSize() == 0)
    {
        return 2;
    }
    return pFolder->IsExpanded(m_nFilterMode) ? 1 : 0;
}

CWnd* CTreeCtl::GetNotifyWindow() const
{
    CWnd* pOwner = GetOwner();
    return pOwner != nullptr ? pOwner : GetParent();
}

void CTreeCtl::EnableBanner(bool bEnable, const CString& strText)
{
    m_bBannerEnabled = bEnable;
    m_strBanner = strText;
    // The banner takes its height from the rows area, so the layout follows at once. It takes room
    // only in filter mode 1; in other modes the text is just kept.
    RecalcLayout();
}

// ---- application events --------------------------------------------------------------

bool CTreeCtl::OnAppEvent(const CAppEvent& event)
{
    try
    {
        if (event.m_nCode != APPEVT_ITEM_CHANGED && event.m_nCode != APPEVT_ITEM_DELETED)
        {
            return false;
        }
        const TreeNodeEventData data = GetTreeNodeEventData(event);
        // Events of nodes that have no row here are ignored.
        if (RowOfNode(data.m_pNode) < 0)
        {
            return false;
        }
        // A change to the node being renamed is skipped, as is a change whose kind has neither bit
        // 1 nor bit 4: kind 2 is ignored, kind 6 passes because 6 & 5 is 4. Deletions are not
        // filtered this way.
        if (event.m_nCode == APPEVT_ITEM_CHANGED &&
            (data.m_id == m_renamingId || (data.m_nChangeKind & (1 | 4)) == 0))
        {
            return false;
        }
        // The rows are not rebuilt inside the event; the flag records that they are out of date.
        m_bNeedsRebuild = true;
        if (m_hWnd != nullptr)
        {
            Invalidate();
        }
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// ---- layout --------------------------------------------------------------------------

int CTreeCtl::Scale() const
{
    return m_pSkin != nullptr ? std::max(1, m_pSkin->GetScale()) : 1;
}

int CTreeCtl::TreeIconWidth() const
{
    return m_pSkin != nullptr ? m_pSkin->GetTreeIconSize().cx : 16;
}

int CTreeCtl::TreeIconHeight() const
{
    return m_pSkin != nullptr ? m_pSkin->GetTreeIconSize().cy : 16;
}

void CTreeCtl::RecalcLayout()
{
    const int s = Scale();
    int nHeight = TreeIconHeight();
    int nBarTop = 0, nBarBottom = 0;
    if (m_pSkin != nullptr)
    {
        nHeight = std::max(nHeight, TextHeightOf(m_pSkin->GetNormalFont()));
        if (m_bUseEditFont)
        {
            nHeight = std::max(nHeight, TextHeightOf(m_pSkin->GetEditFont()));
        }
        m_pSkin->GetSelectionBarMargins(&nBarTop, &nBarBottom, nullptr, nullptr);
    }
    // At least 1, because RowAtY divides by the row height. It is set even before there is a
    // window.
    m_nRowHeight = std::max(1, nHeight + nBarTop + nBarBottom);
    if (m_hWnd == nullptr)
    {
        return;
    }
    RECT client = {};
    GetClientRect(&client);
    const int nBorder = m_pSkin != nullptr ? m_pSkin->GetPieces().innerBorder.width * s : 0;
    const bool bMirrored = IsMirroredLayout(false);
    m_bannerRect = RECT{};
    m_bannerTextRect = RECT{};
    m_nBannerOffset = 0;
    if (m_nFilterMode == 1 && m_bBannerEnabled && m_pSkin != nullptr)
    {
        int l = 0, r = 0, t = 0, b = 0;
        m_pSkin->GetHintTextMargins(&l, &r, &t, &b);
        m_bannerRect = RECT{client.left + nBorder + 1, client.top + nBorder, client.right - nBorder - 1, 0};
        RECT text = {m_bannerRect.left + l, m_bannerRect.top + t, m_bannerRect.right - r, 0};
        CDC& dc = MeasureDC();
        CFont* pOld = dc.SelectObject(m_pSkin->GetNormalFont());
        RECT measure = text;
        // DT_CALCRECT with word breaks keeps to the given width and extends the bottom. Only the
        // resulting height is used, since the call may also change the width.
        measure.bottom = measure.top + 1;
        const UINT nFormat = DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT | (bMirrored ? DT_RIGHT | DT_RTLREADING : 0);
        dc.DrawText(m_strBanner, m_strBanner.GetLength(), &measure, nFormat);
        dc.SelectObject(pOld);
        text.bottom = text.top + (measure.bottom - measure.top);
        m_bannerTextRect = text;
        m_bannerRect.bottom = text.bottom + b;
        m_nBannerOffset = m_bannerRect.bottom - m_bannerRect.top + 3;
    }
    m_rowsArea = RECT{client.left + nBorder + (bMirrored ? 0 : s), client.top + m_nBannerOffset + nBorder,
                      client.right - nBorder - (bMirrored ? s : 0), client.bottom - nBorder};
    const INT64 nContent = static_cast<INT64>(m_rows.size()) * m_nRowHeight;
    // Content that fits exactly needs no bar. The height compared is that of the rows area.
    const bool bBar = client.bottom - client.top - m_nBannerOffset - 2 * nBorder < nContent;
    if (m_pScrollBar->GetSafeHwnd() == nullptr)
    {
        return;
    }
    if (!bBar)
    {
        m_pScrollBar->ShowWindow(SW_HIDE);
        // The range is emptied as well, so no old scroll position is left when the bar comes back.
        m_pScrollBar->SetScrollInfo(1, m_nRowHeight, 0, 0, 0);
        return;
    }
    const int w = (m_pSkin != nullptr ? m_pSkin->GetScrollBarWidth() : 16) * s;
    // With a client width of 300, scale 1 and a bar width of 16, the bar spans 282 to 298 and the
    // rows end at 281. Mirrored layouts put the bar on the left and move the left edge of the rows
    // instead.
    RECT bar = {client.right - 2 * s - w, client.top + 2 * s + m_nBannerOffset, client.right - 2 * s,
                client.bottom - 2 * s};
    if (bMirrored)
    {
        bar.left = client.left + 2 * s;
        bar.right = bar.left + w;
        m_rowsArea.left = bar.right + 1;
    }
    else
    {
        m_rowsArea.right = bar.left - 1;
    }
    m_pScrollBar->MoveWindow(bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, FALSE);
    const INT64 nPage = std::max<INT64>(1, m_rowsArea.bottom - m_rowsArea.top);
    const INT64 nMax = nContent - 1;
    // The old position is kept unless the content or page size no longer allows it. With 20 rows
    // of 18 pixels and a page of 200, nMax is 359 and the last position is 359 - 200 + 1 = 160,
    // which puts the last row at the bottom edge.
    const INT64 nPos = std::clamp<INT64>(m_pScrollBar->GetPos(), 0, std::max<INT64>(0, nMax - nPage + 1));
    m_pScrollBar->SetScrollInfo(nPage, m_nRowHeight, 0, nMax, nPos);
    if (!m_pScrollBar->IsWindowVisible())
    {
        m_pScrollBar->ShowWindow(SW_SHOW);
    }
}

int CTreeCtl::GetScrollPos() const
{
    // A hidden bar means that everything fits, so the rows start at offset 0.
    if (m_pScrollBar->GetSafeHwnd() == nullptr || !m_pScrollBar->IsWindowVisible())
    {
        return 0;
    }
    return static_cast<int>(m_pScrollBar->GetPos());
}

// Scrolls by the least amount that brings the current row into view: a row above the page goes to
// its top edge, one below to its bottom edge. Row 12 at 18 pixels starts at 216; with position 0
// and a page of 200 the new position is 216 + 18 - 200 = 34.
void CTreeCtl::EnsureRowVisible(bool bInvalidate)
{
    if (m_pScrollBar->GetSafeHwnd() == nullptr || !m_pScrollBar->IsWindowVisible() || m_nCurrentRow < 0)
    {
        return;
    }
    INT64 nPage = 0, nLine = 0, nMin = 0, nMax = 0, nPos = 0;
    m_pScrollBar->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
    const INT64 nTop = static_cast<INT64>(m_nCurrentRow) * m_nRowHeight;
    INT64 nNew = nPos;
    if (nTop < nPos)
    {
        nNew = nTop;
    }
    else if (nTop + m_nRowHeight > nPos + nPage)
    {
        nNew = nTop + m_nRowHeight - nPage;
    }
    if (nNew != nPos)
    {
        m_pScrollBar->SetPos(nNew, 0);
    }
    if (bInvalidate && m_hWnd != nullptr)
    {
        Invalidate();
    }
}

int CTreeCtl::GetRowTop(int nRow) const
{
    return nRow * m_nRowHeight + m_rowsArea.top - GetScrollPos();
}

int CTreeCtl::RowAtY(int y, bool bClamp) const
{
    const int nRows = GetRowCount();
    const int nOffset = y + GetScrollPos() - m_rowsArea.top;
    // Negative offsets are caught before dividing, because integer division rounds towards zero:
    // -5 / 18 is 0 and would wrongly hit row 0.
    int nRow = nOffset >= 0 ? nOffset / m_nRowHeight : -1;
    if (nRow >= 0 && nRow < nRows)
    {
        return nRow;
    }
    // Clamping picks the first or last row, but an empty tree still gives -1.
    if (!bClamp || nRows == 0)
    {
        return -1;
    }
    return nRow < 0 ? 0 : nRows - 1;
}

int CTreeCtl::LevelAtX(int x) const
{
    // Each level is 14 pixels wide times the scale, counted from the right edge when mirrored. At
    // scale 1, a distance of 30 gives 30 / 14 + 1 = 3, or 4 with the root hidden, as the displayed
    // levels then begin one deeper.
    const int nCell = 14 * Scale();
    const int nDistance = IsMirroredLayout(false) ? m_rowsArea.right - x : x - m_rowsArea.left;
    if (nDistance <= 0)
    {
        return 1;
    }
    return nDistance / nCell + 1 + (m_bShowRoot ? 0 : 1);
}

// ---- window messages -----------------------------------------------------------------

BOOL CTreeCtl::OnEraseBkgnd(CDC*)
{
    // Claims the erase as done, so the background is not wiped before each paint, which would
    // flicker.
    return TRUE;
}

void CTreeCtl::OnSetFocus(CWnd*)
{
    Invalidate();
    CWnd* pParent = GetParent();
    if (pParent != nullptr)
    {
        pParent->SendMessage(UWM_CHILD_FOCUS, reinterpret_cast<WPARAM>(this), 0);
    }
}

void CTreeCtl::OnKillFocus(CWnd*)
{
    Invalidate();
}

BOOL CTreeCtl::OnMouseWheel(UINT nFlags, short zDelta, CPoint)
{
    if (m_pScrollBar->GetSafeHwnd() != nullptr)
    {
        m_pScrollBar->OnMouseWheel(nFlags, zDelta);
    }
    // Reported as handled even when there is no bar to scroll.
    return TRUE;
}

void CTreeCtl::OnSize(UINT nType, int, int)
{
    // A minimized window has no useful client size, so the layout and scroll position stay as they
    // were.
    if (nType == SIZE_MINIMIZED || nType == SIZE_MAXHIDE)
    {
        return;
    }
    RecalcLayout();
    // Runs after RecalcLayout because it reads the page size set there; a row that was visible may
    // have fallen below a smaller page.
    EnsureRowVisible(false);
}

void CTreeCtl::OnTimer(UINT_PTR nIDEvent)
{
    OnAutoScrollTimer(nIDEvent);
}

LRESULT CTreeCtl::OnScrollBarScrolled(WPARAM, LPARAM)
{
    // RDW_UPDATENOW paints before returning, so the rows keep up with the bar while it is dragged.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return 0;
}

// Only the open field's messages count: an Enter posted by a field that was
// closed meanwhile must not end the next rename.
LRESULT CTreeCtl::OnEditKillFocus(WPARAM wParam, LPARAM)
{
    if (m_pRenameEdit != nullptr && reinterpret_cast<HWND>(wParam) == m_pRenameEdit->GetHwnd())
    {
        // The tree does not take the focus here, because the user has already moved it elsewhere;
        // after Enter it does.
        EndRename(false, false);
    }
    return 0;
}

LRESULT CTreeCtl::OnEditEnter(WPARAM wParam, LPARAM)
{
    if (m_pRenameEdit != nullptr && reinterpret_cast<HWND>(wParam) == m_pRenameEdit->GetHwnd())
    {
        EndRename(false, true);
    }
    return 1;
}
