/*
 * Shows the properties of one folder or note in a modal window, one labelled read-only field per
 * row. Execute calls Build, runs the window and destroys it. Build makes the controls, arranges
 * them in nested layouts, writes the values and only then sizes and centres the window. The kRows
 * table ties each label to a row number, which is at once the index into the label and value
 * arrays and the grid row. The password row and its buttons are made only for a folder, so their
 * pointers stay null for a note.
 */
#include "app/dialogs/ItemPropsDlg.h"
#include "app/dialogs/ContainsText.h"
#include "app/dialogs/DialogControls.h"
#include "app/dialogs/DialogSpacing.h"

#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Language.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/ModelDialogs.h"
#include "app/model/NoteItem.h"

namespace
{
const wchar_t kClassName[] = L"ItemPropsDlg";
const int kTitleIcon = 2;
const int kFolderIcon = 4;
const int kNoteIcon = 5;
const int kPasswordImage = 13;
const int kRemovePasswordImage = 12;
const int kMinValueWidth = 250; // at 96 DPI
const wchar_t kContainsKey[] = L"ITEMINFODLG_ITEM_CONTAINS_TEMPLATE";
// Password dialog modes on a folder.
const int kAuthSetFolderPassword = 5;
const int kAuthChangeFolderPassword = 6;
const int kAuthRemoveFolderPassword = 7;

struct RowKeys
{
    int m_nRow;
    LPCWSTR m_pszLabel;
};

// CreateControls and BuildLayout both walk this table, so a new row needs an entry here and a Row
// value below kRowCount. Numbers 2, 5, 8, 11 and 13 have no entry: their array slots stay null and
// their grid rows get no cell, which separates the groups.
const RowKeys kRows[] = {
    {CItemPropsDlg::kRowCaption, L"ITEMINFODLG_ITEM_CAPTION"},
    {CItemPropsDlg::kRowType, L"ITEMINFODLG_ITEM_TYPE"},
    {CItemPropsDlg::kRowPath, L"ITEMINFODLG_ITEM_PATH"},
    {CItemPropsDlg::kRowFile, L"ITEMINFODLG_ITEM_FILEPATH"},
    {CItemPropsDlg::kRowSize, L"ITEMINFODLG_ITEM_SIZE"},
    {CItemPropsDlg::kRowContains, L"ITEMINFODLG_ITEM_CONTAINS"},
    {CItemPropsDlg::kRowCreated, L"ITEMINFODLG_ITEM_CREATION_DATE"},
    {CItemPropsDlg::kRowModified, L"ITEMINFODLG_ITEM_MODIFICATION_DATE"},
    {CItemPropsDlg::kRowId, L"ITEMINFODLG_ITEM_ID"},
    {CItemPropsDlg::kRowPassword, L"FILEPROPSDLG_PWDPROTECTION_LABEL"},
};

CLayoutCell LeftCell(CObject* pControl, bool bTabStop)
{
    return CLayoutCell(pControl, LayoutAlignLeft, bTabStop, LayoutSizeNatural, LayoutSizeNatural);
}

// Local time, minutes always shown, then the long date.
CString FormatItemDate(const FILETIME& ft)
{
    // The COleDateTime constructor for a FILETIME turns the UTC value into local time, so no
    // further conversion is needed.
    const COleDateTime local(ft);
    return FormatTime(local, false) + L" " + FormatDate(local, false);
}

void EnableButton(CSButton* pButton, bool bEnable)
{
    if (pButton != nullptr && pButton->GetSafeHwnd() != nullptr)
    {
        pButton->EnableWindow(bEnable ? TRUE : FALSE);
    }
}
} // namespace

IMPLEMENT_DYNAMIC(CItemPropsDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CItemPropsDlg, CBaseWnd)
    ON_COMMAND(CItemPropsDlg::kCopyLinkId, OnCopyLink)
    ON_COMMAND_RANGE(CItemPropsDlg::kSetPasswordId, CItemPropsDlg::kRemovePasswordId, OnPasswordCommand)
END_MESSAGE_MAP()

CItemPropsDlg::CItemPropsDlg(CTreeNode* pItem, CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, false, false), m_pItem(pItem),
      m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage()), m_nIcon(kNoteIcon)
{
    SetSettingsName(kClassName);
    m_nIcon = IsFolder() ? kFolderIcon : kNoteIcon;
}

// Covers a window made with Build alone. Destroying it here rather than in the base destructor
// means its last messages still meet a complete CItemPropsDlg.
CItemPropsDlg::~CItemPropsDlg()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

bool CItemPropsDlg::IsFolder() const
{
    return m_pItem != nullptr && m_pItem->IsKind(kTreeKindFolderItem);
}

// IDCANCEL also stands for a null item and for a window that could not be built, so a caller
// cannot tell these from a cancelled dialog.
int CItemPropsDlg::Execute(CWnd* pParent)
{
    if (m_pItem == nullptr || !Build(pParent))
    {
        return IDCANCEL;
    }
    const int nResult = DoModal(true);
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
    return nResult;
}

// Refuses an item that is neither a folder nor a note item before creating anything. FillValues
// relies on this, as it casts every non-folder to CNoteItem unchecked. The steps after CreateEx
// depend on their order: the layout takes the pointers made by CreateControls, and the window is
// fitted with its texts in place and centred at its final size.
bool CItemPropsDlg::Build(CWnd* pParent)
{
    if (m_pItem == nullptr || !(IsFolder() || m_pItem->IsKind(kTreeKindNoteItem)))
    {
        return false;
    }
    CWnd::RegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    const HWND hOwner = pParent != nullptr ? ::GetAncestor(pParent->GetSafeHwnd(), GA_ROOT) : nullptr;
    const DWORD dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
    if (!CreateEx(0, kClassName, DialogText(m_pLanguage, L"ITEMINFODLG_CAPTION"), dwStyle, 0, 0, 100, 100, hOwner))
    {
        return false;
    }
    CreateControls();
    BuildLayout();
    FillValues();
    UpdatePasswordStatus();
    RecalcLayout(true);
    CenterOnParent();
    m_pClose->SetFocus();
    return true;
}

// ---- controls ----

CFxEdit* CItemPropsDlg::MakeValue(int nRow)
{
    CFxEdit* pValue = new CFxEdit(m_pLanguage);
    // Handed to the owned controls before its window is made; this class keeps plain pointers and
    // deletes no control itself.
    GetOwnedControls().Add(pValue);
    pValue->Create(this, FxEditModeSingleLine, false, true, false);
    pValue->m_bTabsAllowed = false;
    pValue->SetReadOnly(true);
    pValue->SetBackgroundMode(FxEditBackWindow);
    m_pValues[nRow] = pValue;
    return pValue;
}

void CItemPropsDlg::CreateControls()
{
    m_pIcon = new CStaticImage();
    GetOwnedControls().Add(m_pIcon);
    m_pIcon->Create(this);
    for (const RowKeys& row : kRows)
    {
        // For a note the label and field of this row stay null, and BuildLayout,
        // UpdatePasswordStatus and GetValueText test for that.
        if (row.m_nRow == kRowPassword && !IsFolder())
        {
            continue;
        }
        m_pLabels[row.m_nRow] = AddDialogLabel(this, m_pLanguage, row.m_pszLabel);
        MakeValue(row.m_nRow);
    }
    m_pCopyLink = AddDialogButton(this, m_pLanguage, L"ITEMINFODLG_ITEM_COPYLINK_BTN", -2, kCopyLinkId);
    if (IsFolder())
    {
        m_pSetPassword = AddDialogButton(this, m_pLanguage, L"FILEPROPSDLG_SETPWD_BTN", kPasswordImage, kSetPasswordId);
        m_pChangePassword =
            AddDialogButton(this, m_pLanguage, L"FILEPROPSDLG_CHANGEPWD_BTN", kPasswordImage, kChangePasswordId);
        m_pRemovePassword =
            AddDialogButton(this, m_pLanguage, L"FILEPROPSDLG_DISABLEPWD_BTN", kRemovePasswordImage, kRemovePasswordId);
    }
    m_pClose = AddDialogButton(this, m_pLanguage, L"CLOSE_BUTTON", -2, IDOK);
    SetDefaultButton(m_pClose);
}

// Nests the layouts from the inside out: the path row goes into a grid cell, the grid, password
// row and bottom row go into the column, and the root takes the icon and the column. Needs
// CreateControls to have run, as the cells take the control pointers.
void CItemPropsDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    const double dMinWidth = ScaleX(kMinValueWidth);

    m_pPathRow = new CUILayout();
    owned.Add(m_pPathRow);
    m_pPathRow->AddCell(CLayoutCell(m_pCopyLink, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));
    m_pPathRow->AddCell(
        CLayoutCell(m_pValues[kRowPath], LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural, dMinWidth));

    // The row numbers have gaps, so the grid needs the last used number plus one: 13 for a note,
    // whose last row is kRowId = 12, and 15 for a folder.
    const int nRows = IsFolder() ? kRowCount : kRowId + 1;
    m_pGrid = new CUIGridLayout(2, nRows);
    owned.Add(m_pGrid);
    m_pGrid->SetStretchColumn(1);
    for (const RowKeys& row : kRows)
    {
        if (m_pLabels[row.m_nRow] == nullptr)
        {
            continue;
        }
        m_pGrid->SetCell(0, row.m_nRow, LeftCell(m_pLabels[row.m_nRow], false));
        if (row.m_nRow == kRowPath)
        {
            m_pGrid->SetCell(1, row.m_nRow,
                             CLayoutCell(m_pPathRow, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural));
            continue;
        }
        m_pGrid->SetCell(1, row.m_nRow,
                         CLayoutCell(m_pValues[row.m_nRow], LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural,
                                     dMinWidth));
    }

    m_pColumn = new CUILayout();
    owned.Add(m_pColumn);
    m_pColumn->AddCell(CLayoutCell(m_pGrid, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    if (IsFolder())
    {
        m_pPasswordRow = new CUILayout();
        owned.Add(m_pPasswordRow);
        for (CSButton* pButton : {m_pSetPassword, m_pChangePassword, m_pRemovePassword})
        {
            m_pPasswordRow->AddCell(LeftCell(pButton, true));
        }
        m_pColumn->AddCell(CLayoutCell(m_pPasswordRow, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    }
    m_pBottomRow = new CUILayout();
    owned.Add(m_pBottomRow);
    m_pBottomRow->AddCell(CLayoutCell(m_pClose, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));
    m_pColumn->AddCell(CLayoutCell(m_pBottomRow, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));

    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pIcon, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pColumn, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
}

// Does nothing until BuildLayout has made the column. With bRefreshMetrics the spacings and the
// icon are set again from the current skin before the window is fitted; without it the window is
// fitted with the spacings already set.
void CItemPropsDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    if (pRoot == nullptr || m_pColumn == nullptr)
    {
        return;
    }
    CSkin* pSkin = GetSkin();
    if (bRefreshMetrics)
    {
        const CDialogSpacing spacing(pSkin);
        const int s = spacing.Between();
        pRoot->SetSpacing(s, spacing.Border(), false);
        spacing.Apart({m_pColumn, m_pPathRow, m_pBottomRow, m_pPasswordRow}, true);
        m_pGrid->SetSpacingAndMargins(s, 0, 0, s, 0, false);
        spacing.SetIcon(m_pIcon, m_nIcon);
    }
    FitToRootLayout();
}

// ---- values ----

CString CItemPropsDlg::PathText() const
{
    CString strPath;
    m_pItem->GetPath(strPath, false, true);
    return strPath;
}

CString CItemPropsDlg::FormatItemId(const CString& strHexDigits)
{
    CString strId = L"0x" + strHexDigits;
    // Each pass drops one zero after the prefix, since Replace does not search its own output
    // again: 001F goes from 0x001F to 0x01F and then to 0x1F. Zeros further in, as in 0x1F00, do
    // not follow the prefix and stay.
    while (strId.Find(L"0x0") >= 0)
    {
        strId.Replace(L"0x0", L"0x");
    }
    return strId;
}

void CItemPropsDlg::FillValues()
{
    // Rows without a field are skipped. The password row is not filled here but by
    // UpdatePasswordStatus, because it has to be refreshed after password commands too.
    const auto set = [this](int nRow, const CString& strText)
    {
        if (m_pValues[nRow] != nullptr)
        {
            m_pValues[nRow]->SetText(strText, false);
        }
    };
    set(kRowCaption, m_pItem->GetTitle(true));
    set(kRowType, DialogText(m_pLanguage, IsFolder() ? L"ITEMINFODLG_ITEM_TYPE_FOLDER" : L"ITEMINFODLG_ITEM_TYPE_NOTE"));
    set(kRowPath, PathText());
    // The cast follows the item's kind, which Build has checked. A null data center leaves the
    // file row empty.
    CDataCenter* pDataCenter = IsFolder() ? static_cast<CFolderItem*>(m_pItem)->GetDataCenter()
                                          : static_cast<CNoteItem*>(m_pItem)->GetDataCenter();
    set(kRowFile, pDataCenter != nullptr ? pDataCenter->GetFilePath() : CString());
    // A negative estimate is shown as 0; cast straight to unsigned, -1 would become
    // 18446744073709551615.
    const LONGLONG nSize = m_pItem->GetSizeEstimate();
    set(kRowSize, FormatFileSize(static_cast<ULONGLONG>(nSize > 0 ? nSize : 0), m_pLanguage, false));
    int nFolders = 0;
    int nNotes = 0;
    m_pItem->CountItems(&nFolders, &nNotes, 0);
    set(kRowContains, FormatContainsText(DialogText(m_pLanguage, kContainsKey), kContainsKey, nNotes, nFolders));
    FILETIME created = {};
    FILETIME modified = {};
    m_pItem->GetDates(&created, &modified);
    set(kRowCreated, FormatItemDate(created));
    set(kRowModified, FormatItemDate(modified));
    CString strHex;
    set(kRowId, FormatItemId(m_pItem->GetId().ToString(strHex)));
}

// Asks the folder afresh on each call, so it can run again after a password change. Set is enabled
// only without a password, Change and Remove only with one.
void CItemPropsDlg::UpdatePasswordStatus()
{
    if (!IsFolder() || m_pValues[kRowPassword] == nullptr)
    {
        return;
    }
    const bool bHasPassword = static_cast<CFolderItem*>(m_pItem)->HasPassword(nullptr);
    const CString strStatus = DialogText(m_pLanguage, L"FILEPROPSDLG_PWD_STATUS_LABEL") + L" " +
                              DialogText(m_pLanguage, bHasPassword ? L"FILEPROPSDLG_PWD_ASSIGNED_LABEL"
                                                                   : L"FILEPROPSDLG_PWD_NOT_ASSIGNED_LABEL");
    m_pValues[kRowPassword]->SetText(strStatus, false);
    EnableButton(m_pSetPassword, !bHasPassword);
    EnableButton(m_pChangePassword, bHasPassword);
    EnableButton(m_pRemovePassword, bHasPassword);
}

void CItemPropsDlg::CopyLink()
{
    CopyTextToClipboard(L"\"link://" + PathText() + L"\"");
}

CString CItemPropsDlg::GetValueText(int nRow) const
{
    CString strText;
    if (nRow >= 0 && nRow < kRowCount && m_pValues[nRow] != nullptr)
    {
        m_pValues[nRow]->GetText(strText);
    }
    return strText;
}

CFxEdit* CItemPropsDlg::GetValueField(int nRow) const
{
    return nRow >= 0 && nRow < kRowCount ? m_pValues[nRow] : nullptr;
}

// The three password ids give null for a note, because those buttons are created only for folders.
CSButton* CItemPropsDlg::GetButton(int nId) const
{
    switch (nId)
    {
    case kCopyLinkId:
        return m_pCopyLink;
    case kSetPasswordId:
        return m_pSetPassword;
    case kChangePasswordId:
        return m_pChangePassword;
    case kRemovePasswordId:
        return m_pRemovePassword;
    case IDOK:
        return m_pClose;
    default:
        return nullptr;
    }
}

// ---- commands ----

void CItemPropsDlg::OnCopyLink()
{
    // Exceptions stop here, as they would otherwise unwind out of the handler into the window's
    // message dispatch.
    try
    {
        CopyLink();
    }
    catch (...)
    {
    }
}

void CItemPropsDlg::OnPasswordCommand(UINT nId)
{
    try
    {
        if (!IsFolder())
        {
            return;
        }
        auto* pFolder = static_cast<CFolderItem*>(m_pItem);
        CDataCenter* pDataCenter = pFolder->GetDataCenter();
        // RunAuthDialog is given the data center as a dereferenced pointer, so a null one has to
        // end the command here.
        if (pDataCenter == nullptr)
        {
            return;
        }
        // The message map lets only 40201 to 40203 through, so after the first two tests the id
        // can only be the one for Remove.
        const int nMode = nId == static_cast<UINT>(kSetPasswordId)      ? kAuthSetFolderPassword
                          : nId == static_cast<UINT>(kChangePasswordId) ? kAuthChangeFolderPassword
                                                                         : kAuthRemoveFolderPassword;
        GetModelDialogs().RunAuthDialog(nMode, *pDataCenter, pFolder, this);
        // The dialog's result is not looked at; the state is read from the folder again, so the
        // row is also correct after a cancelled dialog.
        UpdatePasswordStatus();
    }
    catch (...)
    {
    }
}
