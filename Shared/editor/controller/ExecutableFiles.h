#pragma once

#include "Shared/framework/CString.h"

// File types that run code when the system opens them (programs, scripts,
// installers, shortcuts, registry files): opening one from a note asks
// first, as the system's shell does for downloaded files.

// True for such a name (case ignored; trailing dots and blanks, which the
// file system drops, do not hide the type).
bool IsExecutableFileName(const CString& strName);

// The name of the file that a path or "file:" link opens when it is of
// such a type; empty otherwise, and for web and mail links.
CString GetExecutableLinkFileName(const CString& strLink);
