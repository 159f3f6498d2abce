#pragma once

class CLanguage;
class CSToolBar;
class CToolbarCustomizeList;
class CToolbarPrefs;
class CWnd;

// The options dialog. For now it has the toolbar pages only: a list that
// edits a copy of the toolbar's button set, OK and Cancel. OK stores a
// changed set, applies it to the toolbar that opened the dialog, tells the
// other toolbars (events 6 and 7) and saves the preferences.
class COptionsDlg
{
public:
    static const int kPageMainToolbar = 3;
    static const int kPageEditorToolbar = 4;

    explicit COptionsDlg(CLanguage* pLanguage);
    ~COptionsDlg();

    // Runs the dialog modally over pParent's top-level window on page nPage
    // (1..10); IDOK or IDCANCEL.
    int Execute(CWnd* pParent, int nPage);
    int GetPage() const { return m_nPage; }

    COptionsDlg(const COptionsDlg&) = delete;
    COptionsDlg& operator=(const COptionsDlg&) = delete;

private:
    static void ApplyToolbarSet(const CToolbarCustomizeList& list, CToolbarPrefs* pSet, CSToolBar* pBar);

    CLanguage* m_pLanguage;
    int m_nPage;
};
