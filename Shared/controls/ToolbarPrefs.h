#pragma once

#include "Shared/core/PrefsSection.h"
#include "Shared/framework/CArray.h"

class CArchive;

// One button of a toolbar's set.
struct CToolbarPrefsEntry
{
    int m_nId = -1;     // -1 separator
    int m_nVisible = 0; // 1 shown, 0 hidden
};

using CToolbarPrefsEntryArray = CArray<CToolbarPrefsEntry, const CToolbarPrefsEntry&>;

// The button set of one toolbar (1000 main toolbar, 1001 editor toolbar):
// buttons in display order with separators, checked against the host's
// default buttons and kept in the preferences file under "ToolbarPrefs[n]".
class CSToolBar;

class CToolbarPrefs : public CPrefsSection
{
public:
    explicit CToolbarPrefs(int nToolbar);
    ~CToolbarPrefs() override = default;

    void Assign(const CToolbarPrefs& other);
    bool IsEqual(const CToolbarPrefs& other) const;

    // Missing or broken data takes the defaults (logged).
    void Load(const CConfigFile& file);
    void Save(CConfigFile& file) const;
    // The host's default buttons in order, each with its default visibility.
    void ResetToDefaults();
    // False after replacing an empty set, a duplicate id or a set missing a
    // default button by the defaults.
    bool Validate();
    // Archive form: int32 count, then int32 id and int32 visible per entry.
    void Serialize(CArchive& ar);

    void LoadSection(const CConfigFile& file) override { Load(file); }
    void SaveSection(CConfigFile& file) override { Save(file); }
    void ResetSection() override { ResetToDefaults(); }

    // Index of the visible entry with that id; -1 when none.
    int FindEntry(int nId) const;
    // The entry's id; -1 for an index outside the set.
    int GetId(int nIndex) const;
    int GetToolbar() const { return m_nToolbar; }
    int GetCount() const { return static_cast<int>(m_entries.GetSize()); }
    bool IsSeparator(int nIndex) const { return GetId(nIndex) == -1 && nIndex >= 0 && nIndex < GetCount(); }
    bool IsVisible(int nIndex) const;

    // Validates, empties the bar and adds every visible entry in order: a
    // separator, or the button with its default record's tooltip and toggle
    // flag; entries without a default record are skipped.
    void ApplyTo(CSToolBar* pBar);
    // Editing (indexes 0-based; out-of-range indexes are ignored). Hiding a
    // separator removes it.
    void SetVisible(int nIndex, bool bVisible);
    // False when nIndex or nIndex + nDelta is outside the set; else true,
    // and unless bTestOnly the entry moves there.
    bool Move(int nIndex, int nDelta, bool bTestOnly);
    // Only after a button that is last or followed by another button.
    void InsertSeparatorAfter(int nIndex);
    void RemoveSeparator(int nIndex);
    // Row texts of the customisation list: a separator's is the language's
    // separator text, a button's the tooltip of its default record.
    void FillList(CStringArray& descriptions, CArray<int, int>& ids, CArray<BYTE, BYTE>& visible) const;
    const CToolbarPrefsEntryArray& GetEntries() const { return m_entries; }

private:
    void Store(CArchive& ar) const;
    void Read(CArchive& ar);
    CString GetKey() const;
    bool GetDefaults(CToolbarPrefsEntryArray& defaults) const;
    bool HasDuplicateId() const;
    bool LacksDefaultId(const CToolbarPrefsEntryArray& defaults) const;

    CToolbarPrefsEntryArray m_entries;
    int m_nToolbar;
};
