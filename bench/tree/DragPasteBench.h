#pragma once

class CWnd;
class CLanguage;

// The tree as a drag source and as a paste target: the offer a drag of
// 1,000 selected items builds before the drag loop runs (tree data, text,
// the notes' file list) and reading 10,000 items back from a tree data
// stream into a folder.
void RunDragPasteBench(CWnd& host, CLanguage* pLanguage);
