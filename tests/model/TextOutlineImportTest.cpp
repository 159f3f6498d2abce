/*
 * Checks how plain text is split into outline items, either at separator lines or by tab
 * indentation. A table pairs each input with the items expected from it, and one test runs them
 * all through the importer and compares level, title and body. A second test covers the static
 * text helpers on their own.
 */
#include "Shared/document/RichTextDocument.h"
#include "app/model/TextOutlineImporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One expected item: level, title, body text.
struct Expected
{
    // Counted from 0 for the top level.
    int nLevel;
    const wchar_t* pszTitle;
    const wchar_t* pszBody;
};

struct OutlineCase
{
    const char* pszName;
    const wchar_t* pszText;
    // When false, the item list is left empty, and the test then also demands that the importer
    // delivered no items.
    bool bImported;
    std::vector<Expected> items;
};

// Makes tabs and line ends visible in failure messages, where they would otherwise be lost. The
// cast cuts wide characters down to one byte, so different characters beyond that range could
// compare equal; the texts used here are plain ASCII.
std::string Narrow(const CString& strText)
{
    std::string result;
    for (int i = 0; i < strText.GetLength(); ++i)
    {
        wchar_t ch = strText[i];
        result += ch == L'\t' ? std::string("\\t") : ch == L'\r' ? std::string("\\r") : ch == L'\n' ? std::string("\\n")
                                                                                                   : std::string(1, static_cast<char>(ch));
    }
    return result;
}

const std::vector<OutlineCase>& Cases()
{
    // The user marker wins over the default one, which then stays in the body as text, and
    // separators win over tabs. Of two "--" lines only the first separates. Line ends come out as
    // CR LF even if the input had LF alone. In a tab outline the tabs give the level, and lines
    // below a note become its body: "Note" with two tabs is at level 2, and "body" with three is
    // its text. In the last case the bare lines A and B are titles, while E and F after the deeper
    // subtree become bodies without a title.
    static const std::vector<OutlineCase> s_cases = {
        {"separator line", L"A\r\n=-=\r\nB", true, {{0, L"", L"A"}, {0, L"", L"B"}}},
        {"separator with LF lines", L"A\n=-=\nB\n", true, {{0, L"", L"A"}, {0, L"", L"B\r\n"}}},
        {"user marker before the default", L"A\r\n##\r\nB\r\n=-=\r\nC", true,
         {{0, L"", L"A"}, {0, L"", L"B\r\n=-=\r\nC"}}},
        {"dashes", L"A\r\n--\r\n--\r\nB", true, {{0, L"", L"A"}, {0, L"", L"--\r\nB"}}},
        {"empty part between separators", L"A\r\n=-=\r\n\r\n=-=\r\nB", true,
         {{0, L"", L"A"}, {0, L"", L""}, {0, L"", L"B"}}},
        {"separator wins over tabs", L"A\r\n\tx\r\n=-=\r\nB\r\n\ty", true,
         {{0, L"", L"A\r\n\tx"}, {0, L"", L"B\r\n\ty"}}},
        {"separated parts lose their common indent", L"\tA\r\n\t\tB\r\n=-=\r\nC", true,
         {{0, L"", L"A\r\n\tB"}, {0, L"", L"C"}}},
        {"tab outline of folders and a note", L"Root\r\n\tFolder\r\n\t\tNote\r\n\t\t\tbody", true,
         {{0, L"Root", L""}, {1, L"Folder", L""}, {2, L"Note", L"body"}}},
        {"sibling notes end each other", L"Top\r\n\tOne\r\n\t\tfirst  \r\n\tTwo\r\n\t\tsecond", true,
         {{0, L"Top", L""}, {1, L"One", L"first"}, {1, L"Two", L"second"}}},
        {"empty line inside a body", L"Top\r\n\tOne\r\n\t\ta\r\n\r\n\t\tb", true,
         {{0, L"Top", L""}, {1, L"One", L"a\r\n\r\nb"}}},
        {"one line", L"just a line", true, {{0, L"", L"just a line"}}},
        {"second line starts with a letter", L"Title\r\nplain text", false, {}},
        {"starts with a tab", L"\tTitle\r\n\tMore", false, {}},
        {"marked outline", L"Top\r\n\t[Note]\r\n\t\tHeading\r\n\t\t\tbody", true,
         {{0, L"Top", L""}, {1, L"", L"Heading\r\n\tbody"}}},
        {"siblings before and after a deeper subtree", L"Top\r\n\tA\r\n\tB\r\n\t\tC\r\n\t\t\tD\r\n\tE\r\n\tF", true,
         {{0, L"Top", L""}, {1, L"A", L""}, {1, L"B", L""}, {2, L"C", L"D"}, {1, L"", L"E"}, {1, L"", L"F"}}},
    };
    return s_cases;
}
} // namespace

TEST(TextOutlineImportTest, LayoutsFromTable)
{
    for (const OutlineCase& test : Cases())
    {
        SCOPED_TRACE(test.pszName);
        CImportedItemArray items;
        // The user marker is passed in each case, so texts without it also show that it does no
        // harm.
        CTextOutlineImporter importer(test.pszText, L"##");
        ASSERT_EQ(test.bImported, importer.Import(items));
        // Must end the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(test.items.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(test.items[i].nLevel, items[i].m_nLevel);
            EXPECT_EQ(Narrow(test.items[i].pszTitle), Narrow(items[i].m_strTitle));
            CString strBody;
            DocumentToPlainText(items[i].m_body, strBody);
            EXPECT_EQ(Narrow(test.items[i].pszBody), Narrow(strBody));
        }
    }
}

TEST(TextOutlineImportTest, TextTests)
{
    EXPECT_TRUE(CTextOutlineImporter::IsTabOutlineText(L"A\r\n\tB\r\n\r\n\tC"));
    EXPECT_FALSE(CTextOutlineImporter::IsTabOutlineText(L"A\r\nB"));
    // The first line has to start without a tab; the empty line in the text above does no harm.
    EXPECT_FALSE(CTextOutlineImporter::IsTabOutlineText(L"\tA"));
    EXPECT_TRUE(CTextOutlineImporter::HasNoteMarkerLines(L"A\r\n\t\t[Note]\r\nB"));
    EXPECT_TRUE(CTextOutlineImporter::HasNoteMarkerLines(L"A\n[Note]\r\nB"));
    // A marker on the very first line does not count. It must follow a line break, with nothing
    // but tabs before it, as the other cases show.
    EXPECT_FALSE(CTextOutlineImporter::HasNoteMarkerLines(L"[Note]\r\nB"));
    EXPECT_FALSE(CTextOutlineImporter::HasNoteMarkerLines(L"A x[Note]\r\nB"));
    // One tab is common to the three lines with text, so b keeps one of its two. The empty line
    // has no tab but does not bring the common indent down to zero.
    EXPECT_EQ(Narrow(L"a\r\n\tb\r\n\r\nc"),
              Narrow(CTextOutlineImporter::RemoveCommonIndent(L"\ta\r\n\t\tb\r\n\r\n\tc", false)));
    // With true, the leading empty line and the marker line are dropped as well.
    EXPECT_EQ(Narrow(L"x"), Narrow(CTextOutlineImporter::RemoveCommonIndent(L"\r\n[Note]\r\nx", true)));
}
