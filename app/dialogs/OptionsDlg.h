#pragma once

class CLanguage;
class CWnd;

// The options dialog. For now it shows only its frame with OK and Cancel
// on the toolbar pages; the pages' content comes later.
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
    CLanguage* m_pLanguage;
    int m_nPage;
};
