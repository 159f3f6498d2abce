/*
 * Ties a GDI object's lifetime to a C++ object, with Attach and Detach moving ownership in and
 * out.
 */
#pragma once

#include "CObject.h"

#include <windows.h>

// Owns one GDI object handle; the destructor deletes it.
class CGdiObject : public CObject
{
    DECLARE_DYNAMIC(CGdiObject)

public:
    CGdiObject() : m_hObject(nullptr) {}
    ~CGdiObject() override;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int nCount, LPVOID lpObject) const;

    HGDIOBJ m_hObject;

private:
    // A copy would make two destructors delete the same handle.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
};
