/*
 * Tests the stored button set of a toolbar and the list control that edits it. A test host
 * supplies four default buttons and collects the log. The first fixture feeds hand-made binary
 * values through a config file into CToolbarPrefs and compares the resulting ids, visibility and
 * log lines. The second opens a real list window inside a parent window, loads it with the
 * defaults plus one separator, and drives it by method calls and by keyboard and mouse messages.
 * In both, the id -1 stands for a separator.
 */
#include "Shared/controls/ToolbarCustomizeList.h"
#include "Shared/controls/ToolbarPrefs.h"
#include "Shared/core/ByteBuffer.h"
#include "Shared/core/ConfigFile.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"
#include "tests/controls/GridTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Default buttons: 5 shown, 6 shown, 7 hidden, 8 shown.
class CToolbarTestHost : public CListTestHost
{
public:
    // The toolbar id is ignored, so the toolbars 1000 and 1001 used below get the same defaults.
    // Clearing the array first keeps repeated calls from piling up buttons.
    bool GetDefaultToolbarButtons(int, CToolbarButtonDescriptorArray& buttons) override
    {
        buttons.RemoveAll();
        for (int nId : {5, 6, 7, 8})
        {
            CToolbarButtonDescriptor button;
            button.m_nId = nId;
            button.m_bDefaultVisible = nId != 7;
            button.m_strTooltip.Format(L"Button number %d with a long description", nId);
            buttons.Add(button);
        }
        return true;
    }
};

// Reduces the entries to their ids in order, so that a whole arrangement can be compared in one
// expectation. Visibility is lost here and has to be checked separately.
std::vector<int> Ids(const CToolbarPrefs& prefs)
{
    std::vector<int> ids;
    for (INT_PTR i = 0; i < prefs.GetEntries().GetSize(); ++i)
    {
        ids.push_back(prefs.GetEntries()[i].m_nId);
    }
    return ids;
}

// Builds a stored value from 32-bit words: first the number of entries, then an id and a visible
// flag for each. Three entries therefore take 4 + 3 * 8 = 28 bytes.
CByteBuffer Bytes(const std::vector<int>& words)
{
    CByteBuffer buffer(words.size() * 4);
    memcpy(buffer.GetData(), words.data(), words.size() * 4);
    return buffer;
}

class ToolbarPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_pHost = std::make_unique<CToolbarTestHost>(); }

    // A set stored under the editor toolbar's key and loaded again.
    void LoadStored(CToolbarPrefs& prefs, const std::vector<int>& words)
    {
        CConfigFile config;
        config.AddBinaryBuffer(L"ToolbarPrefs[1001]", Bytes(words));
        prefs.Load(config);
    }

    std::unique_ptr<CToolbarTestHost> m_pHost;
};

TEST_F(ToolbarPrefsTest, StoresTheTwentyEightBytesOfTheArchive)
{
    CToolbarPrefs small(1000);
    CConfigFile source;
    source.AddBinaryBuffer(L"ToolbarPrefs[1000]", Bytes({3, 5, 1, -1, 1, 7, 0}));
    // Without validation the three entries go out unchanged.
    CMemFile in;
    ASSERT_TRUE(source.GetBinary(L"ToolbarPrefs[1000]", in));
    // The archive reads from the current file position, so the file has to stand at its start.
    in.SeekToBegin();
    {
        CArchive ar(&in, CArchive::load);
        small.Serialize(ar);
    }
    CConfigFile target;
    small.Save(target);
    CByteBuffer stored;
    ASSERT_TRUE(target.GetBinaryBuffer(L"ToolbarPrefs[1000]", stored));
    // Each number is stored with its low byte first, and the separator's id -1 becomes four bytes
    // of 0xFF.
    const BYTE expected[28] = {3, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(28u, stored.GetSize());
    EXPECT_EQ(0, memcmp(expected, stored.GetData(), 28));
}

TEST_F(ToolbarPrefsTest, BrokenOrMissingSetsTakeTheDefaultsWithTheirLogLine)
{
    struct Case
    {
        const char* pszName;
        std::vector<int> words; // empty: no key
        LPCWSTR pszLogLine;
    };
    // Each set breaks one rule. The duplicate set contains all the defaults and fails on its
    // second 5 alone, the next one lacks the default button 7, and the short value announces four
    // entries but ends in the middle of the second, so reading it throws.
    const Case cases[] = {
        {"no key", {}, L"Warning: Toolbar 1001 preferences not found, using default settings..."},
        {"duplicate", {5, 5, 1, 6, 1, 7, 0, 8, 1, 5, 0}, L"Error: Duplicate toolbar button ID found - 5 [toolbar 1001]"},
        {"missing default", {3, 5, 1, 6, 1, 8, 1}, L"Error: Toolbar button ID not found - 7 [toolbar 1001]"},
        {"short value", {4, 5, 1, 6}, L"Error: General exception caught on laoding toolbar 1001 setings"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CToolbarPrefs prefs(1001);
        if (c.words.empty())
        {
            CConfigFile config;
            prefs.Load(config);
        }
        else
        {
            LoadStored(prefs, c.words);
        }
        EXPECT_EQ((std::vector<int>{5, 6, 7, 8}), Ids(prefs));
        // Index 2 is button 7. That it is hidden shows that the default visibility came back along
        // with the default order.
        EXPECT_FALSE(prefs.IsVisible(2));
        EXPECT_TRUE(m_pHost->LogContains(c.pszLogLine));
    }
    // A valid set with a separator and an unknown id passes unchanged.
    CToolbarPrefs prefs(1001);
    // All four defaults occur once in a new order, which is enough: the id 99 is not among the
    // defaults and is still kept.
    LoadStored(prefs, {6, 8, 1, -1, 1, 7, 0, 99, 1, 6, 1, 5, 1});
    EXPECT_EQ((std::vector<int>{8, -1, 7, 99, 6, 5}), Ids(prefs));
}

TEST_F(ToolbarPrefsTest, EditingKeepsSeparatorsSensible)
{
    // The defaults fill the indexes 0 to 3, so the first separator lands at index 4.
    CToolbarPrefs prefs(1000);
    prefs.ResetToDefaults();
    prefs.InsertSeparatorAfter(3); // after the last entry
    prefs.InsertSeparatorAfter(3); // before a separator: nothing
    prefs.InsertSeparatorAfter(4); // after a separator: nothing
    EXPECT_EQ((std::vector<int>{5, 6, 7, 8, -1}), Ids(prefs));
    prefs.RemoveSeparator(0); // not a separator
    prefs.SetVisible(4, false); // hiding a separator removes it
    EXPECT_EQ((std::vector<int>{5, 6, 7, 8}), Ids(prefs));
    // Index 9 is past the end and must be ignored; the order is compared a few lines below.
    prefs.SetVisible(9, false);
    EXPECT_FALSE(prefs.Move(0, -1, false));
    EXPECT_FALSE(prefs.Move(3, 1, false));
    // With true as the last argument the move is merely tested: the answer is yes, but the entries
    // stay where they are.
    EXPECT_TRUE(prefs.Move(0, 3, true));
    EXPECT_EQ((std::vector<int>{5, 6, 7, 8}), Ids(prefs));
    // Hidden entries are not found. The index returned for button 8 still counts them: it is 3 in
    // the full set, not 2 among the visible buttons.
    EXPECT_EQ(-1, prefs.FindEntry(7)); // hidden
    EXPECT_EQ(3, prefs.FindEntry(8));

    CStringArray descriptions;
    CArray<int, int> ids;
    CArray<BYTE, BYTE> visible;
    prefs.InsertSeparatorAfter(0);
    // Fills three parallel arrays with one element per entry. The set is now 5 | 6 7 8, so index 1
    // is the separator and index 3 the hidden button 7.
    prefs.FillList(descriptions, ids, visible);
    ASSERT_EQ(5, descriptions.GetSize());
    EXPECT_EQ(CString(L"Button number 5 with a long description"), descriptions[0]);
    EXPECT_EQ(-1, ids[1]);
    EXPECT_EQ(0, visible[3]);
}

// Each test gets a new list window showing 5 6 | 7 8, with button 7 hidden in row 3. The host has
// to exist before ResetToDefaults asks for the default buttons.
class ToolbarCustomizeListTest : public ListTestBase
{
protected:
    void SetUp() override
    {
        ListTestBase::SetUp();
        m_pListHost = std::make_unique<CToolbarTestHost>();
        m_pParent = std::make_unique<CListParent>();
        ASSERT_TRUE(m_pParent->Open(100, 100, 400, 300));
        m_pList = std::make_unique<CToolbarCustomizeList>(1000, 0);
        ASSERT_TRUE(m_pList->Create(m_pParent.get(), true));
        // The list gets a real size and row height because the double-click test works out a mouse
        // position from its layout.
        m_pList->MoveWindow(0, 0, 380, 280);
        m_pList->UpdateRowHeight();
        CToolbarPrefs prefs(1000);
        prefs.ResetToDefaults();
        prefs.InsertSeparatorAfter(1); // 5 6 | 7 8
        m_pList->SetPrefs(prefs);
        PumpPending();
    }
    // Takes down in reverse order: the list goes before the parent window that contains it, and
    // pending messages are handled before the base class cleans up.
    void TearDown() override
    {
        m_pList.reset();
        m_pParent.reset();
        PumpPending();
        ListTestBase::TearDown();
    }
    // Reads the rows back through a new CToolbarPrefs, so the tests compare what the list would
    // hand to its caller and not its internal state.
    std::vector<int> ListIds()
    {
        CToolbarPrefs prefs(1000);
        m_pList->GetPrefs(prefs);
        return Ids(prefs);
    }

    std::unique_ptr<CListParent> m_pParent;
    std::unique_ptr<CToolbarCustomizeList> m_pList;
};

// Every operation is called with true as its last argument, which asks whether it would be
// possible. Comparing the ids after each call proves that asking changes nothing.
TEST_F(ToolbarCustomizeListTest, TestOnlyAnswersFromOneTable)
{
    enum Op
    {
        Show,
        Hide,
        Insert,
        Remove,
        Up,
        Down
    };
    struct Case
    {
        int nRow; // rows: 5 6 | 7(hidden) 8
        Op op;
        bool bExpected;
    };
    // Showing and hiding are possible only where they change something, and a separator may not be
    // put next to another one. The list also refuses a separator after the last row, which
    // CToolbarPrefs itself accepts. Without a current row, -1, nothing is possible.
    const Case cases[] = {
        {-1, Hide, false},  {-1, Up, false},    {0, Show, false},  {0, Hide, true},    {3, Show, true},
        {3, Hide, false},   {0, Insert, true},  {1, Insert, false}, {2, Insert, false}, {4, Insert, false},
        {2, Remove, true},  {1, Remove, false}, {0, Up, false},    {4, Down, false},   {4, Up, true},
        {0, Down, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "row " << c.nRow << " op " << c.op);
        m_pList->SetCurRow(c.nRow);
        bool bAnswer = false;
        switch (c.op)
        {
        case Show:
        case Hide:
            bAnswer = m_pList->SetSelectedVisible(c.op == Show, true);
            break;
        case Insert:
            bAnswer = m_pList->InsertSeparator(true);
            break;
        case Remove:
            bAnswer = m_pList->RemoveSeparator(true);
            break;
        case Up:
            bAnswer = m_pList->MoveUp(true);
            break;
        case Down:
            bAnswer = m_pList->MoveDown(true);
            break;
        }
        EXPECT_EQ(c.bExpected, bAnswer);
        EXPECT_EQ((std::vector<int>{5, 6, -1, 7, 8}), ListIds());
    }
}

TEST_F(ToolbarCustomizeListTest, EditingMovesTheCurrentRowAlong)
{
    // Without a current row the answer is -2, because -1 is already the id of a separator.
    EXPECT_EQ(-2, m_pList->GetSelectedButtonId());
    m_pList->SetCurRow(2);
    EXPECT_EQ(-1, m_pList->GetSelectedButtonId());
    EXPECT_TRUE(m_pList->SetSelectedVisible(false, false)); // hiding a separator deletes it
    EXPECT_EQ((std::vector<int>{5, 6, 7, 8}), ListIds());
    EXPECT_EQ(4, m_pList->GetRowCount());

    m_pList->SetCurRow(0);
    EXPECT_TRUE(m_pList->SetSelectedVisible(false, false)); // a hidden button keeps its row
    EXPECT_EQ(4, m_pList->GetRowCount());
    EXPECT_FALSE(m_pList->IsRowVisible(0));

    EXPECT_TRUE(m_pList->MoveDown(false));
    // Button 5 moved from row 0 to row 1 and the current row went with it, so the next call works
    // on the same button.
    EXPECT_EQ(1, m_pList->GetCurRow());
    EXPECT_EQ((std::vector<int>{6, 5, 7, 8}), ListIds());
    EXPECT_TRUE(m_pList->InsertSeparator(false));
    // The new separator goes below button 5 and becomes the current row, which is why
    // RemoveSeparator can take it away again without another selection.
    EXPECT_EQ(2, m_pList->GetCurRow());
    EXPECT_EQ((std::vector<int>{6, 5, -1, 7, 8}), ListIds());
    EXPECT_TRUE(m_pList->RemoveSeparator(false));
    EXPECT_EQ((std::vector<int>{6, 5, 7, 8}), ListIds());

    m_pList->ResetToDefaults();
    EXPECT_EQ((std::vector<int>{5, 6, 7, 8}), ListIds());
    // A reset also puts the current row back to the first one.
    EXPECT_EQ(0, m_pList->GetCurRow());
    EXPECT_EQ(CString(L"Button number 8 with a long description"), m_pList->GetDescription(3));
}

TEST_F(ToolbarCustomizeListTest, SpaceAndDoubleClickToggleVisibility)
{
    m_pList->SetCurRow(3); // 7, hidden
    // Cleared after the row was set, so that only the notification caused by the key is counted.
    m_pParent->m_nSelectionChanged = 0;
    ::PostMessageW(m_pList->m_hWnd, WM_KEYDOWN, VK_SPACE, 1);
    // The key was posted and not sent, so it takes effect when the message queue is pumped.
    PumpTranslated();
    EXPECT_TRUE(m_pList->IsRowVisible(3));
    EXPECT_EQ(1, m_pParent->m_nSelectionChanged);
    // The middle of row 3: the top of the data area, plus the heights of the three rows above,
    // plus half its own. With rows 20 high this would be 70 below the top.
    const int y = m_pList->GetLayout().data.top + m_pList->SumRowHeights(3) + m_pList->GetRowHeight(3) / 2;
    ::SendMessageW(m_pList->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(30, y));
    EXPECT_FALSE(m_pList->IsRowVisible(3));
    // A double click here toggles the button and is not passed on to the parent as an activation.
    EXPECT_EQ(0, m_pParent->m_nActivated);
}

TEST_F(ToolbarCustomizeListTest, PaintsLeaveFreeGdiSlotsLevel)
{
    // The small allowance absorbs noise, while one handle lost in each of five paints would exceed
    // it.
    EXPECT_LE(GdiSlotsLostOverPaints(*m_pList, 5), 2);
}
} // namespace
