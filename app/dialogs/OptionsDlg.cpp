// The options dialog's frame: window, page list, page switching, buttons,
// the apply sequence and the layout. The pages are in OptionsDlg*Page.cpp.
#include "app/dialogs/OptionsDlg.h"
#include "app/dialogs/DialogControls.h"

#include "app/core/Prefs.h"
#include "app/dialogs/OptionsToolbarPage.h"

#include "Shared/controls/CheckBox.h"
#include "Shared/controls/HyperLink.h"
#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/SimpleTextList.h"
#include "Shared/controls/SoundsCustomizeList.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/controls/ToolbarCustomizeList.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/Language.h"
#include "Shared/core/LanguagesMgr.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/outline/TreeCtl.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/SkinList.h"

namespace
{
// Runs a modal dialog whose ten page layouts exist from the start, with one visible at a time.
// Build creates the window, the empty layouts, the page tree, the controls of each page and the
// buttons, and then PlaceCells joins them into the root layout. A tree node's record id is its
// page number, so the list's selection message leads through PageOfId to ShowPage. ApplyChanges
// hands the preferences to each page's save method in turn; rejected values gather in
// m_strRefusals, which OnOK reads to decide whether the dialog may close.
const wchar_t kClassName[] = L"OptionsDlg";
const int kTitleIcon = 6;
const int kPageListWidth = 160;     // at 100 % DPI
const int kPageListMinHeight = 300; // at 100 % DPI
const wchar_t kTranslateAddress[] = L"https://www.quillmarsh.example/translate/";

// Indexed by page number minus one, so the order must follow the kPage constants: kPageSkins is 5
// and reads entry 4, OPTIONSDLG_PAGE_SKINS.
const LPCWSTR kPageKeys[COptionsDlg::kPageCount] = {
    L"OPTIONSDLG_PAGE_DEFAULTS", L"OPTIONSDLG_PAGE_MISC",       L"OPTIONSDLG_PAGE_TOOLBAR",
    L"OPTIONSDLG_PAGE_TEXT_EDITOR_TOOLBAR", L"OPTIONSDLG_PAGE_SKINS", L"OPTIONSDLG_PAGE_SOUND_THEME",
    L"OPTIONSDLG_PAGE_LANGUAGE", L"OPTIONSDLG_PAGE_STARTUP",     L"OPTIONSDLG_PAGE_INTERNET",
    L"OPTIONSDLG_PAGE_BACKUP"};

// The page number a node id carries; 0 for any other id.
int PageOfId(const CRecordId& id)
{
    // Each possible page id is built and compared as a whole record id. ShowPage ignores the 0
    // that results when none matches.
    for (int nPage = 1; nPage <= COptionsDlg::kPageCount; ++nPage)
    {
        if (id == CRecordId(static_cast<unsigned>(nPage)))
        {
            return nPage;
        }
    }
    return 0;
}

// nPage must lie in 1..kPageCount, because it indexes kPageKeys without a check as well as forming
// the node's id.
void AddLeaf(CTreeFolderNode* pFolder, int nPage, CLanguage* pLanguage)
{
    CTreeNode* pNode = pFolder->AddChildNote(false, CRecordId(static_cast<unsigned>(nPage)), -1, 0, false);
    if (pNode != nullptr)
    {
        pNode->SetTitle(DialogText(pLanguage, kPageKeys[nPage - 1]), false);
    }
}
} // namespace

IMPLEMENT_DYNAMIC(COptionsDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(COptionsDlg, CBaseWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(COptionsDlg::kApplyId, OnApply)
    ON_MESSAGE(UWM_SELECTION_CHANGED, OnSelectionChanged)
    ON_WM_SIZE()
    ON_COMMAND_RANGE(40007, 40020, OnToolbarCommand)
    ON_COMMAND(40021, OnEditLanguage)
    ON_COMMAND_RANGE(40022, 40023, OnLanguageNotImplemented)
    ON_COMMAND_RANGE(40024, 40029, OnSoundCommand)
    ON_COMMAND(40032, OnStartupCommand)
    ON_COMMAND(40037, OnInternetCommand)
    ON_COMMAND_RANGE(40039, 40044, OnBackupCommand)
    ON_COMMAND(40045, OnBackupSameFolderCommand)
    ON_COMMAND(40046, OnBackupCustomFolderCommand)
    ON_COMMAND(40047, OnBrowseBackupFolder)
    ON_COMMAND(40048, OnOpenBackupFolder)
END_MESSAGE_MAP()

COptionsDlg::COptionsDlg(CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, false, false), m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    SetSettingsName(kClassName);
}

COptionsDlg::~COptionsDlg()
{
    // The window is destroyed while the members its handlers use still exist.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
    // The page list shows the root's nodes: it goes before them.
    GetOwnedControls().DestroyAll();
    // m_pRoot is null when Build never ran or could not create the window.
    if (m_pRoot != nullptr)
    {
        m_pRoot->DeleteAllChildren(true);
    }
}

int COptionsDlg::Execute(CWnd* pParent, int nPage)
{
    if (!Build(pParent, nPage))
    {
        return IDCANCEL;
    }
    // Posted, not sent, so that it waits in the queue until the modal loop runs.
    // OnSelectionChanged then treats it like a click in the page list and shows the page of the
    // selected node.
    PostMessage(UWM_SELECTION_CHANGED, reinterpret_cast<WPARAM>(m_pPageList), 0);
    const int nResult = DoModal(true);
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
    // The result tells only how the dialog was closed: what Apply stored earlier stays stored
    // after IDCANCEL.
    return nResult == IDOK ? IDOK : IDCANCEL;
}

bool COptionsDlg::Build(CWnd* pParent, int nPage)
{
    // A number outside 1..10 opens the first page; 0 and 11 both become 1.
    if (nPage < 1 || nPage > kPageCount)
    {
        nPage = kPageDefaults;
    }
    m_pParent = pParent;
    // FromHandlePermanent finds only a wrapper that is permanently attached to the handle, never a
    // temporary CWnd. The IsKindOf test then makes the static_cast to CSToolBar valid; any other
    // parent leaves m_pOpeningBar null.
    CWnd* pWnd = pParent != nullptr ? CWnd::FromHandlePermanent(pParent->GetSafeHwnd()) : nullptr;
    m_pOpeningBar = pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CSToolBar)) ? static_cast<CSToolBar*>(pWnd)
                                                                                : nullptr;
    CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    // The parent may be a child window such as a toolbar, while a popup's owner has to be
    // top-level, so GA_ROOT climbs to the top of the parent chain.
    const HWND hOwner = pParent != nullptr ? ::GetAncestor(pParent->GetSafeHwnd(), GA_ROOT) : nullptr;
    const DWORD dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
    if (!CreateEx(0, kClassName, DialogText(m_pLanguage, L"OPTIONSDLG_CAPTION"), dwStyle, 0, 0, 100, 100, hOwner))
    {
        return false;
    }
    m_pPageArea = NewLayout(true);
    m_pTopRow = NewLayout();
    m_pButtonRow = NewLayout();
    // The page layouts have to exist before the tree and the page controls are made, since
    // ShowPage and the page creation methods use m_pPages without a null check.
    for (CUILayout*& pPage : m_pPages)
    {
        pPage = NewLayout();
    }
    BuildPageTree(nPage);
    CreateDefaultsPage();
    CreateMiscPage();
    CreateToolbarPage();
    CreateEditorToolbarPage();
    CreateSkinsPage();
    CreateSoundsPage();
    CreateLanguagePage();
    CreateStartupPage();
    CreateInternetPage();
    CreateBackupPage();
    CreateFrameButtons();
    // Needs the language list from CreateLanguagePage and the link and buttons from
    // CreateFrameButtons, so it comes after both.
    PlaceCells();
    // The window is created without WS_VISIBLE, so ShowPage skips its own layout here. The full
    // RecalcLayout that follows does it once, with spacing and row heights set, and centring comes
    // last because it depends on the resulting size.
    ShowPage(nPage);
    RecalcLayout(true);
    CenterOnParent();
    return true;
}

// The owned controls list deletes the layout in the destructor; the pointer returned here, and the
// members that keep it, do not own it.
CUILayout* COptionsDlg::NewLayout(bool bStacked)
{
    CUILayout* pLayout = new CUILayout(bStacked);
    GetOwnedControls().Add(pLayout);
    return pLayout;
}

CUIGridLayout* COptionsDlg::NewGrid(int nColumns, int nRows)
{
    CUIGridLayout* pGrid = new CUIGridLayout(nColumns, nRows);
    GetOwnedControls().Add(pGrid);
    return pGrid;
}

// The control is registered with its owner before its window is created, so it is not leaked if
// Create throws. The other Make helpers keep the same order.
CCheckBox* COptionsDlg::MakeCheck(LPCWSTR pszKey, UINT nId, bool bMultiLine, int nKind)
{
    CCheckBox* pCheck = new CCheckBox(nKind);
    GetOwnedControls().Add(pCheck);
    pCheck->Create(DialogText(m_pLanguage, pszKey), this, nId, bMultiLine);
    return pCheck;
}

CSDropButtonEx* COptionsDlg::MakeChoice()
{
    CSDropButtonEx* pChoice = new CSDropButtonEx();
    GetOwnedControls().Add(pChoice);
    pChoice->Create(L"", this);
    pChoice->SetMenuBelow();
    return pChoice;
}

CFxEdit* COptionsDlg::MakeNumberField()
{
    CFxEdit* pField = new CFxEdit(m_pLanguage);
    GetOwnedControls().Add(pField);
    pField->Create(this, FxEditModeNumber, true, true, false);
    pField->m_bTabsAllowed = false;
    return pField;
}

void COptionsDlg::BuildPageTree(int nPage)
{
    m_pRoot = std::make_unique<CTreeDefaultFolder>(nullptr, false, CRecordId());
    m_pRoot->SetTitle(L"Options", false);
    m_pRoot->SetExpandedFlag(0, true);
    AddLeaf(m_pRoot.get(), kPageDefaults, m_pLanguage);
    struct Group
    {
        LPCWSTR pszKey;
        int nFirst;
        int nLast;
    };
    // Appearance spans pages 2 to 7 and Tools 8 to 10. Ids 2 and 8 therefore occur twice, on the
    // folder and on its first leaf, which does no harm because PageOfId maps both nodes to the
    // same page.
    for (const Group& group : {Group{L"OPTIONSDLG_PAGE_APPEARANCE", kPageMisc, kPageLanguage},
                               Group{L"OPTIONSDLG_PAGE_TOOLS", kPageStartup, kPageBackup}})
    {
        // The group carries its first page's id, so selecting it shows that page.
        auto* pFolder = static_cast<CTreeFolderNode*>(
            m_pRoot->AddChildFolder(false, CRecordId(static_cast<unsigned>(group.nFirst)), -1, 0, false));
        if (pFolder == nullptr)
        {
            continue;
        }
        pFolder->SetTitle(DialogText(m_pLanguage, group.pszKey), false);
        for (int n = group.nFirst; n <= group.nLast; ++n)
        {
            AddLeaf(pFolder, n, m_pLanguage);
        }
        pFolder->SetExpandedFlag(0, true);
    }
    m_pPageList = new CTreeCtl(m_pRoot.get(), false, m_pLanguage, false);
    m_pPageList->Create(this);
    GetOwnedControls().Add(m_pPageList);
    if (nPage > 0)
    {
        m_pPageList->SelectNodeById(CRecordId(static_cast<unsigned>(nPage)), true, true);
    }
}

void COptionsDlg::CreateFrameButtons()
{
    m_pOk = AddDialogButton(this, m_pLanguage, L"OK_BUTTON", -2, IDOK);
    SetDefaultButton(m_pOk);
    m_pCancel = AddDialogButton(this, m_pLanguage, L"CANCEL_BUTTON", -2, IDCANCEL);
    m_pApply = AddDialogButton(this, m_pLanguage, L"APPLY_BUTTON", 5, kApplyId);
    m_pHelp = AddDialogButton(this, m_pLanguage, L"HELP_BUTTON", 0, kHelpId);
    m_pHelp->EnableWindow(FALSE);
    // The link belongs to the language page although it is made with the frame; PlaceCells puts it
    // there.
    m_pLanguageLink = new CHyperLink();
    GetOwnedControls().Add(m_pLanguageLink);
    m_pLanguageLink->Create(DialogText(m_pLanguage, L"OPTIONSDLG_PAGE_LANGUAGE_CREATE_URL"), kTranslateAddress, 0,
                            this);
}

void COptionsDlg::PlaceCells()
{
    // Language page, top to bottom: buttons, link, list (the list was docked
    // with the buttons by the page; the link goes between them).
    CUILayout* pLanguage = m_pPages[kPageLanguage - 1];
    const int nListIndex = pLanguage->IndexOf(m_pLanguageList);
    // A negative index means the list is not in the page, and then the link is not placed either.
    if (nListIndex >= 0)
    {
        // Copied before RemoveControl drops the cell, so that the list comes back below the link
        // with the fill modes and minimum sizes its page gave it.
        const CLayoutCell list = pLanguage->GetCell(nListIndex);
        pLanguage->RemoveControl(m_pLanguageList);
        pLanguage->AddCell(CLayoutCell(m_pLanguageLink, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
        pLanguage->AddCell(list);
    }
    for (CUILayout* pPage : m_pPages)
    {
        m_pPageArea->AddCell(CLayoutCell(pPage, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill));
    }
    m_pTopRow->AddCell(CLayoutCell(m_pPageList, LayoutAlignLeft, true, LayoutSizeFixed, LayoutSizeFill,
                                   ScaleX(kPageListWidth), ScaleY(kPageListMinHeight)));
    m_pTopRow->AddCell(CLayoutCell(m_pPageArea, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeFill));
    // Right-aligned cells are placed from the right edge inwards, so this order reads from left to
    // right as OK, Cancel, Apply, gap, Help.
    m_pButtonRow->AddCell(CLayoutCell(m_pHelp, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));
    m_pButtonRow->AddSpacer(LayoutAlignRight);
    for (CSButton* pButton : {m_pApply, m_pCancel, m_pOk})
    {
        m_pButtonRow->AddCell(CLayoutCell(pButton, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));
    }
    CUILayout* pRoot = GetRootLayout();
    // The button row claims its strip at the bottom first; the top row fills what is left.
    // Swapped, the filling row would be served before the buttons.
    pRoot->AddCell(CLayoutCell(m_pButtonRow, LayoutAlignBottom, true, LayoutSizeFill, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pTopRow, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill));
}

void COptionsDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    // m_pOk is made after the controls of all the pages, so a null here means Build has not run or
    // has not got that far.
    if (pRoot == nullptr || m_pTopRow == nullptr || m_pOk == nullptr)
    {
        return;
    }
    // Spacing, margins and row heights depend on the skin and the screen metrics, so a plain
    // resize or page switch passes false and only fits the cells again.
    if (bRefreshMetrics)
    {
        CSkin* pSkin = GetSkin();
        const int nSpacing = DialogSpacing(pSkin);
        const int nMargin = DialogMargin(pSkin);
        m_pTopRow->SetSpacingAndMargins(nMargin, 0, nMargin, nMargin, nMargin, false);
        m_pButtonRow->SetSpacing(nSpacing, nMargin, false);
        // The owned list mixes controls and layouts, and the cast picks out the layouts. Those
        // named in the condition are left out because they have their own spacing or margins; page
        // layouts, button rows and grids get the dialog spacing without margins, so that nested
        // layouts do not add up margins.
        for (int i = 0; i < GetOwnedControls().GetCount(); ++i)
        {
            CObject* pObject = GetOwnedControls().GetAt(i);
            auto* pLayout = dynamic_cast<CUILayoutBase*>(pObject);
            if (pLayout != nullptr && pLayout != m_pTopRow && pLayout != m_pButtonRow && pLayout != pRoot &&
                pLayout != m_pPageArea)
            {
                pLayout->SetSpacing(nSpacing, 0, false);
            }
        }
        for (const auto& pPage : m_pToolbarPages)
        {
            if (pPage != nullptr && pPage->m_pList != nullptr)
            {
                pPage->m_pList->UpdateRowHeight();
            }
        }
        if (m_pSoundList != nullptr)
        {
            m_pSoundList->UpdateRowHeight();
        }
    }
    FitToRootLayout();
}

void COptionsDlg::OnSize(UINT nType, int cx, int cy)
{
    CBaseWnd::OnSize(nType, cx, cy);
    // Size messages that arrive while Build is still at work find the window hidden and are
    // ignored, as Build lays out the dialog itself at its end. A minimized window has no useful
    // size to lay out.
    if (nType != SIZE_MINIMIZED && nType != SIZE_MAXHIDE && IsWindowVisible())
    {
        RecalcLayout(false);
    }
}

LRESULT COptionsDlg::OnSelectionChanged(WPARAM wParam, LPARAM)
{
    try
    {
        CWnd* pSender = reinterpret_cast<CWnd*>(wParam);
        // Controls that do not exist yet are null too, so a null sender would match m_pPageList
        // before Build and be dereferenced. Apart from this test the sender is only compared with
        // known controls, never used as an object.
        if (pSender == nullptr)
        {
            return 1;
        }
        if (pSender == m_pPageList)
        {
            CTreeNode* pNode = m_pPageList->GetSelectedNode();
            if (pNode != nullptr)
            {
                ShowPage(PageOfId(pNode->GetId()));
            }
        }
        else if (m_pToolbarPages[0] != nullptr && pSender == m_pToolbarPages[0]->m_pList)
        {
            UpdateToolbarPage();
        }
        else if (m_pToolbarPages[1] != nullptr && pSender == m_pToolbarPages[1]->m_pList)
        {
            UpdateEditorToolbarPage();
        }
        else if (pSender == m_pSoundList)
        {
            UpdateSoundsPage();
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: exception in the options dialog's selection handler");
    }
    return 1;
}

void COptionsDlg::ShowPage(int nPage)
{
    // Page 0, PageOfId's answer for an unknown node, ends here and leaves the present page shown.
    if (nPage < 1 || nPage > kPageCount)
    {
        return;
    }
    // The other pages are hidden before the chosen one appears, so two are never visible together.
    // The selection in the page list is not moved by this method.
    for (int i = 0; i < kPageCount; ++i)
    {
        if (i + 1 != nPage)
        {
            m_pPages[i]->SetVisible(false, true);
        }
    }
    m_pPages[nPage - 1]->SetVisible(true, true);
    m_nShownPage = nPage;
    if (IsWindowVisible())
    {
        RecalcLayout(false);
    }
}

CUILayout* COptionsDlg::GetPageLayout(int nPage) const
{
    return nPage >= 1 && nPage <= kPageCount ? m_pPages[nPage - 1] : nullptr;
}

CSButton* COptionsDlg::GetButton(int nId) const
{
    switch (nId)
    {
    case IDOK:
        return m_pOk;
    case IDCANCEL:
        return m_pCancel;
    case kApplyId:
        return m_pApply;
    case kHelpId:
        return m_pHelp;
    default:
        break;
    }
    // Page buttons are looked up by command id among the child windows. The result is null for an
    // id without a child or for a child that is not a CSButton.
    CWnd* pChild = GetDlgItem(nId);
    return pChild != nullptr ? dynamic_cast<CSButton*>(CWnd::FromHandlePermanent(pChild->GetSafeHwnd())) : nullptr;
}

// Setting "Folder" with reason "Access denied" gives the line "Folder: Access denied"; an empty
// reason leaves the setting alone. Lines are joined with a newline between them and none at the
// end.
void COptionsDlg::Refuse(const CString& strSetting, const CString& strReason)
{
    CString strLine = strSetting;
    if (!strReason.IsEmpty())
    {
        strLine += L": " + strReason;
    }
    if (!m_strRefusals.IsEmpty())
    {
        m_strRefusals += L"\n";
    }
    m_strRefusals += strLine;
}

bool COptionsDlg::ApplyChanges()
{
    // Emptied first so that the text describes this apply only; OnOK relies on that when the user
    // corrects a value and tries again.
    m_strRefusals.Empty();
    CPrefs* pPrefs = GetAppPrefs();
    if (m_pOk == nullptr)
    {
        return false;
    }
    if (pPrefs == nullptr)
    {
        // Without preferences only a toolbar's own set can be edited.
        for (const auto& pPage : m_pToolbarPages)
        {
            if (pPage != nullptr)
            {
                SaveToolbarControls(*pPage);
            }
        }
        return true;
    }
    // Each page is saved whatever the one before answered: a refused value
    // keeps its stored one and the rest of the page and the other pages apply.
    bool bAll = true;
    // The save call stands to the left of && on purpose: with bAll first, one refusal would
    // short-circuit the expression and the later pages would not be saved.
    bAll = SaveDefaultsPage(*pPrefs) && bAll;
    bAll = SaveMiscPage(*pPrefs) && bAll;
    bAll = SaveToolbarPage(*pPrefs) && bAll;
    bAll = SaveEditorToolbarPage(*pPrefs) && bAll;
    bAll = SaveSkinsPage(*pPrefs) && bAll;
    bAll = SaveSoundsPage(*pPrefs) && bAll;
    bAll = SaveLanguagePage(*pPrefs) && bAll;
    bAll = SaveStartupPage(*pPrefs) && bAll;
    bAll = SaveInternetPage(*pPrefs) && bAll;
    bAll = SaveBackupPage(*pPrefs) && bAll;
    // Written even after a refusal, so that the accepted values reach the file.
    const bool bSaved = pPrefs->Save();
    // Shown once after all pages have run, so a single message lists every refusal.
    if (!m_strRefusals.IsEmpty())
    {
        AppMessageBox(DialogText(m_pLanguage, L"OPTIONSDLG_NOT_STORED") + L"\n\n" + m_strRefusals, MB_ICONWARNING,
                      CString(), m_pLanguage);
    }
    return bAll && bSaved;
}

void COptionsDlg::OnApply()
{
    // Exceptions are caught and logged here, as in the other handlers, so that they do not travel
    // out through the window procedure.
    try
    {
        ApplyChanges();
    }
    catch (...)
    {
        LogPrintf(L"Error: exception on applying the options");
    }
}

void COptionsDlg::OnOK()
{
    bool bRefused = false;
    try
    {
        ApplyChanges();
        // A refusal is read from the text that ApplyChanges has just rebuilt, so one from an
        // earlier Apply cannot keep the dialog open.
        bRefused = !m_strRefusals.IsEmpty();
    }
    catch (...)
    {
        LogPrintf(L"Error: exception on applying the options");
    }
    // A refused value stays on screen so that the user can correct it.
    if (!bRefused)
    {
        CBaseWnd::OnOK();
    }
}
