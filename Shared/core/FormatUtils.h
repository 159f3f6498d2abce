#pragma once

#include "Shared/framework/CString.h"

class CLanguage;

// Display form of a byte count: "%.0f Bytes" below 1 KB (unless forced to
// kilobytes), else two decimals and the unit. Units come from the language
// module when given, else English.
CString FormatFileSize(ULONGLONG nBytes, CLanguage* pLanguage, bool bForceKilobytes);
