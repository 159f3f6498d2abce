#include "ConvertTestSupport.h"

#include "Shared/convert/RtfCodePages.h"
#include "Shared/convert/RtfReader.h"
#include "Shared/convert/RtfScan.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"
#include "Shared/images/DibImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using converttest::LinesText;

namespace
{
// The length is passed explicitly, so NUL bytes in binary picture data do not end the input.
// bFromFile affects how a blank between two "\'xx" escapes is treated.
bool Import(CRichTextDocument& document, const std::string& rtf, bool bFromFile = true)
{
    return ImportRtf(document, rtf.data(), rtf.size(), bFromFile);
}

std::wstring ImportedLines(const std::string& rtf, bool bFromFile = true)
{
    CRichTextDocument document;
    EXPECT_TRUE(Import(document, rtf, bFromFile)) << rtf;
    return LinesText(document);
}

// Asks GetFormatAt for the font alone; null is passed for the outputs that are not wanted.
const LOGFONTW* FontAt(const CRichTextDocument& document, int nLine, int nChar)
{
    const LOGFONTW* pFont = nullptr;
    document.GetLine(nLine)->GetFormatAt(nChar, nullptr, nullptr, nullptr, &pFont, nullptr, nullptr);
    return pFont;
}

COLORREF TextColorAt(const CRichTextDocument& document, int nLine, int nChar)
{
    COLORREF cr = 0;
    document.GetLine(nLine)->GetFormatAt(nChar, &cr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return cr;
}
} // namespace

TEST(RtfReader, TextOfControlWordsAndEscapes)
{
    struct Case
    {
        const char* pszRtf;
        const wchar_t* pszLines;
        bool bFromFile;
    };
    const Case cases[] = {
        {"{\\rtf1 abc}", L"abc", true},
        {"{\\rtf1}", L"", true},
        {"{\\rtf1 a\\par b}", L"a|b", true},
        {"{\\rtf1 a\\line b\\par}", L"a|b", true},
        {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0 \\'c0\\'c1}", L"\x0410\x0411", true},
        {"{\\rtf1 \\'e4}", L"\x00E4", true},
        {"{\\rtf1\\ansicpg1251 \\'c0}", L"\x0410", true},
        {"{\\rtf1 x\\lang1049 \\'c0}", L"x\x0410", true},
        {"{\\rtf1 \\u1234?}", L"\x04D2", true},
        {"{\\rtf1\\uc2 \\u1234\\'80\\'81x}", L"\x04D2x", true},
        {"{\\rtf1 \\u-4064 ab}", L"\xF020" L"b", true},
        {"{\\rtf1{\\uc2\\u228\\'E8a}\\u945a}", L"\x00E4\x03B1", true},
        {"{\\rtf1\\uc0 \\u8364 x}", L"\x20ACx", true},
        {"{\\rtf1 \\'e4 \\'f6 x}", L"\x00E4\x00F6 x", false},
        {"{\\rtf1 \\'e4 \\'f6 x}", L"\x00E4 \x00F6 x", true},
        {"{\\rtf1 \\'e4\\'f6 \\'fc}", L"\x00E4\x00F6 \x00FC", false},
        {"{\\rtf1 caf\xE9}", L"caf\x00E9", true},
        {"{\\rtf1 a\\tab b\\{c\\}\\\\}", L"a\tb{c}\\", true},
        {"{\\rtf1 \\lquote x\\rquote \\ldblquote y\\rdblquote  \\endash\\emdash}", L"\x2018x\x2019\x201Cy\x201D \x2013\x2014", true},
        {"{\\rtf1{\\*\\generator Writer;}a{\\info{\\title T}}b}", L"ab", true},
        {"{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", L"link", true},
        {"{\\rtf1 a\\bin3 {}\\b}", L"ab", true},
        {"{\\rtf1 \\'0d\\'0a\\'00z}", L"z", true},
        {"{\\rtf1{\\fonttbl{\\f-1 Bad;}{\\f1 Good;}}\\f1 x}", L"x", true},
    };
    // With bFromFile off, the blank in "\'e4 \'f6" is dropped, but the one in "\'e4\'f6 \'fc",
    // behind two escapes that touch, is kept.
    for (const Case& c : cases)
    {
        EXPECT_EQ(ImportedLines(c.pszRtf, c.bFromFile), c.pszLines) << c.pszRtf;
    }
}

// The character-set words end at their delimiting blank like every other
// control word; \u0 adds nothing.
TEST(RtfReader, CharacterSetWordsAndNullCharacters)
{
    struct Case
    {
        const char* pszRtf;
        const wchar_t* pszLines;
    };
    // With or without the blank, the first escape must already be read in the named character set:
    // 0x9B is U+00A2 under \pc and U+00F8 under \pca. A later word replaces an earlier one, as
    // \ansi does with \mac. 65536 cut to 16 bits is 0, so it adds nothing either, yet the fallback
    // character behind it is still skipped.
    const Case cases[] = {
        {"{\\rtf1\\mac \\'f1\\'f2\\'f3}", L"\x00D2\x00DA\x00DB"},
        {"{\\rtf1\\mac\\'f1\\'f2\\'f3}", L"\x00D2\x00DA\x00DB"},
        {"{\\rtf1\\pc \\'9b}", L"\x00A2"},
        {"{\\rtf1\\pc\\'9b}", L"\x00A2"},
        {"{\\rtf1\\pca \\'9b}", L"\x00F8"},
        {"{\\rtf1\\pca\\'9b}", L"\x00F8"},
        {"{\\rtf1\\mac\\ansi \\'9b}", L"\x203A"},
        {"{\\rtf1 a\\u0 ?b}", L"ab"},
        {"{\\rtf1 a\\u0\\'3fb\\u65536 ?c}", L"abc"},
    };
    for (const Case& c : cases)
    {
        const std::wstring lines = ImportedLines(c.pszRtf);
        EXPECT_EQ(lines, c.pszLines) << c.pszRtf;
        // A NUL inside the text would cut it short wherever it is handled as a C string.
        EXPECT_EQ(lines.find(L'\0'), std::wstring::npos) << c.pszRtf;
    }
}

// Font sizes from a file stay inside what a document can hold (1 to 300).
TEST(RtfReader, FontSizesAreClamped)
{
    struct Case
    {
        const char* pszRtf;
        LONG nHeight;
    };
    // \fs counts half points and lfHeight is stored as a negative number, so 24 gives -12. 602
    // would give 301 and is held at 300, 1 is raised to a whole point, and a negative size counts
    // by its magnitude. The last number does not fit into 32 bits and still has to end at the
    // upper limit.
    const Case cases[] = {
        {"{\\rtf1\\fs24 x}", -12},      {"{\\rtf1\\fs600 x}", -300},   {"{\\rtf1\\fs602 x}", -300},
        {"{\\rtf1\\fs20000 x}", -300},  {"{\\rtf1\\fs-200000 x}", -300}, {"{\\rtf1\\fs1 x}", -1},
        {"{\\rtf1\\fs99999999999 x}", -300},
    };
    for (const Case& c : cases)
    {
        CRichTextDocument document;
        ASSERT_TRUE(Import(document, c.pszRtf)) << c.pszRtf;
        EXPECT_EQ(FontAt(document, 0, 0)->lfHeight, c.nHeight) << c.pszRtf;
    }
}

TEST(RtfReader, NoRtfGroupLeavesTheDocumentAlone)
{
    CRichTextDocument document;
    // The import fails before it adds a line, so the caller can go on using the same document.
    EXPECT_FALSE(Import(document, "plain text"));
    EXPECT_EQ(document.GetLineCount(), 0);
    EXPECT_FALSE(ImportRtf(document, nullptr, 0, true));
}

TEST(RtfReader, AppendsBehindExistingParagraphs)
{
    CRichTextDocument document;
    ASSERT_TRUE(Import(document, "{\\rtf1 one}"));
    // The second import starts a line of its own although "one" had no \par, and the \par behind
    // "two" leaves no empty line.
    ASSERT_TRUE(Import(document, "{\\rtf1 two\\par}"));
    EXPECT_EQ(LinesText(document), L"one|two");
}

TEST(RtfReader, CharacterFormatsFollowGroups)
{
    CRichTextDocument document;
    // The letters a to h are characters 0 to 7, u is 8 and v is 9. Formats set inside braces end
    // with the group, so "c" is no longer bold, while "f" keeps the size set outside its group.
    // Bold is stored as FW_HEAVY. \fs21 means 10.5 points and is cut to 10. In the font table,
    // \fswiss behind a blank must not become part of the name Calibri.
    ASSERT_TRUE(Import(document, "{\\rtf1{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603}Times New "
                                 "Roman;}{\\f1\\fnil\\fcharset0 \\fswiss Calibri;}}"
                                 "a{\\b b}c{\\i\\ul\\strike d}\\fs21 e{\\f1 f}\\b g\\b0 h{\\ul u\\ulnone v}}"));
    ASSERT_EQ(document.GetLineCount(), 1);
    EXPECT_EQ(FontAt(document, 0, 0)->lfWeight, FW_NORMAL);
    EXPECT_EQ(FontAt(document, 0, 1)->lfWeight, FW_HEAVY);
    EXPECT_EQ(FontAt(document, 0, 2)->lfWeight, FW_NORMAL);
    EXPECT_TRUE(FontAt(document, 0, 3)->lfItalic);
    EXPECT_TRUE(FontAt(document, 0, 3)->lfUnderline);
    EXPECT_TRUE(FontAt(document, 0, 3)->lfStrikeOut);
    EXPECT_EQ(FontAt(document, 0, 4)->lfHeight, -10);
    EXPECT_STREQ(FontAt(document, 0, 5)->lfFaceName, L"Calibri");
    EXPECT_EQ(FontAt(document, 0, 5)->lfHeight, -10);
    EXPECT_EQ(FontAt(document, 0, 6)->lfWeight, FW_HEAVY);
    EXPECT_EQ(FontAt(document, 0, 7)->lfWeight, FW_NORMAL);
    EXPECT_TRUE(FontAt(document, 0, 8)->lfUnderline);
    EXPECT_FALSE(FontAt(document, 0, 9)->lfUnderline);

    CRichTextDocument times;
    // The nested \panose group interrupts the entry and must leave no digits in the font name. The
    // 2 in the expected pitch comes from \fprq2, and the family from \froman.
    ASSERT_TRUE(Import(times, "{\\rtf1{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603}Times New "
                              "Roman;}}\\f0 t}"));
    EXPECT_STREQ(FontAt(times, 0, 0)->lfFaceName, L"Times New Roman");
    EXPECT_EQ(FontAt(times, 0, 0)->lfPitchAndFamily, FF_ROMAN | 2);
}

TEST(RtfReader, ColourTableLookups)
{
    CRichTextDocument document;
    // The leading ";" makes entry 0 empty, which stands for the default colour, so red is entry 1.
    // Index 9 lies outside the table and is read as white. The letter "h" is character 4, where
    // the highlight is checked below.
    ASSERT_TRUE(Import(document, "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red255\\green255\\blue254;}"
                                 "\\cf1 r\\cf0 d\\cf2 w\\cf9 x\\highlight1 h}"));
    EXPECT_EQ(TextColorAt(document, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(TextColorAt(document, 0, 1), DefaultColor);
    // The colour that means "not set" is read as white.
    EXPECT_EQ(TextColorAt(document, 0, 2), RGB(255, 255, 255));
    EXPECT_EQ(TextColorAt(document, 0, 3), RGB(255, 255, 255));
    COLORREF crBack = 0;
    document.GetLine(0)->GetFormatAt(4, nullptr, &crBack, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(crBack, RGB(255, 0, 0));

    CRichTextDocument explicitFirst;
    // Without the leading ";" entry 0 holds a real colour, so \cf0 gives blue and not the default.
    ASSERT_TRUE(Import(explicitFirst, "{\\rtf1{\\colortbl\\red0\\green0\\blue255;}\\cf0 b}"));
    EXPECT_EQ(TextColorAt(explicitFirst, 0, 0), RGB(0, 0, 255));
}

TEST(RtfReader, ParagraphAlignment)
{
    CRichTextDocument document;
    // Alignment carries over from one paragraph to the next until \pard resets it, which is why
    // "b" is still centred.
    ASSERT_TRUE(Import(document, "{\\rtf1\\qc a\\par b\\par\\pard\\qr c\\par\\pard d}"));
    ASSERT_EQ(document.GetLineCount(), 4);
    EXPECT_EQ(document.GetLine(0)->GetAlignment(), LineAlignCenter);
    EXPECT_EQ(document.GetLine(1)->GetAlignment(), LineAlignCenter);
    EXPECT_EQ(document.GetLine(2)->GetAlignment(), LineAlignRight);
    EXPECT_EQ(document.GetLine(3)->GetAlignment(), GetDefaultAlignment());
}

TEST(RtfReader, TablesAndTheParagraphsAroundThem)
{
    CRichTextDocument document;
    ASSERT_TRUE(Import(document, "{\\rtf1 before\\par"
                                 "\\trowd\\cellx1000\\cellx3000\\pard\\intbl a\\cell\\pard\\intbl b\\cell\\row"
                                 "\\pard after\\par"
                                 "\\trowd\\clcbpat1\\cellx500\\cellx1000\\pard\\intbl c\\cell d\\cell\\row\\pard}"));
    EXPECT_EQ(LinesText(document), L"before|a|b|after|c|d");
    // This check is fatal because the table pointers fetched below are used without a test for
    // null.
    ASSERT_EQ(document.GetTables().GetTableCount(), 2);
    const CTableStructure* pFirst = document.GetTables().GetTable(0);
    EXPECT_EQ(pFirst->GetFirstLine(), 1);
    EXPECT_EQ(pFirst->GetColumnCount(), 2);
    EXPECT_NEAR(pFirst->GetColumnWidth(0), 33.33, 0.01);
    const CTableStructure* pSecond = document.GetTables().GetTable(1);
    EXPECT_EQ(pSecond->GetFirstLine(), 4);
    EXPECT_EQ(pSecond->GetLineCount(), 2);
}

TEST(RtfReader, PicturesFromHexAndBinaryData)
{
    // A 1 x 1 24-bit BMP file.
    const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0,
                                 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 255, 0};
    std::string hex;
    for (unsigned char by : bmp)
    {
        // Room for two digits and the terminating NUL. "%02x" pads small values, which keeps the
        // digits in pairs.
        char sz[3];
        std::snprintf(sz, sizeof(sz), "%02x", by);
        hex += sz;
    }
    CRichTextDocument document;
    // The line breaks around the hexadecimal digits are not data and have to be passed over.
    ASSERT_TRUE(Import(document, "{\\rtf1 a{\\pict\\dibitmap0\\picw1\\pich1\r\n" + hex + "\r\n}b}"));
    ASSERT_EQ(document.GetLineCount(), 1);
    // The picture takes one character position, between "a" and "b".
    EXPECT_EQ(document.GetLine(0)->GetLength(), 3);
    CRichTextAttachment* pObject = document.GetLine(0)->GetAttachmentAt(1);
    ASSERT_NE(pObject, nullptr);
    // The document keeps pictures as PNG files that yield their image.
    ASSERT_NE(pObject->GetImage(), nullptr);
    EXPECT_EQ(pObject->GetImage()->GetWidth(), 1);

    CRichTextDocument binary;
    // The single blank behind the number ends the control word and is not counted; the next
    // sizeof(bmp) bytes are taken raw. They are appended with an explicit length because they
    // contain NUL bytes.
    std::string rtf = "{\\rtf1 {\\pict\\bin" + std::to_string(sizeof(bmp)) + " ";
    rtf.append(reinterpret_cast<const char*>(bmp), sizeof(bmp));
    rtf += "}z}";
    ASSERT_TRUE(Import(binary, rtf));
    EXPECT_EQ(binary.GetLine(0)->GetLength(), 2);
    EXPECT_NE(binary.GetLine(0)->GetAttachmentAt(0), nullptr);

    // Inside a "\*" destination the picture is not read; bad data gives none.
    CRichTextDocument skipped;
    // The digits must not turn up as text either, which leaves just the "x".
    ASSERT_TRUE(Import(skipped, "{\\rtf1 {\\*\\shppict{\\pict " + hex + "}}{\\pict 0102zz}x}"));
    EXPECT_EQ(LinesText(skipped), L"x");
}

TEST(RtfScan, TokenLengthsAndSearches)
{
    struct Case
    {
        const char* pszText;
        int nLength;
    };
    // The delimiting blank counts towards the length of a control word, while a backslash or brace
    // behind it does not. An escape cut short by the end of the text gives what is there, and a
    // control word that runs up to the end gives 1, the backslash alone.
    const Case cases[] = {{"\\'e4x", 4}, {"\\'e", 3}, {"\\\\x", 2},      {"\\{", 2},       {"\\~x", 2},
                          {"\\par x", 5}, {"\\par\\b", 4}, {"\\fs24}", 5}, {"\\u-4064?", 7}, {"\\par", 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetRtfTokenLength(c.pszText, 0), c.nLength) << c.pszText;
    }
    const std::string text = "{\\fonttbl\\f0\\fcharset204 Arial;}";
    int nNumber = 0;
    // "#" stands for a number, so the "\fonttbl" at 1 does not match "\f#" and the search goes on
    // to 9.
    EXPECT_EQ(FindRtfControlWord(text, 0, "\\f#", nullptr, &nNumber), 9);
    EXPECT_EQ(nNumber, 0);
    EXPECT_EQ(FindRtfControlWord(text, 0, "\\fcharset#", nullptr, &nNumber), 12);
    EXPECT_EQ(nNumber, 204);
    // Without a given end the search covers a limited stretch, and a word behind 2000 other
    // characters lies beyond it.
    EXPECT_EQ(FindRtfControlWord(std::string(2000, 'x') + "\\f1", 0, "\\f#"), -1);
    // The start lies inside the group to be closed. Neither the escaped "\}" nor the inner "{c}"
    // closes it.
    EXPECT_EQ(FindRtfGroupEnd("a\\}b{c}d}e", 0), 8);
    // Bytes behind \bin are data, so the three braces at 6 to 8 are stepped over and the group
    // ends at 10.
    EXPECT_EQ(FindRtfGroupEnd("\\bin3 }}}x}", 0), 10);
    // The position is the one behind the opening brace. A "\*" or a destination such as \info
    // makes the group unreadable, even when an inner group comes first. What an inner group
    // contains has no effect on the outer one.
    EXPECT_FALSE(IsRtfGroupReadable("\\*\\x y}", 0));
    EXPECT_TRUE(IsRtfGroupReadable("a{\\*\\x}b}", 0));
    EXPECT_FALSE(IsRtfGroupReadable("{x}\\info}", 0));
    EXPECT_TRUE(IsRtfGroupReadable("\\tcelld x}", 0));
    // Three braces opened and one closed leave a depth of 2.
    EXPECT_EQ(GetRtfBraceDepth("{{}{", 4), 2);
    EXPECT_EQ(FindPreviousRtfControlWord("\\uc2 \\u1", 5), 5);
    EXPECT_EQ(FindPreviousRtfControlWord("\\uc2{ab", 6), -1);
}

TEST(RtfCodePages, CharsetsAndLanguages)
{
    // Pairs of a charset and its code page. 0 means that the charset selects none, as with the
    // values 3 and 300.
    const int charsets[][2] = {{0, 0},      {1, 0},      {2, 0},      {254, 437},  {255, 850},  {238, 1250},
                               {177, 1255}, {128, 932},  {204, 1251}, {134, 936},  {129, 949},  {130, 1361},
                               {136, 950},  {161, 1253}, {162, 1254}, {186, 1257}, {222, 874},  {178, 1256},
                               {77, 10000}, {3, 0},      {300, 0}};
    for (const auto& entry : charsets)
    {
        EXPECT_EQ(CharsetToCodePage(entry[0]), static_cast<UINT>(entry[1])) << entry[0];
    }
    // The primary language alone does not decide. 0x0804 and 0x0C04 share it but lead to 936 and
    // 950, and 0x081A and 0x0C1A lead to 1250 and 1251, so the sublanguage has to be looked at as
    // well.
    const int languages[][2] = {{0x0419, 1251}, {0x0409, 1252}, {0x0411, 932},  {0x0404, 950}, {0x0804, 936},
                                {0x0C04, 950},  {0x0C1A, 1251}, {0x081A, 1250}, {0x041E, 874}, {0x0436, 1252},
                                {0x042D, 1252}, {0x0417, 0},    {0x0401, 1256}, {0x0425, 1257}, {0x0000, 0}};
    for (const auto& entry : languages)
    {
        EXPECT_EQ(LcidToCodePage(entry[0]), static_cast<UINT>(entry[1])) << std::hex << entry[0];
    }
}

TEST(RtfReader, MutatedInputNeverBreaksTheReader)
{
    // The text combines fonts, colours, merged cells, pictures and skipped destinations, so that
    // random edits damage these constructs and not just plain words.
    const std::string seed =
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fcharset204 Sans;}}"
        "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator x;}\\f0\\fs24 a\\'e4\\u1234?{\\b\\cf1 b}\\par"
        "\\trowd\\clmrg\\cellx1000\\clvmrg\\cellx2000\\pard\\intbl c\\cell d\\cell\\row\\pard"
        "{\\pict\\wmetafile8\\picwgoal100\\pichgoal100 0102}{\\pict\\bin2 ab}\\uc2\\u-5 \\'80\\'81 e\\par}";
    const char* const inserts[] = {"{", "}", "\\", "\\'", "\\u-", "\\bin999 ", "\\cell", "\\row", "\\trowd",
                                   "\\cellx", "\\pict", "\\intbl0", "\\clmrg", "\\uc9"};
    // The fixed seed gives the same sequence on each run, so a failing input can be produced
    // again. Plain remainders are used because the results of the library's distributions may
    // differ between implementations.
    std::mt19937 random(20261217);
    for (int i = 0; i < 3000; ++i)
    {
        std::string rtf = seed;
        const int nEdits = 1 + static_cast<int>(random() % 6);
        // Erasing or cutting can leave an empty string, and a remainder by a size of zero would be
        // undefined, so the edits stop there.
        for (int e = 0; e < nEdits && !rtf.empty(); ++e)
        {
            const size_t nAt = random() % rtf.size();
            // The edit overwrites a byte with an arbitrary value, inserts an RTF fragment, erases
            // up to eight bytes or cuts off the rest. erase stops at the end of the string by
            // itself.
            switch (random() % 4)
            {
            case 0:
                rtf[nAt] = static_cast<char>(random() % 256);
                break;
            case 1:
                rtf.insert(nAt, inserts[random() % (sizeof(inserts) / sizeof(inserts[0]))]);
                break;
            case 2:
                rtf.erase(nAt, 1 + random() % 8);
                break;
            default:
                rtf.resize(nAt);
                break;
            }
        }
        CRichTextDocument document;
        // The result is ignored because damaged input may be refused. Even and odd rounds use the
        // two settings of bFromFile.
        ImportRtf(document, rtf.data(), rtf.size(), (i & 1) != 0);
        for (int t = 0; t < document.GetTables().GetTableCount(); ++t)
        {
            // Tables are checked against the document's line count, since a damaged \cell or \row
            // must not leave a table that disagrees with the lines it belongs to. The input is
            // printed on failure.
            ASSERT_TRUE(document.GetTables().GetTable(t)->IsValid(document.GetLineCount())) << rtf;
        }
    }
}

TEST(RtfReader, DeepNestingAndLongGroupsStayLinear)
{
    // Each group is scanned once however deep it lies.
    const int nDepth = 200000;
    // Nested groups around text come first, then the same depth inside a skipped "\*" destination.
    // A reader that scanned the remaining text again at each of the 200000 levels would need tens
    // of billions of steps, and one that called itself for each level would risk running out of
    // stack. No time is measured here, so a slow reader shows in the duration of the test alone.
    std::string rtf = "{\\rtf1 " + std::string(nDepth, '{') + "x" + std::string(nDepth, '}') + "{\\*\\skip " +
                      std::string(nDepth, '{') + std::string(nDepth, '}') + "}y}";
    CRichTextDocument document;
    ASSERT_TRUE(ImportRtf(document, rtf.data(), rtf.size(), true));
    EXPECT_EQ(LinesText(document), L"xy");
}
