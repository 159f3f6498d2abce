#pragma once

#include "Shared/framework/CObject.h"

#include <windows.h>

// A cancel flag for long loops on the UI thread, with a message pump they
// call between steps so that the window (and its cancel button) stays alive.
class CProgressStatus : public CObject
{
    DECLARE_DYNAMIC(CProgressStatus)

public:
    CProgressStatus();
    ~CProgressStatus() override = default;

    void Start();
    void Finish();
    void Cancel() { m_bCancelled = true; }
    bool IsCancelled() const { return m_bCancelled; }
    bool IsRunning() const { return m_bRunning; }

    // Dispatches the thread's waiting messages, at most once per 100 ms
    // (a wrapped tick counter always pumps); nothing once cancelled. A
    // WM_QUIT met here is posted again for the outer loop and cancels.
    virtual void PumpMessages();

protected:
    // Milliseconds of the system tick counter; tests give their own.
    virtual DWORD ReadTickCount() const { return ::GetTickCount(); }

private:
    bool m_bCancelled;
    bool m_bRunning;
    DWORD m_nLastPump;
};
