#pragma once

#include "Shared/framework/CFileDialog.h"

// Answers of file dialogs for a whole-program run, read from the UTF-8 text
// file named by the environment variable QM_FILE_DIALOG_ANSWERS: one line per
// dialog, in the order the dialogs open. A line holds one full path, or
// several joined by '|' (all in one folder, for a multiple choice); an empty
// line or "cancel" cancels the dialog. Each dialog takes the first line and
// writes the rest back, so the file holds what is still unanswered.
class CFileDialogScript
{
public:
    // False when no script is set (the dialog runs as usual); otherwise true
    // with the answer (a missing line cancels).
    static bool TakeAnswer(FileDialogAnswer& answer);

    // Fills the answer from one line of the script.
    static void ParseLine(const CString& strLine, FileDialogAnswer& answer);

    static const wchar_t kVariable[];
};
