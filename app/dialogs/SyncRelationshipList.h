#pragma once

#include "Shared/controls/SimpleTextList.h"
#include "Shared/core/RecordId.h"

class CFolderItem;
class CLanguage;

// The list of the synchronisation dialogs: one row per relationship of every
// synchronised folder of a file, row id = the relationship's own id. Columns:
// "-" for a relationship configured here, the folder's caption, the
// relationship's display name and, when asked for, the outcome of its last
// run. WM_GETTEXT answers the rows as text (columns separated by tabs, rows
// ended by CRLF), so that screen readers and driven runs can read them.
class CSyncRelationshipList : public CSimpleTextList
{
    DECLARE_DYNAMIC(CSyncRelationshipList)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kColumnMark = 0;
    static constexpr int kColumnFolder = 1;
    static constexpr int kColumnName = 2;
    static constexpr int kColumnOutcome = 3;

    CSyncRelationshipList() = default;
    ~CSyncRelationshipList() override = default;

    // A child of pParent; pszNameTitleKey is the language key of column 2's
    // title. With bOutcome a fourth column shows run outcomes.
    bool CreateList(CWnd* pParent, CLanguage* pLanguage, LPCWSTR pszNameTitleKey, bool bOutcome);

    // Refills from the root's synchronised folders (tree order; pRoot null:
    // empty). The current row stays by id; without one the list sorts by the
    // folder column. With pSelectFolder the last row of that folder becomes
    // current. Row 0 is current when nothing else is.
    void Fill(CFolderItem* pRoot, const CRecordId* pSelectFolder);
    // False when no row has the id or the list has no outcome column.
    bool SetOutcome(const CRecordId& relationshipId, const CString& strText);
    CString GetCellText(int nRow, int nColumn) const;
    // Every row: cells joined by tabs, each row ended by CRLF.
    CString GetRowsText() const;
    bool HasOutcomeColumn() const { return m_bOutcome; }

protected:
    LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);

private:
    bool m_bOutcome = false;
};
