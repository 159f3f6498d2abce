/*
 * Runs a three-page wizard: language and skin, intended uses, then start settings. Build creates
 * all controls and pages at once, and ShowPage leaves one page visible in a shared content layout.
 * Language and skin take effect as soon as they are chosen, whereas the check boxes are read only
 * when the wizard ends through OnOK, which adds sample content and stores the settings. Controls
 * are created without text; ApplyLanguage fills them in, at the start and again after each
 * language change.
 */
#include "app/dialogs/FirstLaunchWizardDlg.h"

#include "Shared/appbase/AppBase.h"
#include "Shared/controls/CheckBox.h"
#include "Shared/controls/HyperLink.h"
#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/OnlineHelp.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/Language.h"
#include "Shared/core/LanguagesMgr.h"
#include "Shared/core/Logger.h"
#include "Shared/core/SortedStrings.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/SkinList.h"
#include "app/core/Prefs.h"
#include "app/dialogs/DialogWindow.h"
#include "app/model/DataCenter.h"

namespace
{
const wchar_t kClassName[] = L"FirstLaunchWizardDlg";
const int kTitleIcon = 5;
const int kPictureIcon = 9;
const int kPrevImage = 19;
const int kNextImage = 9;
const int kPageWidth = 500; // at 96 DPI
const COLORREF kSkinTextColor = 0xFEFFFF;
// Position ties three places together: entry i labels m_pUses[i], whose id is kPersonalId + i and
// whose state becomes argument i of GenerateSampleTree. Reordering one means reordering the
// others.
const LPCWSTR kUseKeys[CFirstLaunchWizardDlg::kUseCount] = {
    L"WIZARDDLG_PAGE_CUSTOMIZE_PICK_PERSONAL_CHECK", L"WIZARDDLG_PAGE_CUSTOMIZE_PICK_PROFESSIONAL_CHECK",
    L"WIZARDDLG_PAGE_CUSTOMIZE_PICK_SCHOOL_CHECK", L"WIZARDDLG_PAGE_CUSTOMIZE_PICK_FAMILY_CHECK",
    L"WIZARDDLG_PAGE_CUSTOMIZE_PASSW_AND_BOOKMARKS_FAMILY_CHECK"};

CLayoutCell FillRow(CObject* pControl, bool bTabStop)
{
    return CLayoutCell(pControl, LayoutAlignTop, bTabStop, LayoutSizeFill, LayoutSizeNatural);
}

CLayoutCell NaturalCell(CObject* pControl, int nAlign, bool bTabStop)
{
    return CLayoutCell(pControl, nAlign, bTabStop, LayoutSizeNatural, LayoutSizeNatural);
}

// A control that is missing or has no window yet is passed over, so the caller need not check.
void SetWindowTextOf(CWnd* pWnd, CLanguage* pLanguage, LPCWSTR pszKey)
{
    if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
    {
        pWnd->SetWindowText(DialogText(pLanguage, pszKey));
        pWnd->Invalidate();
    }
}

// The descriptions sorted naturally; pIndexOf gets the position of strSelected (-1 none).
void SortNames(CStringArray& names, const CString& strSelected, int* pIndexOf)
{
    // Sorting comes first because the position reported is one in the sorted array. The search
    // runs to the end, so among equal names the last one counts.
    SortStringArray(names, true);
    *pIndexOf = -1;
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
    {
        if (names[i] == strSelected)
        {
            *pIndexOf = static_cast<int>(i);
        }
    }
}
// The loaded skin's theme name; a skin loaded without a variant goes by its
// own name, as the skin catalogue lists it.
CString LoadedSkinTheme()
{
    CSkin* pSkin = CSkin::GetSkin();
    if (pSkin == nullptr)
    {
        return CString();
    }
    return pSkin->GetThemeName().IsEmpty() ? pSkin->GetSkinName() : pSkin->GetThemeName();
}
} // namespace

IMPLEMENT_DYNAMIC(CFirstLaunchWizardDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CFirstLaunchWizardDlg, CBaseWnd)
    ON_COMMAND(CFirstLaunchWizardDlg::kPrevId, OnPrev)
    ON_COMMAND(CFirstLaunchWizardDlg::kNextId, OnNext)
    ON_COMMAND(CFirstLaunchWizardDlg::kConceptsLinkId, OnConceptsHelp)
    ON_COMMAND(CFirstLaunchWizardDlg::kOutliningLinkId, OnOutliningHelp)
    ON_COMMAND_RANGE(CFirstLaunchWizardDlg::kPersonalId, CFirstLaunchWizardDlg::kUpdateCheckId, OnCheckCommand)
    ON_MESSAGE(UWM_CHOICE_CHANGED, OnChoiceChanged)
END_MESSAGE_MAP()

CFirstLaunchWizardDlg::CFirstLaunchWizardDlg(CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, false, false), m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    SetSettingsName(kClassName);
    if (m_pLanguage != nullptr)
    {
        // Kept to preselect the language in the list and, in OnOK, to tell whether it was changed.
        m_strInitialLanguage = m_pLanguage->GetDescription();
    }
    // Both catalogues must exist before Build, because FillChoices uses them without a check.
    m_pLanguages = std::make_unique<CLanguagesMgr>(GetResourceFolder(ResourceFolderLanguages));
    m_pSkins = std::make_unique<CSkinList>();
}

CFirstLaunchWizardDlg::~CFirstLaunchWizardDlg()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

// Builds the window, runs it and destroys it again before returning. A failed build and any end
// code other than IDOK are both reported as IDCANCEL.
int CFirstLaunchWizardDlg::Execute(CWnd* pParent)
{
    if (!Build(pParent))
    {
        return IDCANCEL;
    }
    const int nResult = DoModal(true);
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
    return nResult == IDOK ? IDOK : IDCANCEL;
}

// The order of the steps counts: controls before the layouts that point to them, and texts before
// the first measuring. The caption is left empty at creation because ApplyLanguage sets it.
bool CFirstLaunchWizardDlg::Build(CWnd* pParent)
{
    if (!CreateDialogWindow(this, kClassName, CString(), 0, DialogOwnerOf(pParent)))
    {
        return false;
    }
    CreateControls();
    BuildLayout();
    ApplyLanguage(false);
    ShowPage(0);
    // ShowPage has already laid the page out, but without the skin's metrics. This pass brings in
    // spacing, margins and picture, so the window has its final size when it is centred.
    RecalcLayout(true);
    CenterOnParent();
    m_pNext->SetFocus();
    return true;
}

// ---- controls ----

CStaticText* CFirstLaunchWizardDlg::MakeText(bool bBold)
{
    CStaticText* pText = new CStaticText();
    GetOwnedControls().Add(pText);
    pText->Create(L"", this);
    pText->SetStyle(false, bBold, kSkinTextColor);
    // Long texts wrap at the page width and grow in height instead of widening the window. The
    // width is scaled, so 500 becomes 750 pixels at 144 DPI.
    pText->m_nWrapWidth = ScaleX(kPageWidth);
    return pText;
}

CCheckBox* CFirstLaunchWizardDlg::MakeCheck(int nId)
{
    CCheckBox* pCheck = new CCheckBox(CCheckBox::kCheck);
    GetOwnedControls().Add(pCheck);
    pCheck->Create(L"", this, nId, false);
    return pCheck;
}

CHyperLink* CFirstLaunchWizardDlg::MakeLink(int nId)
{
    CHyperLink* pLink = new CHyperLink();
    GetOwnedControls().Add(pLink);
    pLink->Create(L"", L"", nId, this);
    return pLink;
}

CSButton* CFirstLaunchWizardDlg::MakeButton(int nImage, int nId)
{
    CSButton* pButton = new CSButton();
    GetOwnedControls().Add(pButton);
    pButton->Create(L"", nImage, this, nId, 1);
    return pButton;
}

void CFirstLaunchWizardDlg::CreateControls()
{
    m_pPicture = new CStaticImage();
    GetOwnedControls().Add(m_pPicture);
    m_pPicture->Create(this);
    CreateWelcomePage();
    CreateUsesPage();
    CreateSettingsPage();
    CreateButtons();
}

void CFirstLaunchWizardDlg::CreateWelcomePage()
{
    m_pWelcomeHeader = MakeText(true);
    m_pWelcomeIntro = MakeText(false);
    m_pLanguageLabel = MakeText(true);
    m_pLanguageChoice = new CSDropButtonEx();
    GetOwnedControls().Add(m_pLanguageChoice);
    m_pLanguageChoice->Create(L"", this);
    m_pSkinLabel = MakeText(true);
    m_pSkinChoice = new CSDropButtonEx();
    GetOwnedControls().Add(m_pSkinChoice);
    m_pSkinChoice->Create(L"", this);
    FillChoices();
}

// Fills both lists in sorted order. An item's id is its sorted position plus one, so the first
// name has id 1, and ChoiceText undoes this by subtracting one. The name arrays must keep this
// order afterwards, or ids would lead to the wrong names.
void CFirstLaunchWizardDlg::FillChoices()
{
    for (int i = 0; i < m_pLanguages->GetModuleCount(); ++i)
    {
        m_languageNames.Add(m_pLanguages->GetModuleDescription(i));
    }
    int nSelected = -1;
    SortNames(m_languageNames, m_strInitialLanguage, &nSelected);
    for (INT_PTR i = 0; i < m_languageNames.GetSize(); ++i)
    {
        m_pLanguageChoice->AddChoice(m_languageNames[i], static_cast<int>(i) + 1);
    }
    if (nSelected >= 0)
    {
        m_pLanguageChoice->SelectItemById(nSelected + 1);
    }

    for (int i = 0; i < m_pSkins->GetCount(); ++i)
    {
        m_skinNames.Add(m_pSkins->GetThemeName(i));
    }
    // SortNames sets nSelected back to -1 before it searches, so the result for the languages
    // cannot carry over to the skins.
    SortNames(m_skinNames, LoadedSkinTheme(), &nSelected);
    for (INT_PTR i = 0; i < m_skinNames.GetSize(); ++i)
    {
        m_pSkinChoice->AddChoice(m_skinNames[i], static_cast<int>(i) + 1);
    }
    if (nSelected >= 0)
    {
        m_pSkinChoice->SelectItemById(nSelected + 1);
    }
}

void CFirstLaunchWizardDlg::CreateUsesPage()
{
    m_pConceptsLink = MakeLink(kConceptsLinkId);
    m_pFeaturesText = MakeText(false);
    for (int i = 0; i < kUseCount; ++i)
    {
        // Consecutive ids from kPersonalId let GetCheck turn an id back into an index.
        m_pUses[i] = MakeCheck(kPersonalId + i);
    }
    m_pExplanation = MakeText(false);
    m_pIdeasLink = MakeLink(kIdeasLinkId);
    m_pOutliningLink = MakeLink(kOutliningLinkId);
}

void CFirstLaunchWizardDlg::CreateSettingsPage()
{
    m_pSettingsHeader = MakeText(true);
    m_pAutostart = MakeCheck(kAutostartId);
    m_pUpdateCheck = MakeCheck(kUpdateCheckId);
    CPrefs* pPrefs = GetAppPrefs();
    // Without preferences both boxes stay unticked, as MakeCheck created them.
    if (pPrefs != nullptr)
    {
        m_pAutostart->SetCheck(pPrefs->m_bStartupRunWithOSStart);
        m_pUpdateCheck->SetCheck(pPrefs->m_bInternetCheckForAutoUpdate);
    }
    m_pFirewallNote = MakeText(false);
    m_pThanks = MakeText(false);
    m_pFinish = MakeText(true);
}

void CFirstLaunchWizardDlg::CreateButtons()
{
    m_pPrev = MakeButton(kPrevImage, kPrevId);
    m_pNext = MakeButton(kNextImage, kNextId);
    // IDCANCEL and IDOK are the standard dialog codes, so Skip ends in OnCancel and Close in OnOK
    // without entries in the message map.
    m_pSkip = MakeButton(-2, IDCANCEL);
    m_pClose = MakeButton(-2, IDOK);
    SetDefaultButton(m_pNext);
}

// Builds the three pages as separate layouts and stacks them all in m_pContent, beside the
// picture. At this point none is hidden; ShowPage must follow to leave a single page in place.
void CFirstLaunchWizardDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    // Registers each new layout with the dialog's owned list, so the local pointers below need no
    // clean-up.
    const auto newLayout = [&owned]() {
        CUILayout* pLayout = new CUILayout();
        owned.Add(pLayout);
        return pLayout;
    };
    const double dPageWidth = ScaleX(kPageWidth);

    CUILayout* pWelcome = newLayout();
    // One cell on each page carries the page width as its minimum, so that turning pages does not
    // make the window narrower.
    pWelcome->AddCell(CLayoutCell(m_pWelcomeHeader, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural,
                                  dPageWidth));
    pWelcome->AddSpacer(LayoutAlignTop);
    pWelcome->AddCell(FillRow(m_pWelcomeIntro, false));
    pWelcome->AddSpacer(LayoutAlignTop);
    pWelcome->AddSpacer(LayoutAlignTop);
    pWelcome->AddCell(FillRow(m_pLanguageLabel, false));
    pWelcome->AddCell(NaturalCell(m_pLanguageChoice, LayoutAlignTop, true));
    pWelcome->AddSpacer(LayoutAlignTop);
    pWelcome->AddCell(FillRow(m_pSkinLabel, false));
    pWelcome->AddCell(NaturalCell(m_pSkinChoice, LayoutAlignTop, true));

    // The check boxes get a layout of their own so that RecalcLayout can indent them as a group.
    m_pUseChecks = newLayout();
    for (CCheckBox* pCheck : m_pUses)
    {
        m_pUseChecks->AddCell(NaturalCell(pCheck, LayoutAlignTop, true));
    }
    CUILayout* pUses = newLayout();
    pUses->AddCell(CLayoutCell(m_pConceptsLink, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
    pUses->AddSpacer(LayoutAlignTop);
    pUses->AddCell(CLayoutCell(m_pFeaturesText, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural, dPageWidth));
    pUses->AddCell(FillRow(m_pUseChecks, true));
    pUses->AddSpacer(LayoutAlignTop);
    pUses->AddCell(FillRow(m_pExplanation, false));
    pUses->AddSpacer(LayoutAlignTop);
    pUses->AddSpacer(LayoutAlignTop);
    pUses->AddCell(NaturalCell(m_pIdeasLink, LayoutAlignTop, true));
    pUses->AddCell(NaturalCell(m_pOutliningLink, LayoutAlignTop, true));

    m_pSettingChecks = newLayout();
    m_pSettingChecks->AddCell(NaturalCell(m_pAutostart, LayoutAlignTop, true));
    m_pSettingChecks->AddCell(NaturalCell(m_pUpdateCheck, LayoutAlignTop, true));
    CUILayout* pSettings = newLayout();
    pSettings->AddCell(CLayoutCell(m_pSettingsHeader, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural,
                                   dPageWidth));
    pSettings->AddCell(FillRow(m_pSettingChecks, true));
    pSettings->AddCell(FillRow(m_pFirewallNote, false));
    pSettings->AddSpacer(LayoutAlignTop);
    pSettings->AddCell(FillRow(m_pThanks, false));
    pSettings->AddCell(FillRow(m_pFinish, false));

    m_pPages[0] = pWelcome;
    m_pPages[1] = pUses;
    m_pPages[2] = pSettings;

    m_pButtonRow = newLayout();
    m_pButtonRow->AddCell(NaturalCell(m_pSkip, LayoutAlignLeft, true));
    m_pButtonRow->AddCell(NaturalCell(m_pClose, LayoutAlignRight, true));
    m_pButtonRow->AddSpacer(LayoutAlignRight);
    m_pButtonRow->AddCell(NaturalCell(m_pNext, LayoutAlignRight, true));
    m_pButtonRow->AddCell(NaturalCell(m_pPrev, LayoutAlignRight, true));

    m_pContent = newLayout();
    // Added before the pages, which makes it cell 0 and moves the pages to cells 1 to 3. Its
    // bottom alignment keeps the buttons below whichever page is shown.
    m_pContent->AddCell(CLayoutCell(m_pButtonRow, LayoutAlignBottom, true, LayoutSizeFill, LayoutSizeNatural));
    for (CUILayout* pPage : m_pPages)
    {
        m_pContent->AddCell(FillRow(pPage, true));
    }

    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(NaturalCell(m_pPicture, LayoutAlignLeft, false));
    pRoot->AddCell(CLayoutCell(m_pContent, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill));
}

void CFirstLaunchWizardDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    // Calls that come before BuildLayout has made m_pContent are ignored. The pages, check groups
    // and button row are made before it, so they need no checks of their own.
    if (pRoot == nullptr || m_pContent == nullptr || m_hWnd == nullptr)
    {
        return;
    }
    CSkin* pSkin = GetSkin();
    if (bRefreshMetrics)
    {
        const int s = DialogSpacing(pSkin);
        const int m = DialogMargin(pSkin);
        pRoot->SetSpacing(s, m, false);
        for (CUILayout* pLayout : {m_pPages[0], m_pPages[1], m_pPages[2], m_pButtonRow})
        {
            pLayout->SetSpacing(s, 0, false);
        }
        // The check boxes are indented by three spacings.
        m_pUseChecks->SetSpacingAndMargins(s, 0, 0, 3 * s, 0, false);
        m_pSettingChecks->SetSpacingAndMargins(s, 0, 0, 3 * s, 0, false);
        m_pContent->SetSpacingAndMargins(m, m, 0, 0, m, false);
        if (pSkin != nullptr)
        {
            m_pPicture->SetSkinImage(pSkin->GetIconRect(kPictureIcon));
        }
    }
    const RECT area = GetClientArea();
    // Measured with the current client area, then the window is fitted, then the client area is
    // read afresh for Arrange, because the fit may have changed it.
    const SIZE content = pRoot->Measure(SIZE{area.right - area.left, area.bottom - area.top});
    FitToContent(content, true, true, true);
    pRoot->Arrange(GetClientArea());
}

// ---- pages ----

void CFirstLaunchWizardDlg::ShowPage(int nPage)
{
    // A page number out of range leaves the current page as it is, as does a call before the
    // layouts exist.
    if (nPage < 0 || nPage >= kPageCount || m_pContent == nullptr)
    {
        return;
    }
    m_nPage = nPage;
    for (int i = 0; i < kPageCount; ++i)
    {
        // The cell is looked up because page and cell numbers differ: page 0 sits in cell 1,
        // behind the button row.
        const int nIndex = m_pContent->IndexOf(m_pPages[i]);
        if (nIndex >= 0)
        {
            CLayoutCell& cell = m_pContent->GetCell(nIndex);
            cell.SetVisible(i == nPage, true);
            // Hiding and excluding go together: a page that is hidden but still counted would keep
            // its room in the layout.
            cell.Exclude(i != nPage);
        }
    }
    m_pPrev->ShowWindow(nPage != 0 ? SW_SHOW : SW_HIDE);
    m_pNext->ShowWindow(nPage != kPageCount - 1 ? SW_SHOW : SW_HIDE);
    // Next is hidden on the last page, so Enter has to go to Close there; on going back, Next
    // becomes the default again.
    SetDefaultButton(nPage == kPageCount - 1 ? m_pClose : m_pNext);
    RecalcLayout(false);
    Invalidate();
    if (nPage == kPageCount - 1)
    {
        // Next may have held the focus until it was hidden above, so the focus is moved to a
        // button that can still be seen.
        m_pClose->SetFocus();
    }
}

void CFirstLaunchWizardDlg::OnPrev()
{
    if (m_nPage > 0)
    {
        ShowPage(m_nPage - 1);
    }
}

void CFirstLaunchWizardDlg::OnNext()
{
    if (m_nPage < kPageCount - 1)
    {
        ShowPage(m_nPage + 1);
    }
}

void CFirstLaunchWizardDlg::OnConceptsHelp()
{
    OpenOnlineHelp(L"app-concepts");
}

void CFirstLaunchWizardDlg::OnOutliningHelp()
{
    OpenOnlineHelp(L"outlining-tips");
}

void CFirstLaunchWizardDlg::OnCheckCommand(UINT)
{
    // The check boxes keep their own state; the wizard reads it when it ends.
}

// ---- language and skin ----

void CFirstLaunchWizardDlg::ApplyLanguage(bool bRelayout)
{
    // Serves two cases. From Build, m_strChosenLanguage is empty, so nothing is loaded and just
    // the texts are set. From OnLanguageChosen it names the new language, which is stored in the
    // preferences and loaded before the texts are looked up again. A choice equal to the loaded
    // language returns at once.
    const CString strLoaded = m_pLanguage != nullptr ? m_pLanguage->GetDescription() : CString();
    if (!m_strChosenLanguage.IsEmpty() && m_strChosenLanguage == strLoaded)
    {
        return;
    }
    if (!m_strChosenLanguage.IsEmpty())
    {
        if (CPrefsBase* pPrefs = GetPrefs())
        {
            // This member receives the module's description, the same string that is handed to the
            // load calls below.
            pPrefs->m_strLanguagePath = m_strChosenLanguage;
        }
        CAppBase* pApp = dynamic_cast<CAppBase*>(AfxGetApp());
        // When the wizard shares the application's module, the application does the loading; a
        // module of the wizard's own is loaded directly and leaves the application's alone.
        if (pApp != nullptr && pApp->m_pLanguage == m_pLanguage)
        {
            pApp->LoadLanguage(m_strChosenLanguage, false);
        }
        else if (m_pLanguage != nullptr)
        {
            m_pLanguage->Load(m_strChosenLanguage);
        }
    }
    // Taken from the module and not from the request, so it names what is actually loaded.
    // OnLanguageChosen and OnOK compare against this value.
    m_strChosenLanguage = m_pLanguage != nullptr ? m_pLanguage->GetDescription() : CString();

    SetWindowText(DialogText(m_pLanguage, L"WIZARDDLG_CAPTION"));
    SetWindowTextOf(m_pPrev, m_pLanguage, L"PREV_BUTTON");
    SetWindowTextOf(m_pNext, m_pLanguage, L"NEXT_BUTTON");
    SetWindowTextOf(m_pSkip, m_pLanguage, L"WIZARDDLG_SKIP_BTN");
    SetWindowTextOf(m_pClose, m_pLanguage, L"WIZARDDLG_CLOSE_BTN");
    // A text control added to a page needs a row here, or it stays blank, since MakeText creates
    // it empty. The pointers are used unchecked, so the controls must exist before the first call.
    const struct
    {
        CStaticText* pText;
        LPCWSTR pszKey;
    } texts[] = {{m_pWelcomeHeader, L"WIZARDDLG_PAGE_WELCOME_HEADER"},
                 {m_pWelcomeIntro, L"WIZARDDLG_PAGE_WELCOME_INTRO_TXT"},
                 {m_pLanguageLabel, L"WIZARDDLG_PAGE_WELCOME_LANG_TXT"},
                 {m_pSkinLabel, L"OPTIONSDLG_PAGE_SKINS_LIST_TITLE"},
                 {m_pFeaturesText, L"WIZARDDLG_PAGE_CUSTOMIZE_PICK_FEATURES_TEXT"},
                 {m_pExplanation, L"WIZARDDLG_PAGE_CUSTOMIZE_EXPLANATION_TEXT"},
                 {m_pSettingsHeader, L"WIZARDDLG_PAGE_SETTINGS_HEADER"},
                 {m_pFirewallNote, L"WIZARDDLG_PAGE_SETTINGS_FIREWALL_WARNING"},
                 {m_pThanks, L"WIZARDDLG_THANK_YOU_TEXT"},
                 {m_pFinish, L"WIZARDDLG_FINISH_TEXT"}};
    for (const auto& text : texts)
    {
        text.pText->SetText(DialogText(m_pLanguage, text.pszKey));
    }
    const struct
    {
        CHyperLink* pLink;
        LPCWSTR pszKey;
        int nId;
    } links[] = {{m_pConceptsLink, L"WIZARDDLG_PAGE_CUSTOMIZE_INTRO_TEXT", kConceptsLinkId},
                 {m_pIdeasLink, L"WIZARDDLG_PAGE_CUSTOMIZE_IDEAS_HELP_LINK", kIdeasLinkId},
                 {m_pOutliningLink, L"WIZARDDLG_PAGE_CUSTOMIZE_OUTLINING_HELP_LINK", kOutliningLinkId}};
    for (const auto& link : links)
    {
        link.pLink->SetLink(DialogText(m_pLanguage, link.pszKey), CString(), link.nId);
    }
    for (int i = 0; i < kUseCount; ++i)
    {
        SetWindowTextOf(m_pUses[i], m_pLanguage, kUseKeys[i]);
    }
    SetWindowTextOf(m_pAutostart, m_pLanguage, L"OPTIONSDLG_PAGE_STARTUP_CHECK_AUTOSTART");
    SetWindowTextOf(m_pUpdateCheck, m_pLanguage, L"OPTIONSDLG_PAGE_INTERNET_CHECK_AUTOUPDATE");
    // Translated texts differ in length, so the window is fitted again and repainted with its
    // children. Build passes false because it does its own layout afterwards.
    if (bRelayout)
    {
        RecalcLayout(true);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
}

// With three names, ids 1 to 3 give names[0] to names[2]; 0, 4 or a negative id gives an empty
// string, which the callers take as no choice.
CString CFirstLaunchWizardDlg::ChoiceText(const CStringArray& names, int nId)
{
    return nId >= 1 && nId <= names.GetSize() ? names[nId - 1] : CString();
}

LRESULT CFirstLaunchWizardDlg::OnChoiceChanged(WPARAM wParam, LPARAM)
{
    // wParam holds the sending control's pointer, and comparing it tells the two lists apart.
    CWnd* pSender = reinterpret_cast<CWnd*>(wParam);
    if (pSender == m_pLanguageChoice)
    {
        OnLanguageChosen();
    }
    else if (pSender == m_pSkinChoice)
    {
        OnSkinChosen();
    }
    return 1;
}

void CFirstLaunchWizardDlg::OnLanguageChosen()
{
    const CString strChosen = ChoiceText(m_languageNames, m_pLanguageChoice->GetSelectedId());
    // Picking the current language again does nothing, which saves a reload and a new layout.
    if (strChosen.IsEmpty() || strChosen == m_strChosenLanguage)
    {
        return;
    }
    // Has to be set before ApplyLanguage, which loads whatever this member names.
    m_strChosenLanguage = strChosen;
    ApplyLanguage(true);
}

// Loads the chosen skin into the existing CSkin object and lays the wizard out anew. No choice, no
// loaded skin or the theme already in use changes nothing.
void CFirstLaunchWizardDlg::OnSkinChosen()
{
    const CString strTheme = ChoiceText(m_skinNames, m_pSkinChoice->GetSelectedId());
    CSkin* pSkin = CSkin::GetSkin();
    if (strTheme.IsEmpty() || pSkin == nullptr || strTheme == LoadedSkinTheme())
    {
        return;
    }
    // The list on screen is sorted and the catalogue is not, so the theme is searched by name to
    // find the catalogue index that Load is given.
    for (int i = 0; i < m_pSkins->GetCount(); ++i)
    {
        if (m_pSkins->GetThemeName(i) == strTheme)
        {
            if (CPrefsBase* pPrefs = GetPrefs())
            {
                pPrefs->m_strSkinThemeName = strTheme;
            }
            pSkin->Load(strTheme, true, m_pSkins.get(), i);
            m_pPicture->SetSkinImage(pSkin->GetIconRect(kPictureIcon));
            // The new skin may bring other distances, so the metrics are refreshed as well.
            RecalcLayout(true);
            return;
        }
    }
}

// ---- endings ----

void CFirstLaunchWizardDlg::OnOK()
{
    CWnd* pMain = AfxGetMainWnd();
    // The notice appears only if the language differs from the initial one and a separate main
    // window is already on screen. With the wizard running before any main window is shown, it is
    // left out.
    if (m_strChosenLanguage != m_strInitialLanguage && pMain != nullptr && pMain != this &&
        ::IsWindowVisible(pMain->GetSafeHwnd()))
    {
        AppMessageBox(DialogText(m_pLanguage, L"MSG_LANGUAGE_CHANGE_INFO"), MB_ICONINFORMATION, CString());
    }
    // Both steps read the check boxes, so they come before the base class ends the dialog.
    AddSampleContent();
    StoreSettings();
    CBaseWnd::OnOK();
}

void CFirstLaunchWizardDlg::AddSampleContent()
{
    bool flags[kUseCount] = {};
    bool bAny = false;
    for (int i = 0; i < kUseCount; ++i)
    {
        flags[i] = m_pUses[i]->m_bChecked;
        bAny = bAny || flags[i];
    }
    CDataCenter* pData = CDataCenter::GetInstance();
    // With no use ticked, the data file is left alone and no event is sent.
    if (!bAny || pData == nullptr)
    {
        return;
    }
    if (!pData->GenerateSampleTree(flags[0], flags[1], flags[2], flags[3], flags[4]))
    {
        LogPrintf(L"Error: The sample folders could not be stored completely");
    }
    // Sent even if the samples were stored incompletely, so that receivers can pick up whatever
    // did get in.
    BroadcastAppEvent(APPEVT_FILE_OPENED, nullptr);
}

void CFirstLaunchWizardDlg::StoreSettings()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    // Cleared here and in OnCancel, so the wizard counts as seen whichever way it ends.
    pPrefs->m_bStartupShowFirstLaunchWizard = false;
    pPrefs->m_bStartupRunWithOSStart = m_pAutostart->m_bChecked;
    // The registry entry is written from the preference just set, which keeps the two in step.
    SetAutostartRegistry(pPrefs->m_bStartupRunWithOSStart);
    pPrefs->m_bInternetCheckForAutoUpdate = m_pUpdateCheck->m_bChecked;
    // A failed save is logged but does not stop the wizard from closing.
    if (!pPrefs->Save())
    {
        LogPrintf(L"Error: Cannot save preferences after the first-launch wizard");
    }
}

// Skipping saves the preferences with the wizard's flag cleared but ignores the check boxes and
// adds no samples. A language or skin picked earlier is already loaded and is not put back.
void CFirstLaunchWizardDlg::OnCancel()
{
    if (CPrefs* pPrefs = GetAppPrefs())
    {
        pPrefs->m_bStartupShowFirstLaunchWizard = false;
        if (!pPrefs->Save())
        {
            LogPrintf(L"Error: Cannot save preferences after the first-launch wizard");
        }
    }
    CBaseWnd::OnCancel();
}

// Inverse of the numbering in CreateUsesPage: kPersonalId + 2 gives m_pUses[2]. Ids that belong to
// no check box give null.
CCheckBox* CFirstLaunchWizardDlg::GetCheck(int nId) const
{
    if (nId >= kPersonalId && nId < kPersonalId + kUseCount)
    {
        return m_pUses[nId - kPersonalId];
    }
    return nId == kAutostartId ? m_pAutostart : nId == kUpdateCheckId ? m_pUpdateCheck : nullptr;
}

// Skip and Close are found under IDCANCEL and IDOK, the ids they were created with; unknown ids
// give null.
CSButton* CFirstLaunchWizardDlg::GetButton(int nId) const
{
    switch (nId)
    {
    case kPrevId:
        return m_pPrev;
    case kNextId:
        return m_pNext;
    case IDCANCEL:
        return m_pSkip;
    case IDOK:
        return m_pClose;
    default:
        return nullptr;
    }
}
