#pragma once

#include <windows.h>

class CWnd;

// Places the controls of the two update dialogs: positions are given left to
// right and turned over when the language reads right to left.
class CUpdateDlgLayout
{
public:
    explicit CUpdateDlgLayout(const RECT& area);

    void Place(CWnd& control, int x, int y, int nWidth, int nHeight) const;

    // Skin scale, gap between controls and dialog margin (pixels).
    static int Scale();
    static int Gap();

private:
    RECT m_area;
    bool m_bMirrored;
};
