#pragma once

#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/ProgressStatus.h"

class CCheckBox;
class CFxEdit;
class CGlobalSearchResultsList;
class CLanguage;
class CSButton;
class CUILayout;

// The modeless, resizable search over the whole open file: captions, alarm
// descriptions and note texts. Every edit of the query line or option click
// requests a search; a running one is cancelled and the new one follows
// through the retry timer once the walk has returned. The walk runs on the UI
// thread and pumps messages; closing waits for it to return. The window
// deletes itself when closed (the owner's pointer is cleared).
class CGlobalSearchDlg : public CBaseWnd
{
    DECLARE_DYNAMIC(CGlobalSearchDlg)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kMatchCaseId = 40000;
    static constexpr int kWholeWordsId = 40001;
    static constexpr int kBooleanId = 40002;
    static constexpr int kCloseId = 40003;
    static constexpr int kGoToId = 40004;
    static constexpr int kFilterId = 40005;
    static constexpr int kHelpId = 9;
    static constexpr UINT_PTR kRetryTimer = 3400;
    static constexpr UINT_PTR kStatusTimer = 3403;
    static constexpr UINT64 kResultPane = 1;
    static constexpr UINT64 kBusyPane = 2;
    static constexpr int kHistoryLimit = 25;

    // Builds the hidden window and its controls from the preferences; the
    // last query is searched once the owner shows the window.
    explicit CGlobalSearchDlg(CLanguage* pLanguage);
    ~CGlobalSearchDlg() override;

    // Puts the text in the query line (all selected, unmodified) and
    // requests a search.
    void SetQueryText(const CString& strText);
    // At once when idle and shown; else cancels a running walk and retries
    // through the timer. Nothing while closing.
    void RequestSearch();
    // Always through the retry timer (for requests that arrive inside other
    // operations, such as item events).
    void RequestSearchLater();
    void RunSearch();
    void CancelSearch();
    // Buttons, the default button and the status panes from the rows.
    void UpdateStatus();
    // The query, the options, the editor's find text and the history.
    void SavePrefs();

    bool IsSearchRunning() const { return m_progress.IsRunning(); }
    bool IsSearchPending() const { return m_bSearchPending; }
    bool IsClosing() const { return m_bClosing; }
    CFxEdit* GetQueryLine() const { return m_pQuery; }
    CCheckBox* GetOption(int nId) const;
    CSButton* GetButton(int nId) const;
    CGlobalSearchResultsList* GetList() const { return m_pList; }
    // The result pane's text.
    CString GetStatusText() const;

    void ShowModeless(CBaseWnd** ppOwnerPtr, bool bRestorePlacement) override;
    void RecalcLayout(bool bRefreshMetrics) override;
    bool CanClose(int nResult) override;
    void OnClose() override;
    bool OnDialogKey(UINT nKey, LPARAM keyData) override;
    void OnOK() override;
    void OnCancel() override;
    void OnInitFrame() override;

protected:
    void OnOption();
    void OnGoTo();
    void OnFilter();
    void OnHelp();
    void OnCloseButton();
    void OnTimer(UINT_PTR nIDEvent);
    void OnSize(UINT nType, int cx, int cy);
    LRESULT OnEditorModified(WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectionChanged(WPARAM wParam, LPARAM lParam);

private:
    bool CreateWindowNow();
    void CreateControls();
    CSButton* CreateButton(LPCWSTR pszKey, int nImage, int nId);
    CCheckBox* CreateOption(LPCWSTR pszKey, int nId);
    void BuildLayout();
    void LoadPrefs();
    void OnRetryTimer();
    void SetPaneText(UINT64 nPane, const CString& strText);
    bool IsChecked(int nId) const;
    // Ends the window through the base cancel operation after saving.
    void FinishClosing();

    CLanguage* m_pLanguage;
    CProgressStatus m_progress;
    bool m_bSearchPending = true;
    bool m_bClosing = false;
    bool m_bFilterPending = false; // Filter pressed while a search ran: applied to its whole result
    bool m_bLayoutReady = false;
    int m_nDots = 0;
    UINT_PTR m_nRetryTimer = 0;
    UINT_PTR m_nStatusTimer = 0;

    CSButton* m_pClose = nullptr;
    CSButton* m_pGoTo = nullptr;
    CSButton* m_pFilter = nullptr;
    CSButton* m_pHelp = nullptr;
    CFxEdit* m_pQuery = nullptr;
    CCheckBox* m_pMatchCase = nullptr;
    CCheckBox* m_pWholeWords = nullptr;
    CCheckBox* m_pBoolean = nullptr;
    CGlobalSearchResultsList* m_pList = nullptr;
    CUILayout* m_pLeft = nullptr;
    CUILayout* m_pOptions = nullptr;
    CUILayout* m_pButtons = nullptr;
};
