#pragma once

// Every live skinned window lays out again and redraws (skin, DPI, options).
void RefreshAllWindows();
// Every live skinned window lays out its controls again (language change).
void RelayoutAllWindows();
