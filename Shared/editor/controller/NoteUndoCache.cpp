/*
 * Keeps one undo history per note in a list ordered by use and hands it back when the note is
 * opened again. GetForNote finds or creates the entry and empties its history unless the caller's
 * stamp matches the stored one. SetStamp makes the history valid for the note's saved state and
 * moves the entry to the end of the list. Trim relies on that order to drop the oldest histories
 * first.
 */
#include "NoteUndoCache.h"

#include "Shared/core/Logger.h"
#include "Shared/editor/controller/UndoLimits.h"

#include <algorithm>

CUndoStack* CNoteUndoCache::GetForNote(const CRecordId& noteId, int nStamp)
{
    try
    {
        if (!GetUndoLimits().keepHistories)
        {
            return nullptr;
        }
        const int nIndex = FindEntry(noteId, true);
        if (nIndex < 0)
        {
            return nullptr;
        }
        NoteUndoCacheEntry& entry = *m_entries[static_cast<size_t>(nIndex)];
        // A different stamp means the note's stored state is not the one the history was recorded
        // for, so its steps would not fit the text. A new entry has stamp 0 and is therefore
        // emptied as well.
        if (nStamp == 0 || nStamp != entry.stamp)
        {
            entry.stamp = 0;
            entry.history.Reset();
        }
        return &entry.history;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CNoteUndoCache::GetForNote");
        return nullptr;
    }
}

void CNoteUndoCache::SetStamp(const CRecordId& noteId, int nStamp)
{
    const int nIndex = FindEntry(noteId, false);
    if (nIndex < 0)
    {
        return;
    }
    auto it = m_entries.begin() + nIndex;
    (*it)->stamp = nStamp;
    (*it)->lastUsed = COleDateTime::GetCurrentTime();
    // Moves the entry to the end and keeps the others in order: A B C becomes B C A when A is
    // stamped. Only the owning pointers move, so history pointers handed out earlier stay valid.
    std::rotate(it, it + 1, m_entries.end());
}

void CNoteUndoCache::Remove(const CRecordId& noteId)
{
    const int nIndex = FindEntry(noteId, false);
    if (nIndex >= 0)
    {
        m_entries.erase(m_entries.begin() + nIndex);
    }
}

void CNoteUndoCache::Clear()
{
    m_entries.clear();
}

void CNoteUndoCache::Trim()
{
    try
    {
        // Stable: entries used within one clock tick keep their order of use.
        std::stable_sort(m_entries.begin(), m_entries.end(), [](const auto& pFirst, const auto& pSecond) {
            return pFirst->lastUsed < pSecond->lastUsed;
        });
        const UndoLimits limits = GetUndoLimits();
        ULONGLONG nTotal = 0;
        int n = 0;
        // Runs from the newest entry to the oldest, so the limits hit the oldest. Erasing at i
        // shifts only entries already visited, so the remaining indexes stay right.
        for (int i = GetCount() - 1; i >= 0; --i)
        {
            // Counts visited entries, including those removed for having no steps left.
            ++n;
            CUndoStack& history = m_entries[static_cast<size_t>(i)]->history;
            history.Trim(false, &nTotal);
            if ((!history.CanUndo(nullptr) && !history.CanRedo(nullptr)) || n > limits.maxKeptHistories ||
                nTotal > limits.maxAllSavedBytes)
            {
                m_entries.erase(m_entries.begin() + i);
            }
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CNoteUndoCache::Trim");
    }
}

int CNoteUndoCache::FindEntry(const CRecordId& noteId, bool bCreate)
{
    for (int i = 0; i < GetCount(); ++i)
    {
        if (m_entries[static_cast<size_t>(i)]->noteId.Compare(noteId) == 0)
        {
            return i;
        }
    }
    if (!bCreate)
    {
        return -1;
    }
    auto pEntry = std::make_unique<NoteUndoCacheEntry>();
    pEntry->noteId = noteId;
    // The zero date sorts before real times of use, so an entry not yet stamped is the first to go
    // in Trim.
    pEntry->lastUsed = COleDateTime(0.0);
    m_entries.push_back(std::move(pEntry));
    return GetCount() - 1;
}

const NoteUndoCacheEntry* CNoteUndoCache::GetEntry(int nIndex) const
{
    return (nIndex >= 0 && nIndex < GetCount()) ? m_entries[static_cast<size_t>(nIndex)].get() : nullptr;
}

int CNoteUndoCache::CompareLastUsed(const NoteUndoCacheEntry& first, const NoteUndoCacheEntry& second)
{
    return second.lastUsed < first.lastUsed ? 1 : -1;
}
