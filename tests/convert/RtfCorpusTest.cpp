/*
 * Imports RTF files from a corpus kept beside the repository and compares their text with pandoc's
 * output or with strings checked by hand. RtfFolder gives an empty string when the corpus is
 * absent; each test looks at that first and skips, so a missing corpus is not a failure.
 * ImportFile then loads the bytes and fills a document, whose plain text is compared with white
 * space evened out, since layout is not what these tests are about.
 */
#include "ConvertTestSupport.h"

#include "Shared/convert/RtfReader.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextLine.h"

#include <gtest/gtest.h>

using namespace converttest;

namespace
{
// Names without folder or extension; ImportFile adds both.
const wchar_t* const CorpusFiles[] = {L"accent", L"formatting", L"image", L"link", L"list_complex",
                                      L"table_nested_malformed_itap", L"table_simple", L"unicode"};

// The result must stay empty when there is no corpus, and not become "rtf\", because the tests
// take emptiness as the sign to skip.
CString RtfFolder()
{
    const CString strCorpora = CorporaFolder();
    return strCorpora.IsEmpty() ? CString() : strCorpora + L"rtf\\";
}

// An unreadable file is reported as a failure of its own, which tells it apart from a file the
// importer refuses. Both cases return false.
bool ImportFile(const CString& strName, CRichTextDocument& document)
{
    std::string bytes;
    if (!ReadBytes(RtfFolder() + strName + L".rtf", bytes))
    {
        ADD_FAILURE() << "cannot read " << strName.GetString();
        return false;
    }
    return ImportRtf(document, bytes.data(), bytes.size(), true);
}
} // namespace

TEST(RtfCorpus, EveryFileImports)
{
    if (RtfFolder().IsEmpty())
    {
        GTEST_SKIP() << "RTF corpus not found beside the repository (shared\\corpora\\rtf)";
    }
    for (const wchar_t* pszName : CorpusFiles)
    {
        CRichTextDocument document;
        EXPECT_TRUE(ImportFile(pszName, document)) << pszName;
        EXPECT_GT(document.GetLineCount(), 0) << pszName;
    }
}

// Files whose text pandoc reads the same way, compared after white space is
// evened out.
TEST(RtfCorpus, PlainTextMatchesPandoc)
{
    if (RtfFolder().IsEmpty())
    {
        GTEST_SKIP() << "RTF corpus not found beside the repository (shared\\corpora\\rtf)";
    }
    // The pandoc texts can be missing while the corpus is there, hence the second check.
    if (!FolderExists(PandocTextsFolder()))
    {
        GTEST_SKIP() << "no pandoc texts in build\\win64\\test-data\\pandoc (pandoc not installed?)";
    }
    for (const wchar_t* pszName : {L"accent", L"link", L"table_simple"})
    {
        std::string expected;
        ASSERT_TRUE(ReadBytes(PandocTextsFolder() + pszName + L".txt", expected)) << pszName;
        std::wstring strExpected = NormalizeSpaces(FromUtf8(expected));
        if (std::wstring(pszName) == L"table_simple")
        {
            // pandoc draws the table's rules and its cells side by side.
            std::wstring cells;
            for (wchar_t ch : strExpected)
            {
                // Keeps the cell letters A to H and drops rules and blanks, which leaves the cells
                // in reading order.
                cells += (ch >= L'A' && ch <= L'H') ? std::wstring(1, ch) : std::wstring();
            }
            strExpected = cells;
        }
        CRichTextDocument document;
        ASSERT_TRUE(ImportFile(pszName, document));
        std::wstring strActual = NormalizeSpaces(PlainText(document));
        if (std::wstring(pszName) == L"table_simple")
        {
            std::wstring letters;
            for (wchar_t ch : strActual)
            {
                // The imported side loses nothing but its blanks, so a stray character from the
                // reader still makes the comparison fail.
                letters += ch != L' ' ? std::wstring(1, ch) : std::wstring();
            }
            strActual = letters;
        }
        EXPECT_EQ(strActual, strExpected) << pszName;
    }
}

TEST(RtfCorpus, HandCheckedTexts)
{
    if (RtfFolder().IsEmpty())
    {
        GTEST_SKIP() << "RTF corpus not found beside the repository (shared\\corpora\\rtf)";
    }
    // pandoc drops the character behind a "\uN" escape, so this one is checked by hand.
    CRichTextDocument unicode;
    ASSERT_TRUE(ImportFile(L"unicode", unicode));
    // The expected characters follow each other without separators, so a lost character or a
    // fallback wrongly taken as text would show up.
    EXPECT_EQ(NormalizeSpaces(PlainText(unicode)), L"\x201Chi\x201D\x2018hi\x2019\xF0B7\x03B1\x00E4");

    CRichTextDocument image;
    ASSERT_TRUE(ImportFile(L"image", image));
    // This check is fatal because GetLine(0) below needs a line.
    ASSERT_GE(image.GetLineCount(), 1);
    EXPECT_EQ(image.GetLine(0)->GetAttachmentCount(), 1);

    CRichTextDocument formatting;
    ASSERT_TRUE(ImportFile(L"formatting", formatting));
    const std::wstring strText = NormalizeSpaces(PlainText(formatting));
    // Looks for the words alone; their formats are not examined here.
    for (const wchar_t* pszWord : {L"bold", L"italics", L"underlined", L"strikeout", L"superscript"})
    {
        EXPECT_NE(strText.find(pszWord), std::wstring::npos) << pszWord;
    }
}
