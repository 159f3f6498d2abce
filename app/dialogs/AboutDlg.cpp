/*
 * Builds and runs the modal about box. Execute calls Create unless the window exists, and Create
 * goes through CreateControls, BuildLayout and RecalcLayout in that order, because the layout
 * cells take the control pointers and the measuring needs the finished layout tree. The controls
 * and nested layouts belong to the window's owned list, so the member pointers are plain
 * references to them. The static text makers need no window and turn language templates into the
 * displayed strings.
 */
#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/DialogSpacing.h"

#include "Shared/controls/HyperLink.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Launcher.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsLocation.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/framework/CWinApp.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

namespace
{
const wchar_t kClassName[] = L"QmAboutDlg";
const wchar_t kSettingsName[] = L"About Dlg";
const wchar_t kProductName[] = L"Quillmarsh Organizer";
const wchar_t kPortableSuffix[] = L" - Portable";
const wchar_t kWebSite[] = L"https://www.quillmarsh.example/";
const wchar_t kCreditsPage[] = L"https://www.tarvessa.example/quillmarsh/credits";
const wchar_t kCopyrightYears[] = L"2009-2026";
const wchar_t kCopyrightHolder[] = L"Tarvessa Software";
// Must hold both tags itself, since MakeCopyrightText runs the same replacements over it.
const wchar_t kBuiltInCopyright[] = L"Copyright (c) ^d ^c. All rights reserved.";
const int kTitleIcon = 5;
const UINT kLogoResource = 131;
const int kNoImage = -2;
const int kCentredCaption = 1;
const int kMinColumnWidth = 200;
} // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CBaseWnd)
ON_COMMAND(CAboutDlg::kCheckForUpdatesId, OnCheckForUpdates)
ON_COMMAND(CAboutDlg::kCreditsId, OnCredits)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, false, false), m_pLanguage(pLanguage != nullptr ? pLanguage : ::GetLanguage()),
      m_pLogo(nullptr), m_pName(nullptr), m_pVersion(nullptr), m_pCopyright(nullptr), m_pCredits(nullptr),
      m_pWebLink(nullptr), m_pUpdateCheck(nullptr), m_pOk(nullptr), m_pColumn(nullptr), m_pCopyrightGrid(nullptr),
      m_pButtonRow(nullptr)
{
}

// Destroys the window here, while the object is still a CAboutDlg; once the base destructor runs,
// virtual calls no longer reach this class.
CAboutDlg::~CAboutDlg()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

CString CAboutDlg::MakeProductName(bool bPortable)
{
    return bPortable ? CString(kProductName) + kPortableSuffix : CString(kProductName);
}

// Puts the version in place of ^v, so "Release ^v" with "3.1" gives "Release 3.1". The fallback
// returns at once, because its text is already complete and has no tag.
CString CAboutDlg::MakeVersionText(CLanguage* pLanguage, const CString& strVersion)
{
    CString strTemplate = DialogText(pLanguage, L"ABOUTDLG_VERSION_TEMPLATE");
    if (strTemplate.Find(L"^v") < 0)
    {
        LogPrintf(L"Error: incorrect ABOUTDLG_VERSION_TEMPLATE string resource format");
        CString strText;
        strText.Format(L"Version %s", strVersion.GetString());
        return strText;
    }
    strTemplate.Replace(L"^v", strVersion);
    return strTemplate;
}

// Both tags are required: a template with just one of them is dropped whole, so that neither the
// years nor the holder can go missing from the text. The built-in form then goes through the same
// two replacements.
CString CAboutDlg::MakeCopyrightText(CLanguage* pLanguage)
{
    CString strTemplate = DialogText(pLanguage, L"ABOUTDLG_COPYRIGHT");
    if (strTemplate.Find(L"^d") < 0 || strTemplate.Find(L"^c") < 0)
    {
        LogPrintf(L"Error: incorrect ABOUTDLG_COPYRIGHT string resource format");
        strTemplate = kBuiltInCopyright;
    }
    strTemplate.Replace(L"^d", kCopyrightYears);
    strTemplate.Replace(L"^c", kCopyrightHolder);
    return strTemplate;
}

// Returns false before any control is made when the window can't be created. The 100 by 100 size
// is provisional, as RecalcLayout fits the window to its contents at the end.
bool CAboutDlg::Create(CWnd* pParent)
{
    CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    const HWND hOwner = pParent != nullptr ? pParent->GetSafeHwnd() : nullptr;
    const DWORD dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
    SetSettingsName(kSettingsName);
    if (!CreateEx(0, kClassName, DialogText(m_pLanguage, L"ABOUTDLG_CAPTION"), dwStyle, 0, 0, 100, 100, hOwner))
    {
        return false;
    }
    CreateControls();
    BuildLayout();
    RecalcLayout(true);
    return true;
}

// Makes the child controls in the order logo, texts, link, buttons. Each new object goes to the
// owned list before its own Create call, so it already has an owner if that call throws.
void CAboutDlg::CreateControls()
{
    COwnedControls& owned = GetOwnedControls();
    m_pLogo = new CStaticImage();
    owned.Add(m_pLogo);
    m_pLogo->Create(this);
    m_pLogo->SetResourceImage(kLogoResource);

    CAppConnector* pConnector = GetAppConnector();
    // What replaces ^v is a joined text: the version, "64-bit" and the build date, separated by
    // commas.
    const CString strVersion = (pConnector != nullptr ? pConnector->GetVersionString() : CString()) + L", 64-bit, " +
                               FormatDate(GetBuildDate(), false);
    struct TextSpec
    {
        // Address of the member to fill, which lets one loop both create the control and store its
        // pointer in the dialog.
        CStaticText** ppText;
        CString strText;
        bool bBold;
    };
    const TextSpec texts[] = {{&m_pName, MakeProductName(IsPortableMode()), true},
                              {&m_pVersion, MakeVersionText(m_pLanguage, strVersion), false},
                              {&m_pCopyright, MakeCopyrightText(m_pLanguage), false}};
    for (const TextSpec& spec : texts)
    {
        *spec.ppText = new CStaticText();
        owned.Add(*spec.ppText);
        (*spec.ppText)->Create(spec.strText, this);
        (*spec.ppText)->SetStyle(true, spec.bBold, 0xFEFFFF);
    }
    m_pWebLink = new CHyperLink();
    owned.Add(m_pWebLink);
    // The label is part of the first text only; the second argument is the bare address.
    m_pWebLink->Create(CString(L"Web-site: ") + kWebSite, kWebSite, 0, this);
    m_pWebLink->m_bCentred = true;

    struct ButtonSpec
    {
        CSButton** ppButton;
        LPCWSTR pszKey;
        int nId;
    };
    // The first two ids have entries in this class's message map. IDOK has none, so the base class
    // deals with it.
    const ButtonSpec buttons[] = {{&m_pCredits, L"ABOUTDLG_CREDITS_BTN", kCreditsId},
                                  {&m_pUpdateCheck, L"MENU_HELP_UPDATES_CHECK", kCheckForUpdatesId},
                                  {&m_pOk, L"OK_BUTTON", IDOK}};
    for (const ButtonSpec& spec : buttons)
    {
        *spec.ppButton = new CSButton();
        owned.Add(*spec.ppButton);
        (*spec.ppButton)->Create(DialogText(m_pLanguage, spec.pszKey), kNoImage, this, spec.nId, kCentredCaption);
    }
    SetDefaultButton(m_pOk);
}

void CAboutDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    m_pColumn = new CUILayout();
    owned.Add(m_pColumn);
    m_pCopyrightGrid = new CUIGridLayout(1, 2);
    owned.Add(m_pCopyrightGrid);
    m_pCopyrightGrid->SetCell(0, 0, CLayoutCell(m_pCopyright, LayoutAlignTop, false, LayoutSizeFill,
                                                 LayoutSizeNatural));
    m_pCopyrightGrid->SetCell(0, 1, CLayoutCell(m_pCredits, LayoutAlignRight, true, LayoutSizeNatural,
                                                 LayoutSizeNatural));
    m_pColumn->AddCell(CLayoutCell(m_pLogo, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    m_pColumn->AddCell(CLayoutCell(m_pName, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    m_pColumn->AddCell(CLayoutCell(m_pVersion, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    m_pColumn->AddCell(CLayoutCell(m_pCopyrightGrid, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    m_pColumn->AddCell(CLayoutCell(m_pWebLink, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));

    m_pButtonRow = new CUILayout();
    owned.Add(m_pButtonRow);
    m_pButtonRow->AddCell(CLayoutCell(m_pUpdateCheck, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    m_pButtonRow->AddCell(CLayoutCell(m_pOk, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));

    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pColumn, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural,
                               ScaleX(kMinColumnWidth)));
    pRoot->AddCell(CLayoutCell(m_pButtonRow, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    CUILayoutBase::RememberFocus(m_pOk);
}

// Refits the window to its contents. Spacing is set again just when metrics are refreshed and a
// skin exists; the fitting itself happens on both paths.
void CAboutDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    CSkin* pSkin = GetSkin();
    if (pRoot == nullptr || m_pColumn == nullptr)
    {
        return;
    }
    if (bRefreshMetrics && pSkin != nullptr)
    {
        const CDialogSpacing spacing(pSkin);
        pRoot->SetSpacing(0, 0, false);
        spacing.Framed(m_pColumn, true, true, true, true);
        spacing.Apart({m_pCopyrightGrid}, false);
        spacing.Framed(m_pButtonRow, false, true, true, true);
    }
    FitToRootLayout();
    // Centres while the window is still hidden; a later recalculation leaves a visible window
    // where the user has put it.
    if (!IsWindowVisible())
    {
        CenterOnParent();
    }
}

// Reuses a window that Create has already made. A failed creation gives IDCANCEL, the same code as
// a cancelled dialog.
int CAboutDlg::Execute(CWnd* pParent)
{
    if (m_hWnd == nullptr && !Create(pParent))
    {
        return IDCANCEL;
    }
    return DoModal(false);
}

// Null for an id that isn't one of the three buttons, and also before CreateControls has run.
CSButton* CAboutDlg::GetButton(int nId) const
{
    switch (nId)
    {
    case kCheckForUpdatesId:
        return m_pUpdateCheck;
    case kCreditsId:
        return m_pCredits;
    case IDOK:
        return m_pOk;
    default:
        return nullptr;
    }
}

// The main window runs the check (its dialog returns here); this dialog stays.
void CAboutDlg::OnCheckForUpdates()
{
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != nullptr && pMain->GetSafeHwnd() != nullptr && pMain != this)
    {
        // A zero high word and a zero lParam give the message the form of a menu command.
        // SendMessage waits, so control comes back here after the main window has handled it.
        pMain->SendMessage(WM_COMMAND, MAKEWPARAM(kUpdateCheckCommand, 0), 0);
    }
}

void CAboutDlg::OnCredits()
{
    OpenLink(kCreditsPage, m_hWnd);
}
