/*
 * Checks the CSS helpers from the bottom up: colour names and values, finding declarations and
 * rules in a style text, lengths and font sizes, and then ApplyCssToFormat, which writes into a
 * formatting block and a paragraph. Tables of cases attach the input text to a failure, so the row
 * can be found. Font lists are filled by hand, which keeps results independent of the fonts
 * installed on the machine; expectations that depend on the screen are computed from its DPI for
 * the same reason.
 */
#include "Shared/convert/CssColorNames.h"
#include "Shared/convert/CssValues.h"
#include "Shared/convert/HtmlParagraph.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/themes/InstalledFontList.h"
#include "Shared/themes/ScreenMetrics.h"

#include <gtest/gtest.h>

namespace
{
void AddFont(CInstalledFontList& fonts, const wchar_t* pszName)
{
    ENUMLOGFONTW font = {};
    wcsncpy(font.elfLogFont.lfFaceName, pszName, LF_FACESIZE - 1);
    wcsncpy(font.elfFullName, pszName, LF_FULLFACESIZE - 1);
    fonts.m_fonts.Add(font);
}

LOGFONTW FontWithFace(const wchar_t* pszFace)
{
    LOGFONTW font = {};
    font.lfHeight = -12;
    font.lfWeight = FW_NORMAL;
    wcsncpy(font.lfFaceName, pszFace, LF_FACESIZE - 1);
    return font;
}

// The format entry a style text gives on top of a 12-point normal font.
CRichTextFormattingBlock Apply(const wchar_t* pszStyle, int nWeight = FW_NORMAL, BYTE bUnderline = FALSE)
{
    CRichTextFormattingBlock format;
    // "Base" is in none of the font lists below, so a face still named so means that nothing
    // replaced it.
    LOGFONTW font = FontWithFace(L"Base");
    font.lfWeight = nWeight;
    font.lfUnderline = bUnderline;
    format.SetFont(&font);
    CHtmlParagraph paragraph;
    CInstalledFontList fonts;
    ApplyCssToFormat(L"span", CString(pszStyle), format, paragraph, fonts);
    return format;
}
} // namespace

TEST(CssColors, NameTableFromRgbTxt)
{
    EXPECT_EQ(657, g_cssColorNameCount);
    struct Case
    {
        const wchar_t* name;
        COLORREF color;
    };
    // Case is ignored, and both spellings of grey are found. Plain "green" is (0, 128, 0), while
    // the numbered "green1" is full green.
    const Case cases[] = {{L"GhostWhite", RGB(248, 248, 255)}, {L"darkslategray", RGB(47, 79, 79)},
                          {L"DARKSLATEGREY", RGB(47, 79, 79)},  {L"gray0", RGB(0, 0, 0)},
                          {L"grey100", RGB(255, 255, 255)},     {L"gray50", RGB(127, 127, 127)},
                          {L"green", RGB(0, 128, 0)},           {L"green1", RGB(0, 255, 0)},
                          {L"red", RGB(255, 0, 0)},             {L"navy", RGB(0, 0, 128)}};
    for (const Case& c : cases)
    {
        COLORREF color = 0;
        EXPECT_TRUE(LookupCssColorName(c.name, &color)) << c.name;
        EXPECT_EQ(c.color, color) << c.name;
    }
    // Several common CSS names are absent from this table, and a name with a blank isn't matched
    // here, though ParseCssColor accepts "Ghost White".
    const wchar_t* const missing[] = {L"teal", L"olive", L"lime", L"aqua", L"fuchsia", L"silver", L"crimson",
                                      L"indigo", L"DebianRed", L"ghost white"};
    for (const wchar_t* pszName : missing)
    {
        COLORREF color = 0;
        EXPECT_FALSE(LookupCssColorName(pszName, &color)) << pszName;
    }
}

TEST(CssColors, ParseCssColor)
{
    struct Case
    {
        const wchar_t* text;
        COLORREF color;
    };
    // Components wrap to a byte: 300 becomes 300 - 256 = 44. Alpha blends over white, so black at
    // 0.5 gives 255 * 0.5 = 127.5, cut to 127; an alpha of 7 counts as opaque. A percent sign is
    // dropped without scaling, so 100% is 100. Text without a readable colour yields DefaultColor.
    const Case cases[] = {
        {L"#F00", RGB(255, 0, 0)},
        {L"#F00 !important", RGB(255, 0, 0)},
        {L"#1a2B3c", RGB(0x1A, 0x2B, 0x3C)},
        {L"1px solid #00ff00", RGB(0, 255, 0)},
        {L"rgb(0, 128, 255)", RGB(0, 128, 255)},
        {L"RGB(300,1,2)", RGB(44, 1, 2)},
        {L"rgba(0, 0, 0, 0.5)", RGB(127, 127, 127)},
        {L"rgba(0,0,0,0)", RGB(255, 255, 255)},
        {L"rgba(10,20,30,7)", RGB(10, 20, 30)},
        {L"rgb(100%,0,0)", RGB(100, 0, 0)},
        {L"rgb(1,2)", DefaultColor},
        {L"Ghost White", RGB(248, 248, 255)},
        {L"teal", DefaultColor},
        {L"", DefaultColor},
        {L"#", DefaultColor},
        {L"#zz", DefaultColor},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.color, ParseCssColor(CString(c.text))) << c.text;
    }
    // The top's "none" yields NoBorderColor, and the left side has a colour of its own. For the
    // right side "border:" is found but holds no colour, so DefaultColor results. The last call
    // shows that "none" gives DefaultColor when the final argument is false.
    const CString strStyle = L"border: 1px solid; border-top: none; border-left-color: #0000ff";
    EXPECT_EQ(NoBorderColor, GetCssColor(strStyle, L"border-top-color:", L"border-top:", nullptr, nullptr, true));
    EXPECT_EQ(RGB(0, 0, 255),
              GetCssColor(strStyle, L"border-left-color:", L"border-left:", L"border-style:", L"border:", true));
    EXPECT_EQ(DefaultColor, GetCssColor(strStyle, L"border-right-color:", L"border:", nullptr, nullptr, true));
    EXPECT_EQ(DefaultColor, GetCssColor(strStyle, L"border-top:", nullptr, nullptr, nullptr, false));
}

TEST(CssDeclarations, GetCssProperty)
{
    struct Case
    {
        const wchar_t* style;
        const wchar_t* property;
        const wchar_t* value;
    };
    // Names match without regard to case, but the colon must follow directly: "COLOR :x" is passed
    // over. A pair of quotes is stripped unless nothing is between them, and cutting at
    // "!important" leaves the blank before it in the value.
    const Case cases[] = {
        {L"background-color: red; color: blue", L"color:", L"blue"}, // not inside another name
        {L"color:red;color:blue", L"color:", L"red"},                 // the first wins
        {L"COLOR :x; Color:  'Arial' ;", L"color:", L"Arial"},
        {L"font-family:\"a\"", L"font-family:", L"a"},
        {L"font-family:\"\"", L"font-family:", L"\"\""},
        {L"color: #f00 !important", L"color:", L"#f00 "},
        {L"\tcolor:x", L"color:", L"x"},
        {L"", L"color:", L""},
        {L"x-color:red", L"color:", L""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CString(c.value), GetCssProperty(CString(c.style), c.property)) << c.style;
    }
}

TEST(CssDeclarations, FindCssRule)
{
    // A class that isn't found doesn't fall back to the tag: "missing" gives nothing even though
    // the sheet has a rule for p. The tag's rule is read when the class is empty. A rule without
    // its closing brace gives nothing either.
    const CString strSheet = L"\r\n.note {color:red}\np{font-weight:bold}\r\n td.x{a:b}\n.a {c:d}\n.b {e:f}\n";
    EXPECT_EQ(CString(L"color:red"), FindCssRule(strSheet, L"note", L"p"));
    EXPECT_EQ(CString(L"font-weight:bold"), FindCssRule(strSheet, L"", L"p"));
    EXPECT_EQ(CString(), FindCssRule(strSheet, L"", L"td"));        // not at a line start
    EXPECT_EQ(CString(), FindCssRule(strSheet, L"a b", L"span"));   // two classes read as one
    EXPECT_EQ(CString(), FindCssRule(strSheet, L"missing", L"p"));
    EXPECT_EQ(CString(), FindCssRule(CString(L"\n.x {broken"), L"x", L"p"));
}

TEST(CssValues, Lengths)
{
    const double dpi = GetScreenDpiX();
    struct Case
    {
        const wchar_t* text;
        double value;
        bool percent;
    };
    // At 96 DPI, 12pt is 96 * 12 / 72 = 16 pixels. An em is taken as 12 points, and a bare number
    // as pixels.
    const Case cases[] = {{L"12px", 12, false},        {L"12pt", dpi * 12 / 72, false}, {L"1in", dpi, false},
                          {L"2.54cm", 2.54 * 0.393700787 * dpi, false}, {L"1em", 12 * dpi / 72, false},
                          {L"50%", 50, true},          {L"300", 300, false},           {L"-5px", -5, false}};
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected flag, so the check fails if the function doesn't
        // write it.
        bool bPercent = !c.percent;
        EXPECT_NEAR(c.value, ParseCssLength(CString(c.text), &bPercent), 1e-6) << c.text;
        EXPECT_EQ(c.percent, bPercent) << c.text;
    }
    bool bPercent = true;
    EXPECT_EQ(0.0, ParseCssLength(CString(L"auto"), &bPercent));
    EXPECT_TRUE(bPercent); // untouched without a number
}

TEST(CssValues, FontSizes)
{
    const int dpiY = GetScreenDpiY();
    struct Case
    {
        const wchar_t* text;
        int current;
        int height;
    };
    // Heights are negative points. Em and percent scale 12 points, not the current size: 1.5em
    // with -20 gives -18. Signed numbers step from the current size. Text without a usable size
    // keeps the current height, as do 0 and 100000pt, whereas 5000pt is clamped to -300. Pixels
    // are cut to whole points: at 96 DPI, 13px is 936 / 96 = 9.75, so -9.
    const Case cases[] = {{L"10pt", -12, -10},   {L"1.5em", -20, -18}, {L"150%", -20, -18},
                          {L"x-large", -12, -24}, {L"xx-small", -12, -8}, {L"smaller", -14, -14},
                          {L"large", -12, -18},  {L"medium", -30, -12}, {L"3", -12, -10},
                          {L"7", -12, -36},      {L"8", -12, -192},    {L"+1", -12, -16},
                          {L"-1", -12, -8},      {L"-", -15, -15},     {L"inherit", -15, -15},
                          {L"1pc", -12, -12},    {L"1in", -12, -72},   {L"2ex", -12, -12},
                          {L"0", -12, -12},      {L"100000pt", -12, -12}, {L"", -14, -14},
                          {L"13px", -12, -(13 * 72 / dpiY)},
                          // Sizes beyond the largest font of a document are clamped to it.
                          {L"301pt", -12, -300}, {L"5000pt", -12, -300}, {L"400", -12, -300},
                          {L"+9", -250, -300},   {L"300pt", -12, -300}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.height, ParseCssFontSize(CString(c.text), c.current)) << c.text;
    }
}

TEST(CssValues, ApplyCssToFormat)
{
    EXPECT_EQ(700, Apply(L"font-weight:bold").GetFont()->lfWeight);
    // Bolder and lighter move by 100, and 900 can't get bolder; 950 is refused and the old weight
    // stays.
    EXPECT_EQ(900, Apply(L"font-weight:bolder", 900).GetFont()->lfWeight);
    EXPECT_EQ(500, Apply(L"font-weight:bolder", 400).GetFont()->lfWeight);
    EXPECT_EQ(300, Apply(L"font-weight:lighter", 400).GetFont()->lfWeight);
    EXPECT_EQ(400, Apply(L"font-weight:950", 400).GetFont()->lfWeight);
    EXPECT_EQ(600, Apply(L"font-weight:600").GetFont()->lfWeight);
    EXPECT_EQ(400, Apply(L"font-weight:normal", 700).GetFont()->lfWeight);
    EXPECT_TRUE(Apply(L"font-style:oblique").GetFont()->lfItalic);
    // An underline already set survives "none"; the declaration doesn't clear it.
    EXPECT_TRUE(Apply(L"text-decoration:none", FW_NORMAL, TRUE).GetFont()->lfUnderline);
    EXPECT_TRUE(Apply(L"text-decoration:line-through").GetFont()->lfStrikeOut);
    EXPECT_EQ(-24, Apply(L"font-size:x-large").GetFont()->lfHeight);

    const CRichTextFormattingBlock colored = Apply(L"color:#00f; background:white");
    ASSERT_NE(nullptr, colored.GetTextColor());
    EXPECT_EQ(RGB(0, 0, 255), *colored.GetTextColor());
    EXPECT_EQ(nullptr, colored.GetBackColor(false)); // white sets no background
    const CRichTextFormattingBlock back = Apply(L"background-color:red");
    ASSERT_NE(nullptr, back.GetBackColor(false));
    EXPECT_EQ(RGB(255, 0, 0), *back.GetBackColor(false));
    ASSERT_NE(nullptr, back.GetImportTag());
    EXPECT_EQ(CString(L"span|background-color:red"), *back.GetImportTag());
}

TEST(CssValues, TextAlignOnlyOnAnEmptyParagraph)
{
    CInstalledFontList fonts;
    CRichTextFormattingBlock format;
    CHtmlParagraph paragraph;
    paragraph.SetAlignment(0);
    ApplyCssToFormat(L"p", L"text-align: center", format, paragraph, fonts);
    EXPECT_EQ(1, paragraph.GetAlignment());
    // The alignment is 1 at this point, so the 0 shows that justify was written and not ignored.
    ApplyCssToFormat(L"p", L"text-align: justify", format, paragraph, fonts);
    EXPECT_EQ(0, paragraph.GetAlignment());
    // With a run in the paragraph, the "right" that follows must leave the alignment at 0.
    paragraph.AppendRun(L"x", 1, format, CString(), 1);
    ApplyCssToFormat(L"p", L"text-align: right", format, paragraph, fonts);
    EXPECT_EQ(0, paragraph.GetAlignment());
}

TEST(CssValues, FontFamilies)
{
    CInstalledFontList onlyArial;
    AddFont(onlyArial, L"Arial");
    CInstalledFontList some;
    AddFont(some, L"Arial");
    AddFont(some, L"Verdana");
    AddFont(some, L"Courier New");
    AddFont(some, L"Times New Roman");
    struct Case
    {
        const CInstalledFontList* fonts;
        const wchar_t* family;
        const wchar_t* face;
    };
    // A family name can stand for a group with substitutes: Helvetica gives Verdana where that is
    // installed, and Arial where Arial is the one font there. Blank entries are passed over, and
    // with no match the face stays "Base".
    const Case cases[] = {
        {&onlyArial, L"Segoe UI, \"Arial\"", L"Base"}, // Arial skipped, no group matches
        {&onlyArial, L"Helvetica", L"Arial"},          // the group's list ends with Arial
        {&some, L"Helvetica", L"Verdana"},
        {&some, L"'Times New Roman', serif", L"Times New Roman"},
        {&some, L"Menlo, monospace", L"Courier New"},
        {&some, L"Georgia", L"Arial"},
        {&some, L"Nothing Known", L"Base"},
        {&some, L" , ,Verdana", L"Verdana"},
    };
    for (const Case& c : cases)
    {
        LOGFONTW font = FontWithFace(L"Base");
        ApplyCssFontFamily(CString(c.family), font, *c.fonts);
        EXPECT_STREQ(c.face, font.lfFaceName) << c.family;
    }
}
