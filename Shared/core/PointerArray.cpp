/*
 * Keeps untyped pointers in one raw memory block that grows by a fixed number of slots. GetSlots
 * views the bytes of m_storage as pointers, and only the first m_nCount slots hold entries. Since
 * Add may replace the block, the result of GetSlots must not be kept across it.
 */
#include "Shared/core/PointerArray.h"

#include "Shared/framework/CException.h"

#include <cstdlib>
#include <cstring>

CPointerArray::CPointerArray() : m_nCount(0), m_nCapacity(0)
{
}

CPointerArray::~CPointerArray()
{
    RemoveAll();
}

void** CPointerArray::GetSlots() const
{
    return reinterpret_cast<void**>(const_cast<BYTE*>(m_storage.GetData()));
}

void CPointerArray::Add(void* p)
{
    if (m_nCount == m_nCapacity)
    {
        // A new block, so that a failed growth keeps the old entries.
        int nNewCapacity = m_nCapacity + kGrowBy;
        size_t nBytes = static_cast<size_t>(nNewCapacity) * sizeof(void*);
        void* pBlock = malloc(nBytes);
        if (pBlock == nullptr)
        {
            AfxThrowMemoryException();
        }
        if (m_nCount > 0)
        {
            memcpy(pBlock, m_storage.GetData(), static_cast<size_t>(m_nCount) * sizeof(void*));
        }
        m_storage.Attach(pBlock, nBytes);
        // Raised only once the larger block is in place, so m_nCapacity never exceeds the storage.
        m_nCapacity = nNewCapacity;
    }
    GetSlots()[m_nCount++] = p;
}

void* CPointerArray::GetAt(int nIndex) const
{
    return (nIndex < 0 || nIndex >= m_nCount) ? nullptr : GetSlots()[nIndex];
}

int CPointerArray::Find(const void* p) const
{
    void** pSlots = GetSlots();
    for (int i = 0; i < m_nCount; ++i)
    {
        if (pSlots[i] == p)
        {
            return i;
        }
    }
    return -1;
}

void CPointerArray::RemoveAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nCount)
    {
        return;
    }
    void** pSlots = GetSlots();
    // The ranges overlap, hence memmove. Removing index 1 of 4 entries moves 4 - 1 - 1 = 2
    // pointers down.
    memmove(pSlots + nIndex, pSlots + nIndex + 1, static_cast<size_t>(m_nCount - nIndex - 1) * sizeof(void*));
    --m_nCount;
}

bool CPointerArray::Remove(const void* p)
{
    // An absent p gives -1, which RemoveAt ignores.
    RemoveAt(Find(p));
    return true;
}

void CPointerArray::RemoveAll()
{
    m_storage.Free();
    m_nCount = 0;
    m_nCapacity = 0;
}
