/*
 * Runs a row of top-level menu items as a child window. Mouse, keyboard and focus handlers move
 * one shared index, m_nHotItem, and open menus through OpenItem or run commands through
 * RunItemCommand; OnPaint highlights the open menu's item or, failing that, the hot one. Item
 * rectangles are not kept up to date between uses, so hit testing, opening and painting each call
 * LayoutItems first. Opening a menu or sending a command can delete the bar, so code after such a
 * call must check a local copy of m_pAlive or leave the members alone.
 */
#include "MenuBar.h"

#include "Shared/controls/LayoutMeasureRules.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SMenu.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/DrawPrimitives.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CMenuBar, CWnd)

BEGIN_MESSAGE_MAP(CMenuBar, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_MESSAGE(UWM_MENU_NAVIGATE, OnMenuNavigate)
ON_MESSAGE(UWM_POPUP_CLOSED, OnPopupClosed)
END_MESSAGE_MAP()

namespace
{
const wchar_t kMenuBarClassName[] = L"QmMenuBar";

void RegisterWithLayout()
{
    // The static makes the registration happen once, with the first bar constructed. The comma
    // expression only gives the call a bool to store.
    static const bool s_registered =
        (CLayoutControlClasses::Register({RUNTIME_CLASS(CMenuBar), kLayoutRankBar, true, &MeasureBar<CMenuBar, &CMenuBar::GetHeight>, false}),
         true);
    (void)s_registered;
}
} // namespace

CMenuBar::CMenuBar(CWnd* pParent)
    : m_pOwner(pParent), m_bTracking(false), m_bPressed(false), m_nHotItem(-1),
      m_pAlive(std::make_shared<bool>(true))
{
    RegisterWithLayout();
    CWnd::RegisterClass(kMenuBarClassName, CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    const RECT rect = {0, 0, 0, 0};
    Create(kMenuBarClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, pParent, 0);
}

CMenuBar::~CMenuBar()
{
    *m_pAlive = false;
    // The flag above is cleared first, so an OpenItem or RunItemCommand still on the stack sees
    // through its copy that the bar is gone. The list is emptied before the window is destroyed,
    // so messages handled during DestroyWindow find no items rather than deleted ones.
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        delete m_items[i];
    }
    m_items.RemoveAll();
    if (m_hWnd != nullptr)
    {
        DestroyWindow();
    }
}

void CMenuBar::SetMenuOwner(CWnd* pOwner)
{
    m_pOwner = pOwner;
}

// ---- items ----

CSMenu* CMenuBar::AppendSubMenu(const CString& strText, int nId)
{
    CSMenu* pMenu = new CSMenu(nullptr, nullptr, this, false, false);
    CSMenuItem* pItem = new CSMenuItem(strText, nId, -1, true);
    pItem->m_pSubMenu = pMenu;
    m_items.Add(pItem);
    pMenu->CreatePopup(m_hWnd, m_pOwner);
    Invalidate(FALSE);
    return pMenu;
}

void CMenuBar::AppendItem(const CString& strText, int nId, bool bEnabled)
{
    m_items.Add(new CSMenuItem(strText, nId, -1, bEnabled));
    Invalidate(FALSE);
}

void CMenuBar::AppendSeparator()
{
    m_items.Add(new CSMenuItem());
    Invalidate(FALSE);
}

int CMenuBar::IndexOf(int nId) const
{
    return FindMenuItemIndex(m_items, nId);
}

CSMenu* CMenuBar::GetSubMenu(int nId)
{
    const int nIndex = IndexOf(nId);
    return nIndex >= 0 ? MenuOf(nIndex) : nullptr;
}

CSMenu* CMenuBar::MenuOf(int nIndex) const
{
    // Null for plain items and separators. The unchecked cast relies on AppendSubMenu, which
    // stores a CSMenu here; the index must be valid.
    return static_cast<CSMenu*>(m_items[nIndex]->m_pSubMenu);
}

void CMenuBar::RemoveAll()
{
    // The open menu is reached through its item, so it has to close before the items are deleted.
    CloseOpenMenu();
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        delete m_items[i];
    }
    m_items.RemoveAll();
    // An index kept from the old items would point past the end of the emptied list.
    m_nHotItem = -1;
    Invalidate(FALSE);
}

int CMenuBar::GetHeight() const
{
    const CSkin* pSkin = CSkin::GetSkin();
    // A skin height of 20 at scale 2 gives 40. A height of 0 takes the text fallback as well: 15
    // for the text makes 23.
    const int nHeight = pSkin != nullptr ? pSkin->GetPieces().menu.barHeight * CSMenuBase::Scale() : 0;
    // Without skin pieces the bar still fits its text.
    return nHeight > 0 ? nHeight : CSMenuBase::MeasureText(L"H").cy + 8;
}

// ---- geometry ----

void CMenuBar::LayoutItems()
{
    RECT client = {};
    GetClientRect(&client);
    CSkin* pSkin = CSkin::GetSkin();
    // The null DC is passed because only the returned inner rectangle is wanted here; OnPaint does
    // the drawing.
    const RECT inner = pSkin != nullptr ? pSkin->DrawMenuBarBackground(nullptr, client, false) : client;
    const bool bMirrored = IsMirroredLayout(false);
    int x = bMirrored ? inner.right : inner.left;
    // Items are placed edge to edge from the reading side. In an inner area from 0 to 300, widths
    // 50 and 60 give 0-50 and 50-110, or mirrored 250-300 and 190-250. Separators get a rectangle
    // too.
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        CSMenuItem& item = *m_items[i];
        const int nWidth = CSMenuBase::MeasureText(item.m_strText).cx + ScaleX(10);
        item.m_rect = bMirrored ? RECT{x - nWidth, inner.top, x, inner.bottom} : RECT{x, inner.top, x + nWidth, inner.bottom};
        x += bMirrored ? -nWidth : nWidth;
    }
}

// Can return a separator, so the mouse handlers that must ignore one test for it. PtInRect leaves
// out the right and bottom edges, so a point on a shared border belongs to one item.
int CMenuBar::HitTest(POINT point)
{
    LayoutItems();
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        if (::PtInRect(&m_items[i]->m_rect, point))
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CMenuBar::NextTextItem(int nFrom, int nStep) const
{
    const int nCount = GetItemCount();
    // The last step comes back to nFrom, so a lone text item is its own neighbour. An empty list
    // skips the loop and with it the division by zero.
    for (int n = 1; n <= nCount; ++n)
    {
        // The remainder of a negative number is negative in C++, hence the second round: from 0
        // with step -1 and 4 items, -1 becomes 3. Starting at -1 with step 1 tries item 0 first.
        const int i = ((nFrom + n * nStep) % nCount + nCount) % nCount;
        if (!m_items[i]->IsSeparator())
        {
            return i;
        }
    }
    return -1;
}

// ---- opening ----

int CMenuBar::GetOpenIndex() const
{
    // The open menu is found by its visible window, not by a stored index, so there is nothing to
    // reset when a menu closes by itself.
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        CSMenu* pMenu = MenuOf(static_cast<int>(i));
        if (pMenu != nullptr && pMenu->GetSafeHwnd() != nullptr && pMenu->IsWindowVisible())
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CMenuBar::CloseOpenMenu()
{
    const int nOpen = GetOpenIndex();
    if (nOpen < 0)
    {
        return false;
    }
    MenuOf(nOpen)->Close(false, nullptr);
    return true;
}

void CMenuBar::OpenItem(int nIndex, bool bExecute)
{
    if (nIndex < 0 || nIndex >= GetItemCount())
    {
        return;
    }
    CSMenuItem& item = *m_items[nIndex];
    CSMenu* pMenu = MenuOf(nIndex);
    if (pMenu != nullptr)
    {
        LayoutItems();
        // A copy is converted to screen coordinates; the item's own rectangle must stay in client
        // coordinates for hit testing and painting.
        RECT rect = item.m_rect;
        ClientToScreen(&rect);
        // The copy keeps the flag readable after the bar is deleted. It is tested after the
        // owner's notification and again after Popup, which returns only when the menu has closed.
        const std::shared_ptr<bool> alive = m_pAlive;
        const HWND hOwner = m_pOwner != nullptr ? m_pOwner->GetSafeHwnd() : nullptr;
        if (hOwner != nullptr && ::IsWindow(hOwner))
        {
            ::SendMessageW(hOwner, UWM_MENUBAR_SUBMENU, static_cast<WPARAM>(item.m_nId), reinterpret_cast<LPARAM>(pMenu));
        }
        if (!*alive)
        {
            return;
        }
        // Set before Popup, because the bar has to show the selection while that call is still
        // running.
        m_nHotItem = nIndex;
        Invalidate(FALSE);
        pMenu->Popup(rect, MenuPlacementBelow, false);
        if (*alive && m_hWnd != nullptr)
        {
            Invalidate(FALSE);
        }
        return;
    }
    // The keyboard passes bExecute true and runs the item. Moving along the bar with a menu open
    // passes false, so a plain item on the way is merely highlighted, as is one with id 0.
    if (item.m_nId != 0 && bExecute)
    {
        RunItemCommand(nIndex);
        return;
    }
    if (!item.IsSeparator())
    {
        m_nHotItem = nIndex;
        Invalidate(FALSE);
    }
}

// Sent only while bar and owner exist; the command may destroy both.
void CMenuBar::RunItemCommand(int nIndex)
{
    // Read into a local because the item may no longer exist once WM_COMMAND has been handled.
    const int nId = m_items[nIndex]->m_nId;
    if (!m_items[nIndex]->m_bEnabled)
    {
        return;
    }
    PlayUISound(L"Select", 0, 170);
    const std::shared_ptr<bool> alive = m_pAlive;
    const HWND hOwner = m_pOwner != nullptr ? m_pOwner->GetSafeHwnd() : nullptr;
    if (hOwner != nullptr && ::IsWindow(hOwner))
    {
        ::SendMessageW(hOwner, WM_COMMAND, MAKEWPARAM(nId, 0), 0);
    }
    // Both are tested again since the command may have closed either, and this message hands out
    // the bar's own pointer.
    if (*alive && hOwner != nullptr && ::IsWindow(hOwner))
    {
        ::SendMessageW(hOwner, UWM_MENU_ITEM_CHOSEN, static_cast<WPARAM>(nId), reinterpret_cast<LPARAM>(this));
    }
}

// ---- mouse ----

void CMenuBar::OnMouseMove(UINT, CPoint point)
{
    // Windows drops a TME_LEAVE request once it has posted WM_MOUSELEAVE, so OnMouseLeave clears
    // the flag and the next move asks again. The flag also makes the bar paint as active.
    if (!m_bTracking)
    {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
        m_bTracking = true;
        Invalidate(FALSE);
    }
    const int nHit = HitTest(point);
    // Staying on the hot item ends here, so the sound and the menu switch happen once per item
    // entered.
    if (nHit < 0 || nHit == m_nHotItem || m_items[nHit]->IsSeparator())
    {
        return;
    }
    m_nHotItem = nHit;
    // Sliding onto another item cancels the press: pressed on item 1 and released on item 2,
    // nothing runs.
    m_bPressed = false;
    PlayUISound(L"Hoover", 0, 0);
    Invalidate(FALSE);
    const int nOpen = GetOpenIndex();
    if (nOpen >= 0 && nOpen != nHit)
    {
        // The menus follow the mouse along the bar.
        CloseOpenMenu();
        // Keep this last: the bar may be gone when it returns.
        OpenItem(nHit, false);
    }
}

void CMenuBar::OnMouseLeave()
{
    m_bTracking = false;
    // With a menu open the pointer has usually moved into it, so the hot item is kept.
    if (GetOpenIndex() < 0)
    {
        m_nHotItem = -1;
    }
    Invalidate(FALSE);
}

void CMenuBar::OnLButtonDown(UINT, CPoint point)
{
    const int nHit = HitTest(point);
    if (nHit < 0 || m_items[nHit]->IsSeparator())
    {
        return;
    }
    m_nHotItem = nHit;
    m_bPressed = true;
    CSMenu* pMenu = MenuOf(nHit);
    // A menu opens on the press, while a plain item waits for the release in OnLButtonUp. Pressing
    // an item whose menu is already open just repaints.
    if (pMenu != nullptr && (pMenu->GetSafeHwnd() == nullptr || !pMenu->IsWindowVisible()))
    {
        CloseOpenMenu();
        OpenItem(nHit, false);
    }
    else
    {
        Invalidate(FALSE);
    }
}

void CMenuBar::OnLButtonUp(UINT, CPoint point)
{
    const bool bPressed = m_bPressed;
    // Cleared before the command runs, because RunItemCommand may delete the bar and no member can
    // be written afterwards.
    m_bPressed = false;
    const int nHit = HitTest(point);
    if (bPressed && nHit >= 0 && nHit == m_nHotItem && MenuOf(nHit) == nullptr && m_items[nHit]->m_nId != 0)
    {
        RunItemCommand(nHit);
    }
}

// ---- keyboard and focus ----

void CMenuBar::GiveFocusBack()
{
    // Naming the parent is enough: with the layout's focus hook installed, a layout's owner that
    // gains the focus passes it to the remembered control.
    const HWND hParent = ::GetParent(m_hWnd);
    if (hParent != nullptr)
    {
        ::SetFocus(hParent);
    }
}

BOOL CMenuBar::PreTranslateMessage(MSG* pMsg)
{
    // Keys are handled only while the bar itself has the focus. Returning TRUE keeps the message
    // from being dispatched.
    if (m_hWnd == nullptr || ::GetFocus() != m_hWnd)
    {
        return FALSE;
    }
    // This is a key code only for key messages, so each use below follows a test of the message
    // type.
    const UINT nKey = static_cast<UINT>(pMsg->wParam);
    if ((pMsg->message == WM_KEYUP || pMsg->message == WM_SYSKEYUP) && nKey == VK_MENU)
    {
        GiveFocusBack();
        return TRUE;
    }
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN)
    {
        return FALSE;
    }
    if (GetItemCount() == 0 || nKey == VK_ESCAPE || nKey == VK_F9)
    {
        GiveFocusBack();
        return TRUE;
    }
    if (nKey == VK_MENU)
    {
        return TRUE; // its release gives the focus back
    }
    const bool bMirrored = IsMirroredLayout(false);
    if (nKey == VK_LEFT || nKey == VK_RIGHT)
    {
        // In a mirrored layout the items run right to left, so Left is the forward key.
        const bool bForward = (nKey == VK_RIGHT) != bMirrored;
        // Without a hot item, forward starts at -1 and reaches the first item, while backward
        // starts at 0 and wraps to the last.
        const int nNext = NextTextItem(m_nHotItem < 0 ? (bForward ? -1 : 0) : m_nHotItem, bForward ? 1 : -1);
        if (nNext >= 0)
        {
            m_nHotItem = nNext;
            PlayUISound(L"Hoover", 0, 170);
            Invalidate(FALSE);
        }
        return TRUE;
    }
    if (nKey == VK_RETURN || nKey == VK_SPACE || nKey == VK_UP || nKey == VK_DOWN)
    {
        // If there is no item with text the index is -1, which OpenItem rejects. The bar may be
        // deleted here, so nothing but the return follows.
        OpenItem(m_nHotItem >= 0 ? m_nHotItem : NextTextItem(-1, 1), true);
        return TRUE;
    }
    return FALSE;
}

void CMenuBar::OnSetFocus(CWnd*)
{
    // Focus arriving by keyboard needs a starting point; an open menu already provides one.
    if (GetOpenIndex() < 0 && GetItemCount() > 0)
    {
        m_nHotItem = NextTextItem(-1, 1);
    }
    Invalidate(FALSE);
}

void CMenuBar::OnKillFocus(CWnd*)
{
    m_nHotItem = -1;
    Invalidate(FALSE);
}

LRESULT CMenuBar::OnMenuNavigate(WPARAM wParam, LPARAM)
{
    // Must be read before the menu closes, as GetOpenIndex finds visible menus only.
    const int nOpen = GetOpenIndex();
    if (nOpen < 0)
    {
        return 0;
    }
    CloseOpenMenu();
    // A wParam of 1 goes back, other values go forward. With 4 text items and item 0 open, going
    // back opens item 3.
    const int nNext = NextTextItem(nOpen, wParam == 1 ? -1 : 1);
    if (nNext < 0)
    {
        return 0;
    }
    m_nHotItem = nNext;
    PlayUISound(L"Hoover", 0, 170);
    Invalidate(FALSE);
    OpenItem(nNext, false);
    return 0;
}

LRESULT CMenuBar::OnPopupClosed(WPARAM wParam, LPARAM)
{
    if (reinterpret_cast<HWND>(wParam) != m_hWnd)
    {
        Invalidate(FALSE);
    }
    return 1;
}

// ---- painting ----

void CMenuBar::OnPaint()
{
    CBufferedPaintDC dc(this, true, &m_paintCache);
    RECT client = {};
    GetClientRect(&client);
    const int nOpen = GetOpenIndex();
    const bool bActive = ::GetFocus() == m_hWnd || m_bTracking || nOpen >= 0;
    CSkin* pSkin = CSkin::GetSkin();
    if (pSkin != nullptr)
    {
        dc.FillSolidRect(&client, pSkin->GetColor(SkinColorWindowBackground));
        pSkin->DrawMenuBarBackground(&dc, client, bActive);
    }
    LayoutItems();
    const HGDIOBJ hOldFont = ::SelectObject(dc.GetSafeHdc(), CSMenuBase::MenuFont());
    dc.SetBkMode(TRANSPARENT);
    // The open menu wins over the hot item, so its title stays highlighted even after OnKillFocus
    // has cleared m_nHotItem.
    const int nShown = nOpen >= 0 ? nOpen : m_nHotItem;
    // DT_NOPREFIX draws an ampersand as it stands instead of underlining the next letter.
    UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX;
    if (IsMirroredLayout(false))
    {
        nFormat |= DT_RTLREADING;
    }
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        const CSMenuItem& item = *m_items[i];
        if (item.IsSeparator())
        {
            continue;
        }
        const bool bSelected = i == nShown;
        if (bSelected && pSkin != nullptr)
        {
            FillFramedRect(&dc, item.m_rect, pSkin->GetColor(SkinColorMenuBarSelection),
                           pSkin->GetColor(SkinColorMenuBorder));
        }
        if (pSkin != nullptr)
        {
            dc.SetTextColor(pSkin->GetColor(bSelected ? SkinColorMenuBarSelectedFont : SkinColorMenuBarFont));
        }
        // DrawTextW takes a writable rectangle and the item is const here, so it gets a copy.
        RECT text = item.m_rect;
        ::DrawTextW(dc.GetSafeHdc(), item.m_strText.GetString(), item.m_strText.GetLength(), &text, nFormat);
    }
    ::SelectObject(dc.GetSafeHdc(), hOldFont);
}
