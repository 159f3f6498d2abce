/*
 * Keeps image objects alive by reference count and hands out numeric keys for them. Register
 * stores an object under the next key with one reference; AddRef and Release change the count, and
 * the last Release deletes the object. Entries stay sorted by key, so lookups go through the
 * binary search in FindIndex. The free functions at the end forward to one global registry.
 */
#include "Shared/core/ImageObjectRegistry.h"

#include "Shared/core/CBinarySearchCursor.h"
#include "Shared/framework/CObject.h"

namespace
{
// Built right after the shared-buffer registry, destroyed right before it.
CImageObjectRegistry g_registry __attribute__((init_priority(1010)));
} // namespace

CImageObjectRegistry::CImageObjectRegistry() : m_nNextKey(1)
{
    m_entries.SetSize(0, kGrowBy);
}

CImageObjectRegistry::~CImageObjectRegistry()
{
    // Objects are deleted regardless of their remaining references. The lock is recursive, so a
    // destructor may call back into the registry on this thread.
    CSingleLock lock(&m_lock, TRUE);
    // Taken out first, so that a destructor calling back finds no entries.
    CArray<Entry, const Entry&> entries(std::move(m_entries));
    for (Entry& entry : entries)
    {
        delete entry.pObject;
    }
}

ULONGLONG CImageObjectRegistry::Register(CObject* pObject)
{
    if (pObject == nullptr)
    {
        return 0;
    }
    CSingleLock lock(&m_lock, TRUE);
    Entry entry;
    entry.pObject = pObject;
    // The counter only goes up, so a key is not handed out again after its object is gone and a
    // stale key finds nothing.
    entry.nKey = m_nNextKey++;
    entry.nRefCount = 1;
    // A new key is larger than the stored ones, so it goes at the end.
    m_entries.InsertAt(FindIndex(entry.nKey, true), entry);
    return entry.nKey;
}

CObject* CImageObjectRegistry::Get(ULONGLONG nKey)
{
    CSingleLock lock(&m_lock, TRUE);
    int nIndex = FindIndex(nKey, false);
    // Adds no reference: the pointer stays valid only as long as someone holds a reference to the
    // key.
    return nIndex < 0 ? nullptr : m_entries[nIndex].pObject;
}

void CImageObjectRegistry::AddRef(ULONGLONG nKey)
{
    CSingleLock lock(&m_lock, TRUE);
    int nIndex = FindIndex(nKey, false);
    if (nIndex >= 0)
    {
        ++m_entries[nIndex].nRefCount;
    }
}

void CImageObjectRegistry::Release(ULONGLONG nKey)
{
    CSingleLock lock(&m_lock, TRUE);
    int nIndex = FindIndex(nKey, false);
    // An unknown key stops at the first test, so nothing is decremented for it.
    if (nIndex < 0 || --m_entries[nIndex].nRefCount > 0)
    {
        return;
    }
    CObject* pObject = m_entries[nIndex].pObject;
    // The entry goes before the object, so a destructor that asks for this key no longer finds it.
    m_entries.RemoveAt(nIndex);
    delete pObject;
}

int CImageObjectRegistry::FindIndex(ULONGLONG nKey, bool bInsert)
{
    CSingleLock lock(&m_lock, TRUE);
    CBinarySearchCursor cursor(static_cast<int>(m_entries.GetSize()));
    int nProbe = -1;
    int nLastProbe = -1;
    bool bBelowLast = false;
    while (cursor.Next(nProbe))
    {
        ULONGLONG nProbeKey = m_entries[nProbe].nKey;
        if (nProbeKey == nKey)
        {
            return bInsert ? nProbe + 1 : nProbe;
        }
        nLastProbe = nProbe;
        bBelowLast = nKey < nProbeKey;
        cursor.Narrow(bBelowLast);
    }
    if (!bInsert)
    {
        return -1;
    }
    if (nLastProbe < 0)
    {
        return 0;
    }
    // The last probe is a neighbour of the gap. With keys 1 and 3, a search for 2 gives position 1
    // whether it ended below 3 or above 1.
    return bBelowLast ? nLastProbe : nLastProbe + 1;
}

int CImageObjectRegistry::GetRefCount(ULONGLONG nKey)
{
    CSingleLock lock(&m_lock, TRUE);
    int nIndex = FindIndex(nKey, false);
    return nIndex < 0 ? 0 : m_entries[nIndex].nRefCount;
}

int CImageObjectRegistry::GetEntryCount()
{
    CSingleLock lock(&m_lock, TRUE);
    return static_cast<int>(m_entries.GetSize());
}

CImageObjectRegistry& GetImageObjectRegistry()
{
    return g_registry;
}

ULONGLONG RegisterImageObject(CObject* pObject)
{
    return GetImageObjectRegistry().Register(pObject);
}

CObject* GetImageObject(ULONGLONG nKey)
{
    return GetImageObjectRegistry().Get(nKey);
}

void AddRefImageObject(ULONGLONG nKey)
{
    GetImageObjectRegistry().AddRef(nKey);
}

void ReleaseImageObject(ULONGLONG nKey)
{
    GetImageObjectRegistry().Release(nKey);
}

int FindImageObjectIndex(ULONGLONG nKey, bool bInsert)
{
    return GetImageObjectRegistry().FindIndex(nKey, bInsert);
}
