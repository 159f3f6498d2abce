/*
 * Changes single paragraphs and checks that text, embedded objects and formatting blocks stay in
 * step. Formatting lies in blocks sorted by their start; an attribute holds until a later block
 * sets it again, so a range needs an explicit end. An object takes one character, \x14, in the
 * text, and its attachment remembers that position, so each insertion or deletion has to move both
 * blocks and attachments. Most tests read the effective format character by character, which
 * leaves open how the blocks are cut. Numbering, bullets, runs for drawing and the influence of
 * the preferences are covered as well.
 */
#include "Shared/document/RichTextLine.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/themes/FontCache.h"
#include "tests/core/TestLogHost.h"
#include "tests/document/DocumentTestUtils.h"
#include "tests/framework/BareEnginePrefs.h"

#include <gtest/gtest.h>

using namespace doctest;

namespace
{
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

CRichTextLine MakeLine(LPCWSTR pszText)
{
    CRichTextLine line;
    line.SetText(pszText);
    return line;
}

// Gives the colour in effect at a character, even if it was set by a block further left.
// GetFormatAt accepts null for the outputs that are not wanted.
COLORREF TextColorAt(const CRichTextLine& line, int nIndex)
{
    COLORREF cr = 0;
    line.GetFormatAt(nIndex, &cr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return cr;
}

// The flag and the target are separate answers: inside an automatic link the flag is 1 although no
// block stores a target.
CString LinkAt(const CRichTextLine& line, int nIndex, BYTE* pFlag = nullptr)
{
    CString strLink;
    BYTE nFlag = 0;
    line.GetFormatAt(nIndex, nullptr, nullptr, nullptr, nullptr, &nFlag, &strLink);
    if (pFlag != nullptr)
    {
        *pFlag = nFlag;
    }
    return strLink;
}

using LinePrefs = CBareEnginePrefs;

CRichTextAttachment CheckBox(int nState)
{
    CRichTextAttachment box(AttachmentTypeCheckBox);
    box.SetCheckState(nState);
    return box;
}
} // namespace

TEST(RichTextLineTest, NewParagraphHasOneDefaultFontBlock)
{
    CRichTextLine line;
    EXPECT_EQ(0, line.GetLength());
    EXPECT_EQ(LineAlignLeft, line.GetAlignment());
    // Even an empty paragraph has a block at 0 with a font in it, so there is a format to start
    // from before any text is typed.
    ASSERT_EQ(1, line.GetBlockCount());
    EXPECT_EQ(0, line.GetBlock(0)->GetStart());
    ASSERT_NE(nullptr, line.GetBlock(0)->GetFont());
    EXPECT_EQ(0, CompareLogFont(*GetDefaultFont(), *line.GetBlock(0)->GetFont()));
    EXPECT_EQ(0, line.GetAttachmentCount());
}

TEST(RichTextLineTest, ColourOnRangeStopsAfterRange)
{
    CRichTextLine line = MakeLine(L"abcdefg");
    line.SetTextColor(2, 4, kRed);
    ASSERT_EQ(3, line.GetBlockCount());
    EXPECT_EQ(2, line.GetBlock(1)->GetStart());
    ASSERT_NE(nullptr, line.GetBlock(1)->GetTextColor());
    EXPECT_EQ(kRed, *line.GetBlock(1)->GetTextColor());
    // The range 2..4 includes both ends, so the colour ends at 5. It takes a block with the
    // default colour there, since red would otherwise run on to the end of the text.
    EXPECT_EQ(5, line.GetBlock(2)->GetStart());
    ASSERT_NE(nullptr, line.GetBlock(2)->GetTextColor());
    EXPECT_EQ(GetDefaultTextColor(), *line.GetBlock(2)->GetTextColor());
    const COLORREF expected[] = {GetDefaultTextColor(), GetDefaultTextColor(), kRed, kRed, kRed,
                                 GetDefaultTextColor(), GetDefaultTextColor()};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(expected[i], TextColorAt(line, i)) << i;
    }
}

TEST(RichTextLineTest, RepeatedAndOverlappingRangesStayNormalised)
{
    CRichTextLine line = MakeLine(L"0123456789");
    line.SetTextColor(2, 6, kRed);
    line.SetTextColor(4, 8, kBlue);
    // The blue range first cuts red back to 2..3. Setting red on 2..6 again leaves blue only on 7
    // and 8, and the blocks that started inside the new range have to go.
    line.SetTextColor(2, 6, kRed);
    const COLORREF d = GetDefaultTextColor();
    const COLORREF expected[] = {d, d, kRed, kRed, kRed, kRed, kRed, kBlue, kBlue, d};
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(expected[i], TextColorAt(line, i)) << i;
    }
    // Blocks sorted, no two at one start, none beyond the text, none empty.
    for (int i = 0; i < line.GetBlockCount(); ++i)
    {
        const CRichTextFormattingBlock& block = *line.GetBlock(i);
        EXPECT_FALSE(block.IsEmpty());
        EXPECT_LT(block.GetStart(), line.GetLength());
        if (i > 0)
        {
            EXPECT_LT(line.GetBlock(i - 1)->GetStart(), block.GetStart());
        }
    }
    // Setting the same colour again adds nothing.
    const int nBlocks = line.GetBlockCount();
    // The range 3..5 is already red, so neither a start nor an end block is needed.
    line.SetTextColor(3, 5, kRed);
    EXPECT_EQ(nBlocks, line.GetBlockCount());
}

TEST(RichTextLineTest, InsertedTextTakesFormatOfCharacterBefore)
{
    CRichTextLine line = MakeLine(L"abcdefg");
    line.SetTextColor(3, 6, kRed);
    // The character before index 3 is "c" with the default colour, so "XY" gets that and not the
    // red of "d". The red range moves from 3..6 to 5..8.
    line.InsertText(3, L"XY");
    EXPECT_EQ(CString(L"abcXYdefg"), line.GetText());
    EXPECT_EQ(GetDefaultTextColor(), TextColorAt(line, 3));
    EXPECT_EQ(GetDefaultTextColor(), TextColorAt(line, 4));
    for (int i = 5; i < 9; ++i)
    {
        EXPECT_EQ(kRed, TextColorAt(line, i)) << i;
    }
    // At 0 the new text takes the look of the first character.
    line.SetTextColor(0, 0, kBlue);
    // There is no character before index 0, so the first block has to stay at 0 and stretch over
    // the new text.
    line.InsertText(0, L"Z");
    EXPECT_EQ(kBlue, TextColorAt(line, 0));
    EXPECT_EQ(kBlue, TextColorAt(line, 1));
    EXPECT_EQ(GetDefaultTextColor(), TextColorAt(line, 2));
}

TEST(RichTextLineTest, DeletingRangeRemovesObjectsAndMovesLaterOnes)
{
    CRichTextLine line = MakeLine(L"abcdef");
    line.InsertAttachment(2, CheckBox(1));
    line.InsertAttachment(5, CheckBox(0));
    // The literal is split because "c" and "d" are hex digits and would otherwise be read as part
    // of the escape. The two objects are at 2 and 5: the second index already counts the first
    // object.
    ASSERT_EQ(CString(L"ab\x14"
                      L"cd\x14"
                      L"ef"),
              line.GetText());
    line.SetTextColor(6, 7, kRed);
    // The end is included, so three characters go. The second box moves from 5 to 2 and the red
    // range from 6..7 to 3..4, while the attachment of the first box has to vanish with its
    // character.
    line.DeleteText(1, 3); // "b", the first box, "c"
    EXPECT_EQ(CString(L"ad\x14"
                      L"ef"),
              line.GetText());
    ASSERT_EQ(1, line.GetAttachmentCount());
    EXPECT_EQ(2, line.GetAttachment(0)->GetPosition());
    EXPECT_EQ(0, line.GetAttachment(0)->GetCheckState());
    EXPECT_EQ(line.GetAttachment(0), line.GetAttachmentAt(2));
    EXPECT_EQ(kRed, TextColorAt(line, 3));
    EXPECT_EQ(kRed, TextColorAt(line, 4));
    EXPECT_EQ(GetDefaultTextColor(), TextColorAt(line, 2));
}

TEST(RichTextLineTest, SplitAndJoinKeepTextObjectsAndFormat)
{
    CRichTextLine line = MakeLine(L"hello world");
    line.InsertAttachment(6, CheckBox(1));
    line.SetTextColor(7, 11, kRed);
    CRichTextLine tail;
    // The character at the split index goes to the tail. The box at 6 therefore becomes position 0
    // there, and the red text from 7 on starts at 1.
    line.SplitAt(6, tail);
    EXPECT_EQ(CString(L"hello "), line.GetText());
    EXPECT_EQ(CString(L"\x14world"), tail.GetText());
    ASSERT_EQ(1, tail.GetAttachmentCount());
    EXPECT_EQ(0, tail.GetAttachment(0)->GetPosition());
    EXPECT_EQ(0, line.GetAttachmentCount());
    EXPECT_EQ(kRed, TextColorAt(tail, 1));

    CRichTextLine joined;
    joined.Join(line, tail);
    EXPECT_EQ(CString(L"hello \x14world"), joined.GetText());
    ASSERT_EQ(1, joined.GetAttachmentCount());
    // The position counts from the start of the joined text: the 6 characters of the first part
    // plus 0 in the second.
    EXPECT_EQ(6, joined.GetAttachment(0)->GetPosition());
    EXPECT_EQ(GetDefaultTextColor(), TextColorAt(joined, 5));
    EXPECT_EQ(kRed, TextColorAt(joined, 8));
    // Joining into one of the arguments works on copies.
    line.Join(line, tail);
    EXPECT_TRUE(line.IsEqual(joined));
}

TEST(RichTextLineTest, StepFontHeight)
{
    struct Case
    {
        int nHeight;
        bool bGrow;
        int nExpected;
    };
    // The steps grow with the size: 11 goes to 12, 12 to 14 and 90 to 100. The sign is ignored and
    // the result is positive, so -13 gives 15. Heights of 0 and, going down, 1 stay as they are. A
    // step beyond 300 isn't taken, so 299 stays while 290 reaches 300.
    const Case cases[] = {
        {-13, true, 15},  {0, true, 0},     {1, false, 1},      {11, true, 12},  {12, true, 14},
        {12, false, 11},  {28, false, 26},  {29, false, 26},    {90, true, 100}, {300, true, 300},
        {299, true, 299}, {290, true, 300}, {-200, false, 190},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nExpected, StepFontHeight(c.nHeight, c.bGrow)) << c.nHeight << " " << c.bGrow;
    }
}

TEST(RichTextLineTest, FontModifiersOnRange)
{
    CRichTextLine line = MakeLine(L"abcdef");
    const LOGFONTW known = KnownFont(); // height -13
    line.SetFont(0, 5, &known);
    line.GrowFont(1, 2);
    // Growing goes through StepFontHeight, so the height of -13 turns into a positive 15 here,
    // while SetFontSize below stores its 20 as -20. In a LOGFONT a negative height measures the
    // characters and a positive one the whole cell.
    EXPECT_EQ(15, line.GetFontAt(1)->lfHeight);
    EXPECT_EQ(15, line.GetFontAt(2)->lfHeight);
    EXPECT_EQ(-13, line.GetFontAt(3)->lfHeight);
    EXPECT_EQ(-13, line.GetFontAt(0)->lfHeight);
    // Setting a size replaces all heights in the range, including the mixture of 15 and -13 left
    // by the step before.
    line.SetFontSize(0, 5, 20);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(-20, line.GetFontAt(i)->lfHeight) << i;
    }
}

TEST(RichTextLineTest, NumberingPrefixes)
{
    struct Case
    {
        LPCWSTR pszText;
        bool bNumbered;
        LPCWSTR pszPrefix;
        unsigned nNumber;
    };
    // A prefix is made of optional leading white space, digits, a full stop and white space after
    // it. Each of the short failing cases lacks one of the last three. The white space on both
    // sides belongs to the returned prefix.
    const Case cases[] = {
        {L"  9. word", true, L"  9. ", 9},
        {L"12.\tx", true, L"12.\t", 12},
        {L"12345678. x", true, L"12345678. ", 12345678},
        {L"123456789. x", false, L"", 0}, // the full stop at index 9 is too late
        {L"1.x", false, L"", 0},
        {L". x", false, L"", 0},
        {L"1.", false, L"", 0},
    };
    for (const Case& c : cases)
    {
        CRichTextLine line = MakeLine(c.pszText);
        CString strPrefix;
        unsigned nNumber = 0;
        EXPECT_EQ(c.bNumbered, line.GetNumberingPrefix(&strPrefix, &nNumber)) << c.pszText;
        if (c.bNumbered)
        {
            EXPECT_EQ(CString(c.pszPrefix), strPrefix) << c.pszText;
            EXPECT_EQ(c.nNumber, nNumber) << c.pszText;
        }
    }
}

TEST(RichTextLineTest, NumberingContinuesPreviousParagraph)
{
    const CRichTextLine previous = MakeLine(L"  9. word");
    CRichTextLine line;
    // The indent of the previous paragraph is kept and its number raised by one. The return value
    // is the change in length, here the 6 characters of "  10. ", and it is negative when a prefix
    // is removed, as with -3 below.
    EXPECT_EQ(6, line.ApplyNumberingPrefix(&previous, false));
    EXPECT_EQ(CString(L"  10. "), line.GetText());
    CRichTextLine fresh = MakeLine(L"text");
    EXPECT_EQ(3, fresh.ApplyNumberingPrefix(nullptr, false));
    EXPECT_EQ(CString(L"1. text"), fresh.GetText());
    EXPECT_TRUE(LinkAt(fresh, 0).IsEmpty());
    EXPECT_EQ(-3, fresh.ApplyNumberingPrefix(nullptr, true));
    EXPECT_EQ(CString(L"text"), fresh.GetText());
}

TEST(RichTextLineTest, ListPrefixes)
{
    struct Case
    {
        LPCWSTR pszText;
        bool bStrict;
        bool bResult;
        LPCWSTR pszPrefix;
    };
    // In strict mode only a real bullet counts; otherwise leading white space is enough. White
    // space is returned as the prefix even when the strict answer is false, so the result and not
    // the string decides. A bullet needs no space behind it, as "-a" shows.
    const Case cases[] = {
        {L"-a", true, true, L"-"},     {L"  a", true, false, L"  "},
        {L"  a", false, true, L"  "},  {L" \x2022  item", true, true, L" \x2022  "},
        {L"plain", false, false, L""}, {L"", false, false, L""},
    };
    for (const Case& c : cases)
    {
        CRichTextLine line = MakeLine(c.pszText);
        CString strPrefix;
        int nCheck = -1;
        EXPECT_EQ(c.bResult, line.GetListPrefix(c.bStrict, &strPrefix, &nCheck)) << c.pszText;
        EXPECT_EQ(CString(c.pszPrefix), strPrefix) << c.pszText;
        // The variable starts at -1, so this proves that the call reports the lack of a check box
        // instead of leaving the output alone.
        EXPECT_EQ(NoCheckState, nCheck);
    }
}

TEST(RichTextLineTest, CheckBoxBulletIsCopiedAsNewCheckBox)
{
    CRichTextLine previous = MakeLine(L" task");
    previous.InsertAttachment(0, CheckBox(1));
    CString strPrefix;
    int nCheck = -1;
    ASSERT_TRUE(previous.GetListPrefix(true, &strPrefix, &nCheck));
    EXPECT_EQ(1, nCheck);
    EXPECT_EQ(CString(L"\x14 "), strPrefix);

    CRichTextLine line;
    // The bullet is copied from the previous paragraph, but the state comes from the last
    // argument. A new item below a finished one therefore starts unchecked. The 2 counts the
    // object character and the space.
    EXPECT_EQ(2, line.ApplyListPrefix(&previous, false, 0));
    EXPECT_EQ(CString(L"\x14 "), line.GetText());
    ASSERT_EQ(1, line.GetAttachmentCount());
    EXPECT_EQ(AttachmentTypeCheckBox, line.GetAttachment(0)->GetType());
    EXPECT_EQ(0, line.GetAttachment(0)->GetCheckState());
    EXPECT_EQ(-2, line.ApplyListPrefix(nullptr, true, 0));
    // Removing the prefix deletes the object character, and its attachment has to go with it.
    EXPECT_EQ(0, line.GetAttachmentCount());
}

TEST(RichTextLineTest, HorizontalLine)
{
    EXPECT_TRUE(MakeLine(L"---").IsHorizontalLine());
    EXPECT_TRUE(MakeLine(L"-----").IsHorizontalLine());
    EXPECT_FALSE(MakeLine(L"--").IsHorizontalLine());
    // At least three dashes and nothing else are required; even one space behind them makes it
    // ordinary text.
    EXPECT_FALSE(MakeLine(L"--- ").IsHorizontalLine());
}

TEST(RichTextLineTest, RunsCoverTextAndIsolateObjects)
{
    CRichTextLine empty;
    ASSERT_EQ(1, empty.GetRunCount(false));
    EXPECT_EQ(0, empty.GetRun(0, false)->first);
    // The last index is included in a run, so the single run of an empty paragraph looks just like
    // one of length 1. Callers have to ask for the text length to tell the two apart.
    EXPECT_EQ(0, empty.GetRun(0, false)->last);
    ASSERT_EQ(1, empty.GetRunCount(true));

    CRichTextLine line = MakeLine(L"abcdefgh");
    line.SetTextColor(2, 3, kRed);
    line.InsertAttachment(6, CheckBox(0)); // "abcdef\x14gh"
    const CString strLink(L"http://x");
    line.SetLink(7, 8, &strLink);
    const int nRuns = line.GetRunCount(false);
    // Each run must begin right behind the one before. The expected runs are 0..1, 2..3 in red,
    // 4..5, the object at 6 and the link on 7..8.
    int nNext = 0;
    bool bObjectRun = false;
    for (int i = 0; i < nRuns; ++i)
    {
        const TextRun* pRun = line.GetRun(i, false);
        ASSERT_NE(nullptr, pRun);
        EXPECT_EQ(nNext, pRun->first);
        EXPECT_LE(pRun->first, pRun->last);
        nNext = pRun->last + 1;
        if (pRun->first == 6)
        {
            EXPECT_EQ(6, pRun->last);
            // The whole value is compared, not a single bit: an object run carries no format flags
            // and covers just its one character.
            EXPECT_EQ(TextRunObject, pRun->flags);
            bObjectRun = true;
        }
        if (pRun->first == 0)
        {
            // The first run has to set up everything, as there is nothing before it to carry on
            // from. The later runs only need to flag what changes.
            EXPECT_EQ(TextRunBaseFormat | TextRunFont, pRun->flags & (TextRunBaseFormat | TextRunFont));
        }
        if (pRun->first == 2)
        {
            EXPECT_TRUE(pRun->flags & TextRunColor);
        }
        if (pRun->first == 7)
        {
            EXPECT_TRUE(pRun->flags & TextRunLink);
        }
    }
    EXPECT_EQ(line.GetLength(), nNext);
    EXPECT_TRUE(bObjectRun);
    EXPECT_EQ(nullptr, line.GetRun(nRuns, false));
    // One font over the whole paragraph gives one font run.
    EXPECT_EQ(1, line.GetRunCount(true));
    LOGFONTW big = KnownFont();
    big.lfHeight = -37;
    // The runs have already been read above, so a list kept from then must not be used again. The
    // new font splits the text into 0..3, 4..5 and 6..8.
    line.SetFont(4, 5, &big);
    EXPECT_EQ(3, line.GetRunCount(true));
}

TEST(RichTextLineTest, LinkRangeEndsWithExplicitEmptyLink)
{
    CRichTextLine line = MakeLine(L"see example now");
    const CString strTarget(L"https://example.org/");
    line.SetLink(4, 10, &strTarget);
    BYTE nFlag = 0;
    EXPECT_TRUE(LinkAt(line, 3, &nFlag).IsEmpty());
    EXPECT_EQ(0, nFlag);
    EXPECT_EQ(strTarget, LinkAt(line, 4, &nFlag));
    EXPECT_EQ(1, nFlag);
    EXPECT_EQ(strTarget, LinkAt(line, 10));
    // Index 11 is covered by a block with an empty link, which ends the link on "example" at
    // 4..10. An empty link counts as no link, so the flag is 0.
    EXPECT_TRUE(LinkAt(line, 11, &nFlag).IsEmpty());
    EXPECT_EQ(0, nFlag);
    // An automatic link needs no stored end.
    CRichTextLine automatic = MakeLine(L"see www.example.com now");
    automatic.SetAutoLink(4, 18);
    BYTE nInside = 0;
    LinkAt(automatic, 10, &nInside);
    EXPECT_EQ(1, nInside);
    BYTE nAfter = 1;
    LinkAt(automatic, 19, &nAfter);
    EXPECT_EQ(0, nAfter);
    for (int i = 0; i < automatic.GetBlockCount(); ++i)
    {
        // The automatic range is kept apart from the blocks, so it isn't reported as a link that
        // was set by hand.
        EXPECT_EQ(nullptr, automatic.GetBlock(i)->GetLink());
    }
}

TEST(RichTextLineTest, CopyWithoutObjectsAndApplyFormat)
{
    CRichTextLine line = MakeLine(L"a b");
    line.InsertAttachment(1, CheckBox(1));
    line.SetTextColor(0, 0, kRed);
    CRichTextLine copy;
    line.CopyWithoutObjects(copy);
    // The object character becomes a space instead of being removed, so the length stays 4 and the
    // blocks keep their starts.
    EXPECT_EQ(CString(L"a  b"), copy.GetText());
    EXPECT_EQ(0, copy.GetAttachmentCount());
    EXPECT_EQ(kRed, TextColorAt(copy, 0));

    CRichTextLine target = MakeLine(L"xyz");
    // The format at the start of the source, the red "a", is taken for the whole target. The
    // blocks further right are left out, so only one block remains.
    target.TakeFormatOf(line);
    ASSERT_EQ(1, target.GetBlockCount());
    EXPECT_EQ(kRed, TextColorAt(target, 2));
}

TEST(RichTextLineTest, EqualityAndCopies)
{
    CRichTextLine line = MakeLine(L"abc");
    line.InsertAttachment(1, CheckBox(1));
    line.SetBackColor(0, 1, kBlue);
    CRichTextLine copy(line);
    EXPECT_TRUE(copy.IsEqual(line));
    EXPECT_TRUE(copy == line);
    copy.GetAttachment(0)->SetCheckState(0);
    // Changing the box in the copy must not reach the original. If both shared one attachment,
    // they would still be equal here.
    EXPECT_FALSE(copy.IsEqual(line));
    EXPECT_TRUE(copy != line);
    copy = line;
    EXPECT_TRUE(copy.IsEqual(line));
    copy.SetAlignment(7);
    // An alignment outside the valid range is brought to the nearest valid one, here from 7 to
    // right aligned.
    EXPECT_EQ(LineAlignRight, copy.GetAlignment());
    EXPECT_FALSE(copy.IsEqual(line));
    EXPECT_GT(line.GetMemorySize(), 368 + 2 * 4);
}

TEST(RichTextLineTest, PreferencesDriveHighlightBulletsAndRules)
{
    // The object isn't passed to any call below, yet the results follow its members. It has to
    // exist before the first paragraph is examined and stay alive to the end of the test.
    LinePrefs prefs;
    prefs.m_strFindReplDlgFindLine = L"ab";
    prefs.m_bFindReplDlgMatchCase = false;
    prefs.m_strRichTextBulletCharacter = L"\x00BB";
    prefs.m_strRichTextHorizontalLineText = L"===";

    CRichTextLine line = MakeLine(L"xAbyab");
    EXPECT_TRUE(line.HighlightText());
    const bool highlighted[] = {false, true, true, false, true, true};
    for (int i = 0; i < 6; ++i)
    {
        COLORREF cr = 0;
        line.GetFormatAt(i, nullptr, nullptr, &cr, nullptr, nullptr, nullptr);
        // Only the difference from DefaultColor is checked, so the highlight colour itself may
        // change. With case ignored, both "Ab" at 1..2 and "ab" at 4..5 match.
        EXPECT_EQ(highlighted[i], cr != DefaultColor) << i;
    }
    EXPECT_TRUE(line.ClearHighlight());
    // The return value tells whether anything changed. The second call finds no highlight left,
    // and the blocks are back to the single one at 0.
    EXPECT_FALSE(line.ClearHighlight());
    EXPECT_EQ(1, line.GetBlockCount());
    prefs.m_bFindReplDlgMatchCase = true;
    // With case taken into account "ab" at 4 still matches, so the result remains true although
    // "Ab" at 1 is now passed over.
    EXPECT_TRUE(line.HighlightText());
    COLORREF crAt1 = 0;
    line.GetFormatAt(1, nullptr, nullptr, &crAt1, nullptr, nullptr, nullptr);
    EXPECT_EQ(DefaultColor, crAt1);

    EXPECT_TRUE(IsBulletChar(0x00BB));
    CRichTextLine item = MakeLine(L"  text");
    // The bullet goes behind the indent of two spaces, not in front of it. NoCheckState asks for
    // the character from the preferences rather than a check box, and 2 counts this character and
    // the space.
    EXPECT_EQ(2, item.ApplyListPrefix(nullptr, false, NoCheckState));
    EXPECT_EQ(CString(L"  \x00BB text"), item.GetText());
    EXPECT_TRUE(MakeLine(L"===").IsHorizontalLine());
    // The text from the preferences is accepted in addition to the dashes and does not replace
    // them. It has to be complete, so two of its three characters are not enough.
    EXPECT_TRUE(MakeLine(L"---").IsHorizontalLine());
    EXPECT_FALSE(MakeLine(L"==").IsHorizontalLine());
}
