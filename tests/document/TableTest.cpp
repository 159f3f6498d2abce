/*
 * Tests tables laid over numbered document lines: a table structure with its cell attributes, and
 * the manager that keeps several tables in line order. Helpers build small tables, flatten their
 * state into vectors for comparison, and convert objects to and from raw archive bytes. Most tests
 * follow one model: a table starts at some line, its cells own consecutive lines in row-major
 * order, and a merged-away cell owns none because its master holds them. The archive tests build
 * the expected bytes by hand and then patch or cut them, so the offsets there depend on the field
 * order and sizes written by the byte helpers.
 */
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"

#include "Shared/framework/CMemFile.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<BYTE>;

// A colour with four different bytes, so a swapped byte order would show up in the stored form,
// where it must appear as 56 34 12 00.
const COLORREF kBorder = 0x00123456;

// Serializes an object into memory and returns the bytes written. The object's own result code
// goes to pResult when the caller asks for it, so a test can check both.
template <typename T> Bytes StoreBytes(T& object, WORD nVersion = 100, int* pResult = nullptr)
{
    CMemFile file;
    int nResult = 0;
    {
        // The archive buffers its output, so it has to be closed before the file length is read
        // below; otherwise the last bytes could be missing from the result.
        CArchive ar(&file, CArchive::store);
        nResult = object.Serialize(ar, nVersion);
        ar.Close();
    }
    if (pResult != nullptr)
    {
        *pResult = nResult;
    }
    Bytes bytes(static_cast<size_t>(file.GetLength()));
    // Writing left the file position at the end, so without this seek the read would return
    // nothing.
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// The counterpart of StoreBytes: feeds raw bytes to an object's Serialize and returns its result
// code. The bytes need not be well formed, and nVersion can be set to a value the object refuses.
template <typename T> int LoadBytes(T& object, const Bytes& bytes, WORD nVersion = 100)
{
    CMemFile file;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    // Declared after the file, so it is destroyed first and never outlives the file it reads from.
    CArchive ar(&file, CArchive::load);
    return object.Serialize(ar, nVersion);
}

// Appends the value low byte first: 0x00123456 becomes 56 34 12 00. A negative int passed in wraps
// to its two's complement pattern, so the same helper serves signed fields.
void Put32(Bytes& bytes, unsigned n)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes.push_back(static_cast<BYTE>(n >> (8 * i)));
    }
}

// Appends the eight bytes of the double as they lie in memory, which on this platform means low
// byte first: 50.0 gives six zero bytes, then 49 40.
void PutDouble(Bytes& bytes, double d)
{
    BYTE raw[8];
    memcpy(raw, &d, 8);
    bytes.insert(bytes.end(), raw, raw + 8);
}

// An empty UTF-16 archive string: 0xFF, u16 0xFFFE, length 0.
void PutEmptyString(Bytes& bytes)
{
    bytes.insert(bytes.end(), {0xFF, 0xFE, 0xFF, 0x00});
}

// The cell archive field by field: line count, back colour, top, bottom,
// left and right border colours, merged up, merged left, reserved value,
// reserved integer, 28 reserved bytes, 3 strings.
Bytes CellBytes(int nLines, int nMergedUp, int nMergedLeft)
{
    // The result is 80 bytes long: 4 for the line count, 20 for colours, 8 for the merge values, 8
    // for the reserved numbers, 28 reserved bytes and 12 for the strings. Later tests use this
    // size and these positions to find a field inside a stored table.
    Bytes bytes;
    Put32(bytes, nLines);
    for (int i = 0; i < 5; ++i)
    {
        bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFE, 0x00}); // DefaultColor
    }
    // The merge values take four bytes each and are written as given, so a test can store a number
    // other than 0 or 1 and see how loading treats it.
    Put32(bytes, nMergedUp);
    Put32(bytes, nMergedLeft);
    Put32(bytes, 0);
    Put32(bytes, 0);
    bytes.insert(bytes.end(), 28, 0);
    for (int i = 0; i < 3; ++i)
    {
        PutEmptyString(bytes);
    }
    return bytes;
}

// A 2 x 2 table, 100 % wide, whose top row is one merged cell.
CTableStructure MergedTable()
{
    // Column 1 survives the merge because its cell in row 1 is still a plain one. The four lines
    // are spread as 2, 0, 1, 1.
    CTableStructure table;
    table.Create(2, 2, 100, true, DefaultColor, kBorder);
    table.MergeCells(0, 0, 1, 0);
    return table;
}

// The hand-written archive of MergedTable. It starts with 16 bytes of header, 16 of widths and 8
// of colours, so the cell count lies at offset 40, the first cell at 44 and the trailing reserved
// bytes at 44 + 4 * 80 = 364.
Bytes MergedTableBytes()
{
    Bytes bytes;
    Put32(bytes, 2);   // columns
    Put32(bytes, 0);   // first line
    Put32(bytes, 100); // width
    Put32(bytes, 1);   // percent
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, 0x49, 0x40}); // 50.0
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, 0x49, 0x40}); // 50.0
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFE, 0x00});       // back colour
    bytes.insert(bytes.end(), {0x56, 0x34, 0x12, 0x00});       // border colour
    Put32(bytes, 4);                                           // cells
    // The master holds both lines of the top row, and the cell to its right has no lines and the
    // merged-left value set. The other two cells are plain with one line each.
    for (const Bytes& cell : {CellBytes(2, 0, 0), CellBytes(0, 0, 1), CellBytes(1, 0, 0), CellBytes(1, 0, 0)})
    {
        bytes.insert(bytes.end(), cell.begin(), cell.end());
    }
    bytes.insert(bytes.end(), 80, 0); // reserved bytes
    for (int i = 0; i < 10; ++i)
    {
        PutEmptyString(bytes);
    }
    return bytes;
}

// Line counts and merge flags (CellMergedUp | CellMergedLeft) of every cell, row-major.
std::vector<int> LineCounts(const CTableStructure& table)
{
    std::vector<int> counts;
    for (int i = 0; i < table.GetCellCount(); ++i)
    {
        counts.push_back(table.GetCellAt(i)->m_nLineCount);
    }
    return counts;
}

// A cell that is merged in both directions, such as the bottom-right one of a 2 x 2 area, shows up
// as the sum of both flags.
std::vector<int> MergeFlags(const CTableStructure& table)
{
    std::vector<int> flags;
    for (int i = 0; i < table.GetCellCount(); ++i)
    {
        flags.push_back(table.GetCellAt(i)->GetMergeFlags());
    }
    return flags;
}

std::vector<double> Widths(const CTableStructure& table)
{
    std::vector<double> widths;
    for (int i = 0; i < table.GetColumnCount(); ++i)
    {
        widths.push_back(table.GetColumnWidth(i));
    }
    return widths;
}

// Copies the MFC array into a standard vector, so that a failed comparison prints the values.
std::vector<int> ToVector(const CIntArray& array)
{
    std::vector<int> values;
    for (INT_PTR i = 0; i < array.GetSize(); ++i)
    {
        values.push_back(array[i]);
    }
    return values;
}

// Builds a table of equal columns that takes 100 percent of the width, with one line in each cell.
// The cells therefore own the lines nFirstLine to nFirstLine + nColumns * nRows - 1 until a merge
// or an edit changes that.
CTableStructure MakeTable(int nColumns, int nRows, int nFirstLine = 0)
{
    CTableStructure table;
    table.Create(nColumns, nRows, 100, true, DefaultColor, kBorder);
    table.SetFirstLine(nFirstLine);
    return table;
}

// Short names that keep the expected flag lists below readable as small grids.
const int U = CellMergedUp;
const int L = CellMergedLeft;
} // namespace

// Gives each test its own log host, through which the tests check the messages written when a load
// fails.
class TableTest : public ::testing::Test
{
protected:
    // Counts occurrences instead of only testing for presence, so a test can show that one action
    // added exactly one message even if the same text was logged before.
    int CountInLog(LPCWSTR pszText) const
    {
        CString strLog = m_host.ReadLog();
        int nCount = 0;
        // Restarting one character after each hit guarantees progress and ends the loop when Find
        // returns a negative position.
        for (int nPos = strLog.Find(pszText); nPos >= 0; nPos = strLog.Find(pszText, nPos + 1))
        {
            ++nCount;
        }
        return nCount;
    }

    TestLogHost m_host;
};

TEST_F(TableTest, CreateMakesEqualColumnsOfOneLineCellsWithoutOwnBorders)
{
    CTableStructure table = MakeTable(3, 2);
    EXPECT_EQ(3, table.GetColumnCount());
    EXPECT_EQ(2, table.GetRowCount());
    EXPECT_EQ(6, table.GetLineCount());
    EXPECT_EQ(0, table.GetFirstLine());
    for (double dWidth : Widths(table))
    {
        EXPECT_DOUBLE_EQ(100.0 / 3, dWidth);
    }
    EXPECT_EQ(std::vector<int>(6, 1), LineCounts(table));
    COLORREF crLeft = 0;
    COLORREF crBottom = 0;
    // The cell itself stores DefaultColor, which stands for no colour of its own; the getter below
    // resolves that to the border colour given at creation. Sides the caller does not want are
    // passed as null.
    EXPECT_EQ(DefaultColor, table.GetCell(2, 1)->m_crBorderLeft);
    table.GetCellBorderColors(2, 1, &crLeft, nullptr, nullptr, &crBottom);
    EXPECT_EQ(kBorder, crLeft); // falls back to the table's border colour
    EXPECT_EQ(kBorder, crBottom);
    EXPECT_TRUE(table.IsValid());
    EXPECT_TRUE(table.IsValid(6));
    EXPECT_FALSE(table.IsValid(5));
}

// The top-left cell of the rectangle becomes the master and collects the lines of all the others.
// A column whose cells are all merged to the left, or a row whose cells are all merged upwards,
// disappears; the total line count must not change.
TEST_F(TableTest, MergeCellsGivesTheMasterAllLinesAndDropsMergedOnlyColumnsAndRows)
{
    struct Case
    {
        int nColumns, nRows, c0, r0, c1, r1;
        int nExpectedColumns, nExpectedRows;
        std::vector<int> lines;
        std::vector<int> flags;
    };
    // In the second case column 1 stays because row 1 still has a plain cell there. In the fourth,
    // the cell right of the master is merged left, the one below it is merged up, and the diagonal
    // one carries both flags.
    const Case cases[] = {
        {2, 2, 0, 0, 1, 1, 1, 1, {4}, {0}},
        {3, 2, 0, 0, 1, 0, 3, 2, {2, 0, 1, 1, 1, 1}, {0, L, 0, 0, 0, 0}},
        {2, 3, 0, 1, 0, 2, 2, 3, {1, 1, 2, 1, 0, 1}, {0, 0, 0, 0, U, 0}},
        {3, 3, 1, 1, 2, 2, 3, 3, {1, 1, 1, 1, 4, 0, 1, 0, 0}, {0, 0, 0, 0, 0, L, 0, U, U | L}},
        {2, 2, 1, 1, 0, 0, 2, 2, {1, 1, 1, 1}, {0, 0, 0, 0}}, // reversed rectangle: nothing
    };
    for (const Case& c : cases)
    {
        CTableStructure table = MakeTable(c.nColumns, c.nRows);
        int nLines = table.GetLineCount();
        table.MergeCells(c.c0, c.r0, c.c1, c.r1);
        SCOPED_TRACE(testing::Message() << c.nColumns << "x" << c.nRows << " merge " << c.c0 << "," << c.r0);
        EXPECT_EQ(c.nExpectedColumns, table.GetColumnCount());
        EXPECT_EQ(c.nExpectedRows, table.GetRowCount());
        EXPECT_EQ(c.lines, LineCounts(table));
        EXPECT_EQ(c.flags, MergeFlags(table));
        EXPECT_EQ(nLines, table.GetLineCount());
        EXPECT_TRUE(table.IsValid());
    }
    CTableStructure single = MakeTable(2, 2);
    single.MergeCells(0, 0, 1, 1);
    // The width of the dropped column is not lost: 50 + 50 gives the one remaining column 100.
    EXPECT_EQ(std::vector<double>{100.0}, Widths(single));
}

// A large table loses its merged-only columns and rows in time that grows
// with its cells; removed widths go to the column on their left.
TEST_F(TableTest, LargeTableLosesMergedOnlyColumnsAndRows)
{
    // Each column starts at 100 / 200 = 0.5. The two changes below, to 0.25 and 0.75, cancel out,
    // so the widths still add up to 100 and show which column received which removed width.
    const int nColumns = 200;
    const int nRows = 1000;
    CTableStructure table = MakeTable(nColumns, nRows);
    table.SetColumnWidth(0, 0.25);
    table.SetColumnWidth(2, 0.75);
    for (int r = 0; r < nRows; ++r)
    {
        // Column 2 keeps a plain cell in row 0; odd rows continue the row above.
        for (int c = 1; c < nColumns; ++c)
        {
            const bool bKeep = c == 2 && r == 0;
            // The merge bits are set directly, which skips the work MergeCells would do, so the
            // line counts must be set to match: a merged cell has 0 lines and the kept cell has 1.
            table.SetMergeBits(c, r, false, !bKeep);
            table.SetCellLineCount(c, r, bKeep ? 1 : 0);
        }
        if (r % 2 == 1)
        {
            table.SetMergeBits(0, r, true, false);
            table.SetCellLineCount(0, r, 0);
        }
    }
    // The bits were set cell by cell, and in odd rows only column 0 is marked as merged up while
    // the rest carry just the left bit. The table is therefore normalized before the merged-only
    // columns and rows are removed.
    table.Normalize();
    table.RemoveMergedOnlyLines();
    ASSERT_EQ(2, table.GetColumnCount());
    ASSERT_EQ(nRows / 2, table.GetRowCount());
    // The 500 even rows keep one line each in column 0, and the plain cell in row 0 adds one more,
    // giving 501.
    EXPECT_EQ(nRows / 2 + 1, table.GetLineCount());
    // Column 0 takes over column 1, the only one removed between it and column 2. Column 2 takes
    // over columns 3 to 199, which are 197 columns of 0.5 each.
    EXPECT_NEAR(0.25 + 0.5, table.GetColumnWidth(0), 1e-9);
    EXPECT_NEAR(0.75 + 0.5 * 197, table.GetColumnWidth(1), 1e-9);
    const std::vector<int> flags = MergeFlags(table);
    // Row 0 has two plain cells; in the next row that remains, the second cell is merged into the
    // first.
    EXPECT_EQ(std::vector<int>({0, 0, 0, L}), std::vector<int>(flags.begin(), flags.begin() + 4));
    EXPECT_TRUE(table.IsValid());
}

TEST_F(TableTest, CellOfLineAndLinesOfCell)
{
    // 4 x 3 from line 10; (1,0)..(2,1) merged: the master owns lines 11..14.
    CTableStructure table = MakeTable(4, 3, 10);
    table.MergeCells(1, 0, 2, 1);
    ASSERT_EQ(4, table.GetColumnCount());
    struct Case
    {
        int nLine;
        bool bToAreaEnd;
        bool bFound;
        int nCol, nRow;
    };
    const Case cases[] = {
        {9, false, false, -1, -1}, {10, false, true, 0, 0}, {11, false, true, 1, 0}, {14, false, true, 1, 0},
        {14, true, true, 2, 1},    {15, false, true, 3, 0}, {16, false, true, 0, 1}, {21, false, true, 3, 2},
        {22, false, false, -1, -1},
    };
    for (const Case& c : cases)
    {
        int nCol = -1;
        int nRow = -1;
        EXPECT_EQ(c.bFound, table.GetCellOfLine(c.nLine, &nCol, &nRow, c.bToAreaEnd)) << c.nLine;
        EXPECT_EQ(c.nCol, nCol) << c.nLine;
        EXPECT_EQ(c.nRow, nRow) << c.nLine;
    }
    int nFirst = 0;
    int nCount = 0;
    table.GetCellLines(2, 1, &nFirst, &nCount); // merged: the master's lines
    EXPECT_EQ(11, nFirst);
    EXPECT_EQ(4, nCount);
    // A cell outside the table does not fail: it yields the table's first line and a count of 1.
    table.GetCellLines(5, 5, &nFirst, &nCount);
    EXPECT_EQ(10, nFirst);
    EXPECT_EQ(1, nCount);
    // The last entry asks for a row past the end, which gives -1.
    EXPECT_EQ((std::vector<int>{10, 16, 18, -1}),
              (std::vector<int>{table.GetRowFirstLine(0), table.GetRowFirstLine(1), table.GetRowFirstLine(2),
                                table.GetRowFirstLine(3)}));

    int nMasterCol = -1;
    int nMasterRow = -1;
    EXPECT_TRUE(table.GetMergeMaster(2, 1, &nMasterCol, &nMasterRow, false));
    EXPECT_EQ(1, nMasterCol);
    EXPECT_EQ(0, nMasterRow);
    // The master is not itself merged into another cell, so the answer is false unless the last
    // argument lets the head of an area count as well. The plain cell (0,0) stays false either
    // way.
    EXPECT_FALSE(table.GetMergeMaster(1, 0, nullptr, nullptr, false));
    EXPECT_TRUE(table.GetMergeMaster(1, 0, nullptr, nullptr, true));
    EXPECT_FALSE(table.GetMergeMaster(0, 0, nullptr, nullptr, true));
    int nFirstCol = 0, nFirstRow = 0, nLastCol = 0, nLastRow = 0;
    table.GetMergeExtent(2, 1, &nFirstCol, &nFirstRow, &nLastCol, &nLastRow);
    EXPECT_EQ((std::vector<int>{1, 0, 2, 1}), (std::vector<int>{nFirstCol, nFirstRow, nLastCol, nLastRow}));
    bool bFlags[4] = {};
    table.GetMergeFlags(1, 0, &bFlags[0], &bFlags[1], &bFlags[2], &bFlags[3]);
    EXPECT_EQ((std::vector<bool>{false, true, false, true}),
              (std::vector<bool>{bFlags[0], bFlags[1], bFlags[2], bFlags[3]}));
}

// A rectangle that cuts into an existing area grows until it covers that area completely.
// Otherwise a master could be swallowed while cells that depend on it stay behind, and their lines
// would be lost.
TEST_F(TableTest, MergingOverMergedCellsTakesTheirWholeAreasAndKeepsEveryLine)
{
    struct Case
    {
        const char* pszName;
        int nColumns, nRows;
        int first[4];  // merged first
        int second[4]; // then this rectangle, which reaches into the first area
        int nExpectedColumns, nExpectedRows;
        std::vector<int> lines;
    };
    // In the first case the rectangle (0,1) to (1,2) touches the area that starts at (0,0), so it
    // grows to the whole 2 x 3 table and one cell ends up with all 6 lines. In the third it grows
    // upwards to (0,0) to (1,1), whose four cells give the master 4 lines.
    const Case cases[] = {
        {"top-left cell merged up", 2, 3, {0, 0, 0, 1}, {0, 1, 1, 2}, 1, 1, {6}},
        {"bottom-right cell heads an area", 3, 3, {1, 1, 2, 2}, {0, 0, 1, 1}, 1, 1, {9}},
        {"area reaches above", 3, 3, {1, 0, 1, 1}, {0, 1, 1, 1}, 3, 3, {4, 0, 1, 0, 0, 1, 1, 1, 1}},
        {"area reaches right", 3, 1, {1, 0, 2, 0}, {0, 0, 1, 0}, 1, 1, {3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CTableStructure table = MakeTable(c.nColumns, c.nRows);
        const int nLines = table.GetLineCount();
        table.MergeCells(c.first[0], c.first[1], c.first[2], c.first[3]);
        table.MergeCells(c.second[0], c.second[1], c.second[2], c.second[3]);
        EXPECT_EQ(nLines, table.GetLineCount());
        EXPECT_EQ(c.nExpectedColumns, table.GetColumnCount());
        EXPECT_EQ(c.nExpectedRows, table.GetRowCount());
        EXPECT_EQ(c.lines, LineCounts(table));
        EXPECT_TRUE(table.IsValid(nLines));
    }
}

TEST_F(TableTest, RowFirstLineOfARowWhoseFirstCellIsMerged)
{
    // Column 0 merged over rows 0 and 1: row 1 starts at its second cell.
    CTableStructure table = MakeTable(2, 2, 3);
    table.MergeCells(0, 0, 0, 1);
    EXPECT_EQ(2, table.GetRowCount());
    EXPECT_EQ(6, table.GetRowFirstLine(1));
}

// The reported numbers are those the new lines have after the insertion, which tells the caller
// where paragraphs have to be added. A new cell that falls inside a merged area joins it and
// reports no line.
TEST_F(TableTest, InsertColumnsAndRowsReportTheLinesOfNewParagraphs)
{
    struct Case
    {
        const char* pszName;
        int nColumns, nRows;
        int mc0, mr0, mc1, mr1; // merge first, -1 for none
        bool bRow;
        int nIndex;
        bool bBefore;
        int nExpectedColumns, nExpectedRows;
        std::vector<int> newLines;
        std::vector<int> flags;
    };
    const Case cases[] = {
        {"column inside", 2, 2, -1, 0, 0, 0, false, 1, true, 3, 2, {1, 4}, {0, 0, 0, 0, 0, 0}},
        {"column at 0", 2, 2, -1, 0, 0, 0, false, 0, true, 3, 2, {0, 3}, {0, 0, 0, 0, 0, 0}},
        {"column at end", 2, 2, -1, 0, 0, 0, false, 2, true, 3, 2, {2, 5}, {0, 0, 0, 0, 0, 0}},
        {"column through a merge", 3, 2, 0, 0, 1, 0, false, 1, false, 4, 2, {4}, {0, L, L, 0, 0, 0, 0, 0}},
        {"row inside", 2, 2, -1, 0, 0, 0, true, 1, true, 2, 3, {2, 3}, {0, 0, 0, 0, 0, 0}},
        {"row through a merge", 2, 3, 0, 0, 0, 2, true, 1, true, 2, 4, {4}, {0, 0, U, 0, U, 0, U, 0}},
        {"row after a merge", 2, 2, 0, 0, 0, 1, true, 2, true, 2, 3, {4, 5}, {0, 0, U, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CTableStructure table = MakeTable(c.nColumns, c.nRows);
        if (c.mc0 >= 0)
        {
            table.MergeCells(c.mc0, c.mr0, c.mc1, c.mr1);
        }
        int nLines = table.GetLineCount();
        CIntArray newLines;
        if (c.bRow)
        {
            table.InsertRow(c.nIndex, &newLines, c.bBefore);
        }
        else
        {
            table.InsertColumn(c.nIndex, &newLines, c.bBefore);
        }
        EXPECT_EQ(c.nExpectedColumns, table.GetColumnCount());
        EXPECT_EQ(c.nExpectedRows, table.GetRowCount());
        EXPECT_EQ(c.newLines, ToVector(newLines));
        EXPECT_EQ(c.flags, MergeFlags(table));
        // Each reported line must be matched by exactly one more line in the table, or the
        // document and the table would drift apart.
        EXPECT_EQ(nLines + static_cast<int>(c.newLines.size()), table.GetLineCount());
        EXPECT_TRUE(table.IsValid());
    }
}

TEST_F(TableTest, InsertedColumnTakesItsTemplateWidth)
{
    CTableStructure table = MakeTable(2, 1);
    table.SetColumnWidth(0, 20.0);
    table.SetColumnWidth(1, 80.0);
    table.InsertColumn(2, nullptr, true); // copies column 1
    std::vector<double> widths = Widths(table);
    ASSERT_EQ(3u, widths.size());
    // The new column copies the width 80, which makes 20 + 80 + 80 = 180, and dividing by 1.8
    // brings the sum back to 100.
    EXPECT_DOUBLE_EQ(20.0 / 1.8, widths[0]);
    EXPECT_DOUBLE_EQ(80.0 / 1.8, widths[2]);
    table.InsertColumn(0, nullptr, true); // no template column: all equal
    for (double dWidth : Widths(table))
    {
        EXPECT_DOUBLE_EQ(25.0, dWidth);
    }
}

TEST_F(TableTest, UnmergeGivesEveryFreedCellOneNewLine)
{
    CTableStructure table = MakeTable(3, 3);
    table.MergeCells(1, 1, 2, 2);
    CIntArray newLines;
    table.UnmergeCells(0, 2, 0, 2, &newLines);
    EXPECT_EQ((std::vector<int>{8, 10, 11}), ToVector(newLines));
    EXPECT_EQ(std::vector<int>(9, 0), MergeFlags(table));
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 4, 1, 1, 1, 1}), LineCounts(table));
}

TEST_F(TableTest, DeleteAndCopyRowsAndColumns)
{
    CTableStructure table = MakeTable(3, 3);
    table.MergeCells(0, 0, 1, 0);
    // The master sits in the deleted column, so the cell that continued it has nothing left to
    // merge into and becomes a plain cell. The two remaining columns share the width equally
    // again.
    table.DeleteColumn(0); // the merged cell's continuation becomes a first column
    EXPECT_EQ(2, table.GetColumnCount());
    EXPECT_EQ(std::vector<int>(6, 0), MergeFlags(table));
    for (double dWidth : Widths(table))
    {
        EXPECT_DOUBLE_EQ(50.0, dWidth);
    }
    // The arguments may reach past the last row; rows 1 and 2 go and row 0 stays.
    table.DeleteRows(1, 5);
    EXPECT_EQ(1, table.GetRowCount());

    CTableStructure source = MakeTable(2, 3);
    source.SetCellLineCount(1, 2, 7);
    // The copied rows are placed before row 0, so row 2 of the source, with its 7 lines, arrives
    // as row 1.
    table.CopyRows(0, source, 1, 2);
    EXPECT_EQ(3, table.GetRowCount());
    EXPECT_EQ(7, table.GetCellLineCount(1, 1));
    table.CopyRows(0, MakeTable(3, 1), 0, 1); // other column count: refused
    EXPECT_EQ(3, table.GetRowCount());
    table.DeleteRows(0, 3);
    EXPECT_EQ(0, table.GetCellCount());
}

// The copied part starts at (1,1), a cell merged both up and left into a master that is not
// copied. Its flags are cleared and it gets one line of its own, since a cell without a master or
// lines could hold no text.
TEST_F(TableTest, CopySubTableClearsMergesThatReachOutside)
{
    CTableStructure source = MakeTable(3, 3);
    source.MergeCells(0, 0, 1, 1);
    CTableStructure sub;
    sub.CopySubTable(source, 1, 1, 2, 2);
    EXPECT_EQ(2, sub.GetColumnCount());
    EXPECT_EQ(2, sub.GetRowCount());
    EXPECT_EQ(std::vector<int>(4, 0), MergeFlags(sub));
    EXPECT_EQ(std::vector<int>(4, 1), LineCounts(sub));
    EXPECT_EQ(0, sub.GetFirstLine());
}

TEST_F(TableTest, NormalizeRepairsAnIncompleteLastRow)
{
    CTableStructure table = MakeTable(3, 3);
    CTableStructure cut;
    cut.CopySubTable(table, 0, 0, 2, 1); // 6 cells
    ASSERT_EQ(6, cut.GetCellCount());
    // Seven cells with three columns: two more, merged up into row 1.
    Bytes bytes = StoreBytes(cut);
    // Three columns mean 24 bytes of widths, so the cell count lies at 48. Changing its low byte
    // from 6 to 7 is enough because the upper bytes are zero.
    const size_t nCountOffset = 16 + 3 * 8 + 8;
    bytes[nCountOffset] = 7;
    Bytes cell = CellBytes(1, 0, 0);
    // The extra cell goes right behind the six stored ones, before the reserved bytes that end the
    // table, so the archive stays consistent with the new count.
    bytes.insert(bytes.begin() + nCountOffset + 4 + 6 * cell.size(), cell.begin(), cell.end());
    CTableStructure loaded;
    ASSERT_EQ(0, LoadBytes(loaded, bytes));
    EXPECT_EQ(9, loaded.GetCellCount());
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0, 0, U, U}), MergeFlags(loaded));
    // The two cells added to fill the row are merged upwards and own no lines, so the total
    // matches the seven cells that were stored.
    EXPECT_EQ(7, loaded.GetLineCount());
}

TEST_F(TableTest, ColumnGeometry)
{
    CTableStructure table = MakeTable(3, 1);
    table.SetColumnWidth(0, 25.0);
    table.SetColumnWidth(1, 50.0);
    table.SetColumnWidth(2, 25.0);
    const RECT area = {10, 0, 410, 100};
    struct Case
    {
        int nCol;
        int nX, nWidth;
    };
    // The area is 400 pixels wide and starts at x = 10, so 25, 50 and 25 percent become 100, 200
    // and 100 pixels. An index equal to the column count asks for the whole table.
    const Case cases[] = {{0, 10, 100}, {1, 110, 200}, {2, 310, 100}, {3, 10, 400}};
    for (const Case& c : cases)
    {
        int nX = 0;
        int nWidth = 0;
        table.GetColumnPosition(c.nCol, area, &nX, &nWidth);
        EXPECT_EQ(c.nX, nX) << c.nCol;
        EXPECT_EQ(c.nWidth, nWidth) << c.nCol;
    }
    table.MergeCells(0, 0, 1, 0);
    int nX = 0;
    int nWidth = 0;
    table.GetCellExtentX(0, 0, area, &nX, &nWidth);
    EXPECT_EQ(10, nX);
    // The merged cell spans the former first two columns: 75 percent of 400 pixels.
    EXPECT_EQ(300, nWidth);
    EXPECT_EQ(200, MakeTable(1, 1).GetTableWidthPx({0, 0, 200, 10}));
    CTableStructure fixed;
    fixed.Create(1, 1, 150, false, DefaultColor, kBorder);
    // A width that is not a percentage is taken as pixels and is not limited by the area, which is
    // only 10 pixels wide here.
    EXPECT_EQ(150, fixed.GetTableWidthPx({0, 0, 10, 10}));
}

// Dragging an inner border moves width between its two neighbours, while dragging the last border
// changes the table's total width and leaves the column shares alone. In preview mode only the
// limited position is returned and the table stays as it was.
TEST_F(TableTest, DraggingAColumnBorderStopsEightPixelsFromTheEdges)
{
    const RECT area = {10, 0, 410, 100};
    struct Case
    {
        int nCol;
        int x;
        bool bPreview;
        int nExpected;
        std::vector<double> widths;
        int nTableWidth;
    };
    // The borders start at x = 110, 310 and 410. The first can go no lower than 10 + 8 = 18 and no
    // higher than 310 - 8 = 302; at 160 both neighbours are 150 of 400 pixels, or 37.5 percent.
    // The last border keeps 8 pixels for each of three columns, 10 + 24 = 34, and stops at the
    // area's right edge. At 210 the table is 200 of 400 pixels wide, or 50 percent.
    const Case cases[] = {
        {0, 12, true, 18, {25, 50, 25}, 100},
        {0, 305, true, 302, {25, 50, 25}, 100},
        {0, 160, false, 160, {37.5, 37.5, 25}, 100},
        {2, 5, true, 34, {25, 50, 25}, 100},
        {2, 500, true, 410, {25, 50, 25}, 100},
        {2, 210, false, 210, {25, 50, 25}, 50},
    };
    for (const Case& c : cases)
    {
        CTableStructure table = MakeTable(3, 1);
        table.SetColumnWidth(0, 25.0);
        table.SetColumnWidth(1, 50.0);
        table.SetColumnWidth(2, 25.0);
        EXPECT_EQ(c.nExpected, table.DragColumnBorder(c.nCol, area, c.x, c.bPreview)) << c.x;
        EXPECT_EQ(c.widths, Widths(table)) << c.x;
        EXPECT_EQ(c.nTableWidth, table.GetWidth()) << c.x;
    }
    // Two columns narrower than 16 pixels together: the border stays.
    CTableStructure narrow = MakeTable(3, 1);
    // Each column is 20 / 3 pixels wide, so the border is reported at 6 after dropping the
    // fraction, and the widths stay equal although this is not a preview.
    EXPECT_EQ(6, narrow.DragColumnBorder(0, {0, 0, 20, 10}, 15, false));
    for (double dWidth : Widths(narrow))
    {
        EXPECT_DOUBLE_EQ(100.0 / 3, dWidth);
    }
}

// Neighbouring cells each store a colour for the edge they share, so setting one side has to
// update the other. For a merged area that means every cell along its outer edge, not just those
// next to the master.
TEST_F(TableTest, BorderColoursAreMirroredOntoTheNeighboursOfTheMergedArea)
{
    CTableStructure table = MakeTable(4, 3);
    table.MergeCells(1, 0, 2, 1);
    const COLORREF crLeft = 1, crRight = 2, crTop = 3, crBottom = 4;
    table.SetCellBorderColors(1, 0, &crLeft, &crRight, &crTop, &crBottom, true);
    EXPECT_EQ(crBottom, table.GetCell(1, 2)->m_crBorderTop);
    EXPECT_EQ(crBottom, table.GetCell(2, 2)->m_crBorderTop);
    EXPECT_EQ(crLeft, table.GetCell(0, 0)->m_crBorderRight);
    EXPECT_EQ(crLeft, table.GetCell(0, 1)->m_crBorderRight);
    EXPECT_EQ(crRight, table.GetCell(3, 1)->m_crBorderLeft);
    // Cell (3,2) lies below the rows the area covers, so it must not be changed.
    EXPECT_EQ(DefaultColor, table.GetCell(3, 2)->m_crBorderLeft);
    table.SetCellBackColor(0, 0, 0x00ABCDEF);
    EXPECT_EQ(0x00ABCDEFu, table.GetCellBackColor(0, 0));
    EXPECT_EQ(DefaultColor, table.GetCellBackColor(9, 9)); // the table's colour
}

TEST_F(TableTest, StoredTableWithMergedCellsIsTheGoldenForm)
{
    CTableStructure table = MergedTable();
    int nResult = -1;
    // Comparing whole archives catches any change in field order, size or reserved data, which a
    // store followed by a load with the same code would not notice.
    EXPECT_EQ(MergedTableBytes(), StoreBytes(table, 100, &nResult));
    EXPECT_EQ(0, nResult);

    CTableStructure loaded;
    ASSERT_EQ(0, LoadBytes(loaded, MergedTableBytes()));
    EXPECT_TRUE(loaded.IsEqual(table));
    CTableStructure copy(table);
    // Changing one cell's colour in the copy must break equality and must not reach back into the
    // original table.
    copy.SetCellBackColor(1, 1, 0);
    EXPECT_FALSE(copy.IsEqual(table));
}

TEST_F(TableTest, LoadingRescalesWidthsAndKeepsReservedMembers)
{
    Bytes bytes = MergedTableBytes();
    // Widths 30, 30 -> 50, 50 after loading.
    Bytes thirty;
    // The two widths start right after the 16-byte header, at offsets 16 and 24. Their sum is 60,
    // so loading has to scale each one by 100 / 60.
    PutDouble(thirty, 30.0);
    std::copy(thirty.begin(), thirty.end(), bytes.begin() + 16);
    std::copy(thirty.begin(), thirty.end(), bytes.begin() + 24);
    // Cell 0: the reserved value keeps its low 30 bits, sign-extended.
    const size_t nCell0 = 16 + 16 + 8 + 4;
    Bytes reserved;
    // Both constants together set all 32 bits. The low 30 bits are then all ones, and extending
    // their sign gives -1.
    Put32(reserved, 0xC0000001u | 0x3FFFFFFFu);
    // Within a cell, the line count, five colours and two merge values take 32 bytes, so the
    // reserved value starts at 32 and the reserved bytes start at 40.
    std::copy(reserved.begin(), reserved.end(), bytes.begin() + nCell0 + 32);
    bytes[nCell0 + 40 + 5] = 0x77; // a reserved byte
    CTableStructure loaded;
    ASSERT_EQ(0, LoadBytes(loaded, bytes));
    EXPECT_EQ((std::vector<double>{50.0, 50.0}), Widths(loaded));
    EXPECT_EQ(-1, loaded.GetCell(0, 0)->GetReservedValue());
    EXPECT_EQ(0x77, loaded.GetCell(0, 0)->m_reservedBytes[5]);
    Bytes stored = StoreBytes(loaded);
    // Reserved bytes must come back unchanged when the table is stored again, so that loading and
    // saving a document does not drop data this code does not interpret.
    EXPECT_EQ(0x77, stored[nCell0 + 40 + 5]);

    CTableStructure threeColumns = MakeTable(3, 1);
    for (int i = 0; i < 3; ++i)
    {
        threeColumns.SetColumnWidth(i, 30.0);
    }
    // Stored as they are, loaded rescaled to 100.
    CTableStructure rescaled;
    Bytes raw = StoreBytes(threeColumns);
    for (int i = 0; i < 3; ++i)
    {
        std::copy(thirty.begin(), thirty.end(), raw.begin() + 16 + 8 * i);
    }
    ASSERT_EQ(0, LoadBytes(rescaled, raw));
    for (double dWidth : Widths(rescaled))
    {
        EXPECT_DOUBLE_EQ(100.0 / 3, dWidth);
    }
}

// Each case damages the same good archive in one place and expects both the right result code and
// the right message: 1 for an unsupported version, 2 for unusable data.
TEST_F(TableTest, DamagedTableArchivesFailWithTheirResultAndLogLine)
{
    struct Case
    {
        const char* pszName;
        size_t nOffset; // where the damage starts
        Bytes patch;    // replaces bytes there; empty: cut the data there
        WORD nVersion;
        int nResult;
        LPCWSTR pszLog;
    };
    const LPCWSTR kGeneral = L"Error: General exception caught on loading Table structure object";
    // The cell count follows 16 bytes of header, 16 of widths and 8 of colours. The offsets below
    // build on it, with 80 bytes for a cell.
    const size_t nCells = 16 + 16 + 8;
    const size_t nReserved = nCells + 4 + 4 * 80;
    // The impossible counts are 0x7FFFFFFF and -2 columns and 0x10000000 cells. Inside the last
    // cell, offset 70 is two bytes into the first string, while offset 50 falls in the 28 reserved
    // bytes, which begin at 40; the two cuts therefore end in different messages.
    const Case cases[] = {
        {"version", 0, {}, 101, 1, L"Error: Cannot load Table structure, version number is unsupported - 101"},
        {"huge column count", 0, {0xFF, 0xFF, 0xFF, 0x7F}, 100, 2, kGeneral},
        {"negative column count", 0, {0xFE, 0xFF, 0xFF, 0xFF}, 100, 2, kGeneral},
        {"huge cell count", nCells, {0x00, 0x00, 0x00, 0x10}, 100, 2, kGeneral},
        {"cut inside the widths", 20, {}, 100, 2, kGeneral},
        {"cut inside the last cell's strings", nCells + 4 + 3 * 80 + 70, {}, 100, 2,
         L"Error: General exception caught on loading Table cell atributes object"},
        {"cut inside the last cell's reserved bytes", nCells + 4 + 3 * 80 + 50, {}, 100, 2,
         L"Error: Cannot load Table cell atributes, object size is too small in storage file/location"},
        {"cut inside reserved bytes", nReserved + 10, {}, 100, 2,
         L"Error: Cannot load Table structure reserved fields, object size is too small in storage file/location"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Bytes bytes = MergedTableBytes();
        // An empty patch normally means cutting the data, but the version case has one too and
        // needs its bytes intact, so that the version number is the only reason for the failure.
        if (c.patch.empty() && c.nVersion <= 100)
        {
            bytes.resize(c.nOffset);
        }
        else
        {
            std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + c.nOffset);
        }
        CTableStructure loaded;
        // Several cases share the general message, so the count is taken before each load and must
        // rise by exactly one.
        int nLogged = CountInLog(c.pszLog);
        EXPECT_EQ(c.nResult, LoadBytes(loaded, bytes, c.nVersion));
        EXPECT_EQ(nLogged + 1, CountInLog(c.pszLog));
    }
}

TEST_F(TableTest, CellVersionAndStoredMergeBits)
{
    CTableCellAttributes cell;
    EXPECT_EQ(1, LoadBytes(cell, CellBytes(1, 0, 0), 101));
    EXPECT_TRUE(m_host.LogContains(L"Error: Cannot load Table cell atributes, version number is unsupported - 101"));
    // The stored merged-up value is 9; any nonzero number loads as true here and is written back
    // as 1, as the last check shows.
    ASSERT_EQ(0, LoadBytes(cell, CellBytes(3, 9, 0)));
    EXPECT_TRUE(cell.m_bMergedUp);
    EXPECT_EQ(3, cell.m_nLineCount);
    EXPECT_EQ(CellBytes(3, 1, 0), StoreBytes(cell));
}

TEST_F(TableTest, ManagerFindsTablesAndFollowsInsertedAndRemovedLines)
{
    CTableManager tables;
    EXPECT_TRUE(tables.IsEmpty());
    tables.AddTable(MakeTable(2, 2, 5));  // lines 5..8
    tables.AddTable(MakeTable(1, 2, 20)); // lines 20..21
    int nTable = 0, nCol = 0, nRow = 0;
    EXPECT_TRUE(tables.FindCellOfLine(7, &nTable, &nCol, &nRow, false));
    EXPECT_EQ((std::vector<int>{0, 0, 1}), (std::vector<int>{nTable, nCol, nRow}));
    EXPECT_EQ(1, tables.GetTableOfLine(21));
    EXPECT_EQ(-1, tables.GetTableOfLine(9));
    EXPECT_EQ(nullptr, tables.GetTable(2));

    // One edit and the state expected after it. The steps build on each other, so each expectation
    // includes all earlier edits, and nSkip names a table that is to be left alone, or -1 for
    // none.
    struct Step
    {
        bool bInsert;
        int nLine, nCount, nSkip;
        int nFirst0, nLines0, nFirst1, nLines1;
    };
    const Step steps[] = {
        {true, 2, 3, -1, 8, 4, 23, 2},   // before both: both move down
        {true, 9, 2, -1, 8, 6, 25, 2},   // inside cell (1,0) of table 0
        {true, 9, 2, 0, 8, 6, 27, 2},    // table 0 skipped
        {true, 14, 1, -1, 8, 6, 28, 2},  // after table 0's end
        {false, 0, 1, -1, 7, 6, 27, 2},  // before both: both move up
        {false, 27, 1, -1, 7, 6, 27, 1}, // inside table 1
    };
    for (const Step& s : steps)
    {
        if (s.bInsert)
        {
            tables.OnLinesInserted(s.nLine, s.nCount, s.nSkip);
        }
        else
        {
            tables.OnLineRemoved(s.nLine, s.nSkip);
        }
        EXPECT_EQ(s.nFirst0, tables.GetTable(0)->GetFirstLine()) << s.nLine;
        EXPECT_EQ(s.nLines0, tables.GetTable(0)->GetLineCount()) << s.nLine;
        EXPECT_EQ(s.nFirst1, tables.GetTable(1)->GetFirstLine()) << s.nLine;
        EXPECT_EQ(s.nLines1, tables.GetTable(1)->GetLineCount()) << s.nLine;
    }
    // One original line plus the two inserted in the second step; the step that skipped the table
    // added nothing.
    EXPECT_EQ(3, tables.GetTable(0)->GetCellLineCount(1, 0));

    EXPECT_TRUE(tables.HasTableInRange(12, 30));
    EXPECT_FALSE(tables.HasTableInRange(13, 26));
    EXPECT_FALSE(tables.RemoveTablesInRange(8, 12)); // table 0 starts at line 7
    // A table is removed only if the range covers all of it. The table behind it then moves up to
    // index 0 and keeps its first line.
    EXPECT_TRUE(tables.RemoveTablesInRange(7, 13));
    EXPECT_EQ(1, tables.GetTableCount());
    EXPECT_EQ(27, tables.GetTable(0)->GetFirstLine());
}

// A table's own new line at the place where the next table starts moves
// that table; it never grows the next table's first cell.
TEST_F(TableTest, ManagerMovesTablesBehindATableThatGrew)
{
    CTableManager tables;
    tables.AddTable(MakeTable(1, 2, 0)); // lines 0..1
    tables.AddTable(MakeTable(1, 2, 2)); // lines 2..3
    tables.AddTable(MakeTable(1, 1, 9)); // line 9
    tables.GetTable(0)->InsertRow(2, nullptr, true); // now lines 0..2
    tables.OnTableGrew(0, 2, 1);
    EXPECT_EQ(0, tables.GetTable(0)->GetFirstLine());
    EXPECT_EQ(3, tables.GetTable(1)->GetFirstLine());
    EXPECT_EQ(2, tables.GetTable(1)->GetLineCount());
    EXPECT_EQ(10, tables.GetTable(2)->GetFirstLine());
}

TEST_F(TableTest, ManagerRangesOfTablesWhoseLastLineIsBeyondInt)
{
    CTableManager tables;
    CTableStructure huge = MakeTable(1, 1, 10);
    // The last line would be 10 + INT_MAX - 1, which does not fit in an int. Range checks that add
    // first line and count in plain int arithmetic would overflow and could take the end for a
    // small or negative number.
    huge.SetCellLineCount(0, 0, INT_MAX); // lines 10 .. INT_MAX + 9
    tables.AddTable(huge);
    EXPECT_TRUE(tables.HasTableInRange(100, 200));
    EXPECT_FALSE(tables.RemoveTablesInRange(10, 200));
    EXPECT_FALSE(huge.IsValid(INT_MAX));
}

TEST_F(TableTest, ManagerCopiesCompareAndRoundTrip)
{
    CTableManager tables;
    tables.AddTable(MergedTable());
    tables.AddTable(MakeTable(3, 1, 9));
    CTableManager copy(tables);
    EXPECT_TRUE(copy.IsEqual(tables));
    // Copies own their tables: changing one in the copy makes the two managers differ.
    copy.GetTable(1)->SetFirstLine(10);
    EXPECT_FALSE(copy.IsEqual(tables));

    int nResult = -1;
    Bytes bytes = StoreBytes(tables, 100, &nResult);
    EXPECT_EQ(0, nResult);
    Bytes expected;
    // A list is stored as the number of tables followed by each table in its own archive form, in
    // order.
    Put32(expected, 2);
    Bytes first = MergedTableBytes();
    expected.insert(expected.end(), first.begin(), first.end());
    // The comparison below reads as many bytes as expected holds, so the stored data must be at
    // least that long.
    ASSERT_GT(bytes.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));

    CTableManager loaded;
    // Loading must replace what the manager already holds; if it appended, the comparison after
    // the load would see three tables.
    loaded.AddTable(MakeTable(1, 1)); // replaced by the load
    ASSERT_EQ(0, LoadBytes(loaded, bytes));
    EXPECT_TRUE(loaded.IsEqual(tables));

    CTableManager assigned;
    assigned = loaded;
    EXPECT_TRUE(assigned.IsEqual(tables));
}

TEST_F(TableTest, DamagedTableListsFail)
{
    Bytes bytes;
    Put32(bytes, 1000); // more tables than the data can hold
    Bytes table = MergedTableBytes();
    bytes.insert(bytes.end(), table.begin(), table.end());
    CTableManager loaded;
    // The count alone is impossible for this amount of data, and the failure is logged by the
    // manager itself, not by a table that ran out of bytes.
    EXPECT_EQ(2, LoadBytes(loaded, bytes));
    EXPECT_TRUE(m_host.LogContains(L"Error: General exception caught on loading Table Manager object"));
    EXPECT_EQ(1, LoadBytes(loaded, bytes, 101));
    EXPECT_TRUE(
        m_host.LogContains(L"Error: Cannot load Table manager from document, version number is unsupported - 101"));
    // 1000 is stored as E8 03 00 00, so changing two bytes turns it into 2. That count is
    // plausible, the first table loads, and the second one fails at the end of the data; its
    // result code is passed on by the manager.
    bytes[0] = 2; // the second table is missing: the table's own failure
    bytes[1] = 0;
    EXPECT_EQ(2, LoadBytes(loaded, bytes));
    EXPECT_TRUE(m_host.LogContains(L"Error: General exception caught on loading Table structure object"));
}
