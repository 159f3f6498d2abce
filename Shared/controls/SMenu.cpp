/*
 * Runs a popup menu window: it lays out and paints the rows and turns mouse, keyboard and timer
 * input into a hot item, a scroll position or a chosen command. Clicks, Enter and the hover timer
 * meet in ChooseItem, which opens a sub-menu or goes on to RunCommand. Painting, hit testing and
 * scrolling share the item and arrow rectangles computed by LayoutItems, so layout must run again
 * after the items or m_nFirstVisible change. A command can destroy the menu, so code that goes on
 * afterwards checks the AliveToken flag before it touches a member.
 */
#include "SMenu.h"

#include "Shared/controls/MenuBar.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SColorMenu.h"
#include "Shared/controls/SIconMenu.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/DrawPrimitives.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"

#include <algorithm>
#include <cwctype>

IMPLEMENT_DYNAMIC(CSMenu, CSMenuBase)

BEGIN_MESSAGE_MAP(CSMenu, CSMenuBase)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_TIMER()
ON_WM_SIZE()
ON_MESSAGE(WM_GETTEXT, OnGetTextMessage)
ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLengthMessage)
END_MESSAGE_MAP()

namespace
{
// HitTest results for the scroll arrows. They are negative, and differ from the -1 for "nothing
// hit", so a plain nHit >= 0 test is enough to recognise an item.
const int kHitUpArrow = -2;
const int kHitDownArrow = -3;

// An empty prefix matches nothing. DrawItem relies on this: with no typed text, no row gets the
// type-ahead underline.
bool StartsWithNoCase(const CString& strText, const CString& strPrefix)
{
    if (strPrefix.IsEmpty() || strText.GetLength() < strPrefix.GetLength())
    {
        return false;
    }
    for (int i = 0; i < strPrefix.GetLength(); ++i)
    {
        if (std::towlower(strText[i]) != std::towlower(strPrefix[i]))
        {
            return false;
        }
    }
    return true;
}

// Polygon fills with the selected brush and outlines with the selected pen, so both get the same
// colour. The old objects go back into the DC before the deletes, because GDI objects must not be
// deleted while selected.
void FillTriangle(CDC& dc, const POINT* pPoints, COLORREF cr)
{
    const HBRUSH hBrush = ::CreateSolidBrush(cr);
    const HPEN hPen = ::CreatePen(PS_SOLID, 1, cr);
    const HGDIOBJ hOldBrush = ::SelectObject(dc.GetSafeHdc(), hBrush);
    const HGDIOBJ hOldPen = ::SelectObject(dc.GetSafeHdc(), hPen);
    ::Polygon(dc.GetSafeHdc(), pPoints, 3);
    ::SelectObject(dc.GetSafeHdc(), hOldBrush);
    ::SelectObject(dc.GetSafeHdc(), hOldPen);
    ::DeleteObject(hBrush);
    ::DeleteObject(hPen);
}

// The character a letter, digit or other character key types, else 0.
wchar_t TypedChar(UINT nKey)
{
    if ((nKey >= 'A' && nKey <= 'Z') || (nKey >= '0' && nKey <= '9'))
    {
        return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(nKey)));
    }
    if (nKey >= VK_NUMPAD0 && nKey <= VK_NUMPAD9)
    {
        return static_cast<wchar_t>(L'0' + (nKey - VK_NUMPAD0));
    }
    return nKey > 254 ? static_cast<wchar_t>(nKey) : 0;
}
} // namespace

// The hot item starts at -1 (none), and Popup picks one on the first showing. The icon column is
// on by default; a menu without it must turn it off.
CSMenu::CSMenu(CWnd*, CSMenuBase* pParentMenu, CMenuBar* pMenuBar, bool bCloseOnForeignTopWindow, bool bCompact)
    : CSMenuBase(pParentMenu, bCloseOnForeignTopWindow), m_nHotItem(-1), m_bCheckStyle(false), m_bIconColumn(true),
      m_bCompact(bCompact), m_bOpenTimerStarted(false), m_pMenuBar(pMenuBar), m_nMinWidth(0),
      m_pfnSelection(nullptr), m_nFirstVisible(0), m_upArrow(), m_downArrow(), m_bUpArrowHot(false),
      m_bDownArrowHot(false)
{
}

CSMenu::~CSMenu()
{
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        delete m_items[i];
    }
    m_items.RemoveAll();
}

// ---- building ----

CSMenuItem* CSMenu::AppendItem(const CString& strText, int nId, int nImage, bool bEnabled, int nInsertBeforeId)
{
    CSMenuItem* pItem = new CSMenuItem(strText, nId, nImage, bEnabled);
    // Id 0 means "append", so items with id 0, such as those from AppendSeparator, cannot serve as
    // an insertion point. An id that is not found gives -1 and also appends.
    const int nBefore = nInsertBeforeId != 0 ? IndexOf(nInsertBeforeId) : -1;
    if (nBefore >= 0)
    {
        m_items.InsertAt(nBefore, pItem);
        // Inserting at or before the hot item moves it down one place, so the index follows to
        // keep the same item hot. With item 3 hot, an insert at 1 makes it 4.
        if (m_nHotItem >= nBefore)
        {
            ++m_nHotItem;
        }
    }
    else
    {
        m_items.Add(pItem);
    }
    // An item with an image turns the icon column back on, so SetIconColumn(false) holds only if
    // it is called after such items are appended.
    if (nImage >= 0)
    {
        m_bIconColumn = true;
    }
    return pItem;
}

// The sub-menu shares the menu bar pointer, so the arrow keys can move along the bar from inside
// it too. It is never compact, even when this menu is.
CSMenu* CSMenu::AppendSubMenu(const CString& strText, int nId, int nImage, bool bEnabled)
{
    CSMenu* pSub = new CSMenu(nullptr, this, m_pMenuBar, m_bCloseOnForeignTopWindow, false);
    AppendItem(strText, nId, nImage, bEnabled)->m_pSubMenu = pSub;
    // When this menu already has a window, the sub-menu gets its own at once. Otherwise
    // OpenSubMenu creates it on first use.
    if (m_hWnd != nullptr)
    {
        pSub->CreateSubMenuWindow(this);
    }
    return pSub;
}

CSColorMenu* CSMenu::AppendColorSubMenu(const CString& strText, int nId)
{
    CSColorMenu* pSub = new CSColorMenu(this, false);
    AppendItem(strText, nId, -1, true)->m_pSubMenu = pSub;
    // The item is appended with image -1, which leaves the icon column alone in AppendItem, so it
    // is switched on here.
    m_bIconColumn = true;
    if (m_hWnd != nullptr)
    {
        pSub->CreateSubMenuWindow(this);
    }
    return pSub;
}

CSIconMenu* CSMenu::AppendIconSubMenu(const CString& strText, int nId)
{
    CSIconMenu* pSub = new CSIconMenu(this);
    AppendItem(strText, nId, -1, true)->m_pSubMenu = pSub;
    m_bIconColumn = true;
    if (m_hWnd != nullptr)
    {
        pSub->CreateSubMenuWindow(this);
    }
    return pSub;
}

void CSMenu::AppendSeparator()
{
    AppendItem(CString(), 0, -1, true);
}

// ---- queries and changes ----

CSMenuItem* CSMenu::FindItem(int nId)
{
    const int nIndex = IndexOf(nId);
    return nIndex >= 0 ? m_items[nIndex] : nullptr;
}

CSMenuBase* CSMenu::GetSubMenu(int nId)
{
    CSMenuItem* pItem = FindItem(nId);
    return pItem != nullptr ? pItem->m_pSubMenu : nullptr;
}

int CSMenu::IndexOf(int nId) const
{
    return FindMenuItemIndex(m_items, nId);
}

CSMenuItem* CSMenu::GetItem(int nIndex)
{
    return m_items.GetAt(nIndex);
}

void CSMenu::EnableItem(int nId, bool bEnable)
{
    CSMenuItem* pItem = FindItem(nId);
    if (pItem == nullptr)
    {
        return;
    }
    // The open menu is only repainted here; its hot item and any open sub-menu stay as they are.
    pItem->m_bEnabled = bEnable ? TRUE : FALSE;
    if (m_hWnd != nullptr && IsWindowVisible())
    {
        Invalidate(FALSE);
    }
}

bool CSMenu::SetItemText(int nId, const CString& strText)
{
    CSMenuItem* pItem = FindItem(nId);
    if (pItem == nullptr)
    {
        return false;
    }
    // The window is not resized for the new text. In an open menu, a text too long for its row is
    // drawn with an ellipsis.
    pItem->m_strText = strText;
    if (m_hWnd != nullptr && IsWindowVisible())
    {
        Invalidate(FALSE);
    }
    return true;
}

bool CSMenu::RemoveItem(int nId)
{
    const int nIndex = IndexOf(nId);
    if (nIndex < 0)
    {
        return false;
    }
    // Closing comes before the delete because Close walks m_items to shut open sub-menus and needs
    // the item still in the list.
    Close(false, nullptr);
    delete m_items[nIndex];
    m_items.RemoveAt(nIndex);
    if (m_nHotItem >= GetItemCount())
    {
        m_nHotItem = GetItemCount() - 1;
    }
    // Keeps the scroll position on an existing row; for an emptied list the inner max gives 0
    // instead of -1.
    m_nFirstVisible = std::min(m_nFirstVisible, std::max(0, GetItemCount() - 1));
    return true;
}

void CSMenu::RemoveAll()
{
    // The items must outlive this call, since closing goes through their sub-menus.
    Close(false, nullptr);
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        delete m_items[i];
    }
    m_items.RemoveAll();
    m_nHotItem = -1;
    m_nFirstVisible = 0;
}

void CSMenu::SetSearchItemText(const CString& strText)
{
    SetItemText(IDM_EDIT_SEARCH_IN_INTERNET, strText);
}

void CSMenu::RemoveSearchItem()
{
    RemoveItem(IDM_EDIT_SEARCH_IN_INTERNET);
}

// ---- sizes and layout ----

int CSMenu::GetItemHeight() const
{
    const int s = Scale();
    // The extra pixel keeps the icons of neighbouring rows apart in compact menus, where this is
    // the whole row height.
    const int nIcon = s * MenuIconSize().cy + 1;
    if (m_bCompact)
    {
        return nIcon;
    }
    const int h = MeasureText(L"H").cy;
    // The tallest of icon, fixed minimum and font wins. At scale 1 with 16-pixel icons and a text
    // height of 15, the candidates are 17, 18 and 27, so the row is 27 high.
    return std::max<int>({nIcon, 18 * s, static_cast<int>(1.8 * h)});
}

int CSMenu::GetRowHeight(const CSMenuItem& item) const
{
    return item.IsSeparator() ? 7 * Scale() : GetItemHeight();
}

// The icon column: a pad, the icon and, in check-style menus with icons, the
// check column.
int CSMenu::GetIconColumnWidth() const
{
    const int s = Scale();
    const int nIconWidth = s * MenuIconSize().cx;
    // The pad counts both sides of the icon and grows with the row height. A row of 24 with a
    // 16-pixel icon gives 2 * 8 + 16 = 32, or 48 with the check column. DrawItem splits the same
    // pad in half to centre the icons.
    int nWidth = std::max(3, 2 * (GetItemHeight() - nIconWidth)) + nIconWidth;
    if (m_bCheckStyle && m_bIconColumn)
    {
        nWidth += nIconWidth;
    }
    return nWidth;
}

// Computes the size that shows all items, with width taken from the widest text and height from
// the sum of the rows. The height is capped at the desktop's; LayoutItems then supplies scroll
// arrows for what does not fit.
SIZE CSMenu::CalcSize()
{
    const int s = Scale();
    const int p = 2 * s * SelDistance();
    const int nColumn = GetIconColumnWidth();
    int nWidest = 0;
    int nHeight = p;
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        const CSMenuItem& item = *m_items[i];
        nHeight += GetRowHeight(item);
        if (item.IsSeparator())
        {
            continue;
        }
        // The 20 units are the 8 before the text and the 12 after it in DrawItem, and the 16 below
        // are its room for the sub-menu triangle. These must change together, or the widest text
        // is cut short.
        int nWidth = nColumn + 20 * s + MeasureText(item.m_strText).cx;
        if (item.m_pSubMenu != nullptr)
        {
            nWidth += 16 * s;
        }
        nWidest = std::max(nWidest, nWidth);
    }
    RECT desktop = {};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    return SIZE{std::max(m_nMinWidth, p + nWidest), std::min<int>(desktop.bottom - desktop.top, nHeight)};
}

// Gives the rows from m_nFirstVisible down their rectangles and the others an empty one, which the
// rest of the class reads as "not shown". Without a window the client size is zero and no row is
// shown.
void CSMenu::LayoutItems()
{
    RECT client = {};
    if (m_hWnd != nullptr)
    {
        GetClientRect(&client);
    }
    const int nCount = GetItemCount();
    const int s = Scale() * SelDistance();
    const int nArrow = GetItemHeight() / 2;
    // The inner min gives -1 for an empty menu, and the outer max brings that back to 0.
    m_nFirstVisible = std::max(0, std::min(m_nFirstVisible, nCount - 1));
    // Everything that fits from the top needs no scrolling.
    int nTotal = 2 * s;
    for (int i = 0; i < nCount; ++i)
    {
        nTotal += GetRowHeight(*m_items[i]);
    }
    // Resets a scroll position left from a smaller window or a longer list, so rows are not hidden
    // when there is room for them all.
    if (nTotal <= client.bottom)
    {
        m_nFirstVisible = 0;
    }
    // Once scrolled, the first row starts below the up arrow instead of at the border.
    const int nTop = m_nFirstVisible > 0 ? std::max(s, nArrow) : s;
    auto place = [&](int nLimit) {
        int y = nTop;
        bool bAllFit = true;
        for (int i = 0; i < nCount; ++i)
        {
            CSMenuItem& item = *m_items[i];
            const int h = GetRowHeight(item);
            if (i < m_nFirstVisible || !bAllFit || y + h > nLimit)
            {
                // Rows scrolled off the top do not count as failing to fit. The first row past the
                // limit clears the flag, and that hides the rows after it too, so a short
                // separator cannot slip in below a row that was left out.
                bAllFit = bAllFit && i < m_nFirstVisible;
                ::SetRectEmpty(&item.m_rect);
                continue;
            }
            item.m_rect = RECT{s, y, client.right - s, y + h};
            y += h;
        }
        return bAllFit;
    };
    // The first pass tries the full height. Only if that fails does a second pass leave room for
    // the down arrow. With a client height of 100, a border of 1 and an arrow of 12, the limits
    // are 99 and then 88.
    const bool bFits = place(client.bottom - s);
    if (!bFits)
    {
        place(client.bottom - std::max(s, nArrow));
    }
    m_upArrow = m_nFirstVisible > 0 ? RECT{0, 0, client.right, nArrow} : RECT{};
    // Depends on the first pass, so the arrow disappears as soon as the last row is visible.
    m_downArrow = !bFits ? RECT{0, client.bottom - nArrow, client.right, client.bottom} : RECT{};
}

// Expects a current layout. Hidden rows have empty rectangles, which contain no point, so they can
// never be hit.
int CSMenu::HitTest(POINT point) const
{
    if (::PtInRect(&m_upArrow, point))
    {
        return kHitUpArrow;
    }
    if (::PtInRect(&m_downArrow, point))
    {
        return kHitDownArrow;
    }
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        if (::PtInRect(&m_items[i]->m_rect, point))
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CSMenu::OnSize(UINT, int, int)
{
    LayoutItems();
}

// ---- showing and closing ----

void CSMenu::Popup(const RECT& anchor, int nPlacement, bool bAtLeastAnchorWidth)
{
    m_strTyped.Empty();
    m_bUpArrowHot = false;
    m_bDownArrowHot = false;
    // A hot item from the previous showing is kept while its index is still valid. Otherwise
    // MoveHot starts from none and picks the first item that is not a separator.
    if (m_nHotItem < 0 || m_nHotItem >= GetItemCount())
    {
        m_nHotItem = -1;
        MoveHot(1, false);
    }
    CSMenuBase::Popup(anchor, nPlacement, bAtLeastAnchorWidth);
}

void CSMenu::Close(bool bNotify, CWnd* pTarget)
{
    m_strTyped.Empty();
    // KillTimer needs a window, and Close can run before one exists, for example through
    // RemoveItem on a menu that was never shown.
    if (m_hWnd != nullptr)
    {
        KillTimer(kOpenDelayTimer);
        KillTimer(kScrollTimer);
    }
    m_bOpenTimerStarted = false;
    m_bUpArrowHot = false;
    m_bDownArrowHot = false;
    // Sub-menus close before their parent, and without notification; bNotify applies to this level
    // only.
    CloseSubMenus(-1);
    CSMenuBase::Close(bNotify, pTarget);
}

// Closes the visible sub-menus except the one at nExceptIndex; -1 matches no index and so closes
// them all.
void CSMenu::CloseSubMenus(int nExceptIndex)
{
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        CSMenuBase* pSub = m_items[i]->m_pSubMenu;
        if (i != nExceptIndex && pSub != nullptr && pSub->GetSafeHwnd() != nullptr && pSub->IsWindowVisible())
        {
            pSub->Close(false, this);
        }
    }
}

// Called by a sub-menu while the mouse moves in it. It makes the item that opened the sub-menu hot
// again, in case the pointer crossed other rows on the way, and stops the open timer, which could
// otherwise close the sub-menu.
void CSMenu::HighlightOpenSubMenuItem()
{
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        CSMenuBase* pSub = m_items[i]->m_pSubMenu;
        if (pSub != nullptr && pSub->GetSafeHwnd() != nullptr && pSub->IsWindowVisible())
        {
            KillTimer(kOpenDelayTimer);
            m_bOpenTimerStarted = false;
            if (m_nHotItem != i)
            {
                m_nHotItem = static_cast<int>(i);
                Invalidate(FALSE);
            }
            return;
        }
    }
}

// ---- choosing ----

void CSMenu::SetHot(int nIndex, int nSoundInterval)
{
    // Returning early matters: a repeated call for the same item must not stop an open timer that
    // is already running.
    if (nIndex == m_nHotItem)
    {
        return;
    }
    KillTimer(kOpenDelayTimer);
    m_bOpenTimerStarted = false;
    m_nHotItem = nIndex;
    if (nIndex >= 0 && !m_items[nIndex]->IsSeparator())
    {
        PlayUISound(L"Hoover", 0, nSoundInterval);
    }
    if (m_hWnd != nullptr)
    {
        Invalidate(FALSE);
    }
}

void CSMenu::ChooseItem(int nIndex)
{
    CSMenuItem* pItem = m_items.GetAt(nIndex);
    if (!pItem->m_bEnabled || pItem->IsSeparator())
    {
        CloseSubMenus(-1);
        return;
    }
    if (pItem->m_pSubMenu != nullptr)
    {
        // Choosing an item whose sub-menu is already visible does nothing, so a click after the
        // hover timer has opened it does not open it again.
        if (pItem->m_pSubMenu->GetSafeHwnd() == nullptr || !pItem->m_pSubMenu->IsWindowVisible())
        {
            OpenSubMenu(nIndex);
        }
        return;
    }
    RunCommand(nIndex);
}

void CSMenu::OpenSubMenu(int nIndex)
{
    // At most one sub-menu of this level stays open, so the others go first.
    CloseSubMenus(nIndex);
    CSMenuBase* pSub = m_items[nIndex]->m_pSubMenu;
    if (!pSub->CreateSubMenuWindow(this))
    {
        return;
    }
    // Lays the rows out and scrolls the hot one into view, so that the rectangle read next is up
    // to date and can serve as the anchor.
    ScrollToHotItem();
    RECT rect = m_items[nIndex]->m_rect;
    ClientToScreen(&rect);
    rect.left += 1;
    rect.right -= 1;
    // The token is taken before Popup because the menu may be gone afterwards. It is a shared
    // pointer held on the stack, so it can still be read then.
    const std::shared_ptr<bool> alive = AliveToken();
    pSub->Popup(rect, IsMirroredLayout(false) ? MenuPlacementLeft : MenuPlacementRight, false);
    if (*alive && m_hWnd != nullptr)
    {
        RememberTopWindow();
    }
}

void CSMenu::RunCommand(int nIndex)
{
    CSMenuItem* pItem = m_items[nIndex];
    // The id is copied now because the item may no longer exist once the callback or the command
    // has run.
    const int nId = pItem->m_nId;
    const std::shared_ptr<bool> alive = AliveToken();
    PlayUISound(L"Select", 0, 170);
    if (m_bCheckStyle)
    {
        // A check-style menu without a callback just toggles the mark and stays open; no command
        // is sent. With a callback, the callback has to update the marks itself, and returning
        // true lets the command go on.
        if (m_pfnSelection == nullptr)
        {
            pItem->m_bChecked = !pItem->m_bChecked;
            Invalidate(FALSE);
            return;
        }
        // If the callback returns false or destroys the menu, nothing more is touched or sent.
        if (!m_pfnSelection(this, nId) || !*alive)
        {
            return;
        }
    }
    // The owner is looked up before closing. Its handle is tested again before each message, as
    // closing or the command may destroy it.
    const HWND hOwner = GetLiveOwner();
    Close(true, nullptr);
    // The command may destroy this menu and its owner.
    if (hOwner != nullptr && ::IsWindow(hOwner))
    {
        ::SendMessageW(hOwner, WM_COMMAND, MAKEWPARAM(nId, 0), 0);
    }
    // The token is tested first because this message carries the menu's own pointer, which must
    // not reach the owner once the menu is deleted.
    if (*alive && hOwner != nullptr && ::IsWindow(hOwner))
    {
        ::SendMessageW(hOwner, UWM_MENU_ITEM_CHOSEN, static_cast<WPARAM>(nId), reinterpret_cast<LPARAM>(this));
    }
}

// ---- keyboard ----

BOOL CSMenu::PreTranslateMessage(MSG* pMsg)
{
    UINT nKey = 0;
    // A key message taken by the base class is swallowed even when it yields no key (nKey of 0),
    // so it does not go on to other windows.
    if (TakeKeyMessage(pMsg, &nKey))
    {
        if (nKey != 0)
        {
            HandleKey(nKey);
        }
        return TRUE;
    }
    if (pMsg->message == WM_MOUSEWHEEL)
    {
        StampUserActivity(pMsg->message);
        // Wheel messages carry screen coordinates. The casts to short keep them signed for
        // monitors left of or above the primary one: 0xFF9C becomes -100 and not 65436.
        POINT point = {static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam))};
        // The wheel scrolls the menu under the pointer, not the one that receives the message.
        // Anything other than a CSMenu of this chain falls back to this menu.
        CSMenu* pTarget = dynamic_cast<CSMenu*>(CWnd::FromHandlePermanent(::WindowFromPoint(point)));
        if (pTarget == nullptr || !IsChainMenuWindow(pTarget->m_hWnd))
        {
            pTarget = this;
        }
        pTarget->ScreenToClient(&point);
        pTarget->OnMouseWheel(GET_KEYSTATE_WPARAM(pMsg->wParam), GET_WHEEL_DELTA_WPARAM(pMsg->wParam), point);
        return TRUE;
    }
    return CSMenuBase::PreTranslateMessage(pMsg);
}

// True when the key did something. The menu may be deleted on return.
bool CSMenu::HandleKey(UINT nKey)
{
    const bool bMirrored = IsMirroredLayout(false);
    // In a mirrored layout sub-menus open to the left, so the left and right keys swap roles.
    const UINT nForward = bMirrored ? VK_LEFT : VK_RIGHT;
    const UINT nBack = bMirrored ? VK_RIGHT : VK_LEFT;
    if (nKey == nForward)
    {
        // The forward key opens a sub-menu if the hot item has one. Otherwise it moves along the
        // menu bar, and in a menu without a bar it is consumed with no effect.
        if (m_nHotItem >= 0 && m_items[m_nHotItem]->m_pSubMenu != nullptr)
        {
            ChooseItem(m_nHotItem);
        }
        else if (m_pMenuBar != nullptr)
        {
            // Posted rather than sent, so the bar acts after this key handler has returned and may
            // then close this menu.
            m_pMenuBar->PostMessage(UWM_MENU_NAVIGATE, 0, 0);
        }
        return true;
    }
    if (nKey == nBack)
    {
        if (m_pMenuBar != nullptr)
        {
            m_pMenuBar->PostMessage(UWM_MENU_NAVIGATE, 1, 0);
        }
        else
        {
            CloseLevel();
        }
        return true;
    }
    switch (nKey)
    {
    case VK_UP:
        MoveHot(-1, false);
        return true;
    case VK_PRIOR:
        MoveHot(-kPageItems, false);
        return true;
    case VK_HOME:
        MoveHot(-1, true);
        return true;
    case VK_DOWN:
        MoveHot(1, false);
        return true;
    case VK_NEXT:
        MoveHot(kPageItems, false);
        return true;
    case VK_END:
        MoveHot(1, true);
        return true;
    case VK_ESCAPE:
        CloseLevel();
        return true;
    case VK_MENU:
        return true; // the release closes the chain
    case VK_RETURN:
    case VK_SPACE:
        if (m_nHotItem >= 0)
        {
            PlayUISound(L"Select", 0, 170);
            // Must be the last use of the menu here, since the command may delete it; only the
            // return follows.
            ChooseItem(m_nHotItem);
        }
        else
        {
            GetTopMenu()->Close(true, nullptr);
        }
        return true;
    // Shortens the type-ahead text and its underline; the hot item stays where it is.
    case VK_BACK:
        if (!m_strTyped.IsEmpty())
        {
            m_strTyped.Delete(m_strTyped.GetLength() - 1, 1);
            PlayUISound(L"Hoover", 0, 170);
            Invalidate(FALSE);
        }
        return true;
    default:
        break;
    }
    const wchar_t ch = TypedChar(nKey);
    if (ch != 0)
    {
        TypeAhead(ch);
        return true;
    }
    // A key with no other meaning still makes an item hot if none is, but is reported as unused.
    if (m_nHotItem < 0)
    {
        MoveHot(1, false);
    }
    return false;
}

// Moves the hot item by nDelta (to the first or last with bToEnd), over one
// separator; with no hot item the first item becomes hot.
void CSMenu::MoveHot(int nDelta, bool bToEnd)
{
    const int nCount = GetItemCount();
    if (nCount == 0)
    {
        return;
    }
    auto isSeparator = [this](int i) { return m_items[i]->IsSeparator(); };
    int nNew = 0;
    if (m_nHotItem < 0)
    {
        // Leading separators are skipped, but the loop stops at the last item so the index stays
        // in range.
        while (nNew < nCount - 1 && isSeparator(nNew))
        {
            ++nNew;
        }
    }
    else if (nDelta < 0)
    {
        // Moves stop at the ends and do not wrap: page up from item 4 gives max(0, 4 - 10) = 0.
        nNew = bToEnd ? 0 : std::max(0, m_nHotItem + nDelta);
        if (isSeparator(nNew))
        {
            // Steps off the separator in the direction of travel: going up from 2 onto a separator
            // at 1 ends at 0. If the separator is item 0, it turns back down to item 1.
            nNew = nNew > 0 ? nNew - 1 : std::min(nCount - 1, nNew + 1);
        }
    }
    else
    {
        nNew = bToEnd ? nCount - 1 : std::min(nCount - 1, m_nHotItem + nDelta);
        if (isSeparator(nNew))
        {
            if (nNew + 1 > nCount - 1)
            {
                // A separator at the end: back to the item before it, quietly.
                m_nHotItem = std::max(0, nNew - 1);
                return;
            }
            ++nNew;
        }
    }
    if (nNew == m_nHotItem)
    {
        return;
    }
    SetHot(nNew, 170);
    ScrollToHotItem();
}

// Adds the character to the typed text and looks for items beginning with it. The search runs from
// the bottom and then climbs through adjacent matches: in "Open", "Options", "Exit" an "o" first
// finds "Options", then moves to "Open".
void CSMenu::TypeAhead(wchar_t ch)
{
    m_strTyped += ch;
    int nFound = -1;
    for (int i = GetItemCount() - 1; i >= 0; --i)
    {
        if (StartsWithNoCase(m_items[i]->m_strText, m_strTyped))
        {
            nFound = i;
            break;
        }
    }
    if (nFound < 0)
    {
        PlayUISound(L"WarnMsg", 0, 170);
        // A miss drops the whole typed text, including the new character, so the next key starts a
        // fresh search.
        m_strTyped.Empty();
    }
    else
    {
        while (nFound > 0 && StartsWithNoCase(m_items[nFound - 1]->m_strText, m_strTyped))
        {
            --nFound;
        }
        // The timer was started for the previously hot item. Left running, it would open or close
        // sub-menus for the new one.
        KillTimer(kOpenDelayTimer);
        m_bOpenTimerStarted = false;
        m_nHotItem = nFound;
        PlayUISound(L"Hoover", 0, 170);
        ScrollToHotItem();
    }
    Invalidate(FALSE);
}

// ---- scrolling ----

void CSMenu::ScrollToHotItem()
{
    LayoutItems();
    if (m_nHotItem < 0)
    {
        return;
    }
    // When scrolled, going up leaves one row above the hot item in view: with hot item and first
    // visible row both 5, row 4 becomes the first.
    if (m_nHotItem <= m_nFirstVisible)
    {
        if (m_nFirstVisible > 0)
        {
            m_nFirstVisible = std::max(0, m_nHotItem - 1);
            LayoutItems();
            Invalidate(FALSE);
        }
        return;
    }
    bool bMoved = false;
    // Row heights differ, so the target position is found by scrolling one row at a time until the
    // hot item has a rectangle. The last condition ends the loop even in a window too small to
    // show the row.
    while (HasDownArrow() && ::IsRectEmpty(&m_items[m_nHotItem]->m_rect) && m_nFirstVisible < m_nHotItem)
    {
        ++m_nFirstVisible;
        LayoutItems();
        bMoved = true;
    }
    if (bMoved)
    {
        Invalidate(FALSE);
    }
}

// Moves the first visible row and clamps it to the list. LayoutItems may still put it back to 0
// when everything fits.
void CSMenu::ScrollBy(int nDelta)
{
    m_nFirstVisible = std::max(0, std::min(m_nFirstVisible + nDelta, GetItemCount() - 1));
    LayoutItems();
    Invalidate(FALSE);
}

void CSMenu::SetArrowHot(int nArrow)
{
    const bool bUp = nArrow == kHitUpArrow;
    const bool bDown = nArrow == kHitDownArrow;
    // Nothing is done while the state stays the same, so mouse moves within an arrow neither
    // replay the sound nor restart the scroll timer.
    if (bUp == m_bUpArrowHot && bDown == m_bDownArrowHot)
    {
        return;
    }
    m_bUpArrowHot = bUp;
    m_bDownArrowHot = bDown;
    if (bUp || bDown)
    {
        PlayUISound(L"Hoover", 0, 170);
        // Scrolling by hovering: OnTimer moves one row per tick, at most about 20 rows a second.
        SetTimer(kScrollTimer, 50);
    }
    else
    {
        KillTimer(kScrollTimer);
    }
    Invalidate(FALSE);
}

// ---- mouse ----

void CSMenu::OnMouseMove(UINT, CPoint point)
{
    if (m_pParentMenu != nullptr)
    {
        m_pParentMenu->HighlightOpenSubMenuItem();
    }
    LayoutItems();
    const int nHit = HitTest(point);
    if (nHit == kHitUpArrow || nHit == kHitDownArrow)
    {
        // Scrolling moves the rows, so a sub-menu anchored to one of them is closed first.
        CloseSubMenus(-1);
        SetArrowHot(nHit);
        return;
    }
    SetArrowHot(-1);
    if (nHit < 0)
    {
        return;
    }
    if (nHit == m_nHotItem)
    {
        // The first move onto an item makes it hot, and the next one over it starts the timer. The
        // flag keeps later moves from setting it again, which would restart the delay for as long
        // as the mouse moves.
        if (!m_bOpenTimerStarted)
        {
            SetTimer(kOpenDelayTimer, GetMenuShowDelay());
            m_bOpenTimerStarted = true;
        }
        return;
    }
    SetHot(nHit, 0);
}

void CSMenu::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (ActsOnPress())
    {
        OnLButtonUp(nFlags, point);
    }
}

void CSMenu::OnLButtonUp(UINT, CPoint point)
{
    if (!TakeLeftRelease())
    {
        return;
    }
    LayoutItems();
    const int nHit = HitTest(point);
    // The arrows give negative values, so clicking them does nothing; they scroll by hovering.
    if (nHit >= 0)
    {
        ChooseItem(nHit); // may delete this menu
    }
}

BOOL CSMenu::OnMouseWheel(UINT, short zDelta, CPoint)
{
    LayoutItems();
    // Only the sign of the delta counts, so one wheel message scrolls one row however large the
    // delta is.
    if (zDelta > 0 && HasUpArrow())
    {
        ScrollBy(-1);
    }
    else if (zDelta < 0 && HasDownArrow())
    {
        ScrollBy(1);
    }
    return TRUE;
}

void CSMenu::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kOpenDelayTimer)
    {
        // Windows timers repeat until killed, and this one is meant to fire once per start.
        KillTimer(kOpenDelayTimer);
        m_bOpenTimerStarted = false;
        if (m_nHotItem >= 0 && m_items[m_nHotItem]->m_pSubMenu != nullptr && m_items[m_nHotItem]->m_bEnabled)
        {
            ChooseItem(m_nHotItem);
        }
        else
        {
            // Resting on an item with no usable sub-menu closes the one still open from another
            // item.
            CloseSubMenus(-1);
        }
        return;
    }
    if (nIDEvent == kScrollTimer)
    {
        LayoutItems();
        if (m_bUpArrowHot && HasUpArrow())
        {
            ScrollBy(-1);
        }
        else if (m_bDownArrowHot && HasDownArrow())
        {
            ScrollBy(1);
        }
        // Checked after scrolling, because ScrollBy may have reached the end and removed the
        // arrow. The timer then stops instead of ticking on with nothing to scroll.
        if (!(m_bUpArrowHot && HasUpArrow()) && !(m_bDownArrowHot && HasDownArrow()))
        {
            KillTimer(kScrollTimer);
            m_bUpArrowHot = false;
            m_bDownArrowHot = false;
            Invalidate(FALSE);
        }
        return;
    }
    CSMenuBase::OnTimer(nIDEvent);
}

UINT CSMenu::GetMenuShowDelay()
{
    static const UINT s_nDelay = []() {
        DWORD nValue = 0;
        return ::SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &nValue, 0) ? static_cast<UINT>(nValue) : 400u;
    }();
    return s_nDelay;
}

// ---- painting ----

void CSMenu::OnPaint()
{
    CBufferedPaintDC dc(this, true, &m_paintCache);
    RECT client = {};
    GetClientRect(&client);
    FillFramedRect(&dc, client, SkinColor(SkinColorMenuBackground), SkinColor(SkinColorMenuBorder));
    // Brings the rectangles up to date before the rows and arrows are drawn from them.
    LayoutItems();
    const int s = Scale() * SelDistance();
    if (m_bIconColumn || m_bCheckStyle)
    {
        const int nColumn = GetIconColumnWidth();
        // The column spans the full menu height behind the rows and sits on the right in a
        // mirrored layout.
        RECT column = IsMirroredLayout(false) ? RECT{client.right - s - nColumn, s, client.right - s, client.bottom - s}
                                              : RECT{s, s, s + nColumn, client.bottom - s};
        dc.FillSolidRect(&column, SkinColor(SkinColorMenuIconsAreaFill));
    }
    const HGDIOBJ hOldFont = ::SelectObject(dc.GetSafeHdc(), MenuFont());
    dc.SetBkMode(TRANSPARENT);
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        if (!::IsRectEmpty(&m_items[i]->m_rect))
        {
            DrawItem(dc, *m_items[i], static_cast<int>(i), client);
        }
    }
    ::SelectObject(dc.GetSafeHdc(), hOldFont);
    if (HasUpArrow())
    {
        DrawArrow(dc, m_upArrow, m_bUpArrowHot, true);
    }
    if (HasDownArrow())
    {
        DrawArrow(dc, m_downArrow, m_bDownArrowHot, false);
    }
}

void CSMenu::DrawItem(CDC& dc, const CSMenuItem& item, int nIndex, const RECT& client)
{
    (void)client;
    const bool bMirrored = IsMirroredLayout(false);
    const int s = Scale();
    const RECT& r = item.m_rect;
    const int nColumn = GetIconColumnWidth();
    const int nIconWidth = s * MenuIconSize().cx;
    if (item.IsSeparator())
    {
        // The line starts after the icon column and leaves 4 units free at either end.
        const int y = r.top + (r.bottom - r.top) / 2;
        const int x1 = bMirrored ? r.left + 4 * s : r.left + nColumn + 4 * s;
        const int x2 = bMirrored ? r.right - nColumn - 4 * s : r.right - 4 * s;
        DrawColorLine(&dc, x1, y, x2, y, SkinColor(SkinColorMenuBorder));
        return;
    }
    const bool bHot = nIndex == m_nHotItem;
    if (bHot && item.m_bEnabled)
    {
        FillFramedRect(&dc, r, SkinColor(SkinColorMenuSelection), SkinColor(SkinColorMenuSelectionBorder));
    }
    else if (bHot)
    {
        // A disabled hot item gets the selection border but keeps the normal background. That fill
        // covers the icon column, so its strip is painted again inside the border.
        FillFramedRect(&dc, r, SkinColor(SkinColorMenuBackground), SkinColor(SkinColorMenuSelectionBorder));
        if (m_bIconColumn || m_bCheckStyle)
        {
            RECT column = bMirrored ? RECT{r.right - nColumn, r.top + 1, r.right - 1, r.bottom - 1}
                                    : RECT{r.left + 1, r.top + 1, r.left + nColumn, r.bottom - 1};
            dc.FillSolidRect(&column, SkinColor(SkinColorMenuIconsAreaFill));
        }
    }
    // Check column first, then the icon slot (mirrored from the right).
    const int nPad = (nColumn - nIconWidth * ((m_bCheckStyle && m_bIconColumn) ? 2 : 1)) / 2;
    auto slotLeft = [&](int nSlot) {
        // With a pad of 8 and 16-pixel slots, slot 0 begins 8 pixels from the row's edge and slot
        // 1 begins 24 from it.
        const int nOffset = nPad + nSlot * nIconWidth;
        return bMirrored ? r.right - nOffset - nIconWidth : r.left + nOffset;
    };
    const int nIconTop = r.top + (r.bottom - r.top - s * MenuIconSize().cy) / 2;
    CSkin* pSkin = Skin();
    if (m_bCheckStyle && item.m_bChecked)
    {
        const int x = slotLeft(0);
        const SIZE glyph = pSkin != nullptr ? pSkin->GetPieces().checkGlyphSize : SIZE{};
        if (pSkin != nullptr && glyph.cx > 0)
        {
            const int y = r.top + (r.bottom - r.top - s * glyph.cy) / 2;
            pSkin->DrawCheckBoxGlyph(&dc, RECT{x, y, x + s * glyph.cx, y + s * glyph.cy}, false, true, bHot, false,
                                     !item.m_bEnabled);
        }
        else
        {
            // Without a skin glyph, the check mark is drawn as two lines, a short one going down
            // and a longer one going up.
            const int cy = r.top + (r.bottom - r.top) / 2;
            const COLORREF cr = SkinColor(item.m_bEnabled ? SkinColorMenuFont : SkinColorMenuDisabledFont);
            DrawColorLine(&dc, x + 3 * s, cy, x + 6 * s, cy + 3 * s, cr);
            DrawColorLine(&dc, x + 6 * s, cy + 3 * s, x + 12 * s, cy - 3 * s, cr);
        }
    }
    if (item.m_nImage >= 0 && pSkin != nullptr)
    {
        pSkin->DrawMenuIcon(&dc, POINT{slotLeft(m_bCheckStyle && m_bIconColumn ? 1 : 0), nIconTop}, item.m_nImage,
                            bHot, !item.m_bEnabled);
    }
    // Room kept free after the text: 12 at scale 1, or 28 when a sub-menu triangle follows.
    const int nTrail = 12 * s + (item.m_pSubMenu != nullptr ? 16 * s : 0);
    RECT text = bMirrored ? RECT{r.left + nTrail, r.top, r.right - nColumn - 8 * s, r.bottom}
                          : RECT{r.left + nColumn + 8 * s, r.top, r.right - nTrail, r.bottom};
    dc.SetTextColor(SkinColor(!item.m_bEnabled ? SkinColorMenuDisabledFont
                                               : (bHot ? SkinColorMenuSelectedFont : SkinColorMenuFont)));
    UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (bMirrored)
    {
        nFormat |= DT_RIGHT | DT_RTLREADING;
    }
    ::DrawTextW(dc.GetSafeHdc(), item.m_strText.GetString(), item.m_strText.GetLength(), &text, nFormat);
    if (StartsWithNoCase(item.m_strText, m_strTyped))
    {
        // The underline shows how much of the text type-ahead has matched. The item's own
        // characters are measured, not the typed ones, because the match ignores case and the
        // widths can differ.
        const SIZE prefix = MeasureText(item.m_strText.Left(m_strTyped.GetLength()));
        // Half the text height below the row's middle: for a row from 100 to 124 and a text height
        // of 16, the line is at 120.
        const int y = r.top + (r.bottom - r.top + prefix.cy) / 2;
        const int x1 = bMirrored ? text.right - prefix.cx : text.left;
        DrawColorLine(&dc, x1, y, x1 + prefix.cx, y, SkinColor(SkinColorHyperlinkText));
    }
    if (item.m_pSubMenu != nullptr)
    {
        // The triangle is t wide and 2 * t high: a row height of 24 at scale 1 gives t = max(3, 6)
        // = 6. Its tip points to the side where the sub-menu opens.
        const int t = std::max<int>(3 * s, (r.bottom - r.top) / 4);
        const int cy = r.top + (r.bottom - r.top) / 2;
        const int x = bMirrored ? r.left + 8 * s : r.right - 8 * s;
        const int xBase = bMirrored ? x + t : x - t;
        const POINT points[3] = {{xBase, cy - t}, {xBase, cy + t}, {x, cy}};
        // Reuses the text colour set above, so the triangle follows the disabled and hot states.
        FillTriangle(dc, points, dc.GetTextColor());
    }
}

void CSMenu::DrawArrow(CDC& dc, const RECT& rect, bool bHot, bool bUp)
{
    FillFramedRect(&dc, rect, SkinColor(bHot ? SkinColorMenuSelection : SkinColorMenuBackground),
                   SkinColor(SkinColorMenuBorder));
    const int cx = (rect.left + rect.right) / 2;
    const int cy = (rect.top + rect.bottom) / 2;
    // Offsets in plain pixels around the centre; unlike the row graphics, this glyph does not grow
    // with Scale().
    const POINT up[3] = {{cx - 3, cy + 1}, {cx + 3, cy + 1}, {cx, cy - 2}};
    const POINT down[3] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
    FillTriangle(dc, bUp ? up : down, SkinColor(SkinColorMenuFont));
}
