#include "Shared/core/StringCompare.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/editor/controller/LineSortOrder.h"
#include "Shared/editor/layout/EditorParagraph.h"
#include "Shared/tree/AlarmInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace
{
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
    alarm.GetAlarm()->m_dTimeOfDay = dTime;
    alarm.GetAlarm()->m_strDescription = pszText;
    return alarm;
}

std::vector<int> Sorted(const std::vector<std::wstring>& keys, bool bDescending, const std::vector<bool>& fixed = {})
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    CLineSortOrder::ExchangeSort(
        order, fixed,
        [&](int a, int b) { return CompareStrings(keys[static_cast<size_t>(a)].c_str(), keys[static_cast<size_t>(b)].c_str(), true); },
        bDescending);
    return order;
}
} // namespace

TEST(ParagraphSortKeyTest, ObjectsBecomeTextsThatSortByKind)
{
    CEditorParagraph unchecked = WithObject(CheckBox(0), L" buy");
    CEditorParagraph checked = WithObject(CheckBox(1), L" buy");
    CEditorParagraph alarm = WithObject(Alarm(46388, 0.5, L"Call"), L" x");
    EXPECT_EQ(std::wstring(L"C 0  buy"), std::wstring(unchecked.GetSortKey()));
    EXPECT_EQ(std::wstring(L"C 1  buy"), std::wstring(checked.GetSortKey()));
    EXPECT_EQ(std::wstring(L"D 2027 01 01 12 00 Call  x"), std::wstring(alarm.GetSortKey()));

    const std::vector<std::wstring> keys = {std::wstring(alarm.GetSortKey()), std::wstring(checked.GetSortKey()),
                                            std::wstring(unchecked.GetSortKey())};
    EXPECT_EQ((std::vector<int>{2, 1, 0}), Sorted(keys, false));
}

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
    const wchar_t text[] = L"a\x14" L"b";
    CEditorParagraph paragraph(text, 3);
    EXPECT_EQ(std::wstring(L"ab"), std::wstring(paragraph.GetSortKey()));
}

TEST(LineSortOrderTest, ExchangeSortKeepsFixedPositionsAndIsNotStable)
{
    // b1 and b2 compare equal: ascending gives a, b2, b1.
    const std::vector<std::wstring> keys = {L"b", L"B", L"a"};
    EXPECT_EQ((std::vector<int>{2, 1, 0}), Sorted(keys, false));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Sorted(keys, true));
    const std::vector<std::wstring> numbered = {L"item 10", L"fixed", L"item 9", L"Item 2"};
    EXPECT_EQ((std::vector<int>{3, 1, 2, 0}), Sorted(numbered, false, {false, true, false, false}));
}

TEST(LineSortOrderTest, CycleSwapsCarryOutThePermutationAndUndoBackwards)
{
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
        for (auto it = swaps.rbegin(); it != swaps.rend(); ++it)
        {
            std::swap(items[static_cast<size_t>(it->first)], items[static_cast<size_t>(it->second)]);
        }
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
    }
    CLineSortOrder::SwapList swaps;
    EXPECT_FALSE(CLineSortOrder::CycleSwaps({0, 0}, swaps));
    EXPECT_FALSE(CLineSortOrder::CycleSwaps({0, 2}, swaps));
}
