// CFolderViewList: mouse, keyboard and card resizing.
#include "app/mainwnd/FolderViewList.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SScrollBar.h"
#include "Shared/controls/TrackMouseLeave.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/outline/TreeNode.h"
#include "Shared/themes/ScreenMetrics.h"
#include "app/core/Prefs.h"

#include <algorithm>

namespace
{
// The resize arithmetic takes a card plus this gap as one step: 204 across for a card 200 wide.
const int kGap = 4;

// Host key actions the view handles.
enum KeyAction
{
    // These values are compared directly with what the connector's TranslateKey returns, so they
    // must stay equal to the host's numbers.
    kActionCut = 2,
    kActionCopy = 3,
    kActionPaste = 4,
    kActionDelete = 9,
    kActionSelectAll = 17,
    kActionContextMenu = 48,
    kActionNewNote = 56,
    kActionNewFolder = 57,
    kActionRename = 58
};

// GetKeyState is negative while the key is down. It reflects the keyboard as of the message being
// handled, not the physical state at this instant.
bool IsKeyDown(int vk)
{
    return ::GetKeyState(vk) < 0;
}

int TranslateKey(UINT nVirtKey)
{
    CAppConnector* pConnector = GetAppConnector();
    if (pConnector == nullptr)
    {
        // Zero matches none of the actions above, so without a connector OnKeyDown still handles
        // its fixed keys.
        return 0;
    }
    const int nWin = IsKeyDown(VK_LWIN) || IsKeyDown(VK_RWIN) ? 1 : 0;
    return pConnector->TranslateKey(nVirtKey, IsKeyDown(VK_CONTROL) ? 1 : 0, IsKeyDown(VK_SHIFT) ? 1 : 0,
                                    IsKeyDown(VK_MENU) ? 1 : 0, nWin);
}

bool NoModifiers()
{
    return !IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_SHIFT) && !IsKeyDown(VK_MENU) && !IsKeyDown(VK_LWIN) &&
           !IsKeyDown(VK_RWIN);
}

LPCWSTR CursorOfZone(int nZone)
{
    switch (nZone)
    {
    case CFolderViewList::kResizeWidth:
        return IDC_SIZEWE;
    case CFolderViewList::kResizeHeight:
        return IDC_SIZENS;
    case CFolderViewList::kResizeBoth:
        return IDC_SIZENWSE;
    default:
        return IDC_ARROW;
    }
}
} // namespace

// ---- focus ---------------------------------------------------------------------------

void CFolderViewList::OnSetFocus(CWnd*)
{
    // With the panel shown, the focus is passed on into it, since there are no cards to move
    // among. The parent is told in both cases.
    if (m_bPanelShown && m_pPanel != nullptr)
    {
        m_pPanel->FocusEdge(false);
    }
    else
    {
        Invalidate();
    }
    CWnd* pParent = GetParent();
    if (pParent != nullptr)
    {
        pParent->SendMessage(UWM_CHILD_FOCUS, reinterpret_cast<WPARAM>(this), 0);
    }
}

void CFolderViewList::OnKillFocus(CWnd*)
{
    Invalidate();
}

// ---- mouse ---------------------------------------------------------------------------

void CFolderViewList::OnMouseMove(UINT, CPoint point)
{
    try
    {
        // The flag makes the leave request and the repaint happen once per entry; OnMouseLeave
        // clears it so that the next move asks again.
        if (!m_bHover)
        {
            m_bHover = true;
            TrackMouseLeave(m_hWnd);
            Invalidate();
        }
        if (m_nResizeState != kResizeNone)
        {
            TrackResize(point);
        }
    }
    catch (...)
    {
    }
}

void CFolderViewList::OnMouseLeave()
{
    m_bHover = false;
    Invalidate();
}

BOOL CFolderViewList::OnSetCursor(CWnd*, UINT nHitTest, UINT)
{
    if (nHitTest != HTCLIENT)
    {
        return FALSE;
    }
    // During a drag the running state decides the cursor, so its shape stays the same when the
    // pointer slides off the gap onto a card.
    int nZone = m_nResizeState;
    if (nZone == kResizeNone)
    {
        POINT point = {};
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        nZone = ResizeZoneAt(CPoint(point.x, point.y));
    }
    ::SetCursor(::LoadCursorW(nullptr, CursorOfZone(nZone)));
    return TRUE;
}

void CFolderViewList::OnLButtonDown(UINT nFlags, CPoint point)
{
    try
    {
        HandleButtonDown(nFlags, point);
    }
    catch (...)
    {
    }
}

// Shared by left, right and double clicks. The gaps are tested first, so a press that starts a
// resize leaves the selection alone.
void CFolderViewList::HandleButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    const int nZone = ResizeZoneAt(point);
    if (nZone != kResizeNone)
    {
        StartResize(nZone, point);
        return;
    }
    const bool bCtrl = (nFlags & MK_CONTROL) != 0;
    const bool bShift = (nFlags & MK_SHIFT) != 0;
    const int c = CardAt(point);
    // A plain or Shift press on the current card changes nothing, so a multi-selection survives a
    // right click on it. A plain press beside the cards gives -1 and clears both the set and the
    // current card.
    if (c != m_nCurrentCard || bCtrl)
    {
        int nNew = c;
        if (bCtrl && bShift)
        {
            AddRange(m_nCurrentCard, c);
        }
        else if (bCtrl)
        {
            // The current card counts as selected even when it is not in the set, so it is added
            // before the current card moves. With card 2 current and an empty set, Ctrl and a
            // click on 5 give {2, 5}.
            if (m_nCurrentCard >= 0)
            {
                m_selectedCards.insert(m_nCurrentCard);
            }
            if (c >= 0 && m_selectedCards.count(c) != 0)
            {
                m_selectedCards.erase(c);
                // The current card must go too, or GetSelectedNodes would still return the card
                // just taken out. Another Ctrl click on 5 leaves {2} and no current card.
                nNew = -1;
            }
            else if (c >= 0)
            {
                m_selectedCards.insert(c);
            }
        }
        else if (bShift)
        {
            AddRange(m_nCurrentCard, c);
        }
        else
        {
            m_selectedCards.clear();
        }
        SetCurrentCard(nNew, true);
        EnsureCardVisible(m_nCurrentCard);
    }
}

void CFolderViewList::OnLButtonUp(UINT, CPoint)
{
    if (m_nResizeState != kResizeNone)
    {
        // Reset before the capture is released, because ReleaseCapture calls back into
        // OnCaptureChanged at once.
        m_nResizeState = kResizeNone;
        if (::GetCapture() == m_hWnd)
        {
            ::ReleaseCapture();
        }
    }
}

// Also ends a drag when another window takes the capture. The cards keep the size they had
// reached.
void CFolderViewList::OnCaptureChanged(CWnd*)
{
    m_nResizeState = kResizeNone;
}

void CFolderViewList::OnRButtonDown(UINT nFlags, CPoint point)
{
    try
    {
        // The selection is updated before the menu is built, because ShowContextMenu picks its
        // kind and enabled items from it.
        HandleButtonDown(nFlags, point);
        if (m_nResizeState != kResizeNone)
        {
            return;
        }
        ShowContextMenu(point);
    }
    catch (...)
    {
    }
}

void CFolderViewList::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    try
    {
        // A double click replaces the second button press message, so the selection step has to
        // run here as well before the card is opened.
        HandleButtonDown(nFlags, point);
        if (m_nResizeState == kResizeNone)
        {
            OpenCurrent();
        }
    }
    catch (...)
    {
    }
}

BOOL CFolderViewList::OnMouseWheel(UINT nFlags, short zDelta, CPoint point)
{
    if (IsScrollBarShown())
    {
        // Wheel messages carry screen coordinates, so the point is passed on unconverted. The
        // scroll bar does the scrolling.
        m_pScrollBar->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(nFlags, static_cast<WORD>(zDelta)),
                                  MAKELPARAM(point.x, point.y));
        Invalidate();
    }
    return TRUE;
}

// ---- resizing ------------------------------------------------------------------------

void CFolderViewList::StartResize(int nState, CPoint point)
{
    m_nResizeState = nState;
    m_pressPoint = point;
    m_nPressWidth = m_nCardWidth;
    m_nPressHeight = m_nCardHeight;
    m_nPressScroll = GetScrollPos();
    // Columns left of the press point and rows above it: the movement is
    // shared among them.
    const int x = static_cast<int>(IsMirroredLayout(false) ? m_contentRect.right - point.x : point.x - m_contentRect.left);
    // Half a card is added so that a press near a gap counts the columns before it. With 200 wide
    // cards, x = 405 gives (405 + 100) / 204 = 2. The lower bound of 1 avoids a division by zero
    // later.
    m_nResizeColumns = std::max(1, (x + m_nCardWidth / 2) / (m_nCardWidth + kGap));
    m_nResizeRows = std::max(1, (static_cast<int>(point.y) + GetScrollPos() + m_nCardHeight / 2) / (m_nCardHeight + kGap));
    SetCapture();
}

// Spreads the movement over the cards before the pointer so the gap follows it: 30 pixels at the
// second gap widen each of the two columns by 15.
void CFolderViewList::TrackResize(CPoint point)
{
    int nDx = point.x - m_pressPoint.x;
    if (IsMirroredLayout(false))
    {
        nDx = -nDx;
    }
    const int nDy = point.y - m_pressPoint.y;
    int nWidth = m_nCardWidth;
    int nHeight = m_nCardHeight;
    if (m_nResizeState == kResizeWidth || m_nResizeState == kResizeBoth)
    {
        nWidth = std::clamp(m_nPressWidth + nDx / m_nResizeColumns, ScaleX(50), ScaleX(400));
    }
    if (m_nResizeState == kResizeHeight || m_nResizeState == kResizeBoth)
    {
        nHeight = std::clamp(m_nPressHeight + nDy / m_nResizeRows, ScaleY(60), ScaleY(500));
    }
    // Small moves can divide down to no change, and moves past the limits are clamped. Both skip
    // the layout and the repaint.
    if (nWidth == m_nCardWidth && nHeight == m_nCardHeight)
    {
        return;
    }
    const int nHeightChange = nHeight - m_nPressHeight;
    m_nCardWidth = nWidth;
    m_nCardHeight = nHeight;
    if (CPrefs* pPrefs = GetAppPrefs())
    {
        pPrefs->m_nFolderListCardWidth = static_cast<UINT>(m_nCardWidth);
        pPrefs->m_nFolderListCardHeight = static_cast<UINT>(m_nCardHeight);
    }
    RecalcLayout();
    if (nHeightChange != 0 && IsScrollBarShown())
    {
        // The cards above the view grew as well: keep the same cards in view.
        const int nRowsAbove = m_nPressScroll / std::max(1, m_nPressHeight + kGap);
        // Runs after RecalcLayout so that the position is clamped to the new range. With height
        // 220 and scroll 448, two rows of 224 are above; growing by 10 gives 468, which is two
        // rows of 234.
        m_pScrollBar->SetPos(m_pScrollBar->ClampPos(m_nPressScroll + nHeightChange * nRowsAbove), 0);
    }
    Invalidate();
    UpdateWindow();
}

// ---- keys ----------------------------------------------------------------------------

BOOL CFolderViewList::PreTranslateMessage(MSG* pMsg)
{
    // Only keys aimed at the view itself are taken; those for child windows such as the panel
    // buttons go to the base class, as do keys OnKeyDown does not use.
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd)
    {
        try
        {
            if (OnKeyDown(static_cast<UINT>(pMsg->wParam)))
            {
                return TRUE;
            }
        }
        catch (...)
        {
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

bool CFolderViewList::OnKeyDown(UINT nVirtKey)
{
    // The host's key table comes first, so a key mapped there to one of these actions wins over
    // the fixed keys below.
    switch (TranslateKey(nVirtKey))
    {
    case kActionCut:
        RunCommand(kCmdCut);
        return true;
    case kActionCopy:
        RunCommand(kCmdCopy);
        return true;
    case kActionPaste:
        RunCommand(kCmdPaste);
        return true;
    case kActionDelete:
        RunCommand(kCmdDelete);
        SetFocus();
        return true;
    case kActionSelectAll:
        SelectAll();
        return true;
    case kActionRename:
        RenameFolder();
        return true;
    case kActionNewNote:
        NewItem(kTreeKindNoteItem);
        return true;
    case kActionNewFolder:
        NewItem(kTreeKindFolderItem);
        return true;
    case kActionContextMenu:
    {
        // Without a current card the menu opens near the top left corner, otherwise in the middle
        // of the card.
        CPoint point(3, 3);
        if (m_nCurrentCard >= 0)
        {
            const RECT card = GetCardRect(m_nCurrentCard);
            point = CPoint((card.left + card.right) / 2, (card.top + card.bottom) / 2);
        }
        ShowContextMenu(point);
        return true;
    }
    default:
        break;
    }
    // The single letters work only without modifiers, so combinations such as Ctrl+N are not taken
    // for them.
    if ((nVirtKey == 'N' || nVirtKey == 'F') && NoModifiers())
    {
        NewItem(nVirtKey == 'N' ? kTreeKindNoteItem : kTreeKindFolderItem);
        return true;
    }
    if (nVirtKey == VK_RETURN)
    {
        OpenCurrent();
        return true;
    }
    if (nVirtKey == VK_ESCAPE)
    {
        // Escape works in two steps: the first press empties the set, and with an empty set it
        // asks the main window to focus the tree.
        if (m_selectedCards.empty())
        {
            CWnd* pTarget = GetNotifyWindow();
            if (pTarget != nullptr)
            {
                pTarget->PostMessage(UWM_FOCUS_TREE, reinterpret_cast<WPARAM>(this), 0);
            }
        }
        else
        {
            m_selectedCards.clear();
            Invalidate();
        }
        return true;
    }
    return MoveByKey(nVirtKey);
}

// Expects a valid current card and at least one card. Results stay within 0 and the last card; -1
// means the key does not move.
int CFolderViewList::TargetOfKey(UINT nVirtKey, int nCurrent) const
{
    const int nLast = GetCardCount() - 1;
    const int nColumns = std::max(1, m_nColumns);
    const bool bCtrl = IsKeyDown(VK_CONTROL);
    const bool bMirrored = IsMirroredLayout(false);
    switch (nVirtKey)
    {
    case VK_LEFT:
    case VK_RIGHT:
        // In a mirrored layout the next card lies to the left, so the two arrows swap.
        if ((nVirtKey == VK_RIGHT) != bMirrored)
        {
            return nCurrent + 1 > nLast ? nCurrent : nCurrent + 1;
        }
        return std::max(0, nCurrent - 1);
    case VK_UP:
        return std::max(0, nCurrent - nColumns);
    case VK_DOWN:
        return std::min(nLast, nCurrent + nColumns);
    case VK_PRIOR:
        // A page moves one row less than is visible, so one row stays in sight: with 3 columns and
        // 4 rows the step is 9 cards.
        return std::max(0, nCurrent - nColumns * std::max(1, m_nRowsPerPage - 1));
    case VK_NEXT:
        return std::min(nLast, nCurrent + nColumns * std::max(1, m_nRowsPerPage - 1));
    case VK_HOME:
        return bCtrl ? 0 : nCurrent - nCurrent % nColumns;
    case VK_END:
        // With 3 columns and card 4 current, Home goes to 3 and End to 5. In a short last row End
        // stops at the last card.
        return bCtrl ? nLast : std::min(nLast, nCurrent - nCurrent % nColumns + nColumns - 1);
    default:
        return -1;
    }
}

bool CFolderViewList::MoveByKey(UINT nVirtKey)
{
    const bool bMoveKey = nVirtKey == VK_LEFT || nVirtKey == VK_RIGHT || nVirtKey == VK_UP || nVirtKey == VK_DOWN ||
                          nVirtKey == VK_PRIOR || nVirtKey == VK_NEXT || nVirtKey == VK_HOME || nVirtKey == VK_END;
    // Alt combinations are left to the base class.
    if (!bMoveKey || IsKeyDown(VK_MENU))
    {
        return false;
    }
    if (GetCardCount() == 0)
    {
        return true;
    }
    const int nOld = m_nCurrentCard;
    // With no current card, the first move key goes to card 0, whichever key it is.
    const int nNew = nOld < 0 ? 0 : TargetOfKey(nVirtKey, nOld);
    // Moving without modifiers drops the set, and Shift adds the range passed over. Ctrl alone
    // moves the current card and keeps the set as it is.
    if (!IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_SHIFT))
    {
        m_selectedCards.clear();
    }
    else if (IsKeyDown(VK_SHIFT) && nOld >= 0)
    {
        AddRange(nOld, nNew);
    }
    SetCurrentCard(nNew, true);
    EnsureCardVisible(nNew);
    return true;
}

// Fills the set but does not move the current card. The owner is notified once, after the last
// card is in.
void CFolderViewList::SelectAll()
{
    for (int i = 0; i < GetCardCount(); ++i)
    {
        m_selectedCards.insert(i);
    }
    Invalidate();
    NotifySelectionChanged();
}
