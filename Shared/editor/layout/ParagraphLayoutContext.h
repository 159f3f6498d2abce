#pragma once

#include <windows.h>

class CCharMeasure;
class CDC;
class CSkin;
class CTableManager;

// Editor modes, fixed when an editor is created.
enum FxEditMode
{
    FxEditModeRich = 0,
    FxEditModePlain = 1,
    FxEditModeAutoHeight = 2,
    FxEditModeSingleLine = 3,
    FxEditModeNumber = 4
};

// What a paragraph layout measures with. Pointers are not owned; pTables
// and pSkin may be null (no tables; objects sized without a skin).
struct ParagraphLayoutContext
{
    CDC* pDC = nullptr;
    CCharMeasure* pMeasure = nullptr;
    const CTableManager* pTables = nullptr;
    CSkin* pSkin = nullptr;
    // The font of every character in modes 1 to 4.
    LOGFONTW editFont = {};
    // Width of '*' when masked, else of a blank, and the line height, in the
    // edit font; 0 in mode 0.
    int nFixedGlyphWidth = 0;
    int nFixedGlyphHeight = 0;
    // Embedded objects grow by this factor on top of the DC's resolution.
    double dObjectZoom = 1.0;
    bool bWrap = true;
    bool bMasked = false;
    int nMode = FxEditModeRich;
};
