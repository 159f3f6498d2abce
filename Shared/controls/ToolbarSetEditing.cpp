#include "Shared/controls/ToolbarSetEditing.h"

#include "Shared/controls/SToolBar.h"
#include "Shared/controls/ToolbarPrefs.h"
#include "Shared/core/AppConnector.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"

namespace
{
const CToolbarButtonDescriptor* FindDefault(const CToolbarButtonDescriptorArray& defaults, int nId)
{
    for (const CToolbarButtonDescriptor& button : defaults)
    {
        if (button.m_nId == nId)
        {
            return &button;
        }
    }
    return nullptr;
}

// Replaces the set's entries through its archive form, keeping its index.
void StoreEntries(CToolbarPrefs& set, const CToolbarPrefsEntryArray& entries)
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<int>(entries.GetSize());
        for (const CToolbarPrefsEntry& entry : entries)
        {
            ar << entry.m_nId << entry.m_nVisible;
        }
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    set.Serialize(ar);
}
} // namespace

void ApplyButtonSet(CToolbarPrefs& set, CSToolBar& bar)
{
    set.Validate();
    bar.RemoveAllButtons();
    CToolbarButtonDescriptorArray defaults;
    CAppConnector* pHost = GetAppConnector();
    if (pHost != nullptr)
    {
        pHost->GetDefaultToolbarButtons(set.GetToolbar(), defaults);
    }
    for (const CToolbarPrefsEntry& entry : set.GetEntries())
    {
        if (entry.m_nVisible == 0)
        {
            continue;
        }
        if (entry.m_nId == -1)
        {
            bar.AddSeparator();
            continue;
        }
        const CToolbarButtonDescriptor* pDefault = FindDefault(defaults, entry.m_nId);
        if (pDefault != nullptr)
        {
            bar.AddButton(entry.m_nId, pDefault->m_strTooltip, pDefault->m_bToggle);
        }
    }
}

bool InsertSeparatorAfterButton(CToolbarPrefs& set, int nId)
{
    const int nIndex = set.FindEntry(nId);
    CToolbarPrefsEntryArray entries;
    entries.Copy(set.GetEntries());
    const int nCount = static_cast<int>(entries.GetSize());
    if (nIndex < 0 || nId == -1 || (nIndex + 1 < nCount && entries[nIndex + 1].m_nId == -1))
    {
        return false;
    }
    CToolbarPrefsEntry separator;
    separator.m_nId = -1;
    separator.m_nVisible = 1;
    entries.InsertAt(nIndex + 1, separator);
    StoreEntries(set, entries);
    return true;
}

bool HideButtonInSet(CToolbarPrefs& set, int nId)
{
    const int nIndex = set.FindEntry(nId);
    if (nIndex < 0 || nId == -1)
    {
        return false;
    }
    CToolbarPrefsEntryArray entries;
    entries.Copy(set.GetEntries());
    entries[nIndex].m_nVisible = 0;
    if (nIndex + 1 < static_cast<int>(entries.GetSize()) && entries[nIndex + 1].m_nId == -1)
    {
        entries.RemoveAt(nIndex + 1);
    }
    StoreEntries(set, entries);
    return true;
}
