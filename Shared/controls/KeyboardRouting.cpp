#include "KeyboardRouting.h"

// Code-built layouts register here once they exist; until then no message
// is theirs.
BOOL HandleLayoutNavigation(MSG*)
{
    return FALSE;
}
