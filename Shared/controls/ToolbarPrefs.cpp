/*
 * Keeps a toolbar's buttons as an ordered array of id and visibility pairs and moves that array
 * between the preferences file, the editing dialog and the live toolbar. Loading reads the stored
 * pairs and then checks them against the default buttons supplied by the application connector; a
 * failure on the way ends in the defaults. Tooltips and toggle flags are not part of the array, so
 * filling the list and building the bar look them up by id in the connector's records. Edits work
 * by index, and inserting or removing an entry shifts the indexes behind it.
 */
#include "Shared/controls/ToolbarPrefs.h"

#include "Shared/controls/SToolBar.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/ConfigFile.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"

namespace
{
const UINT kGrowBytes = 1024;
const ULONGLONG kEntryBytes = 8;
} // namespace

CToolbarPrefs::CToolbarPrefs(int nToolbar) : m_nToolbar(nToolbar)
{
}

void CToolbarPrefs::Assign(const CToolbarPrefs& other)
{
    m_nToolbar = other.m_nToolbar;
    m_entries.Copy(other.m_entries);
}

// Order counts: the same buttons in another sequence compare as unequal.
bool CToolbarPrefs::IsEqual(const CToolbarPrefs& other) const
{
    if (m_nToolbar != other.m_nToolbar || m_entries.GetSize() != other.m_entries.GetSize())
    {
        return false;
    }
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
    {
        if (m_entries[i].m_nId != other.m_entries[i].m_nId || m_entries[i].m_nVisible != other.m_entries[i].m_nVisible)
        {
            return false;
        }
    }
    return true;
}

CString CToolbarPrefs::GetKey() const
{
    CString strKey;
    strKey.Format(L"ToolbarPrefs[%d]", m_nToolbar);
    return strKey;
}

void CToolbarPrefs::Load(const CConfigFile& file)
{
    // Emptied before anything can fail, so entries from an earlier load never mix with the new
    // ones.
    m_entries.RemoveAll();
    try
    {
        CMemFile memFile(kGrowBytes);
        if (!file.GetBinary(GetKey(), memFile))
        {
            LogPrintf(L"Warning: Toolbar %d preferences not found, using default settings...", m_nToolbar);
            ResetToDefaults();
            return;
        }
        // GetBinary has just filled memFile and the archive reads from the current position, so
        // the file must be rewound first.
        memFile.SeekToBegin();
        CArchive ar(&memFile, CArchive::load);
        Serialize(ar);
        // Well-formed data can still be out of date, for example when the defaults have gained a
        // button since it was saved, so the ids are checked after reading.
        Validate();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on laoding toolbar %d setings", m_nToolbar);
        // Read may have thrown with only some entries added; the reset clears those before it adds
        // the defaults.
        ResetToDefaults();
    }
}

void CToolbarPrefs::Save(CConfigFile& file) const
{
    try
    {
        // The inner block closes and destroys the archive before AddBinary takes memFile, so that
        // nothing is still held in the archive's buffer.
        CMemFile memFile(kGrowBytes);
        {
            CArchive ar(&memFile, CArchive::store);
            Store(ar);
            ar.Close();
        }
        file.AddBinary(GetKey(), memFile);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on saving toolbar %d setings", m_nToolbar);
    }
}

void CToolbarPrefs::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        Store(ar);
    }
    else
    {
        Read(ar);
    }
}

// Must write the fields in the order and width Read expects: three entries give 4 + 3 * 8 = 28
// bytes.
void CToolbarPrefs::Store(CArchive& ar) const
{
    ar << static_cast<int>(m_entries.GetSize());
    for (const CToolbarPrefsEntry& entry : m_entries)
    {
        ar << entry.m_nId << entry.m_nVisible;
    }
}

void CToolbarPrefs::Read(CArchive& ar)
{
    int nCount = 0;
    ar >> nCount;
    // The count comes from stored data, so it is checked against what the archive can hold, at 8
    // bytes an entry, before the loop relies on it. The exception ends up in Load's handler, which
    // falls back to the defaults.
    if (!ar.CanHold(nCount, kEntryBytes))
    {
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    m_entries.RemoveAll();
    for (int i = 0; i < nCount; ++i)
    {
        CToolbarPrefsEntry entry;
        ar >> entry.m_nId >> entry.m_nVisible;
        m_entries.Add(entry);
    }
}

// Appends to the array without clearing it, so callers pass an empty one. False means there is no
// connector or it has no buttons for this toolbar, and nothing has been added.
bool CToolbarPrefs::GetDefaults(CToolbarPrefsEntryArray& defaults) const
{
    CAppConnector* pConnector = GetAppConnector();
    CToolbarButtonDescriptorArray buttons;
    if (pConnector == nullptr || !pConnector->GetDefaultToolbarButtons(m_nToolbar, buttons))
    {
        return false;
    }
    for (const CToolbarButtonDescriptor& button : buttons)
    {
        defaults.Add(CToolbarPrefsEntry{button.m_nId, button.m_bDefaultVisible ? 1 : 0});
    }
    return true;
}

void CToolbarPrefs::ResetToDefaults()
{
    try
    {
        // If GetDefaults then fails, the set stays empty.
        m_entries.RemoveAll();
        GetDefaults(m_entries);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on resetting toolbar %d setings", m_nToolbar);
    }
}

bool CToolbarPrefs::Validate()
{
    CToolbarPrefsEntryArray defaults;
    GetDefaults(defaults);
    // Without defaults no id can be checked, so the set is emptied rather than kept unverified.
    if (defaults.IsEmpty())
    {
        m_entries.RemoveAll();
        return false;
    }
    // Ids unknown to the defaults do not fail this check; they stay in the set, and ApplyTo passes
    // over them.
    if (m_entries.IsEmpty() || HasDuplicateId() || LacksDefaultId(defaults))
    {
        m_entries.Copy(defaults);
        return false;
    }
    return true;
}

bool CToolbarPrefs::HasDuplicateId() const
{
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
    {
        // Separators share the id -1 and may repeat, so the loop condition skips the inner search
        // for them.
        for (INT_PTR j = i + 1; m_entries[i].m_nId != -1 && j < m_entries.GetSize(); ++j)
        {
            if (m_entries[j].m_nId == m_entries[i].m_nId)
            {
                LogPrintf(L"Error: Duplicate toolbar button ID found - %d [toolbar %d]", m_entries[i].m_nId,
                          m_nToolbar);
                return true;
            }
        }
    }
    return false;
}

bool CToolbarPrefs::LacksDefaultId(const CToolbarPrefsEntryArray& defaults) const
{
    for (const CToolbarPrefsEntry& wanted : defaults)
    {
        // A default separator counts as found from the start, since the user may have removed it.
        // A hidden button also counts as present, because only the id is compared.
        bool bFound = wanted.m_nId == -1;
        for (INT_PTR i = 0; !bFound && i < m_entries.GetSize(); ++i)
        {
            bFound = m_entries[i].m_nId == wanted.m_nId;
        }
        if (!bFound)
        {
            LogPrintf(L"Error: Toolbar button ID not found - %d [toolbar %d]", wanted.m_nId, m_nToolbar);
            return true;
        }
    }
    return false;
}

int CToolbarPrefs::FindEntry(int nId) const
{
    for (int i = 0; i < static_cast<int>(m_entries.GetSize()); ++i)
    {
        // Hidden entries are passed over, so a button that is in the set but not shown gives -1.
        // Searching for -1 itself would find the first visible separator, so callers have to rule
        // that id out.
        if (m_entries[i].m_nId == nId && m_entries[i].m_nVisible != 0)
        {
            return i;
        }
    }
    return -1;
}

int CToolbarPrefs::GetId(int nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_entries.GetSize()))
    {
        return -1;
    }
    return m_entries[nIndex].m_nId;
}

bool CToolbarPrefs::IsVisible(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() && m_entries[nIndex].m_nVisible != 0;
}

void CToolbarPrefs::SetVisible(int nIndex, bool bVisible)
{
    if (nIndex < 0 || nIndex >= GetCount())
    {
        return;
    }
    // A separator has no hidden state. Removing it moves later entries down by one, so indexes a
    // caller holds beyond it are out of date.
    if (!bVisible && m_entries[nIndex].m_nId == -1)
    {
        m_entries.RemoveAt(nIndex);
        return;
    }
    m_entries[nIndex].m_nVisible = bVisible ? 1 : 0;
}

bool CToolbarPrefs::Move(int nIndex, int nDelta, bool bTestOnly)
{
    const int nTarget = nIndex + nDelta;
    if (nIndex < 0 || nIndex >= GetCount() || nTarget < 0 || nTarget >= GetCount())
    {
        return false;
    }
    if (!bTestOnly)
    {
        // Copied by value because RemoveAt shifts the array. The target needs no correction for
        // the removal: moving A in A B C D by 2 leaves B C D, and inserting at 2 gives B C A D.
        const CToolbarPrefsEntry entry = m_entries[nIndex];
        m_entries.RemoveAt(nIndex);
        m_entries.InsertAt(nTarget, entry);
    }
    return true;
}

void CToolbarPrefs::InsertSeparatorAfter(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount() || m_entries[nIndex].m_nId == -1)
    {
        return;
    }
    // The test for the last entry comes first so that nIndex + 1 is not read past the end.
    // Together with the check above it keeps this method from putting two separators side by side.
    if (nIndex == GetCount() - 1 || m_entries[nIndex + 1].m_nId != -1)
    {
        m_entries.InsertAt(nIndex + 1, CToolbarPrefsEntry{-1, 1});
    }
}

void CToolbarPrefs::RemoveSeparator(int nIndex)
{
    if (IsSeparator(nIndex))
    {
        m_entries.RemoveAt(nIndex);
    }
}

void CToolbarPrefs::FillList(CStringArray& descriptions, CArray<int, int>& ids, CArray<BYTE, BYTE>& visible) const
{
    CToolbarButtonDescriptorArray defaults;
    CAppConnector* pConnector = GetAppConnector();
    if (pConnector != nullptr)
    {
        pConnector->GetDefaultToolbarButtons(m_nToolbar, defaults);
    }
    CLanguage* pLanguage = GetLanguage();
    const CString strSeparator =
        pLanguage != nullptr ? CString(pLanguage->GetString(L"TOOLBAR_OPTIONS_LIST_SEPARATOR")) : CString();
    // The three arrays are parallel: the same index in each describes the same entry of the set.
    descriptions.SetSize(GetCount());
    ids.SetSize(GetCount());
    visible.SetSize(GetCount());
    for (int i = 0; i < GetCount(); ++i)
    {
        const CToolbarPrefsEntry& entry = m_entries[i];
        ids[i] = entry.m_nId;
        visible[i] = entry.m_nVisible != 0 ? 1 : 0;
        // A button without a default record keeps this empty text.
        descriptions[i] = entry.m_nId == -1 ? strSeparator : CString();
        for (INT_PTR j = 0; entry.m_nId != -1 && j < defaults.GetSize(); ++j)
        {
            if (defaults[j].m_nId == entry.m_nId)
            {
                descriptions[i] = defaults[j].m_strTooltip;
                break;
            }
        }
    }
}

void CToolbarPrefs::ApplyTo(CSToolBar* pBar)
{
    // This can replace the stored entries, so the set may differ after the call. It has to come
    // before the loop, which walks the same array.
    Validate();
    pBar->RemoveAllButtons();
    CToolbarButtonDescriptorArray defaults;
    CAppConnector* pHost = GetAppConnector();
    if (pHost != nullptr)
    {
        pHost->GetDefaultToolbarButtons(m_nToolbar, defaults);
    }
    for (const CToolbarPrefsEntry& entry : m_entries)
    {
        if (entry.m_nVisible == 0)
        {
            continue;
        }
        if (entry.m_nId == -1)
        {
            pBar->AddSeparator();
            continue;
        }
        for (const CToolbarButtonDescriptor& button : defaults)
        {
            if (button.m_nId == entry.m_nId)
            {
                pBar->AddButton(entry.m_nId, button.m_strTooltip, button.m_bToggle);
                break;
            }
        }
    }
}
