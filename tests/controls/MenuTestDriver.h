#pragma once

#include "Shared/controls/KeyboardRouting.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SMenuBase.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/UISound.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Popup menus run their own loop, so a test drives them with a script of
// steps run from a thread timer inside that loop: actions, and waits until a
// condition holds. Input goes through SendInput; an input step waits until
// the last of its messages has been taken from the queue (seen by a
// WH_GETMESSAGE hook), so the next step sees its effect.
class CMenuScript
{
public:
    using Action = std::function<void()>;
    using Condition = std::function<bool()>;

    CMenuScript() { s_pScript = this; }
    ~CMenuScript()
    {
        Stop();
        s_pScript = nullptr;
    }

    CMenuScript& Do(Action action)
    {
        m_steps.push_back({std::move(action), nullptr, ""});
        return *this;
    }
    CMenuScript& WaitFor(Condition condition, const char* pszWhat)
    {
        m_steps.push_back({nullptr, std::move(condition), pszWhat});
        return *this;
    }
    CMenuScript& Key(WORD nKey)
    {
        Do([this, nKey]() {
            m_nExpectedKeyUps = m_nKeyUps + 1;
            if (!EnsureForeground())
            {
                // Another program's window (a dialog left by some other
                // test) holds the keyboard: queue the keys ourselves.
                const HWND hFocus = ::GetFocus() != nullptr ? ::GetFocus() : ::GetActiveWindow();
                const UINT nDown = nKey == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN;
                const UINT nUp = nKey == VK_MENU ? WM_SYSKEYUP : WM_KEYUP;
                ::PostMessageW(hFocus, nDown, nKey, 1);
                ::PostMessageW(hFocus, nUp, nKey, 0xC0000001);
                return;
            }
            INPUT input[2] = {};
            input[0].type = INPUT_KEYBOARD;
            input[0].ki.wVk = nKey;
            // The navigation keys of the arrow block: without the flag they
            // are the keypad's, which type digits while Num Lock is on.
            const bool bExtended = (nKey >= VK_PRIOR && nKey <= VK_DOWN) || nKey == VK_INSERT || nKey == VK_DELETE;
            input[0].ki.dwFlags = bExtended ? KEYEVENTF_EXTENDEDKEY : 0;
            input[1] = input[0];
            input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
            ::SendInput(2, input, sizeof(INPUT));
        });
        return WaitFor([this]() { return m_nKeyUps >= m_nExpectedKeyUps; }, "key taken");
    }
    CMenuScript& Keys(const char* pszKeys)
    {
        for (const char* p = pszKeys; *p != 0; ++p)
        {
            Key(static_cast<WORD>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p));
        }
        return *this;
    }
    // Moves the cursor to a screen point (twice, one pixel apart, so that a
    // hot item also sees a move over itself).
    CMenuScript& MoveTo(std::function<POINT()> where)
    {
        Do([this, where]() {
            m_target = where();
            POINT cursor = {};
            ::GetCursorPos(&cursor);
            if (cursor.x == m_target.x && cursor.y == m_target.y && Near(m_lastMove, m_target))
            {
                m_nExpectedMoves = m_nMoves; // already there: no move comes
                return;
            }
            m_nExpectedMoves = m_nMoves + 1;
            SendMove(m_target);
        });
        return WaitFor([this]() { return m_nMoves >= m_nExpectedMoves && Near(m_lastMove, m_target); }, "mouse move");
    }
    CMenuScript& Click(std::function<POINT()> where)
    {
        MoveTo(where);
        Do([this]() {
            m_nExpectedUps = m_nButtonUps + 1;
            INPUT input[2] = {};
            input[0].type = INPUT_MOUSE;
            input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
            input[1] = input[0];
            input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
            ::SendInput(2, input, sizeof(INPUT));
        });
        return WaitFor([this]() { return m_nButtonUps >= m_nExpectedUps; }, "click taken");
    }
    CMenuScript& Wheel(int nDelta)
    {
        Do([this, nDelta]() {
            m_nExpectedWheels = m_nWheels + 1;
            INPUT input = {};
            input.type = INPUT_MOUSE;
            input.mi.dwFlags = MOUSEEVENTF_WHEEL;
            input.mi.mouseData = static_cast<DWORD>(nDelta);
            ::SendInput(1, &input, sizeof(INPUT));
        });
        return WaitFor([this]() { return m_nWheels >= m_nExpectedWheels; }, "wheel taken");
    }

    // Starts the timer; the steps run once the caller enters a menu loop.
    void Start()
    {
        m_nStep = 0;
        m_hHook = ::SetWindowsHookExW(WH_GETMESSAGE, &CMenuScript::GetMessageHook, nullptr, ::GetCurrentThreadId());
        m_nTimer = ::SetTimer(nullptr, 0, 10, &CMenuScript::TimerProc);
    }
    void Stop()
    {
        if (m_nTimer != 0)
        {
            ::KillTimer(nullptr, m_nTimer);
            m_nTimer = 0;
        }
        if (m_hHook != nullptr)
        {
            ::UnhookWindowsHookEx(m_hHook);
            m_hHook = nullptr;
        }
    }
    bool Finished() const { return m_nStep >= m_steps.size(); }
    size_t GetStep() const { return m_nStep; }

    // Runs the steps outside any menu loop until they are done (for menu
    // bar steps that open menus themselves).
    void RunToEnd(DWORD nTimeoutMs = 20000)
    {
        Start();
        FinishOutsideMenus(nTimeoutMs);
    }
    // After the menu loop ended: pumps until the last steps (waits for
    // input that closed the menu) are done, then stops.
    void FinishOutsideMenus(DWORD nTimeoutMs = 20000)
    {
        const DWORD nStart = ::GetTickCount();
        while (!Finished() && ::GetTickCount() - nStart < nTimeoutMs)
        {
            MSG msg;
            if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                if (AfxPreTranslateMessage(&msg) || HandleLayoutNavigationKey(msg))
                {
                    continue;
                }
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            else
            {
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            }
        }
        EXPECT_TRUE(Finished()) << "script stopped at step " << m_nStep;
        Stop();
    }

private:
    struct Step
    {
        Action action;
        Condition condition;
        const char* what;
    };

    // True when a window of this process is the foreground one (tried once
    // more when it is not).
    static bool EnsureForeground()
    {
        auto ours = []() {
            DWORD nProcess = 0;
            ::GetWindowThreadProcessId(::GetForegroundWindow(), &nProcess);
            return nProcess == ::GetCurrentProcessId();
        };
        if (ours())
        {
            return true;
        }
        const HWND hFocus = ::GetFocus();
        if (hFocus != nullptr)
        {
            ::SetForegroundWindow(::GetAncestor(hFocus, GA_ROOT));
        }
        return ours();
    }

    static bool Near(POINT a, POINT b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

    static void SendMove(POINT point)
    {
        const int cx = ::GetSystemMetrics(SM_CXSCREEN);
        const int cy = ::GetSystemMetrics(SM_CYSCREEN);
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        input.mi.dx = static_cast<LONG>((point.x * 65535LL + cx / 2) / (cx - 1));
        input.mi.dy = static_cast<LONG>((point.y * 65535LL + cy / 2) / (cy - 1));
        ::SendInput(1, &input, sizeof(INPUT));
    }

    static LRESULT CALLBACK GetMessageHook(int nCode, WPARAM wParam, LPARAM lParam)
    {
        if (nCode == HC_ACTION && wParam == PM_REMOVE && s_pScript != nullptr)
        {
            const MSG* pMsg = reinterpret_cast<const MSG*>(lParam);
            switch (pMsg->message)
            {
            case WM_KEYUP:
            case WM_SYSKEYUP:
                ++s_pScript->m_nKeyUps;
                break;
            case WM_MOUSEMOVE:
                ++s_pScript->m_nMoves;
                s_pScript->m_lastMove = pMsg->pt;
                break;
            case WM_LBUTTONUP:
                ++s_pScript->m_nButtonUps;
                break;
            case WM_MOUSEWHEEL:
                ++s_pScript->m_nWheels;
                break;
            default:
                break;
            }
        }
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }

    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_pScript != nullptr)
        {
            s_pScript->Tick();
        }
    }

    // Re-entered when an action opens a nested menu loop: the step index
    // moves on before an action runs.
    void Tick()
    {
        while (m_nStep < m_steps.size())
        {
            Step& step = m_steps[m_nStep];
            if (step.action)
            {
                ++m_nStep;
                m_nWaitTicks = 0;
                step.action();
                return;
            }
            if (step.condition())
            {
                ++m_nStep;
                m_nWaitTicks = 0;
                continue;
            }
            if (m_nWaitTicks++ == 0)
            {
                m_nWaitStart = ::GetTickCount();
            }
            if (::GetTickCount() - m_nWaitStart > kWaitLimitMs)
            {
                wchar_t szClass[64] = {};
                const HWND hForeground = ::GetForegroundWindow();
                ::GetClassNameW(hForeground, szClass, 64);
                DWORD nProcess = 0;
                ::GetWindowThreadProcessId(hForeground, &nProcess);
                char szForeground[160] = {};
                ::WideCharToMultiByte(CP_UTF8, 0, szClass, -1, szForeground, sizeof(szForeground), nullptr, nullptr);
                ADD_FAILURE() << "foreground " << szForeground << " of process " << nProcess << " (this "
                              << ::GetCurrentProcessId() << "), focus " << ::GetFocus();
                ADD_FAILURE() << "timed out waiting for: " << step.what << " (step " << m_nStep << "; last move "
                              << m_lastMove.x << "," << m_lastMove.y << ", target " << m_target.x << ","
                              << m_target.y << ")";
                m_nStep = m_steps.size();
                CloseAnyMenu();
            }
            return;
        }
        // Done: a menu still open would keep the test waiting.
        if (m_nWaitTicks++ == 0)
        {
            m_nWaitStart = ::GetTickCount();
        }
        if (::GetTickCount() - m_nWaitStart > kWaitLimitMs && CSMenuBase::GetActiveMenu() != nullptr)
        {
            ADD_FAILURE() << "a menu stayed open after the script";
            CloseAnyMenu();
        }
    }

    static void CloseAnyMenu()
    {
        if (CSMenuBase* pMenu = CSMenuBase::GetActiveMenu())
        {
            pMenu->GetTopMenu()->Close(false, nullptr);
        }
    }

    static const DWORD kWaitLimitMs = 10000; // generous: input is slow on a busy machine
    static inline CMenuScript* s_pScript = nullptr;
    std::vector<Step> m_steps;
    size_t m_nStep = 0;
    int m_nWaitTicks = 0;
    DWORD m_nWaitStart = 0;
    UINT_PTR m_nTimer = 0;
    HHOOK m_hHook = nullptr;
    int m_nKeyUps = 0;
    int m_nExpectedKeyUps = 0;
    int m_nMoves = 0;
    int m_nExpectedMoves = 0;
    int m_nButtonUps = 0;
    int m_nExpectedUps = 0;
    int m_nWheels = 0;
    int m_nExpectedWheels = 0;
    POINT m_target = {};
    POINT m_lastMove = {};
};

// What the sound seam played, in order.
inline std::vector<std::wstring>& PlayedSounds()
{
    static std::vector<std::wstring> s_sounds;
    return s_sounds;
}

class CSoundRecorder
{
public:
    CSoundRecorder()
    {
        PlayedSounds().clear();
        SetUISoundHook([](LPCWSTR pszEvent, int) { PlayedSounds().push_back(pszEvent); });
    }
    ~CSoundRecorder() { SetUISoundHook(nullptr); }
    bool Played(LPCWSTR pszEvent) const
    {
        for (const std::wstring& s : PlayedSounds())
        {
            if (s == pszEvent)
            {
                return true;
            }
        }
        return false;
    }
    void Clear() { PlayedSounds().clear(); }
};

// A visible, focused top-level window that records the menu notifications
// it receives ("command 5", "chosen 5", "closed", "closed-by-other", ...).
class CMenuOwnerWnd : public CWnd
{
public:
    std::vector<std::string> m_log;
    std::vector<WPARAM> m_closedTargets;
    std::vector<LPARAM> m_chosenMenus;
    std::function<void(UINT, WPARAM)> m_onNotify; // may delete this window

    // A visible child of pParent with the focus (no activation change).
    bool CreateFocusedChild(CWnd* pParent)
    {
        const RECT rect = {10, 300, 210, 390};
        if (!Create(TestWindowClass(), L"", WS_CHILD | WS_VISIBLE, rect, pParent, 99))
        {
            return false;
        }
        ::SetFocus(m_hWnd);
        return true;
    }

    bool CreateShown(int x = 100, int y = 100, int cx = 500, int cy = 400)
    {
        if (!CreateEx(0, TestWindowClass(), L"owner", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, cx, cy, nullptr))
        {
            return false;
        }
        Reset();
        ::UpdateWindow(m_hWnd);
        PumpPending();
        return true;
    }

    // Empty logs, no handler, the focus back here.
    void Reset()
    {
        m_log.clear();
        m_closedTargets.clear();
        m_chosenMenus.clear();
        m_onNotify = nullptr;
        ::SetForegroundWindow(m_hWnd);
        ::SetActiveWindow(m_hWnd);
        ::SetFocus(m_hWnd);
    }

    bool Logged(const std::string& entry) const
    {
        for (const std::string& s : m_log)
        {
            if (s == entry)
            {
                return true;
            }
        }
        return false;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        std::string entry;
        switch (message)
        {
        case WM_COMMAND:
            entry = "command " + std::to_string(LOWORD(wParam));
            break;
        case UWM_MENU_ITEM_CHOSEN:
            entry = "chosen " + std::to_string(static_cast<int>(wParam));
            m_chosenMenus.push_back(lParam);
            break;
        case UWM_POPUP_CLOSED:
            entry = "closed";
            m_closedTargets.push_back(wParam);
            break;
        case UWM_COLOR_CHOSEN:
            entry = "color " + std::to_string(static_cast<unsigned>(wParam));
            break;
        case UWM_ICON_CHOSEN:
            entry = "icon " + std::to_string(static_cast<int>(static_cast<INT_PTR>(wParam)));
            break;
        case UWM_MENUBAR_SUBMENU:
            entry = "submenu " + std::to_string(static_cast<int>(wParam));
            break;
        case WM_LBUTTONDOWN:
            entry = "click";
            break;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
        m_log.push_back(entry);
        if (m_onNotify)
        {
            m_onNotify(message, wParam); // may delete this object: nothing after it
            return 1;
        }
        return 1;
    }
};

// The screen point in the middle of a client rectangle of a window.
inline POINT ScreenCentre(HWND hWnd, const RECT& client)
{
    POINT point = {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    ::ClientToScreen(hWnd, &point);
    return point;
}
