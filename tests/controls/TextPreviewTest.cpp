/*
 * Checks the shortening of a text for a preview: a carriage return ends a line, longer lines are
 * cut after 60 characters and marked with dots, and the result stops after 40 line breaks.
 */
#include "Shared/controls/TextPreview.h"

#include <gtest/gtest.h>

TEST(TextPreviewTest, ShortTextsAndLineBreaks)
{
    struct Case
    {
        LPCWSTR pszText;
        LPCWSTR pszExpected;
    };
    const Case cases[] = {
        {L"", L""},
        {L"one line", L"one line"},
        {L"a\r\nb", L"a\r\nb"},
        {L"a\rb", L"a\r\nb"},
        {L"a\nb", L"a\nb"}, // a line feed alone is an ordinary character
        {L"a\r\n\r\nb\r", L"a\r\n\r\nb\r\n"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CString(c.pszExpected), MakePreviewText(c.pszText)) << c.pszText;
    }
}

TEST(TextPreviewTest, LongLinesAreCutAfterSixtyCharacters)
{
    CString strLine(L'x', 60);
    EXPECT_EQ(strLine, MakePreviewText(strLine));
    EXPECT_EQ(strLine + L"...", MakePreviewText(strLine + L"y"));
    // The cut drops the 500 further characters but keeps the line break, and counting starts again
    // on the next line.
    EXPECT_EQ(strLine + L"...\r\nab", MakePreviewText(strLine + CString(L'y', 500) + L"\r\nab"));
}

TEST(TextPreviewTest, EndsAfterTheFortiethLineBreak)
{
    CString strText;
    CString strExpected;
    for (int i = 0; i < 50; ++i)
    {
        strText += L"l\r\n";
        if (i < 40)
        {
            // The fortieth break itself is kept, and no dots mark the ten lines that are dropped.
            strExpected += L"l\r\n";
        }
    }
    EXPECT_EQ(strExpected, MakePreviewText(strText));
}
