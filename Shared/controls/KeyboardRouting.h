#pragma once

#include <windows.h>

// Keyboard navigation of code-built layouts, offered every queued message by
// the application's pre-translation: Tab and Shift+Tab through the window's
// tab stops, arrow keys inside the innermost layout, Alt alone or F9 to the
// layout's default control. True when the key was used (not dispatched).
// It runs after the windows' own pre-translation: a control that uses
// arrow keys itself (lists, trees, editors) takes them there.
bool HandleLayoutNavigationKey(const MSG& msg);
