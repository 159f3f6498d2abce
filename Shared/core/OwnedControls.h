#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CObject.h"

// An owning list of CObject-derived objects, kept in the order added and
// deleted together through their virtual destructors. Windows, grids and the
// editor hold one for their child controls; decoders derive from it to own
// their parts. It sits in the core so that every layer can use it.
class COwnedControls
{
public:
    COwnedControls();
    virtual ~COwnedControls();

    // Appends p unless it is null or already in the list.
    void Add(CObject* p);
    // Takes p out without deleting it; later entries move down. Always true.
    bool Remove(CObject* p);
    // Null when the list is empty.
    CObject* GetFirst() const;
    // Null for an index outside the list.
    CObject* GetAt(int nIndex) const;
    int GetCount() const { return static_cast<int>(m_objects.GetSize()); }
    // Deletes every entry in list order and empties the list.
    void DestroyAll();
    // True while DestroyAll runs.
    bool IsDestroying() const { return m_bDestroying; }

    COwnedControls(const COwnedControls&) = delete;
    COwnedControls& operator=(const COwnedControls&) = delete;

private:
    CArray<CObject*, CObject*> m_objects;
    bool m_bDestroying;
};
