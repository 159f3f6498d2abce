/*
 * Asks for the password of a file or folder and checks, sets, changes or removes it through the
 * data model. Execute calls Build, which creates the controls, then lays them out, and afterwards
 * runs the modal loop and reduces its result to one the mode permits. The mode decides which
 * fields exist, and later steps read a null field pointer as "not part of this question". OK leads
 * to Validate, which closes the window only after a successful check or store; otherwise the user
 * gets a message and can try again.
 */
#include "app/dialogs/PasswordDlg.h"
#include "app/dialogs/DialogControls.h"
#include "app/dialogs/DialogSpacing.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/framework/CWinApp.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "app/dialogs/DialogWindow.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"

namespace
{
// Serves both as the settings name and as the name passed to CreateDialogWindow, so changing it
// affects both.
const wchar_t kClassName[] = L"Auth Dlg";
const int kTitleIcon = 9;
const int kSecurityIcon = 7;
const int kOpenOtherImage = 6;
const int kHeadingWrapWidth = 400; // at 96 DPI
const int kMinFieldWidth = 200;    // at 96 DPI
const int kMinUpperWidth = 200;    // at 96 DPI

// Translated headings must contain these tags literally, since FillHeading searches for them and
// puts the name in their place.
const wchar_t kFileTag[] = L"^filename";
const wchar_t kFolderTag[] = L"^foldername";
const wchar_t kFileHeadingDefault[] =
    L"Accessed file ^filename is password-protected. Please enter password to validate your permission to work "
    L"with it.";
const wchar_t kFolderHeadingDefault[] =
    L"Folder ^foldername is password-protected. Please enter password to validate your permission to work with it.";

CLayoutCell NaturalCell(CObject* pControl, int nAlign, bool bTabStop)
{
    return CLayoutCell(pControl, nAlign, bTabStop, LayoutSizeNatural, LayoutSizeNatural);
}

// The language's text with the tag replaced; the built-in text when the
// language's lacks the tag.
CString FillHeading(CLanguage* pLanguage, LPCWSTR pszKey, LPCWSTR pszTag, LPCWSTR pszDefault, const CString& strName)
{
    CString strText = DialogText(pLanguage, pszKey);
    if (strText.Find(pszTag) < 0)
    {
        // A text without the tag could not name the file or folder. The built-in text has the tag,
        // so the replacement below finds it in either case.
        LogPrintf(L"Error: %s has invalid format - missing %s label", pszKey, pszTag);
        strText = pszDefault;
    }
    // For a folder path "Work" the built-in text becomes "Folder Work is password-protected. ...".
    strText.Replace(pszTag, strName);
    return strText;
}
} // namespace

IMPLEMENT_DYNAMIC(CPasswordDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CPasswordDlg, CBaseWnd)
    ON_COMMAND(CPasswordDlg::kOpenOtherButtonId, OnOpenOther)
    ON_COMMAND(CPasswordDlg::kCreateNewButtonId, OnCreateNew)
END_MESSAGE_MAP()

CPasswordDlg::CPasswordDlg(int nMode, CDataCenter* pDataCenter, CFolderItem* pFolder, CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, false, false), m_nMode(nMode), m_pDataCenter(pDataCenter), m_pFolder(pFolder),
      m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    SetSettingsName(kClassName);
    // When both subjects are given the data center wins, the same choice IsFolderMode makes for
    // the later steps.
    if (m_pDataCenter != nullptr)
    {
        // The file's hint is asked for only once its data is loaded; before that the dialog opens
        // without one.
        m_bHasStoredHint = m_pDataCenter->IsDataLoaded() && m_pDataCenter->HasPassword(&m_strStoredHint);
    }
    else if (m_pFolder != nullptr)
    {
        m_bHasStoredHint = m_pFolder->HasPassword(&m_strStoredHint);
    }
    // A password stored with an empty hint counts as having none, which keeps an empty read-only
    // row out of the dialog.
    m_bHasStoredHint = m_bHasStoredHint && !m_strStoredHint.IsEmpty();
}

CPasswordDlg::~CPasswordDlg()
{
    // Needed for a dialog that was built but not executed, since Execute destroys its window
    // itself. IsWindow guards against a handle whose window is already gone.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

int CPasswordDlg::Execute(CWnd* pParent)
{
    // Without a subject there is nothing to check a password against, so the answer is a cancel
    // and no window is made.
    if ((m_pDataCenter == nullptr && m_pFolder == nullptr) || !Build(pParent))
    {
        return kResultCancelled;
    }
    const int nResult = DoModal(false);
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
    // Open other and create new pass through only in mode 0, and an unexpected code becomes a
    // cancel. Callers therefore need to handle just the four declared results, and no stray value
    // can be taken for acceptance.
    switch (nResult)
    {
    case kResultAccepted:
        return kResultAccepted;
    case kResultOpenOther:
    case kResultCreateNew:
        return GetMode() == kEnterFilePassword ? nResult : kResultCancelled;
    default:
        return kResultCancelled;
    }
}

bool CPasswordDlg::Build(CWnd* pParent)
{
    HWND hOwner = DialogOwnerOf(pParent);
    if (hOwner == ::GetDesktopWindow())
    {
        hOwner = nullptr; // a question before the main window exists
    }
    else if (hOwner == nullptr)
    {
        CWnd* pMain = AfxGetMainWnd();
        HWND hMain = pMain != nullptr ? pMain->GetSafeHwnd() : nullptr;
        // GetLastActivePopup answers the main window itself when it has no popup. With another
        // dialog open, the question is owned by that dialog and appears above it.
        hOwner = hMain != nullptr && ::IsWindow(hMain) ? ::GetLastActivePopup(hMain) : nullptr;
    }
    if (!CreateDialogWindow(this, kClassName, DialogText(m_pLanguage, L"PWDDLG_CAPTION"), 0, hOwner))
    {
        return false;
    }
    // The order matters: the layout takes the control pointers, RecalcLayout does nothing before
    // the layout exists, and centering needs the final size.
    CreateControls();
    BuildLayout();
    RecalcLayout(true);
    CenterOnParent();
    // The first field that exists gets the focus: the old password for change and remove, the
    // password for enter and set.
    for (CFxEdit* pField : {m_pOldPassword, m_pPassword, m_pConfirmation})
    {
        if (pField != nullptr)
        {
            pField->SetFocus();
            break;
        }
    }
    return true;
}

bool CPasswordDlg::HasHintRow() const
{
    // Setting a password offers the row in any case, for typing a hint. The other actions, change
    // included, show it only when a non-empty hint is stored.
    return GetAction() == kActionSet || m_bHasStoredHint;
}

CString CPasswordDlg::BuildHeading() const
{
    switch (GetAction())
    {
    case kActionEnter:
        if (!IsFolderMode())
        {
            // The data center cannot be null here, because IsFolderMode is defined as its absence.
            return FillHeading(m_pLanguage, L"PWDDLG_FILE_PROTECTED_LABEL", kFileTag, kFileHeadingDefault,
                               ExtractFileName(m_pDataCenter->GetFilePath()));
        }
        else
        {
            CString strPath;
            // Execute refuses a missing folder, but Build and this method can be called directly;
            // the heading then has an empty name.
            if (m_pFolder != nullptr)
            {
                m_pFolder->GetPath(strPath, false, true);
            }
            return FillHeading(m_pLanguage, L"PWDDLG_FOLDER_PROTECTED_LABEL", kFolderTag, kFolderHeadingDefault,
                               strPath);
        }
    case kActionSet:
        return DialogText(m_pLanguage, L"PWDDLG_ASSIGN_PASSWORD_LABEL");
    case kActionChange:
        return DialogText(m_pLanguage, L"PWDDLG_CHANGE_PASSWORD_LABEL");
    // Remove. The action is the mode mod 4, so modes 3 and 7 arrive here.
    default:
        return DialogText(m_pLanguage, L"PWDDLG_DISABLE_PWD_LABEL");
    }
}

// ---- controls and layout ----

void CPasswordDlg::CreateControls()
{
    const int nAction = GetAction();
    m_pIcon = new CStaticImage();
    GetOwnedControls().Add(m_pIcon);
    m_pIcon->Create(this);
    m_pHeading = new CStaticText();
    GetOwnedControls().Add(m_pHeading);
    m_pHeading->Create(BuildHeading(), this);

    // Enter makes one password field, set makes password and confirmation, change makes old, new
    // and confirmation, and remove makes only the old one. Pointers of fields not made stay null,
    // and Validate and BuildLayout depend on that.
    if (nAction == kActionChange || nAction == kActionRemove)
    {
        m_pOldLabel = AddDialogLabel(this, m_pLanguage, L"PWDDLG_OLD_PWD_LABEL");
        m_pOldPassword = AddDialogField(this, m_pLanguage, true, false);
    }
    if (nAction != kActionRemove)
    {
        m_pPasswordLabel = AddDialogLabel(
            this, m_pLanguage, nAction == kActionChange ? L"PWDDLG_NEW_PWD_LABEL" : L"PWDDLG_PASSWORD_LABEL");
        m_pPassword = AddDialogField(this, m_pLanguage, true, false);
    }
    if (nAction == kActionSet || nAction == kActionChange)
    {
        m_pConfirmLabel = AddDialogLabel(
            this, m_pLanguage, nAction == kActionSet ? L"PWDDLG_CONFIRM_PASSWORD_LABEL" : L"PWDDLG_CONFIRM_PWD_LABEL");
        m_pConfirmation = AddDialogField(this, m_pLanguage, true, false);
    }
    if (HasHintRow())
    {
        // Set and change let the user edit the hint; enter and remove only display it. Validate
        // looks at the read-only state to decide whose text counts.
        const bool bEditable = nAction == kActionSet || nAction == kActionChange;
        m_pHintLabel = AddDialogLabel(this, m_pLanguage,
                                      bEditable ? L"PWDDLG_PASSWORD_INPUT_HINT_LABEL" : L"PWDDLG_PASSWORD_HINT_LABEL");
        m_pHint = AddDialogField(this, m_pLanguage, false, !bEditable);
        // The stored hint is filled in beforehand, so a change of password keeps it unless the
        // user edits it.
        m_pHint->SetText(m_strStoredHint, true);
    }

    m_pOK = AddDialogButton(this, m_pLanguage, L"OK_BUTTON", -2, IDOK);
    SetDefaultButton(m_pOK);
    if (GetMode() == kEnterFilePassword)
    {
        m_pOpenOther =
            AddDialogButton(this, m_pLanguage, L"PWDDLG_OPEN_OTHER_FILE_BTN", kOpenOtherImage, kOpenOtherButtonId);
        m_pCreateNew = AddDialogButton(this, m_pLanguage, L"PWDDLG_CREATE_NEW_FILE_BTN", -2, kCreateNewButtonId);
    }
    m_pCancel = AddDialogButton(this, m_pLanguage, L"CANCEL_BUTTON", -2, IDCANCEL);
}

void CPasswordDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    struct Row
    {
        CStaticText* pLabel;
        CFxEdit* pField;
    };
    // The order from top to bottom in the grid. Rows whose field was not created are left out.
    const Row rows[] = {{m_pOldLabel, m_pOldPassword},
                        {m_pPasswordLabel, m_pPassword},
                        {m_pConfirmLabel, m_pConfirmation},
                        {m_pHintLabel, m_pHint}};
    // Counted beforehand because the grid takes its row count at construction. Removing a password
    // with a stored hint gives 2 rows, changing it gives 4.
    int nRows = 0;
    for (const Row& row : rows)
    {
        nRows += row.pField != nullptr ? 1 : 0;
    }
    m_pGrid = new CUIGridLayout(2, nRows);
    owned.Add(m_pGrid);
    m_pGrid->SetStretchColumn(1);
    const double dFieldWidth = ScaleX(kMinFieldWidth);
    // Advances only for rows that exist, so no gap is left: when removing, the old password is row
    // 0 and the hint row 1, though the hint is fourth in the table.
    int nRow = 0;
    for (const Row& row : rows)
    {
        if (row.pField == nullptr)
        {
            continue;
        }
        // The read-only hint takes no focus.
        const bool bTabStop = !row.pField->IsReadOnly();
        m_pGrid->SetCell(0, nRow, NaturalCell(row.pLabel, LayoutAlignLeft, false));
        m_pGrid->SetCell(1, nRow, CLayoutCell(row.pField, LayoutAlignLeft, bTabStop, LayoutSizeFill, LayoutSizeNatural,
                                              dFieldWidth));
        ++nRow;
    }

    m_pText = new CUILayout();
    owned.Add(m_pText);
    m_pText->AddCell(CLayoutCell(m_pHeading, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    m_pText->AddCell(CLayoutCell(m_pGrid, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));

    m_pUpper = new CUILayout();
    owned.Add(m_pUpper);
    m_pUpper->SetMirrorable(true);
    m_pUpper->AddCell(NaturalCell(m_pIcon, LayoutAlignLeft, false));
    m_pUpper->AddCell(CLayoutCell(m_pText, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural,
                                  ScaleX(kMinUpperWidth)));

    // OK first in the focus order, the group docked at the right.
    m_pButtons = new CUILayout();
    owned.Add(m_pButtons);
    m_pButtons->SetMirrorable(true);
    for (CSButton* pButton : {m_pOK, m_pOpenOther, m_pCreateNew, m_pCancel})
    {
        if (pButton != nullptr)
        {
            m_pButtons->AddCell(NaturalCell(pButton, LayoutAlignLeft, true));
        }
    }
    // The buttons sit left-aligned in their own layout to keep their order; this outer row is what
    // lets the group as a whole dock at the right.
    m_pButtonRow = new CUILayout();
    owned.Add(m_pButtonRow);
    m_pButtonRow->SetMirrorable(true);
    m_pButtonRow->AddCell(NaturalCell(m_pButtons, LayoutAlignRight, true));

    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pUpper, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pButtonRow, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
}

void CPasswordDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    // A call that comes before BuildLayout finds no upper layout and has nothing to arrange.
    if (pRoot == nullptr || m_pUpper == nullptr)
    {
        return;
    }
    CSkin* pSkin = GetSkin();
    // Spacing, wrap width and icon are set again only on request; a plain call just fits the
    // window to the layout.
    if (bRefreshMetrics)
    {
        const CDialogSpacing spacing(pSkin);
        pRoot->SetSpacing(0, 0, false);
        spacing.Framed(m_pUpper, false, true, true, true);
        spacing.Apart({m_pText, m_pGrid, m_pButtons}, false);
        spacing.Framed(m_pButtonRow, true, true, false, true);
        // Set before the window is fitted, because the height of the heading depends on where its
        // lines wrap. The 400 units become 600 pixels at 144 DPI.
        m_pHeading->m_nWrapWidth = ScaleX(kHeadingWrapWidth);
        spacing.SetIcon(m_pIcon, kSecurityIcon);
    }
    FitToRootLayout();
}

// ---- validation and action ----

CString CPasswordDlg::FieldText(CFxEdit* pField) const
{
    // A field the mode does not have reads as empty text. Validate relies on this when it reads
    // the password in a remove dialog.
    CString strText;
    if (pField != nullptr)
    {
        pField->GetText(strText);
    }
    return strText;
}

void CPasswordDlg::ClearField(CFxEdit* pField, bool bFocus)
{
    // Accepts a missing field, so callers need not know which fields the mode has.
    if (pField == nullptr)
    {
        return;
    }
    pField->SetText(CString(), true);
    if (bFocus)
    {
        pField->SetFocus();
    }
}

void CPasswordDlg::ShowMessage(LPCWSTR pszKey)
{
    AppMessageBox(DialogText(m_pLanguage, pszKey), MB_ICONINFORMATION, CString(), m_pLanguage);
}

// Tests a password against the file or the folder; a missing folder accepts none.
bool CPasswordDlg::CheckSubject(const CString& strPassword)
{
    if (!IsFolderMode())
    {
        return m_pDataCenter->CheckPassword(strPassword);
    }
    return m_pFolder != nullptr && m_pFolder->CheckPassword(strPassword);
}

bool CPasswordDlg::StoreSubject(const CString& strOld, const CString& strNew, const CString& strHint)
{
    if (!IsFolderMode())
    {
        // The data center receives the old password too and reports itself whether the change was
        // made.
        return m_pDataCenter->SetPassword(strOld, strNew, strHint);
    }
    if (m_pFolder == nullptr)
    {
        return false;
    }
    // The folder is not given the old password; Validate has checked it by now. Success is read
    // back from the folder: after an empty new password it must have none, otherwise it must
    // accept the new one.
    m_pFolder->SetPassword(strNew, strHint);
    return strNew.IsEmpty() ? !m_pFolder->HasPassword(nullptr) : m_pFolder->CheckPassword(strNew);
}

void CPasswordDlg::OnOK()
{
    // The base handler is not called, so only EndWindow in Validate or Store closes the dialog. An
    // exception thrown before that is logged and leaves the window open for another try.
    try
    {
        Validate();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CPasswordDlg::OnOK");
    }
}

void CPasswordDlg::Validate()
{
    const CString strPassword = FieldText(m_pPassword);
    // A read-only or missing hint field cannot hold user input, so the stored hint is passed on
    // instead.
    const CString strHint = m_pHint != nullptr && !m_pHint->IsReadOnly() ? FieldText(m_pHint) : m_strStoredHint;
    // Both entries are cleared, since the mismatch does not tell which one was mistyped, and the
    // focus returns to the first of them. This check precedes any use of the password.
    if (m_pConfirmation != nullptr && FieldText(m_pConfirmation) != strPassword)
    {
        ShowMessage(L"PWDDLG_NEW_PWD_DISMATCH_MSG");
        ClearField(m_pConfirmation, false);
        ClearField(m_pPassword, true);
        return;
    }
    const int nAction = GetAction();
    // No old password field means enter or set, and both refuse an empty password. The change
    // action is not tested for that, because there an empty new password removes the protection.
    if (m_pOldPassword == nullptr)
    {
        if (strPassword.IsEmpty())
        {
            ShowMessage(L"PWDDLG_PLEASE_ENTER_PWD_MSG");
            if (m_pPassword != nullptr)
            {
                m_pPassword->SetFocus();
            }
            return;
        }
        if (nAction == kActionEnter)
        {
            if (!CheckSubject(strPassword))
            {
                ShowMessage(L"PWDDLG_INVALID_PWD_MSG");
                ClearField(m_pPassword, true);
                return;
            }
            EndWindow(kResultAccepted);
            return;
        }
        // Setting a first password: there is no old one to ask for, so an empty string stands in
        // its place.
        Store(CString(), strPassword, strHint);
        return;
    }
    const CString strOld = FieldText(m_pOldPassword);
    // Change and remove must prove the old password before anything is stored. Only that field is
    // cleared on failure, so a new password already typed is kept.
    if (!CheckSubject(strOld))
    {
        ShowMessage(L"PWDDLG_INVALID_OLD_PWD_MSG");
        ClearField(m_pOldPassword, true);
        return;
    }
    // Changing with both new fields empty reaches Store with the same empty new password as
    // remove.
    Store(strOld, nAction == kActionRemove ? CString() : strPassword, strHint);
}

// A store the data model refused keeps the dialog open: the protection is
// not what the user asked for.
void CPasswordDlg::Store(const CString& strOld, const CString& strNew, const CString& strHint)
{
    if (!StoreSubject(strOld, strNew, strHint))
    {
        ShowMessage(L"PWDDLG_CANNOT_STORE_PWD_MSG");
        return;
    }
    // A change to an empty password ends up as a removal, which the user may not expect, so it is
    // announced. The remove action asked for just that and closes without a message.
    if (strNew.IsEmpty() && GetAction() == kActionChange)
    {
        ShowMessage(L"PWDDLG_PWD_DISABLED_MSG");
    }
    EndWindow(kResultAccepted);
}

void CPasswordDlg::OnOpenOther()
{
    // The button exists only in mode 0; the test keeps the command from ending the dialog in
    // another mode. The password field is not looked at, and opening the file is left to the
    // caller.
    if (GetMode() == kEnterFilePassword)
    {
        EndWindow(kResultOpenOther);
    }
}

void CPasswordDlg::OnCreateNew()
{
    // Same rule as for opening another file: mode 0 only, and the caller creates the file.
    if (GetMode() == kEnterFilePassword)
    {
        EndWindow(kResultCreateNew);
    }
}
