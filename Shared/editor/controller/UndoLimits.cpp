/*
 * Turns the undo preferences into usable limits, reading them anew on each call, so changed
 * preferences take effect without a restart. Values out of range are replaced by the defaults of
 * UndoLimits.
 */
#include "UndoLimits.h"

#include "Shared/core/PrefsBase.h"

namespace
{
const int kMaxStepsCeiling = 100000;

ULONGLONG MegabytesOr(int nMegabytes, ULONGLONG nDefault)
{
    // Widened before the shift, since 2048 MB is already 2^31 bytes and does not fit an int.
    return nMegabytes > 0 ? static_cast<ULONGLONG>(nMegabytes) << 20 : nDefault;
}
} // namespace

UndoLimits GetUndoLimits()
{
    UndoLimits limits;
    const CPrefsBase* pPrefs = GetPrefs();
    if (pPrefs == nullptr)
    {
        return limits;
    }
    const UndoLimits defaults;
    limits.keepHistories = pPrefs->m_bUndoRedoEnableSavingHistoryOnSwithingNotes;
    limits.maxKeptHistories = pPrefs->m_nUndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes;
    limits.minSteps = pPrefs->m_nUndoRedoMinStepsPerDoc > 0 ? pPrefs->m_nUndoRedoMinStepsPerDoc : defaults.minSteps;
    const int nMax = pPrefs->m_nUndoRedoMaxStepsPerDoc;
    // Checked against the corrected minSteps, which must be set first. A value out of range is not
    // clamped: 200000 gives the default 5000, not the ceiling.
    limits.maxSteps = (nMax >= limits.minSteps && nMax <= kMaxStepsCeiling) ? nMax : defaults.maxSteps;
    limits.maxEditedBytes = MegabytesOr(pPrefs->m_nUndoRedoMaxSizeInMbForEditedDoc, defaults.maxEditedBytes);
    limits.maxSavedBytes = MegabytesOr(pPrefs->m_nUndoRedoMaxSizeInMbForSavedDoc, defaults.maxSavedBytes);
    limits.maxAllSavedBytes = MegabytesOr(pPrefs->m_nUndoRedoMaxSizeInMbForAllSavedDocs, defaults.maxAllSavedBytes);
    return limits;
}
