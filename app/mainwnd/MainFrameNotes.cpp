// The road of one note through the main window: shown when selected, stored
// when left, loaded again after a change from elsewhere.
#include "MainFrame.h"

#include "app/mainwnd/FolderViewList.h"
#include "app/mainwnd/NotesTreeCtl.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/SearchQuery.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/controller/NoteUndoCache.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeNodeEvent.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "app/core/Prefs.h"
#include "app/model/AlarmScheduler.h"
#include "app/model/DataCenter.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/NoteItem.h"

namespace
{
// Null and items of another kind both give null; the kind test is what makes the cast valid.
CNoteItem* AsNote(CTreeNode* pNode)
{
    return pNode != nullptr && pNode->IsKind(kTreeKindNoteItem) ? static_cast<CNoteItem*>(pNode) : nullptr;
}

bool IsReadOnlyNote(CNoteItem* pNote)
{
    // A note without extended attributes gives null here and counts as writable.
    CItemExtAttributes* pAttributes = pNote->GetItemExtAttributes(false);
    return pAttributes != nullptr && pAttributes->HasFlag(CItemExtAttributes::kReadOnly);
}

// Without a language object the key itself is shown, so a message is never empty for that reason.
CString Text(CLanguage* pLanguage, LPCWSTR pszKey)
{
    return pLanguage != nullptr ? CString(pLanguage->GetString(pszKey)) : CString(pszKey);
}

// Size estimate of the stored note: the undo cache's change stamp.
int NoteStamp(CNoteItem* pNote)
{
    // LoadNoteIntoEditor asks the cache with this number and StoreEditorNote sets it, so both must
    // measure the same way.
    return static_cast<int>(pNote->GetSizeEstimate());
}
} // namespace

// ---- showing the selected item ----------------------------------------------------

void CMainFrame::OnTreeSelectionChanged()
{
    // While ReselectCurrentItem moves the selection back, the tree's report must not start another
    // save.
    if (m_bReselecting || m_pTree == nullptr)
    {
        return;
    }
    try
    {
        CTreeNode* pSelected = m_pTree->GetSelectedNode();
        if (pSelected != m_pCurrentItem)
        {
            // A note that cannot be stored stays open: the tree goes back to it.
            if (!SaveEditorNote(false))
            {
                ReselectCurrentItem();
                return;
            }
            // Changed only after the save, because SaveEditorNote writes into m_pCurrentItem. Set
            // earlier, the text of the old note would go into the new one.
            m_pCurrentItem = pSelected;
            if (CNoteItem* pNote = AsNote(pSelected))
            {
                ShowNote(pNote);
            }
            else
            {
                ShowFolder(pSelected);
            }
        }
        else if (CNoteItem* pNote = AsNote(pSelected))
        {
            // The same item was reported again: the text stays as it is and only the read-only
            // state is brought up to date.
            m_pEditor->SetReadOnly(IsReadOnlyNote(pNote));
        }
        UpdateFileCommandStates();
        UpdateTreeCommandStates();
    }
    catch (...)
    {
    }
}

void CMainFrame::ReselectCurrentItem()
{
    m_bReselecting = true;
    try
    {
        if (m_pCurrentItem != nullptr)
        {
            m_pTree->SelectNode(m_pCurrentItem, false, true);
        }
    }
    catch (...)
    {
    }
    // Reached after an exception too; a flag left on would make the window ignore every later
    // selection.
    m_bReselecting = false;
}

void CMainFrame::ShowNote(CNoteItem* pNote)
{
    // Read before the folder view is hidden, since hiding it can move the focus and with it
    // m_nActivePane.
    const int nPaneBefore = m_nActivePane;
    if (m_pFolderView != nullptr)
    {
        m_pFolderView->ShowWindow(SW_HIDE);
        m_pFolderView->Clear();
    }
    LoadNoteIntoEditor(pNote);
    // The layout is worked out again only when the editor appears, not on each step from note to
    // note.
    if (!m_pEditor->IsWindowVisible())
    {
        m_pEditor->ShowWindow(SW_SHOW);
        RecalcLayout(false);
    }
    OpenAtSearchHit();
    // One editor serves every note, so both states are set anew for each note shown.
    m_pEditor->SetReadOnly(IsReadOnlyNote(pNote));
    m_pEditor->SetProtectedNote(pNote->IsPasswordProtected(true, true));
    // Focus moves to the text only when the note was opened from the folder view. Someone walking
    // through the tree with the keyboard keeps the focus there.
    if (nPaneBefore == PaneFolderView)
    {
        m_pEditor->SetFocus();
    }
}

// Also the way for an empty selection: null or an item that is no folder shows as a null folder in
// the list.
void CMainFrame::ShowFolder(CTreeNode* pFolder)
{
    m_pEditor->ShowWindow(SW_HIDE);
    m_pEditor->Clear();
    if (m_pFolderView != nullptr)
    {
        CTreeFolderNode* pShown = pFolder != nullptr && pFolder->IsFolder() ? static_cast<CTreeFolderNode*>(pFolder) : nullptr;
        m_pFolderView->ShowFolder(pShown, m_pTree->GetFilterMode());
        if (!m_pFolderView->IsWindowVisible())
        {
            m_pFolderView->ShowWindow(SW_SHOW);
            RecalcLayout(false);
        }
    }
}

bool CMainFrame::LoadNoteIntoEditor(CNoteItem* pNote)
{
    CRichTextDocument document;
    // The current stamp goes along, so that an undo history can be told apart from one that
    // belongs to another state of the text.
    const CUndoStack* pUndo = m_pUndoCache != nullptr ? m_pUndoCache->GetForNote(pNote->GetId(), NoteStamp(pNote))
                                                      : nullptr;
    if (!pNote->GetDocument(document))
    {
        LogPrintf(L"Error: Cannot load note body text.");
    }
    const NoteViewState& view = pNote->GetViewState();
    // Scroll, anchor and caret are those SaveEditorNote put into the note when it was left. pUndo
    // may be null.
    bool bLoaded = m_pEditor->LoadDocument(document, view.m_nScroll, view.m_nAnchorLine, view.m_nAnchorIndex,
                                           view.m_nCaretLine, view.m_nCaretIndex, pUndo);
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    m_pEditor->SetItemIdentity(pDataCenter != nullptr ? pDataCenter->GetFilePath() : CString(), pNote->GetId());
    return bLoaded;
}

// While the tree shows search results, a note opens at the first hit of the
// find text when that text is what the global search looked for.
void CMainFrame::OpenAtSearchHit()
{
    CPrefs* pPrefs = GetAppPrefs();
    // Find text and global search must agree on match case, or the hit found here could differ
    // from the one in the results.
    if (pPrefs == nullptr || m_pTree->GetFilterMode() == 0 || pPrefs->m_strFindReplDlgFindLine.IsEmpty() ||
        pPrefs->m_bGlobalSrchMatchCase != pPrefs->m_bFindReplDlgMatchCase)
    {
        return;
    }
    const CString& strFind = pPrefs->m_strFindReplDlgFindLine;
    // The find text may equal the whole query or the term derived from it for highlighting.
    bool bMatch = strFind == pPrefs->m_strGlobalSrchText ||
                  strFind == GetSearchHighlightTerm(pPrefs->m_strGlobalSrchText, pPrefs->m_bGlobalSrchMatchCase,
                                                    pPrefs->m_bGlobalSrchWholeWords, true);
    if (bMatch)
    {
        m_pEditor->FindText(&strFind, pPrefs->m_bFindReplDlgMatchCase, false, true);
    }
}

// ---- storing the open note --------------------------------------------------------

int CMainFrame::AskSaveChanges()
{
    int nAnswer = AppMessageBox(Text(m_pLanguage, L"SAVE_CHANGES_DLG_MSG"), MB_YESNOCANCEL | MB_ICONQUESTION,
                                Text(m_pLanguage, L"SAVE_CHANGES_DLG_CAPTION"), m_pLanguage);
    // Any answer but yes or no, such as 0, becomes IDCANCEL, so an unclear answer keeps the note
    // open.
    return nAnswer == IDYES || nAnswer == IDNO ? nAnswer : IDCANCEL;
}

// False means that the note must stay open: the user cancelled or storing failed. With no note
// current there is nothing to store and the answer is true.
bool CMainFrame::SaveEditorNote(bool bNoPrompt)
{
    CNoteItem* pNote = AsNote(m_pCurrentItem);
    if (pNote == nullptr || m_pEditor == nullptr)
    {
        return true;
    }
    try
    {
        NoteViewState view;
        LONGLONG nScroll = 0;
        m_pEditor->GetViewState(&nScroll, &view.m_nAnchorLine, &view.m_nAnchorIndex, &view.m_nCaretLine,
                                &view.m_nCaretIndex);
        view.m_nScroll = static_cast<int>(nScroll);
        // Set before the modified test, so that the reading position is kept even when the text
        // did not change.
        pNote->SetViewState(view);
        if (!m_pEditor->IsModified())
        {
            return true;
        }
        CPrefs* pPrefs = GetAppPrefs();
        if (pPrefs != nullptr && pPrefs->m_bPromptOnSavingChanges && !bNoPrompt)
        {
            int nAnswer = AskSaveChanges();
            if (nAnswer == IDCANCEL)
            {
                return false;
            }
            if (nAnswer == IDNO)
            {
                // The changes are dropped: the editor shows the stored note again.
                LoadNoteIntoEditor(pNote);
                return true;
            }
        }
    }
    catch (...)
    {
        return true;
    }
    if (!StoreEditorNote(pNote))
    {
        ReportSaveFailure();
        return false;
    }
    return true;
}

// Steps that write; the note-being-saved id keeps the note's own change
// event from loading it again.
bool CMainFrame::StoreEditorNote(CNoteItem* pNote)
{
    CStatusMessageScope status(kPaneReady,
                               Text(m_pLanguage, L"MAIN_WND_STATUS_SAVING") + L" " +
                                   Text(m_pLanguage, L"MAIN_WND_STATUS_WAIT"),
                               CString());
    m_idNoteBeingSaved = pNote->GetId();
    bool bStored = false;
    try
    {
        // A failed alarm write throws, which skips the text below and leaves bStored false.
        StoreNoteAlarms(pNote);
        CRichTextDocument document;
        CUndoStack* pUndo = m_pUndoCache != nullptr ? m_pUndoCache->GetForNote(pNote->GetId(), -1) : nullptr;
        // The note gets the document only when the editor filled it successfully.
        bStored = m_pEditor->SaveDocument(document, pUndo) && pNote->SetDocument(document, true);
        if (bStored && m_pUndoCache != nullptr)
        {
            // A history with no step to undo or redo is dropped from the cache.
            if (pUndo != nullptr && (pUndo->CanUndo(nullptr) || pUndo->CanRedo(nullptr)))
            {
                // Taken after SetDocument, when the estimate fits the new text. If it went from
                // 500 to 520, the stamp becomes 520, the number the next load asks with; the old
                // 500 would no longer match.
                m_pUndoCache->SetStamp(pNote->GetId(), NoteStamp(pNote));
                m_pUndoCache->Trim();
            }
            else
            {
                m_pUndoCache->Remove(pNote->GetId());
            }
        }
    }
    catch (...)
    {
        bStored = false;
    }
    // Cleared after success and failure alike; otherwise OnItemChangedEvent would go on ignoring
    // changes to this note.
    m_idNoteBeingSaved = CRecordId();
    if (bStored)
    {
        // Only a successful store clears the flag, so after a failure the next save tries again.
        m_pEditor->SetModified(0);
        UpdateEditCommandStates();
    }
    return bStored;
}

// The alarm list is written only when the editor's alarm objects changed it.
void CMainFrame::StoreNoteAlarms(CNoteItem* pNote)
{
    // OnEditorStructureChanged may already have put the editor's alarms into the list. Without the
    // reload the comparison below could find no difference, and the change would not be written.
    pNote->ReloadAlarms();
    CAlarmInfoArray* pAlarms = pNote->GetAlarms(true);
    CAlarmInfoArray before;
    // A copy is needed because pAlarms is changed in place below.
    before.Copy(*pAlarms);
    // The text alarms are collected afresh from the editor; left in, they would appear twice.
    pAlarms->RemoveTextAlarms();
    m_pEditor->CollectAlarms(*pAlarms);
    if (pAlarms->IsEqual(before))
    {
        return;
    }
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter != nullptr && pDataCenter->GetAlarmScheduler() != nullptr)
    {
        // Invalidated before the reminder tick, so that the tick works from the new list.
        pDataCenter->GetAlarmScheduler()->InvalidateForItem(pNote->GetId());
    }
    RunReminderTick();
    if (!pNote->SaveAlarms())
    {
        // Caught in StoreEditorNote, which turns it into a failed store.
        throw 1;
    }
}

void CMainFrame::ReportSaveFailure()
{
    try
    {
        CDataCenter* pDataCenter = CDataCenter::GetInstance();
        CString strPath = pDataCenter != nullptr ? pDataCenter->GetFilePath() : CString();
        LogPrintf(L"Error: Cannot save the open note into %s", strPath.GetString());
        CString strText = Text(m_pLanguage, L"MAIN_WND_NOTE_NOT_SAVED");
        // A translation may place the path with ^filename; one without the mark gets the path
        // after a blank line.
        if (strText.Find(L"^filename") >= 0)
        {
            strText.Replace(L"^filename", strPath);
        }
        else
        {
            strText = strText + L"\n\n" + strPath;
        }
        AppMessageBox(strText, MB_OK | MB_ICONERROR, CString(), m_pLanguage);
    }
    catch (...)
    {
    }
}

bool CommitEditorText(bool bNoPrompt)
{
    try
    {
        bool bResult = true;
        CDataCenter* pDataCenter = CDataCenter::GetInstance();
        CMainFrame* pFrame = GetMainFrame();
        if (pDataCenter != nullptr && pDataCenter->IsDataLoaded() && pFrame != nullptr)
        {
            bResult = pFrame->SaveEditorNote(bNoPrompt);
            // The tree state is saved only after the note went through.
            if (bResult && pFrame->GetTree() != nullptr)
            {
                pFrame->GetTree()->SaveTreeState();
            }
        }
        CPrefsBase* pPrefs = GetPrefs();
        if (pPrefs != nullptr)
        {
            // Preferences are saved even when the note was not stored or no data file is loaded.
            pPrefs->Save();
        }
        return bResult;
    }
    catch (...)
    {
        return true;
    }
}

bool CMainFrame::SaveAndBackup(bool bAlwaysTell)
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter == nullptr || !pDataCenter->IsDataLoaded())
    {
        return true;
    }
    // A cancelled or failed save stops here, before the backup.
    return CommitEditorText(false) && pDataCenter->BackupFile(this, false, bAlwaysTell);
}

// Alarm objects typed or removed: the scheduler sees the note's list at
// once; the file gets it when the note is stored.
void CMainFrame::OnEditorStructureChanged()
{
    try
    {
        CTreeNode* pItem = m_pTree != nullptr ? m_pTree->GetSelectedNode() : nullptr;
        if (pItem == nullptr)
        {
            return;
        }
        CAlarmInfoArray* pAlarms = pItem->GetAlarms(true);
        pAlarms->RemoveTextAlarms();
        m_pEditor->CollectAlarms(*pAlarms);
        CDataCenter* pDataCenter = CDataCenter::GetInstance();
        if (pDataCenter != nullptr && pDataCenter->GetAlarmScheduler() != nullptr)
        {
            pDataCenter->GetAlarmScheduler()->InvalidateForItem(pItem->GetId());
        }
        RunReminderTick();
    }
    catch (...)
    {
    }
}

// ---- changes from elsewhere -------------------------------------------------------

void CMainFrame::ReloadCurrentNote()
{
    // Does nothing when a folder or no item is current.
    if (CNoteItem* pNote = AsNote(m_pCurrentItem))
    {
        LoadNoteIntoEditor(pNote);
    }
}

void CMainFrame::ForgetCurrentItem()
{
    // Nothing is stored here. Afterwards SaveEditorNote finds no note to write, and the next
    // selected item counts as a new one.
    m_pCurrentItem = nullptr;
}

bool CMainFrame::OnItemChangedEvent(const CAppEvent& event)
{
    const TreeNodeEventData data = GetTreeNodeEventData(event);
    // Only events for the current item with bit 2 set go on: a change kind of 3 passes, 1 or 4
    // does not.
    if (data.m_pNode == nullptr || data.m_pNode != m_pCurrentItem || (data.m_nChangeKind & 2) == 0)
    {
        return false;
    }
    bool bHandled = false;
    // The event of the window's own save is not handled as a change, since the editor already
    // holds that text.
    if (data.m_id != m_idNoteBeingSaved)
    {
        if (m_pEditor != nullptr && m_pEditor->IsWindowVisible())
        {
            ReloadCurrentNote();
            bHandled = true;
        }
        else
        {
            // With the folder view on screen the event counts as handled, though no note is
            // loaded.
            bHandled = m_pFolderView != nullptr && m_pFolderView->IsWindowVisible();
        }
    }
    UpdateRemindersStatus();
    return bHandled;
}
