#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CCriticalSection.h"
#include "Shared/framework/CString.h"

class CChunkedBuffer;

// File-attachment contents by handle (counted from 1; 0 means none), with
// reference counts and deduplication by size and MD5 digest. The registry
// owns the buffers. Every operation holds the registry's recursive lock for
// its whole work; digests of new buffers are computed before it is taken.
class CSharedBufferRegistry
{
public:
    CSharedBufferRegistry();
    // Logs a leak warning when entries remain; their buffers are not deleted,
    // as objects destroyed later at exit may still point at them.
    virtual ~CSharedBufferRegistry();

    CSharedBufferRegistry(const CSharedBufferRegistry&) = delete;
    CSharedBufferRegistry& operator=(const CSharedBufferRegistry&) = delete;

    // Takes ownership. An equal content already registered gets one more
    // reference and its handle is returned; pBuffer is then deleted unless
    // it is that entry's own buffer. The caller must not use pBuffer after
    // this call. Null gives 0.
    ULONGLONG Register(CChunkedBuffer* pBuffer);
    // The registry keeps ownership; null for an unknown handle.
    CChunkedBuffer* Get(ULONGLONG nHandle);
    void AddRef(ULONGLONG nHandle);
    // At 0 references the buffer is deleted and the handle is gone.
    void Release(ULONGLONG nHandle);
    // 0-based entry index, -1 when unknown.
    int FindIndex(ULONGLONG nHandle);
    // First entry of that size (any size when nSize is 0) whose digest equals
    // the given one: one reference more and its handle; 0 when none.
    ULONGLONG FindByDigest(ULONGLONG nSize, const CString& strMd5Hex);

    // References of a handle, 0 when unknown.
    int GetRefCount(ULONGLONG nHandle);
    int GetEntryCount();

private:
    struct Entry
    {
        CChunkedBuffer* pBuffer = nullptr;
        int nRefCount = 0;
        ULONGLONG nHandle = 0;
    };

    int FindOwnerIndex(const CChunkedBuffer* pBuffer) const;
    ULONGLONG AddReference(int nIndex);

    CArray<Entry, const Entry&> m_entries; // ascending handles
    ULONGLONG m_nNextHandle;
    CCriticalSection m_lock;
};

// The process-wide registry.
CSharedBufferRegistry& GetSharedBufferRegistry();

ULONGLONG RegisterSharedBuffer(CChunkedBuffer* pBuffer);
CChunkedBuffer* GetSharedBuffer(ULONGLONG nHandle);
void AddRefSharedBuffer(ULONGLONG nHandle);
void ReleaseSharedBuffer(ULONGLONG nHandle);
int FindSharedBufferIndex(ULONGLONG nHandle);
ULONGLONG FindSharedBufferByDigest(ULONGLONG nSize, const CString& strMd5Hex);
