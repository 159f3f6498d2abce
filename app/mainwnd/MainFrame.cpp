// The main window: construction, children, layout, title, placement and
// the accessors other parts of the program reach it through.
#include "MainFrame.h"

#include "app/mainwnd/FolderViewList.h"
#include "app/mainwnd/NotesTreeCtl.h"

#include "Shared/controls/MenuBar.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SStatusBar.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/controls/SplitterCtl.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/TrayIcon.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/Clock.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/core/PrefsLocation.h"
#include "Shared/editor/controller/NoteUndoCache.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/editor/win32/FxTreeRenameEdit.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"
#include "app/core/Prefs.h"
#include "app/dialogs/AlarmReminderDlg.h"
#include "app/integration/CheckForUpdatesThread.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"

#include <algorithm>

// Builds the program's main window and keeps its geometry, title and global access point in step
// with preferences and the open data file. The constructor makes the bare frame first, then its
// children, then the nested layouts that hold them, and only then restores the placement, shows
// the window and starts the timers. Each later step dereferences pointers set by an earlier one,
// so the order is fixed. The width of the tree travels as a percentage of the client width:
// preferences to splitter to left column on every layout, and back when the splitter's position is
// stored. Children belong to the owned-controls list, while the on-demand windows, tray objects
// and undo cache are deleted by hand in the destructor.
IMPLEMENT_DYNAMIC(CMainFrame, CBaseWnd)

const wchar_t CMainFrame::kWindowClassName[] = L"Quillmarsh Organizer Main Window #QZ#";

namespace
{
// Not an owner: CreateFrameWindow sets it and the destructor clears it. The free functions at the
// end of the file depend on it being null outside that span.
CMainFrame* g_pMainFrame = nullptr;

const int kTitleIcon = 5;
const UINT kAppIconResource = 128;
const UINT kPromoImageResource = 132;
// Must stay equal to IDM_TOOLS_REMINDERS in the command table header, because the reminders pane
// carries this id as its command.
const UINT kStatusRemindersCommand = 2702;
const int kMinContentWidth = 400;
const int kMinContentHeight = 300;
// This width and the editor margin go through ScaleX before use; the minimum content width and
// height are passed on unscaled.
const int kMinSideWidth = 100;
const int kEditorMargin = 7;
const wchar_t kProductName[] = L"Quillmarsh Organizer";
const wchar_t kPlacementName[] = L"Main App Window";
// Percent of the client width, not pixels: 1000 pixels give a tree of 236.
const double kDefaultTreeWidth = 23.608;

// Stored tree width in percent of the client width.
double StoredTreeWidth()
{
    CPrefs* pPrefs = GetAppPrefs();
    double dWidth = pPrefs != nullptr ? pPrefs->m_dMainWndTreeWidth : kDefaultTreeWidth;
    // Anything outside 3 to 97 falls back to the default instead of being clamped, so a damaged
    // value such as 0 or 250 gives 23.608. StoreSplitterPosition clamps to the same limits; change
    // both together, or a stored width could be rejected on the next layout.
    return dWidth >= 3.0 && dWidth <= 97.0 ? dWidth : kDefaultTreeWidth;
}

// The program's first start ("FirstStartDateTime"); 0 without preferences.
double FirstStartDate()
{
    CPrefs* pPrefs = GetAppPrefs();
    return pPrefs != nullptr ? pPrefs->m_dFirstStartDateTime : 0;
}

// Takes a pointer to member so that one null check serves every boolean preference; bDefault is
// the answer while no preferences object exists.
bool PrefFlag(bool CPrefsBase::*pMember, bool bDefault)
{
    CPrefsBase* pPrefs = GetPrefs();
    return pPrefs != nullptr ? pPrefs->*pMember : bDefault;
}
} // namespace

// Handlers are spread over several source files, but messages are routed only through this map.
// WM_COMMAND has no entry because OnCommand is a virtual override.
BEGIN_MESSAGE_MAP(CMainFrame, CBaseWnd)
// ---- frame ----
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_DESTROY()
ON_MESSAGE(WM_COPYDATA, OnCopyDataMessage)
ON_MESSAGE(UWM_FORMATBAR_ACTION, OnFormatBarAction)
ON_MESSAGE(UWM_MENUBAR_SUBMENU, OnMenuBarSubmenuMessage)
ON_MESSAGE(UWM_ICON_CHOSEN, OnIconChosen)
ON_MESSAGE(UWM_SCAN_IMAGE, OnScanImage)
ON_MESSAGE(UWM_SELECTION_CHANGED, OnSelectionChangedMessage)
ON_MESSAGE(UWM_TREE_CLICKED, OnTreeClicked)
ON_MESSAGE(UWM_SPLITTER_MOVED, OnSplitterMoved)
ON_MESSAGE(UWM_CHILD_FOCUS, OnChildFocus)
ON_MESSAGE(UWM_EDIT_KILLFOCUS, OnEditKillFocus)
ON_MESSAGE(UWM_FOCUS_TREE, OnFocusTree)
ON_MESSAGE(UWM_EDITOR_MODIFIED, OnEditorModified)
ON_MESSAGE(UWM_EDITOR_STRUCTURE, OnEditorStructure)
ON_MESSAGE(UWM_EDITOR_CARET_MOVED, OnEditorCaretMoved)
ON_MESSAGE(UWM_TREE_FILTER_CHANGED, OnTreeFilterChanged)
// ---- tray ----
ON_MESSAGE(UWM_TRAY_NOTIFY, OnTrayNotify)
ON_MESSAGE(UWM_TRAY_MENU, OnTrayMenu)
// ---- commands (WM_COMMAND reaches OnCommand) ----
// ---- timers ----
ON_WM_TIMER()
ON_MESSAGE(UWM_DELAYED_START, OnDelayedStart)
// ---- update check ----
ON_MESSAGE(UWM_UPDATE_CHECK_DONE, OnUpdateCheckDone)
// ---- end ----
END_MESSAGE_MAP()

CMainFrame::CMainFrame(bool bStartedByAutostart, CLanguage* pLanguage)
    : CBaseWnd(kTitleIcon, true, true), m_pMainToolBar(nullptr), m_pMenuBar(nullptr), m_pToolsMenu(nullptr),
      m_pViewMenu(nullptr), m_pRowLayout(nullptr), m_pLeftColumn(nullptr), m_pRightColumn(nullptr),
      m_pLanguage(pLanguage != nullptr ? pLanguage : ::GetLanguage()), m_pTree(nullptr), m_pPromoImage(nullptr),
      m_pSplitter(nullptr), m_pEditor(nullptr), m_pUndoCache(nullptr), m_pFolderView(nullptr), m_nActivePane(PaneTree),
      m_pCurrentItem(nullptr), m_hAppIcon(nullptr), m_pSearchWnd(nullptr), m_pReminderWnd(nullptr),
      m_pTrayMenu(nullptr), m_pTrayIcon(nullptr), m_bStartedByAutostart(bStartedByAutostart), m_bHiddenToTray(false),
      m_bConstructed(false), m_bDelayedStartPosted(false), m_bExiting(false), m_nAutosaveTimer(0), m_nBackupTimer(0),
      m_nDelayedStartTimer(0), m_nRemindersTimer(0), m_nStatusTimer(0), m_bBackupFailureReported(false),
      m_bReselecting(false)
{
    // Stays outside the try block: without a window handle nothing below can work, and this call
    // ends the process itself when creation fails.
    CreateFrameWindow();
    try
    {
        CreateToolBarAndStatusBar();
        m_pUndoCache = new CNoteUndoCache();
        // The editor comes before the tree and folder view because CreateTreeAndFolderView hands
        // it to the folder view.
        CreateEditor();
        CreateScanner();
        BuildMenuBar(false);
        // The three layouts must exist before CreateTreeAndFolderView, which passes the right
        // column to the folder view's constructor. The left and right columns are later nested in
        // the row layout.
        m_pRowLayout = new CUILayout(false);
        GetOwnedControls().Add(m_pRowLayout);
        m_pLeftColumn = new CUILayout(false);
        GetOwnedControls().Add(m_pLeftColumn);
        m_pRightColumn = new CUILayout(true);
        GetOwnedControls().Add(m_pRightColumn);
        CreateTreeAndFolderView();
        CreateSplitterAndPromo();
        AddLayoutCells();
        SubscribeEvents();
        RegisterOptionsActions();
        // Needs the complete layout: changing the placement sends size messages, which run
        // RecalcLayout on these children.
        RestorePlacement();
        m_bSavePlacement = true;
        RecalcLayout(true);
        FitToContent(SIZE{kMinContentWidth, kMinContentHeight}, false, false, false);
        UpdateTitle();
        ShowWindow(m_bStartedByAutostart ? SW_SHOWMINNOACTIVE : SW_SHOW);
        if (!m_bStartedByAutostart)
        {
            PlayUISound(L"AppStart", 0, kSoundInterval);
        }
        StartTimers();
        RefreshAll();
        // Set last, so IsConstructed tells a finished window from one whose construction was cut
        // short by an exception.
        m_bConstructed = true;
    }
    catch (...)
    {
        // The exception is swallowed, so the object survives half built and its destructor still
        // runs. Every pointer was set to null in the initialiser list, which is what lets that
        // destructor cope with members never created.
        LogPrintf(L"Error: Exception caught while constructing the main window");
    }
}

// The windows created on demand go first, then the singleton, the children
// and the event listener (with the sink base).
CMainFrame::~CMainFrame()
{
    delete m_pSearchWnd;
    m_pSearchWnd = nullptr;
    delete m_pReminderWnd;
    m_pReminderWnd = nullptr;
    delete m_pTrayIcon;
    m_pTrayIcon = nullptr;
    delete m_pTrayMenu;
    m_pTrayMenu = nullptr;
    // Compared with this so that only the registered frame clears the global pointer and the
    // status bar registration that goes with it.
    if (g_pMainFrame == this)
    {
        g_pMainFrame = nullptr;
        SetMainStatusBar(nullptr);
    }
    // The folder view takes its panel out of the right column: it goes
    // while that layout still exists (the list deletes in creation order).
    if (m_pFolderView != nullptr && GetOwnedControls().Remove(m_pFolderView))
    {
        CFolderViewList* pFolderView = m_pFolderView;
        // Cleared before the delete, so code that runs during the view's destruction and asks
        // GetFolderView gets null, not a dying object.
        m_pFolderView = nullptr;
        delete pFolderView;
    }
    // Deletes the remaining children; the plain pointers to them are dangling from here until they
    // are nulled below. The undo cache outlives the editor on purpose of order: it is deleted
    // after this call.
    GetOwnedControls().DestroyAll();
    m_pTree = nullptr;
    m_pEditor = nullptr;
    m_pFolderView = nullptr;
    m_pCurrentItem = nullptr;
    delete m_pUndoCache;
    m_pUndoCache = nullptr;
}

// ---- construction ---------------------------------------------------------------

void CMainFrame::CreateFrameWindow()
{
    HINSTANCE hInstance = GetModuleHandleW(nullptr);
    // An icon from LoadIconW is shared and is released by the system, so the destructor does not
    // destroy it.
    m_hAppIcon = LoadIconW(hInstance, MAKEINTRESOURCEW(kAppIconResource));
    RegisterClass(kWindowClassName, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, nullptr, m_hAppIcon, nullptr);
    DWORD dwExStyle = WS_EX_APPWINDOW | (PrefFlag(&CPrefsBase::m_bAlwaysOnTop, false) ? WS_EX_TOPMOST : 0);
    // There is no full WS_CAPTION here, only WS_BORDER, so Windows draws no standard title bar for
    // this window.
    DWORD dwStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (!CreateEx(dwExStyle, kWindowClassName, kProductName, dwStyle, 0, 0, 800, 600, nullptr))
    {
        LogPrintf(L"Fatal error: Cannot create the main window");
        // Does not return and runs no destructor of this object, so the code below can rely on a
        // valid window handle.
        ExitProcess(1);
    }
    // Published before any child exists. Code called while the children are created already gets
    // this frame from GetMainFrame and has to expect null from its accessors.
    g_pMainFrame = this;
    SetMainStatusBar(GetStatusBar());
}

void CMainFrame::CreateToolBarAndStatusBar()
{
    CPrefs* pPrefs = GetAppPrefs();
    m_pMainToolBar = new CSToolBar(m_pLanguage, 0);
    GetOwnedControls().Add(m_pMainToolBar);
    m_pMainToolBar->Create(this, true, pPrefs != nullptr ? &pPrefs->m_mainToolbarPrefs : nullptr);
    // Without preferences the toolbar is shown; the status bar and the format bar use the same
    // default.
    m_pMainToolBar->SetShown(pPrefs == nullptr || pPrefs->m_bViewShowMainToolBar);
    CSStatusBar* pStatusBar = GetStatusBar();
    if (pStatusBar != nullptr)
    {
        pStatusBar->AddPane(kPaneReady, 100, true, 0);
        pStatusBar->AddPane(kPaneCaret, ScaleX(77), false, 0);
        pStatusBar->AddPane(kPaneReminders, ScaleX(130), false, kStatusRemindersCommand);
        pStatusBar->SetVisible(pPrefs == nullptr || pPrefs->m_bViewShowStatusBar);
    }
}

void CMainFrame::CreateEditor()
{
    CPrefs* pPrefs = GetAppPrefs();
    m_pEditor = new CFxEdit(m_pLanguage);
    GetOwnedControls().Add(m_pEditor);
    m_pEditor->Create(this, 0, true, false, true);
    m_pEditor->ShowFormatBar(pPrefs == nullptr || pPrefs->m_bViewShowTextEditorToolBar);
    m_pEditor->EnableSearchHighlight();
    m_pEditor->EnableCaretNotify();
    m_pEditor->SetMargin(ScaleX(kEditorMargin));
}

void CMainFrame::CreateTreeAndFolderView()
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    m_pTree = new CNotesTreeCtl(pDataCenter, m_pLanguage);
    GetOwnedControls().Add(m_pTree);
    // Takes the tree and the right column, so both must exist by now. The view later removes its
    // panel from that column, which is why the destructor treats it separately.
    m_pFolderView = new CFolderViewList(pDataCenter, m_pLanguage, m_pTree, m_pRightColumn);
    GetOwnedControls().Add(m_pFolderView);
    m_pFolderView->Create(this);
    m_pFolderView->SetEditor(m_pEditor);
    // Renames in the tree type into a field of the note editor's kind.
    CFxTreeRenameEdit::Install();
    // The lambda captures the frame, which holds because the frame owns the tree and deletes it.
    // Callers must handle a null result, returned when the editor is not visible.
    m_pTree->SetEditorAccess([this]() { return ShowAndFocusEditor(); });
    m_pTree->Create(this);
}

void CMainFrame::CreateSplitterAndPromo()
{
    m_pSplitter = new CSplitterCtl();
    GetOwnedControls().Add(m_pSplitter);
    m_pSplitter->Create(this);
    m_pSplitter->SetLimits(ScaleX(kMinSideWidth), ScaleX(kMinSideWidth));
    bool bPromo = ShouldShowPortablePromo();
    // Created even when it is not offered, because AddLayoutCells dereferences it unconditionally.
    // Its command id is the signal: SetCommand is called only for an offered image, and a zero
    // command keeps it out of the left column.
    m_pPromoImage = new CStaticImage();
    GetOwnedControls().Add(m_pPromoImage);
    m_pPromoImage->Create(this);
    if (bPromo)
    {
        m_pPromoImage->SetResourceImage(kPromoImageResource);
        m_pPromoImage->SetCommand();
    }
    else
    {
        m_pPromoImage->ShowWindow(SW_HIDE);
    }
}

// The root stacks menu bar, toolbar and row; the row holds left column, splitter and right column
// side by side. Only the left column has a fixed width, which RecalcLayout sets, and the right
// column takes what remains. Cells are added in visual order, so moving a call moves the control.
void CMainFrame::AddLayoutCells()
{
    CUILayout* pRoot = GetRootLayout();
    if (m_pMenuBar != nullptr)
    {
        pRoot->AddDefaultControl(m_pMenuBar);
    }
    pRoot->AddCell(CLayoutCell(m_pMainToolBar, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    if (m_pPromoImage->GetCommand() != 0)
    {
        m_pLeftColumn->AddCell(CLayoutCell(m_pPromoImage, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    }
    m_pLeftColumn->AddCell(CLayoutCell(m_pTree, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill));
    m_pRowLayout->AddCell(CLayoutCell(m_pLeftColumn, LayoutAlignLeft, true, LayoutSizeFixed, LayoutSizeFill));
    m_pRowLayout->AddCell(CLayoutCell(m_pSplitter, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeFill));
    m_pRowLayout->AddCell(CLayoutCell(m_pRightColumn, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeFill));
    m_pRightColumn->AddCell(CLayoutCell(m_pEditor, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill));
    m_pRightColumn->AddCell(CLayoutCell(m_pFolderView, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill));
    pRoot->AddCell(CLayoutCell(m_pRowLayout, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill));
    // Lets the row swap its sides for right-to-left languages; RecalcLayout and PlaceSplitter do
    // their arithmetic for that case.
    m_pRowLayout->SetMirrorable(true);
}

void CMainFrame::SubscribeEvents()
{
    // Comes after the children are created, so an event cannot arrive while the tree, editor or
    // folder view is still missing.
    for (int nCode : {APPEVT_ITEM_DELETED, APPEVT_ITEM_CHANGED, APPEVT_GOTO_ITEM, APPEVT_OPEN_ALARM_ITEM,
                      APPEVT_SEARCH_GOTO_BEGIN, APPEVT_SEARCH_GOTO_END, APPEVT_FILE_CLOSING, APPEVT_BEFORE_BACKUP,
                      APPEVT_FILE_OPENED, APPEVT_MAIN_TOOLBAR_CHANGED, APPEVT_BACKUP_SETTINGS_CHANGED,
                      APPEVT_DISPLAY_CHANGED})
    {
        Subscribe(nCode);
    }
}

// Without a stored placement the window opens maximised over the work area
// nearest the screen's top left; restoring gives that area inset by 1/8.
void CMainFrame::RestorePlacement()
{
    // The name has to be set before the restore, which looks the placement up under it.
    SetSettingsName(kPlacementName);
    if (RestoreWindowPlacement(!PrefFlag(&CPrefsBase::m_bSysTrayClose, false)))
    {
        return;
    }
    const RECT probe = {10, 10, 20, 20};
    const RECT work = GetMonitorRectFromRect(probe, false, true);
    // With a work area of 1920 by 1040 at the origin, dx is 240 and dy is 130, so the restored
    // window spans 240,130 to 1680,910.
    const int dx = (work.right - work.left) / 8;
    const int dy = (work.bottom - work.top) / 8;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    placement.flags = WPF_RESTORETOMAXIMIZED;
    // Two calls are made: the first stores the normal rectangle while the window stays hidden, the
    // second maximises it. The rectangle is kept for when the user restores the window.
    placement.showCmd = SW_HIDE;
    placement.rcNormalPosition = RECT{work.left + dx, work.top + dy, work.right - dx, work.bottom - dy};
    SetWindowPlacement(&placement);
    placement.showCmd = SW_SHOWMAXIMIZED;
    placement.flags = WPF_RESTORETOMAXIMIZED;
    SetWindowPlacement(&placement);
}

// The "first start" is the first program start this preferences file saw.
bool CMainFrame::ShouldShowPortablePromo()
{
    try
    {
        CPrefsBase* pPrefs = GetPrefs();
        if (pPrefs == nullptr)
        {
            return false;
        }
        const COleDateTime now = ClockNow();
        const double dNow = now.m_dt;
        const double dBuild = GetBuildDate().m_dt;
        const double dFirstStart = FirstStartDate();
        // The date values count days, so the image needs a build and a first start both more than
        // 300 days old and more than 10 days since the last update check. Testing the first start
        // for above 0 matters: an unset 0 would otherwise count as a start more than a century
        // ago. All counters must pass too, and an exception counts as no.
        return dNow - dBuild > 300 && dFirstStart > 0 && dNow - dFirstStart > 300 && pPrefs->m_nFCounter > 2 &&
               pPrefs->m_nNCounter > 10 && pPrefs->m_nAIDCounter > 30 &&
               dNow - pPrefs->m_dLastCheckForUpdatesDateTime > 10;
    }
    catch (...)
    {
        return false;
    }
}

// ---- layout ---------------------------------------------------------------------

int CMainFrame::GetFrameBorder()
{
    CSkin* pSkin = GetSkin();
    // The handle is tested before IsZoomed, so this can be asked before the window exists. A
    // maximised window gets no border and its content reaches the screen edges.
    if (pSkin == nullptr || (m_hWnd != nullptr && IsZoomed()))
    {
        return 0;
    }
    return pSkin->GetDistBetweenCtlAndBorder() * pSkin->GetScale();
}

int CMainFrame::GetControlGap()
{
    CSkin* pSkin = GetSkin();
    return pSkin != nullptr ? pSkin->GetDistBetweenControls() * pSkin->GetScale() : 0;
}

void CMainFrame::RecalcLayout(bool)
{
    CUILayout* pRoot = GetRootLayout();
    // Size messages can arrive while the frame is being created, before the layouts are made;
    // those calls end here.
    if (pRoot == nullptr || m_pRowLayout == nullptr || m_hWnd == nullptr)
    {
        return;
    }
    const int border = GetFrameBorder();
    const int gap = GetControlGap();
    pRoot->SetSpacing(gap, border, false);
    m_pRowLayout->SetSpacingAndMargins(gap, 0, 0, 2, 0, false);
    m_pLeftColumn->SetSpacing(0, 0, false);
    m_pRightColumn->SetSpacing(gap, 0, false);
    if (m_pMainToolBar == nullptr || m_pMainToolBar->m_hWnd == nullptr || !m_pMainToolBar->IsWindowVisible())
    {
        return;
    }
    const RECT rect = GetClientArea();
    // Puts the bar at the stored percentage on each layout, so the tree keeps its share when the
    // window is resized. A dragged position therefore lasts only once StoreSplitterPosition has
    // saved it.
    PlaceSplitter();
    if (m_pSplitter == nullptr || m_pSplitter->m_hWnd == nullptr)
    {
        pRoot->Arrange(rect);
        return;
    }
    const bool bMirrored = IsMirroredLayout(false);
    const int p = m_pSplitter->GetPosition();
    // A first estimate of the tree column's width from the bar's position. With a client area from
    // 0 to 1000, a border of 4 and the bar at 236, it is 232; mirrored, the column lies to the
    // right of the bar and is measured from the right edge.
    int nWidth = bMirrored ? rect.right - p + border : p - rect.left - border;
    m_pRowLayout->SetCellWidthValue(m_pLeftColumn, std::max(0, nWidth));
    pRoot->Arrange(rect);
    // The margins and the gap before the bar are taken off the tree column,
    // so that the bar stays where it was placed (or dropped).
    const int nOff = m_pSplitter->GetPosition() - p;
    if (nOff != 0)
    {
        nWidth += bMirrored ? nOff : -nOff;
        m_pRowLayout->SetCellWidthValue(m_pLeftColumn, std::max(0, nWidth));
        pRoot->Arrange(rect);
    }
}

void CMainFrame::PlaceSplitter()
{
    if (m_pSplitter == nullptr || m_pSplitter->m_hWnd == nullptr)
    {
        return;
    }
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    const int w = r.right - r.left;
    // Truncates to whole pixels: 23.608 percent of 1000 is 236. Mirrored, the bar then goes to
    // 764.
    const int t = static_cast<int>(w * StoredTreeWidth() / 100.0);
    // Mirrored, t is measured from the right edge, as the move stores it.
    if (IsMirroredLayout(false))
    {
        m_pSplitter->SetPosition(r.right - r.left - t);
    }
    else
    {
        m_pSplitter->SetPosition(t);
    }
}

void CMainFrame::StoreSplitterPosition()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs == nullptr || m_pSplitter == nullptr)
    {
        return;
    }
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    // At least 1 is used as the divisor, since a minimised window can have a client width of 0. A
    // bar at 300 of 1200 gives 25; mirrored, 75 is stored, the tree's share on the right.
    const double x = m_pSplitter->GetPosition() / static_cast<double>(std::max(1L, r.right - r.left)) * 100.0;
    double dStored = IsMirroredLayout(false) ? 100.0 - x : x;
    pPrefs->m_dMainWndTreeWidth = std::min(97.0, std::max(3.0, dStored));
    // Must follow the store: the layout reads the preference back, and before it the bar would
    // jump to its old place.
    RecalcLayout(false);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CBaseWnd::OnSize(nType, cx, cy);
    // Exceptions stop here because they must not pass through the window procedure into Windows.
    try
    {
        // Runs for minimising as well, since the tray icon and taskbar button depend on the
        // window's state. The layout is skipped then, as there is no useful client area to divide.
        UpdateTrayState();
        if (nType != SIZE_MINIMIZED && nType != SIZE_MAXHIDE)
        {
            RecalcLayout(false);
        }
    }
    catch (...)
    {
    }
}

void CMainFrame::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
}

// ---- state ----------------------------------------------------------------------

bool CMainFrame::IsTearingDown()
{
    // True only while DestroyAll works through the list, so it does not cover the windows the
    // destructor deletes before that.
    return GetOwnedControls().IsDestroying();
}

void CMainFrame::UpdateTitle()
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    CString strTitle = kProductName;
    if (pDataCenter != nullptr && pDataCenter->IsDataLoaded())
    {
        CString strPath = pDataCenter->GetFilePath();
        // For D:\Data\Work.dat the title is "Work.dat - Quillmarsh Organizer (D:\Data\Work.dat)";
        // with no file loaded it is the product name alone.
        strTitle = ExtractFileName(strPath) + L" - " + kProductName + L" (" + strPath + L")";
    }
    SetWindowText(strTitle);
    if (m_hWnd != nullptr)
    {
        // Changing the text does not repaint a title the window draws itself, so a repaint is
        // requested, without erasing the background.
        Invalidate(FALSE);
    }
}

void CMainFrame::RefreshAll()
{
    // One try block covers all steps, so an exception in one skips those after it until the next
    // refresh.
    try
    {
        UpdateTitle();
        UpdateTrayState();
        UpdateFileCommandStates();
        ApplyAppearance();
        UpdateEditCommandStates();
        UpdateTreeCommandStates();
        UpdateFilterState();
        UpdateStatusBar();
    }
    catch (...)
    {
    }
}

CFxEdit* CMainFrame::ShowAndFocusEditor()
{
    if (m_pEditor == nullptr || m_pEditor->m_hWnd == nullptr || !m_pEditor->IsWindowVisible())
    {
        return nullptr;
    }
    ShowMainWindow();
    // Set before the focus moves, so anything that runs during the focus change already sees the
    // editor as the active pane.
    m_nActivePane = PaneEditor;
    m_pEditor->SetFocus();
    return m_pEditor;
}

void CMainFrame::SetAlwaysOnTop(bool bOn)
{
    const HWND hAfter = bOn ? HWND_TOPMOST : HWND_NOTOPMOST;
    const UINT nFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    // The search and reminder windows are top-level windows of their own and would fall behind a
    // topmost frame if left out. Either may not exist yet, hence the null test. The preference
    // itself is not written here.
    for (CWnd* pWnd : {static_cast<CWnd*>(this), static_cast<CWnd*>(m_pSearchWnd),
                       static_cast<CWnd*>(m_pReminderWnd)})
    {
        if (pWnd != nullptr && pWnd->m_hWnd != nullptr)
        {
            ::SetWindowPos(pWnd->m_hWnd, hAfter, 0, 0, 0, 0, nFlags);
        }
    }
}

// ---- free functions -------------------------------------------------------------

CMainFrame* GetMainFrame()
{
    return g_pMainFrame;
}

void UpdateMainTrayState()
{
    // Lets callers ask at any time, even before the window exists or after it is gone.
    if (g_pMainFrame != nullptr)
    {
        g_pMainFrame->UpdateTrayState();
    }
}

void CountFileItems(int* pFolders, int* pNotes)
{
    // Counted into locals, so the callee always gets valid pointers and the caller gets zeros when
    // no file is loaded.
    int nFolders = 0;
    int nNotes = 0;
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter != nullptr && pDataCenter->IsDataLoaded())
    {
        pDataCenter->GetRootFolder()->CountItems(&nFolders, &nNotes, 0);
    }
    if (pFolders != nullptr)
    {
        *pFolders = nFolders;
    }
    if (pNotes != nullptr)
    {
        *pNotes = nNotes;
    }
}

// With 59 entries the icons run from 13 to 71 and the commands from 1000 to 1058. These ids
// overlap the main window's File commands (IDM_FILE_NEW is 1001), so the number alone does not
// tell an icon choice from a main command.
void GetItemIconRange(int* pFirstIcon, int* pFirstCommandId, int* pCount)
{
    if (pFirstIcon != nullptr)
    {
        *pFirstIcon = 13;
    }
    if (pFirstCommandId != nullptr)
    {
        *pFirstCommandId = 1000;
    }
    if (pCount != nullptr)
    {
        *pCount = 59;
    }
}
