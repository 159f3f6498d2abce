/*
 * Measures and draws a text label, with the window text as the only copy of the text. The layout
 * asks GetTextSize for the size and OnPaint draws with the same font, so the two must keep
 * agreeing on font and wrapping flags, or lines would break differently than measured. SetStyle
 * repaints but does not start a new layout, although bold text may need more room.
 */
#include "StaticText.h"

#include "Shared/controls/ControlPaint.h"
#include "Shared/controls/LayoutMeasureRules.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/SkinText.h"

namespace
{
// A marker rather than a colour: text asked for in exactly this near-white gets the skin's font
// colour instead.
const COLORREF kSkinDefaultColor = 0xFEFFFF;

} // namespace

// SaveDC and RestoreDC put the measuring DC's font back, so no selected font outlives the call. A
// null font measures in whatever font the DC holds.
SIZE MeasureControlText(CFont* pFont, const CString& strText, UINT nFormat, int nWidth)
{
    HDC hDC = GetMeasureDC();
    const int nSaved = ::SaveDC(hDC);
    if (pFont != nullptr)
    {
        ::SelectObject(hDC, pFont->GetSafeHandle());
    }
    RECT rect = {0, 0, nWidth, 0};
    ::DrawTextW(hDC, strText, strText.GetLength(), &rect, nFormat | DT_CALCRECT);
    ::RestoreDC(hDC, nSaved);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

IMPLEMENT_DYNAMIC(CStaticText, CWnd)

BEGIN_MESSAGE_MAP(CStaticText, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_ENABLE()
END_MESSAGE_MAP()

CStaticText::CStaticText()
    : m_nWrapWidth(0), m_pSkin(CSkin::GetSkin()), m_crText(kSkinDefaultColor), m_bCentred(false), m_bBold(false)
{
    static const bool s_registered =
        (CLayoutControlClasses::Register({RUNTIME_CLASS(CStaticText), kLayoutRankStaticText, false,
                                          &MeasureWrappedText<CStaticText, &CStaticText::GetTextSize>, false}),
         true);
    (void)s_registered;
}

BOOL CStaticText::Create(const CString& strText, CWnd* pParent)
{
    m_pSkin = CSkin::GetSkin(); // the skin may have loaded after construction
    LPCWSTR pszClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW, ::LoadCursorW(nullptr, IDC_ARROW), nullptr);
    const RECT rect = {0, 0, 0, 0};
    return CreateEx(0, pszClass, strText, WS_CHILD | WS_VISIBLE, rect, pParent, 0);
}

void CStaticText::SetText(const CString& strText)
{
    SetWindowText(strText);
    Invalidate(FALSE);
}

void CStaticText::SetStyle(bool bCentred, bool bBold, COLORREF crText)
{
    m_bCentred = bCentred;
    m_bBold = bBold;
    m_crText = crText;
    if (m_hWnd != nullptr)
    {
        Invalidate(FALSE);
    }
}

CFont* CStaticText::GetTextFont() const
{
    if (m_pSkin == nullptr)
    {
        return nullptr;
    }
    return m_bBold ? m_pSkin->GetBoldFont() : m_pSkin->GetNormalFont();
}

SIZE CStaticText::MeasureText(const CString& strText, UINT nFormat, int nWidth) const
{
    // A blank stands in for an empty text so that the label keeps the height of one line.
    return MeasureControlText(GetTextFont(), strText.IsEmpty() ? CString(L" ") : strText, nFormat, nWidth);
}

SIZE CStaticText::GetTextSize(int nMaxWidth)
{
    const CString strText = m_hWnd != nullptr ? GetWindowText() : CString();
    const UINT nWrapped = DT_WORDBREAK | DT_NOPREFIX;
    // A width from the caller overrides m_nWrapWidth. Otherwise the text is measured on one line
    // first: at 300 pixels with a wrap width of 200 it is measured again, wrapped in 200; at 150
    // it stays on one line.
    if (nMaxWidth >= 1)
    {
        return MeasureText(strText, nWrapped, nMaxWidth);
    }
    const SIZE size = MeasureText(strText, WithMirroredFlags(DT_SINGLELINE | DT_NOPREFIX, true), 0);
    if (m_nWrapWidth >= 1 && m_nWrapWidth < size.cx)
    {
        return MeasureText(strText, nWrapped, m_nWrapWidth);
    }
    return size;
}

void CStaticText::OnPaint()
{
    CBufferedPaintDC dc(this, true, &m_backBuffer);
    RECT client;
    GetClientRect(&client);
    if (m_pSkin == nullptr)
    {
        return;
    }
    FillSolid(dc.GetSafeHdc(), client, m_pSkin->GetColor(SkinColorWindowBackground));
    const COLORREF crText = GetTextColor();
    const UINT nFormat = WithMirroredFlags(DT_WORDBREAK | DT_NOPREFIX | (m_bCentred ? DT_CENTER : 0), !m_bCentred);
    DrawSkinText(dc.GetSafeHdc(), GetTextFont(), crText, GetWindowText(), client, nFormat);
}

COLORREF CStaticText::GetTextColor() const
{
    // An explicit colour is also kept while the window is disabled.
    if (m_crText != kSkinDefaultColor || m_pSkin == nullptr)
    {
        return m_crText;
    }
    return m_pSkin->GetColor(IsWindowEnabled() ? SkinColorFont : SkinColorInactiveFont);
}

BOOL CStaticText::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CStaticText::OnEnable(BOOL)
{
    // GetTextColor depends on the enabled state, so the text is drawn again.
    Invalidate(FALSE);
}
