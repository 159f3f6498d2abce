#include "Shared/document/RichTextLine.h"
#include "Shared/editor/controller/NoteUndoCache.h"
#include "tests/framework/BareEnginePrefs.h"

#include <gtest/gtest.h>

namespace
{
// Kept histories on, with the limits a test changes.
class CachePrefs : public CBareEnginePrefs
{
public:
    CachePrefs()
    {
        m_bUndoRedoEnableSavingHistoryOnSwithingNotes = true;
        m_nUndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes = 30;
        m_nUndoRedoMinStepsPerDoc = 10;
        m_nUndoRedoMaxStepsPerDoc = 5000;
        m_nUndoRedoMaxSizeInMbForEditedDoc = 400;
        m_nUndoRedoMaxSizeInMbForSavedDoc = 50;
        m_nUndoRedoMaxSizeInMbForAllSavedDocs = 200;
    }
};

// Steps recorded without an editor; each holds one changed paragraph of
// nChars characters before and after (about 4 x nChars bytes).
void AddSteps(CUndoStack& history, int nCount, int nChars = 1)
{
    CRichTextLine line;
    line.SetText(CString(L'w', nChars));
    for (int i = 0; i < nCount; ++i)
    {
        history.OpenStep(L"typing");
        history.AddChange(0, line, line);
        history.CloseStep();
    }
}

// What the main window does when it leaves a note it edited.
void SaveNote(CNoteUndoCache& cache, const CRecordId& id, int nStamp, int nSteps = 1, int nChars = 1)
{
    CUndoStack* pHistory = cache.GetForNote(id, -1);
    ASSERT_NE(nullptr, pHistory);
    AddSteps(*pHistory, nSteps, nChars);
    cache.SetStamp(id, nStamp);
    cache.Trim();
}

bool Holds(const CNoteUndoCache& cache, const CRecordId& id)
{
    for (int i = 0; i < cache.GetCount(); ++i)
    {
        if (cache.GetEntry(i)->noteId == id)
        {
            return true;
        }
    }
    return false;
}
} // namespace

TEST(NoteUndoCacheTest, AHistoryComesBackOnlyWithTheStampItWasSavedWith)
{
    CachePrefs prefs;
    struct
    {
        const char* name;
        int saved;
        int shown;
        int steps;
    } const cases[] = {
        {"same stamp", 700, 700, 3},
        {"the note changed meanwhile", 700, 701, 0},
        {"stamp 0 is never valid", 0, 0, 0},
        {"unknown stamp", 700, 0, 0},
    };
    for (const auto& c : cases)
    {
        CNoteUndoCache cache;
        const CRecordId id(7);
        SaveNote(cache, id, c.saved, 3);
        CUndoStack* pHistory = cache.GetForNote(id, c.shown);
        ASSERT_NE(nullptr, pHistory) << c.name;
        EXPECT_EQ(c.steps, pHistory->GetStepCount()) << c.name;
        if (c.steps == 0)
        {
            EXPECT_EQ(0, cache.GetEntry(cache.FindEntry(id, false))->stamp) << c.name;
        }
    }
}

TEST(NoteUndoCacheTest, EntriesAreFoundCreatedAndRemovedById)
{
    CachePrefs prefs;
    CNoteUndoCache cache;
    EXPECT_EQ(-1, cache.FindEntry(CRecordId(1), false));
    EXPECT_EQ(0, cache.FindEntry(CRecordId(1), true));
    EXPECT_EQ(1, cache.FindEntry(CRecordId(2), true));
    EXPECT_EQ(0, cache.FindEntry(CRecordId(1), true));
    const NoteUndoCacheEntry* pEntry = cache.GetEntry(1);
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(0, pEntry->stamp);
    EXPECT_EQ(COleDateTime(0.0), pEntry->lastUsed);
    cache.SetStamp(CRecordId(3), 5); // not there: nothing is created
    EXPECT_EQ(2, cache.GetCount());
    cache.Remove(CRecordId(1));
    EXPECT_EQ(-1, cache.FindEntry(CRecordId(1), false));
    cache.Clear();
    EXPECT_EQ(0, cache.GetCount());

    prefs.m_bUndoRedoEnableSavingHistoryOnSwithingNotes = false;
    EXPECT_EQ(nullptr, cache.GetForNote(CRecordId(1), 5));
}

TEST(NoteUndoCacheTest, TheMostRecentlySavedNotesKeepTheirHistories)
{
    CachePrefs prefs;
    CNoteUndoCache cache;
    for (int i = 1; i <= 31; ++i)
    {
        SaveNote(cache, CRecordId(i), 100 + i);
        if (i == 30)
        {
            // Note 1 is saved again: now note 2 is the oldest.
            SaveNote(cache, CRecordId(1), 100);
        }
    }
    EXPECT_EQ(30, cache.GetCount());
    EXPECT_TRUE(Holds(cache, CRecordId(1)));
    EXPECT_FALSE(Holds(cache, CRecordId(2)));
    EXPECT_TRUE(Holds(cache, CRecordId(31)));

    // A note without anything to undo or redo is not kept.
    CUndoStack* pHistory = cache.GetForNote(CRecordId(40), -1);
    ASSERT_NE(nullptr, pHistory);
    cache.SetStamp(CRecordId(40), 9);
    cache.Trim();
    EXPECT_FALSE(Holds(cache, CRecordId(40)));
}

TEST(NoteUndoCacheTest, SizeLimitsTrimStepsButKeepTheMinimum)
{
    CachePrefs prefs;
    prefs.m_nUndoRedoMaxSizeInMbForSavedDoc = 1;
    CNoteUndoCache cache;
    // About 0.4 MB a step: 15 steps trimmed to the ten nearest.
    SaveNote(cache, CRecordId(1), 11, 15, 100000);
    ASSERT_EQ(1, cache.GetCount());
    EXPECT_EQ(10, cache.GetEntry(0)->history.GetStepCount());
    EXPECT_EQ(9, cache.GetEntry(0)->history.GetCurrentIndex());
    // Together the two notes' 8 MB pass the total: the older goes.
    prefs.m_nUndoRedoMaxSizeInMbForAllSavedDocs = 6;
    SaveNote(cache, CRecordId(2), 12, 10, 100000);
    EXPECT_FALSE(Holds(cache, CRecordId(1)));
    EXPECT_TRUE(Holds(cache, CRecordId(2)));
}
