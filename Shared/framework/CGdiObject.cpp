/*
 * Holds at most one GDI handle; DeleteObject clears it after deletion, so the destructor cannot
 * delete it again.
 */
#include "CGdiObject.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // Refusing null first keeps the current object when a creation call failed.
    if (hObject == nullptr)
    {
        return FALSE;
    }
    DeleteObject();
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ hObject = m_hObject;
    m_hObject = nullptr;
    return hObject;
}

BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr)
    {
        return FALSE;
    }
    BOOL ok = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return ok;
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return m_hObject == nullptr ? 0 : ::GetObjectW(m_hObject, nCount, lpObject);
}
