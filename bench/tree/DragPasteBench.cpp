/*
 * Measures a drag's offer and a paste on one tree control over a small outline: an expanded folder
 * of notes to drag and an empty folder to paste into. The notes to paste come from a second root
 * outside the control, are written once to a memory stream, and that stream is read back in each
 * paste. Both measurements give TimeRuns a second function that undoes the work of a run.
 */
#include "DragPasteBench.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/outline/ItemsClipboard.h"
#include "Shared/outline/TreeCtl.h"
#include "Shared/outline/TreeDataSource.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeNoteNode.h"
#include "bench/BenchRuns.h"

#include <windows.h>

#include <cstdio>

namespace
{
const int kDragged = 1000;
const int kPasted = 10000;
const int kRepeats = 9;

// Notes with a few lines of text each under the folder.
void AddNotes(CTreeFolderNode& folder, int nCount, UINT32& nId)
{
    CRichTextDocument body;
    SetDocumentPlainText(body, L"A line of the note's text, long enough to be a sentence.\n"
                               L"A second line with a few more words.\nAnd a third one.");
    for (int i = 0; i < nCount; ++i)
    {
        // The counter is the caller's, so ids go on from call to call: the dragged notes get 3 to
        // 1002, the pasted ones 1005 to 11004.
        auto* pNote = static_cast<CTreeNoteNode*>(folder.AddChildNote(false, CRecordId(nId++), -1, 0, false));
        pNote->SetTitle(L"A note with a title", false);
        pNote->SetDocument(body, false);
    }
}
} // namespace

void RunDragPasteBench(CWnd& host, CLanguage* pLanguage)
{
    CTreeDefaultFolder root(nullptr, false, CRecordId(1));
    UINT32 nId = 2;
    auto* pFolder = static_cast<CTreeFolderNode*>(root.AddChildFolder(false, CRecordId(nId++), -1, 0, false));
    pFolder->SetExpandedFlag(0, true);
    AddNotes(*pFolder, kDragged, nId);
    auto* pTarget = static_cast<CTreeFolderNode*>(root.AddChildFolder(false, CRecordId(nId++), -1, 0, false));
    CTreeCtl tree(&root, false, pLanguage, false);
    tree.Create(&host);
    tree.MoveWindow(0, 0, 400, 800);

    CTreeNodeArray dragged;
    for (int i = 0; i < kDragged; ++i)
    {
        dragged.Add(pFolder->GetChild(i, false));
    }
    CTreeDataSource source(&tree);
    ReportRuns("drag start: offer 1,000 selected notes",
               TimeRuns(kRepeats, [&](int) { source.Offer(dragged); }, [&]() { source.Finish(); }));

    // The stream of 10,000 notes, as a drag or a copy writes it.
    CTreeDefaultFolder sourceRoot(nullptr, false, CRecordId(nId++));
    AddNotes(sourceRoot, kPasted, nId);
    CTreeNodeArray items;
    for (int i = 0; i < kPasted; ++i)
    {
        items.Add(sourceRoot.GetChild(i, false));
    }
    CMemFile data, text;
    WriteItemsClipboardPayload(items, false, data, text, false);
    const UINT nSize = static_cast<UINT>(data.GetLength());
    // The length is read before the buffer is detached. From here on the buffer belongs to this
    // function, hence the free() after the last paste.
    BYTE* pBytes = data.Detach();
    std::printf("tree data stream of 10,000 notes: %u bytes\n", nSize);
    // Emptying the target keeps the notes of one paste from piling up under the next, which would
    // make the runs unlike each other.
    ReportRuns("paste 10,000 notes from the tree data stream",
               TimeRuns(kRepeats, [&](int) { pTarget->PasteSerializedNodes(0, false, pBytes, nSize, nullptr); },
                        [&]() { pTarget->DeleteChildNodes(); }));
    free(pBytes);
    tree.DestroyWindow();
}
