/*
 * Runs a thread's life around a message loop. CreateThread starts ThreadEntry, which records the
 * object in t_pThread, calls InitInstance and Run, and finally clears the temporary maps and calls
 * Delete if the object owns itself. RunMessageLoop alternates OnIdle, while the queue is empty,
 * with PumpMessage, which filters each message through PreTranslateMessage before dispatching it.
 * m_msgCur carries the current message between these steps and, after WM_QUIT, the exit code. The
 * free Afx functions give modal loops the same filter and idle rule.
 */
#include "CWinThread.h"

#include "CMenu.h"
#include "CWinApp.h"
#include "CWnd.h"

#include <process.h>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace
{
// Set by ThreadEntry alone, so it stays null on the application's thread; AfxGetThread covers that
// case.
thread_local CWinThread* t_pThread = nullptr;

// Offers the message to the bound windows from the addressed one up to
// hWndStop (the thread's main window), then to the main window itself when
// the message was for another top-level window.
BOOL WalkPreTranslate(MSG* pMsg, CWnd* pMainWnd)
{
    HWND hStop = pMainWnd != nullptr ? pMainWnd->m_hWnd : nullptr;
    for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetParent(hWnd))
    {
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg))
        {
            return TRUE;
        }
        if (hWnd == hStop)
        {
            return FALSE;
        }
    }
    // The walk ended without meeting the main window. A thread message with a null hwnd also gets
    // here, since the loop above has no window to start from.
    if (hStop != nullptr && pMsg->hwnd != hStop && !::IsChild(hStop, pMsg->hwnd))
    {
        return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}
} // namespace

CWinThread::CWinThread()
    : m_hThread(nullptr), m_nThreadID(0), m_bAutoDelete(TRUE), m_pMainWnd(nullptr), m_msgCur(),
      m_bExitEntered(false), m_ptCursorLast{-1, -1}, m_nMsgLast(0)
{
}

CWinThread::~CWinThread()
{
    // Closing the handle does not end the thread, so an object may do this while deleting itself
    // on its own thread.
    if (m_hThread != nullptr)
    {
        ::CloseHandle(m_hThread);
    }
    if (t_pThread == this)
    {
        t_pThread = nullptr;
    }
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // The handle is kept after the thread ends, so one object starts at most one thread.
    if (m_hThread != nullptr)
    {
        return FALSE;
    }
    // Started suspended so that the members are set before the thread can
    // run (and perhaps delete this object).
    unsigned nThreadID = 0;
    uintptr_t hThread = _beginthreadex(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry, this,
                                       CREATE_SUSPENDED, &nThreadID);
    if (hThread == 0)
    {
        return FALSE;
    }
    m_hThread = reinterpret_cast<HANDLE>(hThread);
    m_nThreadID = nThreadID;
    // Once resumed, the thread may finish and delete this object, so no member is touched from
    // here on. With CREATE_SUSPENDED the caller has to call ResumeThread.
    if ((dwCreateFlags & CREATE_SUSPENDED) == 0)
    {
        ::ResumeThread(reinterpret_cast<HANDLE>(hThread));
    }
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    return ::ResumeThread(m_hThread);
}

DWORD CWinThread::SuspendThread()
{
    return ::SuspendThread(m_hThread);
}

unsigned __stdcall CWinThread::ThreadEntry(void* pParam)
{
    CWinThread* pThread = static_cast<CWinThread*>(pParam);
    t_pThread = pThread;
    int nResult = -1;
    try
    {
        // Run calls RunExitInstance itself, so it is called here only when InitInstance refuses.
        nResult = pThread->InitInstance() ? pThread->Run() : pThread->RunExitInstance();
    }
    catch (...)
    {
        try
        {
            pThread->RunExitInstance();
        }
        catch (...)
        {
        }
        nResult = -1;
    }
    CWnd::DeleteTempMap();
    CMenu::DeleteTempMap();
    t_pThread = nullptr;
    if (pThread->m_bAutoDelete)
    {
        try
        {
            pThread->Delete();
        }
        catch (...)
        {
        }
    }
    return static_cast<unsigned>(nResult);
}

BOOL CWinThread::InitInstance()
{
    // A worker that does not override this goes straight to ExitInstance and never pumps messages.
    return FALSE;
}

int CWinThread::Run()
{
    RunMessageLoop();
    return RunExitInstance();
}

int CWinThread::RunExitInstance()
{
    if (m_bExitEntered)
    {
        return -1;
    }
    // Set before the call, so that an ExitInstance that throws is not entered a second time by the
    // catch paths.
    m_bExitEntered = true;
    return ExitInstance();
}

int CWinThread::ExitInstance()
{
    // After the loop m_msgCur holds WM_QUIT, whose wParam is the code given to PostQuitMessage; if
    // no loop ran it is still zero.
    return static_cast<int>(m_msgCur.wParam);
}

void CWinThread::RunMessageLoop()
{
    bool bIdle = true;
    LONG lIdleCount = 0;
    for (;;)
    {
        while (bIdle && !::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
        {
            // With the base OnIdle an idle period makes two calls: OnIdle(0) answers TRUE,
            // OnIdle(1) answers FALSE and ends it.
            if (!OnIdle(lIdleCount++))
            {
                bIdle = false;
            }
        }
        do
        {
            // With idle work done and the queue empty, GetMessageW inside this call blocks until
            // something arrives.
            if (!PumpMessage())
            {
                return;
            }
            if (IsIdleMessage(&m_msgCur))
            {
                bIdle = true;
                lIdleCount = 0;
            }
        } while (::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    return WalkPreTranslate(pMsg, m_pMainWnd);
}

BOOL CWinThread::PumpMessage()
{
    if (!::GetMessageW(&m_msgCur, nullptr, 0, 0))
    {
        return FALSE;
    }
    // WM_KICKIDLE is a modal loop's idle signal; one found in the queue is dropped here.
    if (m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&m_msgCur))
    {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0)
    {
        return TRUE;
    }
    // Wrappers from FromHandle end here, so a pointer to one must not be kept beyond the message
    // being handled.
    CWnd::DeleteTempMap();
    CMenu::DeleteTempMap();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    switch (pMsg->message)
    {
    case WM_PAINT:
    case WM_TIMER:
    case 0x0118: // the system's caret-blink timer
        return FALSE;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        // Two WM_MOUSEMOVE messages at (10, 20) in a row: the first answers TRUE and is
        // remembered, the second answers FALSE.
        if (pMsg->message == m_nMsgLast && pMsg->pt.x == m_ptCursorLast.x && pMsg->pt.y == m_ptCursorLast.y)
        {
            return FALSE;
        }
        m_ptCursorLast = pMsg->pt;
        m_nMsgLast = pMsg->message;
        return TRUE;
    default:
        return TRUE;
    }
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
    {
        delete this;
    }
}

CWinThread* AfxGetThread()
{
    if (t_pThread != nullptr)
    {
        return t_pThread;
    }
    CWinApp* pApp = AfxGetApp();
    // On a thread without its own object the application must not be returned, as its state
    // belongs to another thread.
    return pApp != nullptr && pApp->m_nThreadID == ::GetCurrentThreadId() ? pApp : nullptr;
}

BOOL AfxPreTranslateMessage(MSG* pMsg)
{
    CWinThread* pThread = AfxGetThread();
    return pThread != nullptr ? pThread->PreTranslateMessage(pMsg) : WalkPreTranslate(pMsg, nullptr);
}

BOOL AfxIsIdleMessage(MSG* pMsg)
{
    CWinThread* pThread = AfxGetThread();
    if (pThread != nullptr)
    {
        return pThread->IsIdleMessage(pMsg);
    }
    // Without an object there is no remembered cursor position, so repeated mouse moves count as
    // idle messages here.
    return pMsg->message != WM_PAINT && pMsg->message != WM_TIMER && pMsg->message != 0x0118;
}
