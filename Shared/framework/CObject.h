/*
 * Gives each declared class one static record that points to its base's record, so a kind test
 * only compares addresses along that chain. The virtual GetRuntimeClass picks the record of the
 * object's real class, even through a base pointer.
 */
#pragma once

// Root of the class library: a run-time class with a name, kind tests and an
// archive hook. Classes declare themselves with DECLARE_DYNAMIC/IMPLEMENT_DYNAMIC.

class CArchive;
class CObject;

struct CRuntimeClass
{
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;

    bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

class CObject
{
public:
    virtual ~CObject() = default;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* pClass) const;
    virtual void Serialize(CArchive& ar);

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access level at public, so members declared right after it are public until the next
// access specifier.
#define DECLARE_DYNAMIC(class_name)                                                                                    \
public:                                                                                                                \
    static const CRuntimeClass class##class_name;                                                                      \
    const CRuntimeClass* GetRuntimeClass() const override;

// IMPLEMENT_DYNAMIC(CMenu, CObject) defines CMenu::classCMenu as {"CMenu",
// &CObject::classCObject}. The base must have a record of its own or this does not compile. Both
// fields are constant addresses, so the record is ready before any dynamic initialization runs.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                                 \
    const CRuntimeClass class_name::class##class_name = {#class_name, RUNTIME_CLASS(base_class_name)};                 \
    const CRuntimeClass* class_name::GetRuntimeClass() const                                                           \
    {                                                                                                                  \
        return RUNTIME_CLASS(class_name);                                                                              \
    }
