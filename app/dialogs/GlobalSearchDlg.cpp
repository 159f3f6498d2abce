/*
 * Runs a search window that refills its result list when the query or an option changes. The
 * constructor builds the window, the controls and the layout in that order and then loads the
 * preferences. Later changes go to RequestSearch, which calls RunSearch at once or cancels the
 * running walk and leaves the restart to a timer. The walk pumps messages, so other handlers can
 * be entered while RunSearch is still on the stack. They only set flags and cancel m_progress;
 * RunSearch and the retry timer act on these once the walk has ended. Closing takes the same path.
 */
#include "app/dialogs/GlobalSearchDlg.h"
#include "app/dialogs/DialogControls.h"

#include "Shared/controls/CheckBox.h"
#include "Shared/controls/LayoutCell.h"
#include "Shared/controls/OnlineHelp.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SStatusBar.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/SearchQuery.h"
#include "Shared/editor/DefaultKeyTable.h"
#include "Shared/editor/dialogs/DialogText.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "app/core/Prefs.h"
#include "app/dialogs/GlobalSearchResultsList.h"
#include "app/model/SearchWorkers.h"

namespace
{
const wchar_t kClassName[] = L"GlobalSrchDlg";
const int kTitleIcon = 7;
const int kNoImage = -2;
const int kGoToImage = 9;
const int kFilterImage = 8;
const int kHelpImage = 0;
// ScaleX and ScaleY convert this and the list height to the screen's DPI: at 144 DPI, 250 by 150
// becomes 375 by 225.
const int kMinWidth = 250;      // at 96 DPI
const int kMinListHeight = 150; // at 96 DPI
const UINT kRetryMs = 50;
const UINT kStatusMs = 200;
const int kMaxDots = 8;
const int kResultPanePercent = 90;
const int kBusyPaneWidth = 30;
} // namespace

IMPLEMENT_DYNAMIC(CGlobalSearchDlg, CBaseWnd)

BEGIN_MESSAGE_MAP(CGlobalSearchDlg, CBaseWnd)
ON_COMMAND(CGlobalSearchDlg::kMatchCaseId, OnOption)
ON_COMMAND(CGlobalSearchDlg::kWholeWordsId, OnOption)
ON_COMMAND(CGlobalSearchDlg::kBooleanId, OnOption)
ON_COMMAND(CGlobalSearchDlg::kGoToId, OnGoTo)
ON_COMMAND(CGlobalSearchDlg::kFilterId, OnFilter)
ON_COMMAND(CGlobalSearchDlg::kHelpId, OnHelp)
ON_COMMAND(CGlobalSearchDlg::kCloseId, OnCloseButton)
ON_WM_TIMER()
ON_WM_SIZE()
ON_MESSAGE(UWM_EDITOR_MODIFIED, OnEditorModified)
ON_MESSAGE(UWM_SELECTION_CHANGED, OnSelectionChanged)
END_MESSAGE_MAP()

CGlobalSearchDlg::CGlobalSearchDlg(CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, true, true), m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    // If the window can't be made, the constructor returns before any control exists, which is why
    // many methods test m_pQuery, m_pList or m_pLeft for null. An exception is logged and not
    // passed on, so the caller gets an object built only as far as it came.
    SetSettingsName(kClassName);
    try
    {
        // The search's threads wait from now on: the first search starts
        // without them.
        CSearchWorkers::Shared();
        if (!CreateWindowNow())
        {
            return;
        }
        CreateControls();
        BuildLayout();
        RecalcLayout(true);
        // Set only after the first full layout, so size messages sent while the controls are being
        // made don't start a layout in OnSize.
        m_bLayoutReady = true;
        LoadPrefs();
        UpdateStatus();
        m_pQuery->SetFocus();
        // The window is normally still hidden here, so this only sets the retry timer; the search
        // starts from the first tick that finds the window visible.
        RequestSearch();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CGlobalSearchDlg::CGlobalSearchDlg");
    }
}

CGlobalSearchDlg::~CGlobalSearchDlg()
{
    // Tells a walk to stop before its window goes. The window is destroyed in this body because
    // the members and this class's overrides still exist here, and the messages sent by
    // DestroyWindow may need them.
    m_progress.Cancel();
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

// ---- window and controls ----

bool CGlobalSearchDlg::CreateWindowNow()
{
    CWnd::RegisterClass(kClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr, nullptr,
                        ::LoadCursorW(nullptr, IDC_ARROW));
    const DWORD dwStyle =
        WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // The always-on-top preference is read once, at creation. The window has no parent and carries
    // WS_EX_APPWINDOW, so it gets its own taskbar button. The 100 by 100 size is provisional:
    // RecalcLayout fits the window to its content.
    CPrefsBase* pPrefs = GetPrefs();
    const bool bTopmost = pPrefs != nullptr && pPrefs->m_bAlwaysOnTop;
    const DWORD dwExStyle = WS_EX_APPWINDOW | (bTopmost ? WS_EX_TOPMOST : 0);
    return CreateEx(dwExStyle, kClassName, DialogText(m_pLanguage, L"GLOBALSEARCHDLG_CAPTION"), dwStyle, 0, 0, 100, 100,
                    nullptr) != FALSE;
}

void CGlobalSearchDlg::OnInitFrame()
{
    // LoadIconW returns a shared icon, so it must not be destroyed here. Without the resource the
    // window goes on without this icon.
    if (HICON hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128)))
    {
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
    }
    CBaseWnd::OnInitFrame();
}

CSButton* CGlobalSearchDlg::CreateButton(LPCWSTR pszKey, int nImage, int nId)
{
    return AddDialogButton(this, DialogText(m_pLanguage, pszKey), nImage, nId);
}

CCheckBox* CGlobalSearchDlg::CreateOption(LPCWSTR pszKey, int nId)
{
    CCheckBox* pBox = new CCheckBox(CCheckBox::kCheck);
    // Registered before Create, so a box whose creation throws is already in the owned controls.
    GetOwnedControls().Add(pBox);
    pBox->Create(DialogText(m_pLanguage, pszKey), this, nId, false);
    return pBox;
}

void CGlobalSearchDlg::CreateControls()
{
    m_pClose = CreateButton(L"GLOBALSEARCHDLG_CLOSE_BTN", kNoImage, kCloseId);
    m_pGoTo = CreateButton(L"GLOBALSEARCHDLG_GOTO_BTN", kGoToImage, kGoToId);
    m_pFilter = CreateButton(L"GLOBALSEARCHDLG_FILTER_BTN", kFilterImage, kFilterId);
    m_pHelp = CreateButton(L"HELP_BUTTON", kHelpImage, kHelpId);

    m_pQuery = new CFxEdit(m_pLanguage);
    GetOwnedControls().Add(m_pQuery);
    m_pQuery->Create(this, FxEditModeSingleLine, true, true, false);
    m_pQuery->m_bTabsAllowed = false;

    m_pMatchCase = CreateOption(L"GLOBALSEARCHDLG_CASE_SENSITIVE", kMatchCaseId);
    m_pWholeWords = CreateOption(L"GLOBALSEARCHDLG_WHOLE_WORDS", kWholeWordsId);
    m_pBoolean = CreateOption(L"GLOBALSEARCHDLG_BOOLEAN", kBooleanId);

    m_pList = new CGlobalSearchResultsList(m_pLanguage);
    GetOwnedControls().Add(m_pList);
    m_pList->Setup(this);

    if (CSStatusBar* pBar = GetStatusBar())
    {
        pBar->AddPane(kResultPane, kResultPanePercent, true, 0);
    }
}

// Builds the nested layouts from the inside out, since an outer cell takes a pointer to the inner
// layout. The root holds the button column at the right and m_pLeft beside it; m_pLeft stacks the
// query, the options and the list. Only the list's cell fills in both directions, so it takes up
// spare height. The minimum sizes are scaled once here; RecalcLayout renews only spacings and
// margins.
void CGlobalSearchDlg::BuildLayout()
{
    COwnedControls& owned = GetOwnedControls();
    m_pButtons = new CUILayout();
    owned.Add(m_pButtons);
    auto addButton = [this](CSButton* pButton)
    { m_pButtons->AddCell(CLayoutCell(pButton, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural)); };
    addButton(m_pClose);
    // An empty cell divides the button groups: close, then go-to and filter, then help.
    m_pButtons->AddCell(CLayoutCell());
    addButton(m_pGoTo);
    addButton(m_pFilter);
    m_pButtons->AddCell(CLayoutCell());
    addButton(m_pHelp);

    m_pOptions = new CUILayout();
    owned.Add(m_pOptions);
    for (CCheckBox* pBox : {m_pMatchCase, m_pWholeWords, m_pBoolean})
    {
        m_pOptions->AddCell(CLayoutCell(pBox, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    }

    m_pLeft = new CUILayout();
    owned.Add(m_pLeft);
    m_pLeft->AddCell(
        CLayoutCell(m_pQuery, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural, ScaleX(kMinWidth)));
    m_pLeft->AddCell(CLayoutCell(m_pOptions, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    m_pLeft->AddCell(CLayoutCell(m_pList, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill, ScaleX(kMinWidth),
                                 ScaleY(kMinListHeight)));

    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pButtons, LayoutAlignRight, false, LayoutSizeNatural, LayoutSizeFill));
    pRoot->AddCell(CLayoutCell(m_pLeft, LayoutAlignLeft, false, LayoutSizeFill, LayoutSizeFill, ScaleX(kMinWidth),
                               ScaleY(kMinListHeight)));
}

void CGlobalSearchDlg::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    // m_pLeft is the last of the three inner layouts to be made, so when it is set m_pButtons and
    // m_pOptions are too.
    if (pRoot == nullptr || m_pLeft == nullptr || m_hWnd == nullptr)
    {
        return;
    }
    if (bRefreshMetrics)
    {
        CSkin* pSkin = GetSkin();
        const int s = DialogSpacing(pSkin);
        const int m = DialogMargin(pSkin);
        pRoot->SetSpacing(0, 0, false);
        m_pLeft->SetSpacingAndMargins(s, m, 0, m, m, false);
        m_pOptions->SetSpacing(s, 0, false);
        m_pButtons->SetSpacing(s, m, false);
    }
    const RECT area = GetClientArea();
    const SIZE available{area.right - area.left, area.bottom - area.top};
    FitToContent(pRoot->Measure(available), false, false, false);
    // The client area is read again because FitToContent may have resized the window since it was
    // measured.
    pRoot->Arrange(GetClientArea());
}

void CGlobalSearchDlg::OnSize(UINT nType, int cx, int cy)
{
    CBaseWnd::OnSize(nType, cx, cy);
    if (m_bLayoutReady && nType != SIZE_MINIMIZED)
    {
        RecalcLayout(false);
    }
}

void CGlobalSearchDlg::ShowModeless(CBaseWnd** ppOwnerPtr, bool bRestorePlacement)
{
    // A window closed before still has this flag set, and while it is set neither RequestSearch
    // nor RunSearch starts anything. It must be cleared before the window is used again.
    m_bClosing = false;
    CBaseWnd::ShowModeless(ppOwnerPtr, bRestorePlacement);
    if (CPrefs* pPrefs = GetAppPrefs())
    {
        m_pQuery->SetHistory(pPrefs->m_globalSrchOld);
    }
    m_pQuery->SetModified(0);
}

// Gives null for an unknown id, which IsChecked turns into false.
CCheckBox* CGlobalSearchDlg::GetOption(int nId) const
{
    switch (nId)
    {
    case kMatchCaseId:
        return m_pMatchCase;
    case kWholeWordsId:
        return m_pWholeWords;
    case kBooleanId:
        return m_pBoolean;
    default:
        return nullptr;
    }
}

CSButton* CGlobalSearchDlg::GetButton(int nId) const
{
    switch (nId)
    {
    case kCloseId:
        return m_pClose;
    case kGoToId:
        return m_pGoTo;
    case kFilterId:
        return m_pFilter;
    case kHelpId:
        return m_pHelp;
    default:
        return nullptr;
    }
}

bool CGlobalSearchDlg::IsChecked(int nId) const
{
    const CCheckBox* pBox = GetOption(nId);
    return pBox != nullptr && pBox->m_bChecked;
}

// ---- preferences ----

void CGlobalSearchDlg::LoadPrefs()
{
    // Without preferences the query is empty and all options are off. The text is selected so that
    // typing replaces it, and the modified mark is cleared so that loaded text doesn't count as an
    // edit.
    CPrefs* pPrefs = GetAppPrefs();
    m_pQuery->SetText(pPrefs != nullptr ? pPrefs->m_strGlobalSrchText : CString(), true);
    m_pQuery->SelectAll();
    m_pQuery->SetModified(0);
    m_pMatchCase->SetCheck(pPrefs != nullptr && pPrefs->m_bGlobalSrchMatchCase);
    m_pWholeWords->SetCheck(pPrefs != nullptr && pPrefs->m_bGlobalSrchWholeWords);
    m_pBoolean->SetCheck(pPrefs != nullptr && pPrefs->m_bGlobalSrchBool);
}

void CGlobalSearchDlg::SavePrefs()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs == nullptr || m_pQuery == nullptr)
    {
        return;
    }
    CString strQuery;
    m_pQuery->GetText(strQuery);
    pPrefs->m_strGlobalSrchText = strQuery;
    pPrefs->m_bGlobalSrchMatchCase = IsChecked(kMatchCaseId);
    pPrefs->m_bGlobalSrchWholeWords = IsChecked(kWholeWordsId);
    pPrefs->m_bGlobalSrchBool = IsChecked(kBooleanId);
    // The find dialog takes over the term derived from this query and the match-case setting, so a
    // later find in the text starts from what was searched here. The whole-words and boolean
    // options only shape the term and are not passed on themselves.
    pPrefs->m_strFindReplDlgFindLine = GetSearchHighlightTerm(strQuery, pPrefs->m_bGlobalSrchMatchCase,
                                                              pPrefs->m_bGlobalSrchWholeWords, pPrefs->m_bGlobalSrchBool);
    pPrefs->m_bFindReplDlgMatchCase = pPrefs->m_bGlobalSrchMatchCase;
    m_pQuery->PushHistory(pPrefs->m_globalSrchOld);
}

void CGlobalSearchDlg::SetQueryText(const CString& strText)
{
    if (m_pQuery == nullptr)
    {
        return;
    }
    m_pQuery->SetText(strText, true);
    m_pQuery->SelectAll();
    m_pQuery->SetModified(0);
    // Asked for explicitly, so the search doesn't depend on the editor reporting a text set by
    // code.
    RequestSearch();
}

// ---- searching ----

void CGlobalSearchDlg::RequestSearch()
{
    // Searches at once when the window is visible and idle. In all other cases the request is
    // passed to RequestSearchLater, which drops it if the window is closing.
    if (!m_bClosing && !m_progress.IsRunning() && m_hWnd != nullptr && IsWindowVisible())
    {
        RunSearch();
        return;
    }
    RequestSearchLater();
}

// Never starts a search itself, so it can be called from inside a walk. For example, a letter
// typed during a walk cancels it and sets the timer; ticks are ignored until RunSearch has
// finished the walk, and the next tick searches with the new text.
void CGlobalSearchDlg::RequestSearchLater()
{
    if (m_bClosing || m_hWnd == nullptr)
    {
        return;
    }
    if (m_progress.IsRunning())
    {
        m_progress.Cancel();
    }
    m_bSearchPending = true;
    // Setting a timer with the same id replaces the old one, so repeated requests restart the 50
    // ms wait and lead to one search, not several.
    m_nRetryTimer = SetTimer(kRetryTimer, kRetryMs);
}

void CGlobalSearchDlg::CancelSearch()
{
    if (m_progress.IsRunning())
    {
        m_progress.Cancel();
    }
}

void CGlobalSearchDlg::RunSearch()
{
    // The running test keeps a handler called by the message pump from starting a second walk
    // inside the first.
    if (m_pQuery == nullptr || m_pList == nullptr || m_progress.IsRunning() || m_bClosing)
    {
        return;
    }
    m_bSearchPending = false;
    CString strText;
    m_pQuery->GetText(strText);
    const CSearchQuery query(strText, IsChecked(kMatchCaseId), IsChecked(kWholeWordsId), IsChecked(kBooleanId));
    // The walk pumps messages; closing waits for its end, but the window may
    // still be destroyed from outside meanwhile.
    const HWND hWnd = m_hWnd;
    m_nDots = 0;
    m_nStatusTimer = SetTimer(kStatusTimer, kStatusMs);
    m_pList->Search(query, m_progress);
    // Tested through the local handle because the object itself may be gone with its window; no
    // member may be touched before this check.
    if (!::IsWindow(hWnd))
    {
        return;
    }
    KillTimer(kStatusTimer);
    m_nStatusTimer = 0;
    // Read before Finish, which ends the run that this state belongs to.
    const bool bCancelled = m_progress.IsCancelled();
    // Must come before OnOK: while m_progress still counts as running, OnOK would only cancel
    // again and return, and the window would stay open.
    m_progress.Finish();
    if (m_bClosing)
    {
        OnOK();
        return;
    }
    // A walk ended by a change of the tree lists only part: search again.
    if (bCancelled)
    {
        // The run is finished by now, so this cancels nothing and just sets the retry timer.
        RequestSearchLater();
    }
    UpdateStatus();
    // After a cancelled walk the filter request stays set and waits for the next complete one, so
    // that partial results are not applied.
    if (m_bFilterPending && !bCancelled)
    {
        OnFilter();
    }
}

void CGlobalSearchDlg::OnRetryTimer()
{
    // The timer is left running here, so the next tick tries again after the walk has ended.
    if (m_progress.IsRunning())
    {
        return;
    }
    KillTimer(kRetryTimer);
    m_nRetryTimer = 0;
    if (m_hWnd != nullptr && IsWindowVisible() && m_bSearchPending && !m_bClosing)
    {
        RunSearch();
    }
}

void CGlobalSearchDlg::OnTimer(UINT_PTR nIDEvent)
{
    try
    {
        if (nIDEvent == kRetryTimer)
        {
            OnRetryTimer();
        }
        else if (nIDEvent == kStatusTimer)
        {
            // Counts 0 to 8 and starts over: nine states of 200 ms, so the row of dots repeats
            // every 1.8 seconds.
            m_nDots = m_nDots >= kMaxDots ? 0 : m_nDots + 1;
            m_pList->FlushRows();
            UpdateStatus();
        }
        else
        {
            CBaseWnd::OnTimer(nIDEvent);
        }
    }
    catch (...)
    {
    }
}

// ---- status ----

void CGlobalSearchDlg::UpdateStatus()
{
    if (m_pList == nullptr || m_pList->GetSafeHwnd() == nullptr)
    {
        return;
    }
    const int nRows = m_pList->GetRowCount();
    // The current row may lie outside the list, for instance when there are no rows, and then
    // there is nothing to go to.
    const bool bCurrent = m_pList->GetCurRow() >= 0 && m_pList->GetCurRow() < nRows;
    m_pGoTo->EnableWindow(bCurrent ? TRUE : FALSE);
    m_pFilter->EnableWindow(nRows > 0 ? TRUE : FALSE);
    // Enter applies the filter as soon as there are rows and closes the window when there are
    // none.
    SetDefaultButton(nRows > 0 ? m_pFilter : m_pClose);
    CSStatusBar* pBar = GetStatusBar();
    if (pBar == nullptr)
    {
        return;
    }
    CString strText;
    if (m_progress.IsRunning())
    {
        // The busy pane exists only during a walk: it is added by the first update that finds one
        // running and removed by the first update after it.
        if (pBar->FindPane(kBusyPane) == nullptr)
        {
            pBar->AddPane(kBusyPane, ScaleX(kBusyPaneWidth), false, 0);
        }
        SetPaneText(kBusyPane, CString(L'.', m_nDots));
        strText = DialogText(m_pLanguage, L"GLOBALSEARCHDLG_STATUS_SEARCHING");
    }
    else
    {
        if (pBar->FindPane(kBusyPane) != nullptr)
        {
            pBar->RemovePane(kBusyPane);
        }
        strText = DialogText(m_pLanguage, L"GLOBALSEARCHDLG_STATUS_RESULT");
    }
    CString strCount;
    strCount.Format(L"%d", nRows);
    // The language text carries ^n as the place of the count: with 12 rows, "^n" becomes "12".
    // During a walk this is the number of rows so far.
    strText.Replace(L"^n", strCount);
    SetPaneText(kResultPane, strText);
}

void CGlobalSearchDlg::SetPaneText(UINT64 nPane, const CString& strText)
{
    CSStatusBar* pBar = GetStatusBar();
    StatusPane* pPane = pBar != nullptr ? pBar->FindPane(nPane) : nullptr;
    // Repaints only when SetText reports true, which spares the bar needless painting on the 200
    // ms ticks. A missing bar or pane is ignored.
    if (pPane != nullptr && pPane->SetText(strText, CString()))
    {
        pBar->Invalidate(false);
    }
}

CString CGlobalSearchDlg::GetStatusText() const
{
    CSStatusBar* pBar = GetStatusBar();
    StatusPane* pPane = pBar != nullptr ? pBar->FindPane(kResultPane) : nullptr;
    return pPane != nullptr ? pPane->GetShownText() : CString();
}

// ---- commands and keys ----

void CGlobalSearchDlg::OnOption()
{
    // One handler serves all three boxes, since RunSearch reads their states itself.
    RequestSearch();
}

LRESULT CGlobalSearchDlg::OnEditorModified(WPARAM, LPARAM)
{
    RequestSearch();
    return 0;
}

LRESULT CGlobalSearchDlg::OnSelectionChanged(WPARAM, LPARAM)
{
    UpdateStatus();
    return 0;
}

void CGlobalSearchDlg::OnGoTo()
{
    if (m_pList != nullptr)
    {
        m_pList->GoToCurrent();
    }
}

// Pressed during a walk, the button only leaves a note; RunSearch calls here again once a walk has
// run to its end.
void CGlobalSearchDlg::OnFilter()
{
    if (m_progress.IsRunning())
    {
        // The rows are not all there yet (the list may even be empty).
        m_bFilterPending = true;
        return;
    }
    m_bFilterPending = false;
    if (m_pList != nullptr)
    {
        m_pList->ApplyFilter();
    }
}

void CGlobalSearchDlg::OnHelp()
{
    OpenOnlineHelp(L"global-search");
}

void CGlobalSearchDlg::OnCloseButton()
{
    OnOK();
}

// Makes the keys assigned to find and find-next in the application's key table act as the go-to
// button. Other keys return false and are left to the caller.
bool CGlobalSearchDlg::OnDialogKey(UINT nKey, LPARAM)
{
    try
    {
        CAppConnector* pConnector = GetAppConnector();
        if (pConnector == nullptr)
        {
            LogPrintf(L"Soft assertion: Connector pointer is null [GS] (GlobalSearchDlg)");
            return false;
        }
        // GetKeyState is negative while a key is held; each modifier becomes 1 or 0, and the two
        // Windows keys are joined with OR so that both together still give 1.
        auto down = [](int nKey) { return ::GetKeyState(nKey) < 0 ? 1 : 0; };
        const int nAction = pConnector->TranslateKey(nKey, down(VK_CONTROL), down(VK_SHIFT), down(VK_MENU),
                                                     down(VK_LWIN) | down(VK_RWIN));
        if (nAction != EditorAction_Find && nAction != EditorAction_FindNext)
        {
            return false;
        }
        if (m_pGoTo != nullptr && m_pGoTo->IsWindowEnabled())
        {
            OnGoTo();
        }
        // The key counts as handled even when the go-to button is disabled and nothing happens.
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// ---- closing ----

void CGlobalSearchDlg::OnOK()
{
    // Set before the running test, because RunSearch looks at this flag after the walk to decide
    // whether to close.
    m_bClosing = true;
    if (m_progress.IsRunning())
    {
        // The end of the running walk calls here again.
        m_progress.Cancel();
        return;
    }
    FinishClosing();
}

void CGlobalSearchDlg::FinishClosing()
{
    if (m_nRetryTimer != 0)
    {
        KillTimer(kRetryTimer);
        m_nRetryTimer = 0;
    }
    // Saved while the query editor still exists, as its text and history are read from it. The
    // base class's OnCancel is named explicitly: this class's own leads back to OnOK and here,
    // without end.
    SavePrefs();
    CBaseWnd::OnCancel();
}

void CGlobalSearchDlg::OnCancel()
{
    OnOK();
}

void CGlobalSearchDlg::OnClose()
{
    if (!m_progress.IsRunning())
    {
        OnOK();
        return;
    }
    m_bClosing = true;
    m_progress.Cancel();
}

// A refusal during a walk is only a delay: the flag stays set, and RunSearch closes the window
// through OnOK when the cancelled walk returns.
bool CGlobalSearchDlg::CanClose(int)
{
    m_bClosing = true;
    if (!m_progress.IsRunning())
    {
        return true;
    }
    m_progress.Cancel();
    return false;
}
