#pragma once

#include "Shared/framework/CString.h"

#include <vector>

class CFxEdit;

// The selection around one command: paragraph index and character offset
// into that paragraph's text, for the anchor and the caret.
struct UndoSelection
{
    int anchorParagraph = 0;
    int anchorIndex = 0;
    int caretParagraph = 0;
    int caretIndex = 0;
};

// One undoable command: its translated label and the selection before and
// after it. The paragraph records are kept by the editing commands.
struct UndoStep
{
    CString label;
    UndoSelection before;
    UndoSelection after;
    bool structureChanged = false;
    bool tablesChanged = false;
};

// The undo history of one editor: steps oldest first; the current index is
// the step that undo would revert (-1: nothing to undo), the steps above it
// can be redone. The owner is not owned and is not copied by assignment.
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
    // pLabel (may be null) receives the label of the step undo or redo would run.
    bool CanUndo(CString* pLabel) const;
    bool CanRedo(CString* pLabel) const;

    // Drops the redo steps and appends step as the current one.
    void PushStep(const UndoStep& step);
    int GetStepCount() const { return static_cast<int>(m_steps.size()); }
    int GetCurrentIndex() const { return m_nCurrent; }

private:
    CFxEdit* m_pOwner = nullptr;
    std::vector<UndoStep> m_steps;
    int m_nCurrent = -1;
};
