// Times filling a text list of two columns in a window: rows added one by
// one as a plain AddRow does (each recomputing the column widths and the
// scroll bars), and 100,000 rows inside a BeginUpdate / EndUpdate pair, as
// the search results are filled. A report only: the exit code is 0 whatever
// the numbers.
#include "Shared/controls/ListRow.h"
#include "Shared/controls/SScrollBar.h"
#include "Shared/controls/SimpleTextList.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryHost.h"

#include "bench/Stopwatch.h"

#include <windows.h>

#include <cstdio>
#include <memory>

namespace
{
const int kPlainRows = 5000;
const int kPairedRows = 100000;
const int kRepeats = 3;

CListRow* MakeRow(int n)
{
    CListRow* pRow = new CListRow(2, CRecordId(n + 1), 0);
    pRow->m_columns[0].Format(L"Found note %d", n);
    pRow->m_columns[1] = L"Projects\\Garden";
    return pRow;
}

// Milliseconds to fill a new list with nRows rows, in or outside a pair.
double FillOnce(CWnd& frame, int nRows, bool bPaired)
{
    CSimpleTextList list;
    list.Create(&frame, true);
    list.SetColumnCount(2, false);
    list.SetColumnWidth(0, true, 60);
    list.SetColumnWidth(1, true, 40);
    list.MoveWindow(0, 0, 600, 400);
    Stopwatch watch;
    if (bPaired)
    {
        list.BeginUpdate();
    }
    for (int i = 0; i < nRows; ++i)
    {
        list.AddRow(MakeRow(i), true);
    }
    if (bPaired)
    {
        list.EndUpdate(true);
    }
    list.UpdateWindow();
    const double dMs = watch.Milliseconds();
    INT64 nPage = 0, nLine = 0, nMin = 0, nMax = 0, nPos = 0;
    list.GetVScrollBar()->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
    if (nMax != static_cast<INT64>(nRows) * list.GetCommonRowHeight() - 1)
    {
        std::printf("  (scroll range %lld, expected %lld)\n", static_cast<long long>(nMax),
                    static_cast<long long>(nRows) * list.GetCommonRowHeight() - 1);
    }
    list.DestroyWindow();
    return dMs;
}

void Report(const char* pszName, int nRows, bool bPaired, CWnd& frame)
{
    double dBest = 1e300;
    for (int r = 0; r < kRepeats; ++r)
    {
        const double dMs = FillOnce(frame, nRows, bPaired);
        dBest = dMs < dBest ? dMs : dBest;
    }
    std::printf("%-36s %7d rows %10.1f ms  %8.4f ms/row\n", pszName, nRows, dBest, dBest / nRows);
}
} // namespace

int wmain()
{
    CGalleryHost host;
    CSkin skin;
    if (!skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false))
    {
        std::printf("text list: the default skin is missing; no figures\n");
        return 0;
    }
    CWnd::RegisterClass(L"QmControlsBench", 0);
    CWnd frame;
    frame.CreateEx(0, L"QmControlsBench", L"controls bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 480,
                   nullptr);
    std::printf("text list fill, best of %d\n", kRepeats);
    Report("row by row (bars every row)", kPlainRows, false, frame);
    Report("inside BeginUpdate / EndUpdate", kPlainRows, true, frame);
    Report("inside BeginUpdate / EndUpdate", kPairedRows, true, frame);
    frame.DestroyWindow();
    std::fflush(stdout);
    return 0;
}
