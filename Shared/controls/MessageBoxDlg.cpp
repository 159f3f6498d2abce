/*
 * Builds a message box window from an icon, a text and up to three buttons, and fits it to its
 * content. The constructor creates the window, then CreateControls, then BuildLayout, which needs
 * the finished controls for its cells. RecalcLayout later sizes the box and, when it is taller
 * than the work area, caps the text and fits it again. The owned-controls list holds the controls
 * and layouts; the member pointers only give access to them.
 */
#include "Shared/controls/MessageBoxDlg.h"

#include "Shared/controls/MessageBoxStyle.h"
#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/ScrollingText.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/controls/UILayoutBase.h"
#include "Shared/core/Language.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"

#include <algorithm>

namespace
{
// Without WS_VISIBLE the window starts hidden, which lets RecalcLayout centre it before it is
// seen.
const DWORD kBoxStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
const int kTextWrapWidth = 350; // at 96 DPI
const int kCentredCaption = 1;
} // namespace

// The range covers ids 3 to 7. IDOK (1) and IDCANCEL (2) lie outside it and do not reach OnButton
// through this map.
BEGIN_MESSAGE_MAP(CMessageBoxDlg, CBaseWnd)
ON_COMMAND_RANGE(IDABORT, IDNO, OnButton)
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CMessageBoxDlg::CMessageBoxDlg(const CString& strText, const CString& strCaption, UINT nType, CWnd* pOwner,
                               CLanguage* pLanguage)
    : CBaseWnd(-1, false, false), m_pButtons(), m_pIcon(nullptr), m_nIconKind(GetMessageBoxIconKind(nType)),
      m_pText(nullptr), m_pTable(nullptr), m_pOuterRow(nullptr), m_pInnerRow(nullptr), m_pLanguage(pLanguage)
{
    LPCWSTR pszClass = AfxRegisterWndClass(CS_SAVEBITS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW));
    if (pOwner == nullptr)
    {
        pOwner = FindMessageBoxOwner();
    }
    // The size is zero because RecalcLayout fits the window to its content. If creation fails, the
    // control pointers and button slots stay null.
    if (!CreateEx(0, pszClass, strCaption, kBoxStyle, 0, 0, 0, 0, pOwner != nullptr ? pOwner->GetSafeHwnd() : nullptr))
    {
        return;
    }
    CreateControls(strText, nType);
    BuildLayout();
    PlayUISound(GetMessageBoxSound(m_nIconKind), 0, kSoundInterval);
}

CMessageBoxDlg::~CMessageBoxDlg()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

CSButton* CMessageBoxDlg::GetButton(int nId) const
{
    // Ids 1 to 7 index the array directly and slot 0 stays unused. The test keeps other ids from
    // reading outside it.
    return nId >= IDOK && nId <= IDNO ? m_pButtons[nId] : nullptr;
}

void CMessageBoxDlg::CreateControls(const CString& strText, UINT nType)
{
    COwnedControls& owned = GetOwnedControls();
    m_pIcon = new CStaticImage();
    // Each control joins the owned list before its window is created, so it has an owner whatever
    // Create does.
    owned.Add(m_pIcon);
    m_pIcon->Create(this);
    SetTitleIcon(m_nIconKind);

    m_pText = new CScrollingText();
    owned.Add(m_pText);
    m_pText->Create(strText, this);
    m_pText->m_nWrapWidth = ScaleX(kTextWrapWidth);

    int ids[3] = {};
    const int nCount = GetMessageBoxButtons(nType, ids);
    for (int i = 0; i < nCount; ++i)
    {
        CSButton* pButton = new CSButton();
        owned.Add(pButton);
        pButton->Create(m_pLanguage->GetString(GetMessageBoxButtonKey(ids[i])), -2, this, ids[i], kCentredCaption);
        m_pButtons[ids[i]] = pButton;
    }
    // MB_DEFBUTTON2 and 3 choose a later button (a risky Yes is not the
    // default); one the box does not have leaves the first.
    const int nDefault = static_cast<int>((nType & MB_DEFMASK) >> 8);
    // MB_DEFBUTTON2 is 0x100, so nDefault is 1 and the second id is taken. With 0, or a number too
    // high, BuildLayout chooses.
    if (nDefault > 0 && nDefault < nCount)
    {
        SetDefaultButton(m_pButtons[ids[nDefault]]);
    }
}

void CMessageBoxDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    m_pTable = new CUIGridLayout(2, 1);
    owned.Add(m_pTable);
    m_pTable->SetStretchColumn(1);
    m_pTable->SetCell(0, 0, CLayoutCell(m_pIcon, LayoutAlignTop, false, LayoutSizeNatural, LayoutSizeNatural));
    m_pTable->SetCell(1, 0, CLayoutCell(m_pText, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));

    m_pOuterRow = new CUILayout();
    owned.Add(m_pOuterRow);
    m_pInnerRow = new CUILayout();
    owned.Add(m_pInnerRow);
    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pTable, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pOuterRow, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    // The outer row fills the width, and the inner one keeps its natural width at the right edge,
    // so the buttons move there as one group.
    m_pOuterRow->AddCell(CLayoutCell(m_pInnerRow, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));
    // This order sets the order of the button cells and also the fallback default, the first
    // button present. For abort, retry and ignore that is Retry.
    for (int nId : {IDOK, IDYES, IDNO, IDRETRY, IDABORT, IDIGNORE, IDCANCEL})
    {
        if (m_pButtons[nId] == nullptr)
        {
            continue;
        }
        if (GetDefaultButton() == nullptr)
        {
            SetDefaultButton(m_pButtons[nId]);
        }
        m_pInnerRow->AddCell(CLayoutCell(m_pButtons[nId], LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    }
    // The box opens with the focus on its default button, so that Enter
    // presses that one.
    if (GetDefaultButton() != nullptr)
    {
        CUILayoutBase::RememberFocus(GetDefaultButton());
    }
}

void CMessageBoxDlg::RecalcLayout(bool bRefresh)
{
    CUILayout* pRoot = GetRootLayout();
    if (pRoot == nullptr)
    {
        return;
    }
    CSkin* pSkin = GetSkin();
    // Spacings and the icon depend on the skin alone, so they are set only on a refresh. A
    // distance of 6 at scale 2 becomes 12.
    if (bRefresh && pSkin != nullptr)
    {
        const int s = pSkin->GetScale();
        const int nSpacing = s * pSkin->GetDistBetweenControls();
        const int nMargin = s * pSkin->GetDistBetweenCtlAndBorder();
        m_pTable->SetSpacingAndMargins(nSpacing, nMargin, nMargin, nMargin, nMargin, false);
        m_pInnerRow->SetSpacing(nSpacing, nMargin, false);
        m_pIcon->SetSkinImage(pSkin->GetIconRect(m_nIconKind));
    }
    // Lifts the cap of an earlier pass, so that the text is first measured at its full height.
    m_pText->SetMaxHeight(0);
    FitToRootLayout();
    if (CapTextToWorkArea())
    {
        // The first fit used the uncapped text, so the box has to be sized again.
        FitToRootLayout();
    }
    // A box already on screen is not centred again, so it stays where the user has moved it.
    if (!IsWindowVisible())
    {
        CenterOnParent();
    }
}

// Reads the real window rectangles, so FitToRootLayout must have run first.
bool CMessageBoxDlg::CapTextToWorkArea()
{
    // For a popup window GetParent returns the owner, which decides the monitor; without one the
    // box's own window does.
    const HWND hOwner = ::GetParent(m_hWnd);
    const RECT work = GetMonitorRectFromWindow(hOwner != nullptr ? hOwner : m_hWnd, false, true);
    RECT box = {};
    RECT text = {};
    GetWindowRect(&box);
    m_pText->GetWindowRect(&text);
    const int nExcess = (box.bottom - box.top) - (work.bottom - work.top);
    if (nExcess <= 0)
    {
        return false;
    }
    // At least a few lines stay, however small the screen.
    const int nLines = 3 * m_pText->GetLineHeight();
    m_pText->SetMaxHeight(std::max<int>(nLines, (text.bottom - text.top) - nExcess));
    return true;
}

BOOL CMessageBoxDlg::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // The focus sits on a button: the wheel scrolls the text.
    m_pText->ScrollByWheel(zDelta);
    return TRUE;
}

void CMessageBoxDlg::OnButton(UINT nId)
{
    EndModalLoop(static_cast<int>(nId));
}
