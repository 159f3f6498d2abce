/*
 * Owns a list of objects and deletes them together, allowing for destructors that call back into
 * the list. DestroyAll clears each slot before deleting its object, and Remove blanks slots
 * instead of closing the gap while the destroying flag is set, so positions hold until the walk
 * ends.
 */
#include "OwnedControls.h"

COwnedControls::COwnedControls() : m_bDestroying(false)
{
}

COwnedControls::~COwnedControls()
{
    DestroyAll();
}

void COwnedControls::Add(CObject* p)
{
    if (p == nullptr)
    {
        return;
    }
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        if (m_objects[i] == p)
        {
            return;
        }
    }
    m_objects.Add(p);
}

bool COwnedControls::Remove(CObject* p)
{
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        if (m_objects[i] == p)
        {
            // While DestroyAll walks the list the slots must not move.
            if (m_bDestroying)
            {
                m_objects[i] = nullptr;
            }
            else
            {
                m_objects.RemoveAt(i);
            }
            break;
        }
    }
    return true;
}

CObject* COwnedControls::GetFirst() const
{
    return GetAt(0);
}

CObject* COwnedControls::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_objects.GetSize())
    {
        return nullptr;
    }
    // May be null for a valid index while DestroyAll runs.
    return m_objects[nIndex];
}

void COwnedControls::DestroyAll()
{
    m_bDestroying = true;
    const INT_PTR nCount = m_objects.GetSize();
    for (INT_PTR i = 0; i < nCount && i < m_objects.GetSize(); ++i)
    {
        // Null if an earlier destructor removed this entry; deleting null does nothing.
        CObject* p = m_objects[i];
        m_objects[i] = nullptr; // a destructor that removes itself finds nothing
        delete p;
    }
    m_objects.RemoveAll();
    m_bDestroying = false;
}
