/*
 * Runs a skinned tool bar: it holds the button records, lets the skin measure, hit-test and draw
 * them, and posts the id of a used button to the owner, else the parent. Mouse handlers maintain
 * the hot id, the pressed flag and the last x, from which the skin derives the arrow states. When
 * the buttons do not fit, m_nFirstShown is the index where the visible row starts; after changing
 * it, the arrows and tooltips must be updated too. A customizable bar adds a context menu whose
 * commands edit the attached button set, apply it to the bar again and broadcast the change.
 */
#include "Shared/controls/SToolBar.h"

#include "Shared/controls/LayoutMeasureRules.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/TrackMouseLeave.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SMenuBase.h"
#include "Shared/controls/SToolTips.h"
#include "Shared/controls/ToolbarPrefs.h"
#include "Shared/controls/ToolbarSetEditing.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/Language.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSToolBar, CWnd)

BEGIN_MESSAGE_MAP(CSToolBar, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_COMMAND_RANGE(CSToolBar::kCmdAddSeparator, CSToolBar::kCmdReset, OnMenuCommand)
END_MESSAGE_MAP()

namespace
{
const wchar_t kClassName[] = L"QmSkinnedToolBar";
const int kSoundIntervalMs = 170;
const int kMenuPlacementBelow = 1;

using SkinButtons = CArray<SkinToolbarButton, const SkinToolbarButton&>;

// The static initializer runs once per process, however many bars are constructed. The comma
// expression turns the Register call into a value for it.
void RegisterWithLayout()
{
    static const bool s_registered =
        (CLayoutControlClasses::Register({RUNTIME_CLASS(CSToolBar), kLayoutRankBar, false,
                                          &MeasureBar<CSToolBar, &CSToolBar::GetHeight>, true}),
         true);
    (void)s_registered;
}

// Without a language the key itself becomes the text, so a menu item is not left blank.
CString LanguageText(CLanguage* pLanguage, LPCWSTR pszKey)
{
    return pLanguage != nullptr ? CString(pLanguage->GetString(pszKey)) : CString(pszKey);
}
} // namespace

// The last mouse x starts at -100, left of the bar, so the first arrow states are computed as if
// the pointer were elsewhere. OnMouseLeave returns it to the same value.
CSToolBar::CSToolBar(CLanguage* pLanguage, int nStyle)
    : m_bShown(true), m_bHover(false), m_bPressed(false), m_nHotId(kNoButton), m_nFirstShown(0),
      m_nLastMouseX(-100), m_buttonsArea(RECT{}), m_nLeftArrow(3), m_nRightArrow(3), m_nStyle(nStyle),
      m_bCustomizable(false), m_pMenu(nullptr), m_nContextId(kNoButton), m_pTooltips(new CSToolTips(this)),
      m_pSet(nullptr), m_pSkin(CSkin::GetSkin()), m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    RegisterWithLayout();
}

// The menu and tooltip windows go before the bar's own window, and each window is destroyed before
// its object is deleted. The button set is not owned and stays.
CSToolBar::~CSToolBar()
{
    if (m_pMenu != nullptr)
    {
        m_pMenu->DestroyWindow();
        delete m_pMenu;
    }
    if (m_pTooltips->GetSafeHwnd() != nullptr)
    {
        m_pTooltips->DestroyWindow();
    }
    delete m_pTooltips;
    if (m_hWnd != nullptr)
    {
        DestroyWindow();
    }
}

// The window starts with an empty rectangle, so buttons added by ApplyTo are stored without being
// laid out; the first OnSize with a real size does that. The set must outlive the bar, which keeps
// the pointer for later menu commands.
BOOL CSToolBar::Create(CWnd* pParent, bool bCustomizable, CToolbarPrefs* pSet)
{
    CWnd::RegisterClass(kClassName, CS_VREDRAW | CS_HREDRAW, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (!CWnd::Create(kClassName, L"", dwStyle, RECT{}, pParent, 0))
    {
        return FALSE;
    }
    m_bCustomizable = bCustomizable;
    m_pSet = pSet;
    if (m_pSet != nullptr)
    {
        m_pSet->ApplyTo(this);
    }
    if (m_bCustomizable)
    {
        CreateContextMenu();
    }
    return TRUE;
}

// The command ids have to lie within the message map's range, kCmdAddSeparator to kCmdReset, for
// OnMenuCommand to receive them.
void CSToolBar::CreateContextMenu()
{
    m_pMenu = new CSMenu(nullptr, nullptr, nullptr, true, false);
    m_pMenu->AppendItem(LanguageText(m_pLanguage, L"TOOLBAR_CUSTOMIZE_MENU_REMOVE_BTN"), kCmdRemove, 16);
    m_pMenu->AppendItem(LanguageText(m_pLanguage, L"TOOLBAR_CUSTOMIZE_MENU_ADD_SEPARATOR"), kCmdAddSeparator);
    m_pMenu->AppendSeparator();
    m_pMenu->AppendItem(LanguageText(m_pLanguage, L"TOOLBAR_CUSTOMIZE_MENU_RESET"), kCmdReset, 4);
    m_pMenu->AppendSeparator();
    m_pMenu->AppendItem(LanguageText(m_pLanguage, L"TOOLBAR_CUSTOMIZE_MENU_CUSTOMIZE"), kCmdCustomize, 12);
    m_pMenu->Create(this);
}

// ---- buttons ----------------------------------------------------------------------------

void CSToolBar::AddButton(int nId, const CString& strTooltip, bool bToggle)
{
    // Cleared here as well because RecalcLayout returns early, without resetting anything, while
    // the bar has no area.
    m_nHotId = kNoButton;
    CSToolBarButton button;
    button.m_nId = nId;
    button.m_bToggle = bToggle;
    m_buttons.Add(button);
    // Separators, with id -1, get no tooltip. The empty rectangle is a placeholder until
    // UpdateTooltips sets the real one.
    if (nId > 0)
    {
        m_pTooltips->AddTool(strTooltip, RECT{}, nId);
    }
    RecalcLayout();
}

void CSToolBar::RemoveAllButtons()
{
    // The mouse and scroll state is reset here and not left to RecalcLayout, which skips a bar of
    // zero size. An old m_nFirstShown would otherwise hide the start of the next set of buttons.
    m_buttons.RemoveAll();
    m_bPressed = false;
    m_nHotId = kNoButton;
    m_nFirstShown = 0;
    m_pTooltips->RemoveAllTools();
    RecalcLayout();
}

// Returns the first match. Separators share id -1, so a lookup by that id cannot tell them apart.
int CSToolBar::FindButton(int nId) const
{
    for (int i = 0; i < GetButtonCount(); ++i)
    {
        if (m_buttons[i].m_nId == nId)
        {
            return i;
        }
    }
    return -1;
}

void CSToolBar::EnableButton(int nId, bool bEnable)
{
    const int nIndex = FindButton(nId);
    if (nIndex < 0 || m_buttons[nIndex].m_bEnabled == bEnable)
    {
        return;
    }
    m_buttons[nIndex].m_bEnabled = bEnable;
    // Dropping the press makes OnLButtonUp ignore a release that began before the button's state
    // changed.
    if (m_nHotId == nId)
    {
        m_bPressed = false;
    }
    Redraw();
}

// Shared by the setters below: an unknown id is ignored and an equal value causes no redraw, so
// owners can set the same state repeatedly at little cost.
template <class T> void CSToolBar::SetButtonField(int nId, T CSToolBarButton::*pField, const T& value)
{
    const int nIndex = FindButton(nId);
    if (nIndex >= 0 && !(m_buttons[nIndex].*pField == value))
    {
        m_buttons[nIndex].*pField = value;
        Redraw();
    }
}

void CSToolBar::SetButtonText(int nId, const CString& strText)
{
    SetButtonField(nId, &CSToolBarButton::m_strText, strText);
}

void CSToolBar::SetButtonColor(int nId, COLORREF crColor)
{
    SetButtonField(nId, &CSToolBarButton::m_crColor, crColor);
}

void CSToolBar::SetButtonImage(int nId, int nImage)
{
    SetButtonField(nId, &CSToolBarButton::m_nImage, nImage);
    // Another image can have another width, which moves the buttons after it. The new layout also
    // scrolls back to the first button and clears the hot one.
    RecalcLayout();
}

void CSToolBar::SetToggleButton(int nId)
{
    SetButtonField(nId, &CSToolBarButton::m_bToggle, true);
}

void CSToolBar::CheckButton(int nId, bool bChecked)
{
    SetButtonField(nId, &CSToolBarButton::m_bChecked, bChecked);
}

bool CSToolBar::IsButtonChecked(int nId) const
{
    const int nIndex = FindButton(nId);
    return nIndex >= 0 && m_buttons[nIndex].m_bChecked;
}

// Does from code what a click does, with two differences: a checked button is ignored, and a
// toggle button does not change its checked state. The button is scrolled into view and painted
// hot before the notification is posted.
void CSToolBar::PressButton(int nId)
{
    const int nIndex = FindButton(nId);
    if (!IsWindowEnabled() || nIndex < 0 || !m_buttons[nIndex].m_bEnabled || m_buttons[nIndex].m_bChecked)
    {
        return;
    }
    EnsureButtonVisible(nId);
    m_bHover = true;
    m_nHotId = nId;
    RepaintNow();
    Notify(nId);
}

// Scaled width of the image the button shows; 0 without a skin.
int CSToolBar::ButtonWidth(int nIndex) const
{
    if (m_pSkin == nullptr)
    {
        return 0;
    }
    const CSToolBarButton& button = m_buttons[nIndex];
    return m_pSkin
        ->GetToolbarButtonSize(IsSmall(), m_pSkin->GetToolbarImage(IsSmall(), button.m_nId, button.m_nImage), false)
        .cx;
}

// Near is the edge where the button begins in reading direction, far the one where it ends. With
// the area's left at 10 and widths of 24, the third button from the first shown has near 58 and
// far 82. Mirrored, with right at 199, an offset of 48 gives near 152 and far 128. The added 1 is
// there because right counts as the last pixel inside. False means the button is scrolled off
// before the start.
bool CSToolBar::GetLayoutEdges(int nIndex, int* pNear, int* pFar) const
{
    if (nIndex < m_nFirstShown)
    {
        return false;
    }
    const bool bMirrored = IsMirroredLayout(false);
    int nOffset = 0;
    for (int i = m_nFirstShown; i < nIndex; ++i)
    {
        nOffset += ButtonWidth(i);
    }
    const int nWidth = ButtonWidth(nIndex);
    if (bMirrored)
    {
        *pNear = m_buttonsArea.right + 1 - nOffset;
        *pFar = *pNear - nWidth;
    }
    else
    {
        *pNear = m_buttonsArea.left + nOffset;
        *pFar = *pNear + nWidth;
    }
    return true;
}

void CSToolBar::EnsureButtonVisible(int nId)
{
    const int nIndex = FindButton(nId);
    if (!IsWindowEnabled() || nIndex < 0 || m_pSkin == nullptr)
    {
        return;
    }
    if (nIndex < m_nFirstShown)
    {
        m_nFirstShown = nIndex;
    }
    else
    {
        const bool bMirrored = IsMirroredLayout(false);
        int nNear = 0;
        int nFar = 0;
        auto beyond = [&]() { return bMirrored ? nFar < m_buttonsArea.left : nFar > m_buttonsArea.right + 1; };
        // Past the area's start: the button is not the first one shown yet.
        auto nearInside = [&]() { return bMirrored ? nNear <= m_buttonsArea.right : nNear > m_buttonsArea.left; };
        // Scrolls one button at a time until the far edge fits. With an area of 0 to 99 and
        // buttons 30 wide, index 4 ends at 150, then 120, then 90, so the first shown becomes 2.
        // GetLayoutEdges must come before the two lambdas, which read the edges it fills in. A
        // button wider than the area stops the loop once it is the first shown.
        while (m_nFirstShown < nIndex && GetLayoutEdges(nIndex, &nNear, &nFar) && beyond() && nearInside())
        {
            ++m_nFirstShown;
        }
    }
    UpdateArrowStates();
    UpdateTooltips();
    Redraw();
}

// The result is in screen coordinates; an empty rectangle means no skin, no window or an unknown
// id.
RECT CSToolBar::GetButtonRect(int nId) const
{
    if (m_pSkin == nullptr || m_hWnd == nullptr || FindButton(nId) < 0)
    {
        return RECT{};
    }
    SkinButtons buttons;
    MakeSkinButtons(buttons, kNoButton);
    RECT rect = m_pSkin->GetToolbarButtonRect(BarRect(), IsSmall(), buttons.GetData(), GetButtonCount(),
                                              m_nFirstShown, nId, IsMirroredLayout(false));
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// A hidden bar reports 0 so that the layout, which measures through this method, reserves no room
// for it.
int CSToolBar::GetHeight() const
{
    return m_bShown && m_pSkin != nullptr ? m_pSkin->GetToolbarHeight(IsSmall()) : 0;
}

// ---- layout -------------------------------------------------------------------------------

RECT CSToolBar::BarRect() const
{
    // Stays empty before the window exists, which RecalcLayout takes as nothing to lay out.
    RECT rect = {};
    if (m_hWnd != nullptr)
    {
        ::GetClientRect(m_hWnd, &rect);
    }
    return rect;
}

RECT CSToolBar::ButtonsArea() const
{
    return m_pSkin != nullptr ? m_pSkin->GetToolbarButtonsArea(IsSmall(), BarRect()) : RECT{};
}

void CSToolBar::MakeSkinButtons(SkinButtons& buttons, int nContextId) const
{
    buttons.SetSize(GetButtonCount());
    for (int i = 0; i < GetButtonCount(); ++i)
    {
        const CSToolBarButton& from = m_buttons[i];
        SkinToolbarButton& to = buttons[i];
        to.id = from.m_nId;
        to.image = from.m_nImage;
        to.text = from.m_strText;
        to.color = from.m_crColor;
        // Disabling the whole bar makes the buttons look disabled without losing their own flags,
        // which apply again once it is enabled.
        to.enabled = from.m_bEnabled && IsWindowEnabled();
        // nContextId keeps a second button highlighted while its context menu is open. Id -1 is
        // excluded because separators share it and would light up together.
        to.hot = from.m_nId != -1 && (from.m_nId == m_nHotId || from.m_nId == nContextId);
        to.checked = from.m_bChecked;
    }
}

// The skin computes the states from the pressed flag, the last mouse x and the first shown button,
// so call this after changing one of them. The result tells callers whether a redraw is needed.
bool CSToolBar::UpdateArrowStates()
{
    if (m_pSkin == nullptr || m_hWnd == nullptr)
    {
        return false;
    }
    SkinButtons buttons;
    MakeSkinButtons(buttons, kNoButton);
    int nLeft = 3;
    int nRight = 3;
    m_pSkin->GetToolbarArrowStates(IsSmall(), m_bPressed, m_nLastMouseX, GetButtonCount(), m_nFirstShown, BarRect(),
                                   buttons.GetData(), &nLeft, &nRight, IsMirroredLayout(false));
    const bool bChanged = nLeft != m_nLeftArrow || nRight != m_nRightArrow;
    m_nLeftArrow = nLeft;
    m_nRightArrow = nRight;
    return bChanged;
}

void CSToolBar::UpdateTooltips()
{
    m_pTooltips->Hide();
    const RECT area = ButtonsArea();
    int x = area.left;
    for (int i = 0; i < GetButtonCount(); ++i)
    {
        const int nId = m_buttons[i].m_nId;
        if (i < m_nFirstShown)
        {
            // A button scrolled off gets an empty rectangle, or its tooltip would still appear
            // where it used to be.
            if (nId > 0)
            {
                m_pTooltips->SetToolRect(RECT{}, nId);
            }
            continue;
        }
        const int nWidth = ButtonWidth(i);
        if (nId > 0)
        {
            const RECT button = {x, area.top, x + nWidth, area.bottom};
            // Cuts off a button that runs past the end: with an area of 10 to 109, a button from
            // 100 to 124 gets a tooltip area of 100 to 110.
            const RECT areaEnd = {area.left, area.top, area.right + 1, area.bottom};
            RECT clipped = {};
            ::IntersectRect(&clipped, &button, &areaEnd);
            m_pTooltips->SetToolRect(clipped, nId);
        }
        x += nWidth;
    }
}

void CSToolBar::RecalcLayout()
{
    const RECT rect = BarRect();
    if (::IsRectEmpty(&rect))
    {
        return;
    }
    // These resets come first because the arrow and tooltip updates below read them. A new layout
    // therefore starts again from the first button.
    m_nHotId = kNoButton;
    m_bPressed = false;
    m_nFirstShown = 0;
    m_buttonsArea = ButtonsArea();
    UpdateArrowStates();
    UpdateTooltips();
    Redraw();
}

void CSToolBar::Redraw()
{
    if (m_hWnd != nullptr)
    {
        Invalidate(FALSE);
    }
}

void CSToolBar::RepaintNow()
{
    if (m_hWnd != nullptr)
    {
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

int CSToolBar::HitButton(POINT point) const
{
    if (m_pSkin == nullptr)
    {
        return kNoButton;
    }
    SkinButtons buttons;
    MakeSkinButtons(buttons, kNoButton);
    return m_pSkin->ToolbarButtonFromPoint(IsSmall(), BarRect(), buttons.GetData(), GetButtonCount(), m_nFirstShown,
                                           point, IsMirroredLayout(false));
}

// Posted, not sent, so the mouse handler has finished before the receiver acts, even if that
// rebuilds the buttons.
void CSToolBar::Notify(int nId)
{
    CWnd* pTarget = GetOwner() != nullptr ? GetOwner() : GetParent();
    if (pTarget != nullptr)
    {
        // wParam is the bar object: receivers tell their own bar by its pointer.
        pTarget->PostMessage(UWM_FORMATBAR_ACTION, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(nId));
    }
}

// ---- messages -----------------------------------------------------------------------------

void CSToolBar::OnPaint()
{
    CBufferedPaintDC dc(this, true, &m_backBuffer);
    if (m_pSkin == nullptr)
    {
        return;
    }
    const RECT rect = BarRect();
    const bool bMenuOpen = m_pMenu != nullptr && m_pMenu->IsOpen();
    SkinButtons buttons;
    // The context id outlives the menu, so it counts only while the menu is open.
    MakeSkinButtons(buttons, bMenuOpen ? m_nContextId : kNoButton);
    m_pSkin->DrawToolbarBackground(IsSmall(), &dc, rect, m_nLeftArrow, m_nRightArrow);
    m_pSkin->DrawToolbarButtons(IsSmall(), &dc, rect, buttons.GetData(), GetButtonCount(), m_nFirstShown,
                                IsMirroredLayout(false), m_bPressed);
    m_buttonsArea = m_pSkin->GetToolbarButtonsArea(IsSmall(), rect);
}

// OnPaint draws the background itself through a buffer; erasing first would cause flicker.
BOOL CSToolBar::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CSToolBar::OnSize(UINT, int cx, int cy)
{
    if (cx != 0 && cy != 0)
    {
        RecalcLayout();
    }
}

void CSToolBar::OnMouseMove(UINT, CPoint point)
{
    bool bChanged = false;
    // Must be set before UpdateArrowStates, which passes it to the skin.
    m_nLastMouseX = point.x;
    if (UpdateArrowStates())
    {
        PlayUISound(L"Hoover", 0, kSoundIntervalMs);
        bChanged = true;
    }
    // Windows reports a mouse leave once per request, so tracking is requested again on the first
    // move after OnMouseLeave.
    if (!m_bHover)
    {
        m_bHover = true;
        TrackMouseLeave(m_hWnd);
    }
    const int nHot = HitButton(point);
    if (nHot != m_nHotId)
    {
        m_nHotId = nHot;
        // Moving off the button cancels the press. Pressing button 5, dragging to 6 and releasing
        // triggers neither, and returning to 5 does not restore the press.
        m_bPressed = false;
        const int nIndex = FindButton(nHot);
        if (nIndex >= 0 && nHot != -1 && m_buttons[nIndex].m_bEnabled)
        {
            PlayUISound(L"Hoover", 0, kSoundIntervalMs);
        }
        bChanged = true;
    }
    if (bChanged)
    {
        Redraw();
    }
}

void CSToolBar::OnMouseLeave()
{
    m_bHover = false;
    m_nHotId = kNoButton;
    m_nLastMouseX = -100;
    UpdateArrowStates();
    Redraw();
}

void CSToolBar::OnLButtonDown(UINT, CPoint)
{
    // Set before UpdateArrowStates so the skin can report an arrow as pressed; OnLButtonUp scrolls
    // on that state.
    m_bPressed = true;
    if (m_nHotId == kNoButton)
    {
        if (UpdateArrowStates())
        {
            Redraw();
        }
        return;
    }
    Redraw();
}

void CSToolBar::OnLButtonUp(UINT, CPoint)
{
    if (!m_bPressed)
    {
        return;
    }
    m_bPressed = false;
    if (m_nHotId == kNoButton)
    {
        // Saved before the refresh, which runs with the press already cleared and would overwrite
        // the state 2 that identifies the arrow used.
        const int nLeft = m_nLeftArrow;
        const int nRight = m_nRightArrow;
        UpdateArrowStates();
        // Mirroring swaps the arrows' directions: state 2 on the left arrow goes back normally,
        // but forward in a mirrored layout, for example from first shown 1 to 2.
        const bool bMirrored = IsMirroredLayout(false);
        const bool bBack = (bMirrored ? nRight : nLeft) == 2;
        const bool bForward = (bMirrored ? nLeft : nRight) == 2;
        if (bBack && m_nFirstShown > 0)
        {
            --m_nFirstShown;
        }
        else if (bForward && m_nFirstShown < GetButtonCount())
        {
            ++m_nFirstShown;
        }
        if (bBack || bForward)
        {
            UpdateArrowStates();
            UpdateTooltips();
        }
        Redraw();
        return;
    }
    const int nIndex = FindButton(m_nHotId);
    if (!IsWindowEnabled() || nIndex < 0)
    {
        Redraw();
        return;
    }
    CSToolBarButton& button = m_buttons[nIndex];
    // Flipped before the repaint and the notification, so the receiver already reads the new state
    // from IsButtonChecked.
    if (button.m_bToggle && button.m_bEnabled)
    {
        button.m_bChecked = !button.m_bChecked;
    }
    RepaintNow();
    PlayUISound(L"Select", 0, kSoundIntervalMs);
    if (button.m_bEnabled)
    {
        Notify(button.m_nId);
    }
}

void CSToolBar::OnRButtonUp(UINT, CPoint point)
{
    if (m_bCustomizable && m_pMenu != nullptr)
    {
        OpenContextMenu(point);
    }
}

void CSToolBar::OpenContextMenu(POINT point)
{
    SetFocus();
    // Saved because the hot id is cleared once the pointer leaves the bar for the menu, while the
    // menu commands still need the button.
    m_nContextId = m_nHotId;
    const int nIndex = FindButton(m_nContextId);
    const bool bOverButton = nIndex >= 0 && m_nContextId != -1;
    // A separator goes after the button, so it is refused for the last button and where one
    // already follows. With ids 5, -1, 7 neither 5 nor 7 allows it.
    const bool bCanSeparate = bOverButton && nIndex + 1 < GetButtonCount() &&
                              m_buttons[nIndex + 1].m_nId != -1;
    m_pMenu->EnableItem(kCmdRemove, bOverButton);
    m_pMenu->EnableItem(kCmdAddSeparator, bCanSeparate);
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    // An empty rectangle at the click point, so the menu opens at the pointer and not beside a
    // button.
    const RECT anchor = {screen.x, screen.y, screen.x, screen.y};
    Redraw();
    m_pMenu->Popup(anchor, kMenuPlacementBelow, false);
    Redraw();
}

void CSToolBar::OnMenuCommand(UINT nId)
{
    if (nId == kCmdCustomize)
    {
        CAppConnector* pHost = GetAppConnector();
        if (pHost != nullptr)
        {
            pHost->OpenOptionsDialog(m_hWnd, m_nStyle == 0 ? 3 : 4);
        }
        return;
    }
    EditButtonSet(nId);
}

void CSToolBar::EditButtonSet(UINT nCommand)
{
    if (m_pSet == nullptr)
    {
        return;
    }
    // Stays true for a reset, which reports no result and is treated as a change.
    bool bChanged = true;
    if (nCommand == kCmdAddSeparator)
    {
        bChanged = InsertSeparatorAfterButton(*m_pSet, m_nContextId);
    }
    else if (nCommand == kCmdRemove)
    {
        bChanged = HideButtonInSet(*m_pSet, m_nContextId);
    }
    else if (nCommand == kCmdReset)
    {
        m_pSet->ResetToDefaults();
    }
    // An edit that changed nothing neither rebuilds the bar nor sends the event.
    if (!bChanged)
    {
        return;
    }
    // Applied before the broadcast, so this bar already has the new buttons when the event goes
    // out. The style decides which of the two events is sent.
    m_pSet->ApplyTo(this);
    BroadcastAppEvent(m_nStyle == 0 ? APPEVT_MAIN_TOOLBAR_CHANGED : APPEVT_EDITOR_TOOLBAR_CHANGED, nullptr);
}
