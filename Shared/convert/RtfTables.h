#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct RtfFontEntry
{
    int number;
    LOGFONTW font;
};

struct RtfColorEntry
{
    int index; // 0-based, in table order
    COLORREF colour;
};

// The colour table of one RTF text. Without an explicit first entry, index 0
// stands for the automatic colour.
struct RtfColorTable
{
    std::vector<RtfColorEntry> entries;
    bool firstEntryExplicit = false;
};

// The font table of the RTF text; empty when it has none.
void ReadRtfFontTable(const std::string& text, std::vector<RtfFontEntry>& fonts);
void ReadRtfColorTable(const std::string& text, RtfColorTable& table);
// False when the index is not in the table; *pColor may be 0xFEFFFF (not set).
bool LookupRtfColor(const RtfColorTable& table, int nIndex, COLORREF* pColor);
const RtfFontEntry* FindRtfFont(const std::vector<RtfFontEntry>& fonts, int nNumber);
