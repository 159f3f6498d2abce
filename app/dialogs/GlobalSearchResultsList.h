#pragma once

#include "Shared/controls/SimpleTextList.h"
#include "Shared/core/AppEvents.h"

class CGlobalSearchDlg;
class CLanguage;
class CProgressStatus;
class CSearchQuery;
class CSMenu;
class CTreeNode;

// The global search's results: one row per hit item in the order of the
// tree walk. Column 0 the caption with the parent's path after the item's
// icons, column 1 the first line of a note's hit snippet. A row's id is the
// item id, its data the item (CTreeNode*): rows go with their item
// (application event 1) and all go when the file closes (event 20). A
// changed caption or text, or another file, searches again.
class CGlobalSearchResultsList : public CSimpleTextList, public CAppEventSink
{
    DECLARE_DYNAMIC(CGlobalSearchResultsList)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kGoToId = 1000;

    explicit CGlobalSearchResultsList(CLanguage* pLanguage);
    ~CGlobalSearchResultsList() override;

    // Creates the grid window under pOwner, the go-to menu and the columns.
    bool Setup(CGlobalSearchDlg* pOwner);
    // Replaces the rows by the hits of one walk over the open file's tree.
    void Search(const CSearchQuery& query, CProgressStatus& progress);
    // While a search collects rows: shows the rows found so far.
    void FlushRows();
    // Selects the current row's item in the main window and closes the dialog.
    void GoToCurrent();
    // Shows only the listed items in the tree's filtered view, goes to the
    // current (else the first) one and closes the dialog; nothing without rows.
    void ApplyFilter();
    CTreeNode* GetRowItem(int nRow) const;
    CSMenu* GetGoToMenu() const { return m_pGoToMenu; }

    void DrawCell(int nColumn, int nRow, const RECT& rect, CDC* pDC) override;
    void OnRowActivated(CPoint point) override;
    void OnContextMenu(CPoint point) override;
    bool OnKeyDown(UINT nVirtKey, LPARAM lFlags) override;
    int GetRowHeight(int nRow) override;
    bool OnAppEvent(const CAppEvent& event) override;

protected:
    void OnGoToCommand();

private:
    void AddHitRow(CTreeNode* pNode, const CString& strSnippet);
    void OnItemDeleted(const CRecordId& id);
    void RemoveAllRows();
    void UpdateOwnerStatus();

    CGlobalSearchDlg* m_pOwner = nullptr;
    CLanguage* m_pLanguage;
    CSMenu* m_pGoToMenu = nullptr; // owned through the grid's owned controls
    bool m_bFirstHitShown = false;
    bool m_bCollecting = false; // inside Search's update pair
};
