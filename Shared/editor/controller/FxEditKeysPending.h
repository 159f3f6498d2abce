#pragma once

#include "Shared/framework/CString.h"

// Stand-in until the shared number formatting lands.
CString FormatNumberText(double dValue, int nMinimumWidth);
