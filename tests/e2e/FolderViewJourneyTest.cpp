// Journey through the folder view: its cards show the folders' counts and
// the notes' previews, a drag on the gap between cards resizes all of them,
// a card opens its item, cards are deleted into the recycle bin and for good
// inside it, and the bin is emptied after the question; the data file keeps
// none of the deleted items after closing.
#include "DataFileBuilder.h"
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"
#include "tests/editor/X11ClipboardTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ProgramIds;

namespace
{
const char kNoTree[] = "the program's main window has no note tree yet (plain frame): journey skipped";
const wchar_t kXdotool[] = L"Z:\\usr\\bin\\xdotool";
const wchar_t kFolderViewClass[] = L"QmFolderViewList";
const UINT kEmptyRecycleBin = 2026;
const int kGap = 4;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

int CountOf(const std::string& text, const std::string& part)
{
    int nCount = 0;
    for (size_t n = text.find(part); n != std::string::npos; n = text.find(part, n + 1))
    {
        ++nCount;
    }
    return nCount;
}

// The 32-digit ids of the outline's lines whose caption is one of these.
std::vector<std::string> IdsOf(const std::string& outline, const std::vector<std::string>& captions)
{
    std::vector<std::string> ids;
    for (const std::string& caption : captions)
    {
        const std::string quoted = " \"" + caption + "\"";
        for (size_t n = outline.find(quoted); n != std::string::npos; n = outline.find(quoted, n + 1))
        {
            if (n >= 32)
            {
                ids.push_back(outline.substr(n - 32, 32));
            }
        }
    }
    return ids;
}

// The pixels of the folder view and where its cards are: the card grid's
// first column starts kGap right of the content, whose left edge is found
// as the first gap (a run of the view's background) on a row through the
// first row of cards.
struct CardGrid
{
    std::vector<DWORD> pixels;
    int nWidth = 0;
    int nHeight = 0;
    int nCardWidth = 0;
    int nCardHeight = 0;
    int nLeft = 0; // first card's left edge
    int nTop = 0;  // first card's top edge
    int nColumns = 1;

    RECT Card(int nIndex) const
    {
        const int nColumn = nIndex % nColumns;
        const int nRow = nIndex / nColumns;
        const int x = nLeft + nColumn * (nCardWidth + kGap);
        const int y = nTop + nRow * (nCardHeight + kGap);
        return RECT{x, y, x + nCardWidth, y + nCardHeight};
    }

    POINT Center(int nIndex) const
    {
        const RECT r = Card(nIndex);
        return POINT{(r.left + r.right) / 2, r.top + 30};
    }

    // The pixels of a card without its outer 3 pixels (its frame).
    std::vector<DWORD> Inside(int nIndex) const
    {
        const RECT r = Card(nIndex);
        std::vector<DWORD> part;
        for (int y = r.top + 3; y < r.bottom - 3 && y < nHeight; ++y)
        {
            for (int x = r.left + 3; x < r.right - 3 && x < nWidth; ++x)
            {
                part.push_back(pixels[static_cast<size_t>(y) * nWidth + x]);
            }
        }
        return part;
    }
};

class FolderViewJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_driver.IsReady());
        if (::GetFileAttributesW(kXdotool) == INVALID_FILE_ATTRIBUTES || !m_x11.IsReady())
        {
            GTEST_SKIP() << "xdotool is missing: " << CStringA(m_x11.GetMissingText()).GetString();
        }
    }

    HWND View() const { return m_driver.FindChild(kFolderViewClass); }

    // The grid with cards of the given size: the content starts inside the
    // view's frame (found on the bottom row, below the cards) and the first
    // card kGap further in. With bCheckGap, false unless the first row's
    // first gap (a run of the background) starts where a card of that width
    // ends, as it does when the first card is a folder.
    bool ReadGrid(int nCardWidth, int nCardHeight, CardGrid& grid, bool bCheckGap = false) const
    {
        grid = CardGrid();
        grid.nCardWidth = nCardWidth;
        grid.nCardHeight = nCardHeight;
        grid.pixels = m_driver.ReadPixels(View(), &grid.nWidth, &grid.nHeight);
        if (grid.pixels.empty() || grid.nHeight < 60 || grid.nWidth < 60)
        {
            return false;
        }
        auto at = [&grid](int x, int y) { return grid.pixels[static_cast<size_t>(y) * grid.nWidth + x]; };
        const int yBottom = grid.nHeight - 10;
        const DWORD crBack = at(grid.nWidth / 2, yBottom);
        int nBorder = 0;
        while (nBorder < 20 && at(nBorder, yBottom) != crBack)
        {
            ++nBorder;
        }
        grid.nLeft = nBorder + kGap;
        grid.nTop = nBorder + kGap;
        grid.nColumns = std::max(1, (grid.nWidth - 2 * nBorder) / (nCardWidth + kGap));
        if (!bCheckGap)
        {
            return true;
        }
        const int y = grid.nTop + 40;
        int x = grid.nLeft + 1;
        while (x < grid.nWidth && at(x, y) != crBack)
        {
            ++x;
        }
        return x == grid.nLeft + nCardWidth;
    }

    // The real pointer (xdotool) presses at from, moves in steps to to and
    // releases there.
    bool DragPointer(POINT from, POINT to)
    {
        char szCommand[400];
        std::snprintf(szCommand, sizeof(szCommand),
                      "xdotool mousemove %ld %ld sleep 0.3 mousedown 1 sleep 0.3 mousemove %ld %ld sleep 0.3 "
                      "mousemove %ld %ld sleep 0.3 mousemove %ld %ld sleep 0.4 mouseup 1 sleep 0.3 mousemove 5 880",
                      from.x, from.y, from.x + 10, from.y, (from.x + to.x) / 2, to.y, to.x, to.y);
        return m_x11.Run(szCommand, nullptr, 20000) == 0;
    }

    POINT ToScreen(POINT point) const
    {
        ::ClientToScreen(View(), &point);
        return point;
    }

    // The tree's current item becomes the root, then the row below it.
    void SelectInTree(int nRowsBelowRoot)
    {
        m_driver.FocusTree();
        m_driver.PressKey(VK_HOME);
        for (int i = 0; i < nRowsBelowRoot; ++i)
        {
            m_driver.PressKey(VK_DOWN);
        }
        m_driver.Settle();
    }

    ProgramDriver m_driver;
    CX11ClipboardTool m_x11;
};
} // namespace

TEST_F(FolderViewJourney, CardsResizeOpenDeleteAndEmptyTheRecycleBin)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pProjects = builder.AddFolder(builder.Root(), L"Projects");
        // Two folders with 7 notes and 2 folders below them, spread differently,
        // and an empty one, all with the same caption: only the counts differ.
        CFolderItem* pPlans = builder.AddFolder(pProjects, L"Plans");
        builder.AddNote(pPlans, L"P1", L"x");
        builder.AddNote(pPlans, L"P2", L"x");
        builder.AddNote(pPlans, L"P3", L"x");
        CFolderItem* pLater = builder.AddFolder(pPlans, L"Later");
        builder.AddNote(pLater, L"L1", L"x");
        builder.AddNote(pLater, L"L2", L"x");
        CFolderItem* pMaybe = builder.AddFolder(pPlans, L"Maybe");
        builder.AddNote(pMaybe, L"M1", L"x");
        builder.AddNote(pMaybe, L"M2", L"x");
        CFolderItem* pTwin = builder.AddFolder(pProjects, L"Plans");
        CFolderItem* pOuter = builder.AddFolder(pTwin, L"Outer");
        CFolderItem* pInner = builder.AddFolder(pOuter, L"Inner");
        for (LPCWSTR pszTitle : {L"T1", L"T2", L"T3", L"T4", L"T5", L"T6", L"T7"})
        {
            builder.AddNote(pInner, pszTitle, L"x");
        }
        builder.AddFolder(pProjects, L"Plans");
        // Notes with the same caption: the previews differ in the third.
        builder.AddNote(pProjects, L"Memo", L"remember the milk");
        builder.AddNote(pProjects, L"Memo", L"remember the milk");
        builder.AddNote(pProjects, L"Memo", L"WWWW MMMM WWWW MMMM WWWW");
        builder.Expand(pProjects);
    }
    const std::string before = m_driver.Outline();
    const std::vector<std::string> gone = IdsOf(before, {"P1", "P2", "P3", "Later", "L1", "L2", "Maybe", "M1", "M2"});
    ASSERT_EQ(9u, gone.size()) << before;
    const std::vector<std::string> kept = IdsOf(before, {"Projects", "Outer", "T7"});
    ASSERT_EQ(3u, kept.size()) << before;
    ASSERT_TRUE(m_driver.WritePrefs());
    if (!m_driver.StartWithTree())
    {
        GTEST_SKIP() << kNoTree;
    }
    m_driver.BringToFront();

    // Projects shows six cards: the counts and previews follow the contents.
    SelectInTree(1);
    ASSERT_NE(nullptr, View());
    CardGrid grid;
    ASSERT_TRUE(ReadGrid(200, 220, grid, true));
    EXPECT_EQ(grid.Inside(0), grid.Inside(1)) << "7 notes and 2 folders at any depth count the same";
    EXPECT_NE(grid.Inside(0), grid.Inside(2)) << "the empty folder counts nothing";
    EXPECT_EQ(grid.Inside(3), grid.Inside(4)) << "the same text previews the same";
    EXPECT_NE(grid.Inside(3), grid.Inside(5)) << "another text previews differently";
    EXPECT_NE(grid.Inside(2), grid.Inside(3)) << "a folder card differs from a note card";

    // The gap right of the first column dragged 60 pixels to the right makes
    // every card 60 pixels wider (one column left of the pointer).
    const RECT first = grid.Card(0);
    const POINT press = {first.right + kGap / 2, first.top + 50};
    ASSERT_TRUE(DragPointer(ToScreen(press), ToScreen(POINT{press.x + 60, press.y})));
    m_driver.Settle();
    CardGrid wide;
    EXPECT_TRUE(ReadGrid(260, 220, wide, true)) << "the first gap is 60 pixels further right";

    // A double click on the third note card opens it: the editor shows it.
    const POINT memo = wide.Center(5);
    m_driver.DoubleClick(View(), memo);
    m_driver.Settle();
    HWND hEditor = m_driver.FindChild(kEditorClass);
    EXPECT_NE(nullptr, hEditor) << "the note's editor is shown";
    EXPECT_EQ(nullptr, View()) << "the folder view gave way to the editor";

    // The first Plans card and the first Memo card go to the recycle bin
    // after the question (Ctrl+click adds the second card).
    SelectInTree(1);
    ASSERT_TRUE(ReadGrid(260, 220, wide));
    m_driver.Click(View(), wide.Center(0));
    m_driver.Click(View(), wide.Center(3), {VK_CONTROL});
    m_driver.PressKey(VK_DELETE);
    CString strQuestion;
    EXPECT_EQ(1, m_driver.AnswerMessageBoxes(IDYES, 5000, &strQuestion));
    EXPECT_NE(-1, strQuestion.Find(L"?")) << CStringA(strQuestion).GetString();
    m_driver.Settle();

    // The root's cards: Projects and the bin; the bin opens on a double click.
    SelectInTree(0);
    ASSERT_TRUE(ReadGrid(260, 220, wide));
    m_driver.DoubleClick(View(), wide.Center(1));
    m_driver.Settle();
    ASSERT_NE(nullptr, View());

    // Inside the bin, the folder is deleted for good after the question.
    ASSERT_TRUE(ReadGrid(260, 220, wide));
    m_driver.Click(View(), wide.Center(0));
    m_driver.PressKey(VK_DELETE);
    EXPECT_EQ(1, m_driver.AnswerMessageBoxes(IDYES, 5000));
    m_driver.Settle();

    // The bin's card in the root: emptying it asks first.
    SelectInTree(0);
    ASSERT_TRUE(ReadGrid(260, 220, wide));
    m_driver.Click(View(), wide.Center(1));
    ::PostMessageW(View(), WM_COMMAND, kEmptyRecycleBin, 0);
    EXPECT_EQ(1, m_driver.AnswerMessageBoxes(IDYES, 5000));
    m_driver.Settle();
    ASSERT_EQ(0, m_driver.Close());

    // Nothing deleted is left in the file: not in the tree, not as a record.
    const std::string outline = m_driver.OutlineCaptions();
    EXPECT_EQ(2, CountOf(outline, "\"Plans\"")) << outline;
    EXPECT_EQ(2, CountOf(outline, "\"Memo\"")) << outline;
    EXPECT_FALSE(Contains(outline, "\"P1\"")) << outline;
    const std::string records = m_driver.RunTool(L"list \"" + m_driver.DataFile() + L"\"");
    for (const std::string& id : kept)
    {
        EXPECT_TRUE(Contains(records, id)) << id << " is missing\n" << records;
    }
    for (const std::string& id : gone)
    {
        EXPECT_FALSE(Contains(records, id)) << id << " is still stored\n" << records;
    }
    EXPECT_EQ(CString(L"260"), m_driver.ReadPref(L"FolderListCardWidth"));
}
