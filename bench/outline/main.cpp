// Generates a data file of folders and notes (bodies of 1 to 5 KB) through
// the data model, then times: opening to a loaded tree with a valid records
// cache, its tree part, an unchanged close, opening without the tree cache
// record, opening after the records cache was dropped (the store scans the file),
// saving one changed note and searching a word across all notes. With
// --texts FOLDER the notes' texts are also written there as files, one per
// note, for a comparison with other search tools. Last, a chain of --depth
// nested folders is built, opened, searched and released. A report only: the
// exit code is 0 whatever the numbers.
#include "Shared/controls/ProgressStatus.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/SearchQuery.h"
#include "Shared/document/RichTextDocument.h"
#include "app/model/DataCenter.h"
#include "app/model/NoteItem.h"
#include "bench/Stopwatch.h"
#include "bench/outline/PasteBench.h"
#include "bench/outline/SearchBench.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>

namespace
{
const wchar_t kSearchWord[] = L"quillmarker";
const int kSearchWordEvery = 97; // one note in so many holds the word
const LONG kCachePositionOffset = 464;
const WORD kTreeCacheRecordType = 37582;
const int kTextsPerFolder = 500;

struct Options
{
    int m_nFolders = 10000;
    int m_nNotes = 100000;
    CString m_strFolder;
    CString m_strTexts;
    bool m_bReuse = false; // an existing file of an earlier run is timed again
    bool m_bKeep = false;  // the file stays for a later --reuse
    bool m_bSearchOnly = false; // with --reuse: only open and search
    int m_nDepth = 20000;  // levels of the deep chain (0: none)
};

// A deterministic pseudo-text of about nBytes bytes of UTF-16 (1 to 5 KB).
CString MakeBody(unsigned nSeed, int nChars, bool bWithWord)
{
    static const wchar_t* kWords[] = {L"alpha",  L"river",  L"garden", L"window", L"paper", L"silver", L"morning",
                                      L"travel", L"number", L"letter", L"bright", L"quiet", L"market", L"yellow"};
    CString strText;
    unsigned nState = nSeed * 2654435761u + 1;
    int nWords = 0;
    while (strText.GetLength() < nChars)
    {
        nState = nState * 1103515245u + 12345u;
        strText += kWords[(nState >> 16) % (sizeof(kWords) / sizeof(kWords[0]))];
        strText += (++nWords % 12 == 0) ? L"\r" : L" ";
        if (bWithWord && nWords == 40)
        {
            strText += kSearchWord;
            strText += L' ';
        }
    }
    return strText;
}

bool ParseOptions(int argc, wchar_t** argv, Options& options)
{
    for (int i = 1; i < argc; i += 2)
    {
        CString strName = argv[i];
        if (strName == L"--reuse" || strName == L"--keep" || strName == L"--search-only")
        {
            bool& bFlag = strName == L"--reuse" ? options.m_bReuse
                          : strName == L"--keep" ? options.m_bKeep
                                                 : options.m_bSearchOnly;
            bFlag = true;
            --i;
            continue;
        }
        if (i + 1 >= argc)
        {
            return false;
        }
        if (strName == L"--folders")
        {
            options.m_nFolders = _wtoi(argv[i + 1]);
        }
        else if (strName == L"--notes")
        {
            options.m_nNotes = _wtoi(argv[i + 1]);
        }
        else if (strName == L"--folder")
        {
            options.m_strFolder = argv[i + 1];
        }
        else if (strName == L"--texts")
        {
            options.m_strTexts = argv[i + 1];
        }
        else if (strName == L"--depth")
        {
            options.m_nDepth = _wtoi(argv[i + 1]);
        }
        else
        {
            return false;
        }
    }
    return options.m_nFolders > 0 && options.m_nNotes >= 0 && options.m_nDepth >= 0;
}

void WriteText(const CString& strPath, const CString& strText)
{
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return;
    }
    int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, strText, strText.GetLength(), nullptr, 0, nullptr, nullptr);
    std::unique_ptr<char[]> pBytes(new char[static_cast<size_t>(nBytes) + 1]);
    ::WideCharToMultiByte(CP_UTF8, 0, strText, strText.GetLength(), pBytes.get(), nBytes, nullptr, nullptr);
    DWORD nWritten = 0;
    ::WriteFile(hFile, pBytes.get(), static_cast<DWORD>(nBytes), &nWritten, nullptr);
    ::CloseHandle(hFile);
}

// Folders: sqrt-ish two levels (top folders with sub-folders); notes spread
// evenly over all folders.
void Generate(CDataCenter& dataCenter, const Options& options)
{
    CFolderItem* pRoot = dataCenter.GetRootFolder();
    int nTop = 1;
    while (nTop * nTop < options.m_nFolders)
    {
        ++nTop;
    }
    CTreeNodeArray folders;
    for (int i = 0; i < options.m_nFolders; ++i)
    {
        CFolderItem* pParent = i < nTop ? pRoot : static_cast<CFolderItem*>(folders[i % nTop]);
        CTreeNode* pFolder = pParent->AddChildFolder(false, CRecordId(), -1, 0, false);
        CString strTitle;
        strTitle.Format(L"Folder %d", i);
        pFolder->SetTitle(strTitle, false);
        folders.Add(pFolder);
    }
    for (int i = 0; i < options.m_nNotes; ++i)
    {
        auto* pFolder = static_cast<CFolderItem*>(folders[i % options.m_nFolders]);
        auto* pNote = static_cast<CNoteItem*>(pFolder->AddChildNote(false, CRecordId(), -1, 0, false));
        CString strTitle;
        strTitle.Format(L"Note %d", i);
        pNote->SetTitle(strTitle, false);
        int nChars = 1024 + static_cast<int>((static_cast<unsigned>(i) * 2654435761u) % 4097);
        CString strBody = MakeBody(static_cast<unsigned>(i), nChars, i % kSearchWordEvery == 0);
        CRichTextDocument document;
        SetDocumentPlainText(document, strBody);
        pNote->SetDocument(document, false);
        if (!options.m_strTexts.IsEmpty())
        {
            // Small folders: lookups in one huge folder are slow under Wine.
            CString strFolder;
            strFolder.Format(L"%s\\%d", options.m_strTexts.GetString(), i / kTextsPerFolder);
            if (i % kTextsPerFolder == 0)
            {
                ::CreateDirectoryW(strFolder, nullptr);
            }
            CString strPath;
            strPath.Format(L"%s\\%d.txt", strFolder.GetString(), i);
            WriteText(strPath, strBody);
        }
    }
}

// What the store read while the file opened: record headers read from the
// file and record data it holds in memory.
struct OpenCost
{
    ULONGLONG m_nHeaderReads = 0;
    ULONGLONG m_nHeldBytes = 0;
};

double TimeOpen(const CString& strPath, int& nItems, OpenCost* pCost = nullptr)
{
    Stopwatch watch;
    CDataCenter dataCenter(nullptr, true);
    int nResult = dataCenter.LoadFile(strPath, nullptr);
    double dMs = watch.Milliseconds();
    nItems = nResult == CDataCenter::kLoadOk ? dataCenter.GetRootFolder()->CountItems(nullptr, nullptr, 0) : -1;
    if (pCost != nullptr)
    {
        pCost->m_nHeaderReads = dataCenter.GetDatabase().GetDataFile().GetRecordHeaderReads();
        pCost->m_nHeldBytes = dataCenter.GetDatabase().GetDataFile().GetHeldDataBytes();
    }
    return dMs;
}

double TimeStoreOpen(const CString& strPath)
{
    CRecordDatabase database;
    database.SetCacheLimits();
    Stopwatch watch;
    database.Open(strPath, &CDataCenter::GetDatabaseKeyBlock());
    double dMs = watch.Milliseconds();
    database.Close(false);
    return dMs;
}

// Opens the file and times its close with nothing changed.
double TimeUnchangedClose(const CString& strPath)
{
    CDataCenter dataCenter(nullptr, true);
    dataCenter.LoadFile(strPath, nullptr);
    Stopwatch watch;
    dataCenter.CloseFile();
    return watch.Milliseconds();
}

// Deletes the tree cache record (the store's own kind), as a file written by
// an older writer lacks it; the next close writes it again.
void DropTreeCache(const CString& strPath)
{
    CRecordDatabase database;
    database.SetCacheLimits();
    if (!database.Open(strPath, &CDataCenter::GetDatabaseKeyBlock()))
    {
        return;
    }
    CDataFile& file = database.GetDataFile();
    while (file.GetRecordCount(kTreeCacheRecordType, true) > 0)
    {
        file.DeleteRecord(file.GetRecordIdByIndex(0, kTreeCacheRecordType, true));
    }
    database.Close(false);
}

void DropRecordsCache(const CString& strPath)
{
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return;
    }
    ULONGLONG nZero = 0;
    DWORD nWritten = 0;
    ::SetFilePointer(hFile, kCachePositionOffset, nullptr, FILE_BEGIN);
    ::WriteFile(hFile, &nZero, sizeof(nZero), &nWritten, nullptr);
    ::CloseHandle(hFile);
}
// The process's working set with the file open, and its peak so far (the
// generation counts in it unless the file was reused).
void ReportMemory()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    wprintf(L"memory, file open   %10.1f MB  (working set; peak so far %.1f MB, target 120 MB)\n",
            counters.WorkingSetSize / 1048576.0, counters.PeakWorkingSetSize / 1048576.0);
}

// A chain of nested folders, each the only child of the one before: times
// building it, opening it, searching it and letting the tree go.
void RunDeepChain(const Options& options)
{
    if (options.m_nDepth == 0)
    {
        return;
    }
    CString strPath = options.m_strFolder + L"\\bench_outline_deep.ddb";
    ::DeleteFileW(strPath);
    double dBuildMs = 0;
    {
        CDataCenter dataCenter(nullptr, true);
        if (!dataCenter.CreateFile(strPath, nullptr))
        {
            wprintf(L"cannot create %ls\n", strPath.GetString());
            return;
        }
        Stopwatch build;
        CFolderItem* pFolder = dataCenter.GetRootFolder();
        for (int i = 0; i < options.m_nDepth; ++i)
        {
            pFolder = static_cast<CFolderItem*>(pFolder->AddChildFolder(false, CRecordId(), -1, 0, false));
            pFolder->SetTitle(i + 1 == options.m_nDepth ? CString(kSearchWord) : CString(L"level"), false);
        }
        dBuildMs = build.Milliseconds();
        dataCenter.CloseFile();
    }
    int nItems = 0;
    double dOpenMs = TimeOpen(strPath, nItems);
    CDataCenter dataCenter(nullptr, true);
    dataCenter.LoadFile(strPath, nullptr);
    CSearchQuery query(kSearchWord, false, false, false);
    CProgressStatus progress;
    HitCounter hits;
    Stopwatch search;
    dataCenter.GetRootFolder()->Search(query, progress, hits.GetListener());
    double dSearchMs = search.Milliseconds();
    dataCenter.CloseFile();
    Stopwatch release;
    dataCenter.GetRootFolder()->DeleteChildNodes();
    double dReleaseMs = release.Milliseconds();
    wprintf(L"deep chain of %d folders: build %.0f ms, open %.1f ms (%d items), search %.1f ms (%d hits), "
            L"release %.1f ms\n",
            options.m_nDepth, dBuildMs, dOpenMs, nItems, dSearchMs, hits.m_nHits, dReleaseMs);
    ::DeleteFileW(strPath);
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        fwprintf(stderr, L"usage: bench_outline [--folders N] [--notes N] [--folder PATH] [--texts FOLDER] [--keep] "
                         L"[--reuse] [--depth N] [--search-only]\n");
        return 0;
    }
    if (options.m_strFolder.IsEmpty())
    {
        wchar_t szTemp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, szTemp);
        options.m_strFolder = szTemp;
    }
    CString strPath = options.m_strFolder + L"\\bench_outline.ddb";
    bool bGenerate = !options.m_bReuse || ::GetFileAttributesW(strPath) == INVALID_FILE_ATTRIBUTES;
    if (bGenerate)
    {
        ::DeleteFileW(strPath);
    }
    if (!options.m_strTexts.IsEmpty())
    {
        ::CreateDirectoryW(options.m_strTexts, nullptr);
    }
    wprintf(L"outline benchmark: %d folders, %d notes (bodies 1-5 KB)\n", options.m_nFolders, options.m_nNotes);

    if (options.m_bSearchOnly && !bGenerate)
    {
        CDataCenter dataCenter(nullptr, true);
        dataCenter.LoadFile(strPath, nullptr);
        wprintf(L"search_ms=%.1f\n", RunSearchBench(dataCenter, kSearchWord));
        dataCenter.CloseFile();
        return 0;
    }
    double dGenerateMs = 0;
    double dCloseMs = 0;
    if (bGenerate)
    {
        CDataCenter dataCenter(nullptr, true);
        if (!dataCenter.CreateFile(strPath, nullptr))
        {
            wprintf(L"cannot create %ls\n", strPath.GetString());
            return 0;
        }
        Stopwatch generate;
        Generate(dataCenter, options);
        dGenerateMs = generate.Milliseconds();
        Stopwatch close;
        dataCenter.CloseFile();
        dCloseMs = close.Milliseconds();
    }
    WIN32_FILE_ATTRIBUTE_DATA attributes = {};
    ::GetFileAttributesExW(strPath, GetFileExInfoStandard, &attributes);
    ULONGLONG nFileSize = (static_cast<ULONGLONG>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    wprintf(L"generate            %10.0f ms  (file %I64u bytes)\n", dGenerateMs, nFileSize);
    wprintf(L"close               %10.0f ms\n", dCloseMs);

    int nItems = 0;
    TimeOpen(strPath, nItems); // warms the system's file cache as a second start finds it
    double dStoreMs = TimeStoreOpen(strPath);
    wprintf(L"open, store alone   %10.1f ms  (records cache, no tree)\n", dStoreMs);
    OpenCost cost;
    double dOpenMs = TimeOpen(strPath, nItems, &cost);
    wprintf(L"open, records cache %10.1f ms  (%d items loaded; target 1000 ms; %I64u record headers read, %I64u "
            L"bytes of record data held)\n",
            dOpenMs, nItems, cost.m_nHeaderReads, cost.m_nHeldBytes);
    wprintf(L"  of it, the tree   %10.1f ms  (open less the store alone)\n", dOpenMs - dStoreMs);
    wprintf(L"close, unchanged    %10.1f ms\n", TimeUnchangedClose(strPath));
    DropTreeCache(strPath);
    double dNoTreeCacheMs = TimeOpen(strPath, nItems, &cost); // its close writes the cache again
    wprintf(L"open, no tree cache %10.1f ms  (%d items loaded; %I64u record headers read: fields read item by item)\n",
            dNoTreeCacheMs, nItems, cost.m_nHeaderReads);
    DropRecordsCache(strPath);
    double dScanMs = TimeOpen(strPath, nItems);
    wprintf(L"open, scanning      %10.1f ms  (%d items loaded)\n", dScanMs, nItems);

    CDataCenter dataCenter(nullptr, true);
    dataCenter.LoadFile(strPath, nullptr);
    ReportMemory();
    CTreeNodeArray notes;
    dataCenter.GetRootFolder()->CollectNodes(notes, false, false, false);
    CNoteItem* pNote = nullptr;
    for (INT_PTR i = notes.GetSize() - 1; i >= 0 && pNote == nullptr; --i)
    {
        pNote = notes[i]->IsNote() ? static_cast<CNoteItem*>(notes[i]) : nullptr;
    }
    if (pNote != nullptr)
    {
        CRichTextDocument document;
        pNote->GetDocument(document);
        SetDocumentPlainText(document, MakeBody(7, 3000, false));
        Stopwatch save;
        bool bSaved = pNote->SetDocument(document, true);
        wprintf(L"save one note       %10.2f ms  (%ls)\n", save.Milliseconds(), bSaved ? L"saved" : L"FAILED");
    }

    const double dSearchMs = RunSearchBench(dataCenter, kSearchWord);
    wprintf(L"search_ms=%.1f\n", dSearchMs);
    dataCenter.CloseFile();
    if (!options.m_bKeep)
    {
        ::DeleteFileW(strPath);
    }
    RunDeepChain(options);
    RunPasteBench(options.m_strFolder);
    return 0;
}
