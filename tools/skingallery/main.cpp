// skingallery: draws the skinned look's primitives. With a file argument it
// writes them as a PNG and ends (exit code 0 on success); without one it
// shows them in a window.
#include "tools/skingallery/Gallery.h"

#include "Shared/framework/CBitmap.h"
#include "Shared/themes/BufferedPaintDC.h"

#include <windows.h>

namespace
{
CBitmap g_cache;

LRESULT CALLBACK GalleryWndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(hWnd, &ps);
        {
            CBufferedPaintDC dc(hdc, &g_cache);
            CGallery::Paint(dc.GetSafeHdc());
        }
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
}

int ShowWindow(HINSTANCE hInstance)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = GalleryWndProc;
    wc.hInstance = hInstance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"QmSkinGallery";
    ::RegisterClassW(&wc);
    const SIZE size = CGallery::GetSize();
    RECT frame = {0, 0, size.cx, size.cy};
    ::AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND hWnd = ::CreateWindowW(L"QmSkinGallery", L"Skin gallery", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                hInstance, nullptr);
    if (hWnd == nullptr)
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

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
    if (__argc > 1)
    {
        return CGallery::SavePng(__wargv[1]) ? 0 : 1;
    }
    return ShowWindow(hInstance);
}
