#pragma once

class CRichTextDocument;

// The whole note selected (Ctrl+A) and deleted, then Ctrl+Z and Ctrl+Y in
// turn, each timed from posting the key to the end of the paint. Reports
// and never fails.
void RunUndoRedoBench(const CRichTextDocument& document, int nRepeats);
