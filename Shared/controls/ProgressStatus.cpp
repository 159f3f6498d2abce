/*
 * Lets a long loop on the UI thread handle waiting messages and learn that it should stop. Start
 * clears the flags, the loop calls PumpMessages and checks IsCancelled between steps, and Finish
 * clears the flags again.
 */
#include "ProgressStatus.h"

#include "Shared/framework/CWinThread.h"

namespace
{
const DWORD kPumpIntervalMs = 100;
} // namespace

IMPLEMENT_DYNAMIC(CProgressStatus, CObject)

CProgressStatus::CProgressStatus() : m_bCancelled(false), m_bRunning(false), m_nLastPump(0)
{
}

void CProgressStatus::Start()
{
    m_bCancelled = false;
    m_bRunning = true;
}

void CProgressStatus::Finish()
{
    m_bCancelled = false;
    m_bRunning = false;
}

void CProgressStatus::PumpMessages()
{
    if (m_bCancelled)
    {
        return;
    }
    const DWORD nNow = ReadTickCount();
    if (nNow >= m_nLastPump && nNow - m_nLastPump <= kPumpIntervalMs)
    {
        return;
    }
    // Stored before dispatching, so a handler that calls back into the pump within the interval
    // returns at once.
    m_nLastPump = nNow;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            // The cancel flag also keeps later calls from taking the reposted WM_QUIT out of the
            // queue again.
            m_bCancelled = true;
            return;
        }
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}
