// skingallery: draws the skinned look's primitives. With a file argument it
// writes them as a PNG and ends (exit code 0 on success); without one it
// shows them in a window.
#include "tools/skingallery/Gallery.h"

#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/BufferedPaintDC.h"

#include <windows.h>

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
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    if (__argc > 1)
    {
        return CGallery::SavePng(__wargv[1]) ? 0 : 1;
    }
    return ShowWindow();
}
