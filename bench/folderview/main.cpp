// Times the folder view on a folder with 5,000 children: 4,000 notes with a
// line of text and 1,000 folders holding a subfolder and five notes each, so
// that every folder card counts its subtree. Opening the folder to a painted
// grid (cold: the first time; warm: again after clearing), a refresh of the
// shown folder, and scrolling a page painted, and the Page Down key. Median
// and worst in milliseconds. A report only: the exit code is 0.
#include "Shared/controls/SScrollBar.h"
#include "Shared/core/Language.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/UISound.h"
#include "app/mainwnd/FolderViewList.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"
#include "app/themes/AppSkin.h"
#include "bench/BenchRuns.h"
#include "bench/Stopwatch.h"
#include "tools/skingallery/GalleryHost.h"

#include <windows.h>

#include <cstdio>

namespace
{
// BuildFolder uses only the sum of these two and takes the split from its i % 5 test, so they have
// to stay at 4 to 1 for the printed count of folder cards to be true.
const int kNotes = 4000;
const int kFolders = 1000;
const int kRepeats = 15;
// The longest name given to ReportRuns has 45 characters and so fits.
const int kNameWidth = 48;

CNoteItem* AddNote(CFolderItem* pParent, const CString& strText)
{
    auto* pNote = static_cast<CNoteItem*>(pParent->AddChildNote(false, CRecordId(), -1, 0, false));
    pNote->SetTitle(L"A note with a title", false);
    CRichTextDocument body;
    SetDocumentPlainText(body, strText);
    pNote->SetDocument(body, false);
    return pNote;
}

CFolderItem* AddFolder(CFolderItem* pParent)
{
    auto* pFolder = static_cast<CFolderItem*>(pParent->AddChildFolder(false, CRecordId(), -1, 0, false));
    pFolder->SetTitle(L"A folder", false);
    return pFolder;
}

// The shown folder: a folder card every fifth child.
CFolderItem* BuildFolder(CDataCenter& dataCenter)
{
    CFolderItem* pShown = AddFolder(dataCenter.GetRootFolder());
    // The batch is opened on the shown folder alone. Each pass adds one direct child with its
    // whole subtree and then calls the checkpoint, so a checkpoint never falls inside a half-built
    // folder card.
    pShown->BeginChildBatch();
    for (int i = 0; i < kNotes + kFolders; ++i)
    {
        // True for i = 4, 9 and so on up to 4999: 1,000 of the 5,000 passes, spread evenly among
        // the notes.
        if (i % 5 == 4)
        {
            CFolderItem* pFolder = AddFolder(pShown);
            CFolderItem* pSub = AddFolder(pFolder);
            for (int n = 0; n < 5; ++n)
            {
                // Notes 0 and 1 go into the folder and 2 to 4 into its subfolder, so counting the
                // subtree has to go down two levels.
                AddNote(n < 2 ? pFolder : pSub, L"x");
            }
        }
        else
        {
            AddNote(pShown, L"The first line of the note, shown as its card's preview.");
        }
        pShown->CheckpointChildBatch();
    }
    pShown->EndChildBatch();
    return pShown;
}
} // namespace

int wmain()
{
    CGalleryHost connector;
    SetUISoundHook([](LPCWSTR, int) {});
    CAppSkin skin;
    if (!skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false))
    {
        std::printf("the skin did not load\n");
        return 0;
    }
    skin.UpdateScale();
    skin.CreateFonts();
    CLanguage language(GetResourceFolder(ResourceFolderLanguages));
    language.Load(CLanguage::kDefaultDescription);

    // Zeroed so that a failed GetTempPathW leaves an empty string and the file lands in the
    // current directory. On success the path ends with a backslash, so the name is appended as it
    // is.
    wchar_t szTemp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szTemp);
    const CString strPath = CString(szTemp) + L"bench_folderview.ddb";
    ::DeleteFileW(strPath);
    CDataCenter dataCenter(&language, true);
    if (!dataCenter.CreateFile(strPath, nullptr))
    {
        std::printf("cannot create the data file\n");
        return 0;
    }
    Stopwatch build;
    CFolderItem* pShown = BuildFolder(dataCenter);
    std::printf("folder of %d children (%d folder cards) built in %.0f ms\n", pShown->GetChildCount(false), kFolders,
                build.Milliseconds());

    CWnd::RegisterClass(L"QmBenchFolderViewHost", CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    CWnd host;
    // The host has to be visible, as a hidden window gets no WM_PAINT and the runs below time
    // painting. WS_CLIPCHILDREN keeps the host from drawing over the view.
    host.CreateEx(0, L"QmBenchFolderViewHost", L"bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 900, 700,
                  nullptr);
    PumpMessages();
    {
        // The block ends the view, which was given pointers to the data center and the language,
        // before the host is destroyed and the file closed.
        CFolderViewList view(&dataCenter, &language, nullptr, nullptr);
        view.Create(&host);
        view.MoveWindow(0, 0, 880, 680);
        PumpMessages();
        // One run only, since a second show would no longer be cold. UpdateWindow paints before it
        // returns; without it the WM_PAINT would wait for a message loop and fall outside the
        // measured time.
        ReportRuns("open, cold (first show, painted)", TimeRuns(1, [&](int)
                                                      {
                                                          view.ShowFolder(pShown, 0);
                                                          view.UpdateWindow();
                                                      }),
                   kNameWidth);
        std::printf("cards: %d\n", view.GetCardCount());
        ReportRuns("open, warm (cleared and shown again, painted)", TimeRuns(kRepeats, [&](int)
                                                                   {
                                                                       view.Clear();
                                                                       view.ShowFolder(pShown, 0);
                                                                       view.UpdateWindow();
                                                                   }),
                   kNameWidth);
        ReportRuns("refresh of the shown folder, painted", TimeRuns(kRepeats, [&](int)
                                                          {
                                                              view.Refresh(0);
                                                              view.UpdateWindow();
                                                          }),
                   kNameWidth);
        auto* pBar = static_cast<CSScrollBar*>(view.GetDlgItem(CFolderViewList::kScrollBarId));
        // Has to match the height given to MoveWindow above.
        const int nPage = 680;
        ReportRuns("scroll a page and paint", TimeRuns(kRepeats * 4, [&](int i)
                                             {
                                                 // Each run jumps seven view heights, to 4,760 for i
                                                 // = 0 and 9,520 for i = 1, so the new position
                                                 // shares no visible part with the one before.
                                                 pBar->SetPos(static_cast<INT64>(i + 1) * nPage * 7, 0);
                                                 // Invalidates the whole view, so a full repaint is
                                                 // timed even where the scrolling itself invalidated
                                                 // less.
                                                 view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                                             }),
                   kNameWidth);
        std::printf("scrolled to %d\n", view.GetScrollPos());
        pBar->SetPos(0, 0);
        ReportRuns("page down key (current card moves), painted", TimeRuns(kRepeats * 4, [&](int)
                                                                 {
                                                                     MSG msg = {view.GetSafeHwnd(), WM_KEYDOWN, VK_NEXT, 0, 0, {}};
                                                                     // Offers the key as a message loop does:
                                                                     // PreTranslateMessage first, the window procedure
                                                                     // only if it was not consumed. Sending instead of
                                                                     // posting keeps the handling inside the measured
                                                                     // time.
                                                                     if (!view.PreTranslateMessage(&msg))
                                                                     {
                                                                         view.SendMessage(WM_KEYDOWN, VK_NEXT, 0);
                                                                     }
                                                                     view.UpdateWindow();
                                                                 }),
                   kNameWidth);
        std::printf("scrolled to %d\n", view.GetScrollPos());
        view.DestroyWindow();
    }
    host.DestroyWindow();
    // Closed before the delete below, since Windows normally refuses to delete a file that is
    // still open.
    dataCenter.CloseFile();
    ::DeleteFileW(strPath);
    return 0;
}
