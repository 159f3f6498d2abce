#pragma once

#include "CCmdTarget.h"

#include <windows.h>

class CWnd;

// A thread with a message loop: the application's main thread (CWinApp) or
// a worker started by CreateThread. The worker runs InitInstance, then Run
// (the message loop, ended by WM_QUIT, then ExitInstance), or ExitInstance
// straight away when InitInstance fails. No exception leaves the thread: one
// that escapes still runs ExitInstance (once) and the thread ends with -1.
// With m_bAutoDelete (the default) the object deletes itself after that,
// on its own thread; otherwise its creator deletes it after the thread ended.
class CWinThread : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinThread)

public:
    CWinThread();
    ~CWinThread() override;

    // Starts the thread (suspended with CREATE_SUSPENDED). FALSE when it
    // could not be created; the object is then not deleted, whatever
    // m_bAutoDelete says.
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    DWORD ResumeThread();
    DWORD SuspendThread();

    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();
    // Walks from the addressed window up to the thread's main window,
    // offering the message to each bound window; TRUE when one consumed it.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // One pass of the message pump: FALSE when WM_QUIT was taken.
    virtual BOOL PumpMessage();
    // Called while the queue is empty with 0, 1, ... until it answers FALSE;
    // the count starts again after a message that is not an idle message.
    virtual BOOL OnIdle(LONG lCount);
    // FALSE for messages after which idle work is not restarted: WM_PAINT,
    // timers and mouse moves that did not move the mouse.
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual void Delete();

    // ExitInstance unless it has already been entered in this run; then -1.
    int RunExitInstance();

    HANDLE m_hThread;
    DWORD m_nThreadID;
    BOOL m_bAutoDelete;
    CWnd* m_pMainWnd;

protected:
    // Pumps messages with idle work until WM_QUIT.
    void RunMessageLoop();

    MSG m_msgCur;

private:
    static unsigned __stdcall ThreadEntry(void* pParam);

    bool m_bExitEntered;
    POINT m_ptCursorLast;
    UINT m_nMsgLast;

    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;
};

// The thread object of the calling thread: a worker's own object, the
// application on the application's thread, else null.
CWinThread* AfxGetThread();
// The calling thread's message filter (a plain walk up the bound windows
// when the thread has no object); used by modal loops.
BOOL AfxPreTranslateMessage(MSG* pMsg);
BOOL AfxIsIdleMessage(MSG* pMsg);
