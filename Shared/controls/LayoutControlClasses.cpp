/*
 * Keeps one list of control class entries in rank order, which Register fills and Find searches
 * from the front.
 */
#include "Shared/controls/LayoutControlClasses.h"

#include <vector>

namespace
{

// Built on first use, so a class may register before the statics of other source files are
// constructed.
std::vector<LayoutControlClass>& Entries()
{
    static std::vector<LayoutControlClass> entries;
    return entries;
}

bool Matches(const LayoutControlClass& entry, const CObject* pControl)
{
    const CRuntimeClass* pClass = pControl->GetRuntimeClass();
    return entry.m_bSubclasses ? pClass->IsDerivedFrom(entry.m_pClass) : pClass == entry.m_pClass;
}

} // namespace

void CLayoutControlClasses::Register(const LayoutControlClass& entry)
{
    std::vector<LayoutControlClass>& entries = Entries();
    for (LayoutControlClass& existing : entries)
    {
        if (existing.m_pClass == entry.m_pClass)
        {
            existing = entry;
            return;
        }
    }
    auto it = entries.begin();
    // Entries of equal rank keep their order of registration: into ranks 10, 40, 60 a new 40 goes
    // just before 60.
    while (it != entries.end() && it->m_nRank <= entry.m_nRank)
    {
        ++it;
    }
    entries.insert(it, entry);
}

const LayoutControlClass* CLayoutControlClasses::Find(const CObject* pControl)
{
    if (pControl == nullptr)
    {
        return nullptr;
    }
    for (const LayoutControlClass& entry : Entries())
    {
        if (Matches(entry, pControl))
        {
            // The pointer leads into the vector, so use it before another Register call can move
            // the entries.
            return &entry;
        }
    }
    return nullptr;
}
