#pragma once

class CRichTextDocument;

// About 1 MB of "HTML Format" on the clipboard, pasted with Ctrl+V into the
// middle of the note, timed from posting the key to the end of the paint;
// each paste is undone before the next. Reports and never fails.
void RunHtmlPasteBench(const CRichTextDocument& document, int nRepeats);
