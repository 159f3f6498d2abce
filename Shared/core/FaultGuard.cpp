#include "FaultGuard.h"

namespace
{
// One armed guard of a thread; the thread's slot points to the innermost.
struct GuardFrame
{
    void* m_jump[5]; // __builtin_setjmp buffer: frame, resume address, stack
    GuardFrame* m_pOuter;
};

LONG CALLBACK OnFault(PEXCEPTION_POINTERS pInfo);

// The thread slot and the vectored handler, set up once per process and kept
// for its lifetime.
struct GuardSupport
{
    GuardSupport() : m_nSlot(TlsAlloc())
    {
        m_bReady = m_nSlot != TLS_OUT_OF_INDEXES && AddVectoredExceptionHandler(1, &OnFault) != nullptr;
    }

    DWORD m_nSlot;
    bool m_bReady;
};

GuardSupport& Support()
{
    static GuardSupport s_support;
    return s_support;
}

// TlsGetValue clears the thread's last error; the guard must not change it.
GuardFrame* CurrentFrame()
{
    DWORD lastError = GetLastError();
    GuardFrame* pFrame = static_cast<GuardFrame*>(TlsGetValue(Support().m_nSlot));
    SetLastError(lastError);
    return pFrame;
}

void SetCurrentFrame(GuardFrame* pFrame)
{
    DWORD lastError = GetLastError();
    TlsSetValue(Support().m_nSlot, pFrame);
    SetLastError(lastError);
}

// Entered in place of the faulting instruction once the system has finished
// dispatching: jumps back into CFaultGuard::Run of the innermost guard.
[[noreturn]] __attribute__((noinline)) void ResumeAtGuard()
{
    __builtin_longjmp(CurrentFrame()->m_jump, 1);
}

bool IsHardwareFault(DWORD nCode)
{
    return nCode == EXCEPTION_ACCESS_VIOLATION || nCode == EXCEPTION_IN_PAGE_ERROR ||
           nCode == EXCEPTION_DATATYPE_MISALIGNMENT;
}

// Runs first for every exception of the process. Only a hardware fault on a
// thread with an armed guard is taken: the thread goes on in ResumeAtGuard,
// on the stack below the faulting frame (the dispatcher's data there is gone
// by then), aligned as at a function's entry.
LONG CALLBACK OnFault(PEXCEPTION_POINTERS pInfo)
{
    if (!IsHardwareFault(pInfo->ExceptionRecord->ExceptionCode) || CurrentFrame() == nullptr)
    {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    CONTEXT* pContext = pInfo->ContextRecord;
    pContext->Rsp = (pContext->Rsp & ~static_cast<DWORD64>(15)) - 8;
    pContext->Rip = reinterpret_cast<DWORD64>(&ResumeAtGuard);
    return EXCEPTION_CONTINUE_EXECUTION;
}

bool CallWithoutThrowing(CFaultGuard::GuardedProc pfnProc, void* pContext)
{
    try
    {
        pfnProc(pContext);
        return true;
    }
    catch (...)
    {
        return false;
    }
}
} // namespace

bool CFaultGuard::Run(GuardedProc pfnProc, void* pContext)
{
    if (!Support().m_bReady)
    {
        return CallWithoutThrowing(pfnProc, pContext);
    }
    GuardFrame frame;
    frame.m_pOuter = CurrentFrame();
    if (__builtin_setjmp(frame.m_jump) != 0)
    {
        SetCurrentFrame(frame.m_pOuter);
        return false;
    }
    SetCurrentFrame(&frame);
    bool bReturned = CallWithoutThrowing(pfnProc, pContext);
    SetCurrentFrame(frame.m_pOuter);
    return bReturned;
}
