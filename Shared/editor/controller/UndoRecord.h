#pragma once

#include <windows.h>

#include <memory>

class CRichTextLine;

// Kinds of CUndoRecord; UndoRecordNone only in the cleared state.
enum UndoRecordKind
{
    UndoRecordNone = 0,
    UndoRecordChanged = 1,
    UndoRecordRemoved = 2,
    UndoRecordInserted = 3,
    UndoRecordSwapped = 4
};

// One paragraph change of an undo step. Indexes are 0-based paragraph
// indexes of the editor; the other index is used by swaps only (-1
// otherwise). The record owns deep copies of the paragraph before the
// change (changed, removed) and after it (changed, inserted).
class CUndoRecord
{
public:
    CUndoRecord();
    CUndoRecord(int nKind, int nIndex, int nOtherIndex, const CRichTextLine* pBefore, const CRichTextLine* pAfter);
    CUndoRecord(const CUndoRecord& other);
    CUndoRecord& operator=(const CUndoRecord& other);
    CUndoRecord(CUndoRecord&& other) noexcept;
    CUndoRecord& operator=(CUndoRecord&& other) noexcept;
    ~CUndoRecord();

    // Index -1, other index -1, kind 0, no copies.
    void Clear();
    int GetKind() const { return m_nKind; }
    int GetIndex() const { return m_nIndex; }
    int GetOtherIndex() const { return m_nOtherIndex; }
    // A shared empty paragraph when the copy is missing.
    const CRichTextLine& GetBefore() const;
    const CRichTextLine& GetAfter() const;
    // 40 plus the estimate of each copy held.
    LONGLONG GetMemorySize() const;

private:
    int m_nKind = UndoRecordNone;
    int m_nIndex = -1;
    int m_nOtherIndex = -1;
    std::unique_ptr<CRichTextLine> m_pBefore;
    std::unique_ptr<CRichTextLine> m_pAfter;
};
