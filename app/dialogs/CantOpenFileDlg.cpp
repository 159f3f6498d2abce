/*
 * Puts a three-way question in a modal window and translates the answer for the data model.
 * RunCantOpenFileChoice makes the dialog on the stack, Execute creates the window if there is none
 * yet and runs it, and the chosen button's id becomes the result of the modal loop. Create works
 * in a fixed order: window, controls, layout cells, then measuring, because each step uses what
 * the one before has made. Anything but the two real choices ends as a cancel, including a window
 * that could not be created.
 */
#include "app/dialogs/CantOpenFileDlg.h"
#include "app/dialogs/DialogSpacing.h"

#include "app/model/ModelDialogs.h"

#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/Language.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "Shared/framework/CWinApp.h"

namespace
{
const wchar_t kClassName[] = L"QmCantOpenFileDlg";
const wchar_t kSettingsName[] = L"CantOpenFile Dlg";
const int kTitleIcon = 0;
const int kErrorIcon = 1;
const int kOpenOtherImage = 6;
const int kNoImage = -2;
const int kCentredCaption = 1;
const int kWrapWidth = 400;
const int kMinUpperWidth = 200;
const UINT kAppIconResource = 128;

// Picks the last active popup so that the question lies above a dialog already open over the main
// window. Without such a popup the call returns the window itself.
HWND FindOwner(CWnd* pOwner)
{
    if (pOwner == nullptr || pOwner->GetSafeHwnd() == nullptr)
    {
        return nullptr;
    }
    return ::GetLastActivePopup(pOwner->GetSafeHwnd());
}
} // namespace

// The range covers ids 4 and 5 with both ends included, so the two choices must keep adjacent
// numbers. IDCANCEL lies outside it and is left to CBaseWnd.
BEGIN_MESSAGE_MAP(CCantOpenFileDlg, CBaseWnd)
ON_COMMAND_RANGE(CCantOpenFileDlg::kOpenOther, CCantOpenFileDlg::kCreateNew, OnChoice)
END_MESSAGE_MAP()

CCantOpenFileDlg::CCantOpenFileDlg(CDataCenter* pDataCenter, CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, false, false), m_pDataCenter(pDataCenter),
      m_pLanguage(pLanguage != nullptr ? pLanguage : ::GetLanguage()), m_pIcon(nullptr), m_pLabel(nullptr),
      m_pOpenOther(nullptr), m_pCreateNew(nullptr), m_pCancel(nullptr), m_pUpper(nullptr), m_pButtonRow(nullptr),
      m_pButtons(nullptr)
{
}

CCantOpenFileDlg::~CCantOpenFileDlg()
{
    // The handle may outlive its window, hence the IsWindow test. The window goes here, while this
    // class's members still exist.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

bool CCantOpenFileDlg::Create(CWnd* pOwner)
{
    CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    const HWND hOwner = FindOwner(pOwner);
    const DWORD dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
    SetSettingsName(kSettingsName);
    // An owned popup gets no taskbar button by default, so only the ownerless window needs the
    // extra style. The 100 by 100 size is provisional; RecalcLayout fits the window to its
    // contents.
    if (!CreateEx(hOwner == nullptr ? WS_EX_APPWINDOW : 0, kClassName,
                  DialogText(m_pLanguage, L"COPENFILEDLG_CAPTION"), dwStyle, 0, 0, 100, 100, hOwner))
    {
        return false;
    }
    HICON hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAppIconResource));
    // A missing icon is no failure: the window just goes without it.
    if (hIcon != nullptr)
    {
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
    }
    CreateControls();
    BuildLayout();
    RecalcLayout(true);
    return true;
}

void CCantOpenFileDlg::CreateControls()
{
    // Each control is handed to the owned list before its window is created, so it already has an
    // owner if that step fails. The members are plain pointers for access and are not deleted by
    // this class.
    COwnedControls& owned = GetOwnedControls();
    m_pIcon = new CStaticImage();
    owned.Add(m_pIcon);
    m_pIcon->Create(this);
    m_pLabel = new CStaticText();
    owned.Add(m_pLabel);
    m_pLabel->Create(DialogText(m_pLanguage, L"ERR_CANNOT_LOAD_FILE"), this);
    // Has to be set before Create reaches RecalcLayout, because the label's height depends on
    // where its text wraps.
    m_pLabel->m_nWrapWidth = ScaleX(kWrapWidth);
    struct ButtonSpec
    {
        // Points at the member to fill, so one loop can create the buttons and still leave each in
        // its own member.
        CSButton** ppButton;
        LPCWSTR pszKey;
        int nId;
        int nImage;
    };
    const ButtonSpec buttons[] = {{&m_pOpenOther, L"PWDDLG_OPEN_OTHER_FILE_BTN", kOpenOther, kOpenOtherImage},
                                  {&m_pCreateNew, L"PWDDLG_CREATE_NEW_FILE_BTN", kCreateNew, kNoImage},
                                  {&m_pCancel, L"CANCEL_BUTTON", IDCANCEL, kNoImage}};
    for (const ButtonSpec& spec : buttons)
    {
        *spec.ppButton = new CSButton();
        owned.Add(*spec.ppButton);
        (*spec.ppButton)->Create(DialogText(m_pLanguage, spec.pszKey), spec.nImage, this, spec.nId, kCentredCaption);
    }
    SetDefaultButton(m_pOpenOther);
}

void CCantOpenFileDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    m_pUpper = new CUILayout();
    owned.Add(m_pUpper);
    m_pUpper->AddCell(CLayoutCell(m_pIcon, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
    m_pUpper->AddCell(CLayoutCell(m_pLabel, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
    m_pButtonRow = new CUILayout();
    owned.Add(m_pButtonRow);
    // The buttons sit in a layout of their own, which is the single right-aligned cell of the row.
    // That way they move to the right edge as one block and keep their order.
    m_pButtons = new CUILayout();
    owned.Add(m_pButtons);
    m_pButtonRow->AddCell(CLayoutCell(m_pButtons, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));
    for (CSButton* pButton : {m_pOpenOther, m_pCreateNew, m_pCancel})
    {
        m_pButtons->AddCell(CLayoutCell(pButton, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    }
    CUILayout* pRoot = GetRootLayout();
    // The upper area is at least this wide: a short message keeps its buttons apart.
    pRoot->AddCell(CLayoutCell(m_pUpper, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural,
                               ScaleX(kMinUpperWidth)));
    pRoot->AddCell(CLayoutCell(m_pButtonRow, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    CUILayoutBase::RememberFocus(m_pOpenOther);
}

void CCantOpenFileDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    CSkin* pSkin = GetSkin();
    // Until BuildLayout has made the upper area there is nothing to measure, so an earlier call
    // does nothing.
    if (pRoot == nullptr || m_pUpper == nullptr)
    {
        return;
    }
    // Spacing and icon depend on the skin and are renewed only on request; with false the window
    // is just fitted again with the values it has.
    if (bRefreshMetrics && pSkin != nullptr)
    {
        const CDialogSpacing spacing(pSkin);
        pRoot->SetSpacing(0, 0, false);
        spacing.Framed(m_pUpper, true, true, true, true);
        spacing.Framed(m_pButtonRow, true, true, false, true);
        spacing.Apart({m_pButtons}, false);
        spacing.SetIcon(m_pIcon, kErrorIcon);
    }
    FitToRootLayout();
    // Centres only while hidden, so a later layout does not pull a visible window away from where
    // the user put it.
    if (!IsWindowVisible())
    {
        CenterOnParent();
    }
}

// A window already built by Create is used as it is, and pOwner is then ignored.
int CCantOpenFileDlg::Execute(CWnd* pOwner)
{
    if (m_hWnd == nullptr && !Create(pOwner))
    {
        return IDCANCEL;
    }
    const int nResult = DoModal(false);
    // Narrows the result to the three documented values, so callers need not expect others.
    return nResult == kOpenOther || nResult == kCreateNew ? nResult : IDCANCEL;
}

// Null for an unknown id, and for the known ones until CreateControls has run.
CSButton* CCantOpenFileDlg::GetButton(int nId) const
{
    switch (nId)
    {
    case kOpenOther:
        return m_pOpenOther;
    case kCreateNew:
        return m_pCreateNew;
    case IDCANCEL:
        return m_pCancel;
    default:
        return nullptr;
    }
}

// The command id itself is the modal result, which is why Execute can compare it with the same
// constants.
void CCantOpenFileDlg::OnChoice(UINT nId)
{
    EndWindow(static_cast<int>(nId));
}

// Owned by the main window's last active popup; at start-up (no main
// window yet) a window of its own.
int RunCantOpenFileChoice(CDataCenter& dataCenter, CWnd*)
{
    CCantOpenFileDlg dialog(&dataCenter, nullptr);
    switch (dialog.Execute(AfxGetMainWnd()))
    {
    case CCantOpenFileDlg::kOpenOther:
        return CModelDialogs::kCantOpenOther;
    case CCantOpenFileDlg::kCreateNew:
        return CModelDialogs::kCantOpenCreateNew;
    // Also reached when the window could not be created, so the caller's loop ends as if the user
    // had cancelled.
    default:
        return CModelDialogs::kCantOpenCancel;
    }
}
