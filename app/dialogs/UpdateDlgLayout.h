#pragma once

#include <windows.h>

class CSButton;
class CWnd;

// Places the controls of the two update dialogs: positions are given left to
// right and turned over when the language reads right to left.
class CUpdateDlgLayout
{
public:
    explicit CUpdateDlgLayout(const RECT& area);

    void Place(CWnd& control, int x, int y, int nWidth, int nHeight) const;
    // The icon in the top leading corner, a gap from the edges; the x of the
    // column beside it.
    int PlaceIcon(CWnd& icon, SIZE size) const;
    // The bottom row: the second button at the trailing edge, the first
    // before it, both nWidth wide, a gap apart and from the edges.
    void PlaceButtons(CSButton& first, CSButton& second, int nWidth) const;

    // The buttons' common width: the wider one's, at least nMinWidth (in
    // unscaled pixels).
    static int ButtonWidth(int nMinWidth, CSButton& first, CSButton& second);

    // Skin scale, gap between controls and dialog margin (pixels).
    static int Scale();
    static int Gap();

private:
    RECT m_area;
    bool m_bMirrored;
};
