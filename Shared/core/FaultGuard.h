#pragma once

#include <windows.h>

// Runs a function and turns a hardware fault inside it (access violation,
// in-page error, misaligned data) on the calling thread into a false result
// instead of the end of the process. The faulting frames are abandoned
// without unwinding, so the function must hold no lock and own nothing that
// needs releasing while it runs: formatting into a caller's buffer is the use.
// Guards nest and work on every thread; faults outside a guard are left alone.
class CFaultGuard
{
public:
    typedef void (*GuardedProc)(void* pContext);

    // True when pfnProc returned normally; false after a fault or an exception.
    static bool Run(GuardedProc pfnProc, void* pContext);
};
