/*
 * Supplies window tests with a shared log for handlers, helpers that create hidden or visible
 * windows of one class, and a message pump that returns once the queue is empty.
 */
#pragma once

#include "Shared/framework/CWnd.h"

#include <string>
#include <vector>

// What the handlers of a test ran, in order.
class CHandlerLog
{
public:
    void Add(const std::string& entry) { m_entries.push_back(entry); }
    void Clear() { m_entries.clear(); }
    const std::vector<std::string>& Entries() const { return m_entries; }

private:
    std::vector<std::string> m_entries;
};

inline CHandlerLog& TheLog()
{
    // One log serves the whole test program, so entries of an earlier test remain until Clear() is
    // called.
    static CHandlerLog s_log;
    return s_log;
}

// The window class the test windows use; registered once.
inline LPCWSTR TestWindowClass()
{
    static const wchar_t kName[] = L"QmFrameworkTestWindow";
    // A system colour index plus one is accepted in place of a brush handle.
    CWnd::RegisterClass(kName, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return kName;
}

inline BOOL CreateTopWindow(CWnd& wnd, bool bVisible = false, HWND hWndOwner = nullptr)
{
    // WS_POPUP gives a window without a frame, so its client area is the full 200 x 150.
    DWORD style = WS_POPUP | WS_CLIPCHILDREN | (bVisible ? WS_VISIBLE : 0);
    return wnd.CreateEx(0, TestWindowClass(), L"test", style, 0, 0, 200, 150, hWndOwner);
}

inline BOOL CreateChildWindow(CWnd& wnd, CWnd& parent, UINT nID, bool bVisible = false)
{
    RECT rect = {0, 0, 100, 60};
    return wnd.Create(TestWindowClass(), L"", bVisible ? WS_VISIBLE : 0, rect, &parent, nID);
}

// Dispatches what is queued without waiting.
inline void PumpPending()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}
