// Times synchronisation runs of a folder through a shared data file. For each
// size a local file is generated through the data model (folders of 49
// notes with short bodies), then: the first run into an empty shared file,
// a run after 10 notes changed on each side, and a run with nothing to do.
// Sizes are items (folders and notes). A report only: the exit code is 0
// whatever the numbers.
#include "Shared/document/RichTextDocument.h"
#include "app/model/DataCenter.h"
#include "app/model/NoteItem.h"
#include "app/sync/SyncRelationshipRun.h"
#include "bench/Stopwatch.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <vector>

namespace
{
// A full folder makes 50 items, itself and its 49 notes, so a size of 1,000 gives 20 folders.
const int kNotesPerFolder = 49;
const int kChangesPerSide = 10;

// Returns the path with its closing backslash, because RunSize appends file names directly to it.
// The process id in the name keeps two benches running at the same time out of each other's files.
CString TempFolder()
{
    WCHAR szPath[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, szPath);
    CString strFolder;
    strFolder.Format(L"%sbench_sync_%lu\\", szPath, GetCurrentProcessId());
    CreateDirectoryW(strFolder, nullptr);
    return strFolder;
}

// The cast is unchecked, so pNote has to be a note. ChangeNotes asks IsNote() before it calls
// this.
void SetBody(CTreeNode* pNote, const CString& strText)
{
    CRichTextDocument body;
    SetDocumentPlainText(body, strText);
    static_cast<CNoteItem*>(pNote)->SetDocument(body, false);
}

// The folder "Sync" with nItems items, tied to the shared file.
CRecordId Generate(CDataCenter& local, const CString& strShared, int nItems)
{
    auto* pSync = static_cast<CFolderItem*>(local.GetRootFolder()->AddChildFolder(false, CRecordId(), -1, 0, true));
    pSync->SetTitle(L"Sync", false);
    int nMade = 0;
    // Both loops test nMade, so the total comes out at exactly nItems and the last folder may be
    // short: 1,020 items give 20 full folders and one with 19 notes.
    for (int f = 0; nMade < nItems; ++f)
    {
        auto* pFolder = static_cast<CFolderItem*>(pSync->AddChildFolder(false, CRecordId(), -1, 0, true));
        CString strTitle;
        strTitle.Format(L"Folder %d", f);
        pFolder->SetTitle(strTitle, false);
        ++nMade;
        for (int n = 0; n < kNotesPerFolder && nMade < nItems; ++n, ++nMade)
        {
            CTreeNode* pNote = pFolder->AddChildNote(false, CRecordId(), -1, 0, true);
            strTitle.Format(L"Note %d.%d", f, n);
            pNote->SetTitle(strTitle, false);
            SetBody(pNote, L"Body of " + strTitle + L", a line of text to carry over.");
        }
    }
    // The address is set before SaveSyncInfo(), so the saved relationship names the shared file.
    // The id returned below is what RunSize passes to its three runs.
    CFolderSyncInfo* pRel = pSync->GetSyncManagers().GetAt(0, true);
    pRel->SetAddress(strShared);
    pSync->SaveSyncInfo();
    return pRel->GetOwnRelationshipId();
}

// Changes the body of every step-th note below pFolder from nFirst on,
// nCount of them (the two sides change different notes).
void ChangeNotes(CFolderItem* pFolder, int nCount, int nFirst, LPCWSTR pszSide)
{
    CTreeNodeArray nodes;
    pFolder->CollectNodes(nodes, false, false, false);
    // Aims at twice as many positions as changes, since a position may hold a folder: 1,000 nodes
    // and 10 changes give a step of 50, hence 20 positions. The lower bound of 1 matters below 20
    // nodes, where a step of 0 would keep the loop on one index.
    int nStep = std::max(1, static_cast<int>(nodes.GetSize()) / (nCount * 2));
    int nChanged = 0;
    // A folder that is hit is passed over without being counted, so the loop can run out of nodes
    // before it reaches nCount.
    for (INT_PTR i = nFirst; i < nodes.GetSize() && nChanged < nCount; i += nStep)
    {
        if (nodes[i]->IsNote())
        {
            SetBody(nodes[i], CString(L"Changed on the ") + pszSide + L" side.");
            ++nChanged;
        }
    }
}

// The time is taken before the outcome is looked at, which keeps the printing out of it. A run
// that is not done still returns its time and its action count.
double TimedRun(CDataCenter& local, const CRecordId& relId, int& nChanges)
{
    Stopwatch watch;
    SyncRunResult result = RunSyncRelationship(local, relId, nullptr);
    double dMs = watch.Milliseconds();
    nChanges = result.m_nChanges;
    if (result.m_nOutcome != SyncRunResult::kDone)
    {
        wprintf(L"  run not done: %s\n", result.m_strReason.GetString());
    }
    return dMs;
}

void RunSize(const CString& strFolder, int nItems)
{
    CString strLocal;
    strLocal.Format(L"%slocal_%d.ddb", strFolder.GetString(), nItems);
    CString strShared;
    strShared.Format(L"%sshared_%d.ddb", strFolder.GetString(), nItems);
    // A file left from an earlier run would spoil the empty start. When there is none, the delete
    // fails and that is ignored.
    DeleteFileW(strLocal);
    DeleteFileW(strShared);
    {
        // The block ends this object before the first timed run, which gets at the shared file
        // through the relationship's address.
        CDataCenter shared(nullptr, true);
        shared.CreateFile(strShared, nullptr);
    }
    CDataCenter local(nullptr, true);
    local.CreateFile(strLocal, nullptr);
    wprintf(L"%6d items: generating...\n", nItems);
    fflush(stdout);
    Stopwatch generation;
    CRecordId relId = Generate(local, strShared, nItems);
    wprintf(L"              generated, running...\n");
    fflush(stdout);
    double dGenerated = generation.Milliseconds();

    int nChanges = 0;
    double dFirst = TimedRun(local, relId, nChanges);
    double dPerItem = dFirst * 1000.0 / nItems;
    // Milliseconds become nanoseconds here: 50 ms for 1,000 items is 50 us per item and about
    // 5,017 ns per n log2 n. If this figure stays level from size to size, the time grows as n log
    // n.
    double dPerNLogN = dFirst * 1e6 / (nItems * std::log2(static_cast<double>(nItems)));
    wprintf(L"%6d items  generate %8.0f ms  first run %9.1f ms (%d actions, %.1f us/item, %.2f ns per n log2 n)\n",
            nItems, dGenerated, dFirst, nChanges, dPerItem, dPerNLogN);

    // Child 0 is the folder "Sync", the one child Generate gave the root of the new file.
    auto* pSync = static_cast<CFolderItem*>(local.GetRootFolder()->GetChild(0, false));
    ChangeNotes(pSync, kChangesPerSide, 1, L"local");
    {
        // The other side is changed through a data center of its own, gone again before the next
        // timed run. If the load fails, that run has the local changes alone to carry.
        CDataCenter shared(nullptr, true);
        if (shared.LoadFile(strShared, nullptr) == CDataCenter::kLoadOk)
        {
            ChangeNotes(shared.GetRootFolder(), kChangesPerSide, 3, L"shared");
        }
    }
    double dChanged = TimedRun(local, relId, nChanges);
    wprintf(L"              10 changes each side %9.1f ms (%d actions)\n", dChanged, nChanges);
    double dNone = TimedRun(local, relId, nChanges);
    wprintf(L"              nothing to do        %9.1f ms (%d actions)\n", dNone, nChanges);
    // Closed before the deletes, as Windows refuses to delete a file that is open without delete
    // sharing.
    local.CloseFile();
    DeleteFileW(strLocal);
    DeleteFileW(strShared);
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
    {
        // The option may be repeated, one size each time. Without a value after it, it is ignored,
        // and the default sizes apply if no other size was given.
        if (wcscmp(argv[i], L"--items") == 0 && i + 1 < argc)
        {
            sizes.push_back(_wtoi(argv[++i]));
        }
    }
    if (sizes.empty())
    {
        sizes = {1000, 10000, 30000};
    }
    const CString strFolder = TempFolder();
    wprintf(L"Folder synchronisation through a shared data file\n");
    for (int nItems : sizes)
    {
        RunSize(strFolder, nItems);
        fflush(stdout);
    }
    // Removes an empty folder only, which is why RunSize deletes its two files at the end.
    RemoveDirectoryW(strFolder);
    return 0;
}
