#pragma once

// Editor commands on large input, in an editor window: sorting all
// paragraphs of a note of 4,000 and of 13,107 paragraphs (1 MB of text)
// and undoing the sort; typing "=" after an expression at the end of a
// paragraph of 16,000 characters. Each timed to the end of the paint.
// Reports and never fails.
void RunCommandsBench(int nRepeats);
