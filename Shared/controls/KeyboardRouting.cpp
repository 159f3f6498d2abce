#include "KeyboardRouting.h"

// Code-built layouts and skinned tooltips register here once they exist;
// until then no message is theirs.
BOOL HandleLayoutNavigation(MSG*)
{
    return FALSE;
}

BOOL RelayToActiveTooltips(MSG*)
{
    return FALSE;
}
