#pragma once

class CRichTextDocument;

// Keystroke to paint in a real editor window: a character posted to the
// editor, taken through the pre-translation and typed, until the queue is
// empty and the window painted; at the note's start, middle and end, in a
// middle cell of a 50 x 200 table, and with 5,000 undo steps recorded.
// Reports and never fails.
void RunKeystrokeBench(const CRichTextDocument& document, int nKeys);

// Only the table case, with nKeys characters (for profiling).
void RunTableKeystrokeBench(int nKeys);

// Only the middle of the note, with nKeys characters (for profiling).
void RunMiddleKeystrokeBench(const CRichTextDocument& document, int nKeys);
