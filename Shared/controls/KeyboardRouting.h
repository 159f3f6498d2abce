#pragma once

#include <windows.h>

// Tab and arrow navigation between the cells of code-built dialog layouts;
// TRUE when the queued message was handled.
BOOL HandleLayoutNavigation(MSG* pMsg);
