// The key filter of the main window and the private messages its children
// report with. Every handler answers 1 and keeps its exceptions.
#include "MainFrame.h"

#include "app/mainwnd/FolderViewList.h"
#include "app/mainwnd/NotesTreeCtl.h"

#include "Shared/controls/MenuBar.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/controls/SplitterCtl.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/DefaultKeyTable.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/images/DibImage.h"

namespace
{
// Command ids handed to RunCommand, some for key actions in RunKeyAction, Find and Replace
// straight from PreTranslateMessage.
const UINT kCommandHelp = 2800;
const UINT kCommandPasteSpecial = 2023;
const UINT kCommandExit = 1090;
const UINT kCommandNewNote = 2481;
const UINT kCommandNewFolder = 2482;
const UINT kCommandSearch = 2700;
const UINT kCommandFilter = 2701;
const UINT kCommandFind = 2100;
const UINT kCommandReplace = 2102;
// Action numbers compared with what TranslateKey returns, so they must stay in step with the key
// table it uses.
const int kActionPrint = 50;
const int kActionPrintPreview = 51;
const int kActionExit = 52;
const int kActionBack = 53;
const int kActionForward = 54;
const int kActionNewNote = 56;
const int kActionNewFolder = 57;
const int kActionSearch = 59;
const int kActionFilter = 60;
const int kActionFilterKeepSelection = 61;
// Upper end of the last range in IsHostAction. RunKeyAction has no case for it, so such a key is
// consumed without effect.
const int kActionReserved = 62;

// True for the window itself and for descendants at any depth, so a key pressed in a pane's inner
// control still counts as the pane's. A pane that is null or has no window yet answers false.
bool IsInside(CWnd* pWnd, HWND hWnd)
{
    return pWnd != nullptr && pWnd->m_hWnd != nullptr && (hWnd == pWnd->m_hWnd || ::IsChild(pWnd->m_hWnd, hWnd));
}

// Senders name themselves by object (controls) or by window handle (editors).
bool IsSender(CWnd* pWnd, WPARAM wParam)
{
    // The pointer from wParam is only compared, never followed. Zero is refused first, since it
    // would otherwise equal the null handle of a control whose window does not exist.
    return pWnd != nullptr && wParam != 0 &&
           (reinterpret_cast<CWnd*>(wParam) == pWnd || reinterpret_cast<HWND>(wParam) == pWnd->m_hWnd);
}

bool IsKeyDown(int nVirtKey)
{
    // The high bit says the key is down; the low bit, the toggle state, is masked away.
    return (GetKeyState(nVirtKey) & 0x8000) != 0;
}

// Decides which actions PreTranslateMessage takes from the focused window. A new action needs a
// test here and a case in RunKeyAction: without the test the key never gets there, without the
// case it is swallowed. 59 to 62 pass as one range, 56 and 57 by name.
bool IsHostAction(int nAction)
{
    return nAction == EditorAction_Host1 || nAction == EditorAction_PasteSpecial ||
           (nAction >= EditorAction_Host49 && nAction <= kActionForward) || nAction == kActionNewNote ||
           nAction == kActionNewFolder || (nAction >= kActionSearch && nAction <= kActionReserved);
}
} // namespace

// The base class sees the message first. After that only key presses matter: they become an action
// number, and TRUE ends the message here, while FALSE lets it go on to its window. An exception
// also ends in FALSE.
BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    if (CBaseWnd::PreTranslateMessage(pMsg))
    {
        return TRUE;
    }
    // Combinations with Alt, and F10, arrive as WM_SYSKEYDOWN, so both messages are needed.
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN)
    {
        return FALSE;
    }
    try
    {
        CAppConnector* pConnector = GetAppConnector();
        if (pConnector == nullptr)
        {
            return FALSE;
        }
        // The key message carries only the virtual key, so the modifiers are read from the
        // keyboard state. Either Windows key counts.
        const bool bWin = IsKeyDown(VK_LWIN) || IsKeyDown(VK_RWIN);
        const int nAction = pConnector->TranslateKey(static_cast<UINT>(pMsg->wParam), IsKeyDown(VK_CONTROL) ? 1 : 0,
                                                     IsKeyDown(VK_SHIFT) ? 1 : 0, IsKeyDown(VK_MENU) ? 1 : 0,
                                                     bWin ? 1 : 0);
        const HWND hWnd = pMsg->hwnd;
        // Keys meant for other windows, such as a modeless dialog, pass by untouched. The frame
        // counts only by its own handle, the panes with their children.
        const bool bOurs = hWnd == m_hWnd || IsInside(m_pTree, hWnd) || IsInside(m_pEditor, hWnd) ||
                           IsInside(m_pMenuBar, hWnd) || IsInside(m_pFolderView, hWnd);
        if (bOurs && IsHostAction(nAction))
        {
            RunKeyAction(nAction);
            return TRUE;
        }
        // Find and Replace are taken over only when the frame or the tree itself has the key. From
        // the editor, the folder view or a child window of the tree the message goes on with
        // FALSE.
        const bool bFrameOrTree = hWnd == m_hWnd || (m_pTree != nullptr && hWnd == m_pTree->m_hWnd);
        if (bFrameOrTree && (nAction == EditorAction_Find || nAction == EditorAction_Replace))
        {
            RunCommand(nAction == EditorAction_Find ? kCommandFind : kCommandReplace);
            return TRUE;
        }
    }
    catch (...)
    {
    }
    return FALSE;
}

void CMainFrame::RunKeyAction(int nAction)
{
    switch (nAction)
    {
    case EditorAction_Host1:
        RunCommand(kCommandHelp);
        break;
    case EditorAction_PasteSpecial:
        RunCommand(kCommandPasteSpecial);
        break;
    case EditorAction_Host49:
        CommitEditorText(true);
        break;
    case kActionPrint:
        PrintSelection(false);
        break;
    case kActionPrintPreview:
        PrintSelection(true);
        break;
    case kActionExit:
        RunCommand(kCommandExit);
        break;
    case kActionBack:
        // The tree is asked first, so at the end of its history the key does nothing but is still
        // consumed.
        if (m_pTree != nullptr && m_pTree->CanGoBack())
        {
            m_pTree->GoBack();
        }
        break;
    case kActionForward:
        if (m_pTree != nullptr && m_pTree->CanGoForward())
        {
            m_pTree->GoForward();
        }
        break;
    case kActionNewNote:
        RunCommand(kCommandNewNote);
        break;
    case kActionNewFolder:
        RunCommand(kCommandNewFolder);
        break;
    case kActionSearch:
        RunCommand(kCommandSearch);
        break;
    case kActionFilter:
        RunCommand(kCommandFilter);
        break;
    case kActionFilterKeepSelection:
        ToggleFilterKeepingSelection();
        break;
    default:
        break;
    }
}

void CMainFrame::ToggleFilterKeepingSelection()
{
    // The node is read before the filter command runs, because the command can change the
    // selection. A non-null node also proves that the tree exists, so the call below needs no test
    // of its own.
    CTreeNode* pSelected = m_pTree != nullptr ? m_pTree->GetSelectedNode() : nullptr;
    RunCommand(kCommandFilter);
    if (pSelected != nullptr)
    {
        m_pTree->SelectNode(pSelected, true, true);
    }
}

// ---- private messages -------------------------------------------------------------

LRESULT CMainFrame::OnFormatBarAction(WPARAM wParam, LPARAM lParam)
{
    try
    {
        // Only the main toolbar's reports are acted on, with lParam as the action number; another
        // sender still gets the answer 1.
        if (IsSender(m_pMainToolBar, wParam))
        {
            OnToolbarAction(static_cast<int>(lParam));
        }
    }
    catch (...)
    {
    }
    return 1;
}

LRESULT CMainFrame::OnMenuBarSubmenuMessage(WPARAM wParam, LPARAM)
{
    try
    {
        OnMenuBarSubmenu(static_cast<UINT>(wParam));
    }
    catch (...)
    {
    }
    return 1;
}

LRESULT CMainFrame::OnIconChosen(WPARAM wParam, LPARAM lParam)
{
    try
    {
        // The message is passed on unchanged, but only to a visible editor; with a folder shown
        // the choice is dropped. Focus then returns to the text so that typing can go on.
        if (m_pEditor != nullptr && m_pEditor->IsWindowVisible())
        {
            m_pEditor->SendMessage(UWM_ICON_CHOSEN, wParam, lParam);
            m_pEditor->SetFocus();
        }
    }
    catch (...)
    {
    }
    return 1;
}

LRESULT CMainFrame::OnScanImage(WPARAM wParam, LPARAM)
{
    try
    {
        // wParam carries the global memory handle of the image.
        OnScannedImage(reinterpret_cast<HGLOBAL>(wParam));
    }
    catch (...)
    {
    }
    return 1;
}

// A scanned image goes into the open note, or into a new one when the editor
// is not the active pane or cannot be changed. The memory stays the sender's.
void CMainFrame::OnScannedImage(HGLOBAL hMemory)
{
    if (hMemory == nullptr || m_pEditor == nullptr)
    {
        return;
    }
    if (m_nActivePane != PaneEditor || m_pEditor->IsReadOnly())
    {
        // The new note must be in place before the image is inserted, or the image would go to the
        // note that was left or cannot be changed.
        RunCommand(kCommandNewNote);
        m_pEditor->SetFocus();
    }
    // A handle that cannot be locked ends the work before the image object exists; from here on
    // the lock is paired with the unlock at the end.
    const void* pDib = GlobalLock(hMemory);
    if (pDib == nullptr)
    {
        return;
    }
    auto* pImage = new CDibImage();
    // GlobalSize can be larger than the image, as the system may round a block up.
    pImage->SetPackedDib(pDib, GlobalSize(hMemory));
    // The header tells whether the image was taken over. A good image is handed to the editor and
    // not deleted here; a bad one is still ours and is deleted.
    if (IsValidDibHeader(pImage->GetHeader()))
    {
        m_pEditor->InsertImage(pImage);
        m_pEditor->SetFocus();
    }
    else
    {
        LogPrintf(L"Error: Cannot allocate RAM for new image - out of resources?");
        delete pImage;
    }
    GlobalUnlock(hMemory);
}

LRESULT CMainFrame::OnSelectionChangedMessage(WPARAM wParam, LPARAM)
{
    try
    {
        // Only the tree's report changes the shown item. The command states below are refreshed
        // for other senders too, as their selections matter to the commands as well.
        if (IsSender(m_pTree, wParam))
        {
            OnTreeSelectionChanged();
        }
        UpdateEditCommandStates();
        UpdateFileCommandStates();
    }
    catch (...)
    {
    }
    return 1;
}

LRESULT CMainFrame::OnTreeClicked(WPARAM, LPARAM)
{
    try
    {
        // Filter mode 0 means there is nothing to toggle, so an ordinary click changes nothing.
        if (m_pTree != nullptr && m_pTree->GetFilterMode() != 0)
        {
            ToggleFilterView();
        }
    }
    catch (...)
    {
    }
    return 1;
}

LRESULT CMainFrame::OnSplitterMoved(WPARAM wParam, LPARAM)
{
    try
    {
        if (IsSender(m_pSplitter, wParam))
        {
            StoreSplitterPosition();
        }
    }
    catch (...)
    {
    }
    return 1;
}

LRESULT CMainFrame::OnChildFocus(WPARAM wParam, LPARAM)
{
    try
    {
        // The pane noted here steers later work: where a scanned image goes, what is printed, and
        // whether ShowNote moves the focus. A sender that is none of the three leaves the pane as
        // it was.
        if (IsSender(m_pTree, wParam))
        {
            m_nActivePane = PaneTree;
        }
        else if (IsSender(m_pEditor, wParam))
        {
            m_nActivePane = PaneEditor;
        }
        else if (IsSender(m_pFolderView, wParam))
        {
            m_nActivePane = PaneFolderView;
        }
        UpdateFileCommandStates();
        UpdateEditCommandStates();
    }
    catch (...)
    {
    }
    return 1;
}

// Losing focus does not reset m_nActivePane, so the last pane that reported focus stays the active
// one, for instance while a menu or dialog is open.
LRESULT CMainFrame::OnEditKillFocus(WPARAM, LPARAM)
{
    return 1;
}

LRESULT CMainFrame::OnFocusTree(WPARAM, LPARAM)
{
    try
    {
        if (m_pTree != nullptr && m_pTree->m_hWnd != nullptr)
        {
            m_pTree->SetFocus();
        }
    }
    catch (...)
    {
    }
    return 1;
}

LRESULT CMainFrame::OnEditorModified(WPARAM wParam, LPARAM)
{
    try
    {
        if (IsSender(m_pEditor, wParam))
        {
            UpdateEditCommandStates();
        }
    }
    catch (...)
    {
    }
    return 1;
}

LRESULT CMainFrame::OnEditorStructure(WPARAM wParam, LPARAM)
{
    try
    {
        if (IsSender(m_pEditor, wParam))
        {
            // Leads to the alarm update of the selected item, without storing the note.
            OnEditorStructureChanged();
        }
    }
    catch (...)
    {
    }
    return 1;
}

LRESULT CMainFrame::OnEditorCaretMoved(WPARAM wParam, LPARAM)
{
    try
    {
        if (IsSender(m_pEditor, wParam))
        {
            UpdateCaretPane();
        }
    }
    catch (...)
    {
    }
    return 1;
}

LRESULT CMainFrame::OnTreeFilterChanged(WPARAM, LPARAM)
{
    try
    {
        UpdateFilterState();
    }
    catch (...)
    {
    }
    return 1;
}
