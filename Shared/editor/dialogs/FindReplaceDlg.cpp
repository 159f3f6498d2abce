/*
 * Asks for a search text and, in replace mode, a replacement, and reports which button ended the
 * dialog. Execute creates the window, controls and layout in that order, fills the fields from the
 * preferences and runs modally. The command buttons gather the field contents into members and
 * preferences before the window ends, and GetValues hands out those members. While the user types,
 * OnEditorModified gathers them too and posts a message to the owner. Find mode creates no replace
 * controls, so the shared methods test those pointers for null.
 */
#include "Shared/editor/dialogs/FindReplaceDlg.h"

#include "Shared/controls/CheckBox.h"
#include "Shared/controls/LayoutCell.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticLine.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

namespace
{
const wchar_t kClassName[] = L"QmFindReplaceDlg";
const int kTitleIcon = 4;
const int kFindImage = 1;
const int kReplaceImage = 2;
const int kNoImage = -2;
const int kCentredCaption = 1;
// BuildLayout passes this through ScaleX, so the minimum field width follows the screen's
// resolution.
const int kMinFieldWidth = 150; // at 96 DPI
const int kVertical = 1;
} // namespace

IMPLEMENT_DYNAMIC(CFindReplaceDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CFindReplaceDlg, CBaseWnd)
    ON_COMMAND(IdFind, OnFind)
    ON_COMMAND(IdReplace, OnReplace)
    ON_COMMAND(IdReplaceAll, OnReplaceAll)
    ON_COMMAND(IdCancel, OnCancel)
    ON_MESSAGE(UWM_EDITOR_MODIFIED, OnEditorModified)
END_MESSAGE_MAP()

CFindReplaceDlg::CFindReplaceDlg(CLanguage* pLanguage) : CBaseWnd(kTitleIcon, false, false), m_pLanguage(pLanguage)
{
}

// The handle is checked with IsWindow as well, so a window that has already gone is not destroyed
// twice.
CFindReplaceDlg::~CFindReplaceDlg()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

CString CFindReplaceDlg::Text(LPCWSTR pszKey) const
{
    return DialogText(m_pLanguage, pszKey);
}

int CFindReplaceDlg::Execute(CFxEdit* pOwner, int nKind, bool bInSelection, const CString& strDefaultText)
{
    try
    {
        // Every value other than KindReplace counts as find. The kind must be set first, because
        // the caption, controls and layout depend on it.
        m_nKind = nKind == KindReplace ? KindReplace : KindFind;
        if (!CreateWindowFor(pOwner))
        {
            return IDCANCEL;
        }
        CreateControls(bInSelection);
        // The two kinds keep their placements under each other's key.
        SetSettingsName(m_nKind == KindFind ? L"ReplaceTxtDlg" : L"FindTxtDlg");
        BuildLayout();
        // The values go in after the controls exist and before UpdateButtons, which enables the
        // buttons according to the search text loaded here.
        LoadValues(strDefaultText);
        SetDefaultButton(m_nKind == KindReplace ? m_pReplace : m_pFind);
        UpdateButtons();
        m_pFindField->SetFocus();
        return DoModal(true);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFindReplaceDlg::Execute");
        return IDCANCEL;
    }
}

bool CFindReplaceDlg::CreateWindowFor(CFxEdit* pOwner)
{
    // The result is not checked here; without a registered class, CreateEx below fails and Execute
    // returns IDCANCEL.
    CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    // A popup is owned by a top-level window, so the editor's root window is passed to CreateEx.
    // SetOwner below then names the editor itself, which is where OnEditorModified posts its
    // message.
    const HWND hOwnerRoot = pOwner != nullptr ? ::GetAncestor(pOwner->GetSafeHwnd(), GA_ROOT) : nullptr;
    const DWORD dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
    const CString strCaption = Text(m_nKind == KindFind ? L"FINDREPLDLG_FIND_CAPTION" : L"FINDREPLDLG_REPLACE_CAPTION");
    if (!CreateEx(0, kClassName, strCaption, dwStyle, 0, 0, 100, 100, hOwnerRoot))
    {
        return false;
    }
    if (pOwner != nullptr && pOwner->GetSafeHwnd() != nullptr)
    {
        SetOwner(pOwner);
    }
    return true;
}

CFxEdit* CFindReplaceDlg::CreateField()
{
    CFxEdit* pField = new CFxEdit(m_pLanguage);
    // The field is handed to the owned controls before Create runs, so it already has an owner if
    // creation throws. The other controls follow the same order.
    GetOwnedControls().Add(pField);
    pField->Create(this, FxEditModeSingleLine, true, true, false);
    pField->m_bTabsAllowed = false;
    return pField;
}

CSButton* CFindReplaceDlg::CreateButton(LPCWSTR pszKey, int nImage, int nId)
{
    CSButton* pButton = new CSButton();
    GetOwnedControls().Add(pButton);
    pButton->Create(Text(pszKey), nImage, this, nId, kCentredCaption);
    return pButton;
}

void CFindReplaceDlg::CreateControls(bool bInSelection)
{
    COwnedControls& owned = GetOwnedControls();
    const bool bReplace = m_nKind == KindReplace;
    m_pFindLabel = new CStaticText();
    owned.Add(m_pFindLabel);
    m_pFindLabel->Create(Text(L"FINDREPLDLG_FIND_LABEL"), this);
    m_pFindField = CreateField();
    // In find mode this block and the two below are skipped, leaving the replace field, the scope
    // choice and both replace buttons out of the dialog.
    if (bReplace)
    {
        m_pReplaceLabel = new CStaticText();
        owned.Add(m_pReplaceLabel);
        m_pReplaceLabel->Create(Text(L"FINDREPLDLG_REPLACE_LABEL"), this);
        m_pReplaceField = CreateField();
    }
    m_pMatchCase = new CCheckBox(CCheckBox::kCheck);
    owned.Add(m_pMatchCase);
    m_pMatchCase->Create(Text(L"FINDREPLDLG_CASE_SENSITIVE"), this, IdMatchCase, false);
    if (bReplace)
    {
        m_pSeparator = new CStaticLine();
        owned.Add(m_pSeparator);
        m_pSeparator->Create(this, kVertical);
        m_pReplaceInLabel = new CStaticText();
        owned.Add(m_pReplaceInLabel);
        m_pReplaceInLabel->Create(Text(L"FINDREPLDLG_REPLACEIN_LABEL"), this);
        m_pWholeText = new CCheckBox(CCheckBox::kRadio);
        owned.Add(m_pWholeText);
        m_pWholeText->Create(Text(L"FINDREPLDLG_REPLACEIN_WHOLETEXT"), this, IdWholeText, false);
        m_pSelection = new CCheckBox(CCheckBox::kRadio);
        owned.Add(m_pSelection);
        m_pSelection->Create(Text(L"FINDREPLDLG_REPLACEIN_SELECTION"), this, IdSelection, false);
        // The two radio buttons form one group and one of them is checked at once, so the scope of
        // a replacement is defined from the start.
        CCheckBox::MakeGroup(2, m_pWholeText, m_pSelection);
        (bInSelection ? m_pSelection : m_pWholeText)->SetCheck(true);
    }
    m_pFind = CreateButton(L"FINDREPLDLG_FIND_BTN", kFindImage, IdFind);
    if (bReplace)
    {
        m_pReplace = CreateButton(L"FINDREPLDLG_REPLACE_BTN", kReplaceImage, IdReplace);
        m_pReplaceAll = CreateButton(L"FINDREPLDLG_REPLACE_ALL_BTN", kReplaceImage, IdReplaceAll);
    }
    m_pCancel = CreateButton(L"CANCEL_BUTTON", kNoImage, IdCancel);
}

void CFindReplaceDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    const bool bReplace = m_nKind == KindReplace;
    // Labels stand in column 0 and fields in column 1, which takes up the spare width; find mode
    // needs a single row.
    m_pGrid = new CUIGridLayout(2, bReplace ? 2 : 1);
    owned.Add(m_pGrid);
    m_pGrid->SetStretchColumn(1);
    const double dFieldWidth = ScaleX(kMinFieldWidth);
    m_pGrid->SetCell(0, 0, CLayoutCell(m_pFindLabel, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
    m_pGrid->SetCell(1, 0,
                     CLayoutCell(m_pFindField, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural, dFieldWidth));
    if (bReplace)
    {
        m_pGrid->SetCell(0, 1,
                         CLayoutCell(m_pReplaceLabel, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
        m_pGrid->SetCell(1, 1, CLayoutCell(m_pReplaceField, LayoutAlignLeft, true, LayoutSizeFill,
                                           LayoutSizeNatural, dFieldWidth));
    }

    m_pOptions = new CUILayout();
    owned.Add(m_pOptions);
    m_pOptions->AddCell(CLayoutCell(m_pMatchCase, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    if (bReplace)
    {
        m_pOptions->AddCell(CLayoutCell(m_pSeparator, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeFill));
        m_pReplaceIn = new CUILayout();
        owned.Add(m_pReplaceIn);
        m_pReplaceIn->AddCell(
            CLayoutCell(m_pReplaceInLabel, LayoutAlignTop, false, LayoutSizeNatural, LayoutSizeNatural));
        m_pReplaceIn->AddCell(CLayoutCell(m_pSelection, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
        m_pReplaceIn->AddCell(CLayoutCell(m_pWholeText, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
        m_pOptions->AddCell(CLayoutCell(m_pReplaceIn, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
    }

    m_pButtons = new CUILayout();
    owned.Add(m_pButtons);
    // The list fixes the order of the buttons. In find mode the two replace entries are null and
    // are skipped, which leaves Find and Cancel.
    for (CSButton* pButton : {m_pFind, m_pReplace, m_pReplaceAll, m_pCancel})
    {
        if (pButton != nullptr)
        {
            m_pButtons->AddCell(CLayoutCell(pButton, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
        }
    }

    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pGrid, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pButtons, LayoutAlignRight, false, LayoutSizeNatural, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pOptions, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
    // Set last, because RecalcLayout uses the grid, options and buttons without null tests and
    // relies on this flag to know that they exist.
    m_bLayoutMade = true;
}

void CFindReplaceDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    if (pRoot == nullptr || !m_bLayoutMade)
    {
        return;
    }
    CSkin* pSkin = GetSkin();
    // Spacings are renewed only on request and with a skin; other calls keep those set earlier and
    // just measure and arrange again.
    if (bRefreshMetrics && pSkin != nullptr)
    {
        // The skin's distances are multiplied by its scale: a scale of 2 with distances of 4 and 8
        // gives a spacing of 8 and a border of 16.
        const int s = pSkin->GetScale();
        const int nSpacing = s * pSkin->GetDistBetweenControls();
        const int nBorder = s * pSkin->GetDistBetweenCtlAndBorder();
        m_pOptions->SetSpacing(nSpacing, nBorder, false);
        if (m_pReplaceIn != nullptr)
        {
            m_pReplaceIn->SetSpacing(nSpacing, 0, false);
        }
        m_pButtons->SetSpacing(nSpacing, nBorder, false);
        m_pGrid->SetSpacing(nSpacing, 0, false);
    }
    const SIZE size = pRoot->Measure(SIZE{0, 0});
    FitToContent(size, true, true, true);
    // The client area is read after FitToContent, since fitting the window can change it.
    const RECT area = GetClientArea();
    pRoot->Arrange(area);
}

void CFindReplaceDlg::LoadValues(const CString& strDefaultText)
{
    const CPrefsBase* pPrefs = GetPrefs();
    const CString strRemembered = pPrefs != nullptr ? pPrefs->m_strFindReplDlgFindLine : CString();
    // A text supplied by the caller wins over the remembered one. With neither, the field is empty
    // and UpdateButtons disables the search and replace buttons.
    m_pFindField->SetText(strDefaultText.IsEmpty() ? strRemembered : strDefaultText, true);
    if (pPrefs != nullptr)
    {
        m_pFindField->SetHistory(pPrefs->m_findReplDlgFindHistory);
    }
    m_pFindField->SetModified(0);
    // With the whole text selected, typing replaces it at once.
    m_pFindField->SelectAll();
    if (m_pReplaceField != nullptr)
    {
        m_pReplaceField->SetText(pPrefs != nullptr ? pPrefs->m_strFindReplDlgReplaceLine : CString(), true);
        if (pPrefs != nullptr)
        {
            m_pReplaceField->SetHistory(pPrefs->m_findReplDlgReplaceHistory);
        }
        m_pReplaceField->SetModified(0);
        m_pReplaceField->SelectAll();
    }
    m_pMatchCase->SetCheck(pPrefs != nullptr && pPrefs->m_bFindReplDlgMatchCase);
}

// Returns null for an unknown id, and in find mode for the two replace ids as well.
CSButton* CFindReplaceDlg::GetButton(int nId) const
{
    switch (nId)
    {
    case IdFind:
        return m_pFind;
    case IdReplace:
        return m_pReplace;
    case IdReplaceAll:
        return m_pReplaceAll;
    case IdCancel:
        return m_pCancel;
    default:
        return nullptr;
    }
}

// Searching and replacing need a search text, while an empty replacement is allowed. Cancel is not
// in the list and stays usable.
void CFindReplaceDlg::UpdateButtons()
{
    const bool bText = m_pFindField != nullptr && !m_pFindField->IsEmpty();
    for (CSButton* pButton : {m_pFind, m_pReplace, m_pReplaceAll})
    {
        if (pButton != nullptr && pButton->GetSafeHwnd() != nullptr)
        {
            pButton->EnableWindow(bText ? TRUE : FALSE);
        }
    }
}

// Hands out what CollectValues gathered last, not the live fields, so it still works after the
// window has closed. Null pointers skip values the caller does not want.
void CFindReplaceDlg::GetValues(CString* pFind, CString* pReplace, bool* pMatchCase, bool* pInSelection) const
{
    if (pFind != nullptr)
    {
        *pFind = m_strFind;
    }
    if (pReplace != nullptr)
    {
        *pReplace = m_strReplace;
    }
    if (pMatchCase != nullptr)
    {
        *pMatchCase = m_bMatchCase;
    }
    if (pInSelection != nullptr)
    {
        *pInSelection = m_bInSelection;
    }
}

void CFindReplaceDlg::CollectValues(bool bPushHistory)
{
    if (m_pFindField != nullptr)
    {
        m_pFindField->GetText(m_strFind);
    }
    if (m_pReplaceField != nullptr)
    {
        m_pReplaceField->GetText(m_strReplace);
    }
    m_bMatchCase = m_pMatchCase != nullptr && m_pMatchCase->m_bChecked;
    // Without the scope choice in find mode this is false, whatever was passed to Execute.
    m_bInSelection = m_pSelection != nullptr && m_pSelection->m_bChecked;
    StoreValues(bPushHistory);
}

void CFindReplaceDlg::StoreValues(bool bPushHistory)
{
    CPrefsBase* pPrefs = GetPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    pPrefs->m_strFindReplDlgFindLine = m_strFind;
    pPrefs->m_bFindReplDlgMatchCase = m_bMatchCase;
    // Find mode leaves the stored replacement alone, so the next replace dialog can still offer
    // it.
    if (m_pReplaceField != nullptr)
    {
        pPrefs->m_strFindReplDlgReplaceLine = m_strReplace;
    }
    // The history grows only when a button ends the dialog. If it grew on every modification,
    // typing the word cat would also add c and ca.
    if (bPushHistory)
    {
        m_pFindField->PushHistory(pPrefs->m_findReplDlgFindHistory);
        if (m_pReplaceField != nullptr)
        {
            m_pReplaceField->PushHistory(pPrefs->m_findReplDlgReplaceHistory);
        }
    }
}

void CFindReplaceDlg::EndWithValues(int nResult)
{
    // The values must be gathered before the window ends, while the fields can still be read.
    CollectValues(true);
    EndWindow(nResult);
}

void CFindReplaceDlg::OnFind()
{
    EndWithValues(ResultFind);
}

void CFindReplaceDlg::OnReplace()
{
    EndWithValues(ResultReplace);
}

void CFindReplaceDlg::OnReplaceAll()
{
    EndWithValues(ResultReplaceAll);
}

void CFindReplaceDlg::OnOK()
{
    // Enter acts only through the default button.
    OnCancel();
}

LRESULT CFindReplaceDlg::OnEditorModified(WPARAM, LPARAM)
{
    try
    {
        UpdateButtons();
        // The members are refreshed before the message is posted, so the owner gets the current
        // text from GetValues. The text also reaches the preferences here, so it is remembered
        // even if the dialog is cancelled later.
        CollectValues(false);
        CWnd* pTarget = GetOwner();
        if (pTarget != nullptr && pTarget->GetSafeHwnd() != nullptr)
        {
            // Posting returns at once and the owner acts later from its message queue. It receives
            // the window handle, which it can test, as the dialog may have closed by then.
            pTarget->PostMessage(UWM_FIND_NEXT, reinterpret_cast<WPARAM>(m_hWnd), 0);
        }
    }
    catch (...)
    {
        // The exception ends here so that it does not pass through the window procedure into the
        // system's message dispatch.
        LogPrintf(L"Error: General exception caught in CFindReplaceDlg::OnEditorModified");
    }
    return 0;
}
