#include "FxEditKeyPress.h"
void CFxEdit::PressEnter(KeyPress&) {}
void CFxEdit::PressDeleteKey(KeyPress&) {}
int CFxEdit::OnChar(UINT) { return 0; }
void CFxEdit::Indent() {}
void CFxEdit::Outdent() {}
bool CFxEdit::IndentParagraphs(bool) { return false; }
