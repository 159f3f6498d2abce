/*
 * Draws a skinned check box or radio button as an owner-drawn Windows button and keeps its checked
 * state in m_bChecked, since an owner-drawn button has no check state of its own. A click comes
 * back from the parent as a reflected WM_COMMAND: OnChildNotify sets the new state, then OnClicked
 * unchecks the rest of a radio group and sends a plain command to the owner. Mouse and capture
 * messages change m_bHover, which DrawItem reads together with the item state. Grouped controls
 * hold raw pointers to each other, so each one leaves its group before it is destroyed.
 */
#include "Shared/controls/CheckBox.h"

#include "Shared/controls/LayoutMeasureRules.h"
#include "Shared/controls/TrackMouseLeave.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"

#include <algorithm>
#include <cstdarg>

namespace
{
const DWORD kCheckBoxStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_OWNERDRAW;
const int kSoundIntervalMs = 170;

// The measuring DC: made on first use, kept for the process.
HDC MeasureDC()
{
    static HDC s_hDC = ::CreateCompatibleDC(nullptr);
    return s_hDC;
}

// The caption's size in the skin's normal font (DT_CALCRECT in rect).
SIZE MeasureCaption(CSkin* pSkin, const CString& strText, RECT rect, UINT nFormat)
{
    HDC hDC = MeasureDC();
    HGDIOBJ hOld = ::SelectObject(hDC, pSkin->GetNormalFont()->GetSafeHandle());
    ::DrawTextW(hDC, strText, strText.GetLength(), &rect, nFormat | DT_CALCRECT | DT_NOPREFIX);
    ::SelectObject(hDC, hOld);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}
} // namespace

IMPLEMENT_DYNAMIC(CCheckBox, CButton)

namespace
{
void RegisterWithLayout()
{
    static const bool s_registered =
        (CLayoutControlClasses::Register(
             {RUNTIME_CLASS(CCheckBox), kLayoutRankCheckBox, false,
              &MeasureCheckBox<CCheckBox, &CCheckBox::IsMultiLine, &CCheckBox::GetIdealSize>, true}),
         true);
    (void)s_registered;
}
} // namespace

BEGIN_MESSAGE_MAP(CCheckBox, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_CAPTURECHANGED()
ON_WM_CTLCOLOR_REFLECT()
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CCheckBox::CCheckBox(int nKind)
    : m_bHover(false), m_bChecked(false), m_bMultiLine(false), m_nKind(nKind), m_pSkin(CSkin::GetSkin())
{
    RegisterWithLayout();
}

CCheckBox::~CCheckBox()
{
    // Group links go first, so no other control is left with a pointer to this one. DestroyWindow
    // is called while the object is still a CCheckBox, so messages sent on the way reach its own
    // handlers.
    LeaveGroup();
    DestroyWindow();
}

BOOL CCheckBox::Create(LPCWSTR pszCaption, CWnd* pParent, UINT nID, bool bMultiLine)
{
    const RECT empty = {0, 0, 0, 0};
    BOOL bCreated = CButton::Create(pszCaption, kCheckBoxStyle, empty, pParent, nID);
    if (bCreated)
    {
        // Set after creation, because PreSubclassWindow runs inside it and takes the flag from a
        // style without BS_MULTILINE.
        m_bMultiLine = bMultiLine;
    }
    return bCreated;
}

void CCheckBox::PreSubclassWindow()
{
    const DWORD style = GetStyle();
    m_bMultiLine = (style & BS_MULTILINE) != 0;
    // A button from a dialog template may have another type, such as BS_AUTOCHECKBOX; it is made
    // owner-drawn so that DrawItem is used. The 0xFFFF mask keeps the button styles of the low
    // word, including BS_MULTILINE.
    if ((style & BS_TYPEMASK) != BS_OWNERDRAW || (style & WS_CLIPSIBLINGS) == 0)
    {
        ModifyStyle(0, WS_CHILD | WS_CLIPSIBLINGS);
        SetButtonStyle((style & ~BS_TYPEMASK & 0xFFFF) | BS_OWNERDRAW, TRUE);
    }
    CButton::PreSubclassWindow();
}

void CCheckBox::Redraw()
{
    if (m_hWnd != nullptr)
    {
        Invalidate(FALSE);
    }
}

void CCheckBox::SetCheck(bool bChecked)
{
    // The others are changed directly and not through SetCheck, so there is no recursion. No sound
    // is played and no command is sent from here.
    if (bChecked)
    {
        for (INT_PTR i = 0; i < m_group.GetSize(); ++i)
        {
            CCheckBox* pOther = m_group[i];
            if (pOther->m_bChecked)
            {
                pOther->m_bChecked = false;
                pOther->Redraw();
            }
        }
    }
    if (m_bChecked != bChecked)
    {
        m_bChecked = bChecked;
        Redraw();
    }
}

// The arguments must be exactly nCount CCheckBox pointers, as va_arg can't check them. Three
// controls give six links, two in each list.
void CCheckBox::MakeGroup(int nCount, ...)
{
    CArray<CCheckBox*, CCheckBox*> members;
    va_list args;
    va_start(args, nCount);
    for (int i = 0; i < nCount; ++i)
    {
        members.Add(va_arg(args, CCheckBox*));
    }
    va_end(args);
    for (INT_PTR i = 0; i < members.GetSize(); ++i)
    {
        for (INT_PTR j = 0; j < members.GetSize(); ++j)
        {
            if (i != j)
            {
                members[i]->m_group.Add(members[j]);
            }
        }
    }
}

void CCheckBox::LeaveGroup()
{
    for (INT_PTR i = 0; i < m_group.GetSize(); ++i)
    {
        CArray<CCheckBox*, CCheckBox*>& other = m_group[i]->m_group;
        // Walks backwards so that RemoveAt doesn't shift entries still to be tested, and goes on
        // after a match in case this control was added twice.
        for (INT_PTR j = other.GetSize() - 1; j >= 0; --j)
        {
            if (other[j] == this)
            {
                other.RemoveAt(j);
            }
        }
    }
    m_group.RemoveAll();
}

BOOL CCheckBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
    {
        // A radio button that is already checked stays checked and then neither repaints nor plays
        // the sound, but the notification still goes to the base class.
        const bool bNew = IsRadio() ? true : !m_bChecked;
        if (bNew != m_bChecked)
        {
            m_bChecked = bNew;
            Redraw();
            PlayUISound(L"Select", 0, kSoundIntervalMs);
        }
    }
    return CButton::OnChildNotify(message, wParam, lParam, pResult);
}

void CCheckBox::OnClicked()
{
    if (IsRadio())
    {
        // m_bChecked is already true here, set by OnChildNotify; the call is for unchecking the
        // others.
        SetCheck(true);
    }
    // Last: the command may destroy this control.
    CWnd* pTarget = GetOwner();
    ::SendMessageW(pTarget != nullptr ? pTarget->m_hWnd : nullptr, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

SIZE CCheckBox::GetGlyphSize() const
{
    const SIZE glyph = m_pSkin->GetPieces().checkGlyphSize;
    const int s = m_pSkin->GetScale();
    return SIZE{glyph.cx * s, glyph.cy * s};
}

SIZE CCheckBox::GetIdealSize(int nMaxWidth)
{
    if (m_pSkin == nullptr)
    {
        return SIZE{0, 0};
    }
    const SIZE glyph = GetGlyphSize();
    const int g = glyph.cx;
    // Half a glyph width separates glyph and caption: a glyph 13 wide takes 13 + 6 = 19, the
    // offset DrawItem uses too.
    SIZE size = {g + g / 2, glyph.cy};
    const CString strText = m_hWnd != nullptr ? GetWindowText() : CString();
    if (strText.IsEmpty())
    {
        return size;
    }
    SIZE text;
    if (m_bMultiLine)
    {
        RECT rect = {};
        GetClientRect(&rect);
        if (nMaxWidth > 0)
        {
            // With nMaxWidth 200 and that glyph the caption wraps at 181; the floor of 0 covers
            // limits narrower than the glyph part.
            rect = RECT{0, 0, std::max(0, nMaxWidth - (g + g / 2)), 0};
        }
        text = MeasureCaption(m_pSkin, strText, rect, DT_WORDBREAK);
    }
    else
    {
        const UINT nFormat = DT_SINGLELINE | (IsMirroredLayout(false) ? DT_RTLREADING : 0);
        text = MeasureCaption(m_pSkin, strText, RECT{0, 0, 0, 0}, nFormat);
    }
    size.cx += text.cx;
    size.cy = std::max(size.cy, text.cy);
    return size;
}

void CCheckBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (m_pSkin == nullptr)
    {
        return;
    }
    const RECT& item = lpDrawItemStruct->rcItem;
    const UINT state = lpDrawItemStruct->itemState;
    const bool bDisabled = (state & ODS_DISABLED) != 0;
    const bool bPressed = (state & ODS_SELECTED) != 0;
    const bool bHot = !bDisabled && (m_bHover || (state & ODS_FOCUS) != 0);
    const bool bMirrored = IsMirroredLayout(false);
    const int g = GetGlyphSize().cx;

    CBufferedPaintDC dc(lpDrawItemStruct->hDC, &m_backBuffer);
    dc.FillSolidRect(&item, m_pSkin->GetColor(SkinColorWindowBackground));
    const RECT glyph = bMirrored ? RECT{item.right - g, item.top, item.right, item.bottom}
                                 : RECT{item.left, item.top, item.left + g, item.bottom};
    m_pSkin->DrawCheckBoxGlyph(&dc, glyph, IsRadio(), m_bChecked, bHot, bPressed, bDisabled);

    RECT text = item;
    if (bMirrored)
    {
        text.right -= g + g / 2;
    }
    else
    {
        text.left += g + g / 2;
    }
    // DT_VCENTER works for single lines only, so a multi-line caption starts at the top.
    UINT nFormat = DT_NOPREFIX | (m_bMultiLine ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER));
    if (bMirrored)
    {
        nFormat |= DT_RIGHT | DT_RTLREADING;
    }
    dc.Select(m_pSkin->GetNormalFont()->GetSafeHandle());
    dc.SetBkColor(m_pSkin->GetColor(SkinColorWindowBackground));
    dc.SetTextColor(m_pSkin->GetColor(bDisabled ? SkinColorInactiveFont : SkinColorFont));
    const CString strText = GetWindowText();
    ::DrawTextW(dc.GetSafeHdc(), strText, strText.GetLength(), &text, nFormat);
}

void CCheckBox::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bHover)
    {
        m_bHover = true;
        TrackMouseLeave(m_hWnd);
        Redraw();
        PlayUISound(L"Hoover", 0, kSoundIntervalMs);
    }
    CButton::OnMouseMove(nFlags, point);
}

void CCheckBox::OnMouseLeave()
{
    m_bHover = false;
    Redraw();
    CButton::OnMouseLeave();
}

void CCheckBox::OnCaptureChanged(CWnd* pWnd)
{
    // A capture that is simply released (null) leaves the hover state alone, since the pointer may
    // still be over the button.
    if (pWnd != nullptr && pWnd->m_hWnd != m_hWnd)
    {
        m_bHover = false;
        Redraw();
    }
    CButton::OnCaptureChanged(pWnd);
}

HBRUSH CCheckBox::CtlColor(CDC*, UINT)
{
    // A non-null brush counts as an answer, so the parent isn't asked; being a stock object it
    // needs no deletion.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}
