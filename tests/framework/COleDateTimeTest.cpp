/*
 * Pins down how dates and time spans are stored, converted, compared, calculated with, formatted,
 * parsed and archived. A date is a double counting days from 30 December 1899 whose fraction is
 * the time of day, and below zero that fraction still counts forward, so the raw numbers are not
 * in time order. A span is an ordinary signed number of days. Both carry a status beside the
 * number, and much of the code checks that the status decides before the number is looked at.
 * Tables of cases feed shared helpers that compare the parts or the operators one by one.
 */
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/framework/COleDateTime.h"
#include "Shared/framework/COleDateTimeSpan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// One second as a fraction of a day. Cases multiply it by values such as 0.4 and 0.6 to land on
// either side of the rounding point.
constexpr double kOneSecond = 1.0 / 86400.0;
// A fixed locale keeps the expected texts independent of the language the machine is set to.
constexpr LCID kEnglishUs = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

struct Parts
{
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
};

// Asks each getter separately. Callers set a SCOPED_TRACE first, so that a mismatch here can be
// traced to its case.
void ExpectParts(const Parts& expected, const COleDateTime& date)
{
    EXPECT_EQ(expected.year, date.GetYear());
    EXPECT_EQ(expected.month, date.GetMonth());
    EXPECT_EQ(expected.day, date.GetDay());
    EXPECT_EQ(expected.hour, date.GetHour());
    EXPECT_EQ(expected.minute, date.GetMinute());
    EXPECT_EQ(expected.second, date.GetSecond());
}

// Negative parts wrap when narrowed to WORD: an hour of -1 becomes 65535 and a year of -2000
// becomes 63536, so they stay out of range. The day of the week is left at 0.
SYSTEMTIME MakeSystemTime(const Parts& p, WORD milliseconds = 0)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(p.year);
    st.wMonth = static_cast<WORD>(p.month);
    st.wDay = static_cast<WORD>(p.day);
    st.wHour = static_cast<WORD>(p.hour);
    st.wMinute = static_cast<WORD>(p.minute);
    st.wSecond = static_cast<WORD>(p.second);
    st.wMilliseconds = milliseconds;
    return st;
}
} // namespace

TEST(COleDateTimeConvert, PartsToDateAndBack)
{
    struct Case
    {
        Parts parts;
        double date;
    };
    // For -1.25 the whole part -1 selects 29 December and the size of the fraction, 0.25, gives
    // 06:00; it does not mean a quarter of a day before the 29th. The years 100 and 9999 are the
    // two ends of the range.
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0},
        {{1899, 12, 31, 0, 0, 0}, 1.0},
        {{1900, 1, 1, 0, 0, 0}, 2.0},
        {{1900, 3, 1, 0, 0, 0}, 61.0}, // 1900 has no 29 February
        {{1970, 1, 1, 0, 0, 0}, 25569.0},
        {{2000, 1, 1, 12, 0, 0}, 36526.5},
        {{2000, 2, 29, 18, 0, 0}, 36585.75},
        {{1899, 12, 30, 6, 0, 0}, 0.25},
        {{1899, 12, 29, 6, 0, 0}, -1.25}, // the fraction counts forward below zero
        {{1899, 12, 29, 18, 0, 0}, -1.75},
        {{1800, 1, 1, 0, 0, 0}, -36522.0},
        {{100, 1, 1, 0, 0, 0}, -657434.0},
        {{100, 1, 1, 12, 0, 0}, -657434.5},
        {{9999, 12, 31, 23, 59, 59}, 2958465.0 + 86399.0 / 86400.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.date);
        const Parts& p = c.parts;
        const COleDateTime built(p.year, p.month, p.day, p.hour, p.minute, p.second);
        ASSERT_EQ(COleDateTime::valid, built.GetStatus());
        EXPECT_DOUBLE_EQ(c.date, built.m_dt);
        // Converts back from the number in the table, not from the object just built, so that two
        // errors cancelling each other out would not pass.
        ExpectParts(p, COleDateTime(c.date));
    }
}

TEST(COleDateTimeConvert, OutOfRangePartsGiveInvalidStatus)
{
    // Each entry breaks one rule. 1900 is divisible by 100 but not by 400 and so has no leap day,
    // while the years 99 and 10000 lie just outside the range.
    const Parts cases[] = {
        {2023, 2, 29, 0, 0, 0}, {2024, 2, 30, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2000, 4, 31, 0, 0, 0},
        {99, 12, 31, 0, 0, 0},  {10000, 1, 1, 0, 0, 0}, {2000, 0, 1, 0, 0, 0},  {2000, 13, 1, 0, 0, 0},
        {2000, 1, 0, 0, 0, 0},  {2000, 1, 1, 24, 0, 0}, {2000, 1, 1, 0, 60, 0}, {2000, 1, 1, 0, 0, 60},
        {2000, 1, 1, -1, 0, 0}, {-2000, 1, 1, 0, 0, 0},
    };
    for (const Parts& p : cases)
    {
        SCOPED_TRACE(testing::Message() << p.year << "-" << p.month << "-" << p.day << " " << p.hour << ":"
                                        << p.minute << ":" << p.second);
        COleDateTime date(p.year, p.month, p.day, p.hour, p.minute, p.second);
        EXPECT_EQ(COleDateTime::invalid, date.GetStatus());
        EXPECT_EQ(COleDateTime::invalid, COleDateTime(MakeSystemTime(p)).GetStatus());
        // Puts the object back to valid, so the next line shows that SetDateTime itself sets the
        // invalid status instead of finding it there already.
        EXPECT_EQ(COleDateTime::valid, date.SetDate(2024, 2, 29));
        EXPECT_EQ(COleDateTime::invalid, date.SetDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second));
    }
    COleDateTime date;
    EXPECT_EQ(COleDateTime::valid, date.SetTime(23, 59, 59));
    // A time set without a date lands on day zero, so 23:59:59 is just the fraction 86399/86400.
    EXPECT_DOUBLE_EQ(86399.0 / 86400.0, date.m_dt);
    EXPECT_EQ(COleDateTime::invalid, date.SetTime(12, 60, 0));
}

TEST(COleDateTimeConvert, GettersReportErrorWithoutAConvertibleValue)
{
    COleDateTime invalidDate(2023, 2, 29, 0, 0, 0);
    // A good number under a null status: the getters must refuse because of the status alone.
    COleDateTime nullDate(36526.0);
    nullDate.SetStatus(COleDateTime::null);
    // One day past 31 December 9999, which is 2958465. The next value is one day before 1 January
    // 100, which is -657434.
    COleDateTime beyondRange(2958466.0);
    COleDateTime beforeRange(-657435.0);
    for (const COleDateTime* date : {&invalidDate, &nullDate, &beyondRange, &beforeRange})
    {
        EXPECT_EQ(AFX_OLE_DATETIME_ERROR, date->GetYear());
        EXPECT_EQ(AFX_OLE_DATETIME_ERROR, date->GetMonth());
        EXPECT_EQ(AFX_OLE_DATETIME_ERROR, date->GetDay());
        EXPECT_EQ(AFX_OLE_DATETIME_ERROR, date->GetHour());
        EXPECT_EQ(AFX_OLE_DATETIME_ERROR, date->GetMinute());
        EXPECT_EQ(AFX_OLE_DATETIME_ERROR, date->GetSecond());
        EXPECT_EQ(AFX_OLE_DATETIME_ERROR, date->GetDayOfWeek());
        EXPECT_EQ(AFX_OLE_DATETIME_ERROR, date->GetDayOfYear());
        SYSTEMTIME st{};
        EXPECT_FALSE(date->GetAsSystemTime(st));
    }
}

TEST(COleDateTimeConvert, RoundsToTheNearestSecond)
{
    struct Case
    {
        double date;
        Parts parts;
    };
    // The last case is -1 minus 86399.8/86400, close to -2. Day -1 at 86399.8 s rounds to 86400 s,
    // which carries forward into day 0, 30 December; rounding the raw number towards -2 would give
    // 28 December instead.
    const Case cases[] = {
        {0.5 + 0.4 * kOneSecond, {1899, 12, 30, 12, 0, 0}},
        {0.5 + 0.6 * kOneSecond, {1899, 12, 30, 12, 0, 1}},
        {0.5 - 0.4 * kOneSecond, {1899, 12, 30, 12, 0, 0}},
        {36526.0 - 0.2 * kOneSecond, {2000, 1, 1, 0, 0, 0}}, // rolls into the next day
        {36526.0 + 59.7 * kOneSecond, {2000, 1, 1, 0, 1, 0}},
        {-1.0 - 0.3 * kOneSecond, {1899, 12, 29, 0, 0, 0}},
        {-1.0 - (1.0 - 0.2 * kOneSecond), {1899, 12, 30, 0, 0, 0}}, // 29 Dec 23:59:59.8
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.date);
        ExpectParts(c.parts, COleDateTime(c.date));
    }
}

TEST(COleDateTimeConvert, AgreesWithTheSystemVariantTimeFunctions)
{
    // Both ends of the range, the days around zero, the end of February 1900 (60 is the 28th, 61
    // is 1 March) and the leap day 29 February 2024 (45351).
    const long long days[] = {-657434, -500000, -36522, -365, -2, -1, 0, 1, 59, 60, 61, 36526, 45351, 2958465};
    // Offsets stay below half a second, so the nearest second is never in doubt between the two
    // implementations.
    const double offsets[] = {0.0, 0.3, -0.3, 0.45};
    for (long long day : days)
    {
        // 997 shares no factor with 60, so the seconds and minutes keep changing from step to
        // step. The last value is 86 * 997 = 85742, too early for an offset to roll over midnight.
        for (int second = 0; second < 86400; second += 997)
        {
            for (double offset : offsets)
            {
                const double fraction = (second + offset) / 86400.0;
                // Second 0 with offset -0.3 would fall before the day's midnight, where adding or
                // subtracting a fraction no longer describes this day.
                if (fraction < 0.0)
                {
                    continue;
                }
                // Below zero the time of day makes the number smaller: day -2 at 06:00 is -2.25.
                // Day 0 belongs to the adding branch.
                const double date = day >= 0 ? day + fraction : day - fraction;
                SCOPED_TRACE(testing::Message() << day << " + " << second << " s + " << offset);
                SYSTEMTIME expected{};
                ASSERT_TRUE(VariantTimeToSystemTime(date, &expected));
                SYSTEMTIME actual{};
                ASSERT_TRUE(COleDateTime(date).GetAsSystemTime(actual));
                EXPECT_EQ(expected.wYear, actual.wYear);
                EXPECT_EQ(expected.wMonth, actual.wMonth);
                EXPECT_EQ(expected.wDay, actual.wDay);
                EXPECT_EQ(expected.wDayOfWeek, actual.wDayOfWeek);
                EXPECT_EQ(expected.wHour, actual.wHour);
                EXPECT_EQ(expected.wMinute, actual.wMinute);
                EXPECT_EQ(expected.wSecond, actual.wSecond);
                EXPECT_EQ(0, actual.wMilliseconds);

                double systemDate = 0.0;
                ASSERT_TRUE(SystemTimeToVariantTime(&expected, &systemDate));
                // The way back starts from the parts already rounded to a second, so the two
                // numbers should agree; 1e-9 of a day is less than 0.1 ms.
                EXPECT_NEAR(systemDate, COleDateTime(expected).m_dt, 1e-9);
            }
        }
    }
}

TEST(COleDateTimeConvert, DayOfWeekAndDayOfYear)
{
    struct Case
    {
        int year;
        int month;
        int day;
        int dayOfWeek;
        int dayOfYear;
    };
    // Days of the week run from 1 for Sunday to 7 for Saturday, so Monday 1 January 2024 gives 2.
    // Days of the year start at 1: 1 March is 31 + 29 + 1 = 61 in 2000 but 60 in 1900.
    const Case cases[] = {
        {2024, 1, 1, 2, 1},      {2024, 2, 1, 5, 32},   {2000, 2, 29, 3, 60},   {2000, 3, 1, 4, 61},
        {1900, 3, 1, 5, 60},     {2023, 12, 31, 1, 365}, {2024, 12, 31, 3, 366}, {1899, 12, 30, 7, 364},
        {1899, 12, 29, 6, 363}, {1800, 1, 1, 4, 1},    {100, 1, 1, 6, 1},      {9999, 12, 31, 6, 365},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        // 13:00 puts more than half a day into the fraction. 29 December 1899 becomes about -1.54,
        // which must still count as day -1 and not be rounded to -2.
        const COleDateTime date(c.year, c.month, c.day, 13, 0, 0);
        EXPECT_EQ(c.dayOfWeek, date.GetDayOfWeek());
        EXPECT_EQ(c.dayOfYear, date.GetDayOfYear());
    }
}

TEST(COleDateTimeConvert, SystemTimeRoundTripIgnoresMilliseconds)
{
    const Parts parts = {2024, 3, 5, 14, 7, 9};
    // With 999 ms the time is nearly 14:07:10, yet second 9 is expected: milliseconds are dropped,
    // not rounded.
    const COleDateTime date(MakeSystemTime(parts, 999));
    ASSERT_EQ(COleDateTime::valid, date.GetStatus());
    EXPECT_EQ(COleDateTime(2024, 3, 5, 14, 7, 9), date);

    SYSTEMTIME back{};
    ASSERT_TRUE(date.GetAsSystemTime(back));
    EXPECT_EQ(2024, back.wYear);
    EXPECT_EQ(3, back.wMonth);
    EXPECT_EQ(5, back.wDay);
    // SYSTEMTIME counts weekdays from 0 for Sunday, so Tuesday is 2 here where GetDayOfWeek would
    // give 3.
    EXPECT_EQ(2, back.wDayOfWeek);
    EXPECT_EQ(14, back.wHour);
    EXPECT_EQ(7, back.wMinute);
    EXPECT_EQ(9, back.wSecond);
    EXPECT_EQ(0, back.wMilliseconds);

    UDATE ud{};
    ASSERT_TRUE(date.GetAsUDATE(ud));
    // 31 + 29 + 5, with the leap day of 2024 included.
    EXPECT_EQ(65, ud.wDayOfYear);
}

TEST(COleDateTimeConvert, FileTimeAndTimeTAreUtcShownInLocalTime)
{
    const SYSTEMTIME local = MakeSystemTime({2023, 11, 14, 9, 30, 15});
    FILETIME localFileTime{};
    FILETIME utc{};
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localFileTime));
    // Deriving the UTC value from the local one with the system's own call avoids writing a time
    // zone offset into the test.
    ASSERT_TRUE(LocalFileTimeToFileTime(&localFileTime, &utc));
    EXPECT_EQ(COleDateTime(local), COleDateTime(utc));

    // 1700000000 s after 1970; file times count 100 ns units from 1601.
    const __time64_t seconds = 1700000000;
    // 11644473600 s lie between the starts of 1601 and 1970. They are added before scaling to 100
    // ns units, and the 64-bit result is then split into its low and high halves.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(seconds) + 11644473600ULL) * 10000000ULL;
    const FILETIME sameMoment = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const COleDateTime fromTimeT(seconds);
    ASSERT_EQ(COleDateTime::valid, fromTimeT.GetStatus());
    EXPECT_EQ(COleDateTime(sameMoment), fromTimeT);
    // The value is below 2147483648, so the 32-bit type holds it unchanged.
    EXPECT_EQ(fromTimeT, COleDateTime(static_cast<__time32_t>(seconds)));
}

TEST(COleDateTimeConvert, DosDateAndTime)
{
    // 2024-01-01, 14:07:10 (seconds are stored halved).
    const WORD dosDate = (44 << 9) | (1 << 5) | 1;
    // Hour, minute and halved second are packed from the top down, so a stored 5 means 10 s. The
    // date is packed in the same way with its year counted from 1980: 44 gives 2024.
    const WORD dosTime = (14 << 11) | (7 << 5) | 5;
    EXPECT_EQ(COleDateTime(2024, 1, 1, 14, 7, 10), COleDateTime(dosDate, dosTime));
    EXPECT_EQ(COleDateTime::invalid, COleDateTime(WORD(0), WORD(0)).GetStatus()); // month 0
}

TEST(COleDateTimeConvert, CurrentTimeIsValidToTheWholeSecond)
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    ASSERT_EQ(COleDateTime::valid, now.GetStatus());
    EXPECT_GE(now.GetYear(), 2024);
    // The parts carry nothing finer than a second, so the rebuilt date can equal the original only
    // if that holds no remainder.
    const COleDateTime rebuilt(now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(),
                               now.GetSecond());
    EXPECT_EQ(rebuilt, now);
}

TEST(COleDateTimeCompare, NegativeDatesAreOrderedByTimeOfDay)
{
    const COleDateTime morning(-1.25);  // 29 Dec 1899 06:00
    const COleDateTime evening(-1.75);  // 29 Dec 1899 18:00
    const COleDateTime dayBefore(-2.9); // 28 Dec 1899 21:36
    const COleDateTime dayZero(0.25);
    // Comparing the raw numbers would put -1.75 before -1.25. In linear time they are -1 + 0.75 =
    // -0.25 and -1 + 0.25 = -0.75, so the evening comes later.
    EXPECT_TRUE(morning < evening);
    EXPECT_TRUE(evening > morning);
    // -2.9 is -2 + 0.9 = -1.1 in linear time, which lies before the morning's -0.75.
    EXPECT_TRUE(dayBefore < morning);
    EXPECT_TRUE(evening < dayZero);
    EXPECT_TRUE(morning <= morning);
    EXPECT_TRUE(morning >= morning);
    EXPECT_FALSE(evening <= morning);
    EXPECT_TRUE(morning != evening);
}

namespace
{
// One pair and the expected answer of each operator. The flags are separate because the usual
// rules do not link them here: with different statuses neither < nor >= holds.
template <typename T> struct Comparison
{
    T a;
    T b;
    bool eq, lt, gt, le, ge;
};

// Writes the status after construction, so number and status can disagree, as in an invalid date
// holding 36526. The decltype cast lets one helper serve both classes.
template <typename T> T WithStatus(double value, int status)
{
    T result(value);
    result.m_status = static_cast<decltype(result.m_status)>(status);
    return result;
}

// All six operators on each pair, both ways round.
template <typename T> void ExpectComparisons(const std::vector<Comparison<T>>& cases)
{
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Comparison<T>& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.eq, c.a == c.b);
        EXPECT_EQ(c.eq, c.b == c.a);
        EXPECT_EQ(!c.eq, c.a != c.b);
        EXPECT_EQ(c.lt, c.a < c.b);
        EXPECT_EQ(c.lt, c.b > c.a);
        EXPECT_EQ(c.gt, c.a > c.b);
        EXPECT_EQ(c.gt, c.b < c.a);
        EXPECT_EQ(c.le, c.a <= c.b);
        EXPECT_EQ(c.le, c.b >= c.a);
        EXPECT_EQ(c.ge, c.a >= c.b);
        EXPECT_EQ(c.ge, c.b <= c.a);
    }
}
} // namespace

// Status first: values of one status that is not valid are equal whatever
// their numbers; different statuses are unequal and unordered.
TEST(COleDateTimeCompare, StatusDecides)
{
    using D = COleDateTime;
    // Shares its number with invalidA, so any difference found between those two can come only
    // from the status.
    const D valid = WithStatus<D>(36526.0, D::valid);
    const D later = WithStatus<D>(36527.0, D::valid);
    const D invalidA = WithStatus<D>(36526.0, D::invalid);
    const D invalidB = WithStatus<D>(-1.0, D::invalid);
    const D nullA = WithStatus<D>(1.0, D::null);
    const D nullB = WithStatus<D>(2.0, D::null);
    const D errorA = WithStatus<D>(3.0, D::error);
    // The flags stand in the order eq, lt, gt, le, ge. For invalidA and invalidB, 36526 against -1
    // still counts as equal; for valid and invalidA, equal numbers still make all five false.
    ExpectComparisons<D>({
        {valid, valid, true, false, false, true, true},
        {valid, later, false, true, false, true, false},
        {invalidA, invalidA, true, false, false, true, true},
        {invalidA, invalidB, true, false, false, true, true},
        {nullA, nullB, true, false, false, true, true},
        {errorA, errorA, true, false, false, true, true},
        {valid, invalidA, false, false, false, false, false},
        {valid, nullA, false, false, false, false, false},
        {invalidA, nullA, false, false, false, false, false},
        {errorA, invalidA, false, false, false, false, false},
    });
}

TEST(COleDateTimeSpanCompare, StatusDecides)
{
    using S = COleDateTimeSpan;
    const S valid = WithStatus<S>(1.5, S::valid);
    const S longer = WithStatus<S>(2.0, S::valid);
    // The same number as the valid span, as in the date test, so the mixed pair differs in status
    // alone.
    const S invalidA = WithStatus<S>(1.5, S::invalid);
    const S invalidB = WithStatus<S>(-7.0, S::invalid);
    const S nullA = WithStatus<S>(0.0, S::null);
    ExpectComparisons<S>({
        {valid, longer, false, true, false, true, false},
        {invalidA, invalidB, true, false, false, true, true},
        {nullA, nullA, true, false, false, true, true},
        {valid, invalidA, false, false, false, false, false},
        {invalidA, nullA, false, false, false, false, false},
    });
}

TEST(COleDateTimeArithmetic, AddsAndSubtractsSpans)
{
    COleDateTime date(2000, 1, 1, 0, 0, 0);
    EXPECT_EQ(COleDateTime(2000, 1, 2, 0, 0, 0), date + COleDateTimeSpan(1, 0, 0, 0));
    EXPECT_EQ(COleDateTime(1999, 12, 31, 18, 0, 0), date - COleDateTimeSpan(0, 6, 0, 0));

    // Across zero the result keeps the forward-counting fraction.
    const COleDateTime crossed = COleDateTime(0.25) - COleDateTimeSpan(0, 12, 0, 0);
    // In linear time 0.25 - 0.5 is -0.25, which is day -1 plus 0.75 and so is stored as -1.75, 29
    // December 18:00. Subtracting the raw numbers would give -0.25, which reads as 30 December
    // 06:00.
    EXPECT_DOUBLE_EQ(-1.75, crossed.m_dt);
    EXPECT_DOUBLE_EQ(0.25, (crossed + COleDateTimeSpan(0.5)).m_dt);

    // The operators + and - above left date itself at 1 January, so 31 days lead to 1 February.
    date += COleDateTimeSpan(31, 0, 0, 0);
    EXPECT_EQ(COleDateTime(2000, 2, 1, 0, 0, 0), date);
    date -= COleDateTimeSpan(0, 0, 0, 1);
    EXPECT_EQ(COleDateTime(2000, 1, 31, 23, 59, 59), date);
}

TEST(COleDateTimeArithmetic, DifferenceIsALinearSpan)
{
    const COleDateTimeSpan span = COleDateTime(2000, 1, 1, 0, 0, 0) - COleDateTime(1899, 12, 29, 18, 0, 0);
    ASSERT_EQ(COleDateTimeSpan::valid, span.GetStatus());
    // 29 December 18:00 is stored as -1.75 but is -0.25 in linear time, and 36526 + 0.25 =
    // 36526.25. The raw numbers would give 36527.75.
    EXPECT_DOUBLE_EQ(36526.25, span.m_span);
    // Morning minus evening of one day must be negative: -0.75 - (-0.25) = -0.5.
    EXPECT_DOUBLE_EQ(-0.5, (COleDateTime(-1.25) - COleDateTime(-1.75)).m_span);
}

TEST(COleDateTimeArithmetic, StatusPropagation)
{
    const COleDateTime last(9999, 12, 31, 0, 0, 0);
    EXPECT_EQ(COleDateTime::invalid, (last + COleDateTimeSpan(1, 0, 0, 0)).GetStatus());
    // Half a day before the first date must fail. The raw result -657434.5 would pass for noon of
    // 1 January 100, so the range has to be checked on the converted date.
    EXPECT_EQ(COleDateTime::invalid, (COleDateTime(100, 1, 1, 0, 0, 0) - COleDateTimeSpan(0.5)).GetStatus());

    COleDateTime nullDate;
    nullDate.SetStatus(COleDateTime::null);
    COleDateTime invalidDate;
    invalidDate.SetStatus(COleDateTime::invalid);
    COleDateTimeSpan nullSpan;
    nullSpan.SetStatus(COleDateTimeSpan::null);

    // Null on either side wins over invalid, and invalid wins over valid. Differences of two dates
    // follow the same order.
    EXPECT_EQ(COleDateTime::null, (nullDate + COleDateTimeSpan(1.0)).GetStatus());
    EXPECT_EQ(COleDateTime::null, (invalidDate + nullSpan).GetStatus());
    EXPECT_EQ(COleDateTime::invalid, (invalidDate - COleDateTimeSpan(1.0)).GetStatus());
    EXPECT_EQ(COleDateTimeSpan::null, (last - nullDate).GetStatus());
    EXPECT_EQ(COleDateTimeSpan::invalid, (last - invalidDate).GetStatus());
}

TEST(COleDateTimeFormat, TimeFormatCodes)
{
    struct Case
    {
        Parts parts;
        const wchar_t* pattern;
        const wchar_t* expected;
    };
    // 14:07 becomes 02:07 PM and five past midnight becomes 12:05 AM. %j is padded to three digits
    // (065), the # in %#d drops the leading zero, and an empty pattern gives an empty text.
    const Case cases[] = {
        {{2024, 3, 5, 14, 7, 9}, L"%m\\%d\\%Y - %I:%M:%S %p", L"03\\05\\2024 - 02:07:09 PM"},
        {{2024, 3, 5, 0, 5, 0}, L"%m\\%d\\%Y - %I:%M:%S %p", L"03\\05\\2024 - 12:05:00 AM"},
        {{2024, 3, 5, 14, 7, 9}, L"[%H:%M:%S] ", L"[14:07:09] "},
        {{2024, 3, 5, 14, 7, 9}, L"%y %j %a %A %b %B %#d %%", L"24 065 Tue Tuesday Mar March 5 %"},
        {{2024, 12, 31, 23, 59, 59}, L"%Y-%m-%d %j %w", L"2024-12-31 366 2"},
        {{2024, 3, 5, 14, 7, 9}, L"", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        const Parts& p = c.parts;
        EXPECT_STREQ(c.expected, COleDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second).Format(c.pattern));
    }
}

TEST(COleDateTimeFormat, StatusTexts)
{
    // The number stays a usable date throughout the status changes, so the texts below must come
    // from the status.
    COleDateTime date(36526.5);
    date.SetStatus(COleDateTime::null);
    EXPECT_STREQ(L"", date.Format(L"%Y"));
    EXPECT_STREQ(L"", date.Format());
    date.SetStatus(COleDateTime::invalid);
    EXPECT_STREQ(L"Invalid DateTime", date.Format(L"%Y"));
    EXPECT_STREQ(L"Invalid DateTime", date.Format());
    // No status is set by hand here: the number is far past the year 9999, and that alone gives
    // the invalid text.
    EXPECT_STREQ(L"Invalid DateTime", COleDateTime(1e7).Format(L"%Y"));
}

TEST(COleDateTimeFormat, LocaleForm)
{
    const COleDateTime date(2000, 1, 2, 15, 4, 5);
    EXPECT_STREQ(L"1/2/2000 3:04:05 PM", date.Format(0, kEnglishUs));
    // The flags leave out one half of the text, together with the space between date and time.
    EXPECT_STREQ(L"1/2/2000", date.Format(VAR_DATEVALUEONLY, kEnglishUs));
    EXPECT_STREQ(L"3:04:05 PM", date.Format(VAR_TIMEVALUEONLY, kEnglishUs));
}

TEST(COleDateTimeParse, ReadsLocaleTextsAndMarksFailures)
{
    COleDateTime date;
    ASSERT_TRUE(date.ParseDateTime(L"12/25/2023 08:30:15", 0, kEnglishUs));
    EXPECT_EQ(COleDateTime::valid, date.GetStatus());
    EXPECT_EQ(COleDateTime(2023, 12, 25, 8, 30, 15), date);

    ASSERT_TRUE(date.ParseDateTime(L"12/25/2023", VAR_DATEVALUEONLY, kEnglishUs));
    // Midnight is expected, so nothing of the 08:30:15 from the parse before may remain.
    EXPECT_EQ(COleDateTime(2023, 12, 25, 0, 0, 0), date);

    EXPECT_FALSE(date.ParseDateTime(L"not a date", 0, kEnglishUs));
    EXPECT_EQ(COleDateTime::invalid, date.GetStatus());
    // A failed parse also resets the number; 25 December from the previous call must not linger
    // under the invalid status.
    EXPECT_DOUBLE_EQ(0.0, date.m_dt);

    // A null text is reported like an unreadable one, by FALSE and the invalid status.
    EXPECT_FALSE(date.ParseDateTime(nullptr, 0, kEnglishUs));
    EXPECT_EQ(COleDateTime::invalid, date.GetStatus());
}

TEST(COleDateTimeSpanParts, WholeUnitsRoundToTheSecond)
{
    struct Case
    {
        double span;
        LONG days;
        LONG hours;
        LONG minutes;
        LONG seconds;
        double totalHours;
        double totalMinutes;
        double totalSeconds;
    };
    // The first span is 1 day 12:30:15. Totals are whole units cut towards zero: 36 h, 36 * 60 +
    // 30 = 2190 min and 2190 * 60 + 15 = 131415 s. Rounding to the second comes first, so 59.6 s
    // turns into 1 minute and 0 seconds.
    const Case cases[] = {
        {1.5 + 30.0 / 1440 + 15 * kOneSecond, 1, 12, 30, 15, 36.0, 2190.0, 131415.0},
        {-(1.5 + 30.0 / 1440 + 15 * kOneSecond), -1, -12, -30, -15, -36.0, -2190.0, -131415.0},
        {59.6 * kOneSecond, 0, 0, 1, 0, 0.0, 1.0, 60.0},
        {1.0 - 0.2 * kOneSecond, 1, 0, 0, 0, 24.0, 1440.0, 86400.0},
        {0.2 * kOneSecond, 0, 0, 0, 0, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.span);
        const COleDateTimeSpan span(c.span);
        EXPECT_EQ(c.days, span.GetDays());
        EXPECT_EQ(c.hours, span.GetHours());
        EXPECT_EQ(c.minutes, span.GetMinutes());
        EXPECT_EQ(c.seconds, span.GetSeconds());
        // The total in days needs no column of its own: there is no larger unit, so it equals the
        // days part.
        EXPECT_DOUBLE_EQ(c.days, span.GetTotalDays());
        EXPECT_DOUBLE_EQ(c.totalHours, span.GetTotalHours());
        EXPECT_DOUBLE_EQ(c.totalMinutes, span.GetTotalMinutes());
        EXPECT_DOUBLE_EQ(c.totalSeconds, span.GetTotalSeconds());
    }
    EXPECT_DOUBLE_EQ(1.5 + 30.0 / 1440 + 15 * kOneSecond, COleDateTimeSpan(1, 12, 30, 15).m_span);
    // Spans are linear below zero, so -18 hours is simply -0.75; the forward-counting fraction
    // belongs to dates only.
    EXPECT_DOUBLE_EQ(-0.75, COleDateTimeSpan(0, -18, 0, 0).m_span);
}

TEST(COleDateTimeSpanParts, RangeAndStatus)
{
    // The limit of 3615897 days is inclusive in both directions; half a day more is already
    // invalid.
    EXPECT_EQ(COleDateTimeSpan::valid, COleDateTimeSpan(3615897.0).GetStatus());
    EXPECT_EQ(COleDateTimeSpan::valid, COleDateTimeSpan(-3615897.0).GetStatus());
    EXPECT_EQ(COleDateTimeSpan::invalid, COleDateTimeSpan(3615897.5).GetStatus());
    EXPECT_EQ(COleDateTimeSpan::invalid, COleDateTimeSpan(-3615898, 0, 0, 0).GetStatus());

    COleDateTimeSpan span(3615897.0);
    span += COleDateTimeSpan(1.0);
    // Addition checks the range of its result, even though both operands were valid.
    EXPECT_EQ(COleDateTimeSpan::invalid, span.GetStatus());
    // Assigning a plain number sets the status anew, so an invalid span can be used again.
    span = 2.0;
    EXPECT_EQ(COleDateTimeSpan::valid, span.GetStatus());
}

TEST(COleDateTimeSpanArithmetic, SumsDifferencesAndComparisons)
{
    const COleDateTimeSpan a(1, 12, 0, 0);
    const COleDateTimeSpan b(0, 6, 0, 0);
    EXPECT_DOUBLE_EQ(1.75, (a + b).m_span);
    EXPECT_DOUBLE_EQ(1.25, (a - b).m_span);
    EXPECT_DOUBLE_EQ(-1.5, (-a).m_span);
    COleDateTimeSpan c = a;
    c -= b;
    c += COleDateTimeSpan(0.5);
    // 1.5 - 0.25 + 0.5 = 1.75; a itself is unchanged by the work on its copy.
    EXPECT_EQ(COleDateTimeSpan(1.75), c);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(a > b);
    EXPECT_TRUE(a >= a);
    EXPECT_TRUE(-a < b);

    COleDateTimeSpan nullSpan;
    nullSpan.SetStatus(COleDateTimeSpan::null);
    COleDateTimeSpan invalidSpan;
    invalidSpan.SetStatus(COleDateTimeSpan::invalid);
    EXPECT_EQ(COleDateTimeSpan::null, (a + nullSpan).GetStatus());
    // Null outranks invalid for spans too, whichever side it stands on.
    EXPECT_EQ(COleDateTimeSpan::null, (invalidSpan - nullSpan).GetStatus());
    EXPECT_EQ(COleDateTimeSpan::invalid, (invalidSpan + a).GetStatus());
    // Negating keeps the status, so an invalid span cannot turn valid that way.
    EXPECT_EQ(COleDateTimeSpan::invalid, (-invalidSpan).GetStatus());
    EXPECT_TRUE(nullSpan == nullSpan);
    EXPECT_TRUE(invalidSpan == invalidSpan);
    EXPECT_FALSE(invalidSpan < a);
    EXPECT_FALSE(a <= invalidSpan);
}

TEST(COleDateTimeSpanFormat, Codes)
{
    struct Case
    {
        COleDateTimeSpan span;
        const wchar_t* pattern;
        const wchar_t* expected;
    };
    // %D is the plain day count, while %H, %M and %S hold the two-digit rest below a day, so 400
    // days give 400-00. An unknown code such as %X is copied as it stands.
    const Case cases[] = {
        {COleDateTimeSpan(1, 12, 30, 5), L"%D days %H:%M:%S %%", L"1 days 12:30:05 %"},
        {COleDateTimeSpan(400, 0, 0, 0), L"%D-%H", L"400-00"},
        {COleDateTimeSpan(0, 0, 0, 59), L"[%S] %X", L"[59] %X"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        EXPECT_STREQ(c.expected, c.span.Format(c.pattern));
    }
    COleDateTimeSpan span(1.0);
    span.SetStatus(COleDateTimeSpan::null);
    EXPECT_STREQ(L"", span.Format(L"%D"));
    span.SetStatus(COleDateTimeSpan::invalid);
    EXPECT_STREQ(L"Invalid DateTimeSpan", span.Format(L"%D"));
}

TEST(COleDateTimeArchive, StatusThenDouble)
{
    // A real number under an invalid status, to show later that the archive keeps both.
    COleDateTime invalidDate(-1.25);
    invalidDate.SetStatus(COleDateTime::invalid);
    COleDateTimeSpan nullSpan(2.5);
    nullSpan.SetStatus(COleDateTimeSpan::null);

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << COleDateTime(36526.5) << invalidDate << nullSpan;
        // Close writes the archive's buffer out to the file. Without it the length and bytes
        // examined below could be incomplete.
        ar.Close();
    }
    // Three records of 12 bytes, a 4-byte status and an 8-byte double, with no padding between
    // them.
    ASSERT_EQ(36u, file.GetLength());
    const BYTE* bytes = file.GetBuffer();
    const LONG statuses[] = {COleDateTime::valid, COleDateTime::invalid, COleDateTimeSpan::null};
    const double values[] = {36526.5, -1.25, 2.5};
    for (int i = 0; i < 3; ++i)
    {
        LONG status = -7;
        double value = 0.0;
        // Copied with memcpy because the doubles start at offsets 4, 16 and 28, which are not all
        // multiples of 8.
        std::memcpy(&status, bytes + 12 * i, sizeof status);
        std::memcpy(&value, bytes + 12 * i + 4, sizeof value);
        EXPECT_EQ(statuses[i], status);
        EXPECT_EQ(values[i], value);
    }

    // Storing left the file position at the end, and loading must start from the first record.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    COleDateTime first;
    COleDateTime second;
    COleDateTimeSpan third;
    ar >> first >> second >> third;
    EXPECT_EQ(COleDateTime(36526.5), first);
    EXPECT_EQ(COleDateTime::invalid, second.GetStatus());
    // The number survives although the status says it is not to be used, so storing and loading
    // lose nothing.
    EXPECT_EQ(-1.25, second.m_dt);
    EXPECT_EQ(COleDateTimeSpan::null, third.GetStatus());
    EXPECT_EQ(2.5, third.m_span);
}
