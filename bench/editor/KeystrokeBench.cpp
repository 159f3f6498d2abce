/*
 * Types characters at chosen places and reports the time of each to the paint. Each case opens an
 * editor of its own, so the text and undo steps of one do not weigh on the next. Within the plain
 * case, start, middle and end share one editor, so the later places are timed with the earlier
 * characters already in the note.
 */
#include "bench/editor/KeystrokeBench.h"

#include "bench/editor/BenchEditor.h"
#include "bench/editor/TableNote.h"

#include "Shared/document/RichTextDocument.h"

#include <cstdio>

namespace
{
const int kHistorySteps = 5000;
const int kCharsPerParagraph = 5;

void TypeInTable(int nKeys)
{
    CRichTextDocument note;
    const int nCell = BuildTableNote(note);
    CBenchEditor editor;
    if (editor.Open(note))
    {
        Report("typing in a 50 x 200 table (middle cell)", editor.TypeAt(EditPosition(nCell, 0), nKeys));
    }
}

// Each typed character is one undo step: a few characters at the start of
// each of many paragraphs, painted after each paragraph.
void RecordSteps(CBenchEditor& editor, int nFirstParagraph, int nSteps)
{
    CFxEdit& edit = editor.GetEdit();
    // With 5 characters each, 5000 steps take 1000 paragraphs: n = 0 types in the first, n = 5 in
    // the one after it, n = 4995 in the last.
    for (int n = 0; n < nSteps; n += kCharsPerParagraph)
    {
        const EditPosition pos(nFirstParagraph + n / kCharsPerParagraph, 0);
        edit.SetCaretPosition(pos, pos);
        // The second condition cuts the last group short: 12 steps would be posted as 5, 5 and 2.
        for (int i = 0; i < kCharsPerParagraph && n + i < nSteps; ++i)
        {
            edit.PostMessage(WM_CHAR, L'u', 1);
        }
        // The characters are only queued until here. They have to be typed before the caret moves
        // on, or they would land in a later paragraph.
        CBenchEditor::Pump();
    }
    edit.UpdateWindow();
}

void TypeWithHistory(const CRichTextDocument& document, int nKeys)
{
    CBenchEditor editor;
    if (!editor.Open(document))
    {
        return;
    }
    const int nMiddle = editor.GetEdit().GetParagraphCount() / 2;
    // Starts 5000 / 5 / 2 = 500 paragraphs before the middle, so that the timed typing falls
    // inside the edited stretch: for 20,000 paragraphs that is 9500 to 10499. A note of fewer than
    // 1000 paragraphs would give a negative start.
    RecordSteps(editor, nMiddle - kHistorySteps / kCharsPerParagraph / 2, kHistorySteps);
    // Taken from the undo stack, so the report names the steps it holds and not the number asked
    // for.
    const int nSteps = editor.GetEdit().GetUndoStack().GetStepCount();
    char szName[64];
    std::snprintf(szName, sizeof(szName), "typing with %d undo steps recorded", nSteps);
    Report(szName, editor.TypeAt(EditPosition(nMiddle, 0), nKeys));
}
} // namespace

void RunKeystrokeBench(const CRichTextDocument& document, int nKeys)
{
    {
        // The enclosing block ends this editor's life, and with it its windows, before the table
        // case opens its own.
        CBenchEditor editor;
        if (!editor.Open(document))
        {
            return;
        }
        const int nLast = editor.GetEdit().GetParagraphCount() - 1;
        std::printf("keystroke to paint, %d characters at each place\n", nKeys);
        Report("typing at the note's start", editor.TypeAt(EditPosition(0, 0), nKeys));
        Report("typing in the middle", editor.TypeAt(EditPosition(nLast / 2, 0), nKeys));
        Report("typing at the end", editor.TypeAt(EditPosition(nLast, 0), nKeys));
    }
    TypeInTable(nKeys);
    TypeWithHistory(document, nKeys);
}

void RunTableKeystrokeBench(int nKeys)
{
    TypeInTable(nKeys);
}

void RunMiddleKeystrokeBench(const CRichTextDocument& document, int nKeys)
{
    CBenchEditor editor;
    if (editor.Open(document))
    {
        const int nLast = editor.GetEdit().GetParagraphCount() - 1;
        Report("typing in the middle", editor.TypeAt(EditPosition(nLast / 2, 0), nKeys));
    }
}
