/*
 * Tests the order in which the editor sorts paragraphs, from the key text of a single paragraph up
 * to a sort run in an editor with undo and redo. Orders are index lists: place i holds the index
 * of the item that ends up there, so {2, 1, 0} puts the last item first. CLineSortOrder::Sort is
 * held against a slow exchange sort written out here, which settles where ties and fixed positions
 * must land. The editor tests then read texts and fonts back from real paragraphs.
 */
#include "FxEditTestSupport.h"

#include "Shared/core/StringCompare.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/editor/controller/LineSortOrder.h"
#include "Shared/editor/layout/EditorParagraph.h"
#include "Shared/tree/AlarmInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace
{
// The object goes in at position 0, ahead of the text, so the sort key starts with the object's
// part.
CEditorParagraph WithObject(const CRichTextAttachment& object, LPCWSTR pszText)
{
    CEditorParagraph paragraph(pszText, static_cast<int>(wcslen(pszText)));
    paragraph.InsertAttachment(0, object);
    return paragraph;
}

CRichTextAttachment CheckBox(int nState)
{
    CRichTextAttachment box(AttachmentTypeCheckBox);
    box.SetCheckState(nState);
    return box;
}

// 1 January 2027 is day 46388 of the OLE calendar.
CRichTextAttachment Alarm(int nDay, double dTime, LPCWSTR pszText)
{
    CRichTextAttachment alarm(AttachmentTypeAlarm);
    alarm.GetAlarm()->m_nStartDay = nDay;
    // A fraction of a day: 0.5 appears in the sort key as 12 00.
    alarm.GetAlarm()->m_dTimeOfDay = dTime;
    alarm.GetAlarm()->m_strDescription = pszText;
    return alarm;
}

// The exchange sort the sort commands are specified by, kept as the
// reference: for every pair pos < i of movable positions, the items are
// exchanged when the first compares above the second (below when
// descending).
void ExchangeSort(std::vector<int>& order, const std::vector<bool>& fixed, const CLineSortOrder::Compare& compare,
                  bool bDescending)
{
    // The list may be shorter than the order, or empty as by default: positions past its end count
    // as movable.
    auto isFixed = [&fixed](size_t i) { return i < fixed.size() && fixed[i]; };
    for (size_t pos = 0; pos < order.size(); ++pos)
    {
        for (size_t i = pos + 1; i < order.size() && !isFixed(pos); ++i)
        {
            if (isFixed(i))
            {
                continue;
            }
            const int nResult = compare(order[pos], order[i]);
            // Equal items are not exchanged, yet the sort is not stable: with b, B, a the first
            // exchange is b with a, which carries b behind B and gives a, B, b.
            if (bDescending ? nResult < 0 : nResult > 0)
            {
                std::swap(order[pos], order[i]);
            }
        }
    }
}

CLineSortOrder::Compare CompareKeys(const std::vector<std::wstring>& keys)
{
    // Only a reference to the keys is held, so they must outlive the comparison; a and b are
    // indexes into them, not positions in the order.
    return [&keys](int a, int b) {
        return CompareStrings(keys[static_cast<size_t>(a)].c_str(), keys[static_cast<size_t>(b)].c_str(), true);
    };
}

std::vector<int> Sorted(const std::vector<std::wstring>& keys, bool bDescending, const std::vector<bool>& fixed = {})
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    CLineSortOrder::Sort(order, fixed, CompareKeys(keys), bDescending);
    return order;
}

// Takes the same input as Sorted, so the results can be compared index by index, which shows the
// places of ties that equal texts would hide.
std::vector<int> ExchangeSorted(const std::vector<std::wstring>& keys, bool bDescending,
                                const std::vector<bool>& fixed = {})
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    ExchangeSort(order, fixed, CompareKeys(keys), bDescending);
    return order;
}
} // namespace

TEST(ParagraphSortKeyTest, ObjectsBecomeTextsThatSortByKind)
{
    CEditorParagraph unchecked = WithObject(CheckBox(0), L" buy");
    CEditorParagraph checked = WithObject(CheckBox(1), L" buy");
    CEditorParagraph alarm = WithObject(Alarm(46388, 0.5, L"Call"), L" x");
    // The two blanks have two sources: one follows the state, the other is the first character of
    // the paragraph's text.
    EXPECT_EQ(std::wstring(L"C 0  buy"), std::wstring(unchecked.GetSortKey()));
    EXPECT_EQ(std::wstring(L"C 1  buy"), std::wstring(checked.GetSortKey()));
    EXPECT_EQ(std::wstring(L"D 2027 01 01 12 00 Call  x"), std::wstring(alarm.GetSortKey()));

    const std::vector<std::wstring> keys = {std::wstring(alarm.GetSortKey()), std::wstring(checked.GetSortKey()),
                                            std::wstring(unchecked.GetSortKey())};
    EXPECT_EQ((std::vector<int>{2, 1, 0}), Sorted(keys, false));
}

// Aardvark would come first if the descriptions were compared, but its day is the latest; the two
// alarms of day 46388 are told apart by 0.5 before 0.75.
TEST(ParagraphSortKeyTest, AlarmsCompareByDateAndTimeWhateverTheirText)
{
    CEditorParagraph later = WithObject(Alarm(46389, 0.25, L"Aardvark"), L"");
    CEditorParagraph sooner = WithObject(Alarm(46388, 0.75, L"Zebra"), L"");
    CEditorParagraph soonest = WithObject(Alarm(46388, 0.5, L"Zebra"), L"");
    const std::vector<std::wstring> keys = {std::wstring(later.GetSortKey()), std::wstring(sooner.GetSortKey()),
                                            std::wstring(soonest.GetSortKey())};
    EXPECT_EQ((std::vector<int>{2, 1, 0}), Sorted(keys, false));
}

TEST(ParagraphSortKeyTest, AnObjectCharacterWithoutItsObjectIsDropped)
{
    // The literal is split because b is a hex digit and would otherwise become part of the \x14
    // escape.
    const wchar_t text[] = L"a\x14" L"b";
    CEditorParagraph paragraph(text, 3);
    EXPECT_EQ(std::wstring(L"ab"), std::wstring(paragraph.GetSortKey()));
}

TEST(LineSortOrderTest, SortKeepsFixedPositionsAndIsNotStable)
{
    // b1 and b2 compare equal: ascending gives a, b2, b1.
    const std::vector<std::wstring> keys = {L"b", L"B", L"a"};
    EXPECT_EQ((std::vector<int>{2, 1, 0}), Sorted(keys, false));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Sorted(keys, true));
    const std::vector<std::wstring> numbered = {L"item 10", L"fixed", L"item 9", L"Item 2"};
    // Position 1 keeps its item. Item 10 is exchanged with item 9, then item 9 with Item 2, and at
    // position 2 item 10 with item 9 again, which gives 3, 1, 2, 0.
    EXPECT_EQ((std::vector<int>{3, 1, 2, 0}), Sorted(numbered, false, {false, true, false, false}));
}

// Few distinct keys, so that most items tie: case variants, numbers that
// compare by value, empty texts.
TEST(LineSortOrderTest, SortGivesTheExchangeSortsOrderForRandomKeysWithTies)
{
    const std::vector<std::wstring> pool = {L"a", L"A", L"b", L"B", L"item 9", L"Item 10", L"item 010", L"", L"c 1"};
    for (unsigned seed = 1; seed <= 2000; ++seed)
    {
        std::mt19937 random(seed);
        const size_t n = random() % 16;
        const size_t nKinds = 1 + random() % pool.size();
        std::vector<std::wstring> keys;
        std::vector<bool> fixed;
        for (size_t i = 0; i < n; ++i)
        {
            keys.push_back(pool[random() % nKinds]);
            // Every third seed has fixed positions, about one in four; the other seeds test the
            // plain sort.
            fixed.push_back(seed % 3 == 0 && random() % 4 == 0);
        }
        for (bool bDescending : {false, true})
        {
            ASSERT_EQ(ExchangeSorted(keys, bDescending, fixed), Sorted(keys, bDescending, fixed))
                << "seed " << seed << (bDescending ? " descending" : " ascending");
        }
    }
}

TEST(LineSortOrderTest, CycleSwapsCarryOutThePermutationAndUndoBackwards)
{
    // The last order is one cycle of five beside an untouched item: 0 takes 4, 4 takes 2, 2 takes
    // 3, 3 takes 1 and 1 takes 0.
    const std::vector<std::vector<int>> orders = {{0}, {1, 0}, {2, 0, 1}, {3, 2, 1, 0, 4}, {4, 0, 3, 1, 2, 5}};
    for (const std::vector<int>& order : orders)
    {
        CLineSortOrder::SwapList swaps;
        ASSERT_TRUE(CLineSortOrder::CycleSwaps(order, swaps));
        std::vector<int> items(order.size());
        std::iota(items.begin(), items.end(), 0);
        for (const auto& swap : swaps)
        {
            std::swap(items[static_cast<size_t>(swap.first)], items[static_cast<size_t>(swap.second)]);
        }
        EXPECT_EQ(order, items);
        // An exchange undoes itself, so running the list from its end restores the start.
        for (auto it = swaps.rbegin(); it != swaps.rend(); ++it)
        {
            std::swap(items[static_cast<size_t>(it->first)], items[static_cast<size_t>(it->second)]);
        }
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
    }
    CLineSortOrder::SwapList swaps;
    // Neither list is a permutation: the first names 0 twice, the second names 2 where only 0 and
    // 1 exist.
    EXPECT_FALSE(CLineSortOrder::CycleSwaps({0, 0}, swaps));
    EXPECT_FALSE(CLineSortOrder::CycleSwaps({0, 2}, swaps));
}

namespace
{
using ParagraphSortEditorTest = FxEditTest;

CString NumberedLines(int nCount)
{
    CString strText;
    for (int i = 0; i < nCount; ++i)
    {
        // Lines i and i + 97 share a number but differ in case, as 97 is odd, so the texts show
        // part of the order among ties.
        CString strLine;
        // Many ties: 97 distinct keys, in upper and lower case.
        strLine.Format(i % 2 == 0 ? L"line %d" : L"LINE %d", (i * 7919) % 97);
        // The break goes before each line but the first, so no empty paragraph follows the last
        // and the paragraph count equals nCount.
        strText += (i > 0 ? L"\r\n" : L"") + strLine;
    }
    return strText;
}

std::vector<std::wstring> Paragraphs(CFxEdit& edit)
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < edit.GetParagraphCount(); ++i)
    {
        texts.emplace_back(edit.GetParagraph(i).GetText().GetString());
    }
    return texts;
}
} // namespace

// A 1 MB note's worth of paragraphs: sorted as the reference orders them,
// recorded as at most one swap per paragraph, undone and redone exactly.
TEST_F(ParagraphSortEditorTest, ALargeSelectionSortsInOneStepThatUndoesExactly)
{
    const int nCount = 13107;
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    ASSERT_NE(nullptr, pEdit);
    pEdit->SetText(NumberedLines(nCount), false);
    ASSERT_EQ(nCount, pEdit->GetParagraphCount());
    const std::vector<std::wstring> before = Paragraphs(*pEdit);
    // The selection ends inside the last paragraph, which is still sorted as a whole.
    pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(nCount - 1, 3));

    pEdit->SortLines(false);
    const std::vector<std::wstring> after = Paragraphs(*pEdit);
    for (int i = 1; i < nCount; ++i)
    {
        ASSERT_LE(CompareStrings(after[static_cast<size_t>(i - 1)].c_str(), after[static_cast<size_t>(i)].c_str(), true),
                  0)
            << i;
    }
    const std::vector<int> order = Sorted(before, false);
    for (int i = 0; i < nCount; ++i)
    {
        ASSERT_EQ(before[static_cast<size_t>(order[static_cast<size_t>(i)])], after[static_cast<size_t>(i)]) << i;
    }
    // The reference on a part small enough for it, with as many ties.
    const std::vector<std::wstring> head(before.begin(), before.begin() + 400);
    // The reference compares pair by pair: 400 lines take at most 79,800 comparisons, while 13,107
    // would take about 86 million.
    EXPECT_EQ(ExchangeSorted(head, false), Sorted(head, false));

    const UndoStep* pStep = pEdit->GetUndoStack().GetStep(pEdit->GetUndoStack().GetCurrentIndex());
    ASSERT_NE(nullptr, pStep);
    // A cycle of k paragraphs needs k - 1 swaps, so even one cycle through the whole selection
    // stays below nCount.
    EXPECT_LT(pStep->records.size(), static_cast<size_t>(nCount));
    pEdit->Undo();
    EXPECT_EQ(before, Paragraphs(*pEdit));
    pEdit->Redo();
    EXPECT_EQ(after, Paragraphs(*pEdit));
}

// The editor's own order on a small selection with ties equals the
// reference's, both ways.
TEST_F(ParagraphSortEditorTest, TiesLandWhereTheExchangeSortPutsThem)
{
    const std::vector<std::wstring> lines = {L"b", L"x 2", L"B", L"a", L"X 02", L"b", L"x 2", L"A", L"c"};
    for (bool bDescending : {false, true})
    {
        CFxEdit* pEdit = MakeEditor(FxEditModeRich);
        ASSERT_NE(nullptr, pEdit);
        CString strText;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            strText += (i > 0 ? L"\r\n" : L"") + CString(lines[i].c_str());
        }
        pEdit->SetText(strText, false);
        for (int i = 0; i < pEdit->GetParagraphCount(); ++i)
        {
            // Marks each line so that equal texts can be told apart.
            pEdit->GetParagraph(i).SetFontFace(0, 0, i % 2 == 0 ? L"Arial" : L"Tahoma");
        }
        std::vector<std::wstring> faces;
        for (int i = 0; i < pEdit->GetParagraphCount(); ++i)
        {
            // Read before the sort, by original index. The two b lines, 0 and 5, have Arial and
            // Tahoma, and the two x 2 lines, 1 and 6, Tahoma and Arial, so a wrong order among
            // them shows.
            faces.emplace_back(pEdit->GetParagraph(i).GetFontAt(0)->lfFaceName);
        }
        pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(static_cast<int>(lines.size()) - 1, 1));
        pEdit->SortLines(bDescending);
        const std::vector<int> order = ExchangeSorted(lines, bDescending);
        for (size_t i = 0; i < order.size(); ++i)
        {
            EXPECT_EQ(lines[static_cast<size_t>(order[i])], std::wstring(pEdit->GetParagraph(static_cast<int>(i)).GetText().GetString()));
            EXPECT_EQ(faces[static_cast<size_t>(order[i])],
                      std::wstring(pEdit->GetParagraph(static_cast<int>(i)).GetFontAt(0)->lfFaceName))
                << i << (bDescending ? " descending" : " ascending");
        }
    }
}
