#pragma once

#include "Shared/document/TableManager.h"
#include "Shared/editor/controller/UndoRecord.h"
#include "Shared/framework/CString.h"

#include <windows.h>

#include <deque>
#include <vector>

class CFxEdit;
class CRichTextLine;

// The selection around one command: paragraph index and character offset
// into that paragraph's text (not a caret index), for the anchor and the
// caret.
struct UndoSelection
{
    int anchorParagraph = 0;
    int anchorIndex = 0;
    int caretParagraph = 0;
    int caretIndex = 0;
};

// One undoable command: its translated label, the selection before and
// after it, the paragraph records in the order the command applied them,
// and, when the command changed the tables, the table lists before and
// after it (both empty otherwise).
struct UndoStep
{
    CString label;
    UndoSelection before;
    UndoSelection after;
    std::vector<CUndoRecord> records;
    bool structureChanged = false;
    bool tablesChanged = false;
    // Between OpenStep and CloseStep; only an open step takes records.
    bool open = false;
    // Opened by OpenTextStep: the tables are neither copied nor compared.
    bool textOnly = false;
    // GetStepMemorySize of a closed step, -1 until known.
    LONGLONG memorySize = -1;
    // Counts the steps opened by the stack (see CUndoStack::GetOpenCount).
    unsigned serial = 0;
    CTableManager tablesBefore;
    CTableManager tablesAfter;
};

// The undo history of one editor: steps oldest first; the current index is
// the step that undo would revert (-1: nothing to undo), the steps above it
// can be redone. The owner is not owned and is not copied by assignment.
// A command calls OpenStep, then AddChange / AddRemoval / AddInsertion /
// AddSwap for each paragraph as it touches it, MarkStructureChanged when it
// inserted or removed embedded objects, and CloseStep. Records go to the
// step at the current index; with none they are dropped.
class CUndoStack
{
public:
    CUndoStack() = default;
    CUndoStack(const CUndoStack& other);
    // Copies the steps and the current index; the owner stays.
    CUndoStack& operator=(const CUndoStack& other);
    virtual ~CUndoStack();

    void SetOwner(CFxEdit* pOwner) { m_pOwner = pOwner; }
    CFxEdit* GetOwner() const { return m_pOwner; }

    // No steps, current index -1.
    void Reset();
    // pLabel (may be null) receives the menu text: the undo or redo word,
    // a blank and the step's label (or the no-undo text). False when the
    // owner is read-only or the label cannot be built.
    bool CanUndo(CString* pLabel) const;
    bool CanRedo(CString* pLabel) const;

    // Recording. strLabel is the translated step name.
    void OpenStep(const CString& strLabel);
    // A step of a command that changes paragraphs and never the tables (typing
    // in one paragraph): no snapshot of the tables, so a keystroke costs the
    // same in a note with large tables.
    void OpenTextStep(const CString& strLabel);
    void AddChange(int nParagraph, const CRichTextLine& before, const CRichTextLine& after);
    // Call before removing the paragraph: the owner's paragraph is copied.
    void AddRemoval(int nParagraph);
    // Call after inserting line at nParagraph.
    void AddInsertion(int nParagraph, const CRichTextLine& line);
    void AddSwap(int nParagraph, int nOtherParagraph);
    void MarkStructureChanged();
    // Drops a step that recorded nothing and left the tables equal; trims.
    void CloseStep();

    // Replay on the owner; false when nothing was done. A replay that fails
    // part-way is reverted (or, when that fails too, the history emptied)
    // and logged; the current index then stays.
    bool Undo();
    bool Redo();

    // Keeps the steps nearest the current position within the limits of the
    // preferences. pTotal (may be null) accumulates the estimated bytes of
    // every visited step across calls.
    void Trim(bool bEditing, ULONGLONG* pTotal);

    int GetStepCount() const { return static_cast<int>(m_steps.size()); }
    // How many steps were ever opened; a mark for JoinStepsSince.
    unsigned GetOpenCount() const { return m_nOpened; }
    // Joins the closed steps opened after the mark, up to the current one,
    // into one step (a command built from several commands).
    void JoinStepsSince(unsigned nOpenCount);
    int GetCurrentIndex() const { return m_nCurrent; }
    // Null outside the steps.
    const UndoStep* GetStep(int nIndex) const;
    // 184 + the records + 2 per label character; snapshots not counted.
    static LONGLONG GetStepMemorySize(const UndoStep& step);

private:
    struct ReplayRange;

    void OpenNewStep(const CString& strLabel, bool bTextOnly);
    UndoStep* GetOpenStep();
    static ULONGLONG GetClosedStepSize(UndoStep& step);
    UndoSelection GetOwnerSelection() const;
    bool BuildLabel(LPCWSTR pszVerbKey, int nStep, CString* pLabel) const;
    bool Replay(bool bForward);
    // False after taking back what was applied (see RevertRecords).
    bool ApplyRecords(const UndoStep& step, bool bForward, ReplayRange& range);
    void RevertRecords(const UndoStep& step, bool bForward, int nApplied);
    void ApplyRecord(const CUndoRecord& record, bool bForward, ReplayRange& range);
    void FinishReplay(const UndoStep& step, bool bForward, ReplayRange& range);

    CFxEdit* m_pOwner = nullptr;
    // A deque: trimming the oldest step and growing move no other step.
    std::deque<UndoStep> m_steps;
    int m_nCurrent = -1;
    unsigned m_nOpened = 0;
};
