/*
 * Shows facts about the file held by a data center and runs the file-level tools on it. Execute
 * builds the window through Create if there is none yet, then enters the modal loop. The
 * defragment, backup, save and password buttons arrive as commands; their handlers call the data
 * center or the password dialog, and UpdateValues then reads the facts back, so the fields and
 * enabled buttons follow the file's state and not what the handler expected.
 */
#include "app/dialogs/FilePropsDlg.h"

#include "app/dialogs/ContainsText.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/ModelDialogs.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticLine.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Language.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

#include <shellapi.h>

namespace
{
const wchar_t kClassName[] = L"QmFilePropsDlg";
const wchar_t kSettingsName[] = L"FilePropsDlg";
const wchar_t kContainsKey[] = L"FILEPROPSDLG_CONTAINS_STATISTICS";
const int kTitleIcon = 2;
const int kStatusIcon = 6;
const int kValueMode = 3;
const int kMinValueWidth = 350;
const int kCentredCaption = 1;
const int kNoImage = -2;
const int kButtonCount = 7;

// Indexed by CFilePropsDlg::Value, so the order must follow that enum: entry 2 is the label of
// ValueContains.
const LPCWSTR kLabelKeys[CFilePropsDlg::ValueCount] = {
    L"FILEPROPSDLG_PATH_LABEL", L"FILEPROPSDLG_SIZE_LABEL", L"FILEPROPSDLG_CONTAINS_LABEL",
    L"FILEPROPSDLG_CREATIONDATE_LABEL", L"FILEPROPSDLG_MODDATE_LABEL"};

// Maps a command id to its slot in m_pButtons: kBackupId, 4001, gives 1 and kOpenFolderId, 4006,
// gives 6. The ids must stay consecutive, with kDefragmentId first and kOpenFolderId last.
// Anything else gives -1, which must not be used as an index.
int ButtonIndex(int nId)
{
    return nId >= CFilePropsDlg::kDefragmentId && nId <= CFilePropsDlg::kOpenFolderId
               ? nId - CFilePropsDlg::kDefragmentId
               : -1;
}

// The time and the long date; "invalid" for a time that does not convert.
CString FormatFileTime(const FILETIME& time)
{
    FILETIME local = {};
    SYSTEMTIME system = {};
    // A zero FILETIME stands for the start of 1601 and not for an error, so it is turned away
    // explicitly before the conversions.
    if ((time.dwLowDateTime == 0 && time.dwHighDateTime == 0) || !::FileTimeToLocalFileTime(&time, &local) ||
        !::FileTimeToSystemTime(&local, &system))
    {
        return L"invalid";
    }
    const COleDateTime date(system);
    return FormatTime(date, false) + L" " + FormatDate(date, false);
}
} // namespace

// The password range relies on kSetPasswordId to kRemovePasswordId, 4003 to 4005, having no other
// command between them. The close button's IDOK has no entry here and is left to CBaseWnd.
BEGIN_MESSAGE_MAP(CFilePropsDlg, CBaseWnd)
ON_COMMAND(CFilePropsDlg::kOpenFolderId, OnOpenFolder)
ON_COMMAND(CFilePropsDlg::kDefragmentId, OnDefragment)
ON_COMMAND(CFilePropsDlg::kBackupId, OnBackup)
ON_COMMAND(CFilePropsDlg::kSaveAsId, OnSaveAs)
ON_COMMAND_RANGE(CFilePropsDlg::kSetPasswordId, CFilePropsDlg::kRemovePasswordId, OnPassword)
END_MESSAGE_MAP()

CFilePropsDlg::CFilePropsDlg(CDataCenter* pDataCenter)
    : CBaseWnd(kTitleIcon, false, false), m_pDataCenter(pDataCenter), m_pLanguage(::GetLanguage()),
      m_strPath(pDataCenter != nullptr ? pDataCenter->GetFilePath() : CString()), m_pIcon(nullptr), m_pLabels(),
      m_pValues(), m_pToolsHeading(nullptr), m_pFragmentation(nullptr), m_pPasswordHeading(nullptr),
      m_pPasswordStatus(nullptr), m_pLines(), m_pButtons(), m_pClose(nullptr), m_pIconColumn(nullptr),
      m_pContent(nullptr), m_pFacts(nullptr), m_pTools(nullptr), m_pPasswordArea(nullptr), m_pButtonRow(nullptr)
{
}

// The window goes while this object is still whole; once the base destructor runs, virtual calls
// no longer reach this class.
CFilePropsDlg::~CFilePropsDlg()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

// The key is passed on as well as the template, so that a rejected translation can be named in the
// log.
CString CFilePropsDlg::MakeContainsText(CLanguage* pLanguage, int nNotes, int nFolders)
{
    return FormatContainsText(DialogText(pLanguage, kContainsKey), kContainsKey, nNotes, nFolders);
}

bool CFilePropsDlg::Create(CWnd* pParent)
{
    CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    const HWND hOwner = pParent != nullptr ? pParent->GetSafeHwnd() : nullptr;
    const DWORD dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
    SetSettingsName(kSettingsName);
    if (!CreateEx(0, kClassName, DialogText(m_pLanguage, L"FILEPROPSDLG_CAPTION"), dwStyle, 0, 0, 100, 100, hOwner))
    {
        return false;
    }
    // The order matters: layout cells take pointers to existing controls, and the values are
    // filled in before the fit so that the window is measured with its real texts.
    CreateControls();
    BuildLayout();
    UpdateValues();
    RecalcLayout(true);
    return true;
}

// A dialog already built with Create is run as it stands, and pParent is then ignored. A failed
// creation returns IDCANCEL, so the caller cannot tell it from a cancelled dialog.
int CFilePropsDlg::Execute(CWnd* pParent)
{
    if (m_hWnd == nullptr && !Create(pParent))
    {
        return IDCANCEL;
    }
    return DoModal(true);
}

// Ownership passes to the dialog's list at once. The member pointers to controls merely refer to
// them and are not deleted here.
CSButton* CFilePropsDlg::AddButton(LPCWSTR pszKey, int nId, int nImage)
{
    auto* pButton = new CSButton();
    GetOwnedControls().Add(pButton);
    pButton->Create(DialogText(m_pLanguage, pszKey), nImage, this, nId, 0);
    return pButton;
}

CStaticText* CFilePropsDlg::AddText(const CString& strText, bool bBold)
{
    auto* pText = new CStaticText();
    GetOwnedControls().Add(pText);
    pText->Create(strText, this);
    pText->SetStyle(false, bBold, 0xFEFFFF);
    return pText;
}

// An unframed single line, read-only, so that its text can be copied.
CFxEdit* CFilePropsDlg::AddValue()
{
    auto* pEdit = new CFxEdit(m_pLanguage);
    GetOwnedControls().Add(pEdit);
    pEdit->Create(this, kValueMode, false, true, false);
    pEdit->SetReadOnly(true);
    pEdit->SetBackgroundMode(FxEditBackWindow);
    return pEdit;
}

void CFilePropsDlg::CreateControls()
{
    m_pIcon = new CStaticImage();
    GetOwnedControls().Add(m_pIcon);
    m_pIcon->Create(this);
    CreateFacts();
    CreateTools();
    m_pClose = AddButton(L"CLOSE_BUTTON", IDOK, kNoImage);
    SetDefaultButton(m_pClose);
}

void CFilePropsDlg::CreateFacts()
{
    for (int i = 0; i < ValueCount; ++i)
    {
        m_pLabels[i] = AddText(DialogText(m_pLanguage, kLabelKeys[i]), false);
        m_pValues[i] = AddValue();
        if (i == ValuePath)
        {
            m_pButtons[ButtonIndex(kOpenFolderId)] = AddButton(L"FILEPROPSDLG_OPENFLDR_BTN", kOpenFolderId, 6);
        }
    }
}

void CFilePropsDlg::CreateTools()
{
    // The loop variable is a reference to the pointer, so the assignment lands in m_pLines and not
    // in a copy.
    for (CStaticLine*& pLine : m_pLines)
    {
        pLine = new CStaticLine();
        GetOwnedControls().Add(pLine);
        pLine->Create(this, 0);
    }
    m_pToolsHeading = AddText(DialogText(m_pLanguage, L"FILEPROPSDLG_UTILITIES_LABEL"), true);
    m_pButtons[ButtonIndex(kDefragmentId)] = AddButton(L"FILEPROPSDLG_DEFRAG_BTN", kDefragmentId, 14);
    // Starts empty because label and level share one text, which UpdateValues writes as a whole.
    m_pFragmentation = AddText(CString(), false);
    m_pButtons[ButtonIndex(kBackupId)] = AddButton(L"FILEPROPSDLG_BACKUP_BTN", kBackupId, 15);
    m_pButtons[ButtonIndex(kSaveAsId)] = AddButton(L"FILEPROPSDLG_SAVEAS_BTN", kSaveAsId, 7);
    m_pPasswordHeading = AddText(DialogText(m_pLanguage, L"FILEPROPSDLG_PWDPROTECTION_LABEL"), true);
    m_pPasswordStatus = AddValue();
    m_pButtons[ButtonIndex(kSetPasswordId)] = AddButton(L"FILEPROPSDLG_SETPWD_BTN", kSetPasswordId, 13);
    m_pButtons[ButtonIndex(kChangePasswordId)] = AddButton(L"FILEPROPSDLG_CHANGEPWD_BTN", kChangePasswordId, 13);
    m_pButtons[ButtonIndex(kRemovePasswordId)] = AddButton(L"FILEPROPSDLG_DISABLEPWD_BTN", kRemovePasswordId, 12);
}

// Nests the layouts: the icon column on the left, and beside it one content column with the facts,
// the tools and the password area, divided by lines and headings. Only cells, alignment and sizing
// are decided here; the gaps in pixels come from RecalcLayout.
void CFilePropsDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    auto natural = [](CObject* pControl, int nAlign) {
        return CLayoutCell(pControl, nAlign, true, LayoutSizeNatural, LayoutSizeNatural);
    };
    m_pIconColumn = new CUILayout();
    owned.Add(m_pIconColumn);
    m_pIconColumn->AddCell(natural(m_pIcon, LayoutAlignTop));

    // One row more than there are values, for the folder button below the path. With five values
    // nRow runs 0 for the path, 1 for the button, 2 for the size and on to 5 for the modification
    // date.
    m_pFacts = new CUIGridLayout(2, ValueCount + 1);
    owned.Add(m_pFacts);
    m_pFacts->SetStretchColumn(1);
    int nRow = 0;
    for (int i = 0; i < ValueCount; ++i, ++nRow)
    {
        m_pFacts->SetCell(0, nRow, natural(m_pLabels[i], LayoutAlignLeft));
        m_pFacts->SetCell(1, nRow, CLayoutCell(m_pValues[i], LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural,
                                               ScaleX(kMinValueWidth)));
        if (i == ValuePath)
        {
            // Steps past the path's own row; the loop's increment then moves on from the button's
            // row to the next value.
            ++nRow;
            m_pFacts->SetCell(1, nRow, natural(m_pButtons[ButtonIndex(kOpenFolderId)], LayoutAlignLeft));
        }
    }

    // Defragment with its level, then Backup and Save as side by side: the
    // dialog stays within a small screen at 200 %.
    m_pTools = new CUIGridLayout(2, 2);
    owned.Add(m_pTools);
    m_pTools->SetStretchColumn(1);
    auto fillWidth = [](CObject* pControl) {
        return CLayoutCell(pControl, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural);
    };
    // Defragment and Backup both fill the first column, so they share one width however long their
    // translated texts are.
    m_pTools->SetCell(0, 0, fillWidth(m_pButtons[ButtonIndex(kDefragmentId)]));
    m_pTools->SetCell(1, 0, natural(m_pFragmentation, LayoutAlignLeft));
    m_pTools->SetCell(0, 1, fillWidth(m_pButtons[ButtonIndex(kBackupId)]));
    m_pTools->SetCell(1, 1, natural(m_pButtons[ButtonIndex(kSaveAsId)], LayoutAlignLeft));

    m_pButtonRow = new CUILayout();
    owned.Add(m_pButtonRow);
    for (int nId : {kSetPasswordId, kChangePasswordId, kRemovePasswordId})
    {
        m_pButtonRow->AddCell(natural(m_pButtons[ButtonIndex(nId)], LayoutAlignLeft));
    }
    // Close shares the row of the password buttons but is aligned to the opposite side.
    m_pButtonRow->AddCell(natural(m_pClose, LayoutAlignRight));

    m_pPasswordArea = new CUILayout();
    owned.Add(m_pPasswordArea);
    m_pPasswordArea->AddCell(CLayoutCell(m_pPasswordStatus, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    m_pPasswordArea->AddCell(CLayoutCell(m_pButtonRow, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));

    m_pContent = new CUILayout();
    owned.Add(m_pContent);
    auto fullWidth = [](CObject* pControl, bool bTabStop) {
        return CLayoutCell(pControl, LayoutAlignTop, bTabStop, LayoutSizeFill, LayoutSizeNatural);
    };
    m_pContent->AddCell(fullWidth(m_pFacts, true));
    m_pContent->AddCell(fullWidth(m_pLines[0], false));
    m_pContent->AddCell(fullWidth(m_pToolsHeading, false));
    m_pContent->AddCell(fullWidth(m_pTools, true));
    m_pContent->AddCell(fullWidth(m_pLines[1], false));
    m_pContent->AddCell(fullWidth(m_pPasswordHeading, false));
    m_pContent->AddCell(fullWidth(m_pPasswordArea, true));

    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pIconColumn, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeFill));
    pRoot->AddCell(CLayoutCell(m_pContent, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural));
    CUILayoutBase::RememberFocus(m_pClose);
}

// Runs the fit in any case, but applies the skin's distances and icon only when bRefreshMetrics
// asks for it and there is a skin. m_pContent is the last layout that BuildLayout makes, so once
// it is set, the other layouts used below exist too; earlier calls return without effect.
void CFilePropsDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    CSkin* pSkin = GetSkin();
    if (pRoot == nullptr || m_pContent == nullptr)
    {
        return;
    }
    if (bRefreshMetrics && pSkin != nullptr)
    {
        const int nScale = pSkin->GetScale();
        // Skin distances are unscaled: a distance of 4 at scale 2 becomes 8 pixels.
        const int s = pSkin->GetDistBetweenControls() * nScale;
        const int m = pSkin->GetDistBetweenCtlAndBorder() * nScale;
        pRoot->SetSpacing(s, m, false);
        m_pIconColumn->SetSpacing(s, 0, false);
        m_pContent->SetSpacing(s, 0, false);
        m_pFacts->SetSpacing(s, 0, false);
        // One spacing at the top and left sets the tools and the password area in beneath their
        // headings.
        m_pTools->SetSpacingAndMargins(s, s, 0, s, 0, false);
        m_pPasswordArea->SetSpacingAndMargins(s, s, 0, s, 0, false);
        m_pButtonRow->SetSpacing(s, 0, false);
        m_pIcon->SetSkinImage(pSkin->GetIconRect(kStatusIcon));
    }
    FitToRootLayout();
    // Centring stops once the dialog is visible, so a later recalculation does not pull it away
    // from where the user has moved it.
    if (!IsWindowVisible())
    {
        CenterOnParent();
    }
}

// nValue is not range-checked and must be a Value below ValueCount. A field that has not been
// created yet is passed over.
void CFilePropsDlg::SetValue(int nValue, const CString& strText)
{
    if (m_pValues[nValue] != nullptr)
    {
        m_pValues[nValue]->SetText(strText, false);
    }
}

// Reads the facts from the data center and its database again, except for the path, which comes
// from m_strPath. Without a data center or a window the fields keep their contents.
void CFilePropsDlg::UpdateValues()
{
    if (m_pDataCenter == nullptr || m_hWnd == nullptr)
    {
        return;
    }
    CRecordDatabase& database = m_pDataCenter->GetDatabase();
    SetValue(ValuePath, m_strPath);
    int nFolders = 0;
    int nNotes = 0;
    // CountItems takes folders first, MakeContainsText takes notes first. Both are plain ints, so
    // the compiler would not notice a swap.
    m_pDataCenter->GetRootFolder()->CountItems(&nFolders, &nNotes, 0);
    SetValue(ValueContains, MakeContainsText(m_pLanguage, nNotes, nFolders));

    const int nLevel = database.GetFragmentation();
    CString strLevel;
    // The doubled percent sign prints one: level 12 gives " 12%", with the leading blank parting
    // it from the label.
    strLevel.Format(L" %d%%", nLevel);
    m_pFragmentation->SetText(DialogText(m_pLanguage, L"FILEPROPSDLG_FRAGMENTATION_LABEL") + strLevel);
    // At level 0 there is nothing to defragment. After a run this line also disables the button if
    // the level has dropped to 0.
    m_pButtons[ButtonIndex(kDefragmentId)]->EnableWindow(nLevel > 0);

    // Zeroed first, so times that GetFileTimes leaves untouched are shown as "invalid" and not as
    // random dates.
    FILETIME created = {};
    FILETIME written = {};
    database.GetFileTimes(created, written);
    SetValue(ValueCreated, FormatFileTime(created));
    SetValue(ValueModified, FormatFileTime(written));
    SetValue(ValueSize, FormatFileSize(database.GetFileSize(), m_pLanguage, false));

    const bool bPassword = m_pDataCenter->HasPassword(nullptr);
    m_pPasswordStatus->SetText(DialogText(m_pLanguage, L"FILEPROPSDLG_PWD_STATUS_LABEL") + L" " +
                                   DialogText(m_pLanguage, bPassword ? L"FILEPROPSDLG_PWD_ASSIGNED_LABEL"
                                                                     : L"FILEPROPSDLG_PWD_NOT_ASSIGNED_LABEL"),
                               false);
    // Set is enabled exactly when Change and Remove are not, so a password has to be present
    // before it can be changed or removed.
    m_pButtons[ButtonIndex(kSetPasswordId)]->EnableWindow(!bPassword);
    m_pButtons[ButtonIndex(kChangePasswordId)]->EnableWindow(bPassword);
    m_pButtons[ButtonIndex(kRemovePasswordId)]->EnableWindow(bPassword);
}

// An index out of range, or a call before the controls exist, gives an empty string.
CString CFilePropsDlg::GetValueText(int nValue) const
{
    CString strText;
    if (nValue >= 0 && nValue < ValueCount && m_pValues[nValue] != nullptr)
    {
        m_pValues[nValue]->GetText(strText);
    }
    return strText;
}

CString CFilePropsDlg::GetFragmentationText() const
{
    CString strText;
    if (m_pFragmentation != nullptr)
    {
        m_pFragmentation->GetWindowText(strText);
    }
    return strText;
}

CString CFilePropsDlg::GetPasswordStatusText() const
{
    CString strText;
    if (m_pPasswordStatus != nullptr)
    {
        m_pPasswordStatus->GetText(strText);
    }
    return strText;
}

// Close is looked up separately because it has no slot in m_pButtons; ButtonIndex would return -1
// for IDOK. Unknown ids give null, as does a button not yet created.
CSButton* CFilePropsDlg::GetButton(int nId) const
{
    if (nId == IDOK)
    {
        return m_pClose;
    }
    const int nIndex = ButtonIndex(nId);
    return nIndex >= 0 ? m_pButtons[nIndex] : nullptr;
}

void CFilePropsDlg::OnOpenFolder()
{
    // OnSaveAs keeps m_strPath current, so this is the folder of the file now in use.
    const CString strFolder = ExtractFolderPath(m_strPath);
    ::ShellExecuteW(m_hWnd, L"explore", strFolder, nullptr, nullptr, SW_SHOWNORMAL);
}

// The open note goes into the file first; a failure is told, and the file
// stays as it was (records are moved only once their copy is complete).
void CFilePropsDlg::OnDefragment()
{
    if (m_pDataCenter == nullptr)
    {
        return;
    }
    BroadcastAppEvent(APPEVT_BEFORE_BACKUP, nullptr);
    if (!m_pDataCenter->DefragmentFile())
    {
        AppMessageBox(DialogText(m_pLanguage, L"FILEPROPSDLG_DEFRAG_FAILED"), MB_OK | MB_ICONERROR, CString());
    }
    // Runs after a failure too, so the level shown is the one the database reports now.
    UpdateValues();
}

void CFilePropsDlg::OnBackup()
{
    if (m_pDataCenter != nullptr)
    {
        // Sent before the copy is made, so that receivers can act while their changes can still
        // get into the backup.
        BroadcastAppEvent(APPEVT_BEFORE_BACKUP, nullptr);
        m_pDataCenter->BackupFile(this, true);
    }
    UpdateValues();
}

void CFilePropsDlg::OnSaveAs()
{
    if (m_pDataCenter != nullptr)
    {
        m_pDataCenter->SaveFileAs(this);
        // The path is read back from the data center, not taken from the save's outcome, so the
        // dialog names whichever file is open afterwards.
        m_strPath = m_pDataCenter->GetFilePath();
    }
    UpdateValues();
}

void CFilePropsDlg::OnPassword(UINT nId)
{
    if (m_pDataCenter == nullptr)
    {
        return;
    }
    // The message map lets just three ids through, so what is neither Set nor Change must be
    // kRemovePasswordId.
    const int nMode = nId == kSetPasswordId ? CModelDialogs::kAuthSetFilePassword
                      : nId == kChangePasswordId ? CModelDialogs::kAuthChangeFilePassword
                                                 : CModelDialogs::kAuthRemoveFilePassword;
    // The outcome is not examined here: UpdateValues asks HasPassword again, which gives the right
    // buttons whether the user finished or cancelled.
    GetModelDialogs().RunAuthDialog(nMode, *m_pDataCenter, nullptr, this);
    UpdateValues();
}
