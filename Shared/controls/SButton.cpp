/*
 * Runs a skinned push button: mouse, focus and timer messages change its state flags, each change
 * invalidates the window, and DrawSkinned turns the flags into a look. Mouse clicks arrive as a
 * reflected BN_CLICKED and Enter arrives through SimulateClick; both end in OnClicked, which sends
 * the command. Derived menu buttons reuse this path through ClickWithPopup and TogglePopup. A
 * command handler may destroy the button, so code that sends one does so as its last step or
 * checks the window afterwards.
 */
#include "Shared/controls/SButton.h"

#include "Shared/controls/ButtonPopups.h"
#include "Shared/controls/LayoutControlClasses.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/TrackMouseLeave.h"
#include "Shared/framework/CClientDC.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"

namespace
{
const DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_OWNERDRAW;
const int kSoundIntervalMs = 170;
const COLORREF kNoColorBar = 0xFEFFFF;

void WaitPressed(CSButton*)
{
    ::Sleep(200);
}

CSButton::PressedWait g_pfnPressedWait = &WaitPressed;

SIZE MeasureButton(CObject* pControl, const CLayoutCell&, SIZE)
{
    // The cast is unchecked; it relies on the registration below, which ties this function to the
    // CSButton class.
    CSButton* pButton = static_cast<CSButton*>(pControl);
    return SIZE{pButton->GetPreferredWidth(), CSButton::GetHeight()};
}

void RegisterWithLayout()
{
    // The comma expression registers the class when the first button is constructed; the static
    // keeps later constructors from doing it again.
    static const bool s_registered =
        (CLayoutControlClasses::Register({RUNTIME_CLASS(CSButton), kLayoutRankButton, true, &MeasureButton, true}),
         true);
    (void)s_registered;
}
} // namespace

IMPLEMENT_DYNAMIC(CSButton, CButton)

BEGIN_MESSAGE_MAP(CSButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_ENABLE()
ON_WM_SHOWWINDOW()
ON_WM_CTLCOLOR_REFLECT()
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CSButton::CSButton()
    : m_nCommandId(0), m_nImage(-2), m_bHover(false), m_bPressedLook(false), m_nFlags(0), m_bNoPrefix(false),
      m_bDefault(false), m_bDropArrow(false), m_bSounds(true), m_bAutoRepeat(false), m_nRepeatTimer(0),
      m_bToggle(false), m_bChecked(false), m_pTooltip(nullptr), m_pSkin(CSkin::GetSkin())
{
    RegisterWithLayout();
}

CSButton::~CSButton()
{
    DeleteButtonTooltip(m_pTooltip);
    m_pTooltip = nullptr;
    // The window is destroyed while the object is still a CSButton, so messages sent on the way
    // can use its members. Overrides of derived classes are no longer reached by then.
    DestroyWindow();
}

BOOL CSButton::Create(LPCWSTR pszText, int nImage, CWnd* pParent, int nCommandId, int nFlags)
{
    const RECT empty = {0, 0, 0, 0};
    BOOL bCreated = CButton::Create(pszText, kButtonStyle, empty, pParent, static_cast<UINT>(nCommandId));
    if (bCreated)
    {
        // Assigned after the window exists, because PreSubclassWindow resets the flags and the
        // image while the window is being attached.
        m_nFlags = nFlags;
        m_nImage = nImage;
        m_nCommandId = nCommandId;
        m_bDefault = false;
    }
    return bCreated;
}

void CSButton::PreSubclassWindow()
{
    const DWORD style = GetStyle();
    // Read before the style changes: BS_DEFPUSHBUTTON and BS_OWNERDRAW share the type bits, so the
    // default mark is lost from the style once owner drawing is set.
    m_bDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    if ((style & BS_TYPEMASK) != BS_OWNERDRAW || (style & WS_CLIPSIBLINGS) == 0)
    {
        ModifyStyle(0, WS_CHILD | WS_CLIPSIBLINGS);
        // The low word holds the button styles. A default button with type 1 becomes type 0xB, and
        // its other low bits are kept.
        SetButtonStyle((style & ~BS_TYPEMASK & 0xFFFF) | BS_OWNERDRAW, TRUE);
    }
    m_nFlags = 0;
    m_nImage = -2;
    CButton::PreSubclassWindow();
}

int CSButton::GetHeight()
{
    const CSkin* pSkin = CSkin::GetSkin();
    return pSkin != nullptr ? pSkin->GetButtonHeight() * pSkin->GetScale() : 0;
}

int CSButton::GetPreferredWidth()
{
    if (m_pSkin == nullptr)
    {
        return 0;
    }
    return m_pSkin->GetButtonWidth(nullptr, GetWindowText(), m_bNoPrefix, m_nImage, HasDropArrow());
}

void CSButton::SetChecked(bool bChecked)
{
    if (m_bChecked != bChecked)
    {
        m_bChecked = bChecked;
        Invalidate(FALSE);
    }
}

void CSButton::SetToggle()
{
    if (!m_bToggle)
    {
        m_bToggle = true;
        Invalidate(FALSE);
    }
}

void CSButton::SetTooltip(const CString& strText)
{
    if (strText.IsEmpty())
    {
        DeleteButtonTooltip(m_pTooltip);
        m_pTooltip = nullptr;
        return;
    }
    if (m_pTooltip == nullptr)
    {
        m_pTooltip = CreateButtonTooltip(this);
    }
    RECT client = {};
    GetClientRect(&client);
    SetButtonTooltipTool(m_pTooltip, strText, client);
}

HWND CSButton::GetNotifyTarget() const
{
    CWnd* pTarget = GetOwner();
    return pTarget != nullptr ? pTarget->m_hWnd : nullptr;
}

void CSButton::PlaySelectSound() const
{
    if (m_bSounds)
    {
        PlayUISound(L"Select", 0, kSoundIntervalMs);
    }
}

void CSButton::OnClicked()
{
    PlaySelectSound();
    // A click that comes without the focus still sends the command but does not flip the state.
    // The flip precedes the command, so the handler reads the new state.
    if (m_bToggle && ::GetFocus() == m_hWnd)
    {
        m_bChecked = !m_bChecked;
        Invalidate(FALSE);
    }
    // Last: the command may destroy this button.
    ::SendMessageW(GetNotifyTarget(), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

void CSButton::SetPressedWait(PressedWait pfnWait)
{
    // Null is replaced here, so SimulateClick can call the pointer without a test.
    g_pfnPressedWait = pfnWait != nullptr ? pfnWait : &WaitPressed;
}

void CSButton::SimulateClick()
{
    if (m_hWnd == nullptr || !IsWindowEnabled())
    {
        return;
    }
    // The focus comes first because OnClicked flips a toggle only when the button has it.
    SetFocus();
    m_bPressedLook = true;
    // RDW_UPDATENOW paints at once. The default wait sleeps on this thread, so an ordinary
    // invalidation would not be painted until the pressed look was over.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    g_pfnPressedWait(this);
    m_bPressedLook = false;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    OnClicked();
}

BOOL CSButton::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == m_hWnd)
    {
        SimulateClick();
        // Reporting the key as handled keeps it from a dialog's default button.
        return TRUE;
    }
    return CButton::PreTranslateMessage(pMsg);
}

LRESULT CSButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDBLCLK)
    {
        // The second press of a double click is passed on as an ordinary press, so its release
        // gives a second BN_CLICKED.
        message = WM_LBUTTONDOWN;
    }
    return CButton::DefWindowProc(message, wParam, lParam);
}

void CSButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    DrawSkinned(lpDrawItemStruct, GetWindowText(), kNoColorBar);
}

void CSButton::DrawSkinned(LPDRAWITEMSTRUCT lpDrawItemStruct, const CString& strText, COLORREF crColor)
{
    const RECT& rect = lpDrawItemStruct->rcItem;
    // Create starts with an empty rectangle, so there may be nothing to draw until the layout has
    // placed the button.
    if (rect.bottom == rect.top || m_pSkin == nullptr)
    {
        return;
    }
    const UINT state = lpDrawItemStruct->itemState;
    const bool bDisabled = (state & ODS_DISABLED) != 0;
    // Disabled overrides both other looks. Pressed covers a held mouse button, the keyboard click
    // and a checked toggle; hot covers the focus as well as the mouse.
    const bool bPressed = !bDisabled && ((state & ODS_SELECTED) != 0 || m_bPressedLook || IsChecked());
    const bool bHot = !bDisabled && ((state & ODS_FOCUS) != 0 || m_bHover);
    {
        CBufferedPaintDC dc(lpDrawItemStruct->hDC, &m_backBuffer);
        m_pSkin->DrawButton(&dc, rect, strText, bHot ? 1 : 0, bPressed, bDisabled, m_nImage, m_nFlags, m_bNoPrefix,
                            m_bDropArrow, crColor);
    }
    // Refreshing the tooltip area at each drawing lets it follow a resized button.
    SetButtonTooltipRect(m_pTooltip, rect);
}

void CSButton::OnMouseMove(UINT nFlags, CPoint point)
{
    // The flag limits the sound, the repaint and the leave request to the first move inside the
    // button. They happen again once a leave or a loss of focus has cleared it.
    if (!m_bHover)
    {
        m_bHover = true;
        TrackMouseLeave(m_hWnd);
        Invalidate(FALSE);
        if (m_bSounds)
        {
            PlayUISound(L"Hoover", 0, kSoundIntervalMs);
        }
    }
    CButton::OnMouseMove(nFlags, point);
}

void CSButton::OnMouseLeave()
{
    m_bHover = false;
    Invalidate(FALSE);
    CButton::OnMouseLeave();
}

void CSButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bAutoRepeat)
    {
        KillRepeatTimer();
        // The first repeat comes after 400 ms and the next ones every 100 ms, so a press held for
        // one second posts about seven commands. The normal click on release comes on top.
        m_nRepeatTimer = SetTimer(kRepeatTimerId, kRepeatFirstMs);
    }
    CButton::OnLButtonDown(nFlags, point);
}

void CSButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    KillRepeatTimer();
    // The release may click the button, and the command may destroy it.
    CButton::OnLButtonUp(nFlags, point);
}

void CSButton::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kRepeatTimerId)
    {
        CButton::OnTimer(nIDEvent);
        return;
    }
    PlaySelectSound();
    ::PostMessageW(GetNotifyTarget(), WM_COMMAND, static_cast<WPARAM>(m_nCommandId), 0);
    // Setting a timer with the same id replaces the running one, which changes the interval from
    // 400 to 100 ms.
    m_nRepeatTimer = SetTimer(kRepeatTimerId, kRepeatNextMs);
}

void CSButton::KillRepeatTimer()
{
    if (m_nRepeatTimer != 0)
    {
        KillTimer(kRepeatTimerId);
        m_nRepeatTimer = 0;
    }
}

void CSButton::PostChildFocus()
{
    CWnd* pParent = GetParent();
    if (pParent != nullptr)
    {
        // Gaining and losing the focus post the same message, so the receiver has to look up where
        // the focus is. Being posted, it arrives after the focus change is complete.
        pParent->PostMessage(UWM_CHILD_FOCUS, reinterpret_cast<WPARAM>(this), 0);
    }
}

void CSButton::OnSetFocus(CWnd* pOldWnd)
{
    CButton::OnSetFocus(pOldWnd);
    PostChildFocus();
}

void CSButton::OnKillFocus(CWnd* pNewWnd)
{
    m_bHover = false;
    Invalidate(FALSE);
    CButton::OnKillFocus(pNewWnd);
    PostChildFocus();
}

void CSButton::OnEnable(BOOL bEnable)
{
    // The auto-repeat setting stays; a running repeat ends.
    if (!bEnable)
    {
        KillRepeatTimer();
    }
    Invalidate(FALSE);
    CButton::OnEnable(bEnable);
}

void CSButton::OnShowWindow(BOOL bShow, UINT nStatus)
{
    // Applies to showing and hiding alike; a button hidden while held would otherwise go on
    // posting commands.
    KillRepeatTimer();
    CButton::OnShowWindow(bShow, nStatus);
}

void CSButton::TogglePopup(bool& rbOpen, bool bPopupVisible, const std::function<void(const RECT&)>& show,
                           const std::function<void()>& close)
{
    // With the flag set but the popup gone, the closing notice is still on its way. Doing nothing
    // then keeps the click that dismissed the menu from opening it again.
    if (rbOpen)
    {
        if (bPopupVisible)
        {
            close();
        }
        return;
    }
    if (bPopupVisible)
    {
        return;
    }
    RECT anchor = {};
    GetClientRect(&anchor);
    ClientToScreen(&anchor);
    // Set and painted before the menu runs, so a button whose IsChecked includes this flag looks
    // pressed while its menu is open.
    rbOpen = true;
    PlayUISound(L"Select", 0, kSoundIntervalMs);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // Last: the menu's loop may run a command that destroys this button.
    show(anchor);
}

void CSButton::ClickWithPopup(const std::function<void()>& toggle)
{
    // Copied to a local because the object may be gone after the toggle. The check uses the handle
    // and compares the address without touching a member; it also catches a handle that now
    // belongs to another window.
    const HWND hWnd = m_hWnd;
    toggle();
    if (::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this)
    {
        // The qualified call skips the override, which would call this method again without end.
        CSButton::OnClicked();
    }
}

bool CSButton::IsPopupKey(const MSG* pMsg) const
{
    return pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd &&
           (pMsg->wParam == VK_PRIOR || pMsg->wParam == VK_NEXT || pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN);
}

HBRUSH CSButton::CtlColor(CDC*, UINT)
{
    // A null brush fills nothing, so the background is not painted ahead of the owner drawing.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}
