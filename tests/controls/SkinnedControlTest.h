#pragma once

#include "Shared/controls/SToolTips.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <windows.h>

// A host of the program's build, which accepts the default skin's header.
class SkinnedControlHost : public TestLogHost
{
public:
    SkinnedControlHost() : TestLogHost(110, L"Quillmarsh Project") {}
    unsigned GetBuildNumber() override { return 1410; }
};

// The default skin loaded: the fixture of tests with skinned controls in
// real windows.
class SkinnedControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pHost = std::make_unique<SkinnedControlHost>();
        m_pSkin = std::make_unique<CSkin>();
        const CString strIni = GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini";
        ASSERT_TRUE(m_pSkin->LoadFromFile(strIni, L"", false)) << m_pHost->ReadLog().GetString();
    }
    void TearDown() override
    {
        m_pSkin.reset();
        m_pHost.reset();
    }

    std::unique_ptr<SkinnedControlHost> m_pHost;
    std::unique_ptr<CSkin> m_pSkin;
};

// Dispatches what is queued, offering each message to the tooltips first as
// the application's message filter does.
inline void PumpWithTooltips()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            continue;
        }
        CSToolTips::RelayMessage(&msg);
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Pumps until the condition holds or nTimeoutMs passed (input from SendInput
// arrives through the display server); true when it held.
inline bool PumpUntil(const std::function<bool()>& condition, DWORD nTimeoutMs = 3000)
{
    const DWORD dwStart = ::GetTickCount();
    for (;;)
    {
        PumpWithTooltips();
        if (condition())
        {
            return true;
        }
        if (::GetTickCount() - dwStart > nTimeoutMs)
        {
            return false;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// Brings a top-level window of this thread to the front with the focus.
inline bool ActivateWindow(HWND hWnd)
{
    ::SetForegroundWindow(hWnd);
    ::SetActiveWindow(hWnd);
    ::SetFocus(hWnd);
    return PumpUntil([hWnd] { return ::GetActiveWindow() == hWnd; });
}

inline void SendKey(WORD vk)
{
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = vk;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}
