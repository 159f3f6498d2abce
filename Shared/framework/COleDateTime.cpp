/*
 * Keeps a local date and time as one OLE day number with a status, and converts it to and from
 * calendar fields, C runtime times, file times, text and archives. Field input passes through
 * EncodeDate and field output through DecodeDate, both built on a pair of calendar functions that
 * are inverses of each other. Ordering and arithmetic first turn the stored value into a linear
 * day count, because the stored form runs unevenly below zero. m_status travels with the value:
 * getters, formatting and operators look at it before they use m_dt.
 */
#include "Shared/framework/COleDateTime.h"

#include "Shared/framework/CArchive.h"

#include <cmath>
#include <cwchar>

namespace
{
constexpr long long kSecondsPerDay = 24LL * 60 * 60;
// Day numbers (days since 30 December 1899) of 1 January 100 and of 1 January 10000.
constexpr long long kFirstDay = -657434;
constexpr long long kEndDay = 2958466;
// These years bound the same range as kFirstDay and kEndDay, so the two pairs have to change
// together. kMaxYear is inclusive, while kEndDay is the first day past the range.
constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool IsLeapYear(long long year) noexcept
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month indexes the table as month - 1, so the caller must have checked it for 1..12 first.
int DaysInMonth(long long year, int month) noexcept
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Proleptic Gregorian calendar in 400-year eras, counted from 1 March of year 0
// so that the leap day ends each year; result is days since 30 December 1899.
long long DayNumberFromCivil(long long year, int month, int day) noexcept
{
    // January and February count as the last months of the year before, which puts 29 February at
    // the very end of a counted year.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first to make the era round
    // down: year -1 falls in era -1, not 0.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    // Months are numbered from March = 0, and (153 * m + 2) / 5 gives the days before month m.
    // January is m = 10, which gives 306 days.
    const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1 January 1970 the year becomes 1969, so era is 4, yearOfEra 369 and dayOfYear 306.
    // dayOfEra is then 135080, and 4 * 146097 + 135080 - 719468 = 0, which the last step turns
    // into day 25569.
    const long long daysFrom1970 = era * 146097 + dayOfEra - 719468;
    return daysFrom1970 + 25569;
}

// Inverse of DayNumberFromCivil: the same offsets are undone in reverse order, so a constant
// changed in one must change in the other.
void CivilFromDayNumber(long long dayNumber, long long& year, int& month, int& day) noexcept
{
    const long long z = dayNumber - 25569 + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    // Takes the leap days out before dividing by 365. Day 1460 of an era is the 29 February that
    // closes year 3: (1460 - 1) / 365 = 3, where a plain 1460 / 365 would already give year 4.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // mp is the month counted from March = 0. Day number 0 arrives here with dayOfYear 304, so mp
    // = 1522 / 153 = 9, day = 304 - 275 + 1 = 30 and month = 12: 30 December, in year 1899.
    const long long mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// OLE dates are not continuous below zero (-1.25 follows -1.0); the linear
// form is a plain count of days that arithmetic and ordering can use.
double LinearFromDate(DATE date) noexcept
{
    if (date >= 0)
    {
        return date;
    }
    // ceil yields the day part of a negative date, and the fraction is turned round to count
    // forward from it: -1.25 has day -1 and becomes -1 + 0.25 = -0.75.
    const double whole = std::ceil(date);
    return whole - (date - whole);
}

// Inverse of LinearFromDate for negative values: -0.75 lies in day -1, a quarter of a day after
// its start, so it becomes -1.25.
DATE DateFromLinear(double linear) noexcept
{
    if (linear >= 0)
    {
        return linear;
    }
    const double whole = std::floor(linear);
    return whole + (whole - linear);
}

// Splits a date into calendar fields rounded to the nearest second.
bool DecodeDate(DATE date, UDATE& ud) noexcept
{
    // The lower limit is one day below kFirstDay because times on a negative day run downward:
    // -657434.75 is 18:00 on 1 January 100. The test is written as a negation so that NaN fails it
    // too.
    if (!(date > static_cast<double>(kFirstDay - 1) && date < static_cast<double>(kEndDay)))
    {
        return false;
    }
    // trunc and fabs suit both signs, since the whole part names the day and the size of the
    // fraction is the time of day.
    const double whole = std::trunc(date);
    long long dayNumber = static_cast<long long>(whole);
    long long seconds = std::llround(std::fabs(date - whole) * kSecondsPerDay);
    // Rounding can reach a full 86400 seconds. A time of 23:59:59.7 then becomes 00:00:00 of the
    // next day instead of hour 24.
    if (seconds >= kSecondsPerDay)
    {
        ++dayNumber;
        seconds -= kSecondsPerDay;
    }
    // Checked again because that carry can push the last half second of 31 December 9999 past the
    // range. ud is still untouched at this point.
    if (dayNumber >= kEndDay)
    {
        return false;
    }
    long long year = 0;
    int month = 0;
    int day = 0;
    CivilFromDayNumber(dayNumber, year, month, day);

    ud = UDATE{};
    ud.st.wYear = static_cast<WORD>(year);
    ud.st.wMonth = static_cast<WORD>(month);
    ud.st.wDay = static_cast<WORD>(day);
    // Day 0 was a Saturday; wDayOfWeek counts from Sunday = 0.
    ud.st.wDayOfWeek = static_cast<WORD>(((dayNumber + 6) % 7 + 7) % 7);
    ud.st.wHour = static_cast<WORD>(seconds / 3600);
    ud.st.wMinute = static_cast<WORD>(seconds / 60 % 60);
    ud.st.wSecond = static_cast<WORD>(seconds % 60);
    // Day number of the date minus that of 1 January in the same year, plus 1 so that 1 January
    // itself is day 1.
    ud.wDayOfYear = static_cast<USHORT>(dayNumber - DayNumberFromCivil(year, 1, 1) + 1);
    return true;
}

// Milliseconds and the day of week are ignored; every other field must be in range.
bool EncodeDate(const SYSTEMTIME& st, DATE& date) noexcept
{
    // The month test must stand before the DaysInMonth call, which would otherwise read outside
    // its table for month 0 or 13.
    if (st.wYear < kMinYear || st.wYear > kMaxYear || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59)
    {
        return false;
    }
    const long long dayNumber = DayNumberFromCivil(st.wYear, st.wMonth, st.wDay);
    const long long seconds = st.wHour * 3600LL + st.wMinute * 60LL + st.wSecond;
    const double fraction = static_cast<double>(seconds) / kSecondsPerDay;
    // Below day 0 the time is subtracted to give the OLE form: 29 December 1899 06:00 is day -1
    // with fraction 0.25, stored as -1.25. Adding would give -0.75, which decodes as day 0 at
    // 18:00.
    date = dayNumber >= 0 ? dayNumber + fraction : dayNumber - fraction;
    return true;
}

bool InRange(int value, int low, int high) noexcept
{
    return value >= low && value <= high;
}
} // namespace

COleDateTime COleDateTime::GetCurrentTime()
{
    return COleDateTime(_time64(nullptr));
}

// The default value is valid and stands for 30 December 1899 00:00; it is not null.
COleDateTime::COleDateTime() noexcept : m_dt(0.0), m_status(valid)
{
}

// The value is taken as it is, with status valid. The range is tested when the value is decoded
// into fields.
COleDateTime::COleDateTime(DATE dtSrc) noexcept : m_dt(dtSrc), m_status(valid)
{
}

COleDateTime::COleDateTime(__time32_t timeSrc) noexcept : m_dt(0.0), m_status(valid)
{
    SetFromTime64(timeSrc);
}

COleDateTime::COleDateTime(__time64_t timeSrc) noexcept : m_dt(0.0), m_status(valid)
{
    SetFromTime64(timeSrc);
}

COleDateTime::COleDateTime(const SYSTEMTIME& systimeSrc) noexcept : m_dt(0.0), m_status(valid)
{
    SetFromSystemTime(systimeSrc);
}

COleDateTime::COleDateTime(const FILETIME& filetimeSrc) noexcept : m_dt(0.0), m_status(valid)
{
    *this = filetimeSrc;
}

// Only the SYSTEMTIME part of the UDATE is used; its wDayOfYear is ignored.
COleDateTime::COleDateTime(const UDATE& udate) noexcept : m_dt(0.0), m_status(valid)
{
    SetFromSystemTime(udate.st);
}

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept
    : m_dt(0.0), m_status(valid)
{
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

// Packed values can hold impossible parts, which SetDateTime turns into status invalid: a wDosDate
// of 0 unpacks to month 0 and day 0, and a seconds field of 31 to 62 seconds.
COleDateTime::COleDateTime(WORD wDosDate, WORD wDosTime) noexcept : m_dt(0.0), m_status(valid)
{
    // MS-DOS packing: date = year-1980:7 month:4 day:5, time = hour:5 minute:6 second/2:5.
    SetDateTime(1980 + (wDosDate >> 9), (wDosDate >> 5) & 0x0F, wDosDate & 0x1F, wDosTime >> 11,
                (wDosTime >> 5) & 0x3F, (wDosTime & 0x1F) * 2);
}

COleDateTime& COleDateTime::operator=(DATE dtSrc) noexcept
{
    m_dt = dtSrc;
    m_status = valid;
    return *this;
}

COleDateTime& COleDateTime::operator=(__time32_t timeSrc) noexcept
{
    SetFromTime64(timeSrc);
    return *this;
}

COleDateTime& COleDateTime::operator=(__time64_t timeSrc) noexcept
{
    SetFromTime64(timeSrc);
    return *this;
}

COleDateTime& COleDateTime::operator=(const SYSTEMTIME& systimeSrc) noexcept
{
    SetFromSystemTime(systimeSrc);
    return *this;
}

// Both conversions must succeed, else the status becomes invalid and m_dt keeps its former value.
// Milliseconds are dropped by EncodeDate, so 10:00:00.900 is stored as 10:00:00.
COleDateTime& COleDateTime::operator=(const FILETIME& filetimeSrc) noexcept
{
    FILETIME local{};
    SYSTEMTIME st{};
    if (FileTimeToLocalFileTime(&filetimeSrc, &local) && FileTimeToSystemTime(&local, &st))
    {
        SetFromSystemTime(st);
    }
    else
    {
        m_status = invalid;
    }
    return *this;
}

COleDateTime& COleDateTime::operator=(const UDATE& udate) noexcept
{
    SetFromSystemTime(udate.st);
    return *this;
}

// EncodeDate writes m_dt only on success, so after a failure the old number remains beside the
// invalid status.
void COleDateTime::SetFromSystemTime(const SYSTEMTIME& st) noexcept
{
    m_status = EncodeDate(st, m_dt) ? valid : invalid;
}

void COleDateTime::SetFromTime64(__time64_t timeSrc) noexcept
{
    struct tm local{};
    if (_localtime64_s(&local, &timeSrc) != 0)
    {
        m_status = invalid;
        return;
    }
    // struct tm counts years from 1900 and months from 0, so 124 and 0 stand for January 2024.
    SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// Can only turn the status to invalid, never back to valid, so the caller has to start from a
// valid one. On the linear scale day kFirstDay begins exactly at its own number, so the lower
// limit needs no extra day here, unlike in DecodeDate.
void COleDateTime::CheckRange() noexcept
{
    const double linear = LinearFromDate(m_dt);
    if (!(linear >= static_cast<double>(kFirstDay) && linear < static_cast<double>(kEndDay)))
    {
        m_status = invalid;
    }
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& sysTime) const noexcept
{
    UDATE ud{};
    if (!GetAsUDATE(ud))
    {
        return false;
    }
    sysTime = ud.st;
    return true;
}

// The status is tested first, so a null or invalid value is not decoded. udate is written only
// when the result is true.
bool COleDateTime::GetAsUDATE(UDATE& udate) const noexcept
{
    return m_status == valid && DecodeDate(m_dt, udate);
}

int COleDateTime::GetYear() const noexcept
{
    SYSTEMTIME st{};
    return GetAsSystemTime(st) ? st.wYear : AFX_OLE_DATETIME_ERROR;
}

int COleDateTime::GetMonth() const noexcept
{
    SYSTEMTIME st{};
    return GetAsSystemTime(st) ? st.wMonth : AFX_OLE_DATETIME_ERROR;
}

int COleDateTime::GetDay() const noexcept
{
    SYSTEMTIME st{};
    return GetAsSystemTime(st) ? st.wDay : AFX_OLE_DATETIME_ERROR;
}

int COleDateTime::GetHour() const noexcept
{
    SYSTEMTIME st{};
    return GetAsSystemTime(st) ? st.wHour : AFX_OLE_DATETIME_ERROR;
}

int COleDateTime::GetMinute() const noexcept
{
    SYSTEMTIME st{};
    return GetAsSystemTime(st) ? st.wMinute : AFX_OLE_DATETIME_ERROR;
}

int COleDateTime::GetSecond() const noexcept
{
    SYSTEMTIME st{};
    return GetAsSystemTime(st) ? st.wSecond : AFX_OLE_DATETIME_ERROR;
}

int COleDateTime::GetDayOfWeek() const noexcept
{
    SYSTEMTIME st{};
    return GetAsSystemTime(st) ? st.wDayOfWeek + 1 : AFX_OLE_DATETIME_ERROR;
}

int COleDateTime::GetDayOfYear() const noexcept
{
    UDATE ud{};
    return GetAsUDATE(ud) ? ud.wDayOfYear : AFX_OLE_DATETIME_ERROR;
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept
{
    // The ranges are checked while the parts are still int: a year of 67536 would shrink to 2000
    // in a WORD and pass. Days get just a rough 1..31 test here; EncodeDate rejects dates such as
    // 30 February.
    if (!InRange(nYear, kMinYear, kMaxYear) || !InRange(nMonth, 1, 12) || !InRange(nDay, 1, 31) ||
        !InRange(nHour, 0, 23) || !InRange(nMin, 0, 59) || !InRange(nSec, 0, 59))
    {
        m_status = invalid;
        return m_status;
    }
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(nYear);
    st.wMonth = static_cast<WORD>(nMonth);
    st.wDay = static_cast<WORD>(nDay);
    st.wHour = static_cast<WORD>(nHour);
    st.wMinute = static_cast<WORD>(nMin);
    st.wSecond = static_cast<WORD>(nSec);
    SetFromSystemTime(st);
    return m_status;
}

int COleDateTime::SetDate(int nYear, int nMonth, int nDay) noexcept
{
    return SetDateTime(nYear, nMonth, nDay, 0, 0, 0);
}

// 30 December 1899 is day 0, so m_dt ends up as the bare time fraction: 18:00:00 gives 0.75.
int COleDateTime::SetTime(int nHour, int nMin, int nSec) noexcept
{
    return SetDateTime(1899, 12, 30, nHour, nMin, nSec);
}

bool COleDateTime::operator==(const COleDateTime& date) const noexcept
{
    if (m_status != date.m_status)
    {
        return false;
    }
    // Valid values are compared exactly, without rounding to seconds, so two dates that show the
    // same fields can still differ.
    return m_status != valid || m_dt == date.m_dt;
}

bool COleDateTime::operator!=(const COleDateTime& date) const noexcept
{
    return !(*this == date);
}

bool COleDateTime::operator<(const COleDateTime& date) const noexcept
{
    // Stored negative values would sort wrongly within a day: -1.25 is later than -1.0, and the
    // linear forms -0.75 and -1.0 show that.
    return m_status == valid && date.m_status == valid && LinearFromDate(m_dt) < LinearFromDate(date.m_dt);
}

bool COleDateTime::operator>(const COleDateTime& date) const noexcept
{
    return date < *this;
}

bool COleDateTime::operator<=(const COleDateTime& date) const noexcept
{
    return *this < date || *this == date;
}

bool COleDateTime::operator>=(const COleDateTime& date) const noexcept
{
    return date < *this || *this == date;
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& dateSpan) const noexcept
{
    COleDateTime result;
    if (m_status == null || dateSpan.GetStatus() == COleDateTimeSpan::null)
    {
        result.m_status = null;
    }
    else if (m_status == invalid || dateSpan.GetStatus() == COleDateTimeSpan::invalid)
    {
        result.m_status = invalid;
    }
    else
    {
        // Adding half a day to -1.25 (06:00) goes through -0.75 + 0.5 = -0.25 and back to -1.75,
        // which is 18:00 on the same day. Adding to the stored number directly would land on
        // another day.
        result.m_dt = DateFromLinear(LinearFromDate(m_dt) + dateSpan.m_span);
        result.CheckRange();
    }
    return result;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& dateSpan) const noexcept
{
    // Negating a span keeps a null or invalid status, so operator+ handles the status rules for
    // subtraction as well.
    return *this + -dateSpan;
}

COleDateTime& COleDateTime::operator+=(const COleDateTimeSpan& dateSpan) noexcept
{
    *this = *this + dateSpan;
    return *this;
}

COleDateTime& COleDateTime::operator-=(const COleDateTimeSpan& dateSpan) noexcept
{
    *this = *this - dateSpan;
    return *this;
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& date) const noexcept
{
    COleDateTimeSpan span;
    if (m_status == null || date.m_status == null)
    {
        span.SetStatus(COleDateTimeSpan::null);
    }
    else if (m_status == invalid || date.m_status == invalid)
    {
        span.SetStatus(COleDateTimeSpan::invalid);
    }
    else
    {
        // Assigning the double runs the span's own range check, which sets its status.
        span = LinearFromDate(m_dt) - LinearFromDate(date.m_dt);
    }
    return span;
}

CString COleDateTime::Format(LPCWSTR pFormat) const
{
    // Null has to be handled before GetAsUDATE, which fails for null and invalid alike and would
    // give both the error text.
    if (m_status == null || pFormat == nullptr)
    {
        return CString();
    }
    UDATE ud{};
    if (!GetAsUDATE(ud))
    {
        return CString(L"Invalid DateTime");
    }
    // struct tm counts months and days of the year from 0 and years from 1900, hence the shifts
    // below.
    struct tm fields{};
    fields.tm_sec = ud.st.wSecond;
    fields.tm_min = ud.st.wMinute;
    fields.tm_hour = ud.st.wHour;
    fields.tm_mday = ud.st.wDay;
    fields.tm_mon = ud.st.wMonth - 1;
    fields.tm_year = ud.st.wYear - 1900;
    fields.tm_wday = ud.st.wDayOfWeek;
    fields.tm_yday = ud.wDayOfYear - 1;
    fields.tm_isdst = 0;

    // Texts longer than the 255-character buffer come out empty.
    constexpr int kBufferLength = 256;
    CString text;
    wchar_t* buffer = text.GetBuffer(kBufferLength);
    const size_t length = wcsftime(buffer, kBufferLength, pFormat, &fields);
    text.ReleaseBufferSetLength(static_cast<int>(length));
    return text;
}

CString COleDateTime::Format(DWORD dwFlags, LCID lcid) const
{
    if (m_status == null)
    {
        return CString();
    }
    BSTR text = nullptr;
    if (m_status != valid || FAILED(VarBstrFromDate(m_dt, lcid, dwFlags, &text)))
    {
        return CString(L"Invalid DateTime");
    }
    // The BSTR belongs to this method, so its text is copied into result before it is freed.
    CString result(text, static_cast<int>(SysStringLen(text)));
    SysFreeString(text);
    return result;
}

bool COleDateTime::ParseDateTime(LPCWSTR lpszDate, DWORD dwFlags, LCID lcid) noexcept
{
    // The system call takes a non-const text it does not change.
    wchar_t empty[] = L"";
    // A null text is replaced by a local buffer, so the system call receives a real pointer in
    // either case.
    LPOLESTR text = lpszDate != nullptr ? const_cast<LPOLESTR>(lpszDate) : empty;
    DATE parsed = 0.0;
    const HRESULT hr = VarDateFromStr(text, lcid, dwFlags, &parsed);
    if (FAILED(hr))
    {
        m_dt = hr == DISP_E_OVERFLOW ? -1.0 : 0.0;
        m_status = invalid;
        return false;
    }
    m_dt = parsed;
    m_status = valid;
    return true;
}

// The status is widened to LONG to fix its size in the archive. operator>> reads status and date
// in this same order, so both must change together.
CArchive& operator<<(CArchive& ar, const COleDateTime& date)
{
    ar << static_cast<LONG>(date.m_status);
    return ar << date.m_dt;
}

CArchive& operator>>(CArchive& ar, COleDateTime& date)
{
    LONG status = 0;
    ar >> status;
    date.m_status = static_cast<COleDateTime::DateTimeStatus>(status);
    return ar >> date.m_dt;
}
