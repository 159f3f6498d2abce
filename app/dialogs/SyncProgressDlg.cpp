/*
 * Runs the listed sync relationships one after another and writes what became of each into its
 * list row. Execute calls Build, which makes the window, its controls, the layout and the list
 * rows in that order, and then enters the modal loop. Start copies the row ids and hands each to
 * the run function; DescribeResult turns the answer into row text. m_bRunning ties the parts
 * together: while it is set, a second run, the configuration dialog and closing are refused and
 * the buttons are disabled.
 */
#include "app/dialogs/SyncProgressDlg.h"

#include "Shared/controls/SButton.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "app/dialogs/DialogControls.h"
#include "app/dialogs/DialogWindow.h"
#include "app/dialogs/SyncConfigureDlg.h"
#include "app/dialogs/SyncRelationshipList.h"
#include "app/model/DataCenter.h"
#include "app/sync/SyncRelationshipRun.h"

#include <vector>

namespace
{
const wchar_t kClassName[] = L"SyncProgressDlg";
const int kTitleIcon = 5;
const int kMinListWidth = 440;  // at 96 DPI: four columns
const int kMinListHeight = 240; // at 96 DPI
const wchar_t kCountTag[] = L"^count";
const wchar_t kReasonTag[] = L"^reason";

CLayoutCell ButtonCell(CObject* pControl, int nAlign)
{
    return CLayoutCell(pControl, nAlign, true, LayoutSizeNatural, LayoutSizeNatural);
}

// Passes over a control that is null or has no window, so UpdateButtons need not check which
// controls exist.
void EnableControl(CWnd* pWnd, bool bEnable)
{
    if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr)
    {
        pWnd->EnableWindow(bEnable ? TRUE : FALSE);
    }
}

// The template with its tag replaced; without the tag the value follows it.
CString FillTag(const CString& strTemplate, LPCWSTR pszTag, const CString& strValue)
{
    CString strText = strTemplate;
    // With the tag ^count and the value 3, "^count changes" becomes "3 changes", while "Changes"
    // without the tag becomes "Changes 3". An empty value adds no trailing space.
    if (strText.Find(pszTag) < 0)
    {
        return strValue.IsEmpty() ? strText : strText + L" " + strValue;
    }
    strText.Replace(pszTag, strValue);
    return strText;
}
} // namespace

IMPLEMENT_DYNAMIC(CSyncProgressDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CSyncProgressDlg, CBaseWnd)
ON_COMMAND(CSyncProgressDlg::kStartId, OnStart)
ON_COMMAND(CSyncProgressDlg::kStopId, OnStop)
ON_COMMAND(CSyncProgressDlg::kConfigureId, OnConfigure)
END_MESSAGE_MAP()

CSyncProgressDlg::CSyncProgressDlg(CLanguage* pLanguage, const CRecordId& preselectedFolder, CDataCenter* pDataCenter)
    : CBaseWnd(kTitleIcon, true, false), m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage()),
      m_pDataCenter(pDataCenter != nullptr ? pDataCenter : CDataCenter::GetInstance()),
      m_preselectedFolder(preselectedFolder), m_pfnRun(&RunSyncRelationship)
{
    SetSettingsName(kClassName);
}

CSyncProgressDlg::~CSyncProgressDlg()
{
    // Covers a Build without Execute, after which nothing else here destroys the window. The
    // handle is tested because Execute may have destroyed it already.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

int CSyncProgressDlg::Execute(CWnd* pParent, const CRecordId* pSelectFolder)
{
    // A window that could not be built gives IDCANCEL, which is also the id of the Close button.
    if (!Build(pParent, pSelectFolder))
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

bool CSyncProgressDlg::Build(CWnd* pParent, const CRecordId* pSelectFolder)
{
    if (!CreateDialogWindow(this, kClassName, DialogText(m_pLanguage, L"SYNC_PROGRESS_DLG_CAPTION"),
                            WS_MINIMIZEBOX | WS_MAXIMIZEBOX, DialogOwnerOf(pParent)))
    {
        return false;
    }
    // The order matters: BuildLayout puts the control pointers into cells, RecalcLayout needs the
    // rows made there, and Refill returns at once while the list has no window.
    CreateControls();
    BuildLayout();
    RecalcLayout(true);
    // Set only after the first pass, so that FitDialogToRootLayout gets true as its last argument
    // up to here and false from then on.
    m_bLaidOut = true;
    Refill(pSelectFolder);
    CenterOnParent();
    m_pList->SetFocus();
    return true;
}

void CSyncProgressDlg::CreateControls()
{
    COwnedControls& owned = GetOwnedControls();
    m_pStart = AddDialogButton(this, m_pLanguage, L"SYNC_PROGRESS_DLG_START_BTN", -2, kStartId);
    m_pStop = AddDialogButton(this, m_pLanguage, L"SYNC_PROGRESS_DLG_STOP_BTN", -2, kStopId);
    m_pConfigure = AddDialogButton(this, m_pLanguage, L"SYNC_PROGRESS_DLG_CONFIG_BTN", -2, kConfigureId);
    m_pList = new CSyncRelationshipList();
    owned.Add(m_pList);
    m_pList->CreateList(this, m_pLanguage, L"SYNCFOLDER_CONFIG_DLG_SERVER_ADDR_LABEL", true);
    m_pClose = AddDialogButton(this, m_pLanguage, L"CLOSE_BUTTON", -2, IDCANCEL);
    SetDefaultButton(m_pStart);
}

void CSyncProgressDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    m_pTopRow = new CUILayout();
    owned.Add(m_pTopRow);
    m_pTopRow->SetMirrorable(true);
    m_pTopRow->AddCell(ButtonCell(m_pStart, LayoutAlignLeft));
    m_pTopRow->AddCell(ButtonCell(m_pStop, LayoutAlignLeft));
    m_pTopRow->AddCell(ButtonCell(m_pConfigure, LayoutAlignRight));

    m_pBottomRow = new CUILayout();
    owned.Add(m_pBottomRow);
    m_pBottomRow->SetMirrorable(true);
    m_pBottomRow->AddCell(ButtonCell(m_pClose, LayoutAlignRight));

    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pTopRow, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pBottomRow, LayoutAlignBottom, true, LayoutSizeFill, LayoutSizeNatural));
    // The only cell that fills in both directions, so the button rows keep their natural height
    // and the list takes the rest.
    pRoot->AddCell(CLayoutCell(m_pList, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill, ScaleX(kMinListWidth),
                               ScaleY(kMinListHeight)));
}

void CSyncProgressDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    // m_pTopRow stands for both rows, as BuildLayout makes them together; a call before that
    // returns without touching either.
    if (pRoot == nullptr || m_pTopRow == nullptr || m_hWnd == nullptr)
    {
        return;
    }
    // The spacing comes from the skin and is read again only on request; other passes keep the
    // values set earlier.
    if (bRefreshMetrics)
    {
        CSkin* pSkin = GetSkin();
        const int s = DialogSpacing(pSkin);
        pRoot->SetSpacing(s, DialogMargin(pSkin), false);
        m_pTopRow->SetSpacing(s, 0, false);
        m_pBottomRow->SetSpacing(s, 0, false);
    }
    FitDialogToRootLayout(this, !m_bLaidOut);
}

bool CSyncProgressDlg::CanClose(int nResult)
{
    // The base class is asked only when no run is going on; during a run the answer is false
    // whatever nResult is.
    return !m_bRunning && CBaseWnd::CanClose(nResult);
}

void CSyncProgressDlg::OnCancel()
{
    if (!m_bRunning)
    {
        CBaseWnd::OnCancel();
    }
}

CSButton* CSyncProgressDlg::GetButton(int nId) const
{
    switch (nId)
    {
    case kStartId:
        return m_pStart;
    case kStopId:
        return m_pStop;
    case kConfigureId:
        return m_pConfigure;
    case IDCANCEL:
        return m_pClose;
    default:
        return nullptr;
    }
}

void CSyncProgressDlg::Refill(const CRecordId* pSelectFolder)
{
    if (m_pList == nullptr || m_pList->GetSafeHwnd() == nullptr)
    {
        return;
    }
    // Without a loaded file the list gets a null root and ends up empty, and UpdateButtons then
    // disables Start.
    const bool bLoaded = m_pDataCenter != nullptr && m_pDataCenter->IsDataLoaded();
    m_pList->Fill(bLoaded ? m_pDataCenter->GetRootFolder() : nullptr, pSelectFolder);
    UpdateButtons();
}

// Stop is never enabled: a run cannot be broken off half way.
void CSyncProgressDlg::UpdateButtons()
{
    const bool bRows = m_pList != nullptr && m_pList->GetRowCount() > 0;
    EnableControl(m_pStart, bRows && !m_bRunning);
    EnableControl(m_pStop, false);
    // Configure and Close depend on the run flag alone, so both stay usable with an empty list.
    EnableControl(m_pConfigure, !m_bRunning);
    EnableControl(m_pClose, !m_bRunning);
}

void CSyncProgressDlg::ShowOutcome(const CRecordId& id, const CString& strText)
{
    m_pList->SetOutcome(id, strText);
    if (m_pList->GetSafeHwnd() != nullptr)
    {
        // Paints now, because the run holds the UI thread and a paint message could otherwise wait
        // until the relationship is finished.
        m_pList->UpdateWindow();
    }
}

CString CSyncProgressDlg::DescribeResult(const SyncRunResult& result) const
{
    switch (result.m_nOutcome)
    {
    case SyncRunResult::kDone:
    {
        // Zero and one have texts of their own without a tag. From two on the number is filled in,
        // so 7 changes put "7" in place of ^count.
        if (result.m_nChanges <= 1)
        {
            return DialogText(m_pLanguage,
                              result.m_nChanges == 1 ? L"SYNC_PROGRESS_DLG_DONE_ONE" : L"SYNC_PROGRESS_DLG_DONE_NONE");
        }
        CString strCount;
        strCount.Format(L"%d", result.m_nChanges);
        return FillTag(DialogText(m_pLanguage, L"SYNC_PROGRESS_DLG_DONE"), kCountTag, strCount);
    }
    case SyncRunResult::kSkipped:
        return FillTag(DialogText(m_pLanguage, L"SYNC_PROGRESS_DLG_SKIPPED"), kReasonTag, result.m_strReason);
    // Takes kFailed and also any outcome value without a case above.
    default:
        return FillTag(DialogText(m_pLanguage, L"SYNC_PROGRESS_DLG_FAILED"), kReasonTag, result.m_strReason);
    }
}

void CSyncProgressDlg::RunSyncRelationships()
{
    if (m_bRunning || m_pList == nullptr || m_pDataCenter == nullptr || !m_pDataCenter->IsDataLoaded())
    {
        return;
    }
    // The ids first: a password question during a run lets messages through.
    std::vector<CRecordId> ids;
    for (int nRow = 0; nRow < m_pList->GetRowCount(); ++nRow)
    {
        CRecordId id;
        m_pList->GetRowId(id, nRow);
        ids.push_back(id);
    }
    // Set before the first relationship starts, since messages handled during a run could
    // otherwise start a second one or close the window under this loop.
    m_bRunning = true;
    UpdateButtons();
    const CString strWaiting = DialogText(m_pLanguage, L"SYNC_PROGRESS_DLG_WAITING");
    for (const CRecordId& id : ids)
    {
        // Replaces the outcomes of an earlier run in all rows first, so that a row still to come
        // does not show an old result.
        m_pList->SetOutcome(id, strWaiting);
    }
    for (const CRecordId& id : ids)
    {
        if (id.IsZero())
        {
            continue;
        }
        ShowOutcome(id, DialogText(m_pLanguage, L"SYNC_PROGRESS_DLG_RUNNING"));
        SyncRunResult result;
        // Caught inside the loop, so that an exception becomes the outcome of this row only, the
        // remaining relationships still run and m_bRunning is cleared at the end.
        try
        {
            result = m_pfnRun(*m_pDataCenter, id, this);
        }
        catch (...)
        {
            LogPrintf(L"Error: General exception caught during the Synchronization.");
            result.m_nOutcome = SyncRunResult::kFailed;
            result.m_strReason = DialogText(m_pLanguage, L"SYNC_PROGRESS_DLG_UNEXPECTED_ERROR");
        }
        ShowOutcome(id, DescribeResult(result));
    }
    m_bRunning = false;
    UpdateButtons();
}

void CSyncProgressDlg::OnStart()
{
    RunSyncRelationships();
}

void CSyncProgressDlg::OnStop()
{
}

void CSyncProgressDlg::OnConfigure()
{
    // Tested here besides the disabled button, because the handler is public and can be called
    // without it.
    if (m_bRunning)
    {
        return;
    }
    try
    {
        CSyncConfigureDlg dialog(this, m_preselectedFolder, m_pLanguage, m_pDataCenter);
        dialog.DoModal(true);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in the sync configuration dialog");
    }
    // Also done after an exception, as the dialog may have changed relationships before it. Null
    // asks for no folder, so the current row is kept by id; the rows are made anew, so earlier
    // outcomes disappear.
    Refill(nullptr);
}
