// CNotesTreeCtl: construction, the tree-state record, the filter mode, keys
// and mouse.
#include "NotesTreeCtl.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/Language.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/editor/DefaultKeyTable.h"
#include "Shared/outline/TreeFolderNode.h"
#include "app/model/DataCenter.h"

#include <algorithm>

namespace
{
bool IsKeyDown(int vk)
{
    // GetKeyState sets the high bit of its SHORT result while the key is down, so a negative value
    // means pressed. The toggle bit, which a lock key uses, does not count.
    return ::GetKeyState(vk) < 0;
}

// HandleKeyAction asks this so that N and F create items only as bare letters, not as part of a
// key combination.
bool AnyModifierDown()
{
    return IsKeyDown(VK_CONTROL) || IsKeyDown(VK_SHIFT) || IsKeyDown(VK_MENU) || IsKeyDown(VK_LWIN) ||
           IsKeyDown(VK_RWIN);
}

int TranslateKey(UINT nVirtKey)
{
    // Without a connector each key counts as unassigned, so the fixed keys (Escape, Enter, plain N
    // and F) still work.
    CAppConnector* pConnector = GetAppConnector();
    if (pConnector == nullptr)
    {
        return EditorAction_None;
    }
    const int nWin = IsKeyDown(VK_LWIN) || IsKeyDown(VK_RWIN) ? 1 : 0;
    return pConnector->TranslateKey(nVirtKey, IsKeyDown(VK_CONTROL) ? 1 : 0, IsKeyDown(VK_SHIFT) ? 1 : 0,
                                    IsKeyDown(VK_MENU) ? 1 : 0, nWin);
}

// Sets the value for the scope's lifetime.
class FlagScope
{
public:
    // Keeps the old value before setting the flag, so a scope opened inside another one puts back
    // true, not false. The flag is held by reference and must outlive the scope.
    explicit FlagScope(bool& bFlag) : m_bFlag(bFlag), m_bOld(bFlag) { m_bFlag = true; }
    // Stack unwinding runs this too, so an exception caught further out cannot leave the flag
    // stuck at true.
    ~FlagScope() { m_bFlag = m_bOld; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_bFlag;
    bool m_bOld;
};
} // namespace

IMPLEMENT_DYNAMIC(CNotesTreeCtl, CTreeCtl)

BEGIN_MESSAGE_MAP(CNotesTreeCtl, CTreeCtl)
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_MESSAGE(UWM_COLOR_CHOSEN, OnColorChosen)
    ON_MESSAGE(UWM_ICON_CHOSEN, OnIconChosen)
END_MESSAGE_MAP()

CNotesTreeCtl::CNotesTreeCtl(CDataCenter* pDataCenter, CLanguage* pLanguage)
    : CTreeCtl(pDataCenter != nullptr ? pDataCenter->GetRootFolder() : nullptr, true, pLanguage, true),
      m_pDataCenter(pDataCenter), m_pContextMenu(nullptr)
{
    EnableBanner(true, Text(L"MSG_TREE_BUTTON_FILETERING_ENABLED"));
    EnableMultiSelection(true);
}

CNotesTreeCtl::~CNotesTreeCtl()
{
    // The menus go before the tree window that parents them.
    CloseContextMenu();
    // m_owned destroys the menu; clearing the plain pointer first means GetContextMenu cannot hand
    // out a menu that is being destroyed.
    m_pContextMenu = nullptr;
    m_owned.DestroyAll();
}

BOOL CNotesTreeCtl::Create(CWnd* pParent)
{
    if (!CTreeCtl::Create(pParent))
    {
        return FALSE;
    }
    EnableDrag(true);
    RestoreTreeState(true, true);
    // The history restarts after the restore, so that the restored item, not a selection made on
    // the way to it, is its starting entry.
    ClearHistory();
    PushHistory();
    return TRUE;
}

CString CNotesTreeCtl::Text(LPCWSTR pszKey) const
{
    // A missing text shows the key: an empty one would make a separator of
    // a menu command.
    CLanguage* pLanguage = GetLanguage();
    CString strText = pLanguage != nullptr ? CString(pLanguage->GetString(pszKey)) : CString();
    return strText.IsEmpty() ? CString(pszKey) : strText;
}

// ---- tree state --------------------------------------------------------------------------

void CNotesTreeCtl::SaveTreeState()
{
    // While a stored state is being applied the current item may be an intermediate one; writing
    // it would overwrite the very id that is about to be selected.
    if (m_bApplyingState || m_pDataCenter == nullptr || !m_pDataCenter->IsDataLoaded())
    {
        return;
    }
    try
    {
        CStatusMessageScope status(MainStatusPane,
                                   Text(L"MAIN_WND_STATUS_SAVING") + L" " + Text(L"MAIN_WND_STATUS_WAIT"), CString());
        TreeState state;
        // The record is read first and then changed in part: only the selection of the present
        // mode is replaced, and the other mode's id goes back as it was read.
        m_pDataCenter->ReadTreeState(state, false);
        state.m_nView = static_cast<UINT32>(GetFilterMode());
        CTreeNode* pNode = GetSelectedNode();
        // Without a current item the id stored earlier for this mode stays in the record.
        if (pNode != nullptr)
        {
            (GetFilterMode() == 0 ? state.m_fullSelection : state.m_filteredSelection) = pNode->GetId();
        }
        m_pDataCenter->WriteTreeState(state);
        EndRename(true, true);
    }
    catch (...)
    {
    }
}

void CNotesTreeCtl::RestoreTreeState(bool bNotify, bool bAsked)
{
    try
    {
        TreeState state;
        if (m_pDataCenter != nullptr)
        {
            m_pDataCenter->ReadTreeState(state, bAsked);
        }
        // Any stored view other than 0 means the filtered mode: 0 gives 0, while 1 or 5 gives 1.
        const int nMode = state.m_nView != 0 ? 1 : 0;
        // Taken before the switch, because GetFilterMode answers with the new mode afterwards.
        const bool bModeChanged = nMode != GetFilterMode();
        // A file loaded after construction opens its root as construction
        // does: the stored item would stay hidden under a closed root.
        CTreeFolderNode* pRoot = GetRoot();
        if (pRoot != nullptr && !pRoot->HasPassword(nullptr))
        {
            pRoot->SetExpandedFlag(0, true);
        }
        {
            // Covers the switch, the rebuild and the selection: until it ends, SaveTreeState and
            // OnFilterModeChanged return at once.
            FlagScope applying(m_bApplyingState);
            if (bModeChanged)
            {
                // The qualified call bypasses this class's override, which would save the state
                // and pick a selection of its own.
                CTreeCtl::SetFilterMode(nMode);
            }
            RebuildRows(bNotify, true);
            const CRecordId& id = nMode == 0 ? state.m_fullSelection : state.m_filteredSelection;
            // A zero id means that no item is stored for this mode; the selection then stays as
            // the rebuild left it.
            if (!id.IsZero())
            {
                SelectNodeById(id, bNotify, false);
            }
        }
        // OnFilterModeChanged is muted inside the scope, so the notification is sent from here,
        // once, when mode and selection are final.
        if (bModeChanged)
        {
            SendFilterChanged();
        }
    }
    catch (...)
    {
    }
}

void CNotesTreeCtl::ResetTree()
{
    CloseContextMenu();
    // An open rename belongs to a row, so it ends before the rows are cleared.
    if (IsRenaming())
    {
        EndRename(false, false);
    }
    ClearRows();
}

void CNotesTreeCtl::SetFilterMode(int nMode)
{
    try
    {
        // Must come before the switch: GetFilterMode still gives the mode being left, so its
        // current item is stored under the right field. Example: leaving mode 0 on item A with B
        // stored for mode 1, this writes A as the full selection, the read below returns A and B,
        // and B is selected after the switch.
        SaveTreeState();
        // The record as it stands now: a save the rebuild's notification
        // causes must not replace the item of the mode being entered.
        TreeState state;
        if (m_pDataCenter != nullptr && m_pDataCenter->IsDataLoaded())
        {
            m_pDataCenter->ReadTreeState(state, false);
        }
        {
            FlagScope applying(m_bApplyingState);
            CTreeCtl::SetFilterMode(nMode);
            // Asks for the mode again instead of trusting nMode, so the id matches the mode the
            // base class really ended in.
            const CRecordId& id = GetFilterMode() == 0 ? state.m_fullSelection : state.m_filteredSelection;
            // A negative row means that nothing is stored or the item is not among the rows of
            // this mode; the selection the base class left then stands.
            const int nRow = id.IsZero() ? -1 : RowOfId(id);
            if (nRow >= 0)
            {
                SelectNode(GetRowNode(nRow), false, false);
                NotifySelectionChanged();
            }
        }
        if (GetSafeHwnd() != nullptr)
        {
            Invalidate();
        }
        // Called after the scope has ended, since a call during the switch returned early. It
        // stores the new mode with its item and tells the notify window. If an outer scope had the
        // flag set already, this call does nothing either.
        OnFilterModeChanged();
    }
    catch (...)
    {
    }
}

void CNotesTreeCtl::OnFilterModeChanged()
{
    if (m_bApplyingState)
    {
        return;
    }
    SaveTreeState();
    SendFilterChanged();
}

void CNotesTreeCtl::SendFilterChanged()
{
    CWnd* pNotify = GetSafeHwnd() != nullptr ? GetNotifyWindow() : nullptr;
    if (pNotify != nullptr)
    {
        // SendMessage returns only after the receiver has handled the message, so the tree must be
        // in its final state here. The tree's pointer tells the receiver which tree changed.
        pNotify->SendMessage(UWM_TREE_FILTER_CHANGED, reinterpret_cast<WPARAM>(this), 0);
    }
}

void CNotesTreeCtl::NotifySelectionChanged()
{
    OnSelectionChanged(true, true);
}

// ---- keys --------------------------------------------------------------------------------

bool CNotesTreeCtl::OnKeyDown(UINT nVirtKey)
{
    try
    {
        // Tested before the key table, so an action assigned to Escape cannot take the key from an
        // open rename.
        if (IsRenaming() && nVirtKey == VK_ESCAPE)
        {
            EndRename(false, true);
            return true;
        }
        const int nAction = TranslateKey(nVirtKey);
        if (HandleKeyAction(nAction, nVirtKey))
        {
            return true;
        }
        // Reached only when no action claimed Enter. The parent gets a Tab key press instead,
        // posted so that it is handled after this key message is done. During a rename Enter goes
        // on to the base class.
        if (nVirtKey == VK_RETURN && !IsRenaming())
        {
            CWnd* pParent = GetParent();
            if (pParent != nullptr)
            {
                pParent->PostMessage(WM_KEYDOWN, VK_TAB, 0);
            }
            return true;
        }
        return CTreeCtl::OnKeyDown(nVirtKey);
    }
    catch (...)
    {
        return false;
    }
}

bool CNotesTreeCtl::HandleKeyAction(int nAction, UINT nVirtKey)
{
    // The tree reuses the editor's actions with meanings of its own, for instance Strikeout for
    // switching the task function. Reassigning a key in the key table therefore moves the tree's
    // shortcut as well.
    switch (nAction)
    {
    case EditorAction_Cut:
        return RunCommand(kCmdCut);
    case EditorAction_Copy:
        return RunCommand(kCmdCopy);
    case EditorAction_Paste:
        return RunCommand(kCmdPaste);
    case EditorAction_Host9:
        return RunCommand(kCmdDelete);
    case EditorAction_SortDescending:
        OpenSortMenuByKey();
        return true;
    case EditorAction_InsertAlarm:
        return RunCommand(kCmdReminder);
    case EditorAction_InsertCheckBox:
        return RunCommand(kCmdTaskDone);
    case EditorAction_Strikeout:
        return RunCommand(kCmdTaskOff);
    case EditorAction_Bold:
        return RunCommand(kCmdBold);
    case EditorAction_ContextMenu:
        OpenContextMenuForCurrentRow();
        return true;
    default:
        break;
    }
    // New items and rename are not the tree's while the rename editor is open.
    if (IsRenaming())
    {
        return false;
    }
    // The bare letters are a fallback: they count only when the key table gives no action and no
    // modifier is down. Virtual key codes of letters equal the capital letters, so 'N' matches
    // whatever the Caps Lock state.
    const bool bPlain = !AnyModifierDown();
    if (nAction == EditorAction_Host56 || (nAction == EditorAction_None && bPlain && nVirtKey == 'N'))
    {
        return RunCommand(kCmdNewNote);
    }
    if (nAction == EditorAction_Host57 || (nAction == EditorAction_None && bPlain && nVirtKey == 'F'))
    {
        return RunCommand(kCmdNewFolder);
    }
    if (nAction == EditorAction_Host58)
    {
        return RunCommand(kCmdRename);
    }
    return false;
}

// ---- mouse -------------------------------------------------------------------------------

int CNotesTreeCtl::TextStartX(int nRow) const
{
    CTreeNode* pNode = GetRowNode(nRow);
    const int nIcons = pNode != nullptr ? std::max(0, pNode->GetIconCount()) : 0;
    // One slot more than there are attribute icons. With an indent of 20, icons 16 wide, a Scale()
    // of 1 and two attribute icons, the text starts 20 + 17 * 3 = 71 from the edge: the left one,
    // or the right one in a mirrored layout.
    const int nStart = GetIndent(nRow) + (TreeIconWidth() + Scale()) * (nIcons + 1);
    const RECT& area = GetRowsArea();
    return IsMirroredLayout(false) ? area.right - nStart : area.left + nStart;
}

// Looks at x only; the caller must have found the row from the point's y.
bool CNotesTreeCtl::IsOnAttributeIcon(int nRow, CPoint point) const
{
    CTreeNode* pNode = GetRowNode(nRow);
    const int nIcons = pNode != nullptr ? pNode->GetIconCount() : 0;
    for (int i = 0; i < nIcons; ++i)
    {
        const RECT icon = GetAttributeIconRect(nRow, i);
        // The gap after an icon counts as part of it: for an icon from 40 to 56 and a Scale() of
        // 1, x = 56 is a hit and 57 is not.
        if (point.x >= icon.left && point.x < icon.right + Scale())
        {
            return true;
        }
    }
    return false;
}

void CNotesTreeCtl::OnRButtonDown(UINT nFlags, CPoint point)
{
    // The base class handles the press first, so the menu opens for the selection that the click
    // leaves behind.
    CTreeCtl::OnRButtonDown(nFlags, point);
    try
    {
        const int nRow = RowAtY(point.y, false);
        if (nRow >= 0 && !IsOnAttributeIcon(nRow, point))
        {
            ShowContextMenuAt(point);
        }
    }
    catch (...)
    {
    }
}

void CNotesTreeCtl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    try
    {
        const int nRow = RowAtY(point.y, false);
        const bool bMirrored = IsMirroredLayout(false);
        const int nTextX = nRow >= 0 ? TextStartX(nRow) : 0;
        // In a mirrored layout the text runs leftwards from its start, which reverses the
        // comparison. Without a row the result means nothing, and the row test below rejects it.
        const bool bOnText = bMirrored ? point.x <= nTextX : point.x >= nTextX;
        if (!IsRenaming() && nRow >= 0 && nRow == GetCurrentRow() && GetSelectedCount() == 1 && bOnText)
        {
            RunCommand(kCmdRename);
            return;
        }
    }
    catch (...)
    {
        return;
    }
    // Windows sends the double click in place of a second button-down message. Passing it on as a
    // plain press keeps quick clicks working outside the rename case.
    CTreeCtl::OnLButtonDown(nFlags, point);
}

// ---- commands ----------------------------------------------------------------------------

BOOL CNotesTreeCtl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    try
    {
        // Menus send plain commands; control notifications carry their window.
        if (lParam == 0 && RunCommand(LOWORD(wParam)))
        {
            return TRUE;
        }
    }
    catch (...)
    {
        // A command that threw counts as handled, so the base class does not try it as well.
        return TRUE;
    }
    return CTreeCtl::OnCommand(wParam, lParam);
}

// The common entry for menu commands and keys. True means that the id is known, not that the
// operation succeeded; false lets OnCommand pass the message to the base class.
bool CNotesTreeCtl::RunCommand(UINT nId)
{
    switch (nId)
    {
    case kCmdCut:
        CopySelection(true);
        return true;
    case kCmdCopy:
        CopySelection(false);
        return true;
    case kCmdPaste:
        Paste();
        return true;
    case kCmdDelete:
        DeleteSelection(true, false, false);
        return true;
    case kCmdEmptyRecycleBin:
        EmptyRecycleBin();
        return true;
    case kCmdRename:
        RenameCurrent();
        return true;
    case kCmdNewFolder:
        NewItem(kNewFolder);
        return true;
    case kCmdNewNote:
        NewItem(kNewNote);
        return true;
    case kCmdItemProperties:
        ShowItemProperties();
        return true;
    default:
        return RunAttributeCommand(nId);
    }
}

bool CNotesTreeCtl::IsCommandBuilt(int nId)
{
    // Both ranges are inclusive: 1028 and 2551 pass, 1029 and 2562 do not. A command id added
    // outside them stays disabled in the menu until the test is extended.
    return (nId >= kCmdCut && nId <= kCmdRemovePassword) || (nId >= kCmdSortFirst && nId <= kCmdSortLast);
}
