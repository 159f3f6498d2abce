#pragma once

// Every live skinned window lays out again and redraws (skin, DPI, options).
void RefreshAllWindows();
// Every live skinned window lays out its controls again (language change).
void RelayoutAllWindows();
// Gives the skin its ways to redraw every window and to show a message.
void InstallSkinWindowHooks();
