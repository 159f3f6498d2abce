/*
 * Shows a popup grid of 45 palette colours and turns mouse, wheel and key input into one delivered
 * colour. A single int names what is under the pointer: cells are 0 to 44 and the controls are
 * negative, so hit testing, highlighting, drawing and choosing share the same numbers. CalcSize()
 * stores the rectangles that hit testing and painting read, so it must run before either of them.
 * Brightness is computed from the fixed palette at each use, so the drawn, compared and delivered
 * colours agree.
 */
#include "SColorMenu.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/core/Color.h"
#include "Shared/core/HslColor.h"
#include "Shared/core/Language.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/DrawPrimitives.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSColorMenu, CSMenuBase)

BEGIN_MESSAGE_MAP(CSColorMenu, CSMenuBase)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

const COLORREF ColorPickerPalette[45] = {
    RGB(252, 233, 80),  RGB(224, 203, 60),  RGB(196, 173, 40),  RGB(168, 143, 20),  RGB(140, 113, 0),
    RGB(252, 175, 62),  RGB(225, 147, 47),  RGB(198, 120, 31),  RGB(171, 92, 15),   RGB(145, 65, 0),
    RGB(233, 185, 110), RGB(200, 154, 83),  RGB(167, 123, 55),  RGB(133, 91, 28),   RGB(100, 60, 0),
    RGB(152, 255, 60),  RGB(134, 214, 45),  RGB(116, 173, 30),  RGB(98, 132, 15),   RGB(80, 91, 0),
    RGB(110, 180, 255), RGB(83, 145, 229),  RGB(56, 110, 203),  RGB(29, 75, 177),   RGB(0, 40, 120),
    RGB(173, 127, 168), RGB(150, 97, 151),  RGB(128, 68, 134),  RGB(105, 39, 117),  RGB(83, 10, 100),
    RGB(240, 40, 40),   RGB(200, 30, 30),   RGB(160, 20, 20),   RGB(120, 10, 10),   RGB(80, 0, 0),
    RGB(255, 255, 255), RGB(237, 237, 237), RGB(225, 225, 225), RGB(200, 200, 200), RGB(180, 180, 180),
    RGB(160, 160, 160), RGB(120, 120, 120), RGB(100, 100, 100), RGB(80, 80, 80),    RGB(0, 0, 0)};

namespace
{
// Gives an empty string while no language is loaded, so the constructor can use it without a
// check.
CString LanguageText(LPCWSTR pszKey)
{
    const CLanguage* pLanguage = GetLanguage();
    return pLanguage != nullptr ? CString(pLanguage->GetString(pszKey)) : CString();
}

// Controls and ElementNone are negative, so this test also guards every use of an element number
// as a palette index.
bool IsCell(int nElement)
{
    return nElement >= 0 && nElement < CSColorMenu::kCount;
}
} // namespace

// The captions are read once here; a menu that already exists keeps them when the language
// changes.
CSColorMenu::CSColorMenu(CSMenuBase* pParentMenu, bool bShowNone)
    : CSMenuBase(pParentMenu, false), m_nSelected(-1), m_nHot(ElementNone), m_nBrightness(50),
      m_bShowNone(bShowNone), m_strNone(LanguageText(L"NONE")), m_strAutomatic(LanguageText(L"MENU_AUTO_COLOR")),
      m_grid(), m_minus(), m_percent(), m_plus(), m_automatic(), m_noColor()
{
}

// Works from the unmodified colour each time, so stepping the brightness down and up again loses
// nothing to rounding.
COLORREF CSColorMenu::ApplyBrightness(COLORREF cr, int b)
{
    if (b == 50)
    {
        return cr;
    }
    if (b > 50)
    {
        CColor color(cr);
        // The blend amount grows from 0 just above 50 to 70 at full brightness: b = 75 gives (150
        // - 100) * 0.7 = 35. White is thus never reached completely and the cells stay
        // distinguishable.
        color.BlendTo(RGB(255, 255, 255), static_cast<int>((2 * b - 100) * 0.7));
        return color;
    }
    // A grey has no hue, and raising its saturation below would tint it, so greys keep their value
    // on the dark side.
    if (GetRValue(cr) == GetGValue(cr) && GetGValue(cr) == GetBValue(cr))
    {
        return cr;
    }
    // Darkening also raises the saturation. For b = 25, c is 45: saturation grows by 0.45, capped
    // at 1, and lightness is multiplied by (100 - 13.5) / 100 = 0.865. At b = 0, c is 90 and the
    // factor is 0.73.
    const double c = (100 - 2 * b) * 0.9;
    CHslColor hsl;
    hsl.FromRgb(cr);
    hsl.m_saturation = std::min(1.0, std::max(0.0, hsl.m_saturation + c / 100));
    hsl.m_lightness = std::max(0.0, (100 - 0.3 * c) * hsl.m_lightness / 100);
    return hsl.ToRgb();
}

// There is no range check: nIndex must be 0 to 44, which callers here ensure with IsCell() or
// their loop bounds.
COLORREF CSColorMenu::GetCellColor(int nIndex) const
{
    return ApplyBrightness(ColorPickerPalette[nIndex], m_nBrightness);
}

// The comparison uses the current brightness, so set the brightness first. A colour taken from a
// cell at 70 is not found while the menu stands at 50.
void CSColorMenu::SetSelectedColor(COLORREF cr)
{
    // -1 is also the number of ElementAutomatic, so with no cell selected DrawElement() highlights
    // the automatic entry.
    m_nSelected = -1;
    if (cr == kColorAutomatic)
    {
        return;
    }
    for (int i = 0; i < kCount; ++i)
    {
        if (GetCellColor(i) == cr)
        {
            m_nSelected = i;
            return;
        }
    }
}

// Neither repaints nor changes the selection: the selected index stays on its cell, whose colour
// shifts with the brightness. Callers invalidate the window themselves.
void CSColorMenu::SetBrightness(int nBrightness)
{
    m_nBrightness = std::max(0, std::min(100, nBrightness));
}

// ---- geometry ----

SIZE CSColorMenu::CalcSize()
{
    const int scale = Scale();
    const int s = scale * SelDistance();
    // One row height serves the brightness row and the entry row: the tallest of the menu icon, 18
    // scaled pixels and 1.8 times the text height.
    const int r = std::max<int>({scale * static_cast<int>(MenuIconSize().cy), 18 * scale, static_cast<int>(1.8 * MeasureText(m_strAutomatic).cy)});
    const int nGridWidth = kColumns * 32 * scale;
    const int nGridHeight = ((kCount + kColumns - 1) / kColumns) * 24 * scale;
    int nEntries = 2 * s + MeasureText(m_strAutomatic).cx;
    if (m_bShowNone)
    {
        nEntries += 2 * s + MeasureText(m_strNone).cx;
    }
    // The wider of grid and captions decides. At scale 1 the grid is 5 * 32 = 160 by 9 * 24 = 216.
    const int nWidth = 2 * s + std::max(nGridWidth, nEntries);
    const int nInner = nWidth - 2 * s;
    m_grid = RECT{s, s, s + nGridWidth, s + nGridHeight};
    // Rows are one pixel apart. With scale 1, s = 4 and r = 18 the grid ends at 220, the
    // brightness row spans 221 to 239, the entries 240 to 258, and the height is 262.
    const int yBright = m_grid.bottom + 1;
    m_minus = RECT{s, yBright, s + r, yBright + r};
    m_plus = RECT{s + nGridWidth - r, yBright, s + nGridWidth, yBright + r};
    m_percent = RECT{m_minus.right + 1, yBright, m_plus.left - 1, yBright + r};
    const int yEntry = yBright + r + 1;
    const int nEntryWidth = std::max(nGridWidth, nInner);
    if (m_bShowNone)
    {
        m_automatic = RECT{s, yEntry, s + nEntryWidth / 2, yEntry + r};
        m_noColor = RECT{m_automatic.right, yEntry, s + nEntryWidth, yEntry + r};
    }
    else
    {
        m_automatic = RECT{s, yEntry, s + nEntryWidth, yEntry + r};
        // An empty rectangle contains no point, so HitTest() cannot return ElementNoColor when the
        // entry is left out.
        m_noColor = RECT{};
    }
    return SIZE{nWidth, yEntry + r + s};
}

// The 32 by 24 cell size must match the one in CalcSize() and HitTest(). Cell 7 lies in column 2,
// row 1, so at scale 1 it starts 64 right of and 24 below the grid corner.
RECT CSColorMenu::GetElementRect(int nElement) const
{
    if (IsCell(nElement))
    {
        const int scale = Scale();
        const int x = m_grid.left + (nElement % kColumns) * 32 * scale;
        const int y = m_grid.top + (nElement / kColumns) * 24 * scale;
        return RECT{x, y, x + 32 * scale, y + 24 * scale};
    }
    switch (nElement)
    {
    case ElementMinus:
        return m_minus;
    case ElementPercent:
        return m_percent;
    case ElementPlus:
        return m_plus;
    case ElementAutomatic:
        return m_automatic;
    case ElementNoColor:
        return m_noColor;
    default:
        return RECT{};
    }
}

int CSColorMenu::HitTest(POINT point) const
{
    // PtInRect() excludes the right and bottom edges, which keeps the index within the grid. At
    // scale 1, a point 70 right and 30 down gives row 1, column 2, so cell 7.
    if (::PtInRect(&m_grid, point))
    {
        const int scale = Scale();
        const int nIndex = ((point.y - m_grid.top) / (24 * scale)) * kColumns + (point.x - m_grid.left) / (32 * scale);
        return IsCell(nIndex) ? nIndex : ElementNone;
    }
    const int others[] = {ElementMinus, ElementPercent, ElementPlus, ElementAutomatic, ElementNoColor};
    for (int nElement : others)
    {
        const RECT rect = GetElementRect(nElement);
        if (::PtInRect(&rect, point))
        {
            return nElement;
        }
    }
    return ElementNone;
}

// ---- showing ----

void CSColorMenu::Popup(const RECT& anchor, int nPlacement, bool bAtLeastAnchorWidth)
{
    m_nHot = ElementNone;
    CSMenuBase::Popup(anchor, nPlacement, bAtLeastAnchorWidth);
}

void CSColorMenu::Close(bool bNotify, CWnd* pTarget)
{
    // A menu that is hidden or has no window never reaches the base class, so closing it again has
    // no effect.
    if (m_hWnd == nullptr || !IsWindowVisible())
    {
        return;
    }
    m_nHot = ElementNone;
    CSMenuBase::Close(bNotify, pTarget);
}

BOOL CSColorMenu::PreTranslateMessage(MSG* pMsg)
{
    UINT nKey = 0;
    // Keys taken here end with TRUE even when they do nothing, so they do not travel on to other
    // windows.
    if (TakeKeyMessage(pMsg, &nKey))
    {
        if (nKey == VK_ADD || nKey == VK_SUBTRACT)
        {
            ChangeBrightness(nKey == VK_ADD ? 5 : -5);
        }
        else if (nKey == VK_ESCAPE)
        {
            CloseLevel();
        }
        return TRUE;
    }
    if (pMsg->message == WM_MOUSEWHEEL)
    {
        // Only the sign of the wheel delta counts: one message is one step of 5, however fast the
        // wheel turns.
        ChangeBrightness(GET_WHEEL_DELTA_WPARAM(pMsg->wParam) > 0 ? 5 : -5);
        return TRUE;
    }
    return CSMenuBase::PreTranslateMessage(pMsg);
}

// ---- mouse ----

void CSColorMenu::ChangeBrightness(int nDelta)
{
    const int nOld = m_nBrightness;
    SetBrightness(m_nBrightness + nDelta);
    // At the ends of the range the clamp leaves the value as it was, and there is neither sound
    // nor repaint.
    if (m_nBrightness != nOld)
    {
        PlayUISound(L"Hoover", 0, 0);
        Invalidate(FALSE);
    }
}

void CSColorMenu::OnMouseMove(UINT, CPoint point)
{
    if (m_pParentMenu != nullptr)
    {
        m_pParentMenu->HighlightOpenSubMenuItem();
    }
    SetHotElement(m_nHot, HitTest(point), ElementNone);
}

void CSColorMenu::OnLButtonDown(UINT nFlags, CPoint point)
{
    // When the menu acts on the press, it runs the same path as a release, including the
    // TakeLeftRelease() check.
    if (ActsOnPress())
    {
        OnLButtonUp(nFlags, point);
    }
}

void CSColorMenu::OnLButtonUp(UINT, CPoint point)
{
    if (!TakeLeftRelease())
    {
        return;
    }
    const int nElement = HitTest(point);
    switch (nElement)
    {
    // The brightness controls return without delivering anything, so the menu stays open for
    // further steps.
    case ElementMinus:
        SetBrightness(m_nBrightness - 5);
        Invalidate(FALSE);
        return;
    case ElementPlus:
        SetBrightness(m_nBrightness + 5);
        Invalidate(FALSE);
        return;
    case ElementPercent:
        SetBrightness(50);
        Invalidate(FALSE);
        return;
    case ElementNone:
        return;
    default:
        // The highlighted element takes precedence over the one at the point. Nothing may touch
        // members after this call.
        Choose(m_nHot != ElementNone ? m_nHot : (m_nSelected >= 0 ? m_nSelected : nElement));
        return;
    }
}

// Delivers the element's colour; the menu may be deleted on return.
void CSColorMenu::Choose(int nElement)
{
    COLORREF cr = kColorAutomatic;
    if (IsCell(nElement))
    {
        cr = GetCellColor(nElement);
        m_nSelected = nElement;
    }
    else if (nElement == ElementNoColor)
    {
        cr = kColorNone;
        m_nSelected = -1;
    }
    else if (nElement == ElementAutomatic)
    {
        m_nSelected = -1;
    }
    else
    {
        // Brightness controls carry no colour, so they end here without a delivery.
        return;
    }
    // The selection is stored before this call because the menu may no longer exist after it.
    DeliverChoice(UWM_COLOR_CHOSEN, static_cast<WPARAM>(cr));
}

// ---- painting ----

void CSColorMenu::OnPaint()
{
    CBufferedPaintDC dc(this, true, &m_paintCache);
    RECT client = {};
    GetClientRect(&client);
    FillFramedRect(&dc, client, SkinColor(SkinColorMenuBackground), SkinColor(SkinColorMenuBorder));
    // The old font is put back at the end, as a font must not be deleted while it is selected into
    // a device context.
    const HGDIOBJ hOldFont = ::SelectObject(dc.GetSafeHdc(), MenuFont());
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < kCount; ++i)
    {
        DrawElement(dc, i);
    }
    const int others[] = {ElementMinus, ElementPercent, ElementPlus, ElementAutomatic, ElementNoColor};
    for (int nElement : others)
    {
        if (nElement != ElementNoColor || m_bShowNone)
        {
            DrawElement(dc, nElement);
        }
    }
    ::SelectObject(dc.GetSafeHdc(), hOldFont);
}

void CSColorMenu::DrawElement(CDC& dc, int nElement)
{
    RECT rect = GetElementRect(nElement);
    // While something is hot only that element is highlighted; the selection shows again once the
    // pointer leaves.
    const bool bHot = m_nHot != ElementNone ? nElement == m_nHot : nElement == m_nSelected;
    if (bHot)
    {
        FillFramedRect(&dc, rect, SkinColor(SkinColorMenuBarSelection), SkinColor(SkinColorMenuSelectionBorder));
    }
    else
    {
        dc.FillSolidRect(&rect, SkinColor(SkinColorMenuBackground));
    }
    if (IsCell(nElement))
    {
        ::InflateRect(&rect, -2, -2);
        dc.FillSolidRect(&rect, GetCellColor(nElement));
        return;
    }
    CString strText;
    switch (nElement)
    {
    case ElementMinus:
        strText = L"-";
        break;
    case ElementPlus:
        strText = L"+";
        break;
    case ElementPercent:
        // The value is shown doubled, so the neutral 50 reads 100% and the range runs from 0% to
        // 200%.
        strText.Format(L"%d%%", 2 * m_nBrightness);
        break;
    case ElementAutomatic:
        strText = m_strAutomatic;
        break;
    default:
        strText = m_strNone;
        break;
    }
    UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX;
    if (IsMirroredLayout(false))
    {
        nFormat |= DT_RTLREADING;
    }
    dc.SetTextColor(SkinColor(SkinColorFont));
    ::DrawTextW(dc.GetSafeHdc(), strText.GetString(), strText.GetLength(), &rect, nFormat);
}
