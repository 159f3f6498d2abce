#pragma once

#include "Shared/editor/layout/EditPosition.h"
#include "Shared/editor/view/LinkArea.h"

#include <windows.h>

#include <vector>

class CFontCache;
class CSkin;

// What CEditorParagraph::Draw is given by the paint handler. Pointers are not
// owned; pLinks receives the link rectangles the paragraph draws.
struct ParagraphDrawArgs
{
    POINT origin = {0, 0};       // paragraph's top-left in client coordinates
    int nFixedLineHeight = 0;    // every line's height in modes 1 to 4
    int nParagraph = 0;
    CFontCache* pFontCache = nullptr;
    COLORREF crText = 0;         // for characters of the default colour
    COLORREF crBack = 0;         // DC background in modes 1 to 4
    COLORREF crSelection = 0;
    RECT clip = {0, 0, 0, 0};    // nothing is drawn outside it
    int nFixedGlyphWidth = 0;    // width of '*' in masked fields
    int nSelStart = -1;          // caret indexes in this paragraph; -1 = start / end
    int nSelEnd = -1;
    bool bSelectionInParagraph = false;
    EditPosition selectionStart;
    EditPosition selectionEnd;
    std::vector<LinkArea>* pLinks = nullptr;
    bool bSelectionPresent = false;
    bool bFocused = false;
    bool bSearchMarks = false;
    bool bMasked = false;
    bool bReadOnly = false;
    int nMode = 0;
    CSkin* pSkin = nullptr;
    LOGFONTW editFont = {};
    // Set when a single selected image was drawn, with its rectangle.
    bool* pImageDrawn = nullptr;
    RECT* pImageRect = nullptr;
};
