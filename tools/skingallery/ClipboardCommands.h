#pragma once

// skingallery --copy-sample: puts the sample note (without its alarm) in an
// editor window, copies it all to the clipboard, prints "copied" and runs
// until the window is closed, so that the clipboard's data stays served.
// Exit code 0, 1 when nothing reached the clipboard.
int RunCopySampleCommand();

// skingallery --paste: pastes the clipboard into an empty editor and prints
// (UTF-8) "text:", the note's paragraphs with objects as [image],
// [checkbox], [alarm] or [attachment], then one count a line: "images: N",
// "checkboxes: N", "alarms: N", "attachments: N", "tables: N",
// "merged cells: N", "links: N", "bold characters: N". Exit code 0, 1 when
// nothing was pasted.
int RunPasteCommand();
