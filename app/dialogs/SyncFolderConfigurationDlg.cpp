/*
 * Edits one sync relationship: the folder it belongs to, its type, its address and its password.
 * The constructor loads the present values into members, Execute builds the window from them and
 * runs it modally, and the fields are written to the model only by OnSave. Saving first checks the
 * fields, then finds or makes the relationship in the chosen folder, then stores into it and
 * closes the window. Folders are kept as ids and looked up again at each use. Browsing or creating
 * a shared file only fills in the address, which takes effect when saved.
 */
#include "app/dialogs/SyncFolderConfigurationDlg.h"
#include "app/dialogs/DialogControls.h"

#include "Shared/controls/SButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "app/dialogs/DialogWindow.h"
#include "app/dialogs/InsertInternalLinkDlg.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/ModelDialogs.h"
#include "app/model/SyncManagers.h"

#include <memory>

namespace
{
const wchar_t kClassName[] = L"SyncFolderConfigurationDlg";
const int kTitleIcon = 6;
const int kFolderStatusIcon = 4;
const int kBrowseImage = 6;
const int kNewImage = 16;
const int kMinFieldWidth = 250; // at 96 DPI, a field with its buttons
const int kMinTextWidth = 120;  // at 96 DPI, the text field of such a row
// Returned by Execute for every outcome but a save, a window that could not be created included.
const int kCloseBoxResult = 2;
const wchar_t kSharedFileDefaultName[] = L"SharedDataFile";

CLayoutCell NaturalCell(CObject* pControl, int nAlign, bool bTabStop)
{
    return CLayoutCell(pControl, nAlign, bTabStop, LayoutSizeNatural, LayoutSizeNatural);
}
} // namespace

IMPLEMENT_DYNAMIC(CSyncFolderConfigurationDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CSyncFolderConfigurationDlg, CBaseWnd)
ON_COMMAND(CSyncFolderConfigurationDlg::kFolderBrowseId, OnFolderBrowse)
ON_COMMAND(CSyncFolderConfigurationDlg::kAddressBrowseId, OnAddressBrowse)
ON_COMMAND(CSyncFolderConfigurationDlg::kNewFileId, OnNewFile)
ON_COMMAND(CSyncFolderConfigurationDlg::kSaveId, OnSave)
ON_COMMAND(CSyncFolderConfigurationDlg::kTestConnectionId, OnTestConnection)
END_MESSAGE_MAP()

CSyncFolderConfigurationDlg::CSyncFolderConfigurationDlg(CLanguage* pLanguage, const CRecordId* pRelationshipId,
                                                         const CRecordId& preselectedFolder, CDataCenter* pDataCenter)
    : CBaseWnd(kTitleIcon, false, false), m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage()),
      m_pDataCenter(pDataCenter != nullptr ? pDataCenter : CDataCenter::GetInstance())
{
    // Needs m_pDataCenter to be set already, since LoadInitialValues below reads the model through
    // it.
    SetSettingsName(kClassName);
    // The id is copied, so the caller's pointer need not outlive this call. When editing, the
    // preselected folder is ignored and the folder comes from the relationship found by
    // LoadInitialValues.
    if (pRelationshipId != nullptr)
    {
        m_relationshipId = *pRelationshipId;
    }
    else
    {
        m_chosenFolderId = preselectedFolder;
    }
    LoadInitialValues();
}

CSyncFolderConfigurationDlg::~CSyncFolderConfigurationDlg()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

// Null when there is no data center or no file is loaded; the lookups below build on this, so
// without a file they find nothing.
CFolderItem* CSyncFolderConfigurationDlg::Root() const
{
    return m_pDataCenter != nullptr && m_pDataCenter->IsDataLoaded() ? m_pDataCenter->GetRootFolder() : nullptr;
}

// Looks the folder up in the whole tree on each call instead of keeping a pointer. Null means a
// zero id, no loaded file, an id that is no longer in the tree or a node that is not a folder.
CFolderItem* CSyncFolderConfigurationDlg::FindFolder(const CRecordId& id) const
{
    CFolderItem* pRoot = Root();
    if (pRoot == nullptr || id.IsZero())
    {
        return nullptr;
    }
    CTreeNode* pNode = pRoot->FindById(id, true);
    return pNode != nullptr && pNode->IsKind(kTreeKindFolderItem) ? static_cast<CFolderItem*>(pNode) : nullptr;
}

// Empty when the folder cannot be found, which leaves the folder field blank.
CString CSyncFolderConfigurationDlg::FolderPath(const CRecordId& id) const
{
    CString strPath;
    if (CFolderItem* pFolder = FindFolder(id))
    {
        pFolder->GetPath(strPath, false, true);
    }
    return strPath;
}

// Fills the starting values when editing; when adding, the members keep their defaults. The
// relationship's id leads to the holding folder and an index, and these lead to the entry. The
// members are set only after every step has succeeded, so they never describe half a relationship.
void CSyncFolderConfigurationDlg::LoadInitialValues()
{
    CFolderItem* pRoot = Root();
    if (!IsEditing() || pRoot == nullptr)
    {
        return;
    }
    CRecordId folderId;
    int nIndex = -1;
    if (!pRoot->FindSyncRelationship(m_relationshipId, folderId, nIndex))
    {
        return;
    }
    CFolderItem* pFolder = FindFolder(folderId);
    CFolderSyncInfo* pInfo = pFolder != nullptr ? pFolder->GetSyncManagers().GetAt(nIndex) : nullptr;
    if (pInfo == nullptr)
    {
        return;
    }
    // Both ids start out equal; OnFolderBrowse later changes only the chosen one.
    m_holdingFolderId = folderId;
    m_chosenFolderId = folderId;
    m_nIndex = nIndex;
    m_nInitialType = pInfo->GetSyncType();
    m_strInitialAddress = pInfo->GetAddress();
    m_strInitialPassword = pInfo->GetPassword();
}

// Returns 1 after a save and 2 otherwise. CSyncConfigureDlg refills its list only on 1.
int CSyncFolderConfigurationDlg::Execute(CWnd* pParent)
{
    if (!Build(pParent))
    {
        return kCloseBoxResult;
    }
    const int nResult = DoModal(false);
    // The window may be gone already when the modal loop ends, hence the test; otherwise it is
    // destroyed here, before the caller goes on.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
    return nResult == IDOK ? 1 : kCloseBoxResult;
}

bool CSyncFolderConfigurationDlg::Build(CWnd* pParent)
{
    if (!CreateDialogWindow(this, kClassName, DialogText(m_pLanguage, L"SYNCFOLDER_CONFIG_DLG_CAPTION"), 0,
                            DialogOwnerOf(pParent)))
    {
        return false;
    }
    // The order matters: the layout needs the controls, the sizing needs the layout, and centring
    // needs the final size.
    CreateControls();
    BuildLayout();
    RecalcLayout(true);
    CenterOnParent();
    m_pCancel->SetFocus();
    return true;
}

// ---- controls and layout ----

void CSyncFolderConfigurationDlg::CreateControls()
{
    m_pImage = new CStaticImage();
    GetOwnedControls().Add(m_pImage);
    m_pImage->Create(this);
    m_pTitle = AddDialogLabel(this, m_pLanguage, L"SYNCFOLDER_CONFIG_DLG_CAPTION");
    m_pTitle->SetStyle(false, true, CLR_INVALID);

    m_pFolderLabel = AddDialogLabel(this, m_pLanguage, L"SYNCFOLDER_CONFIG_DLG_PATH_LABEL");
    m_pFolderField = AddDialogField(this, m_pLanguage, false, true);
    // The field only shows the path. The choice itself is m_chosenFolderId, and that is what
    // CheckFields and OnSave read.
    m_pFolderField->SetText(FolderPath(m_chosenFolderId), true);
    m_pFolderBrowse = AddDialogButton(this, m_pLanguage, L"BROWSE_BUTTON", kBrowseImage, kFolderBrowseId);

    m_pTypeLabel = AddDialogLabel(this, m_pLanguage, L"SYNCFOLDER_CONFIG_DLG_SYNCTYPE_LABEL");
    m_pTypeChoice = new CSDropButtonEx();
    GetOwnedControls().Add(m_pTypeChoice);
    m_pTypeChoice->Create(L"", this);
    m_pTypeChoice->AddChoice(DialogText(m_pLanguage, L"SYNCFOLDER_CONFIG_DLG_SYNC_TYPE_LAN"), kTypeLanChoice);
    m_pTypeChoice->AddChoice(DialogText(m_pLanguage, L"SYNCFOLDER_CONFIG_DLG_SYNC_TYPE_HTTP"), kTypeHttpChoice);
    // Every type other than HTTP is shown as LAN, so one of the two choices is always preselected.
    m_pTypeChoice->SelectItemById(m_nInitialType == CFolderSyncInfo::kSyncTypeHttp ? kTypeHttpChoice : kTypeLanChoice);

    m_pAddressLabel = AddDialogLabel(this, m_pLanguage, L"SYNCFOLDER_CONFIG_DLG_SERVER_ADDR_LABEL");
    m_pAddressField = AddDialogField(this, m_pLanguage, false, false);
    m_pAddressField->SetText(m_strInitialAddress, true);
    m_pNewFile = AddDialogButton(this, m_pLanguage, L"MENU_FILE_NEW", kNewImage, kNewFileId);
    m_pAddressBrowse = AddDialogButton(this, m_pLanguage, L"BROWSE_BUTTON", kBrowseImage, kAddressBrowseId);

    m_pPasswordLabel = AddDialogLabel(this, m_pLanguage, L"SYNCFOLDER_CONFIG_DLG_PASSWORD_LABEL");
    m_pPasswordField = AddDialogField(this, m_pLanguage, true, false);
    m_pPasswordField->SetText(m_strInitialPassword, true);

    m_pSave = AddDialogButton(this, m_pLanguage, L"SYNCFOLDER_CONFIG_DLG_SAVE_BTN", -2, kSaveId);
    m_pTestConnection =
        AddDialogButton(this, m_pLanguage, L"SYNCFOLDER_CONFIG_DLG_TEST_CONNECT_BTN", -2, kTestConnectionId);
    m_pCancel = AddDialogButton(this, m_pLanguage, L"CANCEL_BUTTON", -2, kCancelId);
    // Enter cancels by default, and Build also gives Cancel the first focus, so saving takes a
    // deliberate step.
    SetDefaultButton(m_pCancel);
}

// Lays out a field with one or two buttons after it; pSecond may be null. For the address, New is
// pFirst and Browse pSecond, so the row reads field, New, Browse. The row is handed to the owned
// controls, and the pointer returned is only for use.
CUILayout* CSyncFolderConfigurationDlg::MakeFieldRow(CFxEdit* pField, CSButton* pFirst, CSButton* pSecond)
{
    CUILayout* pRow = new CUILayout();
    GetOwnedControls().Add(pRow);
    pRow->SetMirrorable(true);
    // Docked at the right, the last button first; the field, added last,
    // takes the width the buttons leave.
    if (pSecond != nullptr)
    {
        pRow->AddCell(NaturalCell(pSecond, LayoutAlignRight, true));
    }
    pRow->AddCell(NaturalCell(pFirst, LayoutAlignRight, true));
    pRow->AddCell(CLayoutCell(pField, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural, ScaleX(kMinTextWidth)));
    return pRow;
}

void CSyncFolderConfigurationDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    m_pFolderRow = MakeFieldRow(m_pFolderField, m_pFolderBrowse, nullptr);
    m_pAddressRow = MakeFieldRow(m_pAddressField, m_pNewFile, m_pAddressBrowse);

    // Rows 1, 3 and 6 are spacing rows.
    m_pGrid = new CUIGridLayout(2, 7);
    owned.Add(m_pGrid);
    // Column 0 holds the labels and column 1 the fields, so extra width goes to the fields.
    m_pGrid->SetStretchColumn(1);
    const double dFieldWidth = ScaleX(kMinFieldWidth);
    const auto labelCell = [](CStaticText* pLabel) { return NaturalCell(pLabel, LayoutAlignLeft, false); };
    const auto fieldCell = [dFieldWidth](CObject* pControl)
    { return CLayoutCell(pControl, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural, dFieldWidth); };
    m_pGrid->SetCell(0, 0, labelCell(m_pFolderLabel));
    // A row's text field claims the room it is offered: the rows get none
    // beyond their own minimum, and the password field sets the width.
    const auto rowCell = [](CObject* pRow)
    { return CLayoutCell(pRow, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural); };
    m_pGrid->SetCell(1, 0, rowCell(m_pFolderRow));
    m_pGrid->SetCell(0, 2, labelCell(m_pTypeLabel));
    m_pGrid->SetCell(1, 2, NaturalCell(m_pTypeChoice, LayoutAlignLeft, true));
    m_pGrid->SetCell(0, 4, labelCell(m_pAddressLabel));
    m_pGrid->SetCell(1, 4, rowCell(m_pAddressRow));
    // Directly beneath the address in row 4, with no spacing row between, unlike the folder, type
    // and address rows.
    m_pGrid->SetCell(0, 5, labelCell(m_pPasswordLabel));
    m_pGrid->SetCell(1, 5, fieldCell(m_pPasswordField));

    // The nesting from the inside out: title above grid, then the image to the left of both, then
    // the button row below it all.
    m_pText = new CUILayout();
    owned.Add(m_pText);
    m_pText->AddCell(CLayoutCell(m_pTitle, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    m_pText->AddCell(CLayoutCell(m_pGrid, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));

    m_pUpper = new CUILayout();
    owned.Add(m_pUpper);
    m_pUpper->SetMirrorable(true);
    m_pUpper->AddCell(NaturalCell(m_pImage, LayoutAlignLeft, false));
    m_pUpper->AddCell(CLayoutCell(m_pText, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));

    m_pButtonRow = new CUILayout();
    owned.Add(m_pButtonRow);
    m_pButtonRow->SetMirrorable(true);
    m_pButtonRow->AddCell(NaturalCell(m_pSave, LayoutAlignLeft, true));
    m_pButtonRow->AddCell(NaturalCell(m_pTestConnection, LayoutAlignLeft, true));
    m_pButtonRow->AddCell(NaturalCell(m_pCancel, LayoutAlignRight, true));

    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pUpper, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pButtonRow, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
}

void CSyncFolderConfigurationDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    // m_pUpper is still null until BuildLayout has made it, so earlier calls do nothing.
    if (pRoot == nullptr || m_pUpper == nullptr)
    {
        return;
    }
    CSkin* pSkin = GetSkin();
    if (bRefreshMetrics)
    {
        const int s = DialogSpacing(pSkin);
        const int m = DialogMargin(pSkin);
        // The root adds no space of its own; the upper block and the button row bring their own
        // margins, and the inner rows have spacing only.
        pRoot->SetSpacing(0, 0, false);
        m_pUpper->SetSpacingAndMargins(m, m, m, m, m, false);
        m_pText->SetSpacing(s, 0, false);
        m_pGrid->SetSpacing(s, 0, false);
        m_pFolderRow->SetSpacing(s, 0, false);
        m_pAddressRow->SetSpacing(s, 0, false);
        m_pButtonRow->SetSpacingAndMargins(s, 0, m, m, m, false);
        // Without a skin there is no icon to take, and the image is left as it is.
        if (pSkin != nullptr)
        {
            m_pImage->SetSkinImage(pSkin->GetIconRect(kFolderStatusIcon));
        }
    }
    // Runs on every call, whether or not the spacings were set again.
    FitToRootLayout();
}

// Gives the control behind a command id, or null for an id this dialog does not use.
CSButton* CSyncFolderConfigurationDlg::GetButton(int nId) const
{
    switch (nId)
    {
    case kFolderBrowseId:
        return m_pFolderBrowse;
    case kAddressBrowseId:
        return m_pAddressBrowse;
    case kNewFileId:
        return m_pNewFile;
    case kSaveId:
        return m_pSave;
    case kTestConnectionId:
        return m_pTestConnection;
    case kCancelId:
        return m_pCancel;
    default:
        return nullptr;
    }
}

// ---- commands ----

void CSyncFolderConfigurationDlg::OnFolderBrowse()
{
    try
    {
        CInsertInternalLinkDlg dialog(this, CInsertInternalLinkDlg::kModeFolderToSync, m_pLanguage, m_chosenFolderId,
                                      Root());
        // Both cancelling and confirming without a folder leave the earlier choice in place.
        if (dialog.DoModal(true) != IDOK || dialog.GetChosenId().IsZero())
        {
            return;
        }
        // The id and the shown text are set together, so the field always names the folder that a
        // save would use.
        m_chosenFolderId = dialog.GetChosenId();
        m_pFolderField->SetText(dialog.GetLinkText(), true);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on choosing the folder to synchronise");
    }
}

// Takes the path just as the file dialog returned it. Both file commands start their dialog from
// the folder remembered here; without preferences nothing is kept.
void CSyncFolderConfigurationDlg::RememberFolder(const CString& strPath)
{
    if (CPrefsBase* pPrefs = GetPrefs())
    {
        pPrefs->SetLastAccessedFolder(strPath, true);
    }
}

// Puts the chosen path into the address field. It is not compared with the open data file here;
// CheckFields does that on saving, which also covers an address typed by hand.
void CSyncFolderConfigurationDlg::OnAddressBrowse()
{
    FileDialogRequest request;
    request.m_bOpen = true;
    request.m_strTitle = DialogText(m_pLanguage, L"FILE_OPEN_DLG_CAPTION");
    CPrefsBase* pPrefs = GetPrefs();
    request.m_strInitialFolder = pPrefs != nullptr ? pPrefs->GetLastAccessedFolder(true) : CString();
    CString strPath;
    if (!GetModelDialogs().RunFileDialog(request, this, strPath))
    {
        return;
    }
    m_pAddressField->SetText(strPath, true);
    RememberFolder(strPath);
}

// Compares the path text without regard to case, so "C:\Data\Notes" and "c:\data\notes" count as
// the same file. False when no file is loaded.
bool CSyncFolderConfigurationDlg::IsOpenDataFile(const CString& strPath) const
{
    if (m_pDataCenter == nullptr || !m_pDataCenter->IsDataLoaded())
    {
        return false;
    }
    return m_pDataCenter->GetFilePath().CompareNoCase(strPath) == 0;
}

// The chosen file is replaced by an empty data file; the open data file
// itself is never replaced.
void CSyncFolderConfigurationDlg::OnNewFile()
{
    try
    {
        FileDialogRequest request;
        request.m_bOpen = false;
        request.m_strTitle = DialogText(m_pLanguage, L"NEW_FILE_DLG_CAPTION");
        request.m_strDefaultName = kSharedFileDefaultName;
        CPrefsBase* pPrefs = GetPrefs();
        request.m_strInitialFolder = pPrefs != nullptr ? pPrefs->GetLastAccessedFolder(true) : CString();
        CString strPath;
        if (!GetModelDialogs().RunFileDialog(request, this, strPath))
        {
            return;
        }
        // Has to come before the deletion below, which would otherwise be aimed at the file the
        // program is working on.
        if (IsOpenDataFile(strPath))
        {
            ShowMessage(L"SYNCFOLDER_CONFIG_DLG_SAME_FILE_MSG", MB_ICONWARNING);
            return;
        }
        if (FileExists(strPath))
        {
            ::DeleteFileW(strPath);
        }
        // A second data center, apart from the open one, exists only to write the empty file and
        // is freed at the end of this block.
        auto pShared = std::make_unique<CDataCenter>(m_pLanguage, true);
        if (!pShared->CreateFile(strPath, this))
        {
            LogPrintf(L"Sync Error: Cannot create the shared data file %s", strPath.GetString());
            ShowMessage(L"SYNCFOLDER_CONFIG_DLG_CANNOT_CREATE_MSG", MB_ICONERROR);
            return;
        }
        // Closed before its path is offered as the address, since this dialog has no further use
        // for the file. The address and the remembered folder change only after the file was
        // created.
        pShared->CloseFile();
        m_pAddressField->SetText(strPath, true);
        RememberFolder(strPath);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on creating a shared data file");
    }
}

void CSyncFolderConfigurationDlg::OnTestConnection()
{
}

// Takes the key of a language text, not the text itself, and offers just an OK button, so there is
// no answer to return.
void CSyncFolderConfigurationDlg::ShowMessage(LPCWSTR pszKey, UINT nIcon)
{
    GetModelDialogs().ShowMessage(DialogText(m_pLanguage, pszKey), MB_OK | nIcon, CString());
}

// Does nothing for a control that is missing or has no window.
void CSyncFolderConfigurationDlg::FocusControl(CWnd* pWnd)
{
    if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
    {
        pWnd->SetFocus();
    }
}

// A missing field reads as empty text, which CheckFields then treats as not filled in.
CString CSyncFolderConfigurationDlg::FieldText(CFxEdit* pField) const
{
    CString strText;
    if (pField != nullptr)
    {
        pField->GetText(strText);
    }
    return strText;
}

// Tests folder, address and then same file, and stops at the first that fails: one message, the
// focus on the control to correct, and false. Nothing in the model is changed.
bool CSyncFolderConfigurationDlg::CheckFields()
{
    // Covers both a folder that was never chosen and one that has left the tree since.
    if (FindFolder(m_chosenFolderId) == nullptr)
    {
        ShowMessage(L"SYNCFOLDER_CONFIG_DLG_SELECT_FOLDER_MSG", MB_ICONWARNING);
        FocusControl(m_pFolderBrowse);
        return false;
    }
    // Trimmed in the same way as in StoreFields, so the address tested is the address stored; one
    // made of spaces counts as empty.
    const CString strAddress = FieldText(m_pAddressField).Trim();
    if (strAddress.IsEmpty())
    {
        ShowMessage(L"SYNCFOLDER_CONFIG_DLG_ENTER_ADDR_NAME_PWD_MSG", MB_ICONWARNING);
        const bool bBrowseShown = m_pAddressBrowse != nullptr && m_pAddressBrowse->IsWindowVisible();
        // Browse gets the focus while it is visible, else the field. The casts are needed because
        // the two control types share no common pointer type for the conditional operator.
        FocusControl(bBrowseShown ? static_cast<CWnd*>(m_pAddressBrowse) : static_cast<CWnd*>(m_pAddressField));
        return false;
    }
    // Synchronising the open file with itself would merge it into itself.
    if (m_pTypeChoice->GetSelectedId() == kTypeLanChoice && IsOpenDataFile(strAddress))
    {
        // Applies to the LAN choice alone, where the address is compared as a file path.
        ShowMessage(L"SYNCFOLDER_CONFIG_DLG_SAME_FILE_MSG", MB_ICONWARNING);
        FocusControl(m_pAddressField);
        return false;
    }
    return true;
}

// Returns the entry to write into; pChosen must not be null. Editing without a change of folder
// gives the existing entry. If the relationship moves from folder A to B, it is taken out of A and
// a new entry is made in B. Adding, or editing a relationship that is gone by now, also leads to a
// new entry.
CFolderSyncInfo* CSyncFolderConfigurationDlg::TakeRelationship(CFolderItem* pChosen)
{
    CFolderItem* pHolding = nullptr;
    int nIndex = -1;
    CFolderItem* pRoot = Root();
    CRecordId folderId;
    // Searched anew rather than taken from the values loaded at the start, as the index may have
    // changed since then.
    if (IsEditing() && pRoot != nullptr && pRoot->FindSyncRelationship(m_relationshipId, folderId, nIndex))
    {
        pHolding = FindFolder(folderId);
    }
    if (pHolding != nullptr && pHolding == pChosen)
    {
        return pHolding->GetSyncManagers().GetAt(nIndex);
    }
    if (pHolding != nullptr)
    {
        // Moved to another folder: it starts afresh there.
        pHolding->GetSyncManagers().RemoveAt(nIndex);
        // The old folder is saved and reported here, because StoreFields deals only with the
        // chosen one.
        pHolding->SaveSyncInfo();
        pHolding->NotifyChanged(kTreeChangeTitle);
    }
    // A notice only: the folder's contents do not stop the save.
    if (pChosen->GetChildCount(false) > 0)
    {
        ShowMessage(L"SYNCFOLDER_CONFIG_DLG_FOLDER_HAS_DATA_MSG", MB_ICONINFORMATION);
    }
    CSyncManagers& managers = pChosen->GetSyncManagers();
    // Asks for the position just past the last entry: with 2 entries at 0 and 1 this is index 2,
    // so the existing ones are left alone.
    return managers.GetAt(managers.GetCount(), true);
}

// Writes all fields before saving the folder, so that they are stored in one go. The password is
// kept exactly as typed, spaces included, while the address is trimmed.
void CSyncFolderConfigurationDlg::StoreFields(CFolderSyncInfo& info, CFolderItem* pChosen)
{
    // The ids of the choices lie one above the model's sync types, hence the subtraction.
    info.SetSyncType(m_pTypeChoice->GetSelectedId() - 1);
    info.SetAddress(FieldText(m_pAddressField).Trim());
    info.SetUserText(CString());
    info.SetPassword(FieldText(m_pPasswordField));
    pChosen->SaveSyncInfo();
    pChosen->NotifyChanged(kTreeChangeTitle);
}

void CSyncFolderConfigurationDlg::OnSave()
{
    try
    {
        // Checked before TakeRelationship, which may already remove the entry from its old folder;
        // a refused save must not get that far.
        if (!CheckFields())
        {
            return;
        }
        // Not null here, as CheckFields has just found the same id.
        CFolderItem* pChosen = FindFolder(m_chosenFolderId);
        CFolderSyncInfo* pInfo = TakeRelationship(pChosen);
        // Without an entry to fill, the dialog stays open and the fields keep their contents.
        if (pInfo == nullptr)
        {
            return;
        }
        StoreFields(*pInfo, pChosen);
        // Reached only after the fields were stored; IDOK is what Execute turns into 1.
        EndWindow(IDOK);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on saving the sync relationship");
    }
}
