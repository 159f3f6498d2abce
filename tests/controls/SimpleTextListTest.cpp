/*
 * Tests CSimpleTextList inside a real parent window. The fixture gives the list two columns of 50
 * percent each; tests add rows under small numeric ids and read the display order back as those
 * numbers. Header clicks are mouse messages at points computed from the layout, so sorting runs
 * through the list's own message handling. The parent counts selection notices, and a test zeroes
 * that counter right before the step it checks.
 */
#include "Shared/controls/SimpleTextList.h"
#include "Shared/controls/ListRow.h"
#include "Shared/controls/SScrollBar.h"
#include "tests/controls/GridTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
class SimpleTextListTest : public ListTestBase
{
protected:
    void SetUp() override
    {
        ListTestBase::SetUp();
        m_pParent = std::make_unique<CListParent>();
        ASSERT_TRUE(m_pParent->Open(100, 100, 600, 300));
        m_pList = std::make_unique<CSimpleTextList>();
        ASSERT_TRUE(m_pList->Create(m_pParent.get(), true));
        m_pList->SetColumnCount(2, false);
        m_pList->SetColumnWidth(0, true, 50);
        m_pList->SetColumnWidth(1, true, 50);
        m_pList->MoveWindow(0, 0, 400, 250);
        PumpPending();
    }
    void TearDown() override
    {
        m_pList.reset();
        m_pParent.reset();
        PumpPending();
        ListTestBase::TearDown();
    }
    void Add(int nId, LPCWSTR pszFirst, LPCWSTR pszSecond)
    {
        // The list takes the row over; nothing here deletes it.
        CListRow* pRow = new CListRow(2, CRecordId(nId), 0);
        pRow->SetColumnText(0, pszFirst);
        pRow->SetColumnText(1, pszSecond);
        m_pList->AddRow(pRow, true);
    }
    // The rows' ids (1 to 9) in display order.
    std::vector<int> Order()
    {
        std::vector<int> ids;
        for (int i = 0; i < m_pList->GetRowCount(); ++i)
        {
            CRecordId id;
            m_pList->GetRowId(id, i);
            ids.push_back(FindValue(id));
        }
        return ids;
    }
    // Finds the number by comparing with 1 to 9 in turn. Ids outside that range, the zero id
    // included, give 0, so Order suits only tests that stay within it.
    int FindValue(const CRecordId& id)
    {
        for (int n = 1; n < 10; ++n)
        {
            if (id.Compare(CRecordId(n)) == 0)
            {
                return n;
            }
        }
        return 0;
    }
    void ClickHeader(int nColumn)
    {
        const CGrid::Layout layout = m_pList->GetLayout();
        int x = layout.data.left + 5;
        for (int i = 0; i < nColumn; ++i)
        {
            // Each column is followed by one more pixel. With a first column of 199 pixels, column
            // 1 is clicked at left + 5 + 199 + 1, which is 5 pixels inside it.
            x += m_pList->GetColumnWidth(i) + 1;
        }
        ::SendMessageW(m_pList->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(x, 4));
        ::SendMessageW(m_pList->m_hWnd, WM_LBUTTONUP, 0, PointParam(x, 4));
    }

    std::unique_ptr<CListParent> m_pParent;
    std::unique_ptr<CSimpleTextList> m_pList;
};

TEST_F(SimpleTextListTest, ColumnWidthsFromATable)
{
    struct Case
    {
        const char* pszName;
        int nDataWidth;
        std::vector<std::pair<bool, int>> rules; // percent?, value
        std::vector<int> expected;
    };
    // Percentages apply to the width that fixed columns leave and aren't scaled up to 100: 50 and
    // 25 leave about a quarter of the area unused. In the second case 100 + 89 + 209 is 398, 3
    // pixels short of the 401 for three columns. The order of the cases matters, since the last
    // one expects the widths of the one before.
    const Case cases[] = {
        {"percents not summing to 100", 303, {{true, 50}, {true, 25}}, {150, 75}},
        {"fixed and percent", 401, {{false, 100}, {true, 30}, {true, 70}}, {100, 89, 209}},
        // The widths of the case before stay.
        {"narrower than the columns", 2, {{false, 100}, {true, 30}, {true, 70}}, {100, 89, 209}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_pList->SetColumnCount(static_cast<int>(c.rules.size()), false);
        for (size_t i = 0; i < c.rules.size(); ++i)
        {
            m_pList->SetColumnWidth(static_cast<int>(i), c.rules[i].first, c.rules[i].second);
        }
        RECT client = {};
        m_pList->GetClientRect(&client);
        const CGrid::Layout layout = m_pList->GetLayout();
        // What the client area has beyond the data area. Adding it to the wanted width makes the
        // data area exactly as wide as the case says, which the assertion then confirms.
        const int nExtra = (client.right - client.left) - (layout.data.right - layout.data.left);
        m_pList->MoveWindow(0, 0, c.nDataWidth + nExtra, 250);
        ASSERT_EQ(c.nDataWidth, m_pList->GetLayout().data.right - m_pList->GetLayout().data.left);
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(c.expected[i], m_pList->GetColumnWidth(static_cast<int>(i))) << "column " << i;
        }
    }
}

TEST_F(SimpleTextListTest, HeaderClicksSortNaturallyKeepingTheCurrentItem)
{
    Add(1, L"item 10", L"b");
    Add(2, L"item 9", L"c");
    Add(3, L"item 100", L"a");
    m_pList->EnableSorting();
    m_pList->SetCurRow(1); // item 9
    // Zeroed after SetCurRow, so that only notices caused by the sorting count.
    m_pParent->m_nSelectionChanged = 0;

    ClickHeader(1); // another column than the sort column: the direction stays (ascending)
    EXPECT_EQ((std::vector<int>{3, 1, 2}), Order());
    EXPECT_TRUE(m_pList->IsSortedAscending());
    ClickHeader(1); // the same column again: descending
    EXPECT_EQ((std::vector<int>{2, 1, 3}), Order());
    EXPECT_FALSE(m_pList->IsSortedAscending());
    ClickHeader(0); // another column, in the direction last used; digit runs by value
    // Descending by value the texts run 100, 10, 9, which is ids 3, 1, 2. Compared character by
    // character they would run 9, 100, 10, which is 2, 3, 1.
    EXPECT_EQ((std::vector<int>{3, 1, 2}), Order());
    EXPECT_EQ(0, m_pList->GetSortColumn());
    EXPECT_FALSE(m_pList->IsSortedAscending());
    ::SendMessageW(m_pList->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(5, 200)); // below the rows
    EXPECT_EQ((std::vector<int>{3, 1, 2}), Order());

    // The current row follows its item: "item 9" went from index 1 to index 2. For the parent the
    // selection is still the same, so no notice is due.
    CRecordId id;
    m_pList->GetCurRowId(id);
    EXPECT_EQ(0, id.Compare(CRecordId(2)));
    EXPECT_EQ(0, m_pParent->m_nSelectionChanged);
}

TEST_F(SimpleTextListTest, RowsByIdAndRemoval)
{
    Add(1, L"a", L"");
    Add(2, L"b", L"");
    Add(3, L"c", L"");
    EXPECT_TRUE(m_pList->SelectRowById(CRecordId(2)));
    EXPECT_FALSE(m_pList->SelectRowById(CRecordId(7)));
    // The failed search for id 7 left the current row where the successful one had put it.
    EXPECT_EQ(1, m_pList->GetCurRow());
    m_pList->SetCurRow(2);
    m_pParent->m_nSelectionChanged = 0;
    // Index 2 no longer exists afterwards, so the row before it becomes current and the parent is
    // told once.
    m_pList->RemoveRow(2); // the current last row
    EXPECT_EQ(1, m_pList->GetCurRow());
    EXPECT_EQ(1, m_pParent->m_nSelectionChanged);
    EXPECT_TRUE(m_pList->RemoveRowById(CRecordId(1)));
    EXPECT_FALSE(m_pList->RemoveRowById(CRecordId(1)));
    EXPECT_EQ(1, m_pList->GetRowCount());

    // Growing from one row to four appends blank rows with a zero id and as many columns as the
    // list has. Shrinking drops rows from the end, and asking for a row past the end gives null.
    m_pList->SetRowCountWithRows(4, true);
    EXPECT_EQ(4, m_pList->GetRowCount());
    EXPECT_TRUE(m_pList->GetRow(3)->m_id.IsZero());
    EXPECT_EQ(2, m_pList->GetRow(3)->m_columns.GetSize());
    m_pList->SetRowCountWithRows(1, true);
    EXPECT_EQ(nullptr, m_pList->GetRow(1));
}

TEST_F(SimpleTextListTest, PaintsLeaveFreeGdiSlotsLevel)
{
    for (int i = 0; i < 30; ++i)
    {
        // Ids repeat after nine rows; the list takes rows with equal ids.
        Add(i % 9 + 1, L"a row text", L"more");
    }
    m_pList->EnableSorting();
    m_pList->SortByColumn(0, true);
    EXPECT_LE(GdiSlotsLostOverPaints(*m_pList, 30), 2);
}
} // namespace

TEST_F(SimpleTextListTest, AFillInsideAnUpdatePairSetsTheBarsAndWidthsOnceAtItsEnd)
{
    const int nRows = 100000;
    CSScrollBar* pBar = m_pList->GetVScrollBar();
    const int nWideColumn = m_pList->GetColumnWidth(0);
    m_pList->BeginUpdate();
    // Update pairs nest: the inner EndUpdate lays nothing out, only the one that closes the outer
    // pair does.
    m_pList->BeginUpdate();
    for (int i = 0; i < nRows; ++i)
    {
        CListRow* pRow = new CListRow(2, CRecordId(i + 1), 0);
        pRow->m_columns[0] = L"Found note";
        m_pList->AddRow(pRow, true);
    }
    m_pList->EndUpdate(true);
    // Still inside the outer pair: every row is counted, nothing is laid out.
    EXPECT_EQ(nRows, m_pList->GetRowCount());
    EXPECT_FALSE(pBar->IsWindowVisible());
    EXPECT_EQ(nWideColumn, m_pList->GetColumnWidth(0));
    m_pList->EndUpdate(true);
    EXPECT_FALSE(m_pList->IsUpdating());

    const CGrid::Layout layout = m_pList->GetLayout();
    ASSERT_TRUE(layout.bVBar);
    EXPECT_TRUE(pBar->IsWindowVisible());
    INT64 nPage = 0, nLine = 0, nMin = 0, nMax = 0, nPos = 0;
    pBar->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
    // The maximum is the last pixel and not the total height: 100000 rows of 20 pixels would give
    // 1999999. The page is the visible height, also in pixels.
    EXPECT_EQ(static_cast<INT64>(nRows) * m_pList->GetCommonRowHeight() - 1, nMax);
    EXPECT_EQ(layout.data.bottom - layout.data.top, nPage);
    EXPECT_EQ(0, nPos);
    // The bar took its width from the columns: the two halves share what is left.
    const int nFree = m_pList->GetFreeWidth(2);
    EXPECT_LT(m_pList->GetColumnWidth(0), nWideColumn);
    EXPECT_EQ(nFree, m_pList->GetColumnWidth(0) + m_pList->GetColumnWidth(1));

    // Without this the bar could still be on its way when its position is read right after the
    // jump.
    pBar->EnableSmoothScrolling(false);
    m_pList->SetCurRow(nRows - 1);
    pBar->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
    // The highest position shows the last full page. With a maximum of 1999999 and a page of 200
    // it is 1999800, and 1999800 + 200 reaches the total height.
    EXPECT_EQ(nMax - nPage + 1, pBar->GetPos());
    EXPECT_TRUE(m_pList->IsCurRowVisible());

    // An unpaired EndUpdate changes nothing.
    m_pList->EndUpdate(true);
    EXPECT_FALSE(m_pList->IsUpdating());
}
