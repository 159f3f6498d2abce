/*
 * Builds rich text documents in memory, stores them as bytes, loads those bytes or damaged copies
 * of them, and compares text, objects, tables and result codes. The golden tests write the
 * expected bytes by hand, so a change of format shows even when store and load still agree with
 * each other. The damage tests patch single fields at offsets worked out from the content of
 * BuildRichDocument, so a change to that content also means checking those offsets. A load gives 0
 * for success, 1 for an unsupported version and 2 for content that is cut short or inconsistent.
 * The remaining tests cover plain text conversion, alarm numbers, appending and pictures.
 */
#include "Shared/document/RichTextDocument.h"
#include "Shared/core/CIntArray.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/images/DibImage.h"
#include "Shared/tree/AlarmInfo.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "tests/core/TestLogHost.h"
#include "tests/document/DocumentTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace doctest;

namespace
{
CRichTextLine MakeLine(LPCWSTR pszText)
{
    CRichTextLine line;
    line.SetText(pszText);
    return line;
}

CRichTextAttachment CheckBox(int nState)
{
    CRichTextAttachment box(AttachmentTypeCheckBox);
    box.SetCheckState(nState);
    return box;
}

// A stored paragraph with the known font in its single block at 0.
void PutPlainParagraph(Bytes& bytes, const wchar_t* pch, size_t nLength, int nObjects)
{
    // The object count ends what is written here. The caller appends the objects, if there are
    // any, then the number of formatting blocks and the blocks themselves, in that order.
    PutString(bytes, pch, nLength);
    Put32(bytes, 0); // alignment
    Put32(bytes, static_cast<DWORD>(nObjects));
}

// Writes the block start, a byte 1 with the font behind it, and two zero bytes. A block without a
// font is shorter: the start and three zero bytes, as LinkTrailerGoldenBytes writes for its second
// block.
void PutFontBlock(Bytes& bytes, int nStart)
{
    Put32(bytes, static_cast<DWORD>(nStart));
    bytes.push_back(1);
    PutFont(bytes, KnownFont());
    bytes.push_back(0);
    bytes.push_back(0);
}

// A document with every kind of content: formats, links, objects and a table.
void BuildRichDocument(CRichTextDocument& document)
{
    // This paragraph has to stay first, 13 characters long and without objects:
    // DamagedArchivesFailWithPartResults works out the offset of its object count from that length
    // and sets one byte of a count that is 0.
    CRichTextLine title = MakeLine(L"Shopping list");
    // Both ends of a range are included. Text colour on 0..7 and background on 3..10 overlap on
    // 3..7, so the stored blocks have to carry one attribute, then both, then the other.
    title.SetTextColor(0, 7, RGB(200, 0, 0));
    title.SetBackColor(3, 10, RGB(0, 0, 80));
    title.SetAlignment(LineAlignCenter);
    document.InsertLine(title);

    CRichTextLine item = MakeLine(L" milk and bread");
    // The check box takes one character in the text, so the word "milk" moves from 1..4 to 2..5,
    // which is the range the link gets below.
    item.InsertAttachment(0, CheckBox(1));
    const CString strTarget(L"https://example.org/milk");
    item.SetLink(2, 5, &strTarget);
    document.InsertLine(item);

    CRichTextLine files = MakeLine(L"see  and ");
    CRichTextAttachment file(AttachmentTypeFile);
    CChunkedBuffer* pData = new CChunkedBuffer();
    // The zero byte in the middle shows up any code that treats the file content as a string and
    // stops there instead of using the length.
    const BYTE content[] = {'d', 'a', 't', 'a', 0, 1, 2};
    pData->AppendBlock(content, sizeof(content));
    file.SetFileData(pData, L"C:\\x\\report.dat");
    // Index 4 lies between the two spaces, so the file object stands between words. The text grows
    // from 9 to 10 characters, and GetLength() below therefore gives 10, the end of the text, for
    // the alarm.
    files.InsertAttachment(4, file);
    CRichTextAttachment alarm(AttachmentTypeAlarm);
    alarm.GetAlarm()->m_strDescription = L"Pay";
    alarm.GetAlarm()->m_nStartDay = 47000;
    alarm.GetAlarm()->m_dTimeOfDay = 0.5;
    files.InsertAttachment(files.GetLength(), alarm);
    LOGFONTW big = KnownFont();
    big.lfHeight = -24;
    files.SetFont(0, 2, &big);
    document.InsertLine(files);

    // One paragraph for each cell, row by row. The table itself holds no text; it only refers to
    // these paragraphs by line number.
    for (LPCWSTR psz : {L"a1", L"b1", L"a2", L"b2"})
    {
        document.InsertLine(MakeLine(psz));
    }
    CTableStructure table;
    table.Create(2, 2, 100, true, DefaultColor, RGB(10, 10, 10));
    table.SetFirstLine(3);
    document.GetTables().AddTable(table);
    document.InsertLine(MakeLine(L"after the table"));
}

// Every loaded table must be usable by the editor as it stands: finite,
// non-negative widths that add up to 100 and cells whose lines all lie in
// the document.
void ExpectTablesInsideDocument(const CRichTextDocument& document, int nCase)
{
    // The case number only labels the failure messages. The mutation test passes its loop counter
    // here, which tells which of its many archives gave a bad table.
    const CTableManager& tables = document.GetTables();
    for (int t = 0; t < tables.GetTableCount(); ++t)
    {
        const CTableStructure& table = *tables.GetTable(t);
        double dSum = 0.0;
        for (int c = 0; c < table.GetColumnCount(); ++c)
        {
            const double dWidth = table.GetColumnWidth(c);
            // A NaN would also fail the comparison with 0, but an infinite width would pass it, so
            // finiteness has to be asked for separately.
            EXPECT_TRUE(std::isfinite(dWidth) && dWidth >= 0.0) << nCase << " width " << dWidth;
            dSum += dWidth;
        }
        EXPECT_NEAR(100.0, dSum, 0.01) << nCase;
        // With an area 1000 wide, one percent is 10 units. Rounding each column on its own can
        // then push the last one past the right edge, which the check of nX + nWidth would show.
        const RECT area = {0, 0, 1000, 100};
        for (int c = 0; c < table.GetColumnCount(); ++c)
        {
            // Starting at -1 makes the check below fail if the call leaves an output untouched.
            int nX = -1;
            int nWidth = -1;
            table.GetColumnPosition(c, area, &nX, &nWidth);
            EXPECT_TRUE(nX >= 0 && nWidth >= 0 && nX + nWidth <= 1000) << nCase << " column " << c << " x " << nX;
        }
        for (int r = 0; r < table.GetRowCount(); ++r)
        {
            for (int c = 0; c < table.GetColumnCount(); ++c)
            {
                int nFirst = -1;
                int nCount = -1;
                table.GetCellLines(c, r, &nFirst, &nCount);
                EXPECT_GE(nCount, 0) << nCase;
                EXPECT_GE(nFirst, 0) << nCase;
                // The sum is formed in 64 bits because both values may come from damaged data:
                // 2147483647 + 1 overflows an int, could come out negative and would then pass as
                // lying inside the document.
                EXPECT_LE(static_cast<LONGLONG>(nFirst) + nCount, document.GetLineCount()) << nCase;
            }
        }
    }
}

// The table list of a stored document is its tail.
size_t TableListOffset(CRichTextDocument& document, const Bytes& stored)
{
    // Stores the table list on its own and subtracts its size from the whole. This holds only
    // while the document is unchanged since the stored bytes were made, as otherwise the two sizes
    // don't belong together.
    return stored.size() - StoreObject(document.GetTables()).size();
}

// Overwrites four bytes, lowest byte first, without changing the size. There is no range check, so
// the caller has to make sure that nAt + 4 lies within the bytes.
void PutAt(Bytes& bytes, size_t nAt, DWORD nValue)
{
    for (int k = 0; k < 4; ++k)
    {
        bytes[nAt + k] = static_cast<BYTE>(nValue >> (8 * k));
    }
}

void PutDoubleAt(Bytes& bytes, size_t nAt, double dValue)
{
    // Copying the raw bytes lets NaN and infinity through unchanged and puts no alignment demand
    // on the offset, which need not be a multiple of 8.
    memcpy(&bytes[nAt], &dValue, sizeof(dValue));
}

class RichTextDocumentTest : public ::testing::Test
{
protected:
    // GoogleTest creates a new fixture object for each test, so the host exists before the
    // documents in the test body and is destroyed after them.
    TestLogHost m_host;
};
} // namespace

TEST_F(RichTextDocumentTest, RemoveLinesTakesEveryListedIndexAtOnce)
{
    CRichTextDocument document;
    for (LPCWSTR psz : {L"a", L"b", L"c", L"d", L"e"})
    {
        document.InsertLine(MakeLine(psz));
    }
    CIntArray lines;
    // The list mixes indexes outside the document (-1 and 9), a duplicate (2) and valid ones. All
    // of them refer to the numbering before the call.
    for (int n : {-1, 0, 2, 2, 4, 9})
    {
        lines.Add(n);
    }
    document.RemoveLines(lines);
    ASSERT_EQ(2, document.GetLineCount());
    EXPECT_EQ(CString(L"b"), document.GetLine(0)->GetText());
    // The text matters here, not just the count. Removing 0, 2, 2 and 4 one after the other with
    // shifting indexes would take a, d and e and leave b and c, which is also two paragraphs.
    EXPECT_EQ(CString(L"d"), document.GetLine(1)->GetText());
}

TEST_F(RichTextDocumentTest, EmptyDocumentStoresAsSixBytes)
{
    CRichTextDocument document;
    EXPECT_TRUE(document.IsEmpty());
    int nResult = -1;
    const Bytes bytes = StoreDocument(document, &nResult);
    EXPECT_EQ(0, nResult);
    // Two bytes for version 100, lowest byte first, and four for a paragraph count of 0. Without
    // tables there is no marker paragraph and no table list behind it.
    EXPECT_EQ((Bytes{100, 0, 0, 0, 0, 0}), bytes);
    CRichTextDocument loaded;
    // The target is not empty beforehand, which shows that loading replaces the old content
    // instead of adding to it.
    loaded.InsertLine(MakeLine(L"old"));
    EXPECT_EQ(0, LoadDocument(bytes, loaded));
    EXPECT_EQ(0, loaded.GetLineCount());
}

TEST_F(RichTextDocumentTest, CheckBoxParagraphGoldenBytes)
{
    CRichTextDocument document;
    CRichTextLine line;
    line.InsertAttachment(0, CheckBox(1));
    // The expected bytes contain the known font, so the paragraph has to give up its default font
    // before it is stored.
    UseKnownFonts(line);
    document.InsertLine(line);

    Bytes expected;
    Put16(expected, 100);
    Put32(expected, 1);
    // The array holds a single character and no terminating null, so its length has to be passed
    // along explicitly.
    const wchar_t text[] = {ObjectCharacter};
    PutPlainParagraph(expected, text, 1, 1);
    // The object follows the paragraph's object count directly: first its type, then its position
    // in the text, and the check state at the very end.
    Put32(expected, AttachmentTypeCheckBox);
    Put32(expected, 0); // position
    Put32(expected, 100);
    Put32(expected, 100);
    PutZeros(expected, 160);
    Put32(expected, 1); // checked
    Put32(expected, 1); // one block
    PutFontBlock(expected, 0);
    EXPECT_EQ(expected, StoreDocument(document));

    CRichTextDocument loaded;
    ASSERT_EQ(0, LoadDocument(expected, loaded));
    EXPECT_TRUE(loaded.IsEqual(document));
}

TEST_F(RichTextDocumentTest, LinkTrailerGoldenBytes)
{
    CRichTextLine line = MakeLine(L"xyz");
    const CString strTarget(L"a");
    line.SetLink(0, 0, &strTarget);
    UseKnownFonts(line);
    // Linking only the "x" makes two blocks: one at 0 with the target and one at 1 with an empty
    // link that ends it.
    ASSERT_EQ(2, line.GetBlockCount());
    CRichTextDocument document;
    document.InsertLine(line);

    CString strStored(L"xyz");
    strStored.Append(LinkTrailerMarker, LinkTrailerMarkerLength);
    // The first bracket gives the number of entries. Each entry then has the block index, the
    // length of the target and the target itself, with every number padded to twelve digits: block
    // 0 links to "a" with length 1, block 1 has the empty link with length 0.
    strStored += L"[000000000002][000000000000|000000000001|a][000000000001|000000000000|]";
    Bytes expected;
    Put16(expected, 100);
    Put32(expected, 1);
    // The links travel inside the paragraph text, so the stored length counts the marker and the
    // trailer as well as "xyz".
    PutPlainParagraph(expected, strStored.GetString(), static_cast<size_t>(strStored.GetLength()), 0);
    Put32(expected, 2);
    PutFontBlock(expected, 0);
    Put32(expected, 1); // block at 1: only the explicit empty link, which is not stored in the block
    PutZeros(expected, 3);
    EXPECT_EQ(expected, StoreDocument(document));

    CRichTextDocument loaded;
    ASSERT_EQ(0, LoadDocument(expected, loaded));
    EXPECT_TRUE(loaded.IsEqual(document));
    // Loading has to cut the marker and the trailer off again, or they would show up as text in
    // the editor.
    EXPECT_EQ(CString(L"xyz"), loaded.GetLine(0)->GetText());
    ASSERT_NE(nullptr, loaded.GetLine(0)->GetBlock(0)->GetLink());
    EXPECT_EQ(strTarget, *loaded.GetLine(0)->GetBlock(0)->GetLink());
}

TEST_F(RichTextDocumentTest, DamagedLinkTrailersKeepWhatIsValid)
{
    struct Case
    {
        const char* pszName;
        LPCWSTR pszTrailer;
        bool bLink0;
        bool bLink1;
    };
    // A bad entry costs only its own link: block 7 of 2, or a length of 9999 with nothing behind
    // it, is skipped while the entry for block 0 stays. If the count has no brackets, no entry is
    // read at all. A count of 999999999 doesn't matter, because reading ends with the text.
    const Case cases[] = {
        {"entry names block 7 of 2", L"[000000000002][000000000000|000000000001|a][000000000007|000000000000|]", true,
         false},
        {"target longer than the text", L"[000000000002][000000000000|000000000001|a][000000000001|000000009999|]",
         true, false},
        {"negative target length", L"[000000000001][000000000000|-00000000005|a]", false, false},
        {"count entry without brackets", L"000000000001[000000000000|000000000001|a]", false, false},
        {"count above the entries", L"[000999999999][000000000000|000000000001|a]", true, false},
        {"nothing after the marker", L"", false, false},
    };
    for (const Case& c : cases)
    {
        CString strStored(L"xyz");
        strStored.Append(LinkTrailerMarker, LinkTrailerMarkerLength);
        strStored += c.pszTrailer;
        Bytes bytes;
        Put16(bytes, 100);
        Put32(bytes, 1);
        PutPlainParagraph(bytes, strStored.GetString(), static_cast<size_t>(strStored.GetLength()), 0);
        Put32(bytes, 2);
        PutFontBlock(bytes, 0);
        Put32(bytes, 1);
        PutZeros(bytes, 3);
        CRichTextDocument loaded;
        // A damaged trailer is not an error of the document: the load still gives 0 and the
        // visible text comes back whole.
        ASSERT_EQ(0, LoadDocument(bytes, loaded)) << c.pszName;
        const CRichTextLine& line = *loaded.GetLine(0);
        EXPECT_EQ(CString(L"xyz"), line.GetText()) << c.pszName;
        EXPECT_EQ(c.bLink0, line.GetBlock(0)->GetLink() != nullptr) << c.pszName;
        // Both blocks are looked at in each case, so the loader has to keep the second one even
        // when no link reaches it and it is left without any format.
        EXPECT_EQ(c.bLink1, line.GetBlock(1)->GetLink() != nullptr) << c.pszName;
    }
}

TEST_F(RichTextDocumentTest, TablesTravelBehindMarkerParagraph)
{
    CRichTextDocument document;
    BuildRichDocument(document);
    const int nLines = document.GetLineCount();
    int nResult = -1;
    const Bytes bytes = StoreDocument(document, &nResult);
    ASSERT_EQ(0, nResult);
    // The marker paragraph belongs to the stored form only. Storing must not leave it behind in
    // the document that the user is editing.
    EXPECT_EQ(nLines, document.GetLineCount());
    // The stored paragraph count includes the marker paragraph.
    EXPECT_EQ(static_cast<BYTE>(nLines + 1), bytes[2]);

    CRichTextDocument loaded;
    ASSERT_EQ(0, LoadDocument(bytes, loaded));
    // After the tables have been read, the marker paragraph is taken out again, so the count is
    // back to 8 from the stored 9.
    EXPECT_EQ(nLines, loaded.GetLineCount());
    ASSERT_EQ(1, loaded.GetTables().GetTableCount());
    EXPECT_EQ(3, loaded.GetTables().GetTable(0)->GetFirstLine());
    EXPECT_EQ(4, loaded.GetTables().GetTable(0)->GetLineCount());

    // Cut inside the table list: result 2, the marker paragraph stays.
    const Bytes cut(bytes.begin(), bytes.end() - 40);
    CRichTextDocument damaged;
    EXPECT_EQ(2, LoadDocument(cut, damaged));
    // With the table list incomplete, all 9 stored paragraphs are there, and the marker is the
    // last one at index 8. The paragraphs read before the damage are not thrown away.
    ASSERT_EQ(nLines + 1, damaged.GetLineCount());
    EXPECT_EQ(CString(TableMarkerLine, TableMarkerLineLength), damaged.GetLine(nLines)->GetText());
}

TEST_F(RichTextDocumentTest, StoreOfLoadedDocumentIsStable)
{
    CRichTextDocument document;
    BuildRichDocument(document);
    CRichTextLine pictureLine;
    CRichTextAttachment picture(AttachmentTypeImage);
    CDibImage* pImage = new CDibImage();
    pImage->Create(8, 8, 24);
    for (int i = 0; i < 64; ++i)
    {
        // Each pixel gets its own value, and the largest, 63 * 0x030507, still fits in 24 bits.
        // Mixed up rows, columns or colour bytes would therefore change the stored picture.
        pImage->SetPixel(i % 8, i / 8, static_cast<DWORD>(i * 0x030507));
    }
    picture.SetImage(pImage, 1);
    pictureLine.InsertAttachment(0, picture);
    document.InsertLine(pictureLine, 0);
    document.GetTables().GetTable(0)->SetFirstLine(4);

    const Bytes first = StoreDocument(document);
    CRichTextDocument loaded;
    ASSERT_EQ(0, LoadDocument(first, loaded));
    const Bytes second = StoreDocument(loaded);
    // Comparing bytes covers everything that is stored, including fields that IsEqual might not
    // look at.
    EXPECT_EQ(first, second);
    CRichTextDocument again;
    ASSERT_EQ(0, LoadDocument(second, again));
    EXPECT_TRUE(again.IsEqual(loaded));
    EXPECT_TRUE(CRichTextDocument(loaded).IsEqual(loaded));
}

TEST_F(RichTextDocumentTest, DamagedArchivesFailWithPartResults)
{
    CRichTextDocument document;
    BuildRichDocument(document);
    const Bytes good = StoreDocument(document);

    Bytes version = good;
    // The version takes bytes 0 and 1 and the paragraph count bytes 2 to 5, both lowest byte
    // first.
    version[0] = 101;
    Bytes hugeCount = good;
    // Together with byte 5 this makes 0x7FFFFFFF paragraphs, the largest positive int. The loader
    // has to compare the count with the bytes that are left before it reserves memory for it.
    hugeCount[2] = hugeCount[3] = hugeCount[4] = 0xFF;
    hugeCount[5] = 0x7F;
    Bytes negativeCount = good;
    // This sets only the sign bit: the count of 9 becomes 0x80000009, which is negative as an int
    // and would pass a check that only looks for too large values.
    negativeCount[5] = 0x80;
    // First paragraph: 13-unit wide string at offset 6, then alignment and the object count.
    const size_t nObjectCount = 6 + 4 + 13 * 2 + 4;
    Bytes hugeObjects = good;
    // The sum above is 40, so this is byte 43, the highest byte of the object count. The count
    // goes from 0 to 0x10000000, about 268 million objects.
    hugeObjects[nObjectCount + 3] = 0x10;
    struct Case
    {
        const char* pszName;
        // The cases refer to the byte arrays above and do not copy them, so those arrays have to
        // live as long as the table of cases.
        const Bytes& bytes;
        int nResult;
        LPCWSTR pszLog;
    };
    const Case cases[] = {
        {"version 101", version, 1, L"Error: Cannot load Rich Text object, version number is unsupported - 101"},
        {"paragraph count", hugeCount, 2, L"Error: Cannot load Rich Text object, object size is too small"},
        {"negative count", negativeCount, 2, L"Error: Cannot load Rich Text object, object size is too small"},
        {"object count", hugeObjects, 2, L"Error: Cannot load Rich Text Line object, object size is too small"},
    };
    for (const Case& c : cases)
    {
        CRichTextDocument loaded;
        EXPECT_EQ(c.nResult, LoadDocument(c.bytes, loaded)) << c.pszName;
        EXPECT_TRUE(m_host.LogContains(c.pszLog)) << c.pszName;
    }
    CRichTextDocument truncated;
    // Three bytes hold the version and just the first byte of the paragraph count. The read runs
    // out in the middle of a number, which ends in an exception that the loader catches and
    // reports as 2.
    EXPECT_EQ(2, LoadDocument(Bytes(good.begin(), good.begin() + 3), truncated));
    EXPECT_TRUE(m_host.LogContains(L"Error: General exception caught on loading Rich Text object"));
}

// Attaching an empty file, a picture object that never got its picture and
// widths that do not add up to exactly 100 are ordinary content: a loaded
// copy must equal itself and store the same bytes, round after round, or
// every load reads as an unsaved change.
TEST_F(RichTextDocumentTest, EmptyPayloadsAndOddWidthsAreStableThroughStoreAndLoad)
{
    CRichTextDocument document;
    CRichTextLine line = MakeLine(L"empty  and ");
    CRichTextAttachment emptyFile(AttachmentTypeFile);
    // The file has a buffer with no bytes in it, which is a different case from having no buffer
    // at all. Both the copy and the stored form have to keep it stable.
    emptyFile.SetFileData(new CChunkedBuffer(), L"C:\\notes\\empty.txt");
    line.InsertAttachment(6, emptyFile);
    CRichTextAttachment noPicture(AttachmentTypeImage);
    line.InsertAttachment(line.GetLength(), noPicture);
    document.InsertLine(line);
    // The first two sets add up to 100 only within the precision of a double, the third gives
    // 100.00001, and the last contains a NaN. If loading scaled the widths again each time, tiny
    // differences would creep in.
    const double widthSets[][3] = {
        {0.1, 0.2, 99.7}, {100.0 / 3, 100.0 / 3, 100.0 / 3}, {33.3, 33.3, 33.40001}, {std::nan(""), 50.0, 50.0}};
    for (const auto& widths : widthSets)
    {
        CTableStructure table;
        table.Create(3, 1, 100, true, DefaultColor, RGB(1, 2, 3));
        table.SetFirstLine(document.GetLineCount());
        for (int c = 0; c < 3; ++c)
        {
            table.SetColumnWidth(c, widths[c]);
            document.InsertLine(MakeLine(L"cell"));
        }
        document.GetTables().AddTable(table);
    }
    // A NaN is not equal to itself, so a width kept as NaN and compared with == would make a
    // document differ from its own copy.
    EXPECT_TRUE(document.IsEqual(CRichTextDocument(document)));

    const Bytes first = StoreDocument(document);
    Bytes previous = first;
    for (int nRound = 0; nRound < 4; ++nRound)
    {
        SCOPED_TRACE(nRound);
        CRichTextDocument loaded;
        ASSERT_EQ(0, LoadDocument(previous, loaded));
        ASSERT_EQ(4, loaded.GetTables().GetTableCount());
        CRichTextDocument again;
        // The same bytes are loaded twice to get two independent documents. This also shows later
        // whether storing one of them has altered it.
        ASSERT_EQ(0, LoadDocument(previous, again));
        EXPECT_TRUE(loaded.IsEqual(again));
        EXPECT_TRUE(loaded.IsEqual(CRichTextDocument(loaded)));
        const Bytes stored = StoreDocument(loaded);
        // The comparison is with the bytes of the first store, not of the round before, so that
        // small changes adding up over the rounds can't go unnoticed.
        EXPECT_EQ(first, stored);
        EXPECT_TRUE(loaded.IsEqual(again)); // storing changed nothing
        previous = stored;
    }
}

// Line counts and widths come from the data: a table whose cells reach past
// the document is dropped, damaged widths become equal ones.
TEST_F(RichTextDocumentTest, DamagedTableCellsAndWidthsAreRepairedOrDropped)
{
    CRichTextDocument document;
    BuildRichDocument(document); // 8 paragraphs, a 2 x 2 table on lines 3..6
    const Bytes good = StoreDocument(document);
    // The table list starts with a four-byte count, which is skipped to reach the first table.
    // From there the widths follow after 16 bytes, and the cells after the two widths and 12 more
    // bytes.
    const size_t nTable = TableListOffset(document, good) + 4;
    const size_t nWidths = nTable + 16;
    const size_t nCells = nWidths + 2 * 8 + 8 + 4;
    // This is the distance from one cell to the next. It relies on all cells of this table taking
    // the same number of bytes, with the line count at the start of each.
    const size_t nCellBytes = StoreObject(*document.GetTables().GetTable(0)->GetCellAt(0)).size();
    struct Case
    {
        const char* pszName;
        std::vector<std::pair<int, DWORD>> lineCounts; // cell index, stored count
        double widths[2];
        bool bKept;
    };
    const double kNaN = std::nan("");
    // Several cases defeat a check of totals alone. Counts of 100, -97, 1 and 1 add up to 5, and 3
    // + 5 is just the 8 lines of the document, though one cell claims 100. Twice 0x7FFFFFFF wraps
    // to -2 in 32 bits, and the two other cells bring that to 0. Widths of 150 and -50 add up to
    // exactly 100.
    const Case cases[] = {
        {"negative count", {{0, static_cast<DWORD>(-3)}}, {50, 50}, true},
        {"negative count hides a long cell", {{0, 100}, {1, static_cast<DWORD>(-97)}}, {50, 50}, false},
        {"counts overflow 32 bits", {{0, 0x7FFFFFFF}, {1, 0x7FFFFFFF}}, {50, 50}, false},
        {"NaN width", {}, {kNaN, 50}, true},
        {"negative width", {}, {150, -50}, true},
        {"infinite width", {}, {INFINITY, 50}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Bytes bytes = good;
        for (const auto& count : c.lineCounts)
        {
            PutAt(bytes, nCells + nCellBytes * static_cast<size_t>(count.first), count.second);
        }
        PutDoubleAt(bytes, nWidths, c.widths[0]);
        PutDoubleAt(bytes, nWidths + 8, c.widths[1]);
        CRichTextDocument loaded;
        ASSERT_EQ(0, LoadDocument(bytes, loaded));
        // Dropping a table removes only the grid. The paragraphs of its cells stay in the document
        // as ordinary text.
        EXPECT_EQ(8, loaded.GetLineCount());
        EXPECT_EQ(c.bKept ? 1 : 0, loaded.GetTables().GetTableCount());
        ExpectTablesInsideDocument(loaded, 0);
        if (c.bKept)
        {
            // Two equal columns give exactly 50 each, so the same value is right for repaired
            // widths and for those that were 50 from the start.
            EXPECT_EQ(50.0, loaded.GetTables().GetTable(0)->GetColumnWidth(0));
        }
    }
}

// Mutated archives from files, the clipboard and other processes must fail
// cleanly: no crash, no unbounded allocation, a Part result code.
TEST_F(RichTextDocumentTest, MutatedArchivesNeverCrash)
{
    CRichTextDocument document;
    BuildRichDocument(document);
    const Bytes good = StoreDocument(document);
    // The fixed seed gives the same mutations on each run, so a reported case number can be
    // reproduced. The earlier cases have to run as well, since they all draw from one generator.
    std::mt19937 random(20240611u);
    int nOk = 0;
    const int kCases = 10000;
    // Read as signed numbers, these include the largest and smallest int, -1 and -2: values at
    // which size calculations overflow or change sign.
    const DWORD kNastyValues[] = {0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x0000FFFF, 0x00100000, 0xFFFFFFFE};
    for (int n = 0; n < kCases; ++n)
    {
        Bytes bytes = good;
        const int nMutations = 1 + static_cast<int>(random() % 4);
        for (int m = 0; m < nMutations; ++m)
        {
            // The size must not be 0 here, because a remainder by zero is undefined. The check at
            // the end of the loop ensures this after a cut at position 0.
            const size_t nAt = random() % bytes.size();
            switch (random() % 6)
            {
            case 5:
            {
                const DWORD nValue = kNastyValues[random() % 6];
                // Near the end only the bytes that still fit are written, so this mutation does
                // not change the size.
                for (int k = 0; k < 4 && nAt + static_cast<size_t>(k) < bytes.size(); ++k)
                {
                    bytes[nAt + k] = static_cast<BYTE>(nValue >> (8 * k));
                }
                break;
            }
            case 0:
                bytes[nAt] = static_cast<BYTE>(random());
                break;
            case 1:
                bytes[nAt] ^= static_cast<BYTE>(1u << (random() % 8));
                break;
            case 2:
                bytes.resize(nAt);
                break;
            case 3:
                for (size_t k = nAt; k < bytes.size() && k < nAt + 4; ++k)
                {
                    bytes[k] = 0xFF;
                }
                break;
            default:
                // One additional byte shifts all that follows, so later counts and lengths are
                // read from the wrong place.
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(nAt), static_cast<BYTE>(random()));
                break;
            }
            // This leaves only the mutation loop. The empty archive is still loaded below and has
            // to give a result code like the others.
            if (bytes.empty())
            {
                break;
            }
        }
        CRichTextDocument loaded;
        const int nResult = LoadDocument(bytes, loaded);
        ASSERT_TRUE(nResult >= 0 && nResult <= 2) << n;
        // A damaged archive may still load, for example when only a letter changed. Such a
        // document has to be fully usable, so its tables are checked and it is converted to text
        // and stored again.
        if (nResult == 0)
        {
            ++nOk;
            ExpectTablesInsideDocument(loaded, n);
            CString strText;
            DocumentToPlainText(loaded, strText);
            int nStore = -1;
            StoreDocument(loaded, &nStore);
            EXPECT_EQ(0, nStore) << n;
        }
    }
    // Without at least one successful load, the checks inside the branch would not have run and
    // the test would prove little.
    EXPECT_GT(nOk, 0);
}

TEST_F(RichTextDocumentTest, PlainTextToDocument)
{
    struct Case
    {
        LPCWSTR pszText;
        std::vector<CString> lines;
    };
    // The line break in use depends on the text. With CR LF present, a lone LF stays inside its
    // paragraph; with only CR, the paragraphs end there and LF is dropped; with LF alone, LF ends
    // them. A break at the end gives an empty last paragraph, and empty text gives one empty
    // paragraph. The character \x14 stands for an object, so it becomes a space when it comes in
    // as plain text.
    const Case cases[] = {
        {L"a\r\nb\nc", {L"a", L"b\nc"}},
        {L"a\rb\nc", {L"a", L"bc"}},
        {L"a\nb\r", {L"ab", L""}},
        {L"one\n", {L"one", L""}},
        {L"", {L""}},
        {L"x\x14y", {L"x y"}},
        // Other control characters go; TAB and the line breaks stay.
        {L"a\x01" L"b\x07\tc\x1B\x7F", {L"ab\tc\x7F"}},
        {L"\x1F\r\n\x02y\x0B\x0C", {L"", L"y"}},
    };
    for (const Case& c : cases)
    {
        CRichTextDocument document;
        SetDocumentPlainText(document, c.pszText);
        ASSERT_EQ(static_cast<int>(c.lines.size()), document.GetLineCount()) << c.pszText;
        for (int i = 0; i < document.GetLineCount(); ++i)
        {
            EXPECT_EQ(c.lines[i], document.GetLine(i)->GetText()) << c.pszText;
            EXPECT_EQ(0, document.GetLine(i)->GetAttachmentCount());
        }
    }
    CRichTextDocument boxes;
    SetDocumentPlainText(boxes, L"[ ] open\r\n[X] done");
    ASSERT_EQ(2, boxes.GetLineCount());
    // The three characters of "[ ]" become a single object character, and the state is kept in the
    // attachment: 0 for open, 1 for done.
    EXPECT_EQ(CString(L"\x14 open"), boxes.GetLine(0)->GetText());
    ASSERT_EQ(1, boxes.GetLine(0)->GetAttachmentCount());
    EXPECT_EQ(0, boxes.GetLine(0)->GetAttachment(0)->GetCheckState());
    EXPECT_EQ(1, boxes.GetLine(1)->GetAttachment(0)->GetCheckState());
}

TEST_F(RichTextDocumentTest, DocumentToPlainText)
{
    CRichTextDocument document;
    // The string is filled beforehand to show that an empty document clears it instead of leaving
    // the old text in place.
    CString strText(L"unchanged");
    DocumentToPlainText(document, strText);
    EXPECT_TRUE(strText.IsEmpty());

    CRichTextLine boxLine = MakeLine(L" word");
    boxLine.InsertAttachment(0, CheckBox(1));
    document.InsertLine(boxLine);
    CRichTextLine objects = MakeLine(L"ab");
    CRichTextAttachment file(AttachmentTypeFile);
    file.SetFileData(nullptr, L"x.pdf");
    objects.InsertAttachment(1, file);
    // Inserting at 0 moves the file object from 1 to 2. Its stored position has to follow, or the
    // names would come out in the wrong places below.
    objects.InsertAttachment(0, CheckBox(0));
    document.InsertLine(objects);
    document.InsertLine(MakeLine(L"stray \x14 char"));
    DocumentToPlainText(document, strText);
    // Each object is written as text in its place. The stray \x14 has no attachment and becomes a
    // space, which gives three spaces in a row. Line breaks stand only between paragraphs, so
    // there is none at the end.
    EXPECT_EQ(CString(L"[X] word\r\n[ ]a[x.pdf]b\r\nstray   char"), strText);

    // Text to document and back gives the text again.
    CRichTextDocument roundTrip;
    SetDocumentPlainText(roundTrip, strText);
    CString strAgain;
    DocumentToPlainText(roundTrip, strAgain);
    EXPECT_EQ(strText, strAgain);
}

TEST_F(RichTextDocumentTest, AlarmPlainTextAndNumbers)
{
    CRichTextDocument document;
    CRichTextLine line = MakeLine(L"due ");
    CRichTextAttachment alarm(AttachmentTypeAlarm);
    alarm.GetAlarm()->m_strDescription = L"Dentist";
    alarm.GetAlarm()->m_nNumber = 0;
    line.InsertAttachment(4, alarm);
    // The alarm already in the text moves from 4 to 5. The same object is inserted twice, yet the
    // two get different numbers below, so each insertion holds an alarm of its own.
    line.InsertAttachment(0, alarm);
    document.InsertLine(line);
    EXPECT_TRUE(document.HasAlarms());
    CString strText;
    DocumentToPlainText(document, strText);
    // The time between the start of the reminder and its description is not compared; only the
    // parts around it are.
    EXPECT_EQ(0, strText.Find(L"[Reminder: "));
    EXPECT_GT(strText.Find(L", Dentist]"), 0);

    CIntArray numbers;
    // This is the list of numbers already in use. New ones continue above the highest, so the two
    // alarms get 3 and 4, in the order of the text; the free number 1 is not taken.
    numbers.Add(2);
    EXPECT_TRUE(document.RenumberAlarms(numbers));
    CIntArray assigned;
    document.CollectAlarmNumbers(assigned);
    ASSERT_EQ(2, assigned.GetSize());
    EXPECT_EQ(3, assigned[0]);
    EXPECT_EQ(4, assigned[1]);
    // The new numbers are added to the list passed in, making 2, 3 and 4, so renumbering another
    // document with the same list can't give them out again.
    EXPECT_EQ(3, numbers.GetSize());
    EXPECT_FALSE(CRichTextDocument().RenumberAlarms(numbers));
    EXPECT_EQ(0, document.GetLine(0)->FindAlarmPosition(assigned[0]));
    EXPECT_EQ(5, document.GetLine(0)->FindAlarmPosition(assigned[1]));
    EXPECT_EQ(-1, document.GetLine(0)->FindAlarmPosition(999));
    CAlarmInfoArray alarms;
    document.CollectAlarms(alarms);
    EXPECT_EQ(2, alarms.GetSize());
}

TEST_F(RichTextDocumentTest, AppendMovesTablesAndCopiesParagraphs)
{
    CRichTextDocument first;
    first.InsertLine(MakeLine(L"intro"));
    CRichTextDocument second;
    BuildRichDocument(second);
    first.Append(second);
    EXPECT_EQ(1 + second.GetLineCount(), first.GetLineCount());
    ASSERT_EQ(1, first.GetTables().GetTableCount());
    EXPECT_EQ(4, first.GetTables().GetTable(0)->GetFirstLine());
    // Source and target are the same document here. The number of paragraphs and tables to copy
    // has to be fixed before the first one is added, or the loop would run after its own growing
    // end.
    first.Append(first);
    EXPECT_EQ(2 * (1 + second.GetLineCount()), first.GetLineCount());
    EXPECT_EQ(2, first.GetTables().GetTableCount());
    first.InsertLine(MakeLine(L"top"), 0);
    EXPECT_EQ(CString(L"top"), first.GetLine(0)->GetText());
    first.Clear();
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_TRUE(first.GetTables().IsEmpty());
}

TEST_F(RichTextDocumentTest, DocumentFromPackedDib)
{
    CDibImage image;
    image.Create(4, 3, 24);
    const BYTE* pBlock = image.GetBlock();
    const UINT32 nSize = static_cast<UINT32>(image.GetBlockSize());
    CRichTextDocument document;
    // Forty bytes cover just the BITMAPINFOHEADER. The header describes 4 x 3 pixels, but no pixel
    // data lies within the given size, so the picture has to be refused.
    EXPECT_FALSE(CreateDocumentFromDib(document, pBlock, 40));
    ASSERT_TRUE(CreateDocumentFromDib(document, pBlock, nSize));
    ASSERT_EQ(1, document.GetLineCount());
    const CRichTextLine& line = *document.GetLine(0);
    EXPECT_EQ(CString(L"\x14"), line.GetText());
    ASSERT_EQ(1, line.GetAttachmentCount());
    ASSERT_NE(nullptr, line.GetAttachment(0)->GetImage());
    EXPECT_EQ(4, line.GetAttachment(0)->GetWidth());
    Bytes bad(pBlock, pBlock + nSize);
    // A header size of 12 is below the 40 bytes of a BITMAPINFOHEADER, so the fields behind it
    // can't be relied on although the block is long enough.
    bad[0] = 12; // biSize
    EXPECT_FALSE(CreateDocumentFromDib(document, bad.data(), nSize));
    // A refused picture leaves the document with the one paragraph from the successful call.
    EXPECT_EQ(1, document.GetLineCount());
}
