#pragma once

#include "Shared/core/RecordId.h"
#include "Shared/editor/controller/UndoStack.h"
#include "Shared/framework/COleDateTime.h"

#include <memory>
#include <vector>

// The kept undo history of one note. The stamp is what the host computes
// from the note's stored state when it saves it; 0: the history is not
// valid.
struct NoteUndoCacheEntry
{
    CRecordId noteId;
    int stamp = 0;
    // Local time of the last SetStamp.
    COleDateTime lastUsed;
    CUndoStack history;
};

// Undo histories of recently edited notes, kept while the user switches
// notes, within the preferences' limits. The entries are owned; a history
// pointer stays valid until its entry is removed.
class CNoteUndoCache
{
public:
    CNoteUndoCache() = default;
    CNoteUndoCache(const CNoteUndoCache&) = delete;
    CNoteUndoCache& operator=(const CNoteUndoCache&) = delete;

    // Null when kept histories are switched off. Otherwise the note's entry
    // (created when missing); its history is emptied unless nStamp is not 0
    // and equals the entry's stamp.
    CUndoStack* GetForNote(const CRecordId& noteId, int nStamp);
    // Existing entries only: stores the stamp and marks the entry used now.
    void SetStamp(const CRecordId& noteId, int nStamp);
    void Remove(const CRecordId& noteId);
    void Clear();
    // Trims every history, most recently used first, and removes entries
    // with nothing left, beyond the kept count or beyond the total size.
    void Trim();
    // Index of the note's entry; -1 when missing and not created.
    int FindEntry(const CRecordId& noteId, bool bCreate);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Null outside the entries.
    const NoteUndoCacheEntry* GetEntry(int nIndex) const;
    // 1 when first was used later than second, else -1.
    static int CompareLastUsed(const NoteUndoCacheEntry& first, const NoteUndoCacheEntry& second);

private:
    // Oldest first after Trim; SetStamp moves an entry to the end, so that
    // entries used within one clock tick keep their order of use.
    std::vector<std::unique_ptr<NoteUndoCacheEntry>> m_entries;
};
