#include "ProgressStatus.h"

namespace
{
const ULONGLONG kPumpIntervalMs = 100;
} // namespace

CProgressStatus::CProgressStatus() : m_bCancelled(false), m_nLastPump(0)
{
}

void CProgressStatus::PumpMessages()
{
    ULONGLONG nNow = GetTickCount64();
    if (nNow - m_nLastPump < kPumpIntervalMs)
    {
        return;
    }
    m_nLastPump = nNow;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            PostQuitMessage(static_cast<int>(msg.wParam));
            m_bCancelled = true;
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
