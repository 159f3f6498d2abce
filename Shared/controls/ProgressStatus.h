#pragma once

#include <windows.h>

// A cancel flag for long loops on the UI thread, with a message pump they
// call between steps so that the window (and its cancel button) stays alive.
class CProgressStatus
{
public:
    CProgressStatus();
    virtual ~CProgressStatus() = default;

    bool IsCancelled() const { return m_bCancelled; }
    void Cancel() { m_bCancelled = true; }

    // Dispatches waiting messages; does nothing when the last pump was less
    // than 100 ms ago.
    virtual void PumpMessages();

private:
    bool m_bCancelled;
    ULONGLONG m_nLastPump;
};
