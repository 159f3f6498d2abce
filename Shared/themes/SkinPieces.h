#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

class CConfigFile;

// Pieces are rectangles of the skin image with inclusive right and bottom.

// A nine-part element: a 3 x 3 block of pieces and the insets of its
// content area (image pixels).
struct SkinElementMetrics
{
    RECT topLeft = {};
    RECT top = {};
    RECT topRight = {};
    RECT bottomLeft = {};
    RECT bottomRight = {};
    RECT bottom = {};
    RECT left = {};
    RECT right = {};
    RECT centre = {};
    int distTop = 0;
    int distLeft = 0;
    int distBottom = 0;
    int distRight = 0;

    // Reads prefix + suffix + "Coord" and the prefix's six sizes (and the
    // optional distances). A missing required key logs the skin's error line
    // with strPath and gives false; the element is then left unchanged.
    bool Load(const CConfigFile& config, LPCWSTR pszPrefix, LPCWSTR pszSuffix, const CString& strPath);
};

enum SkinTitleButton
{
    SkinTitleMinimize = 0,
    SkinTitleMaximize = 1,
    SkinTitleRestore = 2,
    SkinTitleCloseMaximized = 3,
    SkinTitleClose = 4,
    SkinTitleButtonCount = 5
};

struct SkinTitlePieces
{
    int height = 0;
    int leftWidth = 0;
    int fillWidth = 0;
    int rightWidth = 0;
    int buttonWidths[SkinTitleButtonCount] = {};
    RECT leftMaximized = {};
    RECT leftNormal = {};
    RECT fill = {};
    RECT right = {};
    RECT buttons[SkinTitleButtonCount][3] = {}; // normal, highlighted, pressed
    POINT iconPlacement = {};
    SIZE iconSize = {};
    POINT iconsCoord = {};
};

struct SkinBorderPieces
{
    int width = 0;
    int height = 0;
    RECT left = {};
    RECT right = {};
    RECT topLeft = {};
    RECT topRight = {};
    RECT bottom = {};
    RECT bottomLeft = {};
    RECT bottomRight = {};
};

struct SkinStatusBarPieces
{
    int height = 0;
    RECT left = {};
    RECT sectionLeft = {};
    RECT sectionFill = {};
    RECT sectionRight = {};
    RECT fill = {};
    RECT rightWithGrip = {};
    RECT right = {};
    RECT contentInsets = {}; // left, top, right, bottom
    SIZE grip = {};          // grip piece's width - 1 and height - 1
};

// Index of the two wide buttons of the small bar (ids 22 and 23).
enum SkinWideButton
{
    SkinWideFontSize = 0,
    SkinWideFontName = 1
};

struct SkinToolbarPieces
{
    int height = 0;
    int leftWidth = 0;
    int leftArrowWidth = 0;
    int fillWidth = 0;
    int separatorWidth = 0;
    int rightArrowWidth = 0;
    int rightWidth = 0;
    RECT left = {};
    RECT leftArrows[4] = {}; // states normal, hot, pressed, disabled
    RECT fill = {};
    RECT separator = {};
    RECT rightArrows[4] = {};
    RECT right = {};
    SIZE buttonSize = {};
    POINT buttonsCoord = {};
    int buttonsTop = 0;
    int buttonCount = 0; // images in the strip, ids 1..buttonCount
    POINT colorOffset = {};
    SIZE colorSize = {};
    // Small bar only.
    int wideLeft[2] = {};
    int wideCentre[2] = {};
    int wideRight[2] = {};
    int wideFinal[2] = {};
};

// Parts of a scroll bar, top to bottom (left to right when horizontal).
enum SkinScrollPart
{
    SkinScrollUp = 0,
    SkinScrollFill = 1,
    SkinScrollThumbTop = 2,
    SkinScrollThumbFill = 3,
    SkinScrollThumbMiddle = 4,
    SkinScrollThumbBottom = 5,
    SkinScrollDown = 6,
    SkinScrollPartCount = 7
};

struct SkinScrollPieces
{
    int width = 0;
    int lengths[SkinScrollPartCount] = {};
    RECT vertical[4][SkinScrollPartCount] = {};   // by state
    RECT horizontal[4][SkinScrollPartCount] = {}; // by state
};

struct SkinButtonPieces
{
    int height = 0;
    int leftWidth = 0;
    int fillWidth = 0;
    int rightWidth = 0;
    int dropDownRightWidth = 0;
    RECT pieces[4][4] = {}; // state normal, highlighted, pressed, disabled; left, fill, right, drop-down right
    int imageTop = 0;
    SIZE imageSize = {};
    POINT images[4] = {}; // normal, highlighted, pressed, disabled
};

struct SkinMenuPieces
{
    int barHeight = 0;
    RECT barNormal[3] = {};      // left, fill, right
    RECT barHighlighted[3] = {}; // left, fill, right
    SIZE iconSize = {};
    int selectionDistance = 0;
    POINT icons = {};
    POINT iconsHighlighted = {};
    POINT iconsDisabled = {};
};

struct SkinInnerBorderPieces
{
    int width = 0;
    int height = 0;
    // [0] normal, [1] focused.
    RECT topLeft[2] = {};
    RECT topRight[2] = {};
    RECT bottomLeft[2] = {};
    RECT bottomRight[2] = {};
    RECT top[2] = {};
    RECT left[2] = {};
    RECT bottom[2] = {};
    RECT right[2] = {};
};

struct SkinGridHeaderPieces
{
    int height = 0;
    // [0] normal, [1] focused.
    RECT left[2] = {};
    RECT fill[2] = {};
    RECT separator[2] = {};
    RECT ascending[2] = {};
    RECT descending[2] = {};
    RECT right[2] = {};
};

struct SkinSplitterPieces
{
    int width = 0;
    int lengths[5] = {};
    RECT vertical[3][5] = {};   // by state: top, upper fill, centre, lower fill, bottom
    RECT horizontal[3][5] = {}; // by state
};

struct SkinProgressPieces
{
    int backgroundHeight = 0;
    RECT background[3] = {};
    int progressHeight = 0;
    RECT progress[3] = {};
    RECT offset = {}; // insets of the progress inside the background
};

// Every piece of the skin image, grouped per element.
struct SkinPieces
{
    SkinTitlePieces title;
    SkinBorderPieces border;
    SkinStatusBarPieces statusBar;
    SkinToolbarPieces bigBar;
    SkinToolbarPieces smallBar;
    SkinScrollPieces scroll;
    SkinButtonPieces button;
    SkinMenuPieces menu;
    POINT checkGlyphs = {};
    SIZE checkGlyphSize = {};
    SkinInnerBorderPieces innerBorder;
    SkinGridHeaderPieces header;
    SkinElementMetrics selection;
    SkinElementMetrics selectionNotFocused;
    SkinElementMetrics selectionMulti;
    RECT separatorHorizontal[3] = {}; // left, fill, right
    RECT separatorVertical[3] = {};   // top, fill, bottom
    POINT treeIcons = {};
    SIZE treeIconSize = {};
    SkinSplitterPieces splitter;
    SkinElementMetrics hint;
    RECT hintTextInsets = {};
    SkinProgressPieces progress;
    RECT attachmentIcon = {};
    RECT attachmentCaptionInsets = {};
    int tableGlassPercent = 0;
};
