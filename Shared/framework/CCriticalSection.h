#pragma once

#include "CSingleLock.h"
#include "CSyncObject.h"

#include <windows.h>

// A process-local lock that the same thread may take more than once (each
// Lock needs its Unlock).
class CCriticalSection : public CSyncObject
{
public:
    explicit CCriticalSection(DWORD dwSpinCount = 0);
    ~CCriticalSection() override;

    operator CRITICAL_SECTION*() { return &m_sect; }

    // Waits without limit; the timeout is ignored, as critical sections have none.
    BOOL Lock(DWORD dwTimeout = INFINITE) override;
    BOOL Unlock() override;

    CRITICAL_SECTION m_sect;
};
