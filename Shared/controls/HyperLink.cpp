/*
 * Draws a text label that acts as a link and routes clicks and keys to one activation routine.
 * SetLink stores the URL and command and puts the text into the window itself; painting, measuring
 * and the tooltip then read it back through GetText. Measuring also decides whether the next paint
 * wraps, so GetTextSize has to run for the current width before OnPaint picks its format. Hover
 * and focus change the text colour, so their handlers repaint the label.
 */
#include "HyperLink.h"

#include "Shared/controls/ControlPaint.h"
#include "Shared/controls/LayoutMeasureRules.h"
#include "Shared/controls/SToolTips.h"
#include "Shared/controls/StaticText.h"
#include "Shared/core/Launcher.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/SkinText.h"

IMPLEMENT_DYNAMIC(CHyperLink, CWnd)

BEGIN_MESSAGE_MAP(CHyperLink, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
END_MESSAGE_MAP()

CHyperLink::CHyperLink()
    : m_bCentred(false), m_nCommand(0), m_pSkin(CSkin::GetSkin()), m_bHover(false), m_bWrapped(true)
{
    // The static runs the registration once, when the first instance is constructed. The comma
    // expression is there because Register returns nothing and the static needs a value.
    static const bool s_registered =
        (CLayoutControlClasses::Register({RUNTIME_CLASS(CHyperLink), kLayoutRankStaticText, false,
                                          &MeasureWrappedText<CHyperLink, &CHyperLink::GetTextSize>, true}),
         true);
    (void)s_registered;
}

// The tooltip goes before the window it belongs to.
CHyperLink::~CHyperLink()
{
    m_pToolTip.reset();
}

BOOL CHyperLink::Create(const CString& strText, const CString& strUrl, int nCommand, CWnd* pParent)
{
    m_pSkin = CSkin::GetSkin(); // the skin may have loaded after construction
    // The class has no background brush, since OnPaint fills the background; the hand cursor comes
    // with the class.
    LPCWSTR pszClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW, ::LoadCursorW(nullptr, IDC_HAND), nullptr);
    const RECT rect = {0, 0, 0, 0};
    if (!CreateEx(0, pszClass, L"", WS_CHILD | WS_VISIBLE, rect, pParent, 0))
    {
        return FALSE;
    }
    // Made before SetLink, which passes its text only to a tooltip that already exists.
    m_pToolTip = std::make_unique<CSToolTips>(this);
    SetLink(strText, strUrl, nCommand);
    UpdateTooltip();
    return TRUE;
}

void CHyperLink::SetLink(const CString& strText, const CString& strUrl, int nCommand)
{
    m_strUrl = strUrl;
    m_nCommand = nCommand;
    SetWindowText(strText);
    if (strText.Find(strUrl) < 0)
    {
        // Text "Site" with URL "a.b/c" gives a two-line tip, "Site" above "a.b/c". With empty text
        // the label shows the URL itself, so UpdateTooltip removes the tool again while
        // m_strToolText keeps the URL.
        m_strToolText = strText.IsEmpty() ? strUrl : strText + L"\r\n" + strUrl;
        if (m_pToolTip)
        {
            m_pToolTip->SetToolText(m_strToolText, 1);
        }
    }
    else
    {
        m_strToolText.Empty();
        if (m_pToolTip)
        {
            m_pToolTip->RemoveTool(1);
        }
    }
    UpdateTooltip();
    Invalidate(FALSE);
}

CString CHyperLink::GetText() const
{
    const CString strText = GetWindowText();
    return strText.IsEmpty() ? m_strUrl : strText;
}

bool CHyperLink::ShowsUrl() const
{
    return GetText().Find(m_strUrl) >= 0;
}

bool CHyperLink::HasTool() const
{
    return m_pToolTip && m_pToolTip->HasTool(1);
}

// Hides a tip that may be showing, then either fits tool 1 to the client area or removes it.
// OnSize calls this too, because the tool's rectangle is taken from the current client size.
void CHyperLink::UpdateTooltip()
{
    if (!m_pToolTip)
    {
        return;
    }
    m_pToolTip->Hide();
    if (!m_strUrl.IsEmpty() && !ShowsUrl())
    {
        RECT client;
        GetClientRect(&client);
        m_pToolTip->SetToolRect(client, 1);
    }
    else
    {
        m_pToolTip->RemoveTool(1);
    }
}

SIZE CHyperLink::GetTextSize(int nMaxWidth)
{
    CFont* pFont = m_pSkin != nullptr ? m_pSkin->GetNormalFont() : nullptr;
    const CString strText = GetText();
    const SIZE line =
        MeasureControlText(pFont, strText, WithMirroredFlags(DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS, true), 0);
    m_bWrapped = nMaxWidth >= 1 && line.cx > nMaxWidth;
    if (!m_bWrapped)
    {
        return line;
    }
    const SIZE wrapped = MeasureControlText(pFont, strText, DT_WORDBREAK | DT_NOPREFIX, nMaxWidth);
    return SIZE{nMaxWidth, wrapped.cy};
}

void CHyperLink::OnPaint()
{
    CBufferedPaintDC dc(this, true, &m_backBuffer);
    if (m_pSkin == nullptr)
    {
        return;
    }
    RECT client;
    GetClientRect(&client);
    FillSolid(dc.GetSafeHdc(), client, m_pSkin->GetColor(SkinColorWindowBackground));
    // Focus is asked for at paint time and not stored, so the focus handlers need only invalidate.
    const bool bHot = m_bHover || ::GetFocus() == m_hWnd;
    const COLORREF crText = m_pSkin->GetColor(bHot ? SkinColorHyperlinkText : SkinColorFont);
    UINT nFormat = DT_WORDBREAK | DT_NOPREFIX;
    if (!m_bWrapped)
    {
        // A single line that is too wide loses characters in its middle to an ellipsis. Centring
        // applies to this case only; wrapped text ignores m_bCentred.
        nFormat = DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS | (m_bCentred ? DT_CENTER : 0);
    }
    const bool bCentred = m_bCentred && !m_bWrapped;
    DrawSkinText(dc.GetSafeHdc(), m_pSkin->GetNormalFont(), crText, GetText(), client,
                 WithMirroredFlags(nFormat, !bCentred));
}

BOOL CHyperLink::OnEraseBkgnd(CDC*)
{
    // Nonzero tells Windows the background is dealt with. Erasing here as well would make the
    // label flicker before the buffered paint.
    return TRUE;
}

void CHyperLink::OnSize(UINT, int, int)
{
    UpdateTooltip();
    Invalidate(FALSE);
}

void CHyperLink::OnSetFocus(CWnd*)
{
    Invalidate(FALSE);
}

void CHyperLink::OnKillFocus(CWnd*)
{
    Invalidate(FALSE);
}

void CHyperLink::OnLButtonDown(UINT, CPoint)
{
    Activate(false);
}

void CHyperLink::OnMouseMove(UINT, CPoint)
{
    if (m_bHover)
    {
        return;
    }
    m_bHover = true;
    // Windows drops a leave request once it has delivered WM_MOUSELEAVE, so a new one is made on
    // the first move after each leave. m_bHover keeps further moves from repeating it.
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
    Invalidate(FALSE);
}

void CHyperLink::OnMouseLeave()
{
    m_bHover = false;
    Invalidate(FALSE);
}

bool CHyperLink::IsActivationKey(UINT nChar)
{
    // GetKeyState is negative while a key is held, so this demands that Alt is up and leaves
    // Alt+Enter and Alt+Space alone.
    return (nChar == VK_RETURN || nChar == VK_SPACE) && ::GetKeyState(VK_MENU) >= 0;
}

void CHyperLink::OnKeyDown(UINT nChar, UINT, UINT)
{
    if (IsActivationKey(nChar))
    {
        Activate(true);
        return;
    }
    Default();
}

// The characters of the activation keys are eaten with their key presses.
void CHyperLink::OnChar(UINT nChar, UINT, UINT)
{
    if (nChar == L'\r' || nChar == L' ')
    {
        return;
    }
    Default();
}

// A URL takes precedence, and the command is then not posted. Without a URL, a click with command
// 0 does nothing, while Enter or Space posts even command 0.
void CHyperLink::Activate(bool bAlways)
{
    if (!m_strUrl.IsEmpty())
    {
        OpenLink(m_strUrl, m_hWnd);
        return;
    }
    if (m_nCommand == 0 && !bAlways)
    {
        return;
    }
    CWnd* pTarget = GetOwner();
    if (pTarget != nullptr)
    {
        // Posting lets the current input handler return before the owner acts. MAKEWPARAM keeps
        // the low 16 bits of the command, so it must be at most 65535; the zero high word and zero
        // lParam make it look like a menu command.
        pTarget->PostMessage(WM_COMMAND, MAKEWPARAM(m_nCommand, 0), 0);
    }
}
