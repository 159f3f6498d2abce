#pragma once

#include "Shared/framework/CString.h"

// The system's English message for GetLastError(); empty when it is 0.
CString GetLastErrorText();
