#pragma once

#include <windows.h>

// Tab and arrow navigation between the cells of code-built dialog layouts;
// TRUE when the queued message was handled.
BOOL HandleLayoutNavigation(MSG* pMsg);
// Offers the message to the active skinned tooltips of its window; the first
// non-zero answer, else 0.
BOOL RelayToActiveTooltips(MSG* pMsg);
