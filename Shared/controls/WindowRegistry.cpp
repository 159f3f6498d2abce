#include "WindowRegistry.h"

// No skinned window class exists yet, so there is nothing to visit.
void RefreshAllWindows()
{
}

void RelayoutAllWindows()
{
}
