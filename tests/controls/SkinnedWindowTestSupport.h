#pragma once

#include "Shared/controls/BaseWnd.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/themes/Skin.h"
#include "tests/controls/SkinnedControlTest.h"
#include "tests/framework/BareEnginePrefs.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

// Engine preferences for the placements, made on first use and kept for the
// rest of the test program.
inline CPrefsBase* EnsureTestPrefs()
{
    static CBareEnginePrefs s_prefs;
    return &s_prefs;
}

// A skinned window for tests: a popup with a system menu (and a caption that
// the frame takes away). RecalcLayout fits the window to a given content
// size, as dialogs do after measuring their layout.
class CTestFrameWnd : public CBaseWnd
{
public:
    explicit CTestFrameWnd(bool bResizable, bool bStatusBar = false) : CBaseWnd(-1, bResizable, bStatusBar) {}

    bool Create(const RECT& rect, HWND hWndOwner = nullptr, LPCWSTR pszText = L"Frame test")
    {
        static const wchar_t kClass[] = L"QmSkinnedTestWindow";
        CWnd::RegisterClass(kClass, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
        return CreateEx(0, kClass, pszText, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, rect.left,
                        rect.top, rect.right - rect.left, rect.bottom - rect.top, hWndOwner) != FALSE;
    }

    void RecalcLayout(bool bRefreshMetrics) override
    {
        m_recalcs.push_back(bRefreshMetrics);
        if (m_bFit)
        {
            FitToContent(m_content, false, false, false);
        }
    }

    bool CanClose(int nResult) override
    {
        m_closeRequests.push_back(nResult);
        return m_bCanClose;
    }

    std::vector<bool> m_recalcs;
    std::vector<int> m_closeRequests;
    bool m_bFit = false;
    bool m_bCanClose = true;
    SIZE m_content = {200, 100};
};

// Dispatches what is queued the way the message loop does: pre-translation
// first. Input that SendInput queued reaches the thread on the next peek.
inline void PumpWithPreTranslate(int nRounds = 3)
{
    for (int nRound = 0; nRound < nRounds; ++nRound)
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                continue; // a window ended "the application": tests go on
            }
            if (!AfxPreTranslateMessage(&msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

inline void SendMouse(DWORD dwFlags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = dwFlags;
    ::SendInput(1, &input, sizeof(input));
}

// The cursor to a screen point, then the messages it caused.
inline void MoveCursorTo(int x, int y)
{
    ::SetCursorPos(x, y);
    PumpWithPreTranslate();
}

inline void PressLeft()
{
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    PumpWithPreTranslate();
}

inline void ReleaseLeft()
{
    SendMouse(MOUSEEVENTF_LEFTUP);
    PumpWithPreTranslate();
}

// Makes the window the foreground window and paints it.
inline void BringToFront(CWnd& wnd)
{
    ::SetWindowPos(wnd.GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(wnd.GetSafeHwnd());
    ::SetActiveWindow(wnd.GetSafeHwnd());
    ::UpdateWindow(wnd.GetSafeHwnd());
    PumpWithPreTranslate();
}

// Tests of skinned windows: the default skin loaded, engine preferences
// present, the cursor parked away from the windows afterwards.
class CSkinnedWindowTest : public SkinnedControlTest
{
protected:
    void SetUp() override
    {
        EnsureTestPrefs();
        SkinnedControlTest::SetUp();
    }

    void TearDown() override
    {
        ::SetCursorPos(5, 5);
        PumpWithPreTranslate(1);
        SkinnedControlTest::TearDown();
    }
};

// A top-down 32-bit DIB section of the size; its bits in *ppBits.
inline HBITMAP CreateTopDownDib(int cx, int cy, void** ppBits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, ppBits, nullptr, 0);
}

// 0x00RRGGBB of a DIB pixel as a COLORREF.
inline COLORREF DibPixelColor(DWORD rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The pixels of a screen rectangle as the screen shows them (0x00BBGGRR).
class CScreenPixels
{
public:
    explicit CScreenPixels(const RECT& rect) : m_rect(rect)
    {
        const int cx = rect.right - rect.left;
        const int cy = rect.bottom - rect.top;
        m_pixels.assign(static_cast<size_t>(cx) * cy, 0);
        HDC hScreen = ::GetDC(nullptr);
        HDC hMemory = ::CreateCompatibleDC(hScreen);
        void* pBits = nullptr;
        HBITMAP hBitmap = CreateTopDownDib(cx, cy, &pBits);
        HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
        ::BitBlt(hMemory, 0, 0, cx, cy, hScreen, rect.left, rect.top, SRCCOPY);
        ::GdiFlush();
        const DWORD* pSource = static_cast<const DWORD*>(pBits);
        for (size_t i = 0; i < m_pixels.size(); ++i)
        {
            m_pixels[i] = DibPixelColor(pSource[i]);
        }
        ::SelectObject(hMemory, hOld);
        ::DeleteObject(hBitmap);
        ::DeleteDC(hMemory);
        ::ReleaseDC(nullptr, hScreen);
    }

    // x, y relative to the rectangle's top-left.
    COLORREF At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * Width() + x]; }
    int Width() const { return m_rect.right - m_rect.left; }
    int Height() const { return m_rect.bottom - m_rect.top; }
    bool operator==(const CScreenPixels& other) const { return m_pixels == other.m_pixels; }
    bool operator!=(const CScreenPixels& other) const { return !(*this == other); }

private:
    RECT m_rect;
    std::vector<COLORREF> m_pixels;
};
