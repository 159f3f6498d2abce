#pragma once

#include <windows.h>

class CAppSkin;

// The default skin's elements in every state, drawn by the skin's own
// routines: one panel per scale, laid out in units that the scale multiplies.
// The first element, at the panel's (0, 0), is a 400 x 200 active window
// frame that is not maximised.
class CSkinGallery
{
public:
    // Size of one panel at scale 1.
    static SIZE GetPanelSize();
    // Paints a panel at origin with the skin at its current scale.
    static void PaintPanel(HDC hdc, POINT origin, CAppSkin& skin);
};
