/*
 * Times a note in a real editor window, with a new frame and editor for each run and both
 * destroyed at its end. The steps of a run build on each other, from loading to scrolling, so
 * their order matters. Each step's stopwatch time is split with the paint times that the editor
 * keeps of its last paint. The samples of all runs gather in four sets, printed after the last
 * run.
 */
#include "bench/editor/EditorWindowBench.h"

#include "bench/Stopwatch.h"
#include "bench/editor/BenchFigures.h"
#include "tools/skingallery/GalleryHost.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SScrollBar.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"

#include <cstdio>

namespace
{
const int kWidth = 820;
const int kHeight = 700;
const int kNarrowWidth = 580;
const int kPageScrolls = 40;

// Layout, drawing and copying of one step: the paint's own figures, the
// rest of the step's time counted as layout.
struct StepFigures
{
    Figures total;
    Figures layout;
    Figures draw;
    Figures copy;

    void Add(double dTotal, const CFxEdit& edit)
    {
        // These are the times of the latest paint only, so Add has to follow its step directly,
        // before anything else paints.
        const CFxEdit::PaintTimes& paint = edit.GetLastPaintTimes();
        total.Add(dTotal);
        // A step of 12 ms with 5 ms of drawing and 3 ms of copying counts 4 ms as layout. The
        // lower bound keeps the figure from going negative when the paint's own times add up to
        // more than the total.
        layout.Add(std::max(0.0, dTotal - paint.drawMs - paint.copyMs));
        draw.Add(paint.drawMs);
        copy.Add(paint.copyMs);
    }
    void Print(const char* pszName) const
    {
        Report(pszName, total);
        Report("  layout", layout);
        Report("  paint into the back buffer", draw);
        Report("  copy to the window", copy);
    }
};

void Repaint(CFxEdit& edit)
{
    // RDW_UPDATENOW has the window painted before the call returns, so a watch read right after it
    // includes the paint.
    edit.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}
} // namespace

void RunEditorWindowBench(const CRichTextDocument& document, int nRepeats)
{
    CGalleryHost host;
    CSkin skin;
    if (!skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false))
    {
        std::printf("editor window: the default skin is missing; no window figures\n");
        return;
    }
    // Registered once before the loop, as the frame of each run uses the same class.
    CWnd::RegisterClass(L"QmEditorBench", 0);
    StepFigures load;
    StepFigures first;
    StepFigures relayout;
    StepFigures scroll;
    for (int r = 0; r < nRepeats; ++r)
    {
        CWnd frame;
        frame.CreateEx(0, L"QmEditorBench", L"editor bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth,
                       kHeight, nullptr);
        CFxEdit edit(nullptr);
        edit.Create(&frame, FxEditModeRich, false, true, false);
        edit.MoveWindow(0, 0, kWidth, kHeight);
        Stopwatch loadWatch;
        edit.LoadDocument(document, 0, 0, 0, 0, 0, nullptr);
        load.Add(loadWatch.Milliseconds(), edit);

        Stopwatch paintWatch;
        Repaint(edit);
        first.Add(paintWatch.Milliseconds(), edit);

        Stopwatch relayoutWatch;
        edit.MoveWindow(0, 0, r % 2 == 0 ? kNarrowWidth : kWidth, kHeight);
        relayout.Add(relayoutWatch.Milliseconds(), edit);

        CSScrollBar* pBar = edit.GetScrollBar();
        const INT64 nMax = edit.GetScrollMax();
        // The height of the view in pixels serves as one page.
        const INT64 nPage = edit.GetViewRect().bottom - edit.GetViewRect().top;
        // With a maximum of 400,000 and a page of 700 the step is 10,000, so the targets are 700,
        // 10,700 and so on up to 390,700. A maximum below 40 makes the step 0, and the target is
        // then the same each time.
        for (int i = 0; i < kPageScrolls; ++i)
        {
            // Pages spread over the whole note.
            const INT64 nTarget = (nMax / kPageScrolls) * i + nPage;
            Stopwatch scrollWatch;
            // The target can pass the end, as on a note hardly longer than the view, so it is cut
            // to the maximum.
            pBar->SetPos(std::min(nTarget, nMax), 0);
            // Sent rather than posted: the editor has handled the scroll when the call returns,
            // and the watch can be read without pumping the queue.
            edit.SendMessage(UWM_SCROLLBAR_SCROLLED, 0, 0);
            scroll.Add(scrollWatch.Milliseconds(), edit);
        }
        // The child window first, then its parent, which would otherwise destroy it along with
        // itself.
        edit.DestroyWindow();
        frame.DestroyWindow();
    }
    std::printf("editor window %d x %d, %d runs, %d page scrolls each\n", kWidth, kHeight, nRepeats, kPageScrolls);
    load.Print("load and layout (includes its paint)");
    first.Print("first paint");
    relayout.Print("relayout at a new width (580 / 820 px)");
    scroll.Print("page scroll");
}
