/*
 * Keeps one shared copy of each distinct buffer content and counts the references to it. Register
 * either adds an entry or finds one with the same content, and Release removes the entry when its
 * last reference goes. Handles come from a rising counter and entries are appended, so the array
 * stays sorted and FindIndex can bisect it. The free functions at the end forward to the single
 * global registry.
 */
#include "Shared/core/SharedBufferRegistry.h"

#include "Shared/core/CBinarySearchCursor.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/Logger.h"

namespace
{
const wchar_t kSourceName[] = L"Memory";

// Built before and destroyed after every static object of default priority
// (the application object among them), which may still hold handles.
CSharedBufferRegistry g_registry __attribute__((init_priority(1009)));
} // namespace

CSharedBufferRegistry::CSharedBufferRegistry() : m_nNextHandle(1)
{
}

CSharedBufferRegistry::~CSharedBufferRegistry()
{
    CSingleLock lock(&m_lock, TRUE);
    if (m_entries.GetSize() > 0)
    {
        LogAssertion(L"Warning: possible memory leak detected, number of unreleased memory blocks is greater than 0.",
                     kSourceName, __LINE__);
    }
}

ULONGLONG CSharedBufferRegistry::Register(CChunkedBuffer* pBuffer)
{
    if (pBuffer == nullptr)
    {
        return 0;
    }
    // Size and digest are read while the caller still owns the buffer, so hashing a large one does
    // not hold up other threads at the lock.
    CString strDigest = pBuffer->GetMd5Hex();
    ULONGLONG nSize = pBuffer->GetSize();

    CSingleLock lock(&m_lock, TRUE);
    // A buffer that is already an entry's own only gains a reference: it
    // must never be deleted here, whatever other entry it now equals.
    int nOwner = FindOwnerIndex(pBuffer);
    if (nOwner >= 0)
    {
        return AddReference(nOwner);
    }
    // FindByDigest has already added the reference for this caller, so none is added here.
    ULONGLONG nFound = FindByDigest(nSize, strDigest);
    if (nFound != 0)
    {
        delete pBuffer;
        return nFound;
    }
    Entry entry;
    entry.pBuffer = pBuffer;
    entry.nRefCount = 1;
    // A handle is not given out again after its entry goes, so an old handle finds nothing instead
    // of another buffer. Appending the highest handle keeps the order that FindIndex needs.
    entry.nHandle = m_nNextHandle++;
    m_entries.Add(entry);
    return entry.nHandle;
}

// Adds no reference: the pointer stays valid only while some reference to the handle is held,
// since the final Release deletes the buffer.
CChunkedBuffer* CSharedBufferRegistry::Get(ULONGLONG nHandle)
{
    CSingleLock lock(&m_lock, TRUE);
    int nIndex = FindIndex(nHandle);
    return nIndex < 0 ? nullptr : m_entries[nIndex].pBuffer;
}

void CSharedBufferRegistry::AddRef(ULONGLONG nHandle)
{
    CSingleLock lock(&m_lock, TRUE);
    int nIndex = FindIndex(nHandle);
    if (nIndex >= 0)
    {
        AddReference(nIndex);
    }
}

void CSharedBufferRegistry::Release(ULONGLONG nHandle)
{
    CSingleLock lock(&m_lock, TRUE);
    int nIndex = FindIndex(nHandle);
    if (nIndex < 0)
    {
        return;
    }
    Entry& entry = m_entries[nIndex];
    if (--entry.nRefCount > 0)
    {
        return;
    }
    // The pointer is copied out first because RemoveAt invalidates the entry reference. Removing
    // the entry closes the gap without reordering the handles behind it.
    CChunkedBuffer* pBuffer = entry.pBuffer;
    m_entries.RemoveAt(nIndex);
    delete pBuffer;
}

int CSharedBufferRegistry::FindIndex(ULONGLONG nHandle)
{
    // The public operations call this with the lock already held, which works because the lock is
    // recursive. A caller from outside gets an index that holds only until the next entry is
    // removed.
    CSingleLock lock(&m_lock, TRUE);
    CBinarySearchCursor cursor(static_cast<int>(m_entries.GetSize()));
    int nProbe = -1;
    while (cursor.Next(nProbe))
    {
        ULONGLONG nProbeHandle = m_entries[nProbe].nHandle;
        if (nProbeHandle == nHandle)
        {
            return nProbe;
        }
        // True continues among the smaller handles, before the probe.
        cursor.Narrow(nHandle < nProbeHandle);
    }
    return -1;
}

// Despite its name this is no plain lookup: a hit must be balanced by a Release. The cheap size
// test comes first so that digests are compared only for candidates of the right size.
ULONGLONG CSharedBufferRegistry::FindByDigest(ULONGLONG nSize, const CString& strMd5Hex)
{
    CSingleLock lock(&m_lock, TRUE);
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
    {
        const CChunkedBuffer* pBuffer = m_entries[i].pBuffer;
        if (pBuffer == nullptr || (nSize != 0 && pBuffer->GetSize() != nSize))
        {
            continue;
        }
        if (pBuffer->GetMd5Hex() == strMd5Hex)
        {
            return AddReference(static_cast<int>(i));
        }
    }
    return 0;
}

int CSharedBufferRegistry::GetRefCount(ULONGLONG nHandle)
{
    CSingleLock lock(&m_lock, TRUE);
    int nIndex = FindIndex(nHandle);
    return nIndex < 0 ? 0 : m_entries[nIndex].nRefCount;
}

int CSharedBufferRegistry::GetEntryCount()
{
    CSingleLock lock(&m_lock, TRUE);
    return static_cast<int>(m_entries.GetSize());
}

// Compares addresses, not contents, and takes no lock; Register calls it with the lock held.
int CSharedBufferRegistry::FindOwnerIndex(const CChunkedBuffer* pBuffer) const
{
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
    {
        if (m_entries[i].pBuffer == pBuffer)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The index must be valid and the lock held by the caller, so that no entry moves between the
// lookup and the increment.
ULONGLONG CSharedBufferRegistry::AddReference(int nIndex)
{
    Entry& entry = m_entries[nIndex];
    ++entry.nRefCount;
    return entry.nHandle;
}

CSharedBufferRegistry& GetSharedBufferRegistry()
{
    return g_registry;
}

ULONGLONG RegisterSharedBuffer(CChunkedBuffer* pBuffer)
{
    return GetSharedBufferRegistry().Register(pBuffer);
}

CChunkedBuffer* GetSharedBuffer(ULONGLONG nHandle)
{
    return GetSharedBufferRegistry().Get(nHandle);
}

void AddRefSharedBuffer(ULONGLONG nHandle)
{
    GetSharedBufferRegistry().AddRef(nHandle);
}

void ReleaseSharedBuffer(ULONGLONG nHandle)
{
    GetSharedBufferRegistry().Release(nHandle);
}

int FindSharedBufferIndex(ULONGLONG nHandle)
{
    return GetSharedBufferRegistry().FindIndex(nHandle);
}

ULONGLONG FindSharedBufferByDigest(ULONGLONG nSize, const CString& strMd5Hex)
{
    return GetSharedBufferRegistry().FindByDigest(nSize, strMd5Hex);
}
