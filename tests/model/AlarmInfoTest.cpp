/*
 * Checks a single CAlarmInfo: the days it falls due, its weekday mask, equality and copying, the
 * choice of a free number, and its text for display and search. MakeAlarm builds an alarm from a
 * calendar date, and tables of cases put its kind, interval and mask against dates through
 * IsDueOn. Days are whole day numbers and times are fractions of a day, as in COleDateTime, so
 * start day plus time gives a moment. Kind 0 is once, 1 daily, 2 weekly, 3 monthly by date, 4
 * monthly by the nth weekday and 5 yearly.
 */
#include "Shared/tree/AlarmInfo.h"

#include "Shared/core/SearchQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// At midnight the COleDateTime value has no fraction, so the cast loses nothing.
int DayNumber(int nYear, int nMonth, int nDay)
{
    return static_cast<int>(COleDateTime(nYear, nMonth, nDay, 0, 0, 0).m_dt);
}

// The end day equals the start day, but has-end stays false, so repeating alarms run on past it
// until a test sets the flag. The time 0.75 is 18:00.
CAlarmInfo MakeAlarm(int nKind, int nInterval, int nYear, int nMonth, int nDay, BYTE nMask = 0)
{
    CAlarmInfo alarm;
    alarm.m_nKind = nKind;
    alarm.m_nInterval = nInterval;
    alarm.m_nStartDay = DayNumber(nYear, nMonth, nDay);
    alarm.m_nEndDay = alarm.m_nStartDay;
    alarm.m_nWeekdayMask = nMask;
    alarm.m_dTimeOfDay = 0.75;
    return alarm;
}

// Has no base class and offers just the GetTitle(bool) that GetDisplayText needs, so no tree has
// to be built.
struct FakeItem
{
    CString m_strTitle;
    const CString& GetTitle(bool) const { return m_strTitle; }
};
} // namespace

TEST(AlarmInfoTest, DefaultAlarmStartsTodayAtThePresentTime)
{
    // The clock is read before and after the construction, and the alarm's moment must lie between
    // the two. The slack of 1e-9 day, under a tenth of a millisecond, covers the rounding when day
    // and fraction are split and added again.
    COleDateTime before = COleDateTime::GetCurrentTime();
    CAlarmInfo alarm;
    COleDateTime after = COleDateTime::GetCurrentTime();
    double dWhen = alarm.m_nStartDay + alarm.m_dTimeOfDay;
    EXPECT_GE(dWhen, before.m_dt - 1e-9);
    EXPECT_LE(dWhen, after.m_dt + 1e-9);
    EXPECT_GE(alarm.m_dTimeOfDay, 0.0);
    EXPECT_LT(alarm.m_dTimeOfDay, 1.0);
    EXPECT_TRUE(alarm.m_bEnabled);
    EXPECT_FALSE(alarm.m_bHasEnd);
    EXPECT_EQ(alarm.m_nStartDay, alarm.m_nEndDay);
    EXPECT_EQ(0, alarm.m_nKind);
    EXPECT_EQ(1, alarm.m_nInterval);
    EXPECT_EQ(1, alarm.m_nNumber);
    EXPECT_EQ(0, alarm.m_nWeekdayMask);
    EXPECT_EQ(1, alarm.m_nExtraFlag);
    EXPECT_TRUE(alarm.m_strDescription.IsEmpty() && alarm.m_strText2.IsEmpty() && alarm.m_strText3.IsEmpty());
    EXPECT_EQ(0, alarm.m_values.GetSize());
    for (BYTE b : alarm.m_reserved)
    {
        ASSERT_EQ(0, b);
    }
}

TEST(AlarmInfoTest, EachRecurrenceKindFallsOnItsDays)
{
    // Bit 0 is Sunday and bit 6 Saturday: 0x01 + 0x40 = 0x41.
    const BYTE kSunSat = 0x41;
    const BYTE kSaturday = 0x40;
    struct Case
    {
        const char* pszName;
        int nKind, nInterval;
        int nStartYear, nStartMonth, nStartDay;
        // With 0 a weekly alarm falls on the weekday of its start day.
        BYTE nMask;
        int nYear, nMonth, nDay;
        bool bDue;
    };
    // Periods count from the start: with every 3 days from 5 March, the 8th is 3 days on and due,
    // the 9th is 4 and not. Months count across the year, so October 2024 to March 2025 is 12 + 3
    // - 10 = 5. A date that a month lacks is skipped for the 31st, but 29 February moves to 1
    // March in years without it. A start on the fifth weekday means the last one of each month: 29
    // March is the fifth Friday, so April gives the 26th, its fourth. A start on the fourth stays
    // the fourth even in a month with five.
    const Case cases[] = {
        {"once on the day", 0, 1, 2024, 3, 5, 0, 2024, 3, 5, true},
        {"once, next day", 0, 1, 2024, 3, 5, 0, 2024, 3, 6, false},
        {"once, day before", 0, 1, 2024, 3, 5, 0, 2024, 3, 4, false},
        {"daily, interval 0 counts as 1", 1, 0, 2024, 3, 5, 0, 2024, 3, 6, true},
        {"daily, negative interval counts as 1", 1, -4, 2024, 3, 5, 0, 2024, 3, 6, true},
        {"daily, before the start", 1, 1, 2024, 3, 5, 0, 2024, 3, 4, false},
        {"every 3 days, on", 1, 3, 2024, 3, 5, 0, 2024, 3, 8, true},
        {"every 3 days, off", 1, 3, 2024, 3, 5, 0, 2024, 3, 9, false},
        {"fortnightly Monday, start", 2, 2, 2024, 3, 4, 0, 2024, 3, 4, true},
        {"fortnightly Monday, S+7", 2, 2, 2024, 3, 4, 0, 2024, 3, 11, false},
        {"fortnightly Monday, S+14", 2, 2, 2024, 3, 4, 0, 2024, 3, 18, true},
        {"fortnightly Monday, S+28", 2, 2, 2024, 3, 4, 0, 2024, 4, 1, true},
        {"fortnightly Monday, a Tuesday", 2, 2, 2024, 3, 4, 0, 2024, 3, 5, false},
        {"weekend mask from a Wednesday, start", 2, 1, 2024, 3, 6, kSunSat, 2024, 3, 6, false},
        {"weekend mask, Saturday", 2, 1, 2024, 3, 6, kSunSat, 2024, 3, 9, true},
        {"weekend mask, Sunday", 2, 1, 2024, 3, 6, kSunSat, 2024, 3, 10, true},
        {"Saturday every 2 weeks, week 1", 2, 2, 2024, 3, 6, kSaturday, 2024, 3, 16, false},
        {"Saturday every 2 weeks, week 2", 2, 2, 2024, 3, 6, kSaturday, 2024, 3, 23, true},
        {"monthly 31st, March", 3, 1, 2024, 1, 31, 0, 2024, 3, 31, true},
        {"monthly 31st, end of February", 3, 1, 2024, 1, 31, 0, 2024, 2, 29, false},
        {"monthly 31st, end of April", 3, 1, 2024, 1, 31, 0, 2024, 4, 30, false},
        {"monthly 31st, May", 3, 1, 2024, 1, 31, 0, 2024, 5, 31, true},
        {"monthly 31st, next year", 3, 1, 2024, 1, 31, 0, 2025, 1, 31, true},
        {"every 2 months, odd month", 3, 2, 2024, 1, 15, 0, 2024, 2, 15, false},
        {"every 2 months, even month", 3, 2, 2024, 1, 15, 0, 2024, 3, 15, true},
        {"every 5 months across a year", 3, 5, 2024, 10, 15, 0, 2025, 3, 15, true},
        {"fifth Friday, four-Friday month", 4, 1, 2024, 3, 29, 0, 2024, 4, 26, true},
        {"fifth Friday, not the third", 4, 1, 2024, 3, 29, 0, 2024, 4, 19, false},
        {"fifth Friday, five-Friday month", 4, 1, 2024, 3, 29, 0, 2024, 5, 31, true},
        {"fifth Friday, fourth of five", 4, 1, 2024, 3, 29, 0, 2024, 5, 24, false},
        {"second Tuesday", 4, 1, 2024, 3, 12, 0, 2024, 4, 9, true},
        {"second Tuesday, third", 4, 1, 2024, 3, 12, 0, 2024, 4, 16, false},
        {"second Tuesday, last of month", 4, 1, 2024, 3, 12, 0, 2024, 4, 30, false},
        {"second Tuesday, same date other weekday", 4, 1, 2024, 3, 12, 0, 2024, 4, 12, false},
        {"second Tuesday every 2 months, off", 4, 2, 2024, 3, 12, 0, 2024, 4, 9, false},
        {"second Tuesday every 2 months, on", 4, 2, 2024, 3, 12, 0, 2024, 5, 14, true},
        {"fourth Friday stays fourth", 4, 1, 2024, 3, 22, 0, 2024, 5, 24, true},
        {"fourth Friday, not the fifth", 4, 1, 2024, 3, 22, 0, 2024, 5, 31, false},
        {"leap day, 2025-03-01", 5, 1, 2024, 2, 29, 0, 2025, 3, 1, true},
        {"leap day, 2025-02-28", 5, 1, 2024, 2, 29, 0, 2025, 2, 28, false},
        {"leap day, 2026-03-01", 5, 1, 2024, 2, 29, 0, 2026, 3, 1, true},
        {"leap day, 2027-03-01", 5, 1, 2024, 2, 29, 0, 2027, 3, 1, true},
        {"leap day, 2028-02-29", 5, 1, 2024, 2, 29, 0, 2028, 2, 29, true},
        {"leap day, 2028-03-01", 5, 1, 2024, 2, 29, 0, 2028, 3, 1, false},
        {"yearly, same date", 5, 1, 2024, 6, 10, 0, 2031, 6, 10, true},
        {"yearly, other day", 5, 1, 2024, 6, 10, 0, 2025, 6, 11, false},
        {"every 2 years, odd", 5, 2, 2024, 6, 10, 0, 2025, 6, 10, false},
        {"every 2 years, even", 5, 2, 2024, 6, 10, 0, 2026, 6, 10, true},
        {"unknown kind", 9, 1, 2024, 3, 5, 0, 2024, 3, 5, false},
    };
    for (const Case& c : cases)
    {
        CAlarmInfo alarm = MakeAlarm(c.nKind, c.nInterval, c.nStartYear, c.nStartMonth, c.nStartDay, c.nMask);
        // Any time of the day counts.
        COleDateTime day(c.nYear, c.nMonth, c.nDay, 23, 59, 0);
        // The alarm's own time is 18:00 and the question is asked for 23:59, so a comparison of
        // moments instead of days would fail the rows due on the start day.
        EXPECT_EQ(c.bDue, alarm.IsDueOn(day)) << c.pszName;
    }
}

// The alarm is daily, so each refusal below comes from the end day, the disabled flag or the bad
// date, not from the recurrence.
TEST(AlarmInfoTest, EndDayDisabledAlarmsAndBadDates)
{
    CAlarmInfo alarm = MakeAlarm(1, 1, 2024, 3, 5);
    alarm.m_nEndDay = DayNumber(2024, 3, 15);
    const COleDateTime endDay(2024, 3, 15, 10, 0, 0);
    const COleDateTime dayAfter(2024, 3, 16, 10, 0, 0);
    EXPECT_TRUE(alarm.IsDueOn(dayAfter)); // without has-end the stored end day has no effect
    alarm.m_bHasEnd = true;
    // The end day itself is still due; the alarm stops on the day after.
    EXPECT_TRUE(alarm.IsDueOn(endDay));
    EXPECT_FALSE(alarm.IsDueOn(dayAfter));

    alarm.m_bHasEnd = false;
    alarm.m_bEnabled = false;
    EXPECT_FALSE(alarm.IsDueOn(endDay));

    alarm.m_bEnabled = true;
    COleDateTime invalid = endDay;
    // The value stays a day on which the alarm would be due, so only the status can turn it away.
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(alarm.IsDueOn(invalid));
    COleDateTime huge;
    // The status of this date is still valid, so the range of the value has to be checked before
    // it is turned into an int, where 1e300 has no place.
    huge.m_dt = 1e300;
    EXPECT_FALSE(alarm.IsDueOn(huge));

    // Monthly, because that kind needs the month and day of the start and not just a count of
    // days.
    CAlarmInfo monthly = MakeAlarm(3, 1, 2024, 3, 5);
    monthly.m_nStartDay = -2000000000; // no calendar date: matches nothing
    EXPECT_FALSE(monthly.IsDueOn(endDay));
}

TEST(AlarmInfoTest, WeekdayMask)
{
    CAlarmInfo alarm = MakeAlarm(2, 1, 2024, 3, 6); // a Wednesday
    // Weekdays run from 1 for Sunday to 7 for Saturday. The mask is still 0, so the start day
    // answers: Wednesday, 4.
    for (int nWeekday = 1; nWeekday <= 7; ++nWeekday)
    {
        EXPECT_EQ(nWeekday == 4, alarm.IsWeekdaySet(nWeekday)) << nWeekday;
    }
    // The first weekday set ends the fallback to the start day, so Wednesday is no longer set
    // afterwards.
    alarm.SetWeekday(1, true);
    alarm.SetWeekday(7, true);
    EXPECT_EQ(0x41, alarm.m_nWeekdayMask);
    EXPECT_FALSE(alarm.IsWeekdaySet(4));
    EXPECT_TRUE(alarm.IsWeekdaySet(7));
    alarm.SetWeekday(1, false);
    // Numbers outside 1 to 7 are ignored. Taken as a bit, 8 would turn the mask from 0x40 into
    // 0xC0.
    alarm.SetWeekday(0, true);
    alarm.SetWeekday(8, true);
    EXPECT_EQ(0x40, alarm.m_nWeekdayMask);
    EXPECT_FALSE(alarm.IsWeekdaySet(0));
    EXPECT_FALSE(alarm.IsWeekdaySet(8));
}

TEST(AlarmInfoTest, EqualityCopyAndValueList)
{
    CAlarmInfo alarm = MakeAlarm(2, 1, 2024, 3, 6, 0x41);
    alarm.m_strDescription = L"Weekly";
    alarm.m_values.Add(11);
    alarm.m_values.Add(22);
    // The last reserved byte, so a copy or comparison that stops early is noticed.
    alarm.m_reserved[99] = 3;
    CAlarmInfo copy(alarm);
    EXPECT_TRUE(copy.IsEqual(alarm));
    EXPECT_EQ(22, copy.m_values[1]); // the whole list travels
    CAlarmInfo assigned;
    assigned = alarm;
    EXPECT_TRUE(assigned.IsEqual(alarm));

    // One field changed at a time, each to a value that differs from the alarm above. A new field
    // that counts for equality needs a row here.
    struct Change
    {
        const char* pszName;
        void (*apply)(CAlarmInfo&);
    };
    // The time row shows that there is no tolerance: 1e-12 of a day already differs. The
    // description row shows that case counts, and the last row that an added 0 is not taken for a
    // missing value.
    const Change changes[] = {
        {"mask", [](CAlarmInfo& a) { a.m_nWeekdayMask = 0x40; }},
        {"time", [](CAlarmInfo& a) { a.m_dTimeOfDay += 1e-12; }},
        {"start", [](CAlarmInfo& a) { ++a.m_nStartDay; }},
        {"kind", [](CAlarmInfo& a) { a.m_nKind = 1; }},
        {"interval", [](CAlarmInfo& a) { a.m_nInterval = 2; }},
        {"has end", [](CAlarmInfo& a) { a.m_bHasEnd = true; }},
        {"description case", [](CAlarmInfo& a) { a.m_strDescription = L"weekly"; }},
        {"second text", [](CAlarmInfo& a) { a.m_strText2 = L"x"; }},
        {"third text", [](CAlarmInfo& a) { a.m_strText3 = L"x"; }},
        {"number", [](CAlarmInfo& a) { a.m_nNumber = 2; }},
        {"enabled", [](CAlarmInfo& a) { a.m_bEnabled = false; }},
        {"extra flag", [](CAlarmInfo& a) { a.m_nExtraFlag = 0; }},
        {"reserved", [](CAlarmInfo& a) { a.m_reserved[0] = 1; }},
        {"value", [](CAlarmInfo& a) { a.m_values[1] = 23; }},
        {"value count", [](CAlarmInfo& a) { a.m_values.Add(0); }},
    };
    for (const Change& change : changes)
    {
        CAlarmInfo other(alarm);
        change.apply(other);
        EXPECT_FALSE(other.IsEqual(alarm)) << change.pszName;
        // Asked both ways round, since a comparison that walks the values of one side alone could
        // miss the longer list of the other.
        EXPECT_FALSE(alarm.IsEqual(other)) << change.pszName;
    }

    CAlarmInfo damaged(alarm);
    damaged.m_dTimeOfDay = std::nan(""); // as loaded from damaged bytes
    // NaN is unequal to itself under ==, so a plain comparison of the times would make a damaged
    // alarm differ from its own copy.
    EXPECT_TRUE(CAlarmInfo(damaged).IsEqual(damaged));
    EXPECT_FALSE(damaged.IsEqual(alarm));

    CAlarmInfo other(alarm);
    other.m_nEndDay += 5; // ignored without has-end
    EXPECT_TRUE(other.IsEqual(alarm));
    other.m_bHasEnd = true;
    CAlarmInfo withEnd(alarm);
    withEnd.m_bHasEnd = true;
    // Both have an end now and the days are 5 apart, so the end day counts again.
    EXPECT_FALSE(other.IsEqual(withEnd));
}

// The number given is the lowest free one from 2 up. 1 is never handed out, even when it is free:
// it is the number a new alarm starts with, and the one RemoveTextAlarms keeps.
TEST(AlarmInfoTest, UniqueNumbers)
{
    struct Case
    {
        std::vector<int> inUse;
        int nExpected;
    };
    // The order of the list doesn't matter: {2, 3, 5} and {5, 3, 2} both leave 4. With {1, 3} the
    // answer is 2, and without a gap, as in {2, 3, 4}, it is one past the end.
    const Case cases[] = {{{}, 2}, {{2, 3, 5}, 4}, {{5, 3, 2}, 4}, {{1, 3}, 2}, {{2, 3, 4}, 5}};
    for (const Case& c : cases)
    {
        CIntArray numbers;
        for (int n : c.inUse)
        {
            numbers.Add(n);
        }
        CAlarmInfo alarm;
        // With false the list is only read, so the second call sees the same numbers and finds the
        // same answer, then appends it. Callers numbering several alarms in a row need true, or
        // they would get the same number again.
        alarm.AssignUniqueNumber(numbers, false);
        EXPECT_EQ(c.nExpected, alarm.m_nNumber);
        EXPECT_EQ(static_cast<INT_PTR>(c.inUse.size()), numbers.GetSize());
        CIntArray& result = alarm.AssignUniqueNumber(numbers, true);
        // The caller's own list comes back, not a copy.
        EXPECT_EQ(&numbers, &result);
        ASSERT_EQ(static_cast<INT_PTR>(c.inUse.size()) + 1, numbers.GetSize());
        EXPECT_EQ(c.nExpected, numbers[numbers.GetUpperBound()]);
    }
}

TEST(AlarmInfoTest, DisplayTextSearchAndSize)
{
    CAlarmInfo alarm;
    alarm.m_strDescription = L"Call Bob";
    FakeItem work{L"Work"};
    FakeItem untitled{L""};
    // Used for all the calls without being cleared, so each one has to replace the text of the
    // call before.
    CString strText;
    alarm.GetDisplayText(strText, &work);
    EXPECT_STREQ(L"Call Bob (Work)", strText.GetString());
    alarm.GetDisplayText(strText, &untitled);
    EXPECT_STREQ(L"Call Bob", strText.GetString());
    alarm.GetDisplayText(strText, nullptr);
    EXPECT_STREQ(L"Call Bob", strText.GetString());
    // Without a description the title stands alone, with no brackets.
    alarm.m_strDescription.Empty();
    alarm.GetDisplayText(strText, &work);
    EXPECT_STREQ(L"Work", strText.GetString());
    alarm.GetDisplayText(strText, static_cast<const FakeItem*>(nullptr));
    // A null item adds no title, and with the description empty too nothing is left; the text must
    // not stay at Work.
    EXPECT_TRUE(strText.IsEmpty());

    alarm.m_strDescription = L"Call Bob about the concat";
    // The second argument makes case count and the third asks for whole words: cat occurs only
    // inside concat and is not found.
    EXPECT_TRUE(alarm.FindText(L"bob", false, false));
    EXPECT_FALSE(alarm.FindText(L"bob", true, false));
    EXPECT_FALSE(alarm.FindText(L"cat", false, true));
    CString strSnippet;
    // The plus term must occur and the minus term must not. Bob is in the text, so the query with
    // -bob below fails although call matches.
    EXPECT_TRUE(alarm.MatchesQuery(CSearchQuery(L"+call -alice", false, false, true), &strSnippet));
    EXPECT_STREQ(L"Call Bob about the concat", strSnippet.GetString());
    EXPECT_FALSE(alarm.MatchesQuery(CSearchQuery(L"call -bob", false, false, true), &strSnippet));

    alarm.m_strDescription = L"abc";
    alarm.m_strText2 = L"de";
    alarm.m_values.SetSize(2);
    // The two texts have 3 + 2 = 5 characters, doubled because a wide character takes two bytes;
    // the third text is empty and adds nothing. The whole comes to 250.
    EXPECT_EQ(2 * (8 + 5 + 112), alarm.GetSizeEstimate());
}
