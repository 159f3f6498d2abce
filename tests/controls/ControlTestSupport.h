#pragma once

#include "Shared/core/ShellLayer.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/Skin.h"

#include <windows.h>

#include <string>
#include <vector>

// The published skin (the skinned-control fixture loads it).
CSkin& TestSkin();

// Records links opened and tray calls instead of passing them to the shell.
// Tray calls fail for the first m_nTrayFailures attempts.
class CShellRecorder : public CShellLayer
{
public:
    CShellRecorder() { SetShellLayer(this); }
    ~CShellRecorder() override { SetShellLayer(nullptr); }

    INT_PTR ShellExecute(HWND, LPCWSTR pszVerb, LPCWSTR pszFile, int) override
    {
        m_opened.push_back(std::wstring(pszVerb) + L" " + pszFile);
        return 42;
    }

    bool NotifyIcon(DWORD nMessage, NOTIFYICONDATAW& data) override
    {
        m_trayCalls.push_back(nMessage);
        m_lastTray = data;
        if (m_nTrayFailures > 0)
        {
            --m_nTrayFailures;
            return false;
        }
        return true;
    }

    DWORD GetLastError() override { return 1400; }

    std::vector<std::wstring> m_opened;
    std::vector<DWORD> m_trayCalls;
    NOTIFYICONDATAW m_lastTray = {};
    int m_nTrayFailures = 0;
};

// A visible top-level window at a fixed screen place that records the
// commands and private messages it receives.
class CTestHostWnd : public CWnd
{
public:
    BOOL CreateHost(int x, int y, int cx, int cy);

    std::vector<UINT> m_commands;
    std::vector<UINT> m_messages;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Dispatches what is queued without waiting.
void PumpQueued();
// The colour of a screen pixel, as it shows.
COLORREF ScreenPixel(int x, int y);
// The pixels of a screen rectangle, row by row, read with BitBlt.
std::vector<COLORREF> ScreenPixels(const RECT& rect);
// Whether the colours differ by less than 24 in the sum of their channels.
bool IsNearColor(COLORREF cr, COLORREF crTarget);
int CountNear(const std::vector<COLORREF>& pixels, COLORREF crTarget);
// Moves the cursor and sends mouse button input there (screen coordinates).
void MoveCursorTo(int x, int y);
void SendMouseButton(bool bDown);
