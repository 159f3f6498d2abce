#pragma once

#include "Shared/controls/SimpleTextList.h"
#include "Shared/core/AppEvents.h"
#include "app/model/DueAlarmArray.h"

class CAlarmReminderDlg;
class CLanguage;
class CSMenu;
class CTreeNode;

// The reminder window's list of due occurrences: column 0 the due time with
// the item's icons, column 1 the alarm's text. A row's id is the item id, its
// value the alarm number, its data the item (CTreeNode*) and its object a
// copy of the occurrence. Rows go with their item (application event 1).
class CAlarmReminderList : public CSimpleTextList, public CAppEventSink
{
    DECLARE_DYNAMIC(CAlarmReminderList)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kGoToId = 1000;

    // pOwner (may be null) gets its buttons updated when rows come and go.
    CAlarmReminderList(CAlarmReminderDlg* pOwner, CLanguage* pLanguage);
    ~CAlarmReminderList() override;

    // Creates the grid window under pParent, the go-to menu and the columns.
    bool Setup(CWnd* pParent);
    // False when the item or its alarm is gone: no row.
    bool AddAlarmRow(const DueAlarmEntry& entry);
    // A row whose item still exists with the entry's item id and alarm
    // number (the due time is not compared).
    bool IsAlarmListed(const DueAlarmEntry& entry) const;
    // The row's copy of its occurrence; false for a row out of range.
    bool GetRowAlarm(int nRow, DueAlarmEntry& entry) const;
    CTreeNode* GetRowItem(int nRow) const;
    CSMenu* GetGoToMenu() const { return m_pGoToMenu; }

    void OnGoTo();
    void DrawCell(int nColumn, int nRow, const RECT& rect, CDC* pDC) override;
    void OnRowActivated(CPoint point) override;
    void OnContextMenu(CPoint point) override;
    // At least the tree icon with the selection bar's margins.
    int GetRowHeight(int nRow) override;
    bool OnAppEvent(const CAppEvent& event) override;

private:
    void NotifyOwner();
    static CTreeNode* FindItem(const CRecordId& id);

    CAlarmReminderDlg* m_pOwner;
    CLanguage* m_pLanguage;
    CSMenu* m_pGoToMenu = nullptr; // owned through the grid's owned controls
};
