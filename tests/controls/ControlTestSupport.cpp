#include "ControlTestSupport.h"

#include "Shared/core/ConfigFile.h"
#include "Shared/themes/ResourceFolders.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

namespace
{
// A host that accepts the default skin's header: its signature and build
// are read from the skin itself.
class SkinLoadHost : public TestLogHost
{
public:
    explicit SkinLoadHost(const CConfigFile& config) : TestLogHost(110, ReadSignature(config))
    {
        int nBuild = 0;
        config.GetInt(L"RequiredAppBuildNumber", nBuild);
        m_nBuild = static_cast<unsigned>(nBuild);
    }
    unsigned GetBuildNumber() override { return m_nBuild; }

private:
    static CString ReadSignature(const CConfigFile& config)
    {
        CString strSignature;
        config.GetString(L"ProjectSignature", strSignature);
        return strSignature;
    }
    unsigned m_nBuild = 0;
};

class SkinEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CConfigFile config;
        ASSERT_TRUE(config.Load(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini"));
        SkinLoadHost host(config);
        ASSERT_TRUE(TestSkin().Load(L"Vevo Rovar", false));
    }
};

const ::testing::Environment* const g_pSkinEnvironment = ::testing::AddGlobalTestEnvironment(new SkinEnvironment());

LPCWSTR HostClass()
{
    static const wchar_t kName[] = L"QmControlTestHost";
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
    static CSkin s_skin;
    return s_skin;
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

COLORREF ScreenPixel(int x, int y)
{
    HDC hScreen = ::GetDC(nullptr);
    HDC hMemory = ::CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, 1, 1);
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    ::BitBlt(hMemory, 0, 0, 1, 1, hScreen, x, y, SRCCOPY);
    const COLORREF cr = ::GetPixel(hMemory, 0, 0);
    ::SelectObject(hMemory, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemory);
    ::ReleaseDC(nullptr, hScreen);
    return cr;
}

void MoveCursorTo(int x, int y)
{
    ::SetCursorPos(x, y);
    SendMouse(MOUSEEVENTF_MOVE); // a zero move makes the system report the new place
    PumpQueued();
}

void SendMouseButton(bool bDown)
{
    SendMouse(bDown ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    PumpQueued();
}

void SendKey(WORD nKey)
{
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = nKey;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
    PumpQueued();
}
