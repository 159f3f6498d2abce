#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CCriticalSection.h"

class CObject;

// Document images by key (counted from 1; 0 means none), with reference
// counts and no deduplication. The registry owns the objects and deletes
// them through CObject's virtual destructor, so this layer needs no image
// class: the document layer registers its image objects and casts what it
// gets back. Every operation holds the registry's recursive lock.
class CImageObjectRegistry
{
public:
    static const INT_PTR kGrowBy = 100;

    CImageObjectRegistry();
    // Deletes every object still registered.
    virtual ~CImageObjectRegistry();

    CImageObjectRegistry(const CImageObjectRegistry&) = delete;
    CImageObjectRegistry& operator=(const CImageObjectRegistry&) = delete;

    // Takes ownership; the new key has one reference. Null gives 0.
    ULONGLONG Register(CObject* pObject);
    // The registry keeps ownership; null for an unknown key.
    CObject* Get(ULONGLONG nKey);
    void AddRef(ULONGLONG nKey);
    // At 0 references the object is deleted and the key is gone.
    void Release(ULONGLONG nKey);
    // 0-based index of the key, -1 when absent. With bInsert: the position
    // after an equal key, or where a missing key keeps the order.
    int FindIndex(ULONGLONG nKey, bool bInsert);

    // References of a key, 0 when unknown.
    int GetRefCount(ULONGLONG nKey);
    int GetEntryCount();

private:
    struct Entry
    {
        CObject* pObject = nullptr;
        ULONGLONG nKey = 0;
        int nRefCount = 0;
    };

    ULONGLONG m_nNextKey;
    CArray<Entry, const Entry&> m_entries; // ascending keys
    CCriticalSection m_lock;
};

// The process-wide registry.
CImageObjectRegistry& GetImageObjectRegistry();

ULONGLONG RegisterImageObject(CObject* pObject);
CObject* GetImageObject(ULONGLONG nKey);
void AddRefImageObject(ULONGLONG nKey);
void ReleaseImageObject(ULONGLONG nKey);
int FindImageObjectIndex(ULONGLONG nKey, bool bInsert);
