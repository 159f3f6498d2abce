#pragma once

#include "Shared/controls/Grid.h"
#include "Shared/controls/SToolTips.h"
#include "Shared/framework/CWinThread.h"
#include "tests/controls/SkinnedControlTest.h"
#include "tests/framework/FreeGdiSlots.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>
#include <windows.h>

// The key the list test host binds to the context menu (Wine's display
// server has no key for VK_APPS).
const WORD kMenuKey = VK_F2;

// The host of the list tests: the menu key translates to action 48 (context
// menu), everything else to none.
class CListTestHost : public SkinnedControlHost
{
public:
    int TranslateKey(UINT nVirtKey, int, int, int, int) override { return nVirtKey == kMenuKey ? 48 : 0; }
};

// The default skin with the list test host as the process's connector.
class ListTestBase : public SkinnedControlTest
{
protected:
    void SetUp() override
    {
        SkinnedControlTest::SetUp();
        m_pListHost = std::make_unique<CListTestHost>();
    }
    void TearDown() override
    {
        m_pListHost.reset();
        SkinnedControlTest::TearDown();
    }

    std::unique_ptr<CListTestHost> m_pListHost;
};

// Dispatches what is queued as the application's loop does: pre-translation
// (where lists take their keys) first.
inline void PumpTranslated()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            continue;
        }
        CSToolTips::RelayMessage(&msg);
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

// Pumps with pre-translation for about nMs (input from SendInput arrives
// through the display server).
inline void PumpTranslatedFor(DWORD nMs)
{
    const DWORD dwStart = ::GetTickCount();
    do
    {
        PumpTranslated();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (::GetTickCount() - dwStart < nMs);
    PumpTranslated();
}

// Presses vk with the modifiers held (VK_CONTROL, VK_SHIFT, VK_MENU), all
// released again, through the display server.
inline void SendKeyWith(WORD vk, const std::vector<WORD>& modifiers)
{
    std::vector<INPUT> inputs;
    auto add = [&inputs](WORD key, bool bUp)
    {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = bUp ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (WORD m : modifiers)
    {
        add(m, false);
    }
    add(vk, false);
    add(vk, true);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
    {
        add(*it, true);
    }
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

inline LPARAM PointParam(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// The top-level window that holds a list and counts the lists' notifications.
class CListParent : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    ~CListParent() override { DestroyWindow(); }
    bool Open(int x, int y, int cx, int cy)
    {
        return CreateEx(WS_EX_TOOLWINDOW, TestWindowClass(), L"lists", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y,
                        cx, cy, nullptr) != FALSE;
    }

    int m_nActivated = 0;
    int m_nSelectionChanged = 0;

protected:
    LRESULT OnActivated(WPARAM, LPARAM)
    {
        ++m_nActivated;
        return 0;
    }
    LRESULT OnSelectionChanged(WPARAM, LPARAM)
    {
        ++m_nSelectionChanged;
        return 0;
    }
};

// Free GDI slots lost over 200 paints of the list (the current row moving
// through its first nRows rows), counted after a warm-up.
inline int GdiSlotsLostOverPaints(CGrid& list, int nRows)
{
    for (int i = 0; i < 20; ++i)
    {
        list.RedrawWindow();
    }
    const int nBefore = CountFreeGdiSlots();
    for (int i = 0; i < 200; ++i)
    {
        list.SetCurRow(i % nRows);
        list.RedrawWindow();
    }
    return nBefore - CountFreeGdiSlots();
}
