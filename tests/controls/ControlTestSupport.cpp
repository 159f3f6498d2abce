/*
 * Gives control tests a real window on the screen, real mouse input and the pixels that are shown.
 * Input goes through the system queue, so the mouse helpers pump messages after sending it. The
 * window keeps the commands and private messages it gets for a test to read later.
 */
#include "ControlTestSupport.h"


#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
LPCWSTR HostClass()
{
    static const wchar_t kName[] = L"QmControlTestHost";
    // A system colour used as a class brush must be given as its index plus 1.
    CWnd::RegisterClass(kName, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return kName;
}

void SendMouse(DWORD nFlags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = nFlags;
    ::SendInput(1, &input, sizeof(input));
}
} // namespace

CSkin& TestSkin()
{
    return *CSkin::GetSkin();
}

BOOL CTestHostWnd::CreateHost(int x, int y, int cx, int cy)
{
    if (!CreateEx(0, HostClass(), L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, cx, cy, nullptr))
    {
        return FALSE;
    }
    ::SetForegroundWindow(m_hWnd);
    ::UpdateWindow(m_hWnd);
    return TRUE;
}

LRESULT CTestHostWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
    {
        m_commands.push_back(LOWORD(wParam));
        return 0;
    }
    // These are answered with 1 and do not reach the base class. Everything below WM_USER except
    // WM_COMMAND is handled as usual.
    if (message >= WM_USER)
    {
        m_messages.push_back(message);
        return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void PumpQueued()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

std::vector<COLORREF> ScreenPixels(const RECT& rect)
{
    const int cx = rect.right - rect.left;
    const int cy = rect.bottom - rect.top;
    HDC hScreen = ::GetDC(nullptr);
    HDC hMemory = ::CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, cx, cy);
    // Kept to be selected back later, since a bitmap cannot be deleted while a DC holds it.
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    ::BitBlt(hMemory, 0, 0, cx, cy, hScreen, rect.left, rect.top, SRCCOPY);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < cy; ++y)
    {
        for (int x = 0; x < cx; ++x)
        {
            pixels.push_back(::GetPixel(hMemory, x, y));
        }
    }
    ::SelectObject(hMemory, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemory);
    ::ReleaseDC(nullptr, hScreen);
    return pixels;
}

bool IsNearColor(COLORREF cr, COLORREF crTarget)
{
    // Channel differences of 8, 8 and 7 add up to 23 and count as near; 8, 8 and 8 make 24 and do
    // not.
    return std::abs(GetRValue(cr) - GetRValue(crTarget)) + std::abs(GetGValue(cr) - GetGValue(crTarget)) +
               std::abs(GetBValue(cr) - GetBValue(crTarget)) <
           24;
}

int CountNear(const std::vector<COLORREF>& pixels, COLORREF crTarget)
{
    int n = 0;
    for (COLORREF cr : pixels)
    {
        n += IsNearColor(cr, crTarget) ? 1 : 0;
    }
    return n;
}

COLORREF ScreenPixel(int x, int y)
{
    return ScreenPixels(RECT{x, y, x + 1, y + 1})[0];
}

void MoveCursorTo(int x, int y)
{
    ::SetCursorPos(x, y);
    SendMouse(MOUSEEVENTF_MOVE); // a zero move makes the system report the new place
    PumpQueued();
}

void SendMouseButton(bool bDown)
{
    // The event carries no position, so it acts where the cursor is. Call MoveCursorTo first.
    SendMouse(bDown ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    PumpQueued();
}
