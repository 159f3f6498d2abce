/*
 * Writes chosen tree items to one RTF, HTML or text file, and inserts imported items into the
 * tree. For export, ExportItems asks for a path, merges the items into one document and has it
 * written in the format of the path's extension. For import, InsertImportedItems turns a flat list
 * with levels into folders and notes while child list writes are batched. The insertion is all or
 * nothing: if a part cannot be stored, the new children of the starting folder are removed again.
 */
#include "DataCenter.h"

#include "Shared/convert/HtmlWriter.h"
#include "Shared/convert/RtfWriter.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Launcher.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/TextEncoding.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/outline/TreeNoteNode.h"
#include "app/core/Prefs.h"
#include "app/model/AlarmScheduler.h"
#include "app/model/ModelDialogs.h"
#include "app/model/NoteItem.h"

#include <vector>

namespace
{
// The filter just offers the formats; WriteExport goes by the extension of the final path.
const wchar_t kExportFilter[] = L"HTML Document (*.htm; *.html)|*.htm;*.html|Rich-Text RTF document (*.rtf)|*.rtf|"
                                L"Plain Text (*.txt)|*.txt||";
const wchar_t kFilesFolderSuffix[] = L" - files";

// The system's reason for the last failed call, on one line.
CString LastErrorReason()
{
    // Must run straight after the failed call, before another system call can replace the error
    // code.
    CString strReason = GetLastErrorText();
    strReason.TrimRight();
    return strReason.IsEmpty() ? CString(L"unknown error") : strReason;
}

// Replaces an existing file and lets nobody else open it during the write. strReason is set on
// failure alone.
bool WriteBytes(const CString& strPath, const void* pBytes, DWORD nCount, CString& strReason)
{
    HANDLE hFile = CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        strReason = LastErrorReason();
        return false;
    }
    DWORD nWritten = 0;
    // WriteFile can succeed with fewer bytes than asked for, so the count is compared as well.
    bool bOk = WriteFile(hFile, pBytes, nCount, &nWritten, nullptr) && nWritten == nCount;
    if (!bOk)
    {
        // Read before CloseHandle, which could change the error code.
        strReason = LastErrorReason();
    }
    CloseHandle(hFile);
    return bOk;
}

// The document in the format that the extension names (ignoring case):
// RTF, HTML with a files folder beside it, else UTF-8 text. On false
// strReason says why; failures lists the pictures and files of an HTML
// page that could not be written ("path: reason").
bool WriteExport(const CRichTextDocument& document, const CString& strPath, const CString& strTitle,
                 CString& strReason, CStringArray& failures)
{
    const CString strExtension = ExtractFileExtension(strPath);
    if (strExtension.CompareNoCase(L"rtf") == 0)
    {
        CStringA rtf;
        if (!WriteRtf(document, rtf))
        {
            strReason = L"the RTF text could not be made";
            return false;
        }
        // The length leaves out the terminating null, so none ends up in the file.
        return WriteBytes(strPath, rtf.GetString(), static_cast<DWORD>(rtf.GetLength()), strReason);
    }
    CStringA bytes;
    if (strExtension.CompareNoCase(L"htm") == 0 || strExtension.CompareNoCase(L"html") == 0)
    {
        CString strHtml;
        CString strFolder = ExtractFolderPath(strPath);
        CString strFilesFolder = ExtractFileName(strPath, true) + kFilesFolderSuffix;
        // A picture or file that cannot be written goes into failures and does not by itself make
        // the export fail; ExportItems reports those separately.
        if (!ExportHtml(document, strHtml, strTitle, strFolder, strFilesFolder, false, false, &failures))
        {
            strReason = L"the HTML page could not be made";
            return false;
        }
        bytes = WideToUtf8(strHtml);
    }
    else
    {
        CString strText;
        DocumentToPlainText(document, strText);
        bytes = WideToUtf8(strText);
    }
    return WriteBytes(strPath, bytes.GetString(), static_cast<DWORD>(bytes.GetLength()), strReason);
}
} // namespace

void CDataCenter::ExportItems(CWnd* pParent, CTreeNodeArray* pItems)
{
    if (pItems == nullptr || pItems->GetSize() == 0)
    {
        return;
    }
    CPrefs* pPrefs = GetAppPrefs();
    // The first item gives both the proposed file name and the page title, even when several items
    // are exported.
    const CString strTitle = pItems->GetAt(0)->GetTitle(true);
    FileDialogRequest request;
    request.m_bOpen = false;
    request.m_strTitle = m_pLanguage != nullptr ? m_pLanguage->GetString(L"EXPORT_DLG_CAPTION") : L"";
    request.m_strFilter = kExportFilter;
    request.m_strDefaultExtension = L"htm";
    request.m_strDefaultName = MakeValidFileName(strTitle);
    request.m_strInitialFolder = pPrefs != nullptr ? pPrefs->GetLastAccessedFolder(false) : CString();
    CString strPath;
    if (!GetModelDialogs().RunFileDialog(request, pParent, strPath))
    {
        return;
    }
    CRichTextLine separator;
    separator.SetText(pPrefs != nullptr ? pPrefs->GetExportBreakMarker() : CString(L"=-="));
    if (pPrefs != nullptr)
    {
        // Remembered before anything is written, so the folder is kept even if the export then
        // fails.
        pPrefs->SetLastAccessedFolder(strPath, false);
    }
    if (!ReplaceExistingFile(strPath))
    {
        return;
    }
    // Sent before the document is built, so changes that listeners make to the items during the
    // broadcast are included.
    BroadcastAppEvent(APPEVT_BEFORE_BACKUP, nullptr);
    CRichTextDocument document;
    BuildExportDocument(*pItems, separator, document);
    CString strReason;
    CStringArray failures;
    if (!WriteExport(document, strPath, strTitle, strReason, failures))
    {
        LogPrintf(L"Error: Cannot write the exported file %s - %s", strPath.GetString(), strReason.GetString());
        ShowError(MessageText(L"ERR_CANNOT_EXPORT_FILE", strPath) + L"\r\n" + strReason);
        return;
    }
    ReportExportFailures(strPath, failures);
}

// The page itself was written by now; this gives one message with a line for each missing
// attachment, and logs each one.
void CDataCenter::ReportExportFailures(const CString& strPath, const CStringArray& failures)
{
    if (failures.IsEmpty())
    {
        return;
    }
    CString strText = MessageText(L"ERR_CANNOT_EXPORT_ATTACHMENTS", strPath);
    for (INT_PTR i = 0; i < failures.GetSize(); ++i)
    {
        LogPrintf(L"Error: Cannot write the exported attachment %s", failures[i].GetString());
        strText += L"\r\n" + failures[i];
    }
    ShowError(strText);
}

// Joins the items in their given order with the separator between them: three items get two
// separators, a single one none. A folder adds its merged content directly to the document.
void CDataCenter::BuildExportDocument(CTreeNodeArray& items, const CRichTextLine& separator,
                                      CRichTextDocument& document)
{
    for (int i = 0; i < items.GetSize(); ++i)
    {
        if (i > 0)
        {
            document.InsertLine(separator);
        }
        CTreeNode* pItem = items[i];
        if (pItem->IsFolder())
        {
            static_cast<CTreeFolderNode*>(pItem)->BuildMergedDocument(document);
        }
        else if (pItem->IsNote())
        {
            // A fresh document for each note, so that its text is appended to the result and not
            // mixed with that of the note before.
            CRichTextDocument body;
            static_cast<CTreeNoteNode*>(pItem)->GetDocument(body);
            document.Append(body);
        }
    }
}

// Adds the items below pParent, or below the root when it is null, starting at nIndex. Returns the
// new note if exactly one item was given. A null result therefore does not tell failure from the
// success of several items.
CTreeNode* CDataCenter::InsertImportedItems(const CImportedItemArray& items, CFolderItem* pParent, int nIndex)
{
    CFolderItem* pStart = pParent != nullptr ? pParent : &m_root;
    // Taken before the first insertion: a rise by the end shows a failed save that no return value
    // reported.
    const UINT nFailedBefore = m_nFailedSaves;
    // The children present now, by pointer. Positions would not do, since the new items may land
    // in the middle.
    const std::set<CTreeNode*> before(pStart->GetChildren().GetData(),
                                      pStart->GetChildren().GetData() + pStart->GetChildren().GetSize());
    // Every folder that receives items writes its child list a few times in
    // all, not once per item; the lists are written last, after the records
    // they name, also when the insertion stops early.
    std::vector<CFolderItem*> batched{pStart};
    pStart->BeginChildBatch();
    CTreeNode* pLastNote = nullptr;
    bool bWhole = false;
    // Stays set until the batches have ended, so it also covers the final writing of the child
    // lists.
    m_bInsertingImport = true;
    try
    {
        pLastNote = InsertImportedBatch(items, pStart, nIndex, batched, bWhole);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on inserting imported items.");
        bWhole = false;
    }
    // Backwards, so a folder inside another one finishes first and the starting folder last.
    for (auto it = batched.rbegin(); it != batched.rend(); ++it)
    {
        // EndChildBatch stands on the left so that it runs even when bWhole is already false;
        // swapped, one failure would leave the remaining batches open.
        bWhole = (*it)->EndChildBatch() && bWhole;
    }
    m_bInsertingImport = false;
    if (!bWhole || m_nFailedSaves != nFailedBefore)
    {
        // One step: what part of it could not be stored takes all of it out.
        LogPrintf(L"Error: the imported items cannot be stored; they are taken out again");
        RemoveNewChildren(pStart, before);
        pLastNote = nullptr;
    }
    if (m_pScheduler != nullptr)
    {
        m_pScheduler->InvalidateForItem(CRecordId()); // the new items may carry alarms
    }
    return items.size() == 1 ? pLastNote : nullptr;
}

// Deletes the direct children that are not in before; imported items deeper down sit below one of
// these.
void CDataCenter::RemoveNewChildren(CFolderItem* pFolder, const std::set<CTreeNode*>& before)
{
    // Runs from the end, because each deletion shifts the children after it.
    for (int i = pFolder->GetChildCount(false) - 1; i >= 0; --i)
    {
        if (before.count(pFolder->GetChild(i, false)) == 0)
        {
            pFolder->DeleteChild(i, false);
        }
    }
}

// The last new note, or null; stops at the first item whose record cannot
// be created. Each folder that gets children is added to batched, its batch
// begun.
CTreeNode* CDataCenter::InsertImportedBatch(const CImportedItemArray& items, CFolderItem* pStart, int nIndex,
                                            std::vector<CFolderItem*>& batched, bool& bWhole)
{
    // Stays false through each early return and turns true once the whole list is through, which
    // tells the caller whether to undo.
    bWhole = false;
    // The path from the starting folder to the one now being filled; its last entry receives the
    // next item.
    std::vector<CFolderItem*> folders{pStart};
    CTreeNode* pLastNote = nullptr;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const CImportedItem& item = items[i];
        CFolderItem* pFolder = folders.back();
        // nIndex applies to the starting folder alone; nested folders get -1.
        int nAt = pFolder == pStart ? nIndex : -1;
        // An item followed by a deeper one becomes a folder, otherwise a note. Levels 0, 1, 1, 0
        // give a folder with two notes, then a note beside it. The last item compares with level
        // 0.
        int nNextLevel = i + 1 < items.size() ? items[i + 1].m_nLevel : 0;
        if (nNextLevel > item.m_nLevel)
        {
            auto* pNew = static_cast<CFolderItem*>(pFolder->AddChildFolder(false, CRecordId(), nAt, 0, true));
            if (pNew == nullptr)
            {
                return pLastNote;
            }
            pNew->BeginChildBatch();
            // Registered as soon as its batch begins, so that the caller ends the batch even after
            // an early return or an exception.
            batched.push_back(pNew);
            pNew->SetTitle(item.m_strTitle, true);
            SetImportedDates(pNew, item);
            // A folder holds no text of its own here, so the item's body becomes a note of the
            // same title inside it.
            if (!item.m_body.IsEmpty() && (pLastNote = AddImportedNote(pNew, item, -1)) == nullptr)
            {
                return pLastNote;
            }
            folders.push_back(pNew);
        }
        else
        {
            if ((pLastNote = AddImportedNote(pFolder, item, nAt)) == nullptr)
            {
                return pLastNote;
            }
            // Never above the starting folder.
            for (int nUp = item.m_nLevel - nNextLevel; nUp > 0 && folders.size() > 1; --nUp)
            {
                // Steps back one folder for each level the next item is higher. Levels 0, 2, 0 ask
                // for two steps although one folder was opened; the size test stops at the
                // starting folder.
                folders.pop_back();
            }
        }
        pFolder->CheckpointChildBatch();
        // Keeps the list order at the insertion point. With nIndex 5 and levels 0, 1, 0 the folder
        // goes to 5, its note gets -1, and the last note goes to 6. A negative nIndex stays as it
        // is.
        if (nIndex >= 0 && pFolder == pStart)
        {
            ++nIndex;
        }
    }
    bWhole = true;
    return pLastNote;
}

// Null means that the note could not be created or its text not stored. An empty title leaves the
// note with the one it was created with.
CNoteItem* CDataCenter::AddImportedNote(CFolderItem* pFolder, const CImportedItem& item, int nIndex)
{
    auto* pNote = static_cast<CNoteItem*>(pFolder->AddChildNote(false, CRecordId(), nIndex, 0, true));
    if (pNote == nullptr)
    {
        return nullptr;
    }
    if (!item.m_strTitle.IsEmpty())
    {
        pNote->SetTitle(item.m_strTitle, true);
    }
    if (!pNote->SetDocument(item.m_body, true))
    {
        // The note is still in its folder at this point; the caller's undo takes it out.
        return nullptr;
    }
    SetImportedDates(pNote, item);
    return pNote;
}

// An import carries one date, which is passed for both dates of the item. Without a valid one the
// item's dates are left alone.
void CDataCenter::SetImportedDates(CTreeNode* pItem, const CImportedItem& item)
{
    if (item.m_bDateValid)
    {
        SetItemDates(pItem->GetId(), &item.m_date, &item.m_date);
    }
}
