/*
 * Reads the font and colour tables out of an RTF text and answers lookups in them. CutTableText
 * copies a table from its keyword to the end of its group, and the readers then walk that copy
 * with the scanning helpers, taking one entry at a time. Font entries start from the default font
 * and are overwritten with what the entry states. Colour entries depend on firstEntryExplicit,
 * which ReadRtfColorTable sets and LookupRtfColor needs to shift indexes, so both must work on the
 * same table object.
 */
#include "RtfTables.h"

#include "Shared/convert/RtfScan.h"
#include "Shared/document/RichTextFormattingBlock.h"

#include <cstring>

namespace
{
// The end of the table that starts at the keyword: its group's closing brace.
std::string CutTableText(const std::string& text, const char* pszKeyword)
{
    // The search begins at 1 because an opening brace stands before the keyword.
    const size_t nFound = text.find(pszKeyword, 1);
    if (nFound == std::string::npos)
    {
        return std::string();
    }
    // The keyword lies directly in its group, so it can serve as content start. The closing brace
    // is left out of the copy; an unclosed group runs to the end of the text.
    const int nEnd = FindRtfGroupEnd(text, static_cast<int>(nFound));
    return text.substr(nFound, nEnd - nFound);
}

size_t FindEntryEnd(const std::string& table, size_t nStart)
{
    // The order of the characters is a priority, not a race for the nearest one. In "\f0{\*\panose
    // 02}Arial;" the semicolon wins over the earlier brace, which would cut off the face name.
    for (char ch : {';', '}', '\r', '\n'})
    {
        const size_t nFound = table.find(ch, nStart);
        if (nFound != std::string::npos)
        {
            return nFound;
        }
    }
    return table.size();
}

BYTE ReadFamily(const std::string& entry)
{
    static const struct
    {
        const char* pszKeyword;
        BYTE nFamily;
    } families[] = {{"\\froman", FF_ROMAN}, {"\\fswiss", FF_SWISS}, {"\\fmodern", FF_MODERN},
                    {"\\fscript", FF_SCRIPT}, {"\\fdecor", FF_DECORATIVE}};
    for (const auto& family : families)
    {
        const size_t nFound = entry.find(family.pszKeyword);
        // An entry begins with its own "\f" number, so a family word cannot stand at index 0.
        if (nFound != std::string::npos && nFound > 0)
        {
            return family.nFamily;
        }
    }
    return 0;
}

// Drops the first nested group (such as "{\*\panose ...}") from a face name.
void RemoveNestedGroup(std::string& name)
{
    const size_t nOpen = name.find('{');
    if (nOpen == std::string::npos)
    {
        return;
    }
    // Without a closing brace the group's extent is unknown; the text up to and including the next
    // blank is dropped, or the rest if there is none.
    if (name.find('}', nOpen) == std::string::npos)
    {
        const size_t nBlank = name.find(' ', nOpen);
        name.erase(nOpen, nBlank == std::string::npos ? std::string::npos : nBlank - nOpen + 1);
        return;
    }
    // FindRtfGroupEnd expects the first position inside the group, hence the + 1.
    const int nClose = FindRtfGroupEnd(name, static_cast<int>(nOpen) + 1);
    name.erase(nOpen, nClose - nOpen + 1);
}

// Leading control words (such as "\fswiss ") are not part of the name.
void SkipLeadingControlWords(std::string& name)
{
    // Each pass erases at least one character, so the loop ends. "\fswiss Arial" loses 8
    // characters and leaves "Arial". If the word runs to the end of the name, the token length is
    // 1 and just the backslash goes: "\Arial" becomes "Arial".
    while (!name.empty() && (name[0] == ' ' || name[0] == '\\'))
    {
        const int nLength = name[0] == ' ' ? 1 : GetRtfTokenLength(name, 0);
        name.erase(0, nLength < 1 ? 1 : nLength);
    }
}

std::string Trimmed(const std::string& text)
{
    const size_t nFirst = text.find_first_not_of(" \t\r\n");
    if (nFirst == std::string::npos)
    {
        return std::string();
    }
    return text.substr(nFirst, text.find_last_not_of(" \t\r\n") - nFirst + 1);
}

// The face name: the rest of the entry behind the first marker found.
std::string ReadFaceName(const std::string& entry, size_t nFrom)
{
    // These markers end in a blank, so the name follows at once. They are tried before the
    // numbered ones.
    static const char* const blankMarkers[] = {"\\fttruetype ", "\\ftnil ", "\\fnil "};
    std::string name;
    bool bFound = false;
    for (const char* pszMarker : blankMarkers)
    {
        const size_t nFound = entry.find(pszMarker, nFrom);
        if (nFound != std::string::npos)
        {
            name = entry.substr(nFound + std::strlen(pszMarker));
            bFound = true;
            break;
        }
    }
    // The order decides where the name starts. In "\fcharset0\fprq2 Arial" the pitch word is tried
    // first and leaves " Arial"; starting behind the charset would leave the pitch word in front
    // of the name.
    for (const char* pszMarker : {"\\fprq", "\\fcharset", "\\f"})
    {
        if (bFound)
        {
            break;
        }
        const int nFound = FindRtfControlWord(entry, static_cast<int>(nFrom), (std::string(pszMarker) + "#").c_str());
        int nValue = 0;
        int nEnd = 0;
        // The search returns where the keyword begins, so the number is read again to learn where
        // it ends.
        if (nFound >= 0 && ReadRtfNumber(entry, nFound + static_cast<int>(std::strlen(pszMarker)), nValue, &nEnd))
        {
            name = entry.substr(nEnd);
            bFound = true;
        }
    }
    // Each pass removes one nested group; the count bounds the work on names with many braces.
    for (int i = 0; i < 3 && name.find('{') != std::string::npos; ++i)
    {
        RemoveNestedGroup(name);
    }
    SkipLeadingControlWords(name);
    return Trimmed(name);
}

void ReadFontEntry(const std::string& entry, RtfFontEntry& font)
{
    // Fields the entry does not mention keep the default font's values; the pitch and family byte
    // is replaced even when no family is named.
    font.font = *GetDefaultFont();
    font.font.lfPitchAndFamily = ReadFamily(entry);
    int nCharset = 0;
    int nFrom = FindRtfControlWord(entry, 0, "\\fcharset#", nullptr, &nCharset);
    if (nFrom >= 0)
    {
        font.font.lfCharSet = static_cast<BYTE>(nCharset);
    }
    // Pitch and face name are searched from the charset word on, or from the start of the entry
    // without one.
    nFrom = nFrom < 0 ? 0 : nFrom;
    int nPitch = 0;
    if (FindRtfControlWord(entry, nFrom, "\\fprq#", nullptr, &nPitch) >= 0)
    {
        font.font.lfPitchAndFamily |= static_cast<BYTE>(nPitch);
    }
    const std::string name = ReadFaceName(entry, nFrom);
    // 31 characters plus the terminator fill LF_FACESIZE. A longer, empty or unconvertible name
    // leaves the default face.
    if (!name.empty() && name.size() <= 31)
    {
        // The zeroed buffer supplies the terminator, as MultiByteToWideChar writes none for an
        // explicit length, and copying it whole clears the rest of the default name.
        WCHAR szFace[LF_FACESIZE] = {};
        if (MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), szFace, LF_FACESIZE - 1) > 0)
        {
            std::memcpy(font.font.lfFaceName, szFace, sizeof(szFace));
        }
    }
}
} // namespace

void ReadRtfFontTable(const std::string& text, std::vector<RtfFontEntry>& fonts)
{
    fonts.clear();
    const std::string table = CutTableText(text, "\\fonttbl");
    // Starts behind the backslash of "\fonttbl" itself.
    int nPos = 1;
    while (!table.empty())
    {
        int nNumber = 0;
        const int nFound = FindRtfControlWord(table, nPos, "\\f#", nullptr, &nNumber);
        if (nFound < 0)
        {
            break;
        }
        // A negative font number is stepped over without making an entry.
        if (nNumber < 0)
        {
            nPos = nFound + 2;
            continue;
        }
        const size_t nEnd = FindEntryEnd(table, nFound + 2);
        RtfFontEntry entry = {nNumber, {}};
        ReadFontEntry(table.substr(nFound, nEnd - nFound), entry);
        fonts.push_back(entry);
        nPos = static_cast<int>(nEnd);
    }
}

void ReadRtfColorTable(const std::string& text, RtfColorTable& table)
{
    table.entries.clear();
    const std::string colors = CutTableText(text, "\\colortbl");
    if (colors.empty())
    {
        table.firstEntryExplicit = false;
        return;
    }
    const size_t nBackslash = colors.find('\\', 1);
    const size_t nSemicolon = colors.find(';', 1);
    // Index 1 skips the backslash of "\colortbl" itself. In "\colortbl;\red0" the semicolon at 9
    // precedes the backslash at 10, so the first entry is the automatic colour; in
    // "\colortbl\red0" it is explicit.
    table.firstEntryExplicit = nBackslash == std::string::npos || nBackslash < nSemicolon;
    int nPos = 0;
    for (;;)
    {
        int nRed = 0;
        int nGreen = 0;
        int nBlue = 0;
        // The three components must come in this order, as each search starts at the previous hit.
        // A missing one ends the table.
        nPos = FindRtfControlWord(colors, nPos, "\\red#", nullptr, &nRed);
        if (nPos >= 0)
        {
            nPos = FindRtfControlWord(colors, nPos, "\\green#", nullptr, &nGreen);
        }
        if (nPos >= 0)
        {
            nPos = FindRtfControlWord(colors, nPos, "\\blue#", nullptr, &nBlue);
        }
        if (nPos < 0)
        {
            break;
        }
        // Components keep their low 8 bits, so 256 becomes 0.
        COLORREF cr = RGB(nRed & 0xFF, nGreen & 0xFF, nBlue & 0xFF);
        // That value means "not set" in documents; white is closest.
        cr = cr == DefaultColor ? RGB(255, 255, 255) : cr;
        table.entries.push_back({static_cast<int>(table.entries.size()), cr});
        // Moves off the "\blue" just used, ready for the next "\red".
        ++nPos;
    }
}

// With an automatic first entry, index 0 yields DefaultColor and index 1 yields entries[0]; with
// an explicit one, index 0 yields entries[0]. On failure *pColor is left unchanged.
bool LookupRtfColor(const RtfColorTable& table, int nIndex, COLORREF* pColor)
{
    if (!table.firstEntryExplicit)
    {
        if (nIndex <= 0)
        {
            *pColor = DefaultColor;
            return true;
        }
        --nIndex;
    }
    else if (nIndex < 0)
    {
        *pColor = DefaultColor;
        return true;
    }
    if (nIndex >= static_cast<int>(table.entries.size()))
    {
        return false;
    }
    *pColor = table.entries[nIndex].colour;
    return true;
}

// The first entry with the number wins over later duplicates. The pointer leads into the vector
// and is valid until that is changed.
const RtfFontEntry* FindRtfFont(const std::vector<RtfFontEntry>& fonts, int nNumber)
{
    for (const RtfFontEntry& entry : fonts)
    {
        if (entry.number == nNumber)
        {
            return &entry;
        }
    }
    return nullptr;
}
