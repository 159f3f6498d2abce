#pragma once

#include "Shared/controls/BaseWnd.h"
#include "Shared/core/RecordId.h"

class CDataCenter;
class CLanguage;
class CSButton;
class CSyncRelationshipList;
class CUILayout;

// Lists every sync relationship of the open data file and adds, edits and
// deletes them (the one-relationship dialog does the editing). The
// constructor builds the window; the caller runs it with DoModal and
// deletes it afterwards.
class CSyncConfigureDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CSyncConfigureDlg)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kAddId = 20000;
    static constexpr int kEditId = 20001;
    static constexpr int kDeleteId = 20002;

    // pParent null: the window gets its own taskbar button. A non-zero
    // preselected folder is offered when adding. pLanguage null: the loaded
    // language; pDataCenter null: the global data center.
    CSyncConfigureDlg(CWnd* pParent, const CRecordId& preselectedFolder, CLanguage* pLanguage,
                      CDataCenter* pDataCenter = nullptr);
    ~CSyncConfigureDlg() override;

    void RecalcLayout(bool bRefreshMetrics) override;
    // Enter on a row of the list edits it.
    bool OnDialogKey(UINT nKey, LPARAM keyData) override;

    // Refills the list from the open file and updates the buttons.
    void Refill();

    // Commands (public for tests).
    void OnAdd();
    void OnEdit();
    void OnDelete();

    CSyncRelationshipList* GetList() const { return m_pList; }
    CSButton* GetButton(int nId) const;

protected:
    LRESULT OnItemActivated(WPARAM wParam, LPARAM lParam);

private:
    void CreateControls();
    void BuildLayout();
    void UpdateButtons();
    // The dialog's result 1 refills the list.
    void RunFolderDialog(const CRecordId* pRelationshipId);

    CLanguage* m_pLanguage;
    CDataCenter* m_pDataCenter;
    CRecordId m_preselectedFolder;
    bool m_bLaidOut = false;

    CSButton* m_pAdd = nullptr;
    CSButton* m_pEdit = nullptr;
    CSButton* m_pDelete = nullptr;
    CSButton* m_pClose = nullptr;
    CSyncRelationshipList* m_pList = nullptr;
    CUILayout* m_pButtonRow = nullptr;
};
