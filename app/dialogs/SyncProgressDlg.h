#pragma once

#include "Shared/controls/BaseWnd.h"
#include "Shared/core/RecordId.h"
#include "Shared/framework/CString.h"

class CDataCenter;
class CLanguage;
class CSButton;
class CSyncRelationshipList;
class CUILayout;
struct SyncRunResult;

// Lists every sync relationship of the open data file and runs them all with
// Start, on the UI thread, one after another in list order. Each row shows
// the outcome of its relationship: done with the number of changes, skipped
// or failed with the reason. Configure opens the relationship list dialog.
class CSyncProgressDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CSyncProgressDlg)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kStartId = 20000;
    static constexpr int kStopId = 20001;
    static constexpr int kConfigureId = 20002;

    // Runs one relationship of the local data center; tests replace it.
    using RunFunction = SyncRunResult (*)(CDataCenter& local, const CRecordId& relationshipId, CWnd* pParent);

    // pLanguage null: the loaded language; pDataCenter null: the global data
    // center. The preselected folder goes on to the configuration dialog.
    CSyncProgressDlg(CLanguage* pLanguage, const CRecordId& preselectedFolder, CDataCenter* pDataCenter = nullptr);
    ~CSyncProgressDlg() override;

    // Builds the window (pParent null: with its own taskbar button), fills
    // the list (the last row of pSelectFolder current) and runs it modally;
    // the end code.
    int Execute(CWnd* pParent, const CRecordId* pSelectFolder);
    // Builds and fills without running (tests and the gallery).
    bool Build(CWnd* pParent, const CRecordId* pSelectFolder);

    void RecalcLayout(bool bRefreshMetrics) override;
    // Not while a run goes on (a password question may let a close through).
    bool CanClose(int nResult) override;
    void OnCancel() override;

    // Refills the list from the open file; Start follows the row count.
    void Refill(const CRecordId* pSelectFolder);
    // Runs every listed relationship in list order, each row showing its
    // outcome; nothing while a run is going on.
    void RunSyncRelationships();
    // The row text of a run's result.
    CString DescribeResult(const SyncRunResult& result) const;

    // Commands (public for tests).
    void OnStart();
    void OnStop();
    void OnConfigure();

    void SetRunFunction(RunFunction pfnRun) { m_pfnRun = pfnRun; }
    bool IsRunning() const { return m_bRunning; }
    CSyncRelationshipList* GetList() const { return m_pList; }
    CSButton* GetButton(int nId) const;

private:
    void CreateControls();
    void BuildLayout();
    void UpdateButtons();
    void ShowOutcome(const CRecordId& id, const CString& strText);

    CLanguage* m_pLanguage;
    CDataCenter* m_pDataCenter;
    CRecordId m_preselectedFolder;
    RunFunction m_pfnRun;
    bool m_bRunning = false;
    bool m_bLaidOut = false;

    CSButton* m_pStart = nullptr;
    CSButton* m_pStop = nullptr;
    CSButton* m_pConfigure = nullptr;
    CSButton* m_pClose = nullptr;
    CSyncRelationshipList* m_pList = nullptr;
    CUILayout* m_pTopRow = nullptr;
    CUILayout* m_pBottomRow = nullptr;
};
