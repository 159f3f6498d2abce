// skingallery: draws the skinned look. With a file argument it writes the
// skin's elements and the drawing primitives as a PNG and ends (exit code 0
// on success); without arguments it shows them in a window. Pages of live
// controls:
//   --page NAME [--zoom 100|200] [--mirrored] [--out FILE.png] [--hold]
//   --all-pages FOLDER [--shard I/N]   every page at 100 and 200 %, plain and
//                        mirrored (with --shard: every N-th run from the I-th, 1-based)
//   --list-pages
//   --msgbox TYPE CAPTION   the message box of the type; prints its result
//   --copy-sample   copies the sample note, prints "copied", runs until closed
//   --paste         pastes the clipboard into an editor and prints the note
#include "tools/skingallery/ClipboardCommands.h"
#include "tools/skingallery/Gallery.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/GalleryPageList.h"
#include "tools/skingallery/MsgBoxCommand.h"
#include "tools/skingallery/PageRunner.h"

#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/BufferedPaintDC.h"

#include <cstdio>
#include <cwchar>
#include <memory>

namespace
{
CBitmap g_cache;

// The gallery's window: paints the primitives through a back buffer.
class CGalleryWnd : public CWnd
{
    DECLARE_MESSAGE_MAP()

protected:
    void OnPaint()
    {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        {
            CBufferedPaintDC dc(hdc, &g_cache);
            CGallery::Paint(dc.GetSafeHdc());
        }
        ::EndPaint(m_hWnd, &ps);
    }
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnDestroy() { ::PostQuitMessage(0); }
};

BEGIN_MESSAGE_MAP(CGalleryWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

int ShowWindow()
{
    CWnd::RegisterClass(L"QmSkinGallery", 0);
    const SIZE size = CGallery::GetSize();
    RECT frame = {0, 0, size.cx, size.cy};
    ::AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    CGalleryWnd wnd;
    if (!wnd.CreateEx(0, L"QmSkinGallery", L"Skin gallery", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                      CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr))
    {
        return 1;
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}

int ListPages()
{
    for (int i = 0; i < GetGalleryPageCount(); ++i)
    {
        std::unique_ptr<CGalleryPage> pPage(CreateGalleryPage(i));
        std::wprintf(L"%ls\n", pPage->GetName());
    }
    std::fflush(stdout);
    return 0;
}

// Reads "--page" and its options; false on an unknown or incomplete option.
bool ParsePageOptions(int argc, wchar_t** argv, PageRunOptions& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const bool bHasValue = i + 1 < argc;
        if (std::wcscmp(argv[i], L"--page") == 0 && bHasValue)
        {
            options.m_strPage = argv[++i];
        }
        else if (std::wcscmp(argv[i], L"--zoom") == 0 && bHasValue)
        {
            options.m_nZoom = std::wcscmp(argv[++i], L"200") == 0 ? 200 : 100;
        }
        else if (std::wcscmp(argv[i], L"--out") == 0 && bHasValue)
        {
            options.m_strOutput = argv[++i];
        }
        else if (std::wcscmp(argv[i], L"--mirrored") == 0)
        {
            options.m_bMirrored = true;
        }
        else if (std::wcscmp(argv[i], L"--hold") == 0)
        {
            options.m_bHold = true;
        }
        else
        {
            return false;
        }
    }
    return !options.m_strPage.IsEmpty();
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    if (__argc == 1)
    {
        return ShowWindow();
    }
    if (std::wcscmp(__wargv[1], L"--list-pages") == 0)
    {
        return ListPages();
    }
    if (std::wcscmp(__wargv[1], L"--msgbox") == 0)
    {
        return RunMessageBoxCommand(__argc, __wargv);
    }
    if (std::wcscmp(__wargv[1], L"--copy-sample") == 0 && __argc == 2)
    {
        return RunCopySampleCommand();
    }
    if (std::wcscmp(__wargv[1], L"--paste") == 0 && __argc == 2)
    {
        return RunPasteCommand();
    }
    if (std::wcscmp(__wargv[1], L"--all-pages") == 0 && (__argc == 3 || __argc == 5))
    {
        int nShard = 1;
        int nShards = 1;
        if (__argc == 5 && (std::wcscmp(__wargv[3], L"--shard") != 0 ||
                            std::swscanf(__wargv[4], L"%d/%d", &nShard, &nShards) != 2 || nShards < 1 ||
                            nShard < 1 || nShard > nShards))
        {
            std::fwprintf(stderr, L"skingallery: bad arguments\n");
            return 1;
        }
        return CPageRunner::RunAll(__wargv[2], nShard - 1, nShards);
    }
    if (std::wcsncmp(__wargv[1], L"--", 2) == 0)
    {
        PageRunOptions options;
        if (!ParsePageOptions(__argc, __wargv, options))
        {
            std::fwprintf(stderr, L"skingallery: bad arguments\n");
            return 1;
        }
        return CPageRunner::Run(options);
    }
    return CGallery::SavePng(__wargv[1]) ? 0 : 1;
}
