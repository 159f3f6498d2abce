#include "bench/editor/KeystrokeBench.h"

#include "bench/Stopwatch.h"
#include "bench/editor/BenchFigures.h"
#include "tools/skingallery/GalleryHost.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"

#include <cstdio>

namespace
{
const int kWidth = 820;
const int kHeight = 700;

// What the application's loop does with the queue, until it is empty.
void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

Figures TypeAt(CFxEdit& edit, int nParagraph, int nKeys)
{
    const EditPosition pos(nParagraph, 0);
    edit.SetCaretPosition(pos, pos);
    edit.ScrollToCaret(true, nullptr);
    Pump();
    Figures figures;
    for (int i = 0; i < nKeys; ++i)
    {
        Stopwatch watch;
        edit.PostMessage(WM_CHAR, i % 5 == 4 ? L' ' : L'x', 1);
        Pump();
        edit.UpdateWindow();
        figures.Add(watch.Milliseconds());
    }
    return figures;
}
} // namespace

void RunKeystrokeBench(const CRichTextDocument& document, int nKeys)
{
    CGalleryHost host;
    CSkin skin;
    if (!skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false))
    {
        std::printf("keystrokes: the default skin is missing; no figures\n");
        return;
    }
    CWnd::RegisterClass(L"QmKeystrokeBench", 0);
    CWnd frame;
    frame.CreateEx(0, L"QmKeystrokeBench", L"keystroke bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth,
                   kHeight, nullptr);
    CFxEdit edit(nullptr);
    edit.Create(&frame, FxEditModeRich, false, true, false);
    edit.MoveWindow(0, 0, kWidth, kHeight);
    edit.LoadDocument(document, 0, 0, 0, 0, 0, nullptr);
    edit.SetFocus();
    const int nLast = edit.GetParagraphCount() - 1;
    std::printf("keystroke to paint, %d characters at each place\n", nKeys);
    Report("typing at the note's start", TypeAt(edit, 0, nKeys));
    Report("typing in the middle", TypeAt(edit, nLast / 2, nKeys));
    Report("typing at the end", TypeAt(edit, nLast, nKeys));
    edit.DestroyWindow();
    frame.DestroyWindow();
}
