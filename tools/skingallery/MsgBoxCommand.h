#pragma once

#include <windows.h>

// "--msgbox TYPE CAPTION": shows the program's message box of the type (a
// number, "0x" for hexadecimal) with a long sample text over the default
// skin and the English module, and prints "result: N". The exit code is 0,
// or 1 when the arguments are not understood.
int RunMessageBoxCommand(int argc, wchar_t** argv);
