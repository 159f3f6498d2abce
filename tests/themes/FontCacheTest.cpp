/*
 * Checks the ordering that CompareLogFont defines over LOGFONTW. Both tests start from the same
 * base font and change single fields, so a wrong result points to one field.
 */
#include "Shared/themes/FontCache.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>

namespace
{
// Fields not set here are zero, which lets the cases below raise them with any positive value.
LOGFONTW MakeFont()
{
    LOGFONTW font = {};
    font.lfHeight = -12;
    font.lfWeight = FW_NORMAL;
    std::wcscpy(font.lfFaceName, L"Tahoma");
    return font;
}

TEST(FontCacheTest, CompareLogFontOrdersFieldByFieldAndIgnoresQuality)
{
    struct Case
    {
        const char* pszName;
        std::function<void(LOGFONTW&)> raise; // makes the second font greater
    };
    // Each entry raises one field only, such as height from -12 to -11. "Tahoma Bold" is greater
    // because the shorter name ends first. 0xFF21 would be negative as a signed 16 bit value and
    // sort below 'T', so characters must compare unsigned.
    const Case cases[] = {
        {"height", [](LOGFONTW& f) { f.lfHeight = -11; }},
        {"face name", [](LOGFONTW& f) { std::wcscpy(f.lfFaceName, L"Tahomb"); }},
        {"longer face name", [](LOGFONTW& f) { std::wcscpy(f.lfFaceName, L"Tahoma Bold"); }},
        {"face name unsigned", [](LOGFONTW& f) { f.lfFaceName[0] = static_cast<wchar_t>(0xFF21); }},
        {"weight", [](LOGFONTW& f) { f.lfWeight = FW_BOLD; }},
        {"underline", [](LOGFONTW& f) { f.lfUnderline = 1; }},
        {"italic", [](LOGFONTW& f) { f.lfItalic = 1; }},
        {"escapement", [](LOGFONTW& f) { f.lfEscapement = 900; }},
        {"orientation", [](LOGFONTW& f) { f.lfOrientation = 900; }},
        {"strike-out", [](LOGFONTW& f) { f.lfStrikeOut = 1; }},
        {"charset", [](LOGFONTW& f) { f.lfCharSet = 0xEE; }},
        {"output precision", [](LOGFONTW& f) { f.lfOutPrecision = 3; }},
        {"clip precision", [](LOGFONTW& f) { f.lfClipPrecision = 2; }},
        {"pitch and family", [](LOGFONTW& f) { f.lfPitchAndFamily = 0x22; }},
        {"width", [](LOGFONTW& f) { f.lfWidth = 7; }},
    };
    for (const Case& c : cases)
    {
        const LOGFONTW low = MakeFont();
        LOGFONTW high = MakeFont();
        c.raise(high);
        // Both directions are checked, and for exactly -1 and 1, not just for the sign.
        EXPECT_EQ(-1, CompareLogFont(low, high)) << c.pszName;
        EXPECT_EQ(1, CompareLogFont(high, low)) << c.pszName;
    }

    LOGFONTW same = MakeFont();
    same.lfQuality = CLEARTYPE_QUALITY;
    EXPECT_EQ(0, CompareLogFont(MakeFont(), same));
    // Characters after the terminator do not count.
    same.lfFaceName[10] = L'x';
    // "Tahoma" ends at index 6, so index 10 lies in the unused rest of the array.
    EXPECT_EQ(0, CompareLogFont(MakeFont(), same));
}

TEST(FontCacheTest, CompareLogFontStopsAtTheFirstDifference)
{
    // Height -20 against -12 puts a first, while weight 100 against 400 would put b first. The
    // height must decide.
    LOGFONTW a = MakeFont();
    LOGFONTW b = MakeFont();
    a.lfHeight = -20; // a is lower by height...
    b.lfWeight = 100; // ...though b is lower by weight, which comes later
    EXPECT_EQ(-1, CompareLogFont(a, b));
}
} // namespace
