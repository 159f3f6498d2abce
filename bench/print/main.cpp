// Lays out a folder of --notes notes (twelve paragraphs each) into pages on
// an A4 page at 600 DPI, then plays every page into a screen-sized bitmap as
// the preview does. Reports the time to the first page shown, the totals and
// the memory the page metafiles hold. A report only: the exit code is 0.
#include "app/print/PrintJob.h"
#include "bench/Stopwatch.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeNoteNode.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    int nNotes = 1000;
    // Stops one short of the end, so a name always has a value after it. Other arguments are
    // skipped, and the last --notes wins.
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (std::wcscmp(argv[i], L"--notes") == 0)
        {
            // A value that isn't a number reads as 0 and is raised to 1, so there is at least one
            // note to lay out.
            nNotes = std::max(1, _wtoi(argv[i + 1]));
        }
    }
    CTreeDefaultFolder root(nullptr, false, CRecordId(1));
    root.SetTitle(L"Benchmark", false);
    for (int n = 0; n < nNotes; ++n)
    {
        // Ids start at 2 because the root has 1.
        auto* pNote = static_cast<CTreeNoteNode*>(root.AddChildNote(false, CRecordId(n + 2), -1, 0, false));
        CString strTitle;
        strTitle.Format(L"Note %d", n + 1);
        pNote->SetTitle(strTitle, false);
        CRichTextDocument document;
        for (int p = 0; p < 12; ++p)
        {
            CRichTextLine line;
            line.SetText(L"The quick brown fox jumps over the lazy dog, and the page layout measures every "
                         L"character of this paragraph on the printer's device context.");
            document.InsertLine(line);
        }
        pNote->SetDocument(document, false);
    }
    CTreeNodeArray items;
    // Only pointers are passed on from here: the list points to the root, the settings to the list
    // and the job to the settings. All are declared before the job and so outlive it.
    items.Add(&root);
    CPrintSettings settings;
    settings.nRange = PrintRangeWholeTree;
    settings.pItems = &items;
    settings.nColumns = 2;

    HDC hReference = ::CreateCompatibleDC(nullptr);
    // A4 is 210 by 297 mm: 210 / 25.4 * 600 is about 4,960 and 297 / 25.4 * 600 about 7,016. The
    // metrics are passed separately because the reference DC is a memory DC matching the screen,
    // not a 600 DPI device.
    const PrintPageMetrics a4 = {4960, 7016, 600, 600};
    CPrintJob job(nullptr, &settings, nullptr, nullptr);
    Stopwatch layout;
    const bool bBegun = job.BeginOnReference(hReference, a4);
    const double dLayoutMs = layout.Milliseconds();
    if (!bBegun)
    {
        std::printf("layout failed\n");
        return 0;
    }

    HDC hScreen = ::GetDC(nullptr);
    HDC hMem = ::CreateCompatibleDC(hScreen);
    // Made from the screen DC, since a new memory DC holds a monochrome bitmap and would give
    // another one. The size keeps the shape of the page: 640 * 7016 / 4960 is about 905.
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, 640, 905);
    const HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    const RECT sheet = {0, 0, 640, 905};
    Stopwatch first;
    job.OutputPage(0, hMem, sheet);
    const double dFirstMs = first.Milliseconds();
    Stopwatch all;
    // Page 0 is played again here, so the total covers every page and the average divides by the
    // full count.
    for (int p = 0; p < job.GetPageCount(); ++p)
    {
        job.OutputPage(p, hMem, sheet);
    }
    const double dAllMs = all.Milliseconds();
    ::SelectObject(hMem, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMem);
    ::ReleaseDC(nullptr, hScreen);

    std::printf("notes: %d, pages: %d (A4 at 600 DPI, two columns)\n", nNotes, job.GetPageCount());
    std::printf("layout of all pages: %.0f ms (%.2f ms per page)\n", dLayoutMs,
                dLayoutMs / job.GetPageCount());
    // The layout counts in full, as BeginOnReference has to return before a page can be played.
    std::printf("time to the first page shown: %.0f ms (layout + %.1f ms to play page 1)\n", dLayoutMs + dFirstMs,
                dFirstMs);
    std::printf("playing every page as the preview does: %.0f ms (%.2f ms per page)\n", dAllMs,
                dAllMs / job.GetPageCount());
    std::printf("memory held by the page metafiles: %.1f MB\n",
                static_cast<double>(job.GetPages().GetMemorySize()) / (1024.0 * 1024.0));
    // Ended only after the page count and the metafile size have been read, and before the
    // reference DC it was begun on is deleted.
    job.End();
    ::DeleteDC(hReference);
    return 0;
}
