// What the main window does with the application events and with the data
// other processes and workers hand it through WM_COPYDATA.
#include "MainFrame.h"

#include "app/mainwnd/FolderViewList.h"
#include "app/mainwnd/NotesTreeCtl.h"

#include "Shared/core/ExternalFileInfo.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/InProcessCopyData.h"
#include "Shared/core/Logger.h"
#include "Shared/core/StringUtils.h"
#include "Shared/controls/SToolBar.h"
#include "app/core/Prefs.h"
#include "Shared/editor/controller/NoteUndoCache.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeNodeEvent.h"
#include "app/model/DataCenter.h"

#include <cstring>

namespace
{
const INT_PTR kUpdateFieldCount = 5;

// UTF-16 text of the block, up to its first zero or its end; false for an
// empty or missing block.
bool ReadCopyDataText(const COPYDATASTRUCT* pData, CString& strText)
{
    if (pData->lpData == nullptr || pData->cbData < sizeof(wchar_t))
    {
        return false;
    }
    const size_t units = pData->cbData / sizeof(wchar_t);
    const wchar_t* pText = static_cast<const wchar_t*>(pData->lpData);
    size_t length = 0;
    while (length < units && pText[length] != 0)
    {
        ++length;
    }
    strText = CString(pText, static_cast<int>(length));
    return true;
}
} // namespace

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
        case APPEVT_MAIN_TOOLBAR_CHANGED:
            OnMainToolbarChangedEvent();
            break;
        case APPEVT_BACKUP_SETTINGS_CHANGED:
            RestartSaveTimers();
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
            memcpy(&nNumber, event.m_payload + CRecordId::kByteSize, sizeof(nNumber));
            // Number 1 is the item's own alarm: it has no object in the text.
            if (OnGotoItemEvent(id) && nNumber != 1 && m_pEditor->IsWindowVisible() &&
                m_pEditor->SelectObjectById(nNumber))
            {
                m_pEditor->SetFocus();
            }
            break;
        }
        case APPEVT_SEARCH_GOTO_BEGIN:
            OnSearchFilterEvent();
            break;
        case APPEVT_SEARCH_GOTO_END:
            OnShowSearchHitsEvent();
            break;
        case APPEVT_BEFORE_BACKUP:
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
    return false;
}

// The current item is forgotten when it or a folder holding it goes.
bool CMainFrame::OnItemDeletedEvent(const CAppEvent& event)
{
    const TreeNodeEventData data = GetTreeNodeEventData(event);
    if (m_pUndoCache != nullptr)
    {
        m_pUndoCache->Remove(data.m_id);
    }
    bool bHandled = false;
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
    if (m_pTree->GetFilterMode() != 0)
    {
        ToggleFilterView();
        return m_pTree->SelectNodeById(id, true, true);
    }
    return false;
}

void CMainFrame::OnFileClosingEvent()
{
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

void CMainFrame::OnMainToolbarChangedEvent()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs != nullptr && m_pMainToolBar != nullptr)
    {
        pPrefs->m_mainToolbarPrefs.ApplyTo(m_pMainToolBar);
    }
    RefreshAll();
}

// The search asks for its results in the tree: filtering goes on, or its
// state is read again when it already is.
void CMainFrame::OnSearchFilterEvent()
{
    ShowMainWindow();
    if (m_pTree == nullptr)
    {
        return;
    }
    if (m_pTree->GetFilterMode() != 0)
    {
        m_pTree->RestoreTreeState(true, true);
    }
    else
    {
        ToggleFilterView();
    }
}

void CMainFrame::OnShowSearchHitsEvent()
{
    if (m_pEditor != nullptr && m_pEditor->IsWindowVisible())
    {
        m_pEditor->FindNext();
        m_pEditor->SetFocus();
        m_pEditor->HighlightSearchHits();
    }
}

LRESULT CMainFrame::OnCopyDataMessage(WPARAM wParam, LPARAM lParam)
{
    try
    {
        auto* pData = reinterpret_cast<COPYDATASTRUCT*>(lParam);
        if (pData == nullptr)
        {
            return 0;
        }
        if (pData->dwData != CExternalFileInfo::kCopyDataId && pData->dwData != kCopyDataUpdateFound)
        {
            return OnCopyData(nullptr, pData);
        }
        // Meant for this process only: another program could otherwise make
        // the window read its record or show an address it chose.
        if (!CInProcessCopyData::IsTicketValid(wParam))
        {
            LogPrintf(L"Warning: WM_COPYDATA %u from outside this process refused",
                      static_cast<unsigned>(pData->dwData));
            return 0;
        }
        if (pData->dwData == CExternalFileInfo::kCopyDataId)
        {
            return OnAttachmentChanged(pData);
        }
        CString strText;
        if (!ReadCopyDataText(pData, strText))
        {
            return 0;
        }
        return OnUpdateFound(strText) ? 1 : 0;
    }
    catch (...)
    {
        return 0;
    }
}

bool CMainFrame::OnUpdateFound(const CString& strText)
{
    CStringArray parts;
    SplitString(strText, L"::", parts, 0);
    if (parts.GetSize() != kUpdateFieldCount)
    {
        return false;
    }
    return ShowUpdateAvailable(parts);
}

// Hand-over from a second start: accepted only for the file open here.
BOOL CMainFrame::OnCopyData(CWnd*, COPYDATASTRUCT* pData)
{
    try
    {
        CString path;
        if (pData == nullptr || pData->dwData != kCopyDataOpenFile || !ReadCopyDataText(pData, path))
        {
            return FALSE;
        }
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
        return FALSE;
    }
}
