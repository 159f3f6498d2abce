#pragma once

#include "Shared/core/ByteBuffer.h"

// Growable array of untyped pointers, 255 entries more at a time. Indexes
// are 0-based. The array never deletes the pointers it holds. No lock.
class CPointerArray : public CObject
{
public:
    static const int kGrowBy = 255;

    CPointerArray();
    ~CPointerArray() override;

    CPointerArray(const CPointerArray&) = delete;
    CPointerArray& operator=(const CPointerArray&) = delete;

    // Throws CMemoryException, keeping the entries, when it cannot grow.
    void Add(void* p);
    // Null when the index is outside the array.
    void* GetAt(int nIndex) const;
    // First index holding p, -1 when absent.
    int Find(const void* p) const;
    // Later entries move down; an index outside the array is ignored.
    void RemoveAt(int nIndex);
    // Removes the first entry equal to p; true in every case.
    bool Remove(const void* p);
    void RemoveAll();

    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }

private:
    void** GetSlots() const;

    int m_nCount;
    int m_nCapacity;
    CByteBuffer m_storage; // m_nCapacity pointers
};
