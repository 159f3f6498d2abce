/*
 * Runs the HTML import over Evernote exports and a saved clipboard text, and compares the outcome
 * with expected texts, object counts and table sizes. ReadEnex cuts an export into notes by plain
 * string search, ReadResource decodes their attachments, and ImportNote passes both to ImportHtml.
 * The resulting documents are read through CountObjects, TextWithoutObjects or PlainText. Tests
 * skip themselves when the corpora folder is missing, so a machine without the data reports no
 * failure.
 */
#include "ConvertTestSupport.h"

#include "Shared/convert/HtmlImport.h"
#include "Shared/core/Base64.h"
#include "Shared/core/Md5.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/TableManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace converttest;

namespace
{
// One note of an Evernote file: its content (UTF-8 HTML) and resources.
struct EnexNote
{
    std::string content;
    EnexResourceArray resources;
};

// Returns the text after the first pszOpen at or past nFrom, up to the next pszClose. An absent
// marker gives an empty string, the same as an empty element; an nFrom of npos finds nothing, so
// the result of a failed find can be passed straight in.
std::string Between(const std::string& text, const char* pszOpen, const char* pszClose, size_t nFrom = 0)
{
    const size_t nOpen = text.find(pszOpen, nFrom);
    if (nOpen == std::string::npos)
    {
        return std::string();
    }
    const size_t nStart = nOpen + strlen(pszOpen);
    const size_t nClose = text.find(pszClose, nStart);
    return nClose == std::string::npos ? std::string() : text.substr(nStart, nClose - nStart);
}

EnexResource ReadResource(const std::string& block)
{
    EnexResource resource;
    // Looking for ">" from the start of the data tag steps over its attributes, so the text begins
    // right at the encoded bytes.
    const std::string data = Between(block, ">", "</data>", block.find("<data"));
    const CString strData(data.c_str());
    // The first size is computed from the text length to give the decoder room; the second resize
    // cuts the buffer to the bytes really written.
    const int nCapacity = Base64DecodedLength(strData.GetLength());
    resource.data.Resize(static_cast<ULONGLONG>(nCapacity));
    const int nBytes = Base64Decode(resource.data.GetData(), nCapacity, strData, strData.GetLength());
    resource.data.Resize(static_cast<ULONGLONG>(nBytes));
    // Evernote content refers to a resource by the MD5 of its bytes, so the hash must cover the
    // decoded data, not the Base64 text.
    resource.strHash = Md5HexOfBytes(resource.data.GetData(), static_cast<size_t>(nBytes));
    const std::string name = Between(block, "<file-name>", "</file-name>");
    resource.strFileName = name.empty() ? CString(L"unnamed file") : CString(FromUtf8(name).c_str());
    return resource;
}

// The notes of an Evernote export, as the data model's import reads them.
std::vector<EnexNote> ReadEnex(const CString& strPath)
{
    std::vector<EnexNote> notes;
    std::string bytes;
    if (!ReadBytes(strPath, bytes))
    {
        return notes;
    }
    // Adding 1 moves the search off the current tag. The closing ">" in the pattern keeps longer
    // tag names that begin with "note" from matching.
    for (size_t nNote = bytes.find("<note>"); nNote != std::string::npos; nNote = bytes.find("<note>", nNote + 1))
    {
        const std::string note = Between(bytes, "<note>", "</note>", nNote);
        EnexNote entry;
        // The note's HTML sits in a CDATA section inside the content element; without one, the
        // content comes out empty.
        entry.content = Between(Between(note, "<content>", "</content>"), "<![CDATA[", "]]>");
        for (size_t nRes = note.find("<resource>"); nRes != std::string::npos;
             nRes = note.find("<resource>", nRes + 1))
        {
            entry.resources.push_back(ReadResource(Between(note, "<resource>", "</resource>", nRes)));
        }
        notes.push_back(std::move(entry));
    }
    return notes;
}

bool ImportNote(const EnexNote& note, CRichTextDocument& document)
{
    const CString strHtml(FromUtf8(note.content).c_str());
    // The import gets a pointer to the note's resources, so the note must live through the call. A
    // temporary from ReadEnex does, as it lasts until the end of the full expression.
    return ImportHtml(document, strHtml, CString(), -1, -1, false, 600, &note.resources, nullptr);
}

CString EnexPath(const wchar_t* pszName)
{
    return CorporaFolder() + L"enex\\" + pszName + L".enex";
}

int CountObjects(const CRichTextDocument& document, int nType)
{
    int nCount = 0;
    for (int i = 0; i < document.GetLineCount(); ++i)
    {
        const CRichTextLine& line = *document.GetLine(i);
        for (int j = 0; j < line.GetAttachmentCount(); ++j)
        {
            nCount += line.GetAttachment(j)->GetType() == nType ? 1 : 0;
        }
    }
    return nCount;
}

// The paragraphs' text, objects as blanks (pandoc shows no text for them).
std::wstring TextWithoutObjects(const CRichTextDocument& document)
{
    std::wstring text;
    for (int i = 0; i < document.GetLineCount(); ++i)
    {
        CString strLine = document.GetLine(i)->GetText();
        strLine.Replace(ObjectCharacter, L' ');
        text += strLine.GetString();
        // The newline keeps the last word of one line apart from the first of the next once
        // NormalizeSpaces folds it to a blank.
        text += L"\n";
    }
    return text;
}

const wchar_t* const EnexFiles[] = {L"Colors",         L"test-checklist",    L"test-encryption",
                                    L"test-links",     L"test-noteWithPdf",  L"test-reminder",
                                    L"test-specialItems", L"test-sublists-valid", L"test-table",
                                    L"test-textWithImage", L"test-webclip_article"};
} // namespace

TEST(HtmlCorpus, EveryEvernoteNoteImports)
{
    if (CorporaFolder().IsEmpty())
    {
        GTEST_SKIP() << "corpora not found beside the repository (shared\\corpora\\enex)";
    }
    for (const wchar_t* pszName : EnexFiles)
    {
        const std::vector<EnexNote> notes = ReadEnex(EnexPath(pszName));
        // ReadEnex reports an unreadable file as no notes, so without this check the loop would
        // pass having tested nothing.
        ASSERT_FALSE(notes.empty()) << pszName;
        for (const EnexNote& note : notes)
        {
            CRichTextDocument document;
            EXPECT_TRUE(ImportNote(note, document)) << pszName;
            EXPECT_GT(document.GetLineCount(), 0) << pszName;
        }
    }
}

// Notes whose text pandoc reads the same way, compared after white space is
// evened out (object characters count as white space).
TEST(HtmlCorpus, PlainTextMatchesPandoc)
{
    if (CorporaFolder().IsEmpty())
    {
        GTEST_SKIP() << "corpora not found beside the repository (shared\\corpora\\enex)";
    }
    const CString strTexts = ModuleFolder() + L"..\\..\\test-data\\pandoc-html\\";
    if (!FolderExists(strTexts))
    {
        GTEST_SKIP() << "no pandoc texts in build\\win64\\test-data\\pandoc-html (pandoc not installed?)";
    }
    struct Case
    {
        const wchar_t* file;
        int note;
    };
    // Note numbers count from 1, matching the text file names: "test-links" with 2 reads
    // test-links.2.txt and compares it with notes[1].
    const Case cases[] = {{L"Colors", 1},          {L"test-encryption", 1}, {L"test-links", 1},
                          {L"test-links", 2},      {L"test-textWithImage", 1}};
    for (const Case& c : cases)
    {
        CString strExpectedName;
        strExpectedName.Format(L"%s.%d.txt", c.file, c.note);
        std::string expected;
        // The folder is known to exist by now, so a missing text is a failure and not a reason to
        // skip.
        ASSERT_TRUE(ReadBytes(strTexts + strExpectedName, expected)) << c.file;
        const std::vector<EnexNote> notes = ReadEnex(EnexPath(c.file));
        ASSERT_GE(static_cast<int>(notes.size()), c.note) << c.file;
        CRichTextDocument document;
        ASSERT_TRUE(ImportNote(notes[c.note - 1], document)) << c.file;
        EXPECT_EQ(NormalizeSpaces(FromUtf8(expected)), NormalizeSpaces(TextWithoutObjects(document))) << c.file;
    }
}

TEST(HtmlCorpus, EvernoteObjectsAndTables)
{
    if (CorporaFolder().IsEmpty())
    {
        GTEST_SKIP() << "corpora not found beside the repository (shared\\corpora\\enex)";
    }
    CRichTextDocument image;
    ASSERT_TRUE(ImportNote(ReadEnex(EnexPath(L"test-textWithImage"))[0], image));
    EXPECT_EQ(1, CountObjects(image, AttachmentTypeFile));

    CRichTextDocument pdf;
    ASSERT_TRUE(ImportNote(ReadEnex(EnexPath(L"test-noteWithPdf"))[0], pdf));
    ASSERT_EQ(1, CountObjects(pdf, AttachmentTypeFile));

    CRichTextDocument special;
    ASSERT_TRUE(ImportNote(ReadEnex(EnexPath(L"test-specialItems"))[0], special));
    EXPECT_EQ(2, CountObjects(special, AttachmentTypeCheckBox));
    const std::wstring strSpecial = NormalizeSpaces(PlainText(special));
    // List numbers are part of the plain text, and NormalizeSpaces turns the line break between
    // the two items into a blank.
    EXPECT_NE(std::wstring::npos, strSpecial.find(L"1. numberedList1 2. numberedList2")) << strSpecial;

    CRichTextDocument table;
    ASSERT_TRUE(ImportNote(ReadEnex(EnexPath(L"test-table"))[0], table));
    // Must stop the test on failure, because the next line takes table 0.
    ASSERT_EQ(1, table.GetTables().GetTableCount());
    EXPECT_EQ(2, table.GetTables().GetTable(0)->GetRowCount());
}

TEST(HtmlCorpus, ClipboardFragment)
{
    if (CorporaFolder().IsEmpty())
    {
        GTEST_SKIP() << "corpora not found beside the repository (shared\\corpora\\cfhtml)";
    }
    std::string bytes;
    ASSERT_TRUE(ReadBytes(CorporaFolder() + L"cfhtml\\clipboard_ms_input.txt", bytes));
    CRichTextDocument document;
    ASSERT_TRUE(ImportHtmlUtf8(document, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()),
                               CString(), true, 600));
    const std::wstring strText = NormalizeSpaces(PlainText(document));
    // In the last part the blank after x2192 also ends the hex escape; a hex digit there would be
    // read into it.
    for (const wchar_t* pszPart : {L"1. Add to the hosts file ():", L"127.0.0.1 jk.test",
                                   L"\x2192 if you want to access XAMPP , setup my own DNS (routes's wettings)"})
    {
        EXPECT_NE(std::wstring::npos, strText.find(pszPart)) << pszPart << " in " << strText.size();
    }
    bool bLinked = false;
    for (int i = 0; i < document.GetLineCount(); ++i)
    {
        const CRichTextLine& line = *document.GetLine(i);
        for (int j = 0; j < line.GetLength() && !bLinked; ++j)
        {
            // A Find result of 0 means that the link begins with this prefix; the inner loop does
            // no more work once one is found.
            bLinked = line.GetLinkAt(j).Find(L"https://user-images.githubusercontent.com/") == 0;
        }
    }
    EXPECT_TRUE(bLinked);
}
