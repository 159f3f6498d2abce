#pragma once

#include "app/print/PrintJob.h"

// The job's fonts (owned): normal and bold, each also struck through, and
// the footer font.
struct CPrintJob::Fonts
{
    HFONT hNormal = nullptr;
    HFONT hNormalStruck = nullptr;
    HFONT hBold = nullptr;
    HFONT hBoldStruck = nullptr;
    HFONT hFooter = nullptr;

    HFONT Pick(bool bBold, bool bStruck) const
    {
        return bBold ? (bStruck ? hBoldStruck : hBold) : (bStruck ? hNormalStruck : hNormal);
    }
    ~Fonts()
    {
        for (HFONT h : {hNormal, hNormalStruck, hBold, hBoldStruck, hFooter})
        {
            if (h != nullptr)
            {
                DeleteObject(h);
            }
        }
    }
};
