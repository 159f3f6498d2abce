/*
 * Keeps an editor's undo history and replays it in both directions. A command opens a step, the
 * Add methods append paragraph records to it, and CloseStep either drops the step or completes it
 * with the selection and tables found afterwards. Undo and Redo both run through Replay:
 * ApplyRecords changes the paragraphs, taking them back on failure, and FinishReplay then restores
 * selection, tables and layout. Recording, replay and trimming all work relative to m_nCurrent,
 * and the steps above it are discarded when a new step opens.
 */
#include "UndoStack.h"

#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/editor/controller/UndoLimits.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/UISound.h"

#include <algorithm>

namespace
{
const LONGLONG kStepMemory = 184;
const int kSelectSoundIntervalMs = 170;

LPCWSTR LanguageText(const CFxEdit* pOwner, LPCWSTR pszKey)
{
    CLanguage* pLanguage = pOwner != nullptr ? pOwner->GetLanguage() : nullptr;
    if (pLanguage == nullptr)
    {
        pLanguage = GetLanguage();
    }
    return pLanguage != nullptr ? pLanguage->GetString(pszKey) : L"";
}

// Whether every table lies inside nLines paragraphs.
bool TablesFitLines(const CTableManager& tables, int nLines)
{
    for (int i = 0; i < tables.GetTableCount(); ++i)
    {
        const CTableStructure* pTable = tables.GetTable(i);
        // A null table counts as a misfit, so the replay is refused; an empty list fits every
        // text.
        if (pTable == nullptr || !pTable->IsValid(nLines))
        {
            return false;
        }
    }
    return true;
}
} // namespace

// Paragraphs a replay touched: the relayout covers them.
struct CUndoStack::ReplayRange
{
    int low = 0;
    int high = 0;
    bool started = false;

    void Widen(int nIndex)
    {
        // The first index replaces the initial 0; otherwise paragraphs 7 and 9 would give the
        // range 0 to 9 instead of 7 to 9.
        low = started ? std::min(low, nIndex) : nIndex;
        high = started ? std::max(high, nIndex) : nIndex;
        started = true;
    }
};

// The copy starts without an owner, as m_pOwner keeps its null default; until SetOwner is called,
// Undo and Redo return false.
CUndoStack::CUndoStack(const CUndoStack& other)
    : m_steps(other.m_steps), m_nCurrent(other.m_nCurrent), m_nOpened(other.m_nOpened)
{
}

CUndoStack& CUndoStack::operator=(const CUndoStack& other)
{
    try
    {
        if (this != &other)
        {
            // The steps are copied into a local deque before any member is touched, so a copy that
            // throws leaves this stack as it was.
            std::deque<UndoStep> steps(other.m_steps);
            m_steps.swap(steps);
            m_nCurrent = other.m_nCurrent;
            m_nOpened = other.m_nOpened;
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CUndoStack::operator=");
    }
    return *this;
}

CUndoStack::~CUndoStack() = default;

// m_nOpened keeps running, so steps opened later still get serials above a mark taken from
// GetOpenCount before the reset.
void CUndoStack::Reset()
{
    m_steps.clear();
    m_nCurrent = -1;
}

const UndoStep* CUndoStack::GetStep(int nIndex) const
{
    return (nIndex >= 0 && nIndex < GetStepCount()) ? &m_steps[static_cast<size_t>(nIndex)] : nullptr;
}

LONGLONG CUndoStack::GetStepMemorySize(const UndoStep& step)
{
    // A label of 10 characters without records counts 184 + 20 = 204 bytes, at two bytes per
    // UTF-16 unit.
    LONGLONG nSize = kStepMemory + 2LL * step.label.GetLength();
    for (const CUndoRecord& record : step.records)
    {
        nSize += record.GetMemorySize();
    }
    return nSize;
}

// ---- labels ----

bool CUndoStack::BuildLabel(LPCWSTR pszVerbKey, int nStep, CString* pLabel) const
{
    if (pLabel == nullptr)
    {
        return true;
    }
    try
    {
        const UndoStep* pStep = GetStep(nStep);
        const CString strName = pStep != nullptr ? pStep->label : CString(LanguageText(m_pOwner, L"EDITCTL_NO_UNDO"));
        const CString strVerb = LanguageText(m_pOwner, pszVerbKey);
        *pLabel = strVerb.IsEmpty() ? strName : strVerb + L" " + strName;
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool CUndoStack::CanUndo(CString* pLabel) const
{
    // The label is built before the other tests, so the menu gets its text even when the answer is
    // false.
    const bool bLabel = BuildLabel(L"EDITCTL_UNDO", m_nCurrent, pLabel);
    const bool bReadOnly = m_pOwner != nullptr && m_pOwner->IsReadOnly();
    return bLabel && !bReadOnly && GetStep(m_nCurrent) != nullptr;
}

bool CUndoStack::CanRedo(CString* pLabel) const
{
    const bool bLabel = BuildLabel(L"EDITCTL_REDO", m_nCurrent + 1, pLabel);
    const bool bReadOnly = m_pOwner != nullptr && m_pOwner->IsReadOnly();
    return bLabel && !bReadOnly && GetStep(m_nCurrent + 1) != nullptr;
}

// ---- recording ----

UndoSelection CUndoStack::GetOwnerSelection() const
{
    return m_pOwner != nullptr ? m_pOwner->GetTextSelection() : UndoSelection();
}

UndoStep* CUndoStack::GetOpenStep()
{
    UndoStep* pStep = m_nCurrent >= 0 && m_nCurrent < GetStepCount() ? &m_steps[static_cast<size_t>(m_nCurrent)] : nullptr;
    return (pStep != nullptr && pStep->open) ? pStep : nullptr;
}

void CUndoStack::OpenStep(const CString& strLabel)
{
    OpenNewStep(strLabel, false);
}

void CUndoStack::OpenTextStep(const CString& strLabel)
{
    OpenNewStep(strLabel, true);
}

void CUndoStack::OpenNewStep(const CString& strLabel, bool bTextOnly)
{
    try
    {
        // The step is filled locally first: if copying the tables throws, the history and its redo
        // steps are still untouched.
        UndoStep step;
        step.label = strLabel;
        step.before = GetOwnerSelection();
        if (m_pOwner != nullptr && !bTextOnly)
        {
            step.tablesBefore = m_pOwner->GetTables();
        }
        step.textOnly = bTextOnly;
        step.open = true;
        // Serials start at 1 and rise with each opening, so a step opened after GetOpenCount
        // returned n has a serial above n.
        step.serial = ++m_nOpened;
        // Opening a step discards every redo step, even when it stays empty.
        m_steps.erase(m_steps.begin() + (m_nCurrent + 1), m_steps.end());
        m_steps.push_back(std::move(step));
        m_nCurrent = GetStepCount() - 1;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CUndoStack::OpenStep");
    }
}

// The index refers to the text as it stands at this point of the command, so records must be added
// in the order of the changes.
void CUndoStack::AddChange(int nParagraph, const CRichTextLine& before, const CRichTextLine& after)
{
    try
    {
        if (UndoStep* pStep = GetOpenStep())
        {
            pStep->records.emplace_back(UndoRecordChanged, nParagraph, -1, &before, &after);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CUndoStack::AddChange");
    }
}

void CUndoStack::AddRemoval(int nParagraph)
{
    try
    {
        UndoStep* pStep = GetOpenStep();
        // This is the one Add method that needs the owner, since it fetches the paragraph itself.
        if (pStep != nullptr && m_pOwner != nullptr)
        {
            const CRichTextLine& line = m_pOwner->GetParagraph(nParagraph);
            pStep->records.emplace_back(UndoRecordRemoved, nParagraph, -1, &line, nullptr);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CUndoStack::AddRemoval");
    }
}

void CUndoStack::AddInsertion(int nParagraph, const CRichTextLine& line)
{
    try
    {
        if (UndoStep* pStep = GetOpenStep())
        {
            pStep->records.emplace_back(UndoRecordInserted, nParagraph, -1, nullptr, &line);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CUndoStack::AddInsertion");
    }
}

void CUndoStack::AddSwap(int nParagraph, int nOtherParagraph)
{
    try
    {
        if (UndoStep* pStep = GetOpenStep())
        {
            pStep->records.emplace_back(UndoRecordSwapped, nParagraph, nOtherParagraph, nullptr, nullptr);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CUndoStack::AddSwap");
    }
}

// The flag makes FinishReplay send NotifyStructureChanged. It does not save a step without records
// or table changes from being dropped by CloseStep.
void CUndoStack::MarkStructureChanged()
{
    if (UndoStep* pStep = GetOpenStep())
    {
        pStep->structureChanged = true;
    }
}

void CUndoStack::CloseStep()
{
    try
    {
        UndoStep* pStep = GetOpenStep();
        if (pStep == nullptr)
        {
            return;
        }
        pStep->open = false;
        // Text steps skip the comparison: their tablesBefore was never filled and would differ
        // from any tables the editor has.
        pStep->tablesChanged =
            !pStep->textOnly && m_pOwner != nullptr && !m_pOwner->GetTables().IsEqual(pStep->tablesBefore);
        if (pStep->records.empty() && !pStep->tablesChanged)
        {
            // Opening had moved the index onto this step, so it goes back by one. The redo steps
            // discarded at that time stay lost.
            m_steps.erase(m_steps.begin() + m_nCurrent);
            --m_nCurrent;
        }
        else
        {
            pStep->after = GetOwnerSelection();
            if (pStep->tablesChanged)
            {
                pStep->tablesAfter = m_pOwner->GetTables();
            }
            else
            {
                pStep->tablesBefore.RemoveAll();
            }
        }
        Trim(true, nullptr);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CUndoStack::CloseStep");
    }
}

void CUndoStack::JoinStepsSince(unsigned nOpenCount)
{
    try
    {
        const UndoStep* pLast = GetStep(m_nCurrent);
        if (pLast == nullptr || pLast->open || pLast->serial <= nOpenCount)
        {
            return;
        }
        int nFirst = m_nCurrent;
        // Serials rise with the index, so the walk ends at the first older step: with mark 5 and
        // serials 4, 6, 7 it stops at 6.
        while (nFirst > 0 && m_steps[static_cast<size_t>(nFirst - 1)].serial > nOpenCount)
        {
            --nFirst;
        }
        UndoStep& joined = m_steps[static_cast<size_t>(nFirst)];
        for (int k = nFirst + 1; k <= m_nCurrent; ++k)
        {
            UndoStep& step = m_steps[static_cast<size_t>(k)];
            joined.records.insert(joined.records.end(), step.records.begin(), step.records.end());
            if (step.tablesChanged)
            {
                // Steps without table changes left the tables as they were.
                if (!joined.tablesChanged)
                {
                    joined.tablesBefore = step.tablesBefore;
                }
                joined.tablesChanged = true;
                // Each later step overwrites tablesAfter while tablesBefore keeps the earliest
                // snapshot, so the joined step spans the first table change to the last.
                joined.tablesAfter = step.tablesAfter;
            }
            joined.structureChanged = joined.structureChanged || step.structureChanged;
            // The cached size no longer fits the longer record list; -1 makes GetClosedStepSize
            // count it again.
            joined.memorySize = -1;
            joined.after = step.after;
            joined.label = step.label;
        }
        m_steps.erase(m_steps.begin() + (nFirst + 1), m_steps.begin() + (m_nCurrent + 1));
        m_nCurrent = nFirst;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CUndoStack::JoinStepsSince");
    }
}

// ---- replay ----

bool CUndoStack::Undo()
{
    return Replay(false);
}

bool CUndoStack::Redo()
{
    return Replay(true);
}

bool CUndoStack::Replay(bool bForward)
{
    try
    {
        // The index names the last step in effect: with 3 steps and index 1, undo reverts step 1
        // and redo applies step 2.
        const int nStep = bForward ? m_nCurrent + 1 : m_nCurrent;
        const UndoStep* pStep = GetStep(nStep);
        if (m_pOwner == nullptr || pStep == nullptr || pStep->open)
        {
            return false;
        }
        ReplayRange range;
        if (!ApplyRecords(*pStep, bForward, range))
        {
            return false;
        }
        // The index moves before FinishReplay because the paragraphs have already changed, and it
        // has to match them even if a later call throws.
        m_nCurrent = bForward ? nStep : nStep - 1;
        FinishReplay(*pStep, bForward, range);
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CUndoStack::%s", bForward ? L"Redo" : L"Undo");
        return false;
    }
}

bool CUndoStack::ApplyRecords(const UndoStep& step, bool bForward, ReplayRange& range)
{
    const int nRecords = static_cast<int>(step.records.size());
    const UndoSelection selection = GetOwnerSelection();
    int nApplied = 0;
    try
    {
        for (; nApplied < nRecords; ++nApplied)
        {
            // Undo runs from the last record to the first, because each index fits only the text
            // its record left behind: 3 records are taken as 2, 1, 0.
            const int k = bForward ? nApplied : nRecords - 1 - nApplied;
            ApplyRecord(step.records[static_cast<size_t>(k)], bForward, range);
        }
        const int nLines = m_pOwner->GetParagraphCount();
        // An empty text, or tables reaching past its end, is treated like a failing record: the
        // throw leads to the same take-back, with nApplied equal to nRecords.
        if (nLines == 0 || (step.tablesChanged && !TablesFitLines(bForward ? step.tablesAfter : step.tablesBefore, nLines)))
        {
            AfxThrowInvalidArgException();
        }
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: %s stopped after %d of %d paragraph changes; they are taken back",
                  bForward ? L"Redo" : L"Undo", nApplied, nRecords);
    }
    // This call may empty the history and destroy the step, so the step must not be read
    // afterwards.
    RevertRecords(step, bForward, nApplied);
    m_pOwner->RestoreTextSelection(selection);
    m_pOwner->ResetTableColumnLayout();
    m_pOwner->Relayout(0, -1, true, false);
    return false;
}

void CUndoStack::RevertRecords(const UndoStep& step, bool bForward, int nApplied)
{
    const int nRecords = static_cast<int>(step.records.size());
    try
    {
        ReplayRange ignored;
        // Retraces the applied records in opposite order and direction. If an undo of 3 records
        // stopped after 2, it had applied records 2 and 1; j = 1 and 0 then give k = 1 and 2. A
        // record that threw is not counted in nApplied and is not retraced.
        for (int j = nApplied - 1; j >= 0; --j)
        {
            const int k = bForward ? j : nRecords - 1 - j;
            ApplyRecord(step.records[static_cast<size_t>(k)], !bForward, ignored);
        }
        if (m_pOwner->GetParagraphCount() == 0)
        {
            AfxThrowInvalidArgException();
        }
    }
    catch (...)
    {
        // The text no longer matches any step: keeping them would replay
        // them on the wrong paragraphs.
        LogPrintf(L"Error: the changes could not be taken back; the undo history is emptied");
        Reset();
        if (m_pOwner->GetParagraphCount() == 0)
        {
            m_pOwner->InsertParagraphLine(0, CRichTextLine());
        }
    }
}

void CUndoStack::ApplyRecord(const CUndoRecord& record, bool bForward, ReplayRange& range)
{
    const int nKind = record.GetKind();
    const int nIndex = record.GetIndex();
    if (nKind == UndoRecordNone)
    {
        return;
    }
    range.Widen(nIndex);
    if (nKind == UndoRecordSwapped)
    {
        range.Widen(record.GetOtherIndex());
        // A swap is its own inverse, so the direction does not matter.
        m_pOwner->SwapParagraphLines(nIndex, record.GetOtherIndex());
    }
    else if (nKind == UndoRecordChanged)
    {
        m_pOwner->ReplaceParagraphLine(nIndex, bForward ? record.GetAfter() : record.GetBefore());
    }
    else if (nKind == (bForward ? UndoRecordRemoved : UndoRecordInserted))
    {
        m_pOwner->RemoveParagraphLine(nIndex);
    }
    else
    {
        // What remains is redoing an insertion, which holds only an after copy, and undoing a
        // removal, which holds only a before copy.
        m_pOwner->InsertParagraphLine(nIndex, bForward ? record.GetAfter() : record.GetBefore());
        // The inserted paragraph pushes those behind it down by one, so the range ends one later;
        // FinishReplay cuts it off at the last paragraph.
        ++range.high;
    }
}

void CUndoStack::FinishReplay(const UndoStep& step, bool bForward, ReplayRange& range)
{
    const int nLast = m_pOwner->GetParagraphCount() - 1;
    m_pOwner->RestoreTextSelection(bForward ? step.after : step.before);
    const int nAnchor = m_pOwner->GetAnchor().paragraph;
    const int nCaret = m_pOwner->GetCaret().paragraph;
    int nFirst = std::min({range.low, nAnchor, nCaret});
    // Removals can leave the range reaching past the text: taking out paragraph 7 of 0 to 7 leaves
    // high at 7 but nLast at 6.
    int nLastLaid = std::max({std::min(range.high, nLast), nAnchor, nCaret});
    if (step.tablesChanged)
    {
        m_pOwner->GetTables() = bForward ? step.tablesAfter : step.tablesBefore;
        m_pOwner->ResetTableColumnLayout();
        nFirst = 0;
        nLastLaid = nLast;
    }
    m_pOwner->Relayout(std::max(nFirst, 0), nLastLaid, true, false);
    m_pOwner->ScrollToCaret(true, nullptr);
    m_pOwner->NotifyModified(false, false);
    if (step.structureChanged)
    {
        m_pOwner->NotifyStructureChanged();
    }
    PlayUISound(L"Select", 0, kSelectSoundIntervalMs);
}

// ---- limits ----

// Records of a closed step no longer change: its size is counted once.
ULONGLONG CUndoStack::GetClosedStepSize(UndoStep& step)
{
    if (step.open || step.memorySize < 0)
    {
        // An open step can still gain records, so its size is computed on each call and not
        // stored.
        const LONGLONG nSize = GetStepMemorySize(step);
        if (step.open)
        {
            return static_cast<ULONGLONG>(nSize);
        }
        step.memorySize = nSize;
    }
    return static_cast<ULONGLONG>(step.memorySize);
}

void CUndoStack::Trim(bool bEditing, ULONGLONG* pTotal)
{
    try
    {
        const UndoLimits limits = GetUndoLimits();
        const ULONGLONG nLimit = bEditing ? limits.maxEditedBytes : limits.maxSavedBytes;
        ULONGLONG nSum = 0;
        // Once set, this stays set, so every step farther away goes too and the kept steps form
        // one run around the current position.
        bool bRemoving = false;
        int i = 0;
        while (i < GetStepCount())
        {
            // Undo steps from the newest back, then the redo steps in order.
            const int nStep = (m_nCurrent >= 0 && i <= m_nCurrent) ? m_nCurrent - i : i;
            // With 5 steps and m_nCurrent at 2, i = 0 to 4 visits steps 2, 1, 0, 3, 4.
            const ULONGLONG nSize = GetClosedStepSize(m_steps[static_cast<size_t>(nStep)]);
            nSum += nSize;
            if (pTotal != nullptr)
            {
                *pTotal += nSize;
            }
            if (!bRemoving && i >= limits.minSteps)
            {
                bRemoving = i >= limits.maxSteps || nSum >= nLimit ||
                            (pTotal != nullptr && *pTotal >= limits.maxAllSavedBytes) ||
                            (!bEditing && !limits.keepHistories);
            }
            if (!bRemoving)
            {
                ++i;
                continue;
            }
            // i stays put, since the erase brings the next candidate to the same distance: with
            // m_nCurrent 3 and i 2, step 1 goes, the index becomes 2 and step 0 is next.
            m_steps.erase(m_steps.begin() + nStep);
            if (nStep <= m_nCurrent)
            {
                --m_nCurrent;
            }
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CUndoStack::Trim");
    }
}
