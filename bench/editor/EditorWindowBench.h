#pragma once

class CRichTextDocument;

// The note in a real editor window on the default skin: load and layout,
// first paint, relayout at a new width and page scrolls, each split into
// layout, drawing into the back buffer and copying it to the window.
// Reports and never fails; without the skin it says so and returns.
void RunEditorWindowBench(const CRichTextDocument& document, int nRepeats);
