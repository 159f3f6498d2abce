// Times the outline tree control on 100,000 expanded rows (1,000 folders of
// 99 notes): rebuilding the rows, moving the current row (connector codes,
// history) alone and with its paint, painting a page after scrolling one, and
// dragging over the rows (drop position and marker, painted); then a chain of folders
// 100,000 levels deep, expanded: rebuilding and selecting its bottom; the
// start of a drag of 1,000 items and a paste of 10,000. Median
// and worst of each in milliseconds. A report only: the exit code is 0.
#include "Shared/controls/SScrollBar.h"
#include "Shared/core/Language.h"
#include "Shared/framework/CWnd.h"
#include "Shared/outline/TreeCtl.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"
#include "bench/BenchRuns.h"
#include "bench/tree/DragPasteBench.h"
#include "tools/skingallery/GalleryHost.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
const int kFolders = 1000;
const int kNotesPerFolder = 99;
const int kChainDepth = 100000;
const int kRepeats = 15;

// The outline is complete before the control is made, so adding nodes costs no row updates. The
// root is declared before the control and therefore outlives it.
void WideTree(CWnd& host, CLanguage* pLanguage)
{
    CTreeDefaultFolder root(nullptr, false, CRecordId(1));
    UINT32 nId = 2;
    for (int f = 0; f < kFolders; ++f)
    {
        CTreeNode* pFolder = root.AddChildFolder(false, CRecordId(nId++), -1, 0, false);
        pFolder->SetTitle(L"Folder", false);
        auto* pTyped = static_cast<CTreeFolderNode*>(pFolder);
        // Notes below a collapsed folder would have no rows, and the tree would show 1,000 rows in
        // place of 100,000.
        pTyped->SetExpandedFlag(0, true);
        for (int n = 0; n < kNotesPerFolder; ++n)
        {
            pTyped->AddChildNote(false, CRecordId(nId++), -1, 0, false)->SetTitle(L"A note with a title", false);
        }
    }
    CTreeCtl tree(&root, false, pLanguage, false);
    tree.Create(&host);
    tree.MoveWindow(0, 0, 400, 800);
    tree.UpdateWindow();
    std::printf("rows: %d\n", tree.GetRowCount());
    ReportRuns("rebuild 100,000 rows", TimeRuns(kRepeats, [&](int) { tree.RebuildRows(false, false); }));
    // The stride scatters the selection over the tree: with 100,000 rows, run 0 takes row 50,000,
    // run 1 row 57,919, and run 7 wraps round to row 5,433.
    ReportRuns("selection change (connectors, history)",
           TimeRuns(kRepeats, [&](int i) { tree.SelectNode(tree.GetRowNode((i * 7919 + 50000) % tree.GetRowCount()), true, false); }));
    ReportRuns("selection change and paint",
           TimeRuns(kRepeats, [&](int i)
                {
                    // Another offset than above, so these runs land on rows the previous
                    // measurement did not select.
                    tree.SelectNode(tree.GetRowNode((i * 7919 + 20000) % tree.GetRowCount()), true, false);
                    // RDW_UPDATENOW paints before the call returns. Without it the paint would
                    // wait for the message loop and fall outside the measured time.
                    tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                }));
    tree.SelectNode(tree.GetRowNode(0), false, false);
    // The height of the rows area in pixels, used below for the scroll steps and for the range of
    // the drag points.
    const int nPage = tree.GetRowsArea().bottom - tree.GetRowsArea().top;
    ReportRuns("scroll a page and paint",
           TimeRuns(kRepeats, [&](int i)
                {
                    // Moves on by 37 heights of the rows area a run, so little or nothing of the
                    // last page can be reused: with a height of 800 the positions are 29,600,
                    // 59,200 and so on. The cast comes first to make the whole product 64 bits
                    // wide.
                    tree.GetScrollBar()->SetPos(static_cast<INT64>(i + 1) * nPage * 37, 0);
                    tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                }));
    // A top-level folder dragged over rows of the current page at changing levels.
    tree.SelectNode(tree.GetRowNode(0), false, false);
    const RECT area = tree.GetRowsArea();
    ReportRuns("drag over: drop position, marker, paint",
           TimeRuns(kRepeats * 4, [&](int i)
                {
                    // x goes through four offsets, 4, 18, 32 and 46 pixels, to ask for different
                    // levels. y stays at least 40 pixels away from both edges: with a height of
                    // 800, run 20 gives 40 + 740 % 720 = 60. The area has to be higher than 80
                    // pixels, or the modulus is not positive.
                    const CPoint point(area.left + 4 + (i % 4) * 14, area.top + 40 + (i * 37) % (nPage - 80));
                    tree.UpdateDropMarker(point, false);
                    tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                }));
    tree.HideDropMarker();
    tree.DestroyWindow();
}

// The same page paint on a tree of 100 rows: what a paint costs without the large tree.
void SmallTree(CWnd& host, CLanguage* pLanguage)
{
    CTreeDefaultFolder root(nullptr, false, CRecordId(1));
    UINT32 nId = 2;
    // Ten expanded folders of nine notes make the 100 rows. The window has the same size as in
    // WideTree, so the two paints can be compared.
    for (int f = 0; f < 10; ++f)
    {
        auto* pFolder = static_cast<CTreeFolderNode*>(root.AddChildFolder(false, CRecordId(nId++), -1, 0, false));
        pFolder->SetTitle(L"Folder", false);
        pFolder->SetExpandedFlag(0, true);
        for (int n = 0; n < 9; ++n)
        {
            pFolder->AddChildNote(false, CRecordId(nId++), -1, 0, false)->SetTitle(L"A note with a title", false);
        }
    }
    CTreeCtl tree(&root, false, pLanguage, false);
    tree.Create(&host);
    tree.MoveWindow(0, 0, 400, 800);
    tree.UpdateWindow();
    ReportRuns("100 rows: paint a page (reference)",
           TimeRuns(kRepeats, [&](int) { tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }));
    tree.DestroyWindow();
}

void DeepChain(CWnd& host, CLanguage* pLanguage)
{
    CTreeDefaultFolder root(nullptr, false, CRecordId(1));
    // Keeps a flat list of the levels, from the top down. It gives the bottom folder without a
    // walk, and lets the chain be freed from its end; deleting from the top would nest one call
    // inside another for 100,000 levels and could exhaust the stack.
    std::vector<CTreeFolderNode*> chain;
    CTreeFolderNode* pParent = &root;
    for (int i = 0; i < kChainDepth; ++i)
    {
        pParent = static_cast<CTreeFolderNode*>(pParent->AddChildFolder(false, CRecordId(i + 2), -1, 0, false));
        pParent->SetTitle(L"Level", false);
        pParent->SetExpandedFlag(0, true);
        chain.push_back(pParent);
    }
    {
        // The control lives in a block of its own, so it is gone before the nodes it shows are
        // deleted.
        CTreeCtl tree(&root, false, pLanguage, false);
        tree.Create(&host);
        tree.MoveWindow(0, 0, 400, 800);
        tree.UpdateWindow();
        std::printf("rows: %d\n", tree.GetRowCount());
        ReportRuns("deep chain: rebuild", TimeRuns(5, [&](int) { tree.RebuildRows(false, false); }));
        ReportRuns("deep chain: select the bottom and paint", TimeRuns(5, [&](int i)
                                                                 {
                                                                     // Even runs select the bottom and odd runs the top,
                                                                     // so the selection really moves each time. The
                                                                     // reported figures thus mix both directions, three
                                                                     // runs down and two up.
                                                                     tree.SelectNode(chain[i % 2 == 0 ? kChainDepth - 1 : 0], true, false);
                                                                     tree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                                                                 }));
        tree.DestroyWindow();
    }
    // Freed from the bottom: a folder deletes its children.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        (*it)->DeleteChildNodes();
    }
}
} // namespace

int wmain()
{
    CGalleryHost connector;
    // An empty hook takes the sound requests, so that selecting rows does not play sounds during
    // the measurements.
    SetUISoundHook([](LPCWSTR, int) {});
    CSkin skin;
    // Without a skin there is nothing to measure, so the program stops before a window exists,
    // still with exit code 0.
    if (!skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false))
    {
        std::printf("the skin did not load\n");
        return 0;
    }
    CLanguage language(GetResourceFolder(ResourceFolderLanguages));
    language.Load(CLanguage::kDefaultDescription);
    CWnd::RegisterClass(L"QmBenchTreeHost", CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    CWnd host;
    // The host has to be visible, because Windows does not paint the children of a hidden window.
    // WS_CLIPCHILDREN keeps it from drawing over the tree, which fits inside it with 20 pixels to
    // spare.
    host.CreateEx(0, L"QmBenchTreeHost", L"bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 420, 820, nullptr);
    // Works off the messages left by creating the window, so they do not fall into the first
    // measurement.
    PumpMessages();
    WideTree(host, &language);
    SmallTree(host, &language);
    DeepChain(host, &language);
    RunDragPasteBench(host, &language);
    host.DestroyWindow();
    return 0;
}
