#include "FxEditKeysPending.h"

#include <cmath>

// Stand-in until the shared number formatting lands.
CString FormatNumberText(double dValue, int)
{
    CString strText;
    strText.Format(L"%.12g", std::fabs(dValue) < 1e-14 ? 0.0 : dValue);
    return strText;
}
