#pragma once

#include "Shared/framework/CFont.h"

// The four shared interface fonts. One process-wide object holds them empty
// from process start; CreateDefaultUIFonts creates them once.
class CDefaultUIFonts
{
public:
    CDefaultUIFonts();
    ~CDefaultUIFonts();

    static CDefaultUIFonts* GetInstance();

    CFont m_fontDialog;     // "MS Shell Dlg" 8.5 pt
    CFont m_fontDialogBold; // "MS Shell Dlg Bold" 8.5 pt
    CFont m_fontTitle;      // "Tahoma Bold" 10 pt
    CFont m_fontSmall;      // "Tahoma" 6.5 pt

    CDefaultUIFonts(const CDefaultUIFonts&) = delete;
    CDefaultUIFonts& operator=(const CDefaultUIFonts&) = delete;
};

// Creates the fonts of the process-wide object once; nothing without it.
void CreateDefaultUIFonts();
