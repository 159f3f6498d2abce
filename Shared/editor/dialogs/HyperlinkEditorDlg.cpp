/*
 * Shows a modal dialog for editing a link's address and display text. Execute has Build create the
 * window, controls and layout in that order, runs the modal loop and destroys the window; OnOK
 * copies both fields into the public members before ending with 1. The two insert commands choose
 * a target and pass it through PutAddress. The test command reads the address field directly and
 * calls one of two function pointers shared by all instances of the dialog.
 */
#include "Shared/editor/dialogs/HyperlinkEditorDlg.h"

#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Launcher.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PhoneNumber.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/dialogs/SelectFilesDlg.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/UISound.h"

namespace
{
const wchar_t kClassName[] = L"HyperlinkEditor Dlg";
const int kTitleIcon = 5;
const int kTestImage = 9;
const int kMinWidth = 250; // at 96 DPI

void OpenAddress(const CString& strAddress, HWND hOwner)
{
    OpenLink(strAddress, hOwner);
}

// Until the dialer exists the number goes to the system as a call link.
void DialNumber(CWnd* pParent, const CString& strNumber)
{
    // "+44 20 7946 0000" is passed on as "callto:+44 20 7946 0000"; spaces are kept. A null parent
    // gives a link opened without an owner window.
    OpenLink(L"callto:" + strNumber, pParent != nullptr ? pParent->GetSafeHwnd() : nullptr);
}

const HyperlinkTestActions kDefaultActions = {&OpenAddress, &DialNumber};
// Points at the caller's structure and copies nothing, so a table given to SetTestActions must
// stay alive until it is replaced or reset with null.
const HyperlinkTestActions* g_pActions = &kDefaultActions;
} // namespace

IMPLEMENT_DYNAMIC(CHyperlinkEditorDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CHyperlinkEditorDlg, CBaseWnd)
    ON_COMMAND(CHyperlinkEditorDlg::kInsertFileLinkId, OnInsertFileLink)
    ON_COMMAND(CHyperlinkEditorDlg::kInsertNoteLinkId, OnInsertNoteLink)
    ON_COMMAND(CHyperlinkEditorDlg::kTestId, OnTest)
END_MESSAGE_MAP()

CHyperlinkEditorDlg::CHyperlinkEditorDlg(CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, false, false), m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    SetSettingsName(kClassName);
}

CHyperlinkEditorDlg::~CHyperlinkEditorDlg()
{
    // Execute has already destroyed its window, so this serves a dialog that was only built.
    // Destroying it here, not in the base destructor, lets its last messages still find the
    // derived object and its members.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

void CHyperlinkEditorDlg::SetTestActions(const HyperlinkTestActions* pActions)
{
    g_pActions = pActions != nullptr ? pActions : &kDefaultActions;
}

CString CHyperlinkEditorDlg::GetExamplesText(CLanguage* pLanguage)
{
    // Only the title line is looked up in the language; the sample addresses are the same in every
    // language.
    return DialogText(pLanguage, L"EXAMPLES") +
           L"\r\nhttps://www.example.com/page.html"
           L"\r\nsomeone@example.com"
           L"\r\nfile://C:\\Program Files\\Example\\example.exe"
           L"\r\nlink://Notes/Projects/Plans"
           L"\r\n+44 20 7946 0000";
}

int CHyperlinkEditorDlg::Execute(CWnd* pParent, const CString& strAddress, const CString& strDisplayText)
{
    if (!Build(pParent, strAddress, strDisplayText))
    {
        return IDCANCEL;
    }
    const int nResult = DoModal(true);
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
    // Any result other than 1 is folded into IDCANCEL, so callers have just two outcomes to test.
    // The texts outlive the window because OnOK has copied them.
    return nResult == 1 ? 1 : IDCANCEL;
}

bool CHyperlinkEditorDlg::Build(CWnd* pParent, const CString& strAddress, const CString& strDisplayText)
{
    // Seeding the members with the input means that a cancelled dialog leaves them at the passed
    // values, as OnOK is the only later writer here.
    m_strAddress = strAddress;
    m_strDisplayText = strDisplayText;
    CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    // The parent may be a child control, but an owner has to be a top-level window, hence the
    // climb to the root ancestor.
    const HWND hOwner = pParent != nullptr ? ::GetAncestor(pParent->GetSafeHwnd(), GA_ROOT) : nullptr;
    const DWORD dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_SYSMENU;
    // The 100 by 100 size is provisional: the first RecalcLayout fits the window to its content.
    if (!CreateEx(0, kClassName, DialogText(m_pLanguage, L"HYPERLINK_EDITOR_DLG_CAPTION"), dwStyle, 0, 0, 100, 100,
                  hOwner))
    {
        return false;
    }
    // The order matters: BuildLayout puts the control pointers into cells, RecalcLayout does
    // nothing without the grid, and centring needs the fitted size.
    CreateControls(strAddress, strDisplayText);
    BuildLayout();
    RecalcLayout(true);
    CenterOnParent();
    m_pAddress->SetFocus();
    return true;
}

// The owned-controls list keeps the button; the returned pointer is only borrowed and must not be
// deleted by the caller.
CSButton* CHyperlinkEditorDlg::MakeButton(LPCWSTR pszKey, int nImage, int nId)
{
    CSButton* pButton = new CSButton();
    GetOwnedControls().Add(pButton);
    pButton->Create(DialogText(m_pLanguage, pszKey), nImage, this, nId, 1);
    return pButton;
}

CFxEdit* CHyperlinkEditorDlg::MakeField(const CString& strText)
{
    CFxEdit* pField = new CFxEdit(m_pLanguage);
    GetOwnedControls().Add(pField);
    pField->Create(this, FxEditModeSingleLine, true, true, false);
    pField->m_bTabsAllowed = false;
    pField->SetText(strText, true);
    return pField;
}

void CHyperlinkEditorDlg::CreateControls(const CString& strAddress, const CString& strDisplayText)
{
    COwnedControls& owned = GetOwnedControls();
    m_pOk = MakeButton(L"OK_BUTTON", -2, IDOK);
    SetDefaultButton(m_pOk);
    m_pCancel = MakeButton(L"CANCEL_BUTTON", -2, IDCANCEL);
    m_pNoteLink = MakeButton(L"MENU_EDIT_INSERT_NOTE_LINK", -2, kInsertNoteLinkId);
    m_pTest = MakeButton(L"HYPERLINK_EDITOR_DLG_TEST_BTN", kTestImage, kTestId);
    m_pFileLink = MakeButton(L"MENU_EDIT_INSERT_FILE_HYPERLINK", -2, kInsertFileLinkId);
    m_pDisplayLabel = new CStaticText();
    owned.Add(m_pDisplayLabel);
    m_pDisplayLabel->Create(DialogText(m_pLanguage, L"HYPERLINK_EDITOR_DLG_DISPLAY_TEXT_LABEL"), this);
    m_pDisplay = MakeField(strDisplayText);
    m_pAddressLabel = new CStaticText();
    owned.Add(m_pAddressLabel);
    m_pAddressLabel->Create(DialogText(m_pLanguage, L"HYPERLINK_EDITOR_DLG_ADDR_LABEL"), this);
    m_pAddress = MakeField(strAddress);
    m_pExamples = new CStaticText();
    owned.Add(m_pExamples);
    m_pExamples->Create(GetExamplesText(m_pLanguage), this);
}

void CHyperlinkEditorDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    // The minimum is scaled once, here, and the lambda below captures the result by value.
    const double dMin = ScaleX(kMinWidth);
    // Two columns by five rows, addressed as column, then row. Column 0 stays empty in rows 2 to
    // 4, so the insert buttons and examples line up under the fields.
    m_pGrid = new CUIGridLayout(2, 5);
    owned.Add(m_pGrid);
    m_pGrid->SetStretchColumn(1);
    auto left = [](CObject* pControl, bool bTab) {
        return CLayoutCell(pControl, LayoutAlignLeft, bTab, LayoutSizeNatural, LayoutSizeNatural);
    };
    auto wide = [dMin](CObject* pControl, bool bTab) {
        return CLayoutCell(pControl, LayoutAlignLeft, bTab, LayoutSizeFill, LayoutSizeNatural, dMin);
    };
    m_pGrid->SetCell(0, 0, left(m_pDisplayLabel, false));
    m_pGrid->SetCell(1, 0, wide(m_pDisplay, true));
    m_pGrid->SetCell(0, 1, left(m_pAddressLabel, false));
    m_pGrid->SetCell(1, 1, wide(m_pAddress, true));
    m_pGrid->SetCell(1, 2, left(m_pFileLink, true));
    m_pGrid->SetCell(1, 3, left(m_pNoteLink, true));
    m_pGrid->SetCell(1, 4, wide(m_pExamples, false));

    m_pButtons = new CUILayout();
    owned.Add(m_pButtons);
    auto column = [](CObject* pControl, int nAlign) {
        return CLayoutCell(pControl, nAlign, true, LayoutSizeFill, LayoutSizeNatural);
    };
    // OK and Cancel sit at the top of the column, while Test is held at its bottom edge, apart
    // from them.
    m_pButtons->AddCell(column(m_pOk, LayoutAlignTop));
    m_pButtons->AddCell(column(m_pCancel, LayoutAlignTop));
    m_pButtons->AddCell(column(m_pTest, LayoutAlignBottom));

    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pButtons, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeFill));
    pRoot->AddCell(CLayoutCell(m_pGrid, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural));
}

// Can be called before BuildLayout has run, in which case it returns at once. Spacing is renewed
// only when metrics are refreshed; measuring and arranging happen on every later call.
void CHyperlinkEditorDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    if (pRoot == nullptr || m_pGrid == nullptr)
    {
        return;
    }
    const int s = DialogSpacing(GetSkin());
    if (bRefreshMetrics)
    {
        pRoot->SetSpacing(s, DialogMargin(GetSkin()), false);
        m_pGrid->SetSpacing(s, 0, false);
        m_pButtons->SetSpacing(s, 0, false);
    }
    const SIZE size = pRoot->Measure(SIZE{0, 0});
    if (!m_bBuilt)
    {
        // Set before the fit, so that a nested call caused by the resize would not fit the window
        // again. Later calls keep the size the user has chosen.
        m_bBuilt = true;
        FitToContent(size, true, true, true);
    }
    // Read after the fit, since the client area may just have changed.
    const RECT area = GetClientArea();
    pRoot->Arrange(area);
}

void CHyperlinkEditorDlg::OnOK()
{
    // The texts must be fetched before EndWindow, because Execute destroys the window and its
    // fields once the modal loop ends.
    m_pAddress->GetText(m_strAddress);
    m_pDisplay->GetText(m_strDisplayText);
    EndWindow(1);
}

// Replaces the address whatever it held, but fills the display text only when that field is empty,
// so wording already typed by the user survives. Focus ends on the address.
void CHyperlinkEditorDlg::PutAddress(const CString& strLink, const CString& strDisplayIfEmpty)
{
    if (m_pDisplay->IsEmpty())
    {
        m_pDisplay->SetText(strDisplayIfEmpty, true);
    }
    m_pAddress->Clear();
    m_pAddress->SetText(strLink, true);
    m_pAddress->SetFocus();
}

void CHyperlinkEditorDlg::OnInsertFileLink()
{
    // Nothing may escape from a command handler into the message loop, so a failure is logged and
    // the dialog stays open.
    try
    {
        const CString strLink = SelectFilesDlg(false, m_pLanguage, this, false);
        if (!strLink.IsEmpty())
        {
            PutAddress(strLink, ExtractFileName(strLink.Mid(7), true));
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CHyperlinkEditorDlg::OnInsertFileLink");
    }
}

// Without a connector, or when it reports no choice, both fields stay untouched. The title of the
// chosen note serves as the display text if there is none yet.
void CHyperlinkEditorDlg::OnInsertNoteLink()
{
    CAppConnector* pConnector = GetAppConnector();
    CString strLink;
    CString strTitle;
    if (pConnector != nullptr && pConnector->ChooseInternalLink(this, m_pLanguage, strLink, strTitle))
    {
        PutAddress(strLink, strTitle);
    }
}

void CHyperlinkEditorDlg::OnTest()
{
    CString strAddress;
    m_pAddress->GetText(strAddress);
    // Internal links are not tried out here, so they get the warning sound, as does an empty
    // field. The search is case-sensitive and matches at any position, not just at the start.
    if (strAddress.IsEmpty() || strAddress.Find(L"link://") >= 0)
    {
        PlayUISound(L"WarnMsg", 0, kSoundInterval);
        return;
    }
    // The number check has to come first, since whatever it does not accept is handed to the
    // opener as an ordinary address.
    if (IsPhoneNumber(strAddress, strAddress.GetLength(), true))
    {
        g_pActions->pfnDial(this, strAddress);
        return;
    }
    g_pActions->pfnOpen(strAddress, m_hWnd);
}
