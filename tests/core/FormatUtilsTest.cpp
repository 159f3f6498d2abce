/*
 * Checks calendar arithmetic, hour conversion and the texts made from dates, times and file sizes.
 * Where the result is fixed, tables give the input and the expected value; where it depends on the
 * user's regional settings, the expected value is fetched from Windows during the test. A pinned
 * US English locale allows literal date texts as well. InvalidDate supplies the failing input for
 * the functions that take a date.
 */
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Launcher.h"

#include <gtest/gtest.h>

namespace
{
const LCID kEnglishUs = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

// SetStatus changes only the status, so the value inside is still 5 March 2024. A function has to
// look at the status to notice that the date is invalid.
COleDateTime InvalidDate()
{
    COleDateTime date(2024, 3, 5, 0, 0, 0);
    date.SetStatus(COleDateTime::invalid);
    return date;
}
} // namespace

// Days count from 1 for Sunday to 7 for Saturday, as in COleDateTime: 1 January 2024, a Monday,
// gives 2. A month outside 1 to 12 gives 0.
TEST(CalendarTest, DayOfWeekKnownDaysAndAgreementWithTheCalendar)
{
    struct Case
    {
        int nYear;
        int nMonth;
        int nDay;
        int nExpected;
    };
    const Case cases[] = {
        {2024, 1, 1, 2}, {2024, 2, 1, 5},  {2000, 2, 29, 3}, {2000, 3, 1, 4},
        {1900, 3, 1, 5}, {2100, 2, 28, 1}, {2024, 13, 1, 0}, {2024, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nExpected, GetDayOfWeek(c.nYear, c.nMonth, c.nDay)) << c.nYear << "-" << c.nMonth << "-" << c.nDay;
    }
    // Every day from 1601 to 2400 (leap days of century years included).
    for (COleDateTime day(1601, 1, 1, 0, 0, 0); day.GetYear() <= 2400; day += COleDateTimeSpan(1, 0, 0, 0))
    {
        // ASSERT ends the test at the first wrong day; EXPECT could report hundreds of thousands
        // of them.
        ASSERT_EQ(day.GetDayOfWeek(), GetDayOfWeek(day.GetYear(), day.GetMonth(), day.GetDay()))
            << day.GetYear() << "-" << day.GetMonth() << "-" << day.GetDay();
    }
}

// The leap rule here is simpler than the one GetDayOfWeek follows, so the two disagree about 29
// February 2100.
TEST(CalendarTest, DaysInMonthWithoutTheCenturyRule)
{
    const int expected[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 1; month <= 12; ++month)
    {
        EXPECT_EQ(expected[month - 1], GetDaysInMonth(2023, month)) << month;
    }
    EXPECT_EQ(29, GetDaysInMonth(2024, 2));
    EXPECT_EQ(29, GetDaysInMonth(2100, 2));  // kept: every fourth year is a leap year
    EXPECT_EQ(29, GetDaysInMonth(2024, 13)); // other months count as February
}

// Weeks are blocks of seven days counted from the first of the month, starting at 0, whatever
// weekday the month begins on. Day 7 is still in week 0, day 8 opens week 1, and days 29 to 31
// form week 4. An invalid date gives 0.
TEST(CalendarTest, WeekOfMonth)
{
    struct Case
    {
        int nDay;
        int nExpected;
    };
    const Case cases[] = {{1, 0}, {7, 0}, {8, 1}, {14, 1}, {15, 2}, {28, 3}, {29, 4}, {31, 4}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nExpected, GetWeekOfMonth(COleDateTime(2024, 3, c.nDay, 12, 0, 0))) << c.nDay;
    }
    EXPECT_EQ(0, GetWeekOfMonth(InvalidDate()));
}

// Going forward subtracts the length of the current month: day 70 of January becomes 70 - 31 = 39
// of February, still too large, and a second call is needed. Going back adds the length of the
// previous month: day 0 of March 2024 becomes 0 + 29 of February. Results stay within 1 January
// 1970 and 31 December 2031, and the return value tells whether anything changed.
TEST(CalendarTest, NormalizeDayOverflowMovesOneMonthAndClampsAtTheYearLimits)
{
    struct Case
    {
        int nYear, nMonth, nDay;
        int nExpectedYear, nExpectedMonth, nExpectedDay;
        bool bChanged;
    };
    const Case cases[] = {
        {2024, 1, 15, 2024, 1, 15, false},  {2024, 2, 29, 2024, 2, 29, false},  {2024, 1, 32, 2024, 2, 1, true},
        {2024, 1, 70, 2024, 2, 39, true},                                       // one month per call
        {2023, 12, 32, 2024, 1, 1, true},   {2031, 12, 40, 2031, 12, 31, true}, // upper clamp
        {2035, 12, 32, 2031, 12, 31, true}, {2031, 11, 31, 2031, 12, 1, true},  {2024, 3, 0, 2024, 2, 29, true},
        {2023, 3, 0, 2023, 2, 28, true},    {2024, 3, -1, 2024, 2, 28, true},   {2024, 1, 0, 2023, 12, 31, true},
        {1970, 1, 0, 1970, 1, 1, true}, // lower clamp
        {1965, 1, -5, 1970, 1, 1, true},    {1970, 2, 0, 1970, 1, 31, true},
    };
    for (const Case& c : cases)
    {
        // The function changes its arguments in place, so it gets copies and the table row stays
        // intact for the messages.
        int nYear = c.nYear;
        int nMonth = c.nMonth;
        int nDay = c.nDay;
        EXPECT_EQ(c.bChanged, NormalizeDayOverflow(nYear, nMonth, nDay)) << c.nYear << "-" << c.nMonth << "-" << c.nDay;
        EXPECT_EQ(c.nExpectedYear, nYear) << c.nYear << "-" << c.nMonth << "-" << c.nDay;
        EXPECT_EQ(c.nExpectedMonth, nMonth) << c.nYear << "-" << c.nMonth << "-" << c.nDay;
        EXPECT_EQ(c.nExpectedDay, nDay) << c.nYear << "-" << c.nMonth << "-" << c.nDay;
    }
}

// Midnight and noon are the special cases: hour 0 is 12 am and hour 12 is 12 pm, while 13 becomes
// 1 pm. ConvertTo12Hour rewrites its argument and returns the pm flag, and ConvertTo24Hour needs
// both values to get back to the start.
TEST(HourTest, TwelveAndTwentyFourHourConversions)
{
    struct Case
    {
        int nHour24;
        int nHour12;
        bool bPm;
        LPCWSTR pszSuffix;
        LPCWSTR pszShortSuffix;
    };
    const Case cases[] = {
        {0, 12, false, L"am", L"a"}, {1, 1, false, L"am", L"a"}, {11, 11, false, L"am", L"a"},
        {12, 12, true, L"pm", L"p"}, {13, 1, true, L"pm", L"p"}, {23, 11, true, L"pm", L"p"},
    };
    for (const Case& c : cases)
    {
        int nHour = c.nHour24;
        EXPECT_EQ(c.bPm, ConvertTo12Hour(nHour)) << c.nHour24;
        EXPECT_EQ(c.nHour12, nHour) << c.nHour24;
        EXPECT_EQ(c.nHour24, ConvertTo24Hour(c.nHour12, c.bPm)) << c.nHour24;
        EXPECT_EQ(c.nHour12, ConvertHourForDisplay(c.nHour24, true)) << c.nHour24;
        EXPECT_EQ(c.nHour24, ConvertHourForDisplay(c.nHour24, false)) << c.nHour24;
        EXPECT_STREQ(c.pszSuffix, GetAmPmSuffix(c.nHour24, false).GetString()) << c.nHour24;
        EXPECT_STREQ(c.pszShortSuffix, GetAmPmSuffix(c.nHour24, true).GetString()) << c.nHour24;
    }
    // Hour 24 counts as midnight, so the suffix is not simply pm from 12 upwards.
    EXPECT_STREQ(L"am", GetAmPmSuffix(24, false).GetString());
}

// The short form drops the minutes only when they are zero and cuts the suffix to one letter:
// 14:00 gives 2p, but 14:05 gives 2:05p. Hours have no leading zero, while minutes that are shown
// have two digits.
TEST(FormatTimeTest, ClockAndShortForms)
{
    struct Case
    {
        int nHour;
        int nMinute;
        bool bShort;
        bool b12Hour;
        LPCWSTR pszExpected;
    };
    const Case cases[] = {
        {14, 5, false, true, L"2:05pm"}, {14, 5, false, false, L"14:05"},   {14, 0, true, true, L"2p"},
        {14, 0, true, false, L"14"},     {14, 0, false, true, L"2:00pm"},   {14, 5, true, true, L"2:05p"},
        {0, 0, false, true, L"12:00am"}, {0, 0, true, true, L"12a"},        {0, 0, false, false, L"0:00"},
        {9, 7, false, false, L"9:07"},   {12, 30, false, true, L"12:30pm"}, {23, 59, true, false, L"23:59"},
    };
    for (const Case& c : cases)
    {
        COleDateTime date(2024, 3, 5, c.nHour, c.nMinute, 0);
        EXPECT_STREQ(c.pszExpected, FormatTime(date, c.bShort, c.b12Hour).GetString())
            << c.nHour << ":" << c.nMinute << " short " << c.bShort << " 12h " << c.b12Hour;
    }
    COleDateTime date(2024, 3, 5, 14, 5, 0);
    // Without the third argument the clock form comes from the user's setting, so the expected
    // text is built from Is12HourClock.
    EXPECT_STREQ(FormatTime(date, false, Is12HourClock()).GetString(), FormatTime(date, false).GetString());
}

// With the locale fixed, English names and the order of month and day can be written out here.
TEST(FormatDateTest, SystemFormsForAPinnedLocale)
{
    COleDateTime date(2024, 3, 5, 14, 5, 0);
    EXPECT_STREQ(L"3/5/2024", FormatDate(date, true, kEnglishUs).GetString());
    EXPECT_STREQ(L"Tuesday, March 5, 2024", FormatDate(date, false, kEnglishUs).GetString());
    EXPECT_STREQ(L"Tuesday", FormatDatePicture(date, L"dddd", kEnglishUs).GetString());
    EXPECT_STREQ(L"Tue", FormatDatePicture(date, L"ddd", kEnglishUs).GetString());
    EXPECT_STREQ(L"24-03-05", FormatDatePicture(date, L"yy-MM-dd", kEnglishUs).GetString());
}

// The true flag must match DATE_SHORTDATE and false must match DATE_LONGDATE; the texts themselves
// vary with the user's settings.
TEST(FormatDateTest, UserLocaleFormsMatchTheSystem)
{
    COleDateTime date(2024, 3, 5, 14, 5, 0);
    SYSTEMTIME st = {};
    ASSERT_TRUE(date.GetAsSystemTime(st));
    wchar_t szShort[200] = {};
    wchar_t szLong[200] = {};
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, szShort, 200), 0);
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &st, nullptr, szLong, 200), 0);
    EXPECT_STREQ(szShort, FormatDate(date, true).GetString());
    EXPECT_STREQ(szLong, FormatDate(date, false).GetString());
}

TEST(FormatDateTest, DatesThatCannotBeConvertedGiveEmptyTexts)
{
    EXPECT_TRUE(FormatDate(InvalidDate(), true).IsEmpty());
    EXPECT_TRUE(FormatDate(InvalidDate(), false).IsEmpty());
    EXPECT_TRUE(FormatDatePicture(InvalidDate(), L"dddd").IsEmpty());
    // The date is valid here; the empty picture alone makes the result empty.
    EXPECT_TRUE(FormatDatePicture(COleDateTime(2024, 3, 5, 0, 0, 0), L"").IsEmpty());
    EXPECT_TRUE(FormatDate(COleDateTime(1500, 3, 5, 0, 0, 0), true).IsEmpty()); // before the system's range
}

TEST(FormatDateTest, WeekdayShortNamesFollowTheUserLocale)
{
    // 7 January 2024 was a Sunday.
    for (int nWeekday = 1; nWeekday <= 7; ++nWeekday)
    {
        // Weekday 1 maps to 7 January, a Sunday, and weekday 7 to 13 January, a Saturday.
        COleDateTime day(2024, 1, 6 + nWeekday, 9, 0, 0);
        EXPECT_STREQ(FormatDatePicture(day, L"ddd").GetString(), GetWeekdayShortName(nWeekday).GetString()) << nWeekday;
        // Without this, two empty texts would pass the comparison above.
        EXPECT_FALSE(GetWeekdayShortName(nWeekday).IsEmpty());
    }
    EXPECT_TRUE(GetWeekdayShortName(0).IsEmpty());
    EXPECT_TRUE(GetWeekdayShortName(8).IsEmpty());
}

TEST(LocaleSettingsTest, DateOrderFollowsTheUserLocale)
{
    wchar_t szOrder[8] = {};
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ILDATE, szOrder, 8), 0);
    // Windows reports the order as one digit: 0 for month first, 1 for day first, 2 for year
    // first. Another character falls back to 1.
    int nExpected = (szOrder[0] >= L'0' && szOrder[0] <= L'2') ? szOrder[0] - L'0' : 1;
    EXPECT_EQ(nExpected, GetLocaleDateOrder());
    // An iTime value of 0 means the 12-hour clock, and a missing entry is read as 0 as well.
    EXPECT_EQ(GetProfileIntW(L"Intl", L"iTime", 0) == 0, Is12HourClock());
}

TEST(BuildDateTest, IsAValidMidnightNotInTheFuture)
{
    COleDateTime date = GetBuildDate();
    ASSERT_EQ(COleDateTime::valid, date.GetStatus());
    EXPECT_EQ(0, date.GetHour());
    EXPECT_EQ(0, date.GetMinute());
    EXPECT_GE(date.GetYear(), 2024);
    EXPECT_LE(date.m_dt, COleDateTime::GetCurrentTime().m_dt);
    EXPECT_EQ(date, GetBuildDate());
}

TEST(BuildDateTest, ScanNarrowTextReadsTheCompilerDateForm)
{
    char szMonth[16] = {};
    int nDay = 0;
    int nYear = 0;
    // The compiler pads a one-digit day with a blank, and %d skips both blanks. The width 15
    // leaves room for the terminator in the 16 characters of szMonth. The result counts the
    // converted fields, so the scan of "Feb x" below stops at x and returns 1.
    EXPECT_EQ(3, ScanNarrowText("Jan  2 2026", "%15s %d %d", szMonth, &nDay, &nYear));
    EXPECT_STREQ("Jan", szMonth);
    EXPECT_EQ(2, nDay);
    EXPECT_EQ(2026, nYear);
    EXPECT_EQ(1, ScanNarrowText("Feb x", "%15s %d %d", szMonth, &nDay, &nYear));
}

// The unit is chosen from the exact byte count before rounding. 1048575 is one byte short of a
// megabyte, so it stays in Kb and rounds up to 1024.00. Gb is the largest unit, which is why 5 *
// 2^40 bytes show as 5120.00Gb, and forcing kilobytes turns 1023 bytes into 1.00Kb.
TEST(FormatFileSizeTest, UnitsAndBoundaries)
{
    struct Case
    {
        ULONGLONG nBytes;
        bool bForceKilobytes;
        LPCWSTR pszExpected;
    };
    const Case cases[] = {
        {0, false, L"0 Bytes"},         {1023, false, L"1023 Bytes"},      {1023, true, L"1.00Kb"},
        {0, true, L"0.00Kb"},           {1024, false, L"1.00Kb"},          {1536, false, L"1.50Kb"},
        {1048575, false, L"1024.00Kb"}, {1048576, false, L"1.00Mb"},       {1073741823, false, L"1024.00Mb"},
        {1073741824, false, L"1.00Gb"}, {5ULL << 40, false, L"5120.00Gb"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.pszExpected, FormatFileSize(c.nBytes, nullptr, c.bForceKilobytes).GetString()) << c.nBytes;
    }
}
