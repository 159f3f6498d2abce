/*
 * Holds a CSyncObject for a scope; m_bAcquired ensures the destructor releases only what this
 * object locked.
 */
#include "CSingleLock.h"

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock) : m_pObject(pObject), m_bAcquired(FALSE)
{
    if (bInitialLock)
    {
        Lock();
    }
}

CSingleLock::~CSingleLock()
{
    Unlock();
}

BOOL CSingleLock::Lock(DWORD dwTimeout)
{
    if (m_pObject == nullptr || m_bAcquired)
    {
        // A repeated Lock does not acquire again, so one Unlock is enough.
        return m_bAcquired;
    }
    m_bAcquired = m_pObject->Lock(dwTimeout);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    if (m_pObject != nullptr && m_bAcquired)
    {
        m_bAcquired = !m_pObject->Unlock();
    }
    return !m_bAcquired;
}
