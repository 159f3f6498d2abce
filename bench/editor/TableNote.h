#pragma once

class CRichTextDocument;

// A note holding one table of 50 columns x 200 rows (a short text in each
// cell, one paragraph per cell) between a few paragraphs. Returns the
// paragraph of a cell in the table's middle (column 25, row 100).
int BuildTableNote(CRichTextDocument& document);
