/*
 * Wraps a Windows critical section: the constructor initialises it or raises a memory exception,
 * while Lock and Unlock enter and leave it.
 */
#include "CCriticalSection.h"

#include "CException.h"

CCriticalSection::CCriticalSection(DWORD dwSpinCount)
{
    if (!::InitializeCriticalSectionAndSpinCount(&m_sect, dwSpinCount))
    {
        AfxThrowMemoryException();
    }
}

CCriticalSection::~CCriticalSection()
{
    ::DeleteCriticalSection(&m_sect);
}

BOOL CCriticalSection::Lock(DWORD)
{
    ::EnterCriticalSection(&m_sect);
    return TRUE;
}

BOOL CCriticalSection::Unlock()
{
    ::LeaveCriticalSection(&m_sect);
    return TRUE;
}
