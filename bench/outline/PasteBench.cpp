/*
 * Measures paste and copy on a flat list of notes. MakeStream serializes a temporary tree into
 * plain bytes, and RunPasteBench feeds them to the root folder of a fresh data file, then
 * serializes the pasted nodes again. Preparing the stream, creating the file and collecting the
 * nodes stay outside both stopwatches.
 */
#include "PasteBench.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/outline/ItemsClipboard.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeNoteNode.h"
#include "app/model/DataCenter.h"
#include "bench/Stopwatch.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace
{
// The printed labels spell out 10,000, so they have to change together with this number.
const int kPasted = 10000;

// The stream of nCount notes with a short body each.
std::vector<BYTE> MakeStream(int nCount)
{
    CTreeDefaultFolder root(nullptr, false, CRecordId(1u));
    CRichTextDocument body;
    SetDocumentPlainText(body, L"A line of the note's text, long enough to be a sentence.\n"
                               L"A second line with a few more words.\nAnd a third one.");
    CTreeNodeArray items;
    for (int i = 0; i < nCount; ++i)
    {
        // The root has id 1, so the notes take 2 to 10,001 and no id occurs twice.
        auto* pNote = static_cast<CTreeNoteNode*>(root.AddChildNote(false, CRecordId(i + 2u), -1, 0, false));
        pNote->SetTitle(L"A note with a title", false);
        pNote->SetDocument(body, false);
        items.Add(pNote);
    }
    CMemFile data, text;
    WriteItemsClipboardPayload(items, false, data, text, false);
    const UINT nSize = static_cast<UINT>(data.GetLength());
    // The size is read before Detach takes the buffer out of the file object. From here the buffer
    // belongs to this function, which copies it and releases it with free.
    BYTE* pBytes = data.Detach();
    std::vector<BYTE> bytes(pBytes, pBytes + nSize);
    free(pBytes);
    return bytes;
}
} // namespace

void RunPasteBench(const CString& strFolder)
{
    const std::vector<BYTE> stream = MakeStream(kPasted);
    const CString strPath = strFolder + L"\\bench_outline_paste.ddb";
    ::DeleteFileW(strPath);
    CDataCenter dataCenter(nullptr, true);
    if (!dataCenter.CreateFile(strPath, nullptr))
    {
        wprintf(L"cannot create %ls\n", strPath.GetString());
        return;
    }
    CFolderItem* pRoot = dataCenter.GetRootFolder();
    // Children already there are left out of the printed count and of the copy, which takes
    // everything from this index on as pasted.
    const int nBefore = pRoot->GetChildCount(false);
    Stopwatch paste;
    CTreeNode* pFirst = nullptr;
    const bool bPasted =
        pRoot->PasteSerializedNodes(-1, false, stream.data(), static_cast<UINT32>(stream.size()), &pFirst);
    const double dPasteMs = paste.Milliseconds();
    wprintf(L"paste 10,000 notes  %10.1f ms  (%ls, %d items, stream %u bytes, into the data file)\n", dPasteMs,
            bPasted ? L"pasted" : L"FAILED", pRoot->GetChildCount(false) - nBefore,
            static_cast<unsigned>(stream.size()));

    CTreeNodeArray items;
    for (int i = nBefore; i < pRoot->GetChildCount(false); ++i)
    {
        items.Add(pRoot->GetChild(i, false));
    }
    Stopwatch copy;
    CMemFile data, text;
    WriteItemsClipboardPayload(items, false, data, text, false);
    wprintf(L"copy 10,000 notes   %10.1f ms  (tree data stream from the data file)\n", copy.Milliseconds());
    dataCenter.CloseFile();
    ::DeleteFileW(strPath);
}
