/*
 * Stores one step of an undo history: its kind, up to two indexes and owned copies of the line
 * before and after the change. Because the lines are copied, later edits of the text cannot alter
 * a recorded step. A missing line stays null inside, but readers get a shared empty line instead.
 */
#include "UndoRecord.h"

#include "Shared/document/RichTextLine.h"

namespace
{
const LONGLONG kRecordMemory = 40;

std::unique_ptr<CRichTextLine> CopyOf(const CRichTextLine* pLine)
{
    return pLine != nullptr ? std::make_unique<CRichTextLine>(*pLine) : nullptr;
}

const CRichTextLine& EmptyLine()
{
    // Static, so that the reference returned for a missing line never dangles.
    static const CRichTextLine s_empty;
    return s_empty;
}
} // namespace

CUndoRecord::CUndoRecord() = default;

CUndoRecord::CUndoRecord(int nKind, int nIndex, int nOtherIndex, const CRichTextLine* pBefore,
                         const CRichTextLine* pAfter)
    : m_nKind(nKind), m_nIndex(nIndex), m_nOtherIndex(nOtherIndex), m_pBefore(CopyOf(pBefore)),
      m_pAfter(CopyOf(pAfter))
{
}

CUndoRecord::CUndoRecord(const CUndoRecord& other)
    : m_nKind(other.m_nKind), m_nIndex(other.m_nIndex), m_nOtherIndex(other.m_nOtherIndex),
      m_pBefore(CopyOf(other.m_pBefore.get())), m_pAfter(CopyOf(other.m_pAfter.get()))
{
}

CUndoRecord& CUndoRecord::operator=(const CUndoRecord& other)
{
    if (this != &other)
    {
        // The copy is made first; if it throws, this record still holds its old lines.
        CUndoRecord copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// After a move the source has lost its lines but keeps its kind and indexes; Clear resets those
// too.
CUndoRecord::CUndoRecord(CUndoRecord&& other) noexcept = default;
CUndoRecord& CUndoRecord::operator=(CUndoRecord&& other) noexcept = default;
CUndoRecord::~CUndoRecord() = default;

void CUndoRecord::Clear()
{
    m_nKind = UndoRecordNone;
    m_nIndex = -1;
    m_nOtherIndex = -1;
    m_pBefore.reset();
    m_pAfter.reset();
}

const CRichTextLine& CUndoRecord::GetBefore() const
{
    return m_pBefore != nullptr ? *m_pBefore : EmptyLine();
}

const CRichTextLine& CUndoRecord::GetAfter() const
{
    return m_pAfter != nullptr ? *m_pAfter : EmptyLine();
}

LONGLONG CUndoRecord::GetMemorySize() const
{
    // A fixed share for the record plus its lines: lines of 100 and 60 bytes give 200.
    LONGLONG nSize = kRecordMemory;
    for (const CRichTextLine* pLine : {m_pBefore.get(), m_pAfter.get()})
    {
        if (pLine != nullptr)
        {
            nSize += pLine->GetMemorySize();
        }
    }
    return nSize;
}
