// What the main window does with the application events and with the data
// other processes and workers hand it through WM_COPYDATA.
#include "MainFrame.h"

#include "app/mainwnd/FolderViewList.h"
#include "app/mainwnd/NotesTreeCtl.h"

#include "Shared/core/ExternalFileInfo.h"
#include "Shared/core/FileUtils.h"
#include "Shared/editor/controller/NoteUndoCache.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeNodeEvent.h"
#include "app/model/DataCenter.h"

#include <cstring>

// Only the item-changed and item-deleted handlers can make the result true; the other events
// report false even when they were acted on.
bool CMainFrame::OnAppEvent(const CAppEvent& event)
{
    try
    {
        switch (event.m_nCode)
        {
        case APPEVT_ITEM_CHANGED:
            return OnItemChangedEvent(event);
        case APPEVT_ITEM_DELETED:
            return OnItemDeletedEvent(event);
        case APPEVT_BACKUP_SETTINGS_CHANGED:
            RestartSaveTimers();
            break;
        case APPEVT_MAIN_TOOLBAR_CHANGED:
            OnMainToolbarChangedEvent();
            break;
        case APPEVT_DISPLAY_CHANGED:
            ApplyAppearance();
            RecalcLayout(true);
            break;
        case APPEVT_GOTO_ITEM:
        {
            CRecordId id;
            id.LoadFrom(event.m_payload);
            OnGotoItemEvent(id);
            break;
        }
        case APPEVT_OPEN_ALARM_ITEM:
        {
            // Payload: the item id, then the alarm number (int32).
            CRecordId id;
            id.LoadFrom(event.m_payload);
            INT32 nNumber = 0;
            // Copied byte by byte because the number follows the id inside a byte payload and need
            // not be aligned for an INT32.
            memcpy(&nNumber, event.m_payload + CRecordId::kByteSize, sizeof(nNumber));
            // Number 1 is the item's own alarm: it has no object in the text.
            if (OnGotoItemEvent(id) && nNumber != 1 && m_pEditor->IsWindowVisible() &&
                m_pEditor->SelectObjectById(nNumber))
            {
                // Focus moves to the editor only once the object is found and selected; otherwise
                // it stays where OnGotoItemEvent left it.
                m_pEditor->SetFocus();
            }
            break;
        }
        case APPEVT_BEFORE_BACKUP:
            // The result is not looked at, so text that could not be committed does not hold up
            // the event.
            CommitEditorText(false);
            break;
        case APPEVT_FILE_CLOSING:
            OnFileClosingEvent();
            break;
        case APPEVT_FILE_OPENED:
            OnFileOpenedEvent();
            break;
        default:
            break;
        }
    }
    catch (...)
    {
    }
    // Also reached after an exception: it is swallowed above, so a handler that threw counts as
    // not having handled the event.
    return false;
}

// The current item is forgotten when it or a folder holding it goes.
bool CMainFrame::OnItemDeletedEvent(const CAppEvent& event)
{
    const TreeNodeEventData data = GetTreeNodeEventData(event);
    if (m_pUndoCache != nullptr)
    {
        // Done for the deleted id whether or not that item is the current one.
        m_pUndoCache->Remove(data.m_id);
    }
    bool bHandled = false;
    // Walks from the current item up to the root, comparing node addresses. With note N current in
    // folder B inside folder A, deleting A compares N, then B, then A, and matches at the third
    // step. An event without a node skips the walk.
    for (CTreeNode* pNode = m_pCurrentItem; pNode != nullptr && data.m_pNode != nullptr; pNode = pNode->GetParent())
    {
        if (pNode == data.m_pNode)
        {
            ForgetCurrentItem();
            bHandled = true;
            break;
        }
    }
    UpdateRemindersStatus();
    return bHandled;
}

// Brings up the window before looking for the item, so it shows even when the id is not found. The
// result tells OnAppEvent whether an object inside the note can be selected next.
bool CMainFrame::OnGotoItemEvent(const CRecordId& id)
{
    ShowMainWindow();
    if (m_pTree == nullptr)
    {
        return false;
    }
    if (m_pTree->SelectNodeById(id, true, true))
    {
        return true;
    }
    // An active filter may be hiding the item, so the view is toggled once and searched again. It
    // is not toggled back if the second search fails too.
    if (m_pTree->GetFilterMode() != 0)
    {
        ToggleFilterView();
        return m_pTree->SelectNodeById(id, true, true);
    }
    return false;
}

void CMainFrame::OnFileClosingEvent()
{
    // Must come first, while the editor still holds the text and the current item is still known;
    // the steps below drop both.
    CommitEditorText(false);
    ForgetCurrentItem();
    if (m_pTree != nullptr)
    {
        m_pTree->ResetTree();
    }
    if (m_pEditor != nullptr)
    {
        m_pEditor->Clear();
    }
    if (m_pUndoCache != nullptr)
    {
        m_pUndoCache->Clear();
    }
    if (m_pFolderView != nullptr)
    {
        m_pFolderView->Clear();
    }
}

void CMainFrame::OnFileOpenedEvent()
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter == nullptr || !pDataCenter->IsDataLoaded())
    {
        // With no data loaded there is nothing to show, so the window closes. The qualified call
        // runs the base class handler itself, not an override in CMainFrame.
        CBaseWnd::OnClose();
        return;
    }
    UpdateTitle();
    UpdateFilterState();
    if (m_pTree != nullptr)
    {
        m_pTree->RestoreTreeState(true, true);
    }
    UpdateFileCommandStates();
    UpdateStatusBar();
}

// Hand-over from a second start: accepted only for the file open here.
BOOL CMainFrame::OnCopyData(CWnd*, COPYDATASTRUCT* pData)
{
    try
    {
        if (pData != nullptr && pData->dwData == CExternalFileInfo::kCopyDataId)
        {
            return static_cast<BOOL>(OnAttachmentChanged(pData));
        }
        // Two bytes are the least that can hold one character of the path.
        if (pData == nullptr || pData->dwData != kCopyDataOpenFile || pData->lpData == nullptr || pData->cbData < 2)
        {
            return FALSE;
        }
        // Whole characters only: 7 bytes give 3 units, and the odd byte is ignored.
        size_t units = pData->cbData / sizeof(wchar_t);
        const wchar_t* pText = static_cast<const wchar_t*>(pData->lpData);
        size_t length = 0;
        // The sender's text need not be null-terminated, so the scan stops at the first null or at
        // the end of the data. Units "a", "b", null, "c" give length 2.
        while (length < units && pText[length] != 0)
        {
            ++length;
        }
        CString path(pText, static_cast<int>(length));
        CDataCenter* pDataCenter = CDataCenter::GetInstance();
        // Windows paths name the same file in any letter case.
        if (path.IsEmpty() || pDataCenter == nullptr || !IsSameFilePath(path, pDataCenter->GetFilePath()))
        {
            return FALSE;
        }
        BringToFront();
        return TRUE;
    }
    catch (...)
    {
        // To the sender a failure looks the same as a refusal.
        return FALSE;
    }
}
