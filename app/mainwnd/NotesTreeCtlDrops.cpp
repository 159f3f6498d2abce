// CNotesTreeCtl: the drag source of the selected items, files and file names
// dropped from other programs.
#include "NotesTreeCtl.h"

#include "Shared/convert/HtmlWriter.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Logger.h"
#include "Shared/core/TextEncoding.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/win32/ClipboardBlock.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeNoteNode.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"

#include <shellapi.h>

#include <algorithm>
#include <cwchar>

namespace
{
// Longest path a "FileNameW" block is read for (UTF-16 units).
const size_t kMaxDroppedPath = 32767;

// Null for a missing target and for a node that is not a folder item, so both are refused in the
// same way.
CFolderItem* AsDropFolder(CTreeNode* pNode)
{
    return pNode != nullptr && pNode->IsKind(kTreeKindFolderItem) ? static_cast<CFolderItem*>(pNode) : nullptr;
}
} // namespace

void CNotesTreeCtl::OnStartDrag(const CTreeNodeArray& nodes)
{
    // StartDrag gets an array of its own, as the caller's is const. Only the pointers are copied,
    // not the items.
    CTreeNodeArray dragged;
    dragged.Append(nodes);
    m_dataSource.StartDrag(dragged);
}

void CNotesTreeCtl::GetDroppedPaths(HDROP hDrop, CStringArray& paths)
{
    // The index 0xFFFFFFFF asks DragQueryFile for the number of files. A null handle counts as
    // none and leaves paths unchanged.
    const UINT nCount = hDrop != nullptr ? ::DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0) : 0;
    for (UINT i = 0; i < nCount; ++i)
    {
        // The length comes without the closing zero, so the buffer needs one more. A path of 8
        // characters is read into 9, and ReleaseBuffer then sets the length back to 8.
        const UINT nLength = ::DragQueryFileW(hDrop, i, nullptr, 0);
        CString strPath;
        ::DragQueryFileW(hDrop, i, strPath.GetBuffer(static_cast<int>(nLength) + 1), nLength + 1);
        strPath.ReleaseBuffer(static_cast<int>(nLength));
        paths.Add(strPath);
    }
}

// Joins the texts of the selected notes, in the order of the array, into one page for the
// clipboard. The result is empty if no note gives any text.
CStringA CNotesTreeCtl::MakeNotesHtmlBlock(CTreeNodeArray& nodes)
{
    CRichTextDocument document;
    CString strTitle;
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        CRichTextDocument body;
        // Folders, and notes whose document cannot be fetched, are left out without failing the
        // rest.
        if (!nodes[i]->IsNote() || !static_cast<CTreeNoteNode*>(nodes[i])->GetDocument(body))
        {
            continue;
        }
        // The page takes the title of the first note used that has one.
        if (strTitle.IsEmpty())
        {
            strTitle = nodes[i]->GetTitle(false);
        }
        document.Append(body);
    }
    CString strPage;
    CString strFolder;
    CString strFilesFolder;
    if (document.IsEmpty() || !ExportHtml(document, strPage, strTitle, strFolder, strFilesFolder, true, false))
    {
        return CStringA();
    }
    // The HTML clipboard format is UTF-8 and its header counts in bytes, so the page is converted
    // before the header is put on.
    return MakeHtmlClipboardText(WideToUtf8(strPage));
}

// The result tells whether the drop found a usable place, not whether a file was imported: it is
// true even if the importer took none.
bool CNotesTreeCtl::OnDropFiles(HDROP hDrop, CPoint point)
{
    try
    {
        CStringArray dropped;
        GetDroppedPaths(hDrop, dropped);
        const TreeDropPosition pos = HitTestDrop(point, true);
        CFolderItem* pFolder = AsDropFolder(pos.target);
        if (!pos.ok || pFolder == nullptr || dropped.GetSize() == 0 || m_pDataCenter == nullptr)
        {
            return false;
        }
        CStringArray paths;
        for (INT_PTR i = 0; i < dropped.GetSize(); ++i)
        {
            // Names that FileExists does not confirm are dropped, so the importer gets only the
            // others.
            if (FileExists(dropped[i]))
            {
                paths.Add(dropped[i]);
            }
        }
        CImportedItemArray results;
        if (paths.GetSize() > 0 && m_pDataCenter->ImportFiles(this, paths, results) && !results.empty())
        {
            // pos.index can be passed as it is, because InsertImportedItems turns a filtered index
            // into a real one. As the folder is given, the selection plays no part in the placing.
            InsertImportedItems(results, pFolder, pos.index);
        }
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on dropping files onto the tree");
        return false;
    }
}

bool CNotesTreeCtl::OnDropFileName(HGLOBAL hGlobal, CPoint point)
{
    try
    {
        const TreeDropPosition pos = HitTestDrop(point, true);
        // The block is locked before the position is judged, so the refusal below has to unlock it
        // again.
        const auto* pText = hGlobal != nullptr ? static_cast<const wchar_t*>(::GlobalLock(hGlobal)) : nullptr;
        if (!pos.ok || pText == nullptr)
        {
            if (pText != nullptr)
            {
                ::GlobalUnlock(hGlobal);
            }
            return false;
        }
        // The block need not end with a zero: read within its size.
        const size_t nUnits = std::min(::GlobalSize(hGlobal) / sizeof(wchar_t), kMaxDroppedPath);
        // A block of 20 bytes is read for at most 10 characters, fewer if a zero comes first.
        // CString makes its own copy, so the block can be unlocked at once.
        const CString strPath(pText, static_cast<int>(wcsnlen(pText, nUnits)));
        ::GlobalUnlock(hGlobal);
        // A note that was refused leaves the rows and the selection alone, but the drop still
        // counts as handled.
        if (CTreeNode* pNote = AddDroppedFileNameNote(strPath, pos))
        {
            RebuildRows(false, true);
            SelectNode(pNote, true, true);
        }
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on dropping a file name onto the tree");
        return false;
    }
}

// Makes a note with the path as its title, and either gives it back complete or returns null.
// Rebuilding the rows and selecting the note is left to the caller.
CTreeNode* CNotesTreeCtl::AddDroppedFileNameNote(const CString& strPath, const TreeDropPosition& pos)
{
    CFolderItem* pFolder = AsDropFolder(pos.target);
    if (pFolder == nullptr || strPath.IsEmpty())
    {
        return nullptr;
    }
    // A text file's body comes through the importer's decoding; one that
    // cannot be read (too large, gone) is refused before anything is made.
    CString strBody = strPath;
    // The extension is compared without regard to case: list.TXT gets the text of the file as its
    // body, while photo.png keeps the path itself.
    if (ExtractFileExtension(strPath).CompareNoCase(L"txt") == 0 &&
        (m_pDataCenter == nullptr || !m_pDataCenter->ReadImportText(strPath, strBody)))
    {
        return nullptr;
    }
    const int nMode = GetFilterMode();
    if (!pFolder->IsExpanded(nMode))
    {
        pFolder->Expand(nMode, true);
        // Only a protected folder that stayed closed refuses the note. One that did not open for
        // another reason still takes it.
        if (!pFolder->IsExpanded(nMode) && pFolder->IsPasswordProtected(true, false))
        {
            return nullptr;
        }
    }
    CTreeNode* pNote = pFolder->AddChildNote(nMode != 0, CRecordId(), pos.index, 0, true);
    // The kind is checked here because the cast to CNoteItem below relies on it.
    if (pNote == nullptr || !pNote->IsKind(kTreeKindNoteItem))
    {
        return nullptr;
    }
    pNote->SetTitle(strPath, true);
    CRichTextDocument document;
    SetDocumentPlainText(document, strBody);
    if (pNote->GetId().IsZero() || !static_cast<CNoteItem*>(pNote)->SetDocument(document, true))
    {
        // One step: a note that cannot be stored whole goes again.
        LogPrintf(L"Error: the dropped file name cannot be stored as a note");
        // The index is looked up again among all children, since pos.index may count only visible
        // ones. Both calls pass false so that they count alike.
        const int nIndex = pFolder->GetChildIndex(pNote, false);
        if (nIndex >= 0)
        {
            pFolder->DeleteChild(nIndex, false);
        }
        return nullptr;
    }
    return pNote;
}
