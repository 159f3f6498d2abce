// The tray icon and its menu, the taskbar button, and the locking of
// protected folders when the window goes out of sight.
#include "MainFrame.h"

#include "app/mainwnd/NotesTreeCtl.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/TrayIcon.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/outline/TreeFolderNode.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"

namespace
{
const wchar_t kProductName[] = L"Quillmarsh Organizer";
// Characters of the path kept at the front when a tooltip is shortened, enough for the drive and
// the start of the first folder.
const int kTipHeadChars = 7;
const wchar_t kTipEllipsis[] = L"...";
const DWORD kToggleDelayMs = 100;

struct TrayMenuItem
{
    LPCWSTR pszKey; // null: a separator
    int nId;
    int nImage;
};

// The rows become menu items in this order. The second value is the command id sent when an item
// is chosen, so it must agree with the command it stands for.
const TrayMenuItem kTrayMenu[] = {
    {L"MENU_SHOW_MAIN_WND", 2900, -1},
    {nullptr, 0, 0},
    {L"MENU_NEW_FOLDER", 2482, 14},
    {L"MENU_NEW_NOTE", 2481, 15},
    {L"MENU_EDIT_PASTE", CMainFrame::kPasteAsNewNoteCommand, 3},
    {nullptr, 0, 0},
    {L"MENU_TOOLS_SEARCH", 2700, 18},
    {nullptr, 0, 0},
    {L"MENU_FILE_EXIT", 1090, -1},
};

// Taking a pointer to the member lets one helper read any boolean preference; the default is used
// only when there are no preferences at all.
bool TrayPref(bool CPrefsBase::*pMember, bool bDefault)
{
    CPrefsBase* pPrefs = GetPrefs();
    return pPrefs != nullptr ? pPrefs->*pMember : bDefault;
}
} // namespace

// Shortens a long path in the middle, so that the drive and the file name stay readable. With a
// limit of 63 the head takes 20 + 1 + 7 + 3 = 31 characters, leaving 32 for the end of the path.
CString CMainFrame::MakeTrayTooltip(const CString& strPath)
{
    CString strTip = CString(kProductName) + L" " + strPath;
    const int nMax = CTrayIcon::GetMaxTipLength();
    if (strTip.GetLength() <= nMax)
    {
        return strTip;
    }
    CString strHead = CString(kProductName) + L" " + strPath.Left(kTipHeadChars) + kTipEllipsis;
    const int nTail = nMax - strHead.GetLength();
    // With a limit too small for any tail, the head itself is cut, so the result never exceeds the
    // limit.
    return nTail > 0 ? strHead + strPath.Right(nTail) : strHead.Left(nMax);
}

bool CMainFrame::UpdateTrayState()
{
    try
    {
        if (m_hWnd == nullptr)
        {
            return false;
        }
        // The window is in the tray if ToggleFromTray put it there, or if it is minimised while
        // the preference sends minimised windows to the tray.
        const bool bInTray = m_bHiddenToTray || (IsIconic() && TrayPref(&CPrefsBase::m_bSysTrayMin, false));
        UpdateTaskbarButton(!bInTray);
        // In the tray the icon is shown even when the preference for it is off: the taskbar button
        // is gone, and the icon is what brings the window back.
        if (bInTray || TrayPref(&CPrefsBase::m_bSysTrayShow, true))
        {
            ShowTrayIcon();
        }
        else
        {
            delete m_pTrayIcon;
            m_pTrayIcon = nullptr;
        }
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// WS_EX_APPWINDOW gives a window its taskbar button. The taskbar takes up a change of this style
// when the window is shown or hidden, hence the ShowWindow calls beside the style changes.
void CMainFrame::UpdateTaskbarButton(bool bWanted)
{
    const LONG_PTR nExStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    const bool bHasButton = (nExStyle & WS_EX_APPWINDOW) != 0;
    if (bWanted)
    {
        if (!bHasButton)
        {
            ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, nExStyle | WS_EX_APPWINDOW);
            ShowWindow(SW_SHOW);
        }
        return;
    }
    // Read before hiding, since afterwards the answer would always be false. A minimised window
    // still counts as visible, so minimising to the tray locks the folders here, while repeated
    // calls for a hidden window do not.
    const bool bWasVisible = IsWindowVisible() != FALSE;
    ShowWindow(SW_HIDE);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, nExStyle & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW));
    if (bWasVisible)
    {
        LockProtectedFolders();
    }
}

void CMainFrame::ShowTrayIcon()
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    const CString strTip = MakeTrayTooltip(pDataCenter != nullptr ? pDataCenter->GetFilePath() : CString());
    if (m_pTrayIcon == nullptr)
    {
        m_pTrayIcon = new CTrayIcon(this, strTip);
    }
    else if (strTip != m_pTrayIcon->GetData().szTip)
    {
        m_pTrayIcon->SetTooltip(strTip);
    }
    if (m_pTrayMenu == nullptr)
    {
        CreateTrayMenu();
    }
}

void CMainFrame::CreateTrayMenu()
{
    m_pTrayMenu = new CSMenu(nullptr, nullptr, nullptr, false, false);
    m_pTrayMenu->Create(this);
    for (const TrayMenuItem& item : kTrayMenu)
    {
        if (item.pszKey == nullptr)
        {
            m_pTrayMenu->AppendSeparator();
        }
        else
        {
            // Without a language object the key itself serves as the label.
            m_pTrayMenu->AppendItem(m_pLanguage != nullptr ? m_pLanguage->GetString(item.pszKey) : item.pszKey,
                                    item.nId, item.nImage);
        }
    }
}

LRESULT CMainFrame::OnTrayNotify(WPARAM, LPARAM lParam)
{
    try
    {
        switch (static_cast<UINT>(lParam))
        {
        case WM_RBUTTONUP:
            // Posted so that the menu opens from OnTrayMenu, after this notification has been
            // answered.
            PostMessage(UWM_TRAY_MENU);
            break;
        case WM_LBUTTONUP:
            // With the preference on, which is also the default, the menu belongs to the right
            // button and a left click toggles the window; with it off, a left click opens the menu
            // as well.
            if (TrayPref(&CPrefsBase::m_bSysTrayRightClkOnly, true))
            {
                ToggleFromTray();
            }
            else
            {
                PostMessage(UWM_TRAY_MENU);
            }
            break;
        case WM_LBUTTONDBLCLK:
            ToggleFromTray();
            break;
        default:
            break;
        }
    }
    catch (...)
    {
    }
    return 1;
}

// Shown: it goes (into the tray with "SysTrayMin", else to the taskbar);
// hidden or minimised: it comes back.
void CMainFrame::ToggleFromTray()
{
    ::Sleep(kToggleDelayMs);
    // IsWindowVisible is true for a minimised window, so that case needs its own test.
    if (!IsWindowVisible() || IsIconic())
    {
        ShowMainWindow();
        return;
    }
    if (!TrayPref(&CPrefsBase::m_bSysTrayMin, false))
    {
        ShowWindow(SW_MINIMIZE);
        return;
    }
    ShowWindow(SW_HIDE);
    // Must be set before UpdateTrayState, which reads it to remove the taskbar button and keep the
    // icon.
    m_bHiddenToTray = true;
    UpdateTrayState();
    // Needed here because the window is already hidden when UpdateTaskbarButton looks, so that
    // method does not lock the folders itself.
    LockProtectedFolders();
}

// Not while a modal dialog runs (the window is disabled then).
LRESULT CMainFrame::OnTrayMenu(WPARAM, LPARAM)
{
    try
    {
        if (m_pTrayMenu == nullptr || !IsWindowEnabled())
        {
            return 1;
        }
        // A second click while the menu is open closes it and opens it again at the new cursor
        // position.
        if (m_pTrayMenu->IsOpen())
        {
            m_pTrayMenu->Close(false, nullptr);
        }
        POINT cursor = {};
        ::GetCursorPos(&cursor);
        // Popup takes a rectangle to place the menu by, so the cursor position becomes one a
        // single pixel wide and high.
        const RECT anchor = {cursor.x, cursor.y, cursor.x + 1, cursor.y + 1};
        m_pTrayMenu->Popup(anchor, MenuPlacementAbove, false);
    }
    catch (...)
    {
    }
    return 1;
}

// The open note is stored first, so that nothing of a protected folder
// stays in the editor.
void CMainFrame::LockProtectedFolders()
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter == nullptr || !pDataCenter->IsDataLoaded())
    {
        return;
    }
    SaveEditorNote(false);
    CFolderItem* pRoot = pDataCenter->GetRootFolder();
    // The tree is restored only when LockProtected returns true, so otherwise the user's view of
    // it is left alone.
    if (pRoot != nullptr && pRoot->LockProtected(pRoot) && m_pTree != nullptr)
    {
        m_pTree->RestoreTreeState(true, true);
    }
}
