/*
 * Pins down how text is recognised as addresses, phone numbers, dates and check boxes, first in
 * the free functions that scan a wide string and then in the rich text line that keeps the results
 * as formatting and attachments. Most tests walk a table of inputs, and the character ranges in it
 * include both ends. The line tests set the text first, then run a detection step, then read the
 * result back, because detection works on the text already in the line. The last two tests compare
 * link extents with a slow reading by character and repeat the link operations on a very long
 * address.
 */
#include "Shared/document/LinkRecognition.h"
#include "tests/framework/BareEnginePrefs.h"

#include "Shared/core/FormatUtils.h"
#include "Shared/core/PhoneNumber.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/SortedStrings.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/framework/COleDateTime.h"
#include "Shared/tree/AlarmInfo.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using Range = std::pair<int, int>;

using UrlPrefs = CBareEnginePrefs;

// Ranges of characters with an automatic link (flag set, no explicit target).
std::vector<Range> AutoLinkRanges(const CRichTextLine& line)
{
    std::vector<Range> ranges;
    for (int i = 0; i < line.GetLength(); ++i)
    {
        BYTE nFlag = 0;
        CString strLink;
        line.GetFormatAt(i, nullptr, nullptr, nullptr, nullptr, &nFlag, &strLink);
        bool bAuto = nFlag != 0 && strLink.IsEmpty();
        // The range grows only if it ended at the previous character; a gap opens a new one. Flags
        // on 2, 3, 4 and 6 give {2,4} and {6,6}. The empty test has to come first because back()
        // needs an element.
        if (bAuto && !ranges.empty() && ranges.back().second == i - 1)
        {
            ranges.back().second = i;
        }
        else if (bAuto)
        {
            ranges.emplace_back(i, i);
        }
    }
    return ranges;
}

// Sets the text without converting dates or check boxes: the tests call those steps themselves
// afterwards and expect them to find something to do.
CRichTextLine LineOf(LPCWSTR pszText)
{
    CRichTextLine line;
    line.SetText(pszText);
    return line;
}

// A date text in the user's order with the given separator.
CString DateText(int nYear, int nMonth, int nDay, wchar_t chSeparator)
{
    // Month first is the fallback for any order other than 1 and 2. For 2097, 10, 11 and a dot the
    // text is 10.11.2097 here, 11.10.2097 for order 1 and 2097.10.11 for order 2.
    int parts[3] = {nMonth, nDay, nYear};
    if (GetLocaleDateOrder() == 1)
    {
        parts[0] = nDay;
        parts[1] = nMonth;
    }
    else if (GetLocaleDateOrder() == 2)
    {
        parts[0] = nYear;
        parts[1] = nMonth;
        parts[2] = nDay;
    }
    CString strText;
    // Numbers get no leading zeros, so January 2 yields groups of one digit that the date
    // detection has to accept.
    strText.Format(L"%d%c%d%c%d", parts[0], chSeparator, parts[1], chSeparator, parts[2]);
    return strText;
}
} // namespace

class LinkRecognitionTest : public ::testing::Test
{
protected:
    TestLogHost m_host;
};

TEST_F(LinkRecognitionTest, TopLevelDomainListIsSortedAndComplete)
{
    const CStringArray& list = GetTopLevelDomainList();
    EXPECT_EQ(271, list.GetSize());
    for (LPCWSTR pszDomain : {L"ac", L"ao", L"com", L"museum", L"travel", L"zw"})
    {
        // A hit gives an index of 0 or more, a miss a negative number. The binary search relies on
        // sorted entries, so probing near both ends and in between also exercises the order.
        EXPECT_GE(BinarySearchStrings(list, pszDomain), 0) << pszDomain;
    }
    // The address tests below use this missing domain as their example of a host that must not
    // become a link.
    EXPECT_LT(BinarySearchStrings(list, L"xyz"), 0);
}

TEST_F(LinkRecognitionTest, AddressesAndPhoneNumbersAroundATrigger)
{
    struct Case
    {
        // The scan starts at nTrigger and looks both ways from there. nFirst and nLast are the
        // inclusive ends of the item; in the rejected rows both equal the trigger.
        LPCWSTR pszText;
        int nTrigger;
        bool bPhones, bUrls;
        bool bExpected;
        int nFirst, nLast;
    };
    // In the mail row the trigger 17 is the dot in the domain, and the result reaches back to the
    // n at 5 and on to the m at 20. Closing punctuation stays outside: the IP address ends at 13,
    // before the dot at 14. Quotes let an address contain a blank, which is why that row runs from
    // 3 to 18. The domain may be all lower case, all capitals or capitalised, but not mixed like
    // cOM.
    const Case cases[] = {
        {L"www.example.com/path", 3, false, true, true, 0, 19},
        {L"www.example.xyz", 3, false, true, false, 3, 3},
        {L"WWW.EXAMPLE.COM", 3, false, true, true, 0, 14},
        {L"www.example.Com", 3, false, true, true, 0, 14},
        {L"www.example.cOM", 3, false, true, false, 3, 3},
        {L"mail name@example.com now", 17, false, true, true, 5, 20},
        {L"@example.com", 8, false, true, false, 8, 8},
        {L"at 192.168.0.1.", 6, false, true, true, 3, 13},
        {L"1.2.3", 1, false, true, false, 1, 1},
        {L"a..b.com", 1, false, true, false, 1, 1},
        {L"see http://host/x.", 10, false, true, true, 4, 16},
        {L"see http://host/x.", 9, false, true, false, 9, 9}, // the first slash does not trigger
        {L"x \"http://a.com/b c\" y", 11, false, true, true, 3, 18},
        {L"go to www.example.com, now", 9, false, true, true, 6, 20},
        {L"(www.example.com)", 4, false, true, true, 1, 15},
        {L"xwww.example.com$", 4, false, true, false, 4, 4},
        {L"link://Notes\\Work", 6, false, true, true, 0, 16},
        {L"www.example.com", 3, false, false, false, 3, 3},
        {L"call +12345678901 now", 8, true, false, true, 5, 16},
        {L"0049-30-12345678", 5, true, false, true, 0, 15},
        {L"12.34.5678", 1, true, false, false, 1, 1}, // a date
        {L"12345678", 1, true, false, false, 1, 1},   // digits alone
        {L"+1+2345678901", 3, true, false, false, 3, 3},
        {L"a+12345678901", 3, true, false, false, 3, 3},
        {L"-12345678", 3, true, false, false, 3, 3},
        {L"+1 234 567 8901", 1, true, false, false, 1, 1}, // blanks are not phone characters
    };
    for (const Case& c : cases)
    {
        // Both values go in as the trigger and come out as the ends of the item, so they are set
        // anew for each row. They are compared for rejected rows too, which shows that a failed
        // call leaves no partly widened range.
        int nFirst = c.nTrigger;
        int nLast = c.nTrigger;
        EXPECT_EQ(c.bExpected, IsUrlAt(c.pszText, &nFirst, &nLast, c.bPhones, c.bUrls)) << c.pszText;
        EXPECT_EQ(c.nFirst, nFirst) << c.pszText;
        EXPECT_EQ(c.nLast, nLast) << c.pszText;
    }
}

TEST_F(LinkRecognitionTest, FalsePositiveListIsNeverLinked)
{
    UrlPrefs prefs;
    prefs.m_falsePositiveURLs.Add(L"www.example.com");
    prefs.m_falsePositiveURLs.Add(L"+12345678901");
    // Add appends at the end, so the order is restored once, after both entries are in and before
    // the first lookup. The same list holds addresses and phone numbers.
    SortStringArray(prefs.m_falsePositiveURLs, false);
    int nFirst = 3;
    int nLast = 3;
    EXPECT_FALSE(IsUrlAt(L"www.example.com", &nFirst, &nLast, false, true));
    // Both ends go back to a trigger before each further call, since a successful call widens
    // them. The .org address is the counterpart: it differs from the listed text only in its
    // ending and is still linked.
    nFirst = nLast = 3;
    EXPECT_TRUE(IsUrlAt(L"www.example.org", &nFirst, &nLast, false, true));
    nFirst = nLast = 2;
    EXPECT_FALSE(IsPhoneAt(L"+12345678901", &nFirst, &nLast));
}

TEST_F(LinkRecognitionTest, DetectUrlsMarksWholeItems)
{
    struct Case
    {
        LPCWSTR pszText;
        std::vector<Range> ranges;
    };
    // In the third row the dot at 21 ends the sentence and stays out of {6,20}, while the dots
    // inside the IP address belong to {26,36}. The last row has digits and dots but neither a
    // phone number nor a full IPv4 address, so nothing is marked.
    const Case cases[] = {
        {L"www.example.com/path", {{0, 19}}},
        {L"www.example.xyz/path", {}},
        {L"Visit www.example.com. Or 192.168.0.1 too", {{6, 20}, {26, 36}}},
        {L"a www.ab.co", {{2, 10}}},
        {L"Tel +12345678901, fax 0049-30-12345678", {{4, 15}, {22, 37}}},
        {L"Due 12.03.2024 and 1.2.3", {}},
    };
    for (const Case& c : cases)
    {
        CRichTextLine line = LineOf(c.pszText);
        line.DetectUrls();
        EXPECT_EQ(c.ranges, AutoLinkRanges(line)) << c.pszText;
        // Running detection on a line that already carries automatic links must neither widen,
        // split nor drop them.
        line.DetectUrls(); // a second pass finds the same
        EXPECT_EQ(c.ranges, AutoLinkRanges(line)) << c.pszText;
    }
}

TEST_F(LinkRecognitionTest, ExplicitLinksAreNeverAutomatic)
{
    CRichTextLine line = LineOf(L"see www.example.com now");
    const CString strTarget = L"http://other.org";
    // Characters 4 to 18 are exactly the visible address, so the detection that follows meets text
    // it would otherwise mark. The explicit target has to survive that.
    line.SetLink(4, 18, &strTarget);
    line.DetectUrls();
    EXPECT_TRUE(AutoLinkRanges(line).empty());
    CString strVisible;
    int nFirst = -1;
    int nLast = -1;
    EXPECT_EQ(strTarget, line.GetLinkAt(8, &strVisible, &nFirst, &nLast));
    EXPECT_EQ(CString(L"www.example.com"), strVisible);
    EXPECT_EQ(4, nFirst);
    EXPECT_EQ(18, nLast);

    // Removing the link does not bring back an automatic one, as detection is not run again.
    // Without a link the answer is an empty target and empty visible text, with both ends set to
    // the index asked for.
    line.RemoveLinkAt(8);
    EXPECT_TRUE(line.GetLinkAt(8, &strVisible, &nFirst, &nLast).IsEmpty());
    EXPECT_TRUE(strVisible.IsEmpty());
    EXPECT_EQ(8, nFirst);
    EXPECT_EQ(8, nLast);
}

TEST_F(LinkRecognitionTest, AutomaticLinksAnswerWithTheirText)
{
    CRichTextLine line = LineOf(L"see www.example.com now");
    line.DetectUrls();
    CString strVisible;
    // An automatic link stores no target, so the visible text serves as the answer. The two null
    // pointers show that the extent is optional.
    EXPECT_EQ(CString(L"www.example.com"), line.GetLinkAt(10, &strVisible, nullptr, nullptr));
    EXPECT_TRUE(line.GetLinkAt(1).IsEmpty());
    // An index beyond the end of the text answers like a character without a link.
    EXPECT_TRUE(line.GetLinkAt(99).IsEmpty());

    const CString strTarget = L"http://x.org";
    line.SetLink(0, 2, &strTarget);
    // With true only the automatic links go and the explicit one on 0 to 2 stays; the call with
    // false below removes that one as well.
    line.ClearLinks(true);
    EXPECT_TRUE(AutoLinkRanges(line).empty());
    EXPECT_EQ(strTarget, line.GetLinkAt(1));
    line.ClearLinks(false);
    EXPECT_TRUE(line.GetLinkAt(1).IsEmpty());
}

TEST_F(LinkRecognitionTest, PhoneNumbersFollowTheDiallingRules)
{
    struct Case
    {
        LPCWSTR pszText;
        int nLength; // -1: the whole text
        bool bStrict;
        bool bExpected;
    };
    const Case cases[] = {
        {L"call:anything", -1, true, true},
        {L"CALL:1", -1, false, true},
        {L"(555) 123-4567", -1, false, true},
        {L"555 123 4567 p 12 w#*", -1, true, true},
        {L"5551234567", -1, false, false}, // digits alone
        {L"-555 1234", -1, false, false},
        {L"", -1, false, false},
        {L"555 123x4567", -1, false, false},
        {L"555-1234", 10, false, false}, // a terminating zero inside the length
        {L"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6", -1, false, true},
        {L"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6", -1, true, false}, // longer than 30
        {L"192.168.1.20", -1, false, true},
        {L"192.168.1.20", -1, true, false}, // shaped like an IPv4 address
        {L"300.1.1.1", -1, true, true},
    };
    for (const Case& c : cases)
    {
        // A row may state a length of its own; 10 for the eight characters of 555-1234 puts the
        // terminating zero at index 8 inside the range, and the number is then refused.
        int nLength = c.nLength >= 0 ? c.nLength : static_cast<int>(wcslen(c.pszText));
        EXPECT_EQ(c.bExpected, IsPhoneNumber(c.pszText, nLength, c.bStrict)) << c.pszText << " " << c.bStrict;
    }
}

TEST_F(LinkRecognitionTest, TypedDatesInEachOrder)
{
    struct Case
    {
        LPCWSTR pszText;
        int nOrder;
        bool bExpected;
        int nYear, nMonth, nDay;
    };
    // Order 0 reads month, day, year; 1 reads day, month, year; 2 reads year, month, day. Short
    // years are completed: 98 becomes 1998 and 5 becomes 2005. A semicolon may follow a date, but
    // its own separator, a letter or another digit may not.
    const Case cases[] = {
        {L"31.12.2098 x", 1, true, 2098, 12, 31}, {L"31.12.2099 x", 1, false, 0, 0, 0}, // year above 2098
        {L"29.02.2023", 1, false, 0, 0, 0},                                             // no such day
        {L"29.02.2024", 1, true, 2024, 2, 29},    {L"12/31/98", 0, true, 1998, 12, 31}, {L"1-2-5", 0, true, 2005, 1, 2},
        {L"2031\\7\\4;", 2, true, 2031, 7, 4},    {L"31.12.2098.", 1, false, 0, 0, 0}, // followed by its own separator
        {L"31.12/2098", 1, false, 0, 0, 0},                                            // separators differ
        {L"31.12.20981", 1, false, 0, 0, 0},                                           // a fifth digit
        {L"31.12.2098a", 1, false, 0, 0, 0},                                           // a letter after the date
        {L"31..2098", 1, false, 0, 0, 0},                                              // an empty group
        {L"13.31.2050", 1, false, 0, 0, 0},                                            // month 31
        {L"5.6.1899", 1, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        int nEnd = -1, nYear = 0, nMonth = 0, nDay = 0;
        bool bResult =
            ParseDateAt(c.pszText, static_cast<int>(wcslen(c.pszText)), 0, c.nOrder, &nEnd, &nYear, &nMonth, &nDay);
        EXPECT_EQ(c.bExpected, bResult) << c.pszText;
        // nEnd is set past the start even when the text is no date, so a scan that continues from
        // there moves forward.
        EXPECT_GT(nEnd, 0) << c.pszText;
        if (c.bExpected)
        {
            // The extra parentheses keep the commas inside the braces from being taken as
            // separators of macro arguments.
            EXPECT_EQ((std::vector<int>{c.nYear, c.nMonth, c.nDay}), (std::vector<int>{nYear, nMonth, nDay}))
                << c.pszText;
        }
    }
}

TEST_F(LinkRecognitionTest, FutureDatesGetAReminderBeforeThem)
{
    CString strDate = DateText(2097, 10, 11, L'.');
    // The first date starts at index 4, after "Due ". Its reminder takes that position and pushes
    // the date to 5, which the checks below rely on. The date in 2001 is past and gets none, hence
    // one attachment.
    CRichTextLine line = LineOf(L"Due " + strDate + L", past " + DateText(2001, 10, 11, L'.') + L" end");
    ASSERT_TRUE(line.DetectDateReminders());
    EXPECT_EQ(1, line.GetAttachmentCount());
    EXPECT_EQ(ObjectCharacter, line.GetText()[4]);
    EXPECT_EQ(strDate, line.GetText().Mid(5, strDate.GetLength()));
    CRichTextAttachment* pObject = line.GetAttachmentAt(4);
    ASSERT_NE(nullptr, pObject);
    EXPECT_EQ(AttachmentTypeAlarm, pObject->GetType());
    CAlarmInfo* pAlarm = pObject->GetAlarm();
    ASSERT_NE(nullptr, pAlarm);
    EXPECT_TRUE(pAlarm->m_bEnabled);
    EXPECT_EQ(CAlarmInfo::Once, pAlarm->m_nKind);
    EXPECT_EQ(0.0, pAlarm->m_dTimeOfDay);
    EXPECT_FALSE(pAlarm->m_bHasEnd);
    EXPECT_EQ(0, pAlarm->m_nNumber);
    // A DATE counts days, with the time of day as the fraction. The cast keeps the whole days,
    // which is what the alarm stores next to its separate time of day.
    EXPECT_EQ(static_cast<int>(static_cast<DATE>(COleDateTime(2097, 10, 11, 0, 0, 0))), pAlarm->m_nStartDay);

    CRichTextLine none = LineOf(L"x1" + strDate + L" and " + strDate + L". later");
    EXPECT_FALSE(none.DetectDateReminders()); // no date start, then followed by its separator
    bool bAdded = false;
    CRichTextLine viaSetText;
    // Here SetText does the detection itself and reports through bAdded. The two dates use
    // different separators, and each gets its own reminder.
    viaSetText.SetText(strDate + L" two " + DateText(2096, 1, 2, L'-'), true, true, &bAdded, false);
    EXPECT_TRUE(bAdded);
    EXPECT_EQ(2, viaSetText.GetAttachmentCount());
}

TEST_F(LinkRecognitionTest, CheckBoxTextsBecomeCheckBoxes)
{
    struct Case
    {
        LPCWSTR pszText;
        LPCWSTR pszExpected;
        std::vector<int> states; // by position
    };
    // Each recognised text shrinks to one object character, so "[ ] a [X] b" loses four characters
    // and yields the states 0 and 1. A sign made of a surrogate pair is replaced whole, along with
    // its brackets. A cross in brackets counts as unchecked; a small x or two blanks are left as
    // text.
    const Case cases[] = {
        {L"[ ] a [X] b", L"\x14 a \x14 b", {0, 1}},
        {L"\x2713 done", L"\x14 done", {1}},
        {L"[\xD83D\xDDF9] and \xD83D\xDDF8", L"\x14 and \x14", {1, 1}},
        {L"[\x3000]x[\x2718]", L"\x14x\x14", {0, 0}},
        {L"[x] [  ]", L"[x] [  ]", {}},
    };
    for (const Case& c : cases)
    {
        CRichTextLine line = LineOf(c.pszText);
        // The return value tells whether anything was replaced, so it has to be false just for the
        // row without states.
        EXPECT_EQ(!c.states.empty(), line.ConvertCheckBoxText()) << c.pszText;
        EXPECT_EQ(CString(c.pszExpected), line.GetText()) << c.pszText;
        std::vector<int> states;
        for (int i = 0; i < line.GetAttachmentCount(); ++i)
        {
            EXPECT_EQ(AttachmentTypeCheckBox, line.GetAttachment(i)->GetType());
            states.push_back(line.GetAttachment(i)->GetCheckState());
        }
        EXPECT_EQ(c.states, states) << c.pszText;
    }
    int nCount = 0;
    const CheckBoxText* pTexts = GetCheckBoxTexts(&nCount);
    EXPECT_EQ(27, nCount);
    // Fixed positions in the table are checked, so inserting or reordering entries means changing
    // these indexes along with the count.
    EXPECT_STREQ(L"[X]", pTexts[0].pszText);
    EXPECT_STREQ(L"[ ]", pTexts[13].pszText);
}

namespace
{
// The link answer of GetLinkAt, found character by character from the
// effective attributes.
struct LinkAnswer
{
    CString strTarget;
    int nFirst;
    int nLast;
};

LinkAnswer LinkByCharacters(const CRichTextLine& line, int nIndex)
{
    CString strTarget;
    line.GetFormatAt(nIndex, nullptr, nullptr, nullptr, nullptr, nullptr, &strTarget);
    auto continues = [&](int i) {
        BYTE nFlag = 0;
        CString strLink;
        line.GetFormatAt(i, nullptr, nullptr, nullptr, nullptr, &nFlag, &strLink);
        // A neighbour belongs to the link only if it has the same target. Links to one target on 2
        // to 5 and 6 to 9 therefore read as a single link from 2 to 9, while two targets stay
        // apart at 5 and 6.
        return nFlag != 0 && strLink == strTarget;
    };
    int nFirst = nIndex;
    int nLast = nIndex;
    while (nFirst > 0 && continues(nFirst - 1))
    {
        --nFirst;
    }
    while (nLast + 1 < line.GetLength() && continues(nLast + 1))
    {
        ++nLast;
    }
    if (nLast == nFirst)
    {
        return {CString(), nIndex, nIndex};
    }
    // An automatic link has an empty target, so its answer is cut from the text; both ends are
    // included, hence the + 1.
    return {strTarget.IsEmpty() ? line.GetText().Mid(nFirst, nLast - nFirst + 1) : strTarget, nFirst, nLast};
}

void AddFontBlock(CRichTextLine& line, int nStart, LONG nWeight)
{
    // The font is copied by value, so changing the weight leaves the line's own font alone and the
    // new block differs in the weight only. The line takes over the block, which is why nothing
    // deletes it here.
    LOGFONTW font = *line.GetFontAt(0);
    font.lfWeight = nWeight;
    CRichTextFormattingBlock* pBlock = new CRichTextFormattingBlock();
    pBlock->SetStart(nStart);
    pBlock->SetFont(&font);
    line.AddBlock(pBlock);
}
} // namespace

// Links over font changes, next to each other and next to automatic links:
// every index answers as the character-by-character reading does.
TEST_F(LinkRecognitionTest, LinkExtentsAcrossBlocks)
{
    const CString strA = L"http://a.test/";
    const CString strB = L"http://b.test/";
    struct Case
    {
        const wchar_t* pszText;
        std::vector<std::pair<Range, const CString*>> links; // null target: automatic
        std::vector<int> fontStarts;
    };
    // The font starts cut links into pieces: in the first row the link on 2 to 9 is spread over 2
    // to 3, 4 to 5 and 6 to 9 and must still answer as one. The start at 12 lies outside it.
    const Case cases[] = {
        {L"0123456789abcdef", {{{2, 9}, &strA}}, {4, 6, 12}},
        {L"0123456789abcdef", {{{2, 5}, &strA}, {{6, 9}, &strB}}, {3, 7}},
        {L"0123456789abcdef", {{{2, 5}, &strA}, {{6, 9}, &strA}}, {1, 8}},
        {L"see www.example.com now", {{{0, 2}, &strA}}, {5, 10, 20}},
        {L"ab", {{{0, 1}, &strB}}, {1}},
    };
    for (const Case& c : cases)
    {
        CRichTextLine line = LineOf(c.pszText);
        for (size_t i = 0; i < c.fontStarts.size(); ++i)
        {
            // Bold and normal alternate so that neighbouring blocks differ and Optimize has no
            // reason to join them.
            AddFontBlock(line, c.fontStarts[i], i % 2 == 0 ? FW_BOLD : FW_NORMAL);
        }
        line.Optimize();
        line.DetectUrls();
        for (const auto& link : c.links)
        {
            line.SetLink(link.first.first, link.first.second, link.second);
        }
        // The loop also asks one index before the text and one after it. For these the expected
        // answer is built directly, because the reading by character needs a valid index.
        for (int i = -1; i <= line.GetLength(); ++i)
        {
            const LinkAnswer expected = i >= 0 && i < line.GetLength() ? LinkByCharacters(line, i)
                                                                       : LinkAnswer{CString(), i, i};
            // No expected value is -2, as the smallest index asked for is -1, so an output that
            // was never written fails the comparison.
            int nFirst = -2;
            int nLast = -2;
            EXPECT_EQ(expected.strTarget, line.GetLinkAt(i, nullptr, &nFirst, &nLast)) << c.pszText << " at " << i;
            EXPECT_EQ(expected.nFirst, nFirst) << c.pszText << " at " << i;
            EXPECT_EQ(expected.nLast, nLast) << c.pszText << " at " << i;
        }
    }
}

// A 1 MB address as the text and the target of one link, its characters in
// alternating fonts: linking, asking, copying and removing the link each
// stay linear in the address length.
TEST_F(LinkRecognitionTest, MegabyteAddressOverManyBlocks)
{
    const int kLength = 1 << 20;
    CString strAddress(L"http://example.com/");
    while (strAddress.GetLength() < kLength)
    {
        strAddress += L"abcdefghijklmnopqrstuvwxyz/";
    }
    // The loop overshoots by up to 26 characters; cutting makes the length exactly 1048576, which
    // the index arithmetic below depends on.
    strAddress.Truncate(kLength);
    CRichTextLine line = LineOf(L"see " + strAddress + L" end");
    // One block every 512 characters makes 1048576 / 512 = 2048 of them, starting at 4 behind "see
    // ". The count checked after Optimize shows that they were not joined; otherwise the test
    // would not exercise many blocks.
    for (int nStart = 4, k = 0; nStart < 4 + kLength; nStart += 512, ++k)
    {
        AddFontBlock(line, nStart, k % 2 == 0 ? FW_BOLD : FW_NORMAL);
    }
    line.Optimize();
    ASSERT_GT(line.GetBlockCount(), 2000);
    line.SetLink(4, 3 + kLength, &strAddress);
    line.DetectUrls();

    CString strVisible;
    int nFirst = -1;
    int nLast = -1;
    // Compared with == inside EXPECT_TRUE, so a failure does not print two strings of a million
    // characters.
    EXPECT_TRUE(line.GetLinkAt(4 + kLength / 2, &strVisible, &nFirst, &nLast) == strAddress);
    EXPECT_EQ(4, nFirst);
    EXPECT_EQ(3 + kLength, nLast);
    EXPECT_TRUE(strVisible == strAddress);
    EXPECT_TRUE(line.GetLinkAt(1).IsEmpty());

    // The copy is taken before the link is removed. It has to equal the line now and differ
    // afterwards, which shows that the two do not share their formatting.
    const CRichTextLine copy(line);
    EXPECT_TRUE(copy == line);
    line.RemoveLinkAt(kLength);
    EXPECT_TRUE(line.GetLinkAt(kLength).IsEmpty());
    EXPECT_FALSE(copy == line);
}
