#pragma once

#include "FxEditTestSupport.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "tests/document/DocumentTestUtils.h"

#include <string>
#include <vector>

// Editing commands recorded the way the editor's commands record them, and
// the editor's content as archive bytes, for the undo tests.
namespace undotest
{
inline doctest::Bytes Archive(CFxEdit& edit)
{
    CRichTextDocument document;
    if (!edit.SaveDocument(document, nullptr))
    {
        return doctest::Bytes();
    }
    return doctest::StoreDocument(document);
}

inline std::vector<std::wstring> Texts(CFxEdit& edit)
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < edit.GetParagraphCount(); ++i)
    {
        texts.emplace_back(static_cast<LPCWSTR>(edit.GetParagraph(i).GetText()));
    }
    return texts;
}

inline CRichTextDocument PlainDocument(const std::vector<std::wstring>& texts)
{
    CRichTextDocument document;
    for (const std::wstring& text : texts)
    {
        CRichTextLine line;
        line.SetText(CString(text.c_str()));
        document.InsertLine(line);
    }
    return document;
}

// Inserts text at the start of paragraph p as one step.
inline void TypeAt(CFxEdit& edit, int p, LPCWSTR pszText, LPCWSTR pszLabel = L"typing")
{
    CUndoStack& undo = edit.GetUndoStack();
    undo.OpenStep(pszLabel);
    const CRichTextLine before = edit.GetParagraph(p);
    CRichTextLine after(before);
    after.InsertText(0, pszText);
    undo.AddChange(p, before, after);
    edit.ReplaceParagraphLine(p, after);
    undo.CloseStep();
}

// Splits paragraph p at nAt with the caret there: the head is changed, the
// tail inserted behind it and the tables below move down.
inline void SplitAt(CFxEdit& edit, int p, int nAt)
{
    CUndoStack& undo = edit.GetUndoStack();
    edit.SetCaretPosition(EditPosition(p, nAt), EditPosition(p, nAt));
    undo.OpenStep(L"split");
    const CRichTextLine before = edit.GetParagraph(p);
    CRichTextLine head(before);
    CRichTextLine tail;
    head.SplitAt(nAt, tail);
    undo.AddChange(p, before, head);
    edit.ReplaceParagraphLine(p, head);
    edit.InsertParagraphLine(p + 1, tail);
    edit.GetTables().OnLinesInserted(p + 1, 1, -1);
    undo.AddInsertion(p + 1, tail);
    edit.SetCaretPosition(EditPosition(p + 1, 0), EditPosition(p + 1, 0));
    undo.CloseStep();
}

inline void RemoveAt(CFxEdit& edit, int p)
{
    CUndoStack& undo = edit.GetUndoStack();
    undo.OpenStep(L"remove");
    undo.AddRemoval(p);
    edit.RemoveParagraphLine(p);
    edit.GetTables().OnLineRemoved(p, -1);
    undo.CloseStep();
}

inline void SwapAt(CFxEdit& edit, int p, int q)
{
    CUndoStack& undo = edit.GetUndoStack();
    undo.OpenStep(L"swap");
    undo.AddSwap(p, q);
    edit.SwapParagraphLines(p, q);
    undo.CloseStep();
}
} // namespace undotest
