#pragma once

#include "Shared/framework/CString.h"

// A computed value as the user reads it: "%.12g", with the noise of binary
// fractions rounded away (a trailing run of more than five 9s, or a final 1
// after five or more 0s, in the fraction); no bare trailing decimal point.
// Values within 1e-14 of zero give "0". Padded with "0" after any minus
// sign to nMinimumWidth characters.
CString FormatNumberText(double dValue, int nMinimumWidth);
