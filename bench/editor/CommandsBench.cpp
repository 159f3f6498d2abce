/*
 * Times two commands on generated notes, each note in an editor window of its own. The sort is
 * called on the editor directly and then pumped and painted by hand, while its undo and the "=" go
 * through the posted-key timings. Ctrl+Z follows each change so that the next run meets the text
 * the first one had.
 */
#include "bench/editor/CommandsBench.h"

#include "bench/Stopwatch.h"
#include "bench/editor/BenchEditor.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"

#include <cstdio>

namespace
{
const int kSortSizes[] = {4000, 13107};
const int kLongParagraph = 16000;

// Paragraphs of 40 characters (80 bytes): 13,107 of them make 1 MB. The
// keys repeat, in two cases, so that the sort meets many ties.
CRichTextDocument ListNote(int nParagraphs)
{
    CRichTextDocument document;
    for (int i = 0; i < nParagraphs; ++i)
    {
        CString strText;
        // With 4000 paragraphs the modulus is 4000 / 3 + 1 = 1334, so i = 1 gives 7919 % 1334 =
        // 1249 and i = 1335 gives 1249 again. The product stays far below the int limit: 13106 *
        // 7919 is about 104 million.
        strText.Format(i % 2 == 0 ? L"entry %05d of the list, status open" : L"ENTRY %05d of the list, status done",
                       (i * 7919) % (nParagraphs / 3 + 1));
        CRichTextLine line;
        line.SetText(strText.Left(40));
        document.InsertLine(line);
    }
    return document;
}

void RunSortBench(int nParagraphs, int nRepeats)
{
    CBenchEditor editor;
    if (!editor.Open(ListNote(nParagraphs)))
    {
        return;
    }
    CFxEdit& edit = editor.GetEdit();
    const int nLast = edit.GetParagraphCount() - 1;
    Figures sort;
    Figures undo;
    for (int r = 0; r < nRepeats; ++r)
    {
        // The selection runs from the note's start to the last caret place of its last paragraph.
        // It is set before the watch starts, so selecting is not timed.
        edit.SetCaretPosition(EditPosition(0, 0), EditPosition(nLast, edit.GetParagraph(nLast).GetLastCaretIndex()));
        Stopwatch watch;
        edit.SortLines(false);
        // No key is posted for the sort, so the queue and the paint are finished here, in the same
        // order as FinishTiming does it for keys.
        CBenchEditor::Pump();
        edit.UpdateWindow();
        sort.Add(watch.Milliseconds());
        undo.Add(editor.PressKey('Z', true));
    }
    std::printf("sort of %d paragraphs, %d runs\n", nParagraphs, nRepeats);
    Report("  sort ascending (keys once, n log n)", sort);
    Report("  undo of the sort (Ctrl+Z)", undo);
}

void RunCalculationBench(int nRepeats)
{
    CString strText;
    // Five characters are added at a time: 15995 is still below 15996, so the loop ends at 16000,
    // and the expression brings the text to 16004.
    while (strText.GetLength() < kLongParagraph - 4)
    {
        strText += L"word ";
    }
    strText += L"12*3";
    CRichTextDocument document;
    CRichTextLine line;
    line.SetText(strText);
    document.InsertLine(line);
    CBenchEditor editor;
    if (!editor.Open(document))
    {
        return;
    }
    Figures equals;
    for (int r = 0; r < nRepeats; ++r)
    {
        const CEditorParagraph& paragraph = editor.GetEdit().GetParagraph(0);
        // The index is the length of the original text, turned into a caret index. It falls right
        // behind "12*3" only while the undo steps of the run before have restored the paragraph.
        editor.MoveTo(EditPosition(0, paragraph.TextIndexToCaret(strText.GetLength())));
        equals.Add(editor.TypeCharacter(L'='));
        // The value and the "=" are two steps.
        editor.PressKey('Z', true);
        editor.PressKey('Z', true);
    }
    std::printf("\"=\" after 12*3 at the end of a paragraph of %d characters\n", strText.GetLength());
    Report("  type \"=\" (value inserted)", equals);
}
} // namespace

void RunCommandsBench(int nRepeats)
{
    for (int nParagraphs : kSortSizes)
    {
        RunSortBench(nParagraphs, nRepeats);
    }
    RunCalculationBench(nRepeats);
}
