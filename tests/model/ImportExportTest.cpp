#include "ModelTestSupport.h"

#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Launcher.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextLine.h"
#include "tests/convert/ConvertTestSupport.h"
#include "tests/framework/ConsoleRun.h"

#include <fstream>
#include <string>

using converttest::CorporaFolder;
using converttest::FolderExists;
using converttest::ReadBytes;

namespace
{
// Binary mode keeps "\r\n" and zero bytes exactly as given, and the string's own length decides
// how much is written, so UTF-16 samples pass through whole. An existing file of that name is
// replaced.
void WriteFileBytes(const CString& strPath, const std::string& bytes)
{
    std::ofstream file(strPath.GetString(), std::ios::binary);
    file << bytes;
}

// Flattens the rich text body to plain text with "\r\n" between lines, the form in which the
// expectations below are written.
CString BodyText(const CImportedItem& item)
{
    CString strText;
    DocumentToPlainText(item.m_body, strText);
    return strText;
}

// The item's level and title, and a body that starts with the text.
void ExpectItem(const CImportedItem& item, int nLevel, LPCWSTR pszTitle, LPCWSTR pszBodyStart)
{
    EXPECT_EQ(nLevel, item.m_nLevel);
    EXPECT_EQ(CString(pszTitle), item.m_strTitle);
    // Find must give 0, so the text has to stand at the very start; what follows it is not
    // checked. A missing text gives -1 and prints the whole body.
    EXPECT_EQ(0, BodyText(item).Find(pszBodyStart)) << CStringA(BodyText(item)).GetString();
}
} // namespace

class ImportExportTest : public ModelTest
{
protected:
    // The result of ImportFiles is dropped on purpose of the callers: a failed import shows itself
    // as an empty array, and tests that care look at the dialog messages as well.
    CImportedItemArray Import(const CStringArray& paths)
    {
        CImportedItemArray items;
        m_pDataCenter->ImportFiles(nullptr, paths, items);
        return items;
    }

    // The name matters as much as the bytes: its extension selects how the content is read, and
    // for several formats the part before the extension becomes the note's title.
    CImportedItemArray ImportOne(LPCWSTR pszName, const std::string& bytes)
    {
        CStringArray paths;
        paths.Add(m_folder.File(pszName));
        WriteFileBytes(paths[0], bytes);
        return Import(paths);
    }

    // The document must be set after the note has been added under the root, because the text is
    // stored through the note itself.
    CNoteItem* AddNoteWithText(LPCWSTR pszTitle, LPCWSTR pszText)
    {
        CNoteItem* pNote = AddNote(Root(), pszTitle);
        CRichTextDocument document;
        SetDocumentPlainText(document, pszText);
        pNote->SetDocument(document, true);
        return pNote;
    }

    // Exports the items into the file and imports it again.
    CImportedItemArray RoundTrip(CTreeNodeArray& items, LPCWSTR pszName)
    {
        // The dialog answer serves twice: the export writes to it, and the same path is then
        // handed to the import. The extension in pszName thus picks the format on both ways.
        m_dialogs.m_strFileAnswer = m_folder.File(pszName);
        m_pDataCenter->ExportItems(nullptr, &items);
        CStringArray paths;
        paths.Add(m_dialogs.m_strFileAnswer);
        return Import(paths);
    }
};

TEST_F(ImportExportTest, TextFilesSplitAtMarkersOrBecomeOneNote)
{
    // A line holding just "=-=" parts the notes. The line breaks on both sides of it go with the
    // marker, so neither body keeps an empty line.
    CImportedItemArray items = ImportOne(L"parts.txt", "first\r\n=-=\r\nsecond");
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(CString(L"first"), BodyText(items[0]));
    EXPECT_EQ(CString(L"second"), BodyText(items[1]));

    // Without a marker the title comes from the file name, "plain.txt" giving "plain", and the
    // first line stays in the body instead of being taken as a heading.
    items = ImportOne(L"plain.txt", "Heading\r\nplain text");
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(CString(L"plain"), items[0].m_strTitle);
    EXPECT_EQ(CString(L"Heading\r\nplain text"), BodyText(items[0]));
}

TEST_F(ImportExportTest, TextEncodingsByMarkAndDeclaration)
{
    // FF FE marks little-endian UTF-16, followed by 41 00 and E9 00. The length 6 is given because
    // the text holds zero bytes, and the literal is split so that the "A" is not read as another
    // hex digit of \xFE.
    CImportedItemArray items = ImportOne(L"u16.txt", std::string("\xFF\xFE" "A\0\xE9\0", 6));
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(CString(L"A\x00E9"), BodyText(items[0]));
    // EF BB BF marks UTF-8, where C3 A9 is the single character U+00E9. The mark itself must not
    // show up in the body.
    items = ImportOne(L"u8.txt", "\xEF\xBB\xBF" "B\xC3\xA9");
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(CString(L"B\x00E9"), BodyText(items[0]));
    // No byte mark here, so the charset declared in the page has to decide: in windows-1251 C4 is
    // U+0414 and E0 is U+0430.
    items = ImportOne(L"page.html", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                    "charset=windows-1251\"></head><body><p>\xC4\xE0</p></body></html>");
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(CString(L"page"), items[0].m_strTitle);
    EXPECT_GE(BodyText(items[0]).Find(L"\x0414\x0430"), 0);
}

TEST_F(ImportExportTest, HtmlRtfCsvAndOtherFiles)
{
    // In a page a paragraph reading "[Note]" does the work of the text marker. The bodies are
    // trimmed since line breaks may remain around the split.
    CImportedItemArray items = ImportOne(L"two.html", "<body><p>one</p><p>[Note]</p><p>two</p></body>");
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(CString(L"one"), BodyText(items[0]).Trim());
    EXPECT_EQ(CString(L"two"), BodyText(items[1]).Trim());

    // Unlike text, CSV and attached files, an RTF file leaves the title empty rather than using
    // the file name.
    items = ImportOne(L"doc.rtf", "{\\rtf1\\ansi Hello\\par World\\par}");
    ASSERT_EQ(1u, items.size());
    EXPECT_TRUE(items[0].m_strTitle.IsEmpty());
    EXPECT_EQ(0, BodyText(items[0]).Find(L"Hello\r\nWorld"));

    items = ImportOne(L"table.csv", "a,b\r\nc,d\r\n");
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(CString(L"table"), items[0].m_strTitle);
    EXPECT_GT(items[0].m_body.GetTables().GetTableCount(), 0);

    // A file of a kind that is not converted becomes a note with one line carrying the file as an
    // attachment. The size 13 is the length of "%PDF-1.3 data", so the content went in whole.
    items = ImportOne(L"report.pdf", "%PDF-1.3 data");
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(CString(L"report"), items[0].m_strTitle);
    ASSERT_EQ(1, items[0].m_body.GetLineCount());
    CRichTextAttachment* pObject = items[0].m_body.GetLine(0)->GetAttachmentAt(0);
    ASSERT_NE(nullptr, pObject);
    EXPECT_EQ(CString(L"report.pdf"), pObject->GetFileName());
    EXPECT_EQ(13, pObject->GetFileSize());
}

// A table beyond the table limits is cut, and the user is told how much.
TEST_F(ImportExportTest, CsvCutToTheTableLimitsIsReported)
{
    // 999 commas make a first row of 1000 fields, and the 999 lines added below bring the table to
    // 1000 rows, which are the totals the message must name.
    std::string csv(999, ',');
    for (int r = 0; r < 999; ++r)
    {
        csv += "\na";
    }
    CImportedItemArray items = ImportOne(L"wide.csv", csv);
    ASSERT_EQ(1u, items.size());
    ASSERT_EQ(1, items[0].m_body.GetTables().GetTableCount());
    EXPECT_EQ(CTableStructure::kMaxColumns, items[0].m_body.GetTables().GetTable(0)->GetColumnCount());
    ASSERT_EQ(1u, m_dialogs.m_messages.size());
    const CString& strMessage = m_dialogs.m_messages[0];
    EXPECT_GE(strMessage.Find(L"wide.csv"), 0) << CStringA(strMessage).GetString();
    CString strCounts;
    // The columns are cut to their own limit first; the rows left are what the cell limit allows
    // at that width, hence the integer division.
    strCounts.Format(L"%d of 1000 columns and %d of 1000 rows", CTableStructure::kMaxColumns,
                     CTableStructure::kMaxCells / CTableStructure::kMaxColumns);
    EXPECT_GE(strMessage.Find(strCounts), 0) << CStringA(strMessage).GetString();

    // Cleared first, or the message of the wide table would still be there and hide whether the
    // small one stays silent.
    m_dialogs.m_messages.clear();
    items = ImportOne(L"small.csv", "a,b\r\nc,d\r\n");
    ASSERT_EQ(1u, items.size());
    EXPECT_TRUE(m_dialogs.m_messages.empty());
}

TEST_F(ImportExportTest, SeveralFilesInOrderAndFailureReported)
{
    // The unreadable name stands between two good ones, so the result shows both that the import
    // goes on after it and that the order of the rest is kept. With something imported, no message
    // appears.
    WriteFileBytes(m_folder.File(L"a.txt"), "alpha");
    WriteFileBytes(m_folder.File(L"b.rtf"), "{\\rtf1 beta\\par}");
    m_dialogs.m_filesAnswer.Add(m_folder.File(L"a.txt"));
    m_dialogs.m_filesAnswer.Add(m_folder.File(L"missing.txt"));
    m_dialogs.m_filesAnswer.Add(m_folder.File(L"b.rtf"));
    CImportedItemArray items;
    ASSERT_TRUE(m_pDataCenter->ImportDialog(nullptr, items));
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(CString(L"alpha"), BodyText(items[0]));
    EXPECT_EQ(0, BodyText(items[1]).Find(L"beta"));
    EXPECT_TRUE(m_dialogs.m_fileRequests.back().m_bMultiple);
    EXPECT_TRUE(m_dialogs.m_messages.empty());

    // A KeyNote file without nodes makes nothing: the failure is shown once.
    items = ImportOne(L"empty.knt", "#!GFKNT 2.0\r\n");
    // A valid header with nothing behind it counts as a failure of its own: no items, and exactly
    // one message.
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(1u, m_dialogs.m_messages.size());
}

TEST_F(ImportExportTest, EnexNotesWithDatesTagsAndPlainAttachmentNames)
{
    // "abc" in base64 is YWJj; its name tries to leave the folder.
    std::string enex =
        "<?xml version=\"1.0\"?><en-export><note><title>First</title><content><![CDATA[<en-note><div>Body"
        "</div><en-media hash=\"900150983cd24fb0d6963f7d28e17f72\" type=\"text/plain\"/></en-note>]]></content>"
        "<created>20240131T101500Z</created><tag>a</tag><tag>b</tag><resource><data encoding=\"base64\">YWJj"
        "</data><resource-attributes><file-name>..\\..\\evil.txt</file-name></resource-attributes></resource>"
        "</note><note><title>Second</title><content><![CDATA[<en-note>x</en-note>]]></content>"
        "<created>20241399T101500Z</created></note></en-export>";
    // The hash in en-media is the MD5 of "abc" and ties the place in the text to the resource with
    // that data. The second note is given month 13 and day 99 to see what a bad date does.
    CImportedItemArray items = ImportOne(L"notes.enex", enex);
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(CString(L"First"), items[0].m_strTitle);
    ASSERT_TRUE(items[0].m_bDateValid);
    SYSTEMTIME time;
    // The trailing Z means UTC and a FILETIME is UTC too, so 10:15 must come back unshifted
    // whatever the machine's time zone.
    FileTimeToSystemTime(&items[0].m_date, &time);
    EXPECT_EQ(2024, time.wYear);
    EXPECT_EQ(31, time.wDay);
    EXPECT_EQ(10, time.wHour);
    EXPECT_EQ(15, time.wMinute);
    const CRichTextDocument& body = items[0].m_body;
    // Three lines at least: the body, an empty line and the tag line. The next two checks count
    // back from the end, which needs this bound.
    ASSERT_GE(body.GetLineCount(), 3);
    EXPECT_EQ(CString(L"Tags: a, b"), body.GetLine(body.GetLineCount() - 1)->GetText());
    EXPECT_TRUE(body.GetLine(body.GetLineCount() - 2)->GetText().IsEmpty());
    // The name check sits inside the loops and would pass unseen if there were no attachment; this
    // flag makes that case fail.
    bool bFound = false;
    for (int i = 0; i < body.GetLineCount(); ++i)
    {
        CRichTextLine* pLine = body.GetLine(i);
        for (int n = 0; n < pLine->GetAttachmentCount(); ++n)
        {
            EXPECT_EQ(CString(L"evil.txt"), pLine->GetAttachment(n)->GetFileName());
            bFound = true;
        }
    }
    EXPECT_TRUE(bFound);
    // An impossible date does not cost the note: it is imported, just without a valid date.
    EXPECT_FALSE(items[1].m_bDateValid);
}

TEST_F(ImportExportTest, KeyNoteNodesAndRoboFormCaptions)
{
    // Plain content (lines behind ';') ends at the next node's start.
    CImportedItemArray items = ImportOne(
        L"tree.knt", "#!GFKNT 2.0\r\n%+\r\nNN=Tree\r\n%-\r\nLV=0\r\nND=Top\r\n%:\r\n{\\rtf1 rich\\par}\r\n"
                     "%-\r\nLV=2\r\nND=Deep\r\n%:\r\n;first\r\n;second\r\n%-\r\nLV=1\r\nND=Tail\r\n%:\r\n;x\r\n%-\r\n");
    // The %+ header of the tree and the last, empty node make no items, which leaves three. Their
    // levels 0, 2, 1 are passed on as written, so the jump from 0 to 2 is not evened out here.
    ASSERT_EQ(3u, items.size());
    ExpectItem(items[0], 0, L"Top", L"rich");
    ExpectItem(items[1], 2, L"Deep", L"first\r\nsecond");
    EXPECT_EQ(1, items[2].m_nLevel);

    std::string page = "<html><head><TITLE>RoboForm Passcards</TITLE></head><body>";
    // Each caption is a path. "A\B\C" gives A, B and C at levels 0, 1 and 2; "A\B\D" shares A and
    // B and adds just D at 2; "A\E" shares A and adds E at 1.
    for (const char* pszCaption : {"A\\B\\C", "A\\B\\D", "A\\E"})
    {
        page += std::string("<TABLE><TR><TD class=caption>") + pszCaption + "</TD></TR><TR><TD>x</TD></TR></TABLE>";
    }
    items = ImportOne(L"cards.html", page + "</body></html>");
    const std::vector<std::pair<int, CString>> expected = {{0, L"A"}, {1, L"B"}, {2, L"C"}, {2, L"D"}, {1, L"E"}};
    ASSERT_EQ(expected.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ(expected[i].first, items[i].m_nLevel) << i;
        EXPECT_EQ(expected[i].second, items[i].m_strTitle) << i;
    }
}

TEST_F(ImportExportTest, InsertedItemsNestByLevel)
{
    // An item becomes a folder when the next one lies deeper, so "Root" and "Folder" turn into
    // folders while "Note" and "Last" stay notes.
    CImportedItemArray items;
    items.emplace_back(0, L"Root");
    items.emplace_back(1, L"Folder");
    SetDocumentPlainText(items.back().m_body, L"folder text");
    items.emplace_back(2, L"Note");
    items.emplace_back(0, L"Last");
    items[3].SetDate(2020, 5, 6, 7, 8, 9);
    m_pDataCenter->InsertImportedItems(items, nullptr, -1);
    // The tree is loaded afresh, so the checks below see what was stored and not what the
    // insertion left in memory.
    Reopen();
    ASSERT_EQ(2, Root()->GetChildCount(false));
    auto* pRoot = static_cast<CFolderItem*>(Root()->GetChild(0, false));
    ASSERT_TRUE(pRoot->IsFolder());
    EXPECT_EQ(CString(L"Root"), pRoot->GetTitle(false));
    auto* pFolder = static_cast<CFolderItem*>(pRoot->GetChild(0, false));
    ASSERT_TRUE(pFolder->IsFolder());
    // A folder cannot show text of its own, so the body of "Folder" becomes a first child note
    // ahead of "Note", making two children.
    ASSERT_EQ(2, pFolder->GetChildCount(false));
    EXPECT_EQ(CString(L"folder text"), NoteText(pFolder->GetChild(0, false)));
    EXPECT_EQ(CString(L"Note"), pFolder->GetChild(1, false)->GetTitle(false));
    CTreeNode* pLast = Root()->GetChild(1, false);
    EXPECT_TRUE(pLast->IsNote());
    FILETIME created = {};
    FILETIME modified = {};
    m_pDataCenter->GetItemDates(pLast->GetId(), &created, &modified);
    // The single date of an imported item is used for both creation and change.
    EXPECT_EQ(0, CompareFileTime(&created, &items[3].m_date));
    EXPECT_EQ(0, CompareFileTime(&modified, &items[3].m_date));
}

TEST_F(ImportExportTest, ExportTextWritesSeparatorWithoutMark)
{
    CTreeNodeArray items;
    items.Add(AddNoteWithText(L"One", L"first"));
    items.Add(AddNoteWithText(L"Two", L"second"));
    m_dialogs.m_strFileAnswer = m_folder.File(L"out.doc");
    m_pDataCenter->ExportItems(nullptr, &items);
    std::string bytes;
    ASSERT_TRUE(ReadBytes(m_folder.File(L"out.doc"), bytes));
    // The whole file is compared: no byte mark in front, the separator between the two notes and
    // no line break behind the last. The ".doc" name still gives plain text.
    EXPECT_EQ("first\r\n=-=\r\nsecond", bytes);
    ASSERT_FALSE(m_dialogs.m_fileRequests.empty());
    // The dialog is offered the title of the first exported item as file name.
    EXPECT_EQ(CString(L"One"), m_dialogs.m_fileRequests.back().m_strDefaultName);
}

TEST_F(ImportExportTest, ExportThenImportRoundTrips)
{
    CTreeNodeArray items;
    items.Add(AddNoteWithText(L"One", L"first line\r\nsecond line"));
    items.Add(AddNoteWithText(L"Two", L"other"));
    // The upper-case extension shows that the format is chosen without regard to case. The same
    // notes go through all three formats, each into a file of its own.
    for (LPCWSTR pszName : {L"round.txt", L"round.rtf", L"round.HTML"})
    {
        SCOPED_TRACE(CStringA(pszName).GetString());
        CImportedItemArray imported = RoundTrip(items, pszName);
        ASSERT_EQ(2u, imported.size());
        EXPECT_EQ(0, BodyText(imported[0]).Find(L"first line\r\nsecond line"));
        EXPECT_EQ(0, BodyText(imported[1]).Trim().Find(L"other"));
    }
}

TEST_F(ImportExportTest, HtmlExportWritesAttachmentsBesideThePage)
{
    CNoteItem* pNote = AddNote(Root(), L"Files");
    CRichTextDocument document;
    CRichTextAttachment object(AttachmentTypeFile);
    CChunkedBuffer* pData = new CChunkedBuffer();
    CByteBuffer bytes(3);
    memcpy(bytes.GetData(), "abc", 3);
    pData->AssignBlock(bytes);
    // The stored name points one folder up, so writing it unchanged would put the file beside the
    // page instead of into the page's own folder.
    object.SetFileData(pData, L"..\\escape.txt");
    CRichTextLine line;
    line.InsertAttachment(0, object);
    document.InsertLine(line);
    pNote->SetDocument(document, true);
    CTreeNodeArray items;
    items.Add(pNote);
    m_dialogs.m_strFileAnswer = m_folder.File(L"page.htm");
    m_pDataCenter->ExportItems(nullptr, &items);
    // Attachments go into a folder named after the page without its extension. The two checks
    // together show that the file landed there under its bare name and not where the "..\" would
    // have led.
    const CString strFiles = m_folder.File(L"page - files\\");
    EXPECT_TRUE(FileExists(strFiles + L"escape.txt"));
    EXPECT_FALSE(FileExists(m_folder.File(L"escape.txt")));
    ::DeleteFileW(strFiles + L"escape.txt");
    ::RemoveDirectoryW(strFiles);
}

TEST_F(ImportExportTest, KeyNoteCorpusFile)
{
    const CString strFile = CorporaFolder() + L"knt\\fileformat_2.0.knt";
    // The empty folder is tested first, since strFile would then be a relative path and could
    // match something below the current directory.
    if (CorporaFolder().IsEmpty() || !FileExists(strFile))
    {
        GTEST_SKIP() << "KeyNote corpus not found";
    }
    CStringArray paths;
    paths.Add(strFile);
    CImportedItemArray items = Import(paths);
    // The tree note holds two nodes with content; the third has none.
    ASSERT_EQ(2u, items.size());
    ExpectItem(items[0], 0, L"This is a node", L"This is the text of the node.\r\nThis is another line of text.");
    ExpectItem(items[1], 1, L"Child node", L"This is a child node text.\r\nAnother line of text!");
}

TEST_F(ImportExportTest, EnexCorpusFiles)
{
    // What one corpus file must yield: the number of notes, and the title and attachment name of
    // the first of them.
    struct EnexCase
    {
        const wchar_t* pszFile;
        size_t nNotes;
        const wchar_t* pszFirstTitle;
        const wchar_t* pszAttachment; // null: none
    };
    const EnexCase cases[] = {
        {L"test-noteWithPdf.enex", 1, L"test - note with pdf", L"sample.pdf"},
        {L"test-textWithImage.enex", 1, L"Untitled", L"pic.jpg"},
        {L"test-links.enex", 2, L"NoteB", nullptr},
        {L"test-table.enex", 1, L"table", nullptr},
        {L"Colors.enex", 1, L"Colors", nullptr},
    };
    // Just the folder decides about skipping; if it exists but lacks one of the files, that case
    // fails on its note count.
    if (CorporaFolder().IsEmpty() || !FolderExists(CorporaFolder() + L"enex"))
    {
        GTEST_SKIP() << "Evernote corpus not found";
    }
    for (const EnexCase& test : cases)
    {
        SCOPED_TRACE(CStringA(test.pszFile).GetString());
        CStringArray paths;
        paths.Add(CorporaFolder() + L"enex\\" + test.pszFile);
        CImportedItemArray items = Import(paths);
        ASSERT_EQ(test.nNotes, items.size());
        EXPECT_EQ(CString(test.pszFirstTitle), items[0].m_strTitle);
        // Keeps the last attachment name met in the first note and stays empty if there is none,
        // which is what a null pszAttachment is compared with.
        CString strFound;
        for (int i = 0; i < items[0].m_body.GetLineCount(); ++i)
        {
            CRichTextLine* pLine = items[0].m_body.GetLine(i);
            for (int n = 0; n < pLine->GetAttachmentCount(); ++n)
            {
                strFound = pLine->GetAttachment(n)->GetFileName();
            }
        }
        EXPECT_EQ(CString(test.pszAttachment != nullptr ? test.pszAttachment : L""), strFound);
    }
}

TEST_F(ImportExportTest, ToolImportsAndExportsThroughTheModel)
{
    const CString strTool = GetModuleFolder() + L"..\\..\\tools\\ddbtool\\ddbtool.exe";
    ASSERT_TRUE(FileExists(strTool)) << "ddbtool.exe not found beside the tests";
    // Tabs give the depth. "body" lies below "Note" but becomes its text rather than a fourth
    // item, as the note command shows further down.
    WriteFileBytes(m_folder.File(L"outline.txt"), "Root\r\n\tFolder\r\n\t\tNote\r\n\t\t\tbody");
    // The tool makes a data file of its own.
    const CString strFile = L"\"" + m_folder.File(L"tool.ddb") + L"\" ";
    // strFile already carries its quotes and a trailing blank, so further arguments are simply
    // appended.
    ConsoleRun run = RunConsoleProgram(strTool, L"import " + strFile + L"\"" + m_folder.File(L"outline.txt") + L"\"");
    ASSERT_EQ(0u, run.m_nExitCode) << run.m_output;
    run = RunConsoleProgram(strTool, L"outline " + strFile);
    EXPECT_NE(std::string::npos, run.m_output.find("Folder")) << run.m_output;
    // A note's text by its captions; a folder or a missing caption is no note.
    run = RunConsoleProgram(strTool, L"note " + strFile + L"Root/Folder/Note");
    EXPECT_EQ(0u, run.m_nExitCode) << run.m_output;
    EXPECT_EQ(0u, run.m_output.find("body")) << run.m_output;
    // A folder, a caption that does not exist, and a path whose trailing slash asks for an unnamed
    // item below the note. All must end with code 1 and leave the captured output empty, so no
    // error text can be taken for a note.
    for (LPCWSTR pszPath : {L"Root/Folder", L"Root/Folder/Other", L"Root/Folder/Note/"})
    {
        run = RunConsoleProgram(strTool, L"note " + strFile + L"\"" + pszPath + L"\"");
        EXPECT_EQ(1u, run.m_nExitCode) << CStringA(pszPath).GetString();
        EXPECT_EQ("", run.m_output);
    }
    run = RunConsoleProgram(strTool, L"export " + strFile + L"\"" + m_folder.File(L"tree.txt") + L"\"");
    ASSERT_EQ(0u, run.m_nExitCode) << run.m_output;
    std::string bytes;
    ASSERT_TRUE(ReadBytes(m_folder.File(L"tree.txt"), bytes));
    EXPECT_NE(std::string::npos, bytes.find("body")) << bytes;
}

// What becomes a note from text files leaves control characters out; a page
// that reads only in part, or not at all, is reported, not stored.
TEST_F(ImportExportTest, ImportedTextAndFailedPages)
{
    // Eleven bytes in, "ab \tc\r\nd" out: 01, 1B and 07 vanish, 14 turns into a blank, and the tab
    // and line break stay. The literal is split because "b" would otherwise extend \x01.
    CImportedItemArray items = ImportOne(L"controls.txt", std::string("a\x01" "b\x14\tc\x1B\r\nd\x07", 11));
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(CString(L"ab \tc\r\nd"), BodyText(items[0]));

    // Closing tags that were never opened are passed over: the text around them joins up and
    // nothing is reported.
    items = ImportOne(L"stray.htm", "<body><p>one</p>two</i></u></b>three</body>");
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(CString(L"one\r\ntwothree"), BodyText(items[0]).Trim());
    EXPECT_TRUE(m_dialogs.m_messages.empty());

    items = ImportOne(L"nomarkup.htm", "just words, no markup at all");
    EXPECT_TRUE(items.empty());
    ASSERT_EQ(1u, m_dialogs.m_messages.size());
    EXPECT_GE(m_dialogs.m_messages[0].Find(L"nomarkup.htm"), 0);
}

// The export says what went wrong with the system's own words: a folder that
// is missing, and each attachment that could not be written beside the page.
TEST_F(ImportExportTest, ExportFailuresGiveTheirReasons)
{
    CTreeNodeArray items;
    items.Add(AddNoteWithText(L"Text", L"body"));
    m_dialogs.m_strFileAnswer = m_folder.File(L"missing\\page.htm");
    m_pDataCenter->ExportItems(nullptr, &items);
    ASSERT_EQ(1u, m_dialogs.m_messages.size());
    const CString strMissing = m_dialogs.m_messages[0];
    EXPECT_GE(strMissing.Find(m_dialogs.m_strFileAnswer), 0);
    EXPECT_LT(strMissing.Find(L"already exists"), 0);
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    // The reason is fetched from the system for the error set just above, so the comparison holds
    // in any display language. The line break at its end is trimmed, and an empty text is ruled
    // out because searching for it would prove nothing.
    CString strReason = GetLastErrorText();
    strReason.TrimRight();
    ASSERT_FALSE(strReason.IsEmpty());
    EXPECT_GE(strMissing.Find(strReason), 0) << CStringA(strMissing).GetString();

    CNoteItem* pNote = AddNote(Root(), L"Files");
    CRichTextDocument document;
    CRichTextLine line;
    // 304 characters are more than Windows file systems take for one name, so writing this
    // attachment has to fail while "short.txt" succeeds.
    const CString strLongName = CString(L'n', 300) + L".txt";
    for (const CString& strName : {strLongName, CString(L"short.txt")})
    {
        CRichTextAttachment object(AttachmentTypeFile);
        CChunkedBuffer* pData = new CChunkedBuffer();
        CByteBuffer bytes(3);
        memcpy(bytes.GetData(), "abc", 3);
        pData->AssignBlock(bytes);
        object.SetFileData(pData, strName);
        // Appending at the current end keeps the order, so the failing attachment comes first and
        // "short.txt" shows that the export carries on after it.
        line.InsertAttachment(line.GetLength(), object);
    }
    document.InsertLine(line);
    pNote->SetDocument(document, true);
    CTreeNodeArray files;
    files.Add(pNote);
    m_dialogs.m_messages.clear();
    m_dialogs.m_strFileAnswer = m_folder.File(L"files.htm");
    m_pDataCenter->ExportItems(nullptr, &files);
    const CString strFiles = m_folder.File(L"files - files\\");
    EXPECT_TRUE(FileExists(strFiles + L"short.txt"));
    // One message for the whole export, naming the failed file by full path with its reason behind
    // the colon, and leaving out the one that was written.
    ASSERT_EQ(1u, m_dialogs.m_messages.size());
    const CString strReport = m_dialogs.m_messages[0];
    EXPECT_GE(strReport.Find(strFiles + strLongName + L": "), 0) << CStringA(strReport).GetString();
    EXPECT_LT(strReport.Find(L"short.txt"), 0);
    std::string page;
    ASSERT_TRUE(ReadBytes(m_folder.File(L"files.htm"), page));
    EXPECT_NE(std::string::npos, page.find("short.txt"));
    // The page is still written but must not mention a file that is not there; the tail of the
    // long name is enough to find it.
    EXPECT_EQ(std::string::npos, page.find("nnnnnnnnnn.txt"));
    ::DeleteFileW(strFiles + L"short.txt");
    ::RemoveDirectoryW(strFiles);
}

TEST_F(ImportExportTest, FilesTheToolMakesOpenInTheModel)
{
    // The test host names another product: the model's creator text must not
    // depend on the host, as the tool's does not.
    const CString strTool = GetModuleFolder() + L"..\\..\\tools\\ddbtool\\ddbtool.exe";
    ASSERT_TRUE(FileExists(strTool)) << "ddbtool.exe not found beside the tests";
    WriteFileBytes(m_folder.File(L"note.txt"), "a note");
    const CString strCreated = m_folder.File(L"created.ddb");
    const CString strImported = m_folder.File(L"imported.ddb");
    // The tool makes data files in two ways, by create and as a by-product of import, and both
    // must carry what the model expects on loading.
    ConsoleRun run = RunConsoleProgram(strTool, L"create \"" + strCreated + L"\"");
    ASSERT_EQ(0u, run.m_nExitCode) << run.m_output;
    run = RunConsoleProgram(strTool, L"import \"" + strImported + L"\" \"" + m_folder.File(L"note.txt") + L"\"");
    ASSERT_EQ(0u, run.m_nExitCode) << run.m_output;
    CString strOwn;
    m_pDataCenter->GetDatabase().GetCreatorSignature(strOwn); // the model's own new file
    EXPECT_EQ(CDataCenter::GetCreatorText(), strOwn);
    for (const CString& strFile : {strCreated, strImported})
    {
        // A data centre for each file, apart from the fixture's; it is released at the end of the
        // round, before the next file is opened.
        auto pDataCenter = std::make_unique<CDataCenter>(&m_language, true);
        EXPECT_EQ(CDataCenter::kLoadOk, pDataCenter->LoadFile(strFile, nullptr)) << CStringA(strFile).GetString();
        EXPECT_TRUE(pDataCenter->IsDataLoaded());
    }
    // front() is evaluated only when the expectation fails, which is when there is a message to
    // show.
    EXPECT_TRUE(m_dialogs.m_messages.empty()) << CStringA(m_dialogs.m_messages.front()).GetString();
    auto pDataCenter = std::make_unique<CDataCenter>(&m_language, true);
    ASSERT_EQ(CDataCenter::kLoadOk, pDataCenter->LoadFile(strImported, nullptr));
    ASSERT_EQ(1, pDataCenter->GetRootFolder()->GetChildCount(false));
    EXPECT_EQ(0, NoteText(pDataCenter->GetRootFolder()->GetChild(0, false)).Find(L"a note"));
}
