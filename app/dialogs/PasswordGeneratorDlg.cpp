/*
 * Runs a modal dialog that turns check boxes and two number fields into random passwords. Execute
 * calls Build, which creates the controls before the layout that refers to them, then loads the
 * settings and generates once. Generate feeds the alphabet from the boxes to CPasswordGenerator,
 * shows the result and stores the settings. UpdateStrength is the common refresh: box changes,
 * field edits and generation all end there, and it sets the rating and the enabled state of the
 * buttons. The controls themselves hold the current settings, so methods read them afresh instead
 * of keeping copies.
 */
#include "app/dialogs/PasswordGeneratorDlg.h"
#include "app/dialogs/DialogControls.h"

#include "Shared/controls/CheckBox.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "app/core/Prefs.h"
#include "app/dialogs/DialogWindow.h"
#include "app/dialogs/PasswordCharsets.h"
#include "app/dialogs/PasswordGenerator.h"

#include <algorithm>

namespace
{
const wchar_t kClassName[] = L"PasswordGenerator Dlg";
const int kTitleIcon = 9;
const int kPictureIcon = 7;
const int kInsertImage = 9;
const int kGenerateImage = 13;
const int kMinColumnWidth = 480; // at 96 DPI
const int kNumberFieldWidth = 50;
const int kOutputHeight = 100;
const int kClassCount = 5;
// Also the number of real character classes: AnyClassOn and AllClassesOn use it as the end of
// their range, so this box must stay last.
const int kNoLookAlikesIndex = 4;
// The order is shared with the control ids, m_pClasses, the values in LoadSettings and
// StoreSettings, and the arguments in CurrentAlphabet. Moving one entry means moving it in all of
// them.
const LPCWSTR kClassKeys[kClassCount] = {L"PWDGEN_DLG_LOWERCASE_CHK", L"PWDGEN_DLG_UPPERCASE_CHK",
                                         L"PWDGEN_DLG_NUMBERS_CHK", L"PWDGEN_DLG_PUNCTUAT_CHK",
                                         L"PWDGEN_DLG_NOSIMILAR_CHK"};

// The command ids of the message map: the low 16 bits of the control ids.
constexpr UINT CommandOf(int nControlId)
{
    // WM_COMMAND carries the id in the low word of wParam, so 70000 arrives as 4464. The map
    // handles the check boxes as one range, 4464 to 4468, which needs their five ids to stay
    // consecutive.
    return static_cast<UINT>(nControlId) & 0xFFFF;
}

// How one rating is shown: the language key of its text, the weight and the text colour.
struct StrengthStyle
{
    LPCWSTR pszKey;
    bool bBold;
    COLORREF crText;
};

// Indexed directly by PasswordStrength, so the rows must follow the enum's order, and a new rating
// needs a row here.
const StrengthStyle kStrengthStyles[] = {
    {L"PWDGEN_DLG_PWD_STRGH_WEAK_LABEL", true, 0x1E1EC8},
    {L"PWDGEN_DLG_PWD_STRGH_NORM_LABEL", false, 0xFEFFFF},
    {L"PWDGEN_DLG_PWD_STRGH_STRONG_LABEL", false, 0xCB6E38},
    {L"PWDGEN_DLG_PWD_STRGH_FANT_LABEL", true, 0x1EAD74},
};

// Tests the pointer before the window state, so a dialog opened without a target simply gets
// false. IsWindowVisible also requires the parents to be visible, so an editor in a hidden frame
// does not count.
bool IsUsableWindow(CWnd* pWnd)
{
    return pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr && pWnd->IsWindowVisible() && pWnd->IsWindowEnabled();
}

// A width or height of 0 means the control's natural size; a positive one fixes that direction.
// NaturalCell(m_pLength, LayoutAlignLeft, true, dNumberWidth) therefore has a fixed width and a
// natural height.
CLayoutCell NaturalCell(CObject* pControl, int nAlign, bool bTabStop, double dWidth = 0, double dHeight = 0)
{
    return CLayoutCell(pControl, nAlign, bTabStop, dWidth > 0 ? LayoutSizeFixed : LayoutSizeNatural,
                       dHeight > 0 ? LayoutSizeFixed : LayoutSizeNatural, dWidth, dHeight);
}
} // namespace

IMPLEMENT_DYNAMIC(CPasswordGeneratorDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CPasswordGeneratorDlg, CBaseWnd)
    ON_COMMAND_RANGE(CommandOf(CPasswordGeneratorDlg::kLowerCaseId), CommandOf(CPasswordGeneratorDlg::kNoLookAlikesId),
                     OnClassCommand)
    ON_COMMAND(CommandOf(CPasswordGeneratorDlg::kGenerateId), OnGenerateCommand)
    ON_COMMAND(CommandOf(CPasswordGeneratorDlg::kInsertId), OnInsertCommand)
    ON_COMMAND(CommandOf(CPasswordGeneratorDlg::kCopyId), OnCopyCommand)
    ON_MESSAGE(UWM_EDITOR_MODIFIED, OnEditorModified)
END_MESSAGE_MAP()

CPasswordGeneratorDlg::CPasswordGeneratorDlg(CFxEdit* pTarget, CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, false, false), m_pTarget(pTarget),
      m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    SetSettingsName(kClassName);
}

CPasswordGeneratorDlg::~CPasswordGeneratorDlg()
{
    // Covers a dialog that was only built and never run; after Execute the window is normally gone
    // already. It has to happen here, while the members and the derived class still exist.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

int CPasswordGeneratorDlg::Execute(CWnd* pParent)
{
    // A window that could not be made is reported as a cancel, so callers have no separate failure
    // code.
    if (!Build(pParent))
    {
        return IDCANCEL;
    }
    const int nResult = DoModal(true);
    // The end code is kept in nResult first, and the window is destroyed only if it still exists
    // after the modal loop.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
    return nResult;
}

bool CPasswordGeneratorDlg::Build(CWnd* pParent)
{
    if (!CreateDialogWindow(this, kClassName, DialogText(m_pLanguage, L"PWDGEN_DLG_CAPTION"), 0,
                            DialogOwnerOf(pParent)))
    {
        return false;
    }
    // The order matters: BuildLayout needs the control pointers, LoadSettings fills the boxes and
    // fields that Generate reads, and the window gets its size from RecalcLayout before it is
    // centred. Generate comes after UpdateStrength, which gives the rating label a text even if
    // generating fails.
    CreateControls();
    BuildLayout();
    LoadSettings();
    RecalcLayout(true);
    UpdateStrength();
    Generate();
    CenterOnParent();
    m_pGenerate->SetFocus();
    return true;
}

CFxEdit* CPasswordGeneratorDlg::MakeField(int nMode)
{
    // The field is handed to the dialog's owned controls before it is created; the returned
    // pointer is for access only and must not be deleted by the caller.
    CFxEdit* pField = new CFxEdit(m_pLanguage);
    GetOwnedControls().Add(pField);
    pField->Create(this, nMode, true, true, false);
    pField->m_bTabsAllowed = false;
    return pField;
}

void CPasswordGeneratorDlg::CreateControls()
{
    COwnedControls& owned = GetOwnedControls();
    m_pPicture = new CStaticImage();
    owned.Add(m_pPicture);
    m_pPicture->Create(this);

    m_pInsert = AddDialogButton(this, m_pLanguage, L"PWDGEN_DLG_INSERT_BTN", kInsertImage, kInsertId);
    m_pCopy = AddDialogButton(this, m_pLanguage, L"PWDGEN_DLG_COPY_BTN", -2, kCopyId);
    m_pGenerate = AddDialogButton(this, m_pLanguage, L"PWDGEN_DLG_GENERATE_BTN", kGenerateImage, kGenerateId);
    m_pCancel = AddDialogButton(this, m_pLanguage, L"CANCEL_BUTTON", -2, IDCANCEL);
    SetDefaultButton(m_pGenerate);

    m_pClassesLabel = AddDialogLabel(this, m_pLanguage, L"PWDGEN_DLG_CHAR_LABEL");
    m_pLengthLabel = AddDialogLabel(this, m_pLanguage, L"PWDGEN_DLG_PWD_LENGHT_LABEL");
    m_pCountLabel = AddDialogLabel(this, m_pLanguage, L"PWDGEN_DLG_NUM_PWD_LABEL");
    m_pStrengthLabel = AddDialogLabel(this, m_pLanguage, L"PWDGEN_DLG_PWD_STREGTH_LABEL");
    // Has no language key because UpdateStrength chooses the text and style from the rating.
    m_pStrengthValue = AddDialogLabel(this, m_pLanguage, nullptr);
    m_pOutputLabel = AddDialogLabel(this, m_pLanguage, L"PWDGEN_DLG_GENERATED_PWD_LABEL");
    for (int i = 0; i < kClassCount; ++i)
    {
        m_pClasses[i] = new CCheckBox(CCheckBox::kCheck);
        owned.Add(m_pClasses[i]);
        // The id follows from the index, which is what lets GetClassCheck turn an id back into an
        // index by subtraction.
        m_pClasses[i]->Create(DialogText(m_pLanguage, kClassKeys[i]), this, kLowerCaseId + i, false);
    }
    m_pLength = MakeField(FxEditModeNumber);
    m_pCount = MakeField(FxEditModeNumber);
    m_pOutput = MakeField(FxEditModePlain);
    // Gives both fields a number when there are no preferences to load. Generate and
    // UpdateStrength then treat 0 as 1.
    m_pLength->SetText(L"0", false);
    m_pCount->SetText(L"0", false);
}

void CPasswordGeneratorDlg::BuildLayout()
{
    // Nests three layouts in one column: the row of check boxes, the grid with labels in column 0
    // and values in column 1, and the button row. The inner layouts are filled first and then
    // placed as cells, and the column becomes the only cell added to the root.
    COwnedControls& owned = GetOwnedControls();
    m_pChecks = new CUILayout();
    owned.Add(m_pChecks);
    for (CCheckBox* pCheck : m_pClasses)
    {
        m_pChecks->AddCell(NaturalCell(pCheck, LayoutAlignTop, true));
    }

    // Pixel sizes are given for 96 DPI, so they go through ScaleX or ScaleY before they reach a
    // cell.
    const double dNumberWidth = ScaleX(kNumberFieldWidth);
    m_pGrid = new CUIGridLayout(2, 3);
    owned.Add(m_pGrid);
    m_pGrid->SetCell(0, 0, NaturalCell(m_pLengthLabel, LayoutAlignLeft, false));
    m_pGrid->SetCell(1, 0, NaturalCell(m_pLength, LayoutAlignLeft, true, dNumberWidth));
    m_pGrid->SetCell(0, 1, NaturalCell(m_pStrengthLabel, LayoutAlignLeft, false));
    // Fills the rest of the row instead of using its natural width, as the text changes with the
    // rating.
    m_pGrid->SetCell(1, 1, CLayoutCell(m_pStrengthValue, LayoutAlignLeft, false, LayoutSizeFill, LayoutSizeNatural));
    m_pGrid->SetCell(0, 2, NaturalCell(m_pCountLabel, LayoutAlignLeft, false));
    m_pGrid->SetCell(1, 2, NaturalCell(m_pCount, LayoutAlignLeft, true, dNumberWidth));

    m_pButtonRow = new CUILayout();
    owned.Add(m_pButtonRow);
    m_pButtonRow->AddCell(NaturalCell(m_pInsert, LayoutAlignLeft, true));
    m_pButtonRow->AddCell(NaturalCell(m_pCopy, LayoutAlignLeft, true));
    m_pButtonRow->AddCell(NaturalCell(m_pCancel, LayoutAlignRight, true));

    m_pColumn = new CUILayout();
    owned.Add(m_pColumn);
    const double dMinWidth = ScaleX(kMinColumnWidth);
    m_pColumn->AddCell(NaturalCell(m_pPicture, LayoutAlignTop, false));
    m_pColumn->AddCell(CLayoutCell(m_pClassesLabel, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural, dMinWidth));
    m_pColumn->AddCell(CLayoutCell(m_pChecks, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    m_pColumn->AddCell(CLayoutCell(m_pGrid, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    m_pColumn->AddCell(NaturalCell(m_pGenerate, LayoutAlignTop, true));
    m_pColumn->AddCell(CLayoutCell(m_pOutputLabel, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    // The height is fixed, so the number of generated lines does not change the size of the
    // dialog.
    m_pColumn->AddCell(CLayoutCell(m_pOutput, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFixed, dMinWidth,
                                   ScaleY(kOutputHeight)));
    m_pColumn->AddCell(CLayoutCell(m_pButtonRow, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));

    GetRootLayout()->AddCell(CLayoutCell(m_pColumn, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
}

void CPasswordGeneratorDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    // A call that comes before BuildLayout has set m_pColumn, or without a window, has nothing to
    // arrange.
    if (pRoot == nullptr || m_pColumn == nullptr || m_hWnd == nullptr)
    {
        return;
    }
    CSkin* pSkin = GetSkin();
    if (bRefreshMetrics)
    {
        const int s = DialogSpacing(pSkin);
        pRoot->SetSpacing(s, DialogMargin(pSkin), false);
        // The inner layouts get a margin of 0 because the root already applies the dialog's
        // margin; otherwise it would add up at each level. The casts give the list one common
        // element type.
        for (CUILayoutBase* pLayout : {static_cast<CUILayoutBase*>(m_pColumn), static_cast<CUILayoutBase*>(m_pChecks),
                                       static_cast<CUILayoutBase*>(m_pGrid), static_cast<CUILayoutBase*>(m_pButtonRow)})
        {
            pLayout->SetSpacing(s, 0, false);
        }
        if (pSkin != nullptr)
        {
            m_pPicture->SetSkinImage(pSkin->GetIconRect(kPictureIcon));
        }
    }
    // Done on every call, while spacing and picture are only read again when the metrics are to be
    // refreshed.
    FitToRootLayout();
}

// ---- settings ----

void CPasswordGeneratorDlg::LoadSettings()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    // Same order as m_pClasses, because the loop pairs them by index.
    const bool values[kClassCount] = {pPrefs->m_bPwdGenPrefsAllowLowercase, pPrefs->m_bPwdGenPrefsAllowuppercase,
                                      pPrefs->m_bPwdGenPrefsAllowNumeric, pPrefs->m_bPwdGenPrefsAllowPucnt,
                                      pPrefs->m_bPwdGenPrefsNoSimilarChars};
    for (int i = 0; i < kClassCount; ++i)
    {
        m_pClasses[i]->SetCheck(values[i]);
    }
    // The preferences are unsigned, so they are capped before the cast: 3000000000 becomes
    // 2147483647 and is later clamped to 1000. Without the cap it would turn negative and be
    // clamped to 1.
    m_pCount->SetNumber(static_cast<int>(std::min<UINT>(pPrefs->m_nPwdGenPrefsPdwsNumTogenerate, INT_MAX)));
    m_pLength->SetNumber(static_cast<int>(std::min<UINT>(pPrefs->m_nPwdGenPrefsPwdLen, INT_MAX)));
}

void CPasswordGeneratorDlg::StoreSettings(int nCount, int nLength)
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    // Generate passes numbers already clamped to at least 1, so the casts to UINT below cannot
    // wrap.
    pPrefs->m_bPwdGenPrefsAllowLowercase = m_pClasses[0]->m_bChecked;
    pPrefs->m_bPwdGenPrefsAllowuppercase = m_pClasses[1]->m_bChecked;
    pPrefs->m_bPwdGenPrefsAllowNumeric = m_pClasses[2]->m_bChecked;
    pPrefs->m_bPwdGenPrefsAllowPucnt = m_pClasses[3]->m_bChecked;
    pPrefs->m_bPwdGenPrefsNoSimilarChars = m_pClasses[kNoLookAlikesIndex]->m_bChecked;
    pPrefs->m_nPwdGenPrefsPdwsNumTogenerate = static_cast<UINT>(nCount);
    pPrefs->m_nPwdGenPrefsPwdLen = static_cast<UINT>(nLength);
}

CString CPasswordGeneratorDlg::CurrentAlphabet() const
{
    return BuildPasswordAlphabet(m_pClasses[0]->m_bChecked, m_pClasses[1]->m_bChecked, m_pClasses[2]->m_bChecked,
                                 m_pClasses[3]->m_bChecked, m_pClasses[kNoLookAlikesIndex]->m_bChecked);
}

bool CPasswordGeneratorDlg::AnyClassOn() const
{
    // Stops before the look-alikes box, which is an option and not a class: ticking it alone still
    // counts as no class.
    return std::any_of(m_pClasses, m_pClasses + kNoLookAlikesIndex, [](CCheckBox* p) { return p->m_bChecked; });
}

bool CPasswordGeneratorDlg::AllClassesOn() const
{
    return std::all_of(m_pClasses, m_pClasses + kNoLookAlikesIndex, [](CCheckBox* p) { return p->m_bChecked; });
}

bool CPasswordGeneratorDlg::CanInsert() const
{
    // Checks the target each time, since the editor may be hidden or disabled while the dialog is
    // open.
    return m_pOutput != nullptr && !m_pOutput->IsEmpty() && IsUsableWindow(m_pTarget);
}

int CPasswordGeneratorDlg::ClampedNumber(CFxEdit* pField)
{
    // Starting from 0 means a field that yields no number counts as 1; 5000 becomes 1000. The
    // length limit is applied to the count field too, so kMaxCount must not be smaller than
    // kMaxLength, or MakePasswords would refuse a clamped count.
    int nValue = 0;
    pField->GetNumber(&nValue);
    return std::clamp(nValue, 1, CPasswordGenerator::kMaxLength);
}

CCheckBox* CPasswordGeneratorDlg::GetClassCheck(int nId) const
{
    // An id below kLowerCaseId gives a negative index and one past the last box gives 5 or more;
    // both return null.
    const int nIndex = nId - kLowerCaseId;
    return nIndex >= 0 && nIndex < kClassCount ? m_pClasses[nIndex] : nullptr;
}

// ---- operations ----

void CPasswordGeneratorDlg::Generate()
{
    if (m_pOutput == nullptr)
    {
        return;
    }
    try
    {
        const int nCount = ClampedNumber(m_pCount);
        const int nLength = ClampedNumber(m_pLength);
        // Writes the clamped values back, so the fields show the numbers really used: a length of
        // 0 is shown as 1.
        m_pCount->SetNumber(nCount);
        m_pLength->SetNumber(nLength);
        CPasswordGenerator generator(CurrentAlphabet());
        CString strResult;
        if (!generator.MakePasswords(nCount, nLength, strResult))
        {
            LogPrintf(L"Error: Cannot generate passwords (empty alphabet or no random numbers)");
            // The old passwords stay in the output, but the rating and buttons still have to match
            // the current boxes.
            UpdateStrength();
            return;
        }
        // The output must be set before UpdateStrength, which enables Insert and Copy by whether
        // it is empty.
        m_pOutput->SetText(strResult, false);
        UpdateStrength();
        if (AnyClassOn())
        {
            StoreSettings(nCount, nLength);
        }
    }
    catch (...)
    {
        // The exception stops here, so it reaches neither the message handlers nor Build.
        LogPrintf(L"Error: General exception caught while generating passwords");
    }
}

void CPasswordGeneratorDlg::UpdateStrength()
{
    if (m_pStrengthValue == nullptr)
    {
        return;
    }
    const bool bAnyClass = AnyClassOn();
    // Without a class Generate cannot be pressed, while passwords made earlier can still be copied
    // or inserted.
    m_pGenerate->EnableWindow(bAnyClass ? TRUE : FALSE);
    const int nAlphabet = CurrentAlphabet().GetLength();
    // Clamps the length for the rating only and leaves the field alone, so a number being typed is
    // not rewritten. Generate is the one that writes it back.
    m_nStrength = RatePasswordStrength(nAlphabet, ClampedNumber(m_pLength), AllClassesOn());
    const StrengthStyle& style = kStrengthStyles[m_nStrength];
    m_pStrengthValue->SetStyle(false, style.bBold, style.crText);
    m_pStrengthValue->SetText(DialogText(m_pLanguage, style.pszKey));
    const bool bHasOutput = !m_pOutput->IsEmpty();
    m_pInsert->EnableWindow(CanInsert() ? TRUE : FALSE);
    m_pCopy->EnableWindow(bHasOutput ? TRUE : FALSE);
}

void CPasswordGeneratorDlg::InsertIntoEditor()
{
    if (!CanInsert())
    {
        return;
    }
    // The text is taken while the output field surely exists, then the dialog is ended, and only
    // then does the editor get the focus and the text. The end code is IDCANCEL here as well, so
    // it does not tell an insertion from a cancel.
    CString strText;
    m_pOutput->GetText(strText);
    EndWindow(IDCANCEL);
    m_pTarget->SetFocus();
    m_pTarget->InsertText(strText, true, false);
}

void CPasswordGeneratorDlg::CopyToClipboard()
{
    if (m_pOutput == nullptr || m_pOutput->IsEmpty())
    {
        return;
    }
    CString strText;
    m_pOutput->GetText(strText);
    // Unlike Insert, this leaves the dialog open, so more passwords can be made afterwards.
    CopyTextToClipboard(strText);
}

// ---- message handlers ----

void CPasswordGeneratorDlg::OnClassCommand(UINT)
{
    // Changes the rating and buttons only; the passwords shown stay until the next Generate.
    UpdateStrength();
}

void CPasswordGeneratorDlg::OnGenerateCommand()
{
    Generate();
}

void CPasswordGeneratorDlg::OnInsertCommand()
{
    InsertIntoEditor();
}

void CPasswordGeneratorDlg::OnCopyCommand()
{
    CopyToClipboard();
}

LRESULT CPasswordGeneratorDlg::OnEditorModified(WPARAM, LPARAM)
{
    // The parameters are ignored, so everything is worked out again from the current fields,
    // whichever of them changed.
    UpdateStrength();
    return 0;
}
