/*
 * Deletes a whole note once, then times undoing and redoing that deletion in turn, all in one
 * editor through posted keys. Nothing else may be edited in between: each redo leaves the note
 * deleted again, which is what the next undo starts from.
 */
#include "bench/editor/UndoRedoBench.h"

#include "bench/editor/BenchEditor.h"

#include "Shared/document/RichTextDocument.h"

#include <cstdio>

void RunUndoRedoBench(const CRichTextDocument& document, int nRepeats)
{
    CBenchEditor editor;
    if (!editor.Open(document))
    {
        return;
    }
    // Taken before the deletion, to be printed beside the count left after the last redo.
    const int nParagraphs = editor.GetEdit().GetParagraphCount();
    Figures selectAll;
    Figures deletion;
    selectAll.Add(editor.PressKey('A', true));
    deletion.Add(editor.PressKey(VK_DELETE, false));
    Figures undo;
    Figures redo;
    for (int i = 0; i < nRepeats; ++i)
    {
        undo.Add(editor.PressKey('Z', true));
        redo.Add(editor.PressKey('Y', true));
    }
    std::printf("select-all delete of %d paragraphs (now %d), then %d undo and redo each\n", nParagraphs,
                editor.GetEdit().GetParagraphCount(), nRepeats);
    Report("select all (Ctrl+A), once", selectAll);
    Report("delete the selection (Delete), once", deletion);
    Report("undo of the deletion (Ctrl+Z)", undo);
    Report("redo of the deletion (Ctrl+Y)", redo);
}
