/*
 * Checks how one CEditorParagraph breaks its text into lines, maps between text indexes, caret
 * indexes and points, moves the caret and handles edits. The first fixture lays paragraphs out
 * with fixed character sizes, so breaks and widths can be worked out by hand; the second goes
 * through a real font cache and checks shaped text by its width and its drawn pixels. A wrapped
 * line end has two caret stops for one text index, so callers convert between them. Edits drop the
 * layout and leave a text index, which the next Layout turns back into a caret index.
 */
#include "FixedCharMeasure.h"

#include "Shared/document/RichTextAttachment.h"
#include "Shared/editor/layout/EditorParagraph.h"
#include "Shared/editor/layout/FontCacheMeasure.h"
#include "Shared/editor/layout/TabStops.h"
#include "Shared/editor/layout/UniscribeSupport.h"
#include "Shared/editor/view/ParagraphDrawArgs.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/FontCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
const int W = CFixedCharMeasure::kWidth;
const int H = CFixedCharMeasure::kHeight;

class ParagraphLayout : public ::testing::Test
{
protected:
    // Builds the settings for one layout pass. Single-line and number fields do not wrap, and
    // modes other than rich text get fixed glyph metrics, as the tests' plain fields need.
    ParagraphLayoutContext Context(int nMode = FxEditModeRich, bool bMasked = false)
    {
        ParagraphLayoutContext context;
        context.pDC = m_dc.Get();
        context.pMeasure = &m_measure;
        context.nMode = nMode;
        context.bMasked = bMasked;
        context.bWrap = nMode != FxEditModeSingleLine && nMode != FxEditModeNumber;
        if (nMode != FxEditModeRich)
        {
            // The mask width of 7 differs from W = 8, so a result shows which of the two was used.
            context.nFixedGlyphWidth = bMasked ? 7 : W;
            context.nFixedGlyphHeight = H;
        }
        return context;
    }

    void Lay(CEditorParagraph& paragraph, int nWidth, int nMode = FxEditModeRich, bool bMasked = false,
             int* pCaret = nullptr)
    {
        // The rect starts at 10 and not at 0, which reveals whether a returned x contains the left
        // edge. It does not: the first caret of a left-aligned line is at 0.
        const RECT rect = {10, 0, 10 + nWidth, 500};
        // A caret passed in goes in as a text index and comes out as a caret index for the new
        // lines.
        paragraph.Layout(Context(nMode, bMasked), 0, rect, nullptr, pCaret);
    }

    static std::vector<int> LineStarts(const CEditorParagraph& paragraph)
    {
        std::vector<int> starts;
        for (int i = 0; i < paragraph.GetLineCount(); ++i)
        {
            // GetLineText returns the index of the line's first character; the second argument may
            // be null when just that is wanted.
            starts.push_back(paragraph.GetLineText(i, nullptr));
        }
        return starts;
    }

    CMemoryDC m_dc;
    CFixedCharMeasure m_measure;
};

struct BreakCase
{
    const char* name;
    const wchar_t* text;
    int width;
    int mode;
    // Expected first text index and width of the lines, in order. Blanks swallowed at a wrap
    // belong to the upper line but are left out of its width.
    std::vector<int> starts;
    std::vector<int> widths;
};
} // namespace

TEST_F(ParagraphLayout, BreaksLinesAsTheRulesSay)
{
    // A line takes characters while their sum stays below its width. "abcdef" is 48 pixels: at a
    // width of 48 the "f" moves down, at 49 it stays. A line takes at least one character even if
    // that is too wide, since otherwise the layout could not advance. Where the text has a break
    // opportunity, the break goes back to it; without one the word is cut.
    const BreakCase cases[] = {
        {"empty paragraph", L"", 100, 0, {0}, {0}},
        {"break at the blank; its width stays off the line", L"abc defg", 6 * W, 0, {0, 4}, {3 * W, 4 * W}},
        {"content exactly as wide as the line wraps", L"abcdef", 6 * W, 0, {0, 5}, {5 * W, W}},
        {"one pixel more keeps it on one line", L"abcdef", 6 * W + 1, 0, {0}, {6 * W}},
        {"a long word is cut between characters", L"abcdefghij", 4 * W + 1, 0, {0, 4, 8}, {4 * W, 4 * W, 2 * W}},
        {"a character wider than the line stands alone", L"\x4e00" L"ab", W, 0, {0, 1, 2}, {2 * W, W, W}},
        {"two blanks at a wrap are swallowed", L"abc  de", 5 * W, 0, {0, 5}, {3 * W, 2 * W}},
        {"a Tab at a wrap starts the next line", L"abcde\tx", 6 * W, 0, {0, 5}, {5 * W, 25 + W}},
        {"CJK wraps after any character", L"\x4e00\x4e01\x4e02\x4e03\x4e04", 5 * W, 0, {0, 2, 4},
         {4 * W, 4 * W, 2 * W}},
        {"single-line mode never wraps", L"abc def ghi jkl", 3 * W, FxEditModeSingleLine, {0}, {15 * W}},
        {"number mode never wraps", L"1234567890", 3 * W, FxEditModeNumber, {0}, {10 * W}},
    };
    // In the case with a Tab, the Tab follows 5 * 8 = 40 pixels of text. The stop is at 65, so it
    // is 25 wide, although it is the first character of its line.
    for (const BreakCase& c : cases)
    {
        CEditorParagraph paragraph(c.text, static_cast<int>(wcslen(c.text)));
        Lay(paragraph, c.width, c.mode);
        EXPECT_EQ(c.starts, LineStarts(paragraph)) << c.name;
        std::vector<int> widths;
        for (int i = 0; i < paragraph.GetLineCount(); ++i)
        {
            widths.push_back(paragraph.GetLineWidth(i));
            // The line height is checked even for the empty paragraph, which still has one line of
            // full height to hold the caret.
            EXPECT_EQ(H, paragraph.GetLineHeight(i)) << c.name << " line " << i;
        }
        EXPECT_EQ(c.widths, widths) << c.name;
        // Swallowed blanks keep their glyphs, so the number of glyphs equals the text length.
        EXPECT_EQ(static_cast<int>(wcslen(c.text)), paragraph.GetGlyphCount()) << c.name;
    }
}

TEST_F(ParagraphLayout, TabAfterAWrapIsMeasuredFromTheParagraphStart)
{
    // "aaaa " wraps; the Tab follows 4 + 1 + 2 characters = 56 pixels of the
    // paragraph, so it reaches the stop at 65 (9 wide), not 16 + 49.
    CEditorParagraph paragraph(L"aaaa bb\tc", 9);
    // The blank at the end of the first line is left out of that line's width but still counts in
    // the Tab's position, or the Tab would start at 48 and not 56.
    Lay(paragraph, 6 * W);
    ASSERT_EQ(2, paragraph.GetLineCount());
    EXPECT_EQ(9, paragraph.GetGlyphSize(7).cx);
    EXPECT_EQ(2 * W + 9 + W, paragraph.GetLineWidth(1));
    EXPECT_TRUE(paragraph.LineHasTab(1));
    EXPECT_FALSE(paragraph.LineHasTab(0));
}

TEST(TabStop, StopsEveryCharacterWidthTimesEightPlusOne)
{
    // With a character width of 8 the stops are 8 * 8 + 1 = 65 apart. From 60 the next would be 5
    // away, so the one at 130 is taken: 130 - 60 = 70.
    EXPECT_EQ(70, NextTabStop(8, 60)); // 5 left would be narrower than a character
    EXPECT_EQ(65, NextTabStop(8, 0));
    // Exactly one character width left is still enough: 65 - 57 = 8. From 64 just 1 pixel remains,
    // and the result is 130 - 64 = 66.
    EXPECT_EQ(8, NextTabStop(8, 57));
    EXPECT_EQ(66, NextTabStop(8, 64));
    EXPECT_EQ(1, NextTabStop(0, 5)); // no character width: the interval is 1
}

TEST_F(ParagraphLayout, MaskedTextMeasuresEveryCharacterAsTheMaskGlyph)
{
    // A Tab and a wide character are included because both would otherwise have widths of their
    // own. Masked, the four take 4 * 7 = 28 pixels, and caret 3 is at 21.
    CEditorParagraph paragraph(L"a\tb\x4e00", 4);
    Lay(paragraph, 500, FxEditModePlain, true);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(7, paragraph.GetGlyphSize(i).cx) << i;
    }
    EXPECT_EQ(28, paragraph.GetLineWidth(0));
    const RECT rect = {10, 0, 510, 500};
    EXPECT_EQ(21, paragraph.CaretToPoint(3, H, 7, rect, true, FxEditModePlain).x);
}

TEST_F(ParagraphLayout, CaretIndexesOfLinesOfFiveAndThree)
{
    CEditorParagraph paragraph(L"abcd efg", 8);
    Lay(paragraph, 6 * W);
    ASSERT_EQ(5, paragraph.GetLineLength(0));
    ASSERT_EQ(3, paragraph.GetLineLength(1));
    EXPECT_EQ(9, paragraph.GetLastCaretIndex());
    struct
    {
        int line, offset, text;
    } const expected[10] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 3, 3}, {0, 4, 4},
                            {0, 5, 5}, {1, 0, 5}, {1, 1, 6}, {1, 2, 7}, {1, 3, 8}};
    for (int caret = 0; caret <= 9; ++caret)
    {
        int nOffset = -1;
        EXPECT_EQ(expected[caret].line, paragraph.CaretToLine(caret, &nOffset)) << caret;
        EXPECT_EQ(expected[caret].offset, nOffset) << caret;
        EXPECT_EQ(expected[caret].text, paragraph.CaretToTextIndex(caret)) << caret;
    }
    EXPECT_EQ(8, paragraph.CaretToTextIndex(12)); // beyond the last stop: the text length
    // Text index 5 belongs to two carets, 5 and 6. Converted without a caret it counts as the
    // start of the lower line.
    EXPECT_EQ(1, paragraph.TextIndexToLine(5));
    EXPECT_EQ(0, paragraph.TextIndexToLine(4));
}

TEST_F(ParagraphLayout, CaretsGivenAsTextIndexesComeBackAsCaretIndexes)
{
    // A text index at the start of a lower line becomes that line's first caret, so 5 in "abcd
    // efg" gives 5 + 1 = 6. The end of the upper line cannot be expressed by a text index there.
    struct
    {
        const wchar_t* text;
        int width, textIndex, caret;
    } const cases[] = {
        {L"abcd efg", 6 * W, 4, 4},   // at the opportunity: end of the upper line
        {L"abcd efg", 6 * W, 5, 6},   // after it: the lower line
        {L"abcdefghij", 4 * W + 1, 4, 5}, // at a forced break: start of the lower line
        {L"abcdefghij", 4 * W + 1, 3, 3},
        {L"abc  de", 5 * W, 4, 4}, // between swallowed blanks: still the upper line
        {L"abc  de", 5 * W, 5, 6}, // where the lower line starts after them
        {L"abc  de", 5 * W, 3, 3},
    };
    for (const auto& c : cases)
    {
        CEditorParagraph paragraph(c.text, static_cast<int>(wcslen(c.text)));
        int nCaret = c.textIndex;
        Lay(paragraph, c.width, FxEditModeRich, false, &nCaret);
        EXPECT_EQ(c.caret, nCaret) << c.textIndex;
        // Converting back has to give the index that went in, on either side of the wrap.
        EXPECT_EQ(c.textIndex, paragraph.CaretToTextIndex(nCaret));
    }
}

TEST_F(ParagraphLayout, PointsAndCaretsMapBothWays)
{
    // The literal is split because a hex escape takes in as many hex digits as follow, and "c" and
    // "d" are hex digits.
    CEditorParagraph paragraph(L"ab\x14" L"cd", 5);
    CRichTextAttachment box(AttachmentTypeCheckBox);
    // Inserting at 2 pushes the placeholder to index 3, where the next call removes it. The length
    // is 5 again and the object is character 2.
    paragraph.InsertAttachment(2, box);
    paragraph.DeleteText(3, 1); // the object now stands for the placeholder
    Lay(paragraph, 500);
    const int nObject = paragraph.GetGlyphSize(2).cx;
    // Above a width of 2, the object's last pixel lies beyond its middle. The case at nObject - 1
    // thus shows that an object is hit over its whole width, while a character passes the caret on
    // from just after its half.
    ASSERT_GT(nObject, 2);
    struct
    {
        int x, caret;
    } const cases[] = {
        {0, 0}, {W / 2, 0}, {W / 2 + 1, 1}, {2 * W + 1, 2}, {2 * W + nObject - 1, 2}, {2 * W + nObject + 5, 4},
        {1000, 5},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.caret, paragraph.PointToCaret(0, c.x, FxEditModeRich, false)) << c.x;
    }
    // In exact mode a point outside the line gives -1 on both sides, where the nearest caret would
    // be 5 or 0.
    EXPECT_EQ(-1, paragraph.PointToCaret(0, 1000, FxEditModeRich, true));
    EXPECT_EQ(-1, paragraph.PointToCaret(0, -3, FxEditModeRich, true));
    const RECT rect = {10, 0, 510, 500};
    EXPECT_EQ(2 * W + nObject, paragraph.CaretToPoint(3, 0, 0, rect, false, FxEditModeRich).x);
}

TEST_F(ParagraphLayout, AlignmentShiftsPointsAndIsUndoneByHits)
{
    CEditorParagraph paragraph(L"abcd", 4);
    const RECT rect = {10, 0, 110, 500};
    struct
    {
        // The line is 4 * 8 = 32 pixels in a width of 100, so right alignment shifts it by 68 and
        // centring by 34.
        int alignment, mode, shift;
    } const cases[] = {
        {LineAlignRight, FxEditModeRich, 100 - 4 * W},
        {LineAlignCenter, FxEditModeRich, (100 - 4 * W) / 2},
        {LineAlignCenter, FxEditModePlain, 0}, // only right alignment moves plain fields
        {LineAlignRight, FxEditModePlain, 100 - 4 * W},
    };
    for (const auto& c : cases)
    {
        paragraph.SetAlignment(c.alignment);
        // The hit below is given no rect, so the shift it undoes comes from this layout. A changed
        // alignment needs a new Lay before points are converted.
        Lay(paragraph, 100, c.mode);
        EXPECT_EQ(c.shift + W, paragraph.CaretToPoint(1, H, W, rect, false, c.mode).x) << c.alignment << c.mode;
        EXPECT_EQ(1, paragraph.PointToCaret(0, c.shift + W, c.mode, false)) << c.alignment << c.mode;
    }
}

TEST_F(ParagraphLayout, HeightsFollowTheLargestCharacterOfEachLine)
{
    CEditorParagraph paragraph(L"ab cd", 5);
    LOGFONTW big = *paragraph.GetFontAt(0);
    // A negative height asks for a character height, so -30 gives 30 pixels. Start and end of
    // SetFont are inclusive; just the "d" gets larger.
    big.lfHeight = -30;
    paragraph.SetFont(4, 4, &big);
    // 25 pixels hold "ab " at 24, and "cd" goes to the second line. The larger "d" raises that
    // line alone.
    Lay(paragraph, 3 * W + 1);
    ASSERT_EQ(2, paragraph.GetLineCount());
    EXPECT_EQ(H, paragraph.GetLineHeight(0));
    EXPECT_EQ(30, paragraph.GetLineHeight(1));
    EXPECT_EQ(H + 30, paragraph.GetHeight());
    EXPECT_EQ(5, paragraph.GetLineHeight(7));
    // A glyph is marked where the font has to be set anew: at the first character and where the
    // font changes. Character 3 starts a line in the unchanged font and is not marked.
    EXPECT_TRUE(paragraph.IsGlyphNewFont(0));
    EXPECT_TRUE(paragraph.IsGlyphNewFont(4));
    EXPECT_FALSE(paragraph.IsGlyphNewFont(3));
    LOGFONTW font = {};
    // The last caret is 6 here, so 7 is beyond it and the last character's font is used.
    EXPECT_EQ(30, paragraph.GetCaretHeight(m_dc.Get(), 7, m_measure, &font));
    EXPECT_EQ(-30, font.lfHeight);
    EXPECT_EQ(H, paragraph.GetCaretHeight(m_dc.Get(), 0, m_measure, nullptr));
}

TEST_F(ParagraphLayout, WordBoundsForADoubleClick)
{
    CEditorParagraph paragraph(L"one two_x, \x4e00\x4e01 end", 17);
    Lay(paragraph, 500);
    // The caret 3 stands before the first blank, and the bounds take the following word along: 3
    // to 9 is " two_x". At the end of the text no character follows, so the word in front of the
    // caret is taken.
    struct
    {
        int caret, start, end;
    } const cases[] = {
        {1, 0, 3},   // inside a word
        {3, 3, 9},   // on a blank: the blank and the next word ('_' is a word character)
        {9, 9, 10},  // on the comma
        {11, 11, 12}, // on a CJK character: that one
        {17, 14, 17}, // at the end: the last word
    };
    for (const auto& c : cases)
    {
        int nStart = -1;
        int nEnd = -1;
        paragraph.GetWordBounds(c.caret, &nStart, &nEnd);
        EXPECT_EQ(c.start, nStart) << c.caret;
        EXPECT_EQ(c.end, nEnd) << c.caret;
    }
}

TEST_F(ParagraphLayout, CaretMovesByUnit)
{
    CEditorParagraph paragraph(L"word, next", 10);
    Lay(paragraph, 500);
    // Results are signed distances in carets and not new positions. A 0 says that the paragraph
    // has no further stop in that direction, and the caller then turns to the neighbouring
    // paragraph.
    struct
    {
        int caret, unit, move;
    } const cases[] = {
        {2, CaretMoveNextWord, 2},  // to the comma
        {4, CaretMoveNextWord, 2},  // then to the next word
        {6, CaretMoveNextWord, 4},  // at the text end: the distance to it
        {10, CaretMoveNextWord, 0}, // go on in the next paragraph
        {8, CaretMovePrevWord, -2},
        {6, CaretMovePrevWord, -2}, // over the blank, then the comma
        {0, CaretMovePrevWord, 0},
        {3, CaretMoveNextChar, 1},
        {10, CaretMoveNextChar, 0},
        {0, CaretMovePrevChar, 0},
        {3, CaretMovePrevChar, -1},
        {3, CaretMoveLineStart, -3},
        {3, CaretMoveLineEnd, 7},
        {0, CaretMoveParagraphEnd, 10},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.move, paragraph.GetCaretMove(c.caret, c.unit)) << c.caret << " unit " << c.unit;
    }
}

TEST_F(ParagraphLayout, WordMovesCountTheWrappedLineEndsTheyCross)
{
    // The lines have carets 0 to 5, 6 to 10 and 11 to 13. From caret 1 the next word starts at
    // text index 5, 4 characters on, but the wrap between them adds a stop, so the move is 5.
    CEditorParagraph paragraph(L"abcd efg hi", 11);
    Lay(paragraph, 6 * W); // "abcd " / "efg " / "hi"
    ASSERT_EQ(3, paragraph.GetLineCount());
    EXPECT_EQ(5, paragraph.GetCaretMove(1, CaretMoveNextWord));   // text 1 -> 5 = caret 6
    EXPECT_EQ(-5, paragraph.GetCaretMove(11, CaretMovePrevWord)); // text 9 -> 5 = caret 6
    EXPECT_EQ(-1, paragraph.GetCaretMove(7, CaretMoveLineStart));
    EXPECT_EQ(3, paragraph.GetCaretMove(7, CaretMoveLineEnd));
}

TEST_F(ParagraphLayout, TypingJoinsALinkOnlyBetweenTwoLinkedCharacters)
{
    // The link covers "bcd", characters 1 to 3 inclusive. Caret 2 has a linked character on both
    // sides; carets 1 and 4 touch the link on one side, so text typed at its edges stays outside
    // it.
    const CString strTarget(L"https://example.org/");
    struct
    {
        int caret;
        bool linked;
    } const cases[] = {{2, true}, {4, false}, {1, false}, {0, false}};
    for (const auto& c : cases)
    {
        CEditorParagraph paragraph(L"abcdef", 6);
        paragraph.SetLink(1, 3, &strTarget);
        int nCaret = c.caret;
        paragraph.InsertChar(L'x', &nCaret);
        EXPECT_EQ(c.caret + 1, nCaret);
        EXPECT_FALSE(paragraph.IsLaidOut());
        CString strLink;
        // The new character sits where the caret was before typing, hence c.caret and not nCaret.
        paragraph.GetFormatAt(c.caret, nullptr, nullptr, nullptr, nullptr, nullptr, &strLink);
        EXPECT_EQ(c.linked ? strTarget : CString(), strLink) << c.caret;
    }
}

TEST_F(ParagraphLayout, EditsLeaveTextIndexesAndNoLayout)
{
    CEditorParagraph paragraph(L"abcd efg", 8);
    Lay(paragraph, 6 * W);
    // Caret 7 is on the second line, so one is taken off for the wrap. Deleting backwards removes
    // the "e" at index 5 and leaves 5, a text index, because the lines that a caret index refers
    // to are gone.
    int nCaret = 7; // text index 6
    paragraph.DeleteChar(&nCaret, false);
    EXPECT_EQ(5, nCaret);
    EXPECT_EQ(CString(L"abcd fg"), paragraph.GetText());
    EXPECT_FALSE(paragraph.IsLaidOut());
    // Now without a layout, caret and text index are the same number. Deleting forwards removes
    // the "f" at 5 and does not move the caret.
    paragraph.DeleteChar(&nCaret, true);
    EXPECT_EQ(CString(L"abcd g"), paragraph.GetText());
    nCaret = 0;
    paragraph.DeleteChar(&nCaret, false); // at the start: nothing
    EXPECT_EQ(0, nCaret);
    EXPECT_EQ(CString(L"abcd g"), paragraph.GetText());

    // Laid out again so that the check after SplitTail shows the split dropping a layout that was
    // there.
    Lay(paragraph, 500);
    const CRichTextLine tail = paragraph.SplitTail(2);
    EXPECT_EQ(CString(L"ab"), paragraph.GetText());
    EXPECT_EQ(CString(L"cd g"), tail.GetText());
    EXPECT_FALSE(paragraph.IsLaidOut());
}

TEST_F(ParagraphLayout, AnExceptionLeavesAConsistentPartialLayout)
{
    const wchar_t* pszText = L"abcd efgh ijkl mnop";
    const int nLength = static_cast<int>(wcslen(pszText));
    // The counts place the failure at different depths: before the first character, inside the
    // first word and further into the text.
    for (int nFailAfter : {0, 1, 3, 8, 12})
    {
        CEditorParagraph paragraph(pszText, nLength);
        m_measure.FailAfter(nFailAfter);
        // Lay has to return normally; the exception is absorbed within Layout, which keeps what
        // was measured so far.
        Lay(paragraph, 6 * W);
        m_measure.FailAfter(-1);
        const int nGlyphs = paragraph.GetGlyphCount();
        EXPECT_LT(nGlyphs, nLength) << nFailAfter;
        ASSERT_GE(paragraph.GetLineCount(), 1);
        int nLines = 0;
        for (int i = 0; i < paragraph.GetLineCount(); ++i)
        {
            // 5 is what GetLineHeight gives for a line that has no stored height.
            EXPECT_NE(5, paragraph.GetLineHeight(i)) << "every line has a stored height";
            nLines += paragraph.GetLineLength(i);
        }
        // Lines still cover the whole text although fewer glyphs exist. A conversion by line
        // length must therefore not assume a glyph for the index it yields.
        EXPECT_EQ(nLength, nLines) << "the last line runs to the end of the text";
        EXPECT_EQ(nGlyphs * W, paragraph.GetLineWidth(paragraph.GetLineCount() - 1)) << "as wide as measured";
        // Every conversion stays inside what was measured.
        const RECT rect = {10, 0, 10 + 6 * W, 500};
        // Goes one caret beyond the last, as a caret kept from a fuller layout might.
        for (int caret = 0; caret <= paragraph.GetLastCaretIndex() + 1; ++caret)
        {
            const POINT pt = paragraph.CaretToPoint(caret, 0, 0, rect, false, FxEditModeRich);
            EXPECT_LE(pt.x, 6 * W + nGlyphs * W);
            int nStart = 0;
            int nEnd = 0;
            paragraph.GetWordBounds(caret, &nStart, &nEnd);
            paragraph.GetCaretMove(caret, CaretMoveNextWord);
        }
        const int nLastLine = paragraph.GetLineCount() - 1;
        // A hit far to the right still reaches the end of the text, not the last measured glyph.
        EXPECT_EQ(paragraph.GetLastCaretIndex(), paragraph.PointToCaret(nLastLine, 10000, FxEditModeRich, false));
    }
}

TEST_F(ParagraphLayout, ARealMonospacedFontThroughTheFontCache)
{
    CFontCache cache(false);
    CFontCacheMeasure measure(&cache);
    LOGFONTW font = {};
    font.lfHeight = -16;
    wcscpy(font.lfFaceName, L"DejaVu Sans Mono");
    const SIZE a = measure.GetCharSize(L'a', m_dc.Get(), font);
    const SIZE bigA = measure.GetCharSize(L'A', m_dc.Get(), font);
    // A width of 0 would let the comparison with 9 * a.cx pass without showing anything.
    ASSERT_GT(a.cx, 0);
    CEditorParagraph paragraph(L"", 0);
    // For an empty paragraph the range 0 to -1 holds no character, yet it sets the font that the
    // empty line is measured in.
    paragraph.SetFont(0, -1, &font);
    ParagraphLayoutContext context = Context();
    context.pMeasure = &measure;
    const RECT rect = {0, 0, 300, 300};
    paragraph.Layout(context, 0, rect, nullptr, nullptr);
    EXPECT_EQ(1, paragraph.GetLineCount());
    EXPECT_EQ(0, paragraph.GetLineWidth(0));
    context.nMode = FxEditModePlain;
    context.editFont = font;
    context.nFixedGlyphWidth = a.cx;
    // The line height is taken from "A" and the glyph width from "a", and the plain field has to
    // report both unchanged.
    context.nFixedGlyphHeight = bigA.cy;
    // One of the widest and one of the narrowest letters, so unequal advances would show in the
    // sum.
    CEditorParagraph plain(L"mmmm iiii", 9);
    plain.Layout(context, 0, rect, nullptr, nullptr);
    EXPECT_EQ(bigA.cy, plain.GetLineHeight(0));
    EXPECT_EQ(9 * a.cx, plain.GetLineWidth(0)) << "a monospaced face: every character as wide as 'a'";
}

TEST_F(ParagraphLayout, AssignmentCopiesTheParagraphButNeverTheLayout)
{
    const CString strTarget(L"https://example.org/");
    CEditorParagraph source(L"abc def", 7);
    source.SetLink(4, 6, &strTarget);
    source.SetAlignment(LineAlignRight);
    Lay(source, 500);
    CEditorParagraph target(L"old", 3);
    // The target gets a layout of its own first; without it, the checks after the assignment would
    // prove nothing.
    Lay(target, 500);
    target = source;
    EXPECT_FALSE(target.IsLaidOut());
    EXPECT_EQ(0, target.GetGlyphCount());
    EXPECT_TRUE(target.IsEqual(source));
    // Emptying the copy and then reading the source shows that the two do not share their text.
    target.SetLine(CRichTextLine());
    EXPECT_EQ(0, target.GetLength());
    EXPECT_EQ(CString(L"abc def"), source.GetText());
}

namespace
{
// A paragraph in one font laid out through a real font cache.
class ShapedParagraph : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_loader.IsAvailable())
        {
            // Skipping in SetUp also skips the test body, so on systems without the library the
            // tests are reported as skipped and not as failed.
            GTEST_SKIP() << "no shaping library";
        }
        m_font.lfHeight = -24;
        wcscpy(m_font.lfFaceName, L"DejaVu Sans");
    }

    void Lay(CEditorParagraph& paragraph)
    {
        paragraph.SetFont(0, paragraph.GetLength() - 1, &m_font);
        ParagraphLayoutContext context;
        context.pDC = m_dc.Get();
        context.pMeasure = &m_measure;
        const RECT rect = {0, 0, 3000, 300};
        paragraph.Layout(context, 0, rect, nullptr, nullptr);
    }

    // Each character on its own, as the layout measured before shaping.
    int IsolatedWidth(const wchar_t* pszText)
    {
        int nWidth = 0;
        for (const wchar_t* pch = pszText; *pch != 0; ++pch)
        {
            nWidth += m_measure.GetCharSize(*pch, m_dc.Get(), m_font).cx;
        }
        return nWidth;
    }

    // Drawn black on white; the columns that hold ink.
    std::vector<bool> InkedColumns(const CEditorParagraph& paragraph, int nWidth, int nHeight)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = nWidth;
        // A negative height makes the bitmap top-down, so pixel (x, y) is at y * nWidth + x. With
        // 32 bits per pixel the rows have no padding.
        info.bmiHeader.biHeight = -nHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* pBits = nullptr;
        HBITMAP hBitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), hBitmap);
        // A new bitmap is all zero, which is black; without the white fill each column would count
        // as inked.
        dc.FillSolidRect(0, 0, nWidth, nHeight, RGB(255, 255, 255));
        ::SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
        ParagraphDrawArgs args;
        // The same cache that measured the text, so the glyphs are drawn in the fonts their widths
        // came from.
        args.pFontCache = &m_cache;
        args.crText = RGB(0, 0, 0);
        args.clip = RECT{0, 0, nWidth, nHeight};
        paragraph.Draw(&dc, args);
        ::GdiFlush();
        std::vector<bool> inked(static_cast<size_t>(nWidth), false);
        // The pixels are read directly from memory, which is valid once GdiFlush has carried out
        // the batched drawing calls.
        const DWORD* pPixels = static_cast<const DWORD*>(pBits);
        for (int y = 0; y < nHeight; ++y)
        {
            for (int x = 0; x < nWidth; ++x)
            {
                // The mask drops the unused top byte. Grey edge pixels count as ink too, which is
                // why the tests allow a few pixels of tolerance.
                if ((pPixels[y * nWidth + x] & 0xFFFFFF) != 0xFFFFFF)
                {
                    inked[static_cast<size_t>(x)] = true;
                }
            }
        }
        ::SelectObject(dc.GetSafeHdc(), hOld);
        ::DeleteObject(hBitmap);
        // The bitmap is deselected before it is deleted, as GDI requires, and the result is a
        // separate copy of what was seen.
        return inked;
    }

    // The widest run of blank columns between the first and the last ink.
    static int WidestGap(const std::vector<bool>& inked, int* pFirst, int* pLast)
    {
        *pFirst = -1;
        *pLast = -1;
        int nGap = 0;
        int nRun = 0;
        for (int x = 0; x < static_cast<int>(inked.size()); ++x)
        {
            if (!inked[static_cast<size_t>(x)])
            {
                ++nRun;
                continue;
            }
            // A run counts as a gap once ink follows it, and just if ink came before, so blank
            // margins are left out. Ink in columns 3, 4 and 9 gives first 3, last 9 and a gap of
            // 4. Without ink, first and last stay -1.
            if (*pFirst >= 0)
            {
                nGap = std::max(nGap, nRun);
            }
            *pFirst = *pFirst < 0 ? x : *pFirst;
            *pLast = x;
            nRun = 0;
        }
        return nGap;
    }

    CUniscribeSupport m_loader;
    CMemoryDC m_dc;
    // Declared before m_measure, which takes its address on construction and is destroyed first.
    CFontCache m_cache{false};
    CFontCacheMeasure m_measure{&m_cache};
    LOGFONTW m_font = {};
};
} // namespace

// Arabic letters join: the word shaped as a whole is narrower than its
// letters one by one, and the ink stays inside the measured width.
TEST_F(ShapedParagraph, JoinedArabicIsNarrowerThanItsIsolatedLetters)
{
    const wchar_t text[] = L"\x0628\x064A\x0646\x0647\x0645\x0627 \x0645\x0643\x062A\x0628\x0629";
    CEditorParagraph paragraph(text, static_cast<int>(wcslen(text)));
    Lay(paragraph);
    const int nWidth = paragraph.GetLineWidth(0);
    EXPECT_LT(nWidth, IsolatedWidth(text));
    EXPECT_GT(nWidth, 0);
    int nFirst = 0;
    int nLast = 0;
    // The 40 extra columns catch ink that overruns the measured width; in a bitmap of exactly
    // nWidth it would be cut off unnoticed.
    const std::vector<bool> inked = InkedColumns(paragraph, nWidth + 40, 60);
    WidestGap(inked, &nFirst, &nLast);
    // A blank drawing gives -1 and must stop here, since it would pass the upper bound below.
    ASSERT_GE(nFirst, 0);
    EXPECT_LE(nLast, nWidth + 2);
    // The lower bound makes sure that the word really spreads over its width: ink bunched at the
    // left would satisfy the upper bound alone.
    EXPECT_GE(nLast - nFirst, nWidth * 3 / 4);
}

// An override run reads its letters right to left with no gaps: it is as
// wide as its letters' advances (the controls take no room) and its ink
// shows no wider gap than the blank.
TEST_F(ShapedParagraph, AnOverrideRunHasNoGaps)
{
    // U+202E starts a right-to-left override and U+202C ends it. The literals are split because
    // "abc" consists of hex digits, which the escape would take in.
    const wchar_t text[] = L"\x202E" L"abc defgh" L"\x202C";
    CEditorParagraph paragraph(text, static_cast<int>(wcslen(text)));
    Lay(paragraph);
    // The expected width is that of the 9 visible characters measured as one string in the same
    // font. The old font is selected back so that the device context is left as it was found.
    const HGDIOBJ hOld = m_cache.SelectFont(m_dc.Get(), m_font);
    SIZE letters = {};
    ::GetTextExtentPoint32W(m_dc.Get()->GetSafeHdc(), L"abc defgh", 9, &letters);
    m_dc.Get()->SelectObject(hOld);
    EXPECT_EQ(letters.cx, paragraph.GetLineWidth(0));
    const int nBlank = m_measure.GetCharSize(L' ', m_dc.Get(), m_font).cx;
    int nFirst = 0;
    int nLast = 0;
    const int nGap = WidestGap(InkedColumns(paragraph, letters.cx + 40, 60), &nFirst, &nLast);
    ASSERT_GE(nFirst, 0);
    // The widest gap allowed is the blank, plus a few pixels for the empty margins of the letters
    // beside it. Letters placed at the wrong advances would open wider gaps.
    EXPECT_LE(nGap, nBlank + 4);
    EXPECT_LE(nLast, letters.cx + 2);
}
