/*
 * Builds and runs the window that lists the sync relationships of the open data file. The
 * constructor makes the controls, nests them in layouts, sizes the window and fills the list, in
 * that order. Add and Edit both go through RunFolderDialog, while Delete changes the model
 * directly. After a change Refill reads the list again from the root folder and sets the buttons
 * to match. Rows are known by the relationship's id, which is looked up in the model at the moment
 * of use.
 */
#include "app/dialogs/SyncConfigureDlg.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "app/dialogs/DialogControls.h"
#include "app/dialogs/DialogWindow.h"
#include "app/dialogs/SyncFolderConfigurationDlg.h"
#include "app/dialogs/SyncRelationshipList.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/ModelDialogs.h"
#include "app/model/SyncManagers.h"

namespace
{
const wchar_t kClassName[] = L"SyncConfigureDlg";
const int kTitleIcon = 6;
const int kAddImage = 16;
const int kEditImage = 18;
const int kDeleteImage = 17;
const int kMinListWidth = 360;  // at 96 DPI
const int kMinListHeight = 200; // at 96 DPI

CLayoutCell ButtonCell(CObject* pControl, int nAlign)
{
    return CLayoutCell(pControl, nAlign, true, LayoutSizeNatural, LayoutSizeNatural);
}

// Controls that are null or have no window yet are passed over, so UpdateButtons needs no checks
// of its own for the two buttons.
void EnableControl(CWnd* pWnd, bool bEnable)
{
    if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
    {
        pWnd->EnableWindow(bEnable ? TRUE : FALSE);
    }
}
} // namespace

IMPLEMENT_DYNAMIC(CSyncConfigureDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CSyncConfigureDlg, CBaseWnd)
ON_COMMAND(CSyncConfigureDlg::kAddId, OnAdd)
ON_COMMAND(CSyncConfigureDlg::kEditId, OnEdit)
ON_COMMAND(CSyncConfigureDlg::kDeleteId, OnDelete)
ON_MESSAGE(UWM_ITEM_ACTIVATED, OnItemActivated)
END_MESSAGE_MAP()

CSyncConfigureDlg::CSyncConfigureDlg(CWnd* pParent, const CRecordId& preselectedFolder, CLanguage* pLanguage,
                                     CDataCenter* pDataCenter)
    : CBaseWnd(kTitleIcon, true, false), m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage()),
      m_pDataCenter(pDataCenter != nullptr ? pDataCenter : CDataCenter::GetInstance()),
      m_preselectedFolder(preselectedFolder)
{
    SetSettingsName(kClassName);
    // When the window cannot be created the constructor stops here and the control pointers stay
    // null, which is why RecalcLayout, Refill and UpdateButtons test for null.
    if (!CreateDialogWindow(this, kClassName, DialogText(m_pLanguage, L"SYNCCONFIG_DLG_CAPTION"),
                            WS_MINIMIZEBOX | WS_MAXIMIZEBOX, DialogOwnerOf(pParent)))
    {
        return;
    }
    CreateControls();
    BuildLayout();
    // Must run while m_bLaidOut is still false, as that makes this pass size the window to its
    // content. Centring comes later because it needs the final size.
    RecalcLayout(true);
    m_bLaidOut = true;
    Refill();
    CenterOnParent();
    m_pList->SetFocus();
}

CSyncConfigureDlg::~CSyncConfigureDlg()
{
    // Done here rather than left to the base class: once this destructor has ended, virtual calls
    // made during the destruction would no longer reach this class.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

void CSyncConfigureDlg::CreateControls()
{
    COwnedControls& owned = GetOwnedControls();
    m_pAdd = AddDialogButton(this, m_pLanguage, L"SYNCCONFIG_DLG_ADD_BTN", kAddImage, kAddId);
    m_pEdit = AddDialogButton(this, m_pLanguage, L"SYNCCONFIG_DLG_EDIT_BTN", kEditImage, kEditId);
    m_pDelete = AddDialogButton(this, m_pLanguage, L"SYNCCONFIG_DLG_DELETE_BTN", kDeleteImage, kDeleteId);
    m_pClose = AddDialogButton(this, m_pLanguage, L"CLOSE_BUTTON", -2, IDCANCEL);
    // Enter presses Close by default, so OnDialogKey has to catch the key first when it is meant
    // for a row of the list.
    SetDefaultButton(m_pClose);
    m_pList = new CSyncRelationshipList();
    // Handed to the owner before its window is created; this class never deletes the list itself.
    owned.Add(m_pList);
    m_pList->CreateList(this, m_pLanguage, L"SYNCCONFIG_DLG_FOLDER_LIST_LABEL", false);
}

void CSyncConfigureDlg::BuildLayout()
{
    m_pButtonRow = new CUILayout();
    GetOwnedControls().Add(m_pButtonRow);
    m_pButtonRow->SetMirrorable(true);
    m_pButtonRow->AddCell(ButtonCell(m_pAdd, LayoutAlignLeft));
    m_pButtonRow->AddCell(ButtonCell(m_pEdit, LayoutAlignLeft));
    m_pButtonRow->AddCell(ButtonCell(m_pDelete, LayoutAlignLeft));
    // The only cell aligned right, which sets Close apart from the three commands that act on the
    // list.
    m_pButtonRow->AddCell(ButtonCell(m_pClose, LayoutAlignRight));

    CUILayout* pRoot = GetRootLayout();
    // The button row is docked first, at its natural height; the list added after it fills what is
    // left above. The list's minimum of 360 by 200 is scaled, so at 144 DPI it is 540 by 300.
    pRoot->AddCell(CLayoutCell(m_pButtonRow, LayoutAlignBottom, true, LayoutSizeFill, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pList, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill, ScaleX(kMinListWidth),
                               ScaleY(kMinListHeight)));
}

void CSyncConfigureDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    // A call that comes before BuildLayout, or without a window, has nothing to arrange and
    // returns.
    if (pRoot == nullptr || m_pButtonRow == nullptr || m_hWnd == nullptr)
    {
        return;
    }
    if (bRefreshMetrics)
    {
        CSkin* pSkin = GetSkin();
        const int s = DialogSpacing(pSkin);
        pRoot->SetSpacing(s, DialogMargin(pSkin), false);
        m_pButtonRow->SetSpacing(s, 0, false);
    }
    // The first layout sizes the window to its content; later ones only grow it.
    FitDialogToRootLayout(this, !m_bLaidOut);
}

CSButton* CSyncConfigureDlg::GetButton(int nId) const
{
    switch (nId)
    {
    case kAddId:
        return m_pAdd;
    case kEditId:
        return m_pEdit;
    case kDeleteId:
        return m_pDelete;
    case IDCANCEL:
        return m_pClose;
    default:
        return nullptr;
    }
}

void CSyncConfigureDlg::Refill()
{
    if (m_pList == nullptr || m_pList->GetSafeHwnd() == nullptr)
    {
        return;
    }
    // Without a loaded file the list is given a null root folder. The buttons are updated last
    // because they depend on the new row count.
    const bool bLoaded = m_pDataCenter != nullptr && m_pDataCenter->IsDataLoaded();
    m_pList->Fill(bLoaded ? m_pDataCenter->GetRootFolder() : nullptr, nullptr);
    UpdateButtons();
}

void CSyncConfigureDlg::UpdateButtons()
{
    // Edit and Delete need at least one row; Add is not touched here and stays usable with an
    // empty list.
    const bool bRows = m_pList != nullptr && m_pList->GetRowCount() > 0;
    EnableControl(m_pEdit, bRows);
    EnableControl(m_pDelete, bRows);
}

bool CSyncConfigureDlg::OnDialogKey(UINT nKey, LPARAM)
{
    // Only Enter, with the focus in the list itself and a current row, is taken as Edit. False
    // leaves every other key to the usual handling, including Enter on a button.
    if (nKey != VK_RETURN || m_pList == nullptr || ::GetFocus() != m_pList->GetSafeHwnd() || m_pList->GetCurRow() < 0)
    {
        return false;
    }
    OnEdit();
    return true;
}

LRESULT CSyncConfigureDlg::OnItemActivated(WPARAM, LPARAM)
{
    OnEdit();
    return 0;
}

// Null adds a relationship, an id edits that one. The preselected folder is passed both times, but
// the dialog uses it only when adding. Exceptions are logged and end here, so a failure leaves
// this window open with its list as it was.
void CSyncConfigureDlg::RunFolderDialog(const CRecordId* pRelationshipId)
{
    try
    {
        CSyncFolderConfigurationDlg dialog(m_pLanguage, pRelationshipId, m_preselectedFolder, m_pDataCenter);
        if (dialog.Execute(this) == 1)
        {
            Refill();
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in the sync configuration dialog");
    }
}

void CSyncConfigureDlg::OnAdd()
{
    RunFolderDialog(nullptr);
}

void CSyncConfigureDlg::OnEdit()
{
    CRecordId id;
    if (m_pList != nullptr)
    {
        m_pList->GetCurRowId(id);
    }
    // The id stays zero when the list has no current row, and then no dialog is opened; passing it
    // on would not mean "add", since only a null pointer does.
    if (!id.IsZero())
    {
        RunFolderDialog(&id);
    }
}

// A relationship that is gone by now is left alone.
void CSyncConfigureDlg::OnDelete()
{
    try
    {
        CRecordId id;
        m_pList->GetCurRowId(id);
        CFolderItem* pRoot =
            m_pDataCenter != nullptr && m_pDataCenter->IsDataLoaded() ? m_pDataCenter->GetRootFolder() : nullptr;
        CRecordId folderId;
        int nIndex = -1;
        // The row gives only an id. The search turns it into the holding folder's id and the
        // position within that folder, both of which the removal needs.
        if (id.IsZero() || pRoot == nullptr || !pRoot->FindSyncRelationship(id, folderId, nIndex))
        {
            return;
        }
        CTreeNode* pNode = pRoot->FindById(folderId, true);
        // The kind is tested before the question is asked, and the cast to CFolderItem further
        // down relies on it.
        if (pNode == nullptr || !pNode->IsKind(kTreeKindFolderItem))
        {
            return;
        }
        const int nAnswer = GetModelDialogs().ShowMessage(DialogText(m_pLanguage, L"MSG_MULTIPLE_ITEMS_DELETE_CONFIRM"),
                                                          MB_YESNO | MB_ICONQUESTION, CString());
        if (nAnswer != IDYES)
        {
            return;
        }
        auto* pFolder = static_cast<CFolderItem*>(pNode);
        // Removed first and then saved, so that the stored sync data no longer holds the entry.
        // The notification and the refill follow once the model is up to date.
        pFolder->GetSyncManagers().RemoveAt(nIndex);
        pFolder->SaveSyncInfo();
        pFolder->NotifyChanged(kTreeChangeTitle);
        Refill();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on deleting a sync relationship");
    }
}
