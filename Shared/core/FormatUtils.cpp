/*
 * Turns dates, times, weekdays and byte counts into display text and does the small calendar
 * arithmetic behind them. Date text comes from the system through one helper, while times and
 * sizes are put together here. Values that need a system query or parsing, such as the clock
 * style, date order, weekday names and build date, are kept for the process, so a later change of
 * the user's settings is not picked up.
 */
#include "FormatUtils.h"

#include "Shared/core/Language.h"
#include "Shared/core/Launcher.h"

#include <array>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <vector>

namespace
{
CString UnitText(CLanguage* pLanguage, LPCWSTR pszKey, LPCWSTR pszEnglish)
{
    return CString(pLanguage != nullptr ? pLanguage->GetString(pszKey) : pszEnglish);
}

CString CallGetDateFormat(LCID lcid, DWORD dwFlags, const SYSTEMTIME& st, LPCWSTR pszPicture, int nBufferUnits)
{
    std::vector<wchar_t> buffer(static_cast<size_t>(nBufferUnits), L'\0');
    // The call returns 0 on failure, also when the text does not fit, so a text that is too long
    // comes back empty, not cut.
    int n = GetDateFormatW(lcid, dwFlags, &st, pszPicture, buffer.data(), nBufferUnits);
    return n > 0 ? CString(buffer.data()) : CString();
}

struct WeekdayNames
{
    std::array<CString, 7> abbreviated;

    WeekdayNames()
    {
        // 1 January 2006 was a Sunday.
        for (int i = 0; i < 7; ++i)
        {
            // Days 1 to 7 of that month run from Sunday to Saturday, so index 0 is Sunday and
            // weekday n is stored at n - 1.
            abbreviated[static_cast<size_t>(i)] = FormatDatePicture(COleDateTime(2006, 1, 1 + i, 1, 1, 1), L"ddd");
        }
    }
};

COleDateTime ReadBuildDate()
{
    COleDateTime date;
    // Marked invalid first, so that each early return below hands back a date the caller can
    // recognise as unusable.
    date.SetStatus(COleDateTime::invalid);
    char szMonth[16] = {};
    int nDay = 0;
    int nYear = 0;
    if (ScanNarrowText(__DATE__, "%15s %d %d", szMonth, &nDay, &nYear) != 3 || std::strlen(szMonth) != 3)
    {
        return date;
    }
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* pFound = std::strstr(kMonths, szMonth);
    // The offset must be a multiple of 3, or letters that straddle two months, such as "anF" at
    // offset 1, would pass. "Mar" is found at 6 and gives 6 / 3 + 1 = 3.
    if (pFound == nullptr || (pFound - kMonths) % 3 != 0)
    {
        return date;
    }
    int nMonth = static_cast<int>(pFound - kMonths) / 3 + 1;
    date.SetDateTime(nYear, nMonth, nDay, 0, 0, 0);
    return date;
}
} // namespace

int GetLocaleDateOrder()
{
    static std::atomic<int> s_nOrder{-1};
    int nOrder = s_nOrder.load();
    if (nOrder >= 0)
    {
        return nOrder;
    }
    wchar_t szValue[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ILDATE, szValue, 8) == 0)
    {
        // A failed query is not stored, so the next call asks again. An answer outside 0 to 2 is
        // stored as 1.
        return 1;
    }
    nOrder = (szValue[0] >= L'0' && szValue[0] <= L'2' && szValue[1] == L'\0') ? szValue[0] - L'0' : 1;
    s_nOrder.store(nOrder);
    return nOrder;
}

bool Is12HourClock()
{
    // A missing entry reads as 0 and so means the 12-hour clock.
    static const bool s_b12Hour = GetProfileIntW(L"Intl", L"iTime", 0) == 0;
    return s_b12Hour;
}

CString GetAmPmSuffix(int nHour, bool bShort)
{
    bool bPm = nHour >= 12 && nHour <= 23;
    if (bShort)
    {
        return CString(bPm ? L"p" : L"a");
    }
    return CString(bPm ? L"pm" : L"am");
}

bool ConvertTo12Hour(int& nHour)
{
    // The flag is taken before nHour changes, because 13 becomes 1 and could no longer be told
    // from morning. Hours outside 0 to 23 stay as they are and count as am.
    bool bPm = nHour >= 12 && nHour <= 23;
    if (nHour == 0)
    {
        nHour = 12;
    }
    else if (nHour >= 13 && nHour <= 23)
    {
        nHour -= 12;
    }
    return bPm;
}

int ConvertTo24Hour(int nHour, bool bPm)
{
    if (nHour == 12)
    {
        return bPm ? 12 : 0;
    }
    return bPm ? nHour + 12 : nHour;
}

int ConvertHourForDisplay(int nHour, bool b12Hour)
{
    if (b12Hour)
    {
        // Works on the local copy and drops the pm flag; FormatTime therefore takes its suffix
        // from the original hour, not from the result.
        ConvertTo12Hour(nHour);
    }
    return nHour;
}

CString FormatTime(const COleDateTime& date, bool bShort)
{
    return FormatTime(date, bShort, Is12HourClock());
}

CString FormatTime(const COleDateTime& date, bool bShort, bool b12Hour)
{
    int nHour = -1;
    int nMinute = -1;
    SYSTEMTIME st = {};
    if (date.GetAsSystemTime(st))
    {
        nHour = st.wHour;
        nMinute = st.wMinute;
    }
    int nShownHour = ConvertHourForDisplay(nHour, b12Hour);
    CString strSuffix = b12Hour ? GetAmPmSuffix(nHour, bShort) : CString();
    CString text;
    if (bShort && nMinute == 0)
    {
        text.Format(L"%d%s", nShownHour, strSuffix.GetString());
    }
    else
    {
        text.Format(L"%d:%2d%s", nShownHour, nMinute, strSuffix.GetString());
        // The minute is padded with a blank, which becomes a zero here: "14: 5" turns into
        // "14:05". The suffixes contain no blanks, so nothing else changes.
        text.Replace(L' ', L'0');
    }
    return text;
}

CString FormatDate(const COleDateTime& date, bool bShort, LCID lcid)
{
    SYSTEMTIME st = {};
    if (!date.GetAsSystemTime(st))
    {
        return CString();
    }
    return CallGetDateFormat(lcid, bShort ? DATE_SHORTDATE : DATE_LONGDATE, st, nullptr, 200);
}

CString FormatDatePicture(const COleDateTime& date, LPCWSTR pszPicture, LCID lcid)
{
    SYSTEMTIME st = {};
    if (pszPicture == nullptr || pszPicture[0] == L'\0' || !date.GetAsSystemTime(st))
    {
        return CString();
    }
    // The buffer grows with the picture, 60 units for each character: "ddd" gets 180. The flags
    // stay 0 because the short and long date flags cannot be combined with a picture.
    return CallGetDateFormat(lcid, 0, st, pszPicture, 60 * static_cast<int>(wcslen(pszPicture)));
}

int GetDaysInMonth(int nYear, int nMonth)
{
    switch (nMonth)
    {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        // Between 1970 and 2031, the range NormalizeDayOverflow keeps to, this agrees with the
        // calendar, as 2000 was a leap year.
        return nYear % 4 == 0 ? 29 : 28;
    }
}

int GetDayOfWeek(int nYear, int nMonth, int nDay)
{
    static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    if (nMonth < 1 || nMonth > 12)
    {
        return 0;
    }
    // Counts days so that a multiple of 7 is a Sunday. For 1 January 2006 the sum is 5 + 0 +
    // 732190 + 501 - 20 + 1 - 1 = 732676, which is 7 * 104668, so the result is 1.
    long long n = nYear / 400 + kDaysBefore[nMonth - 1] + 365LL * nYear + nYear / 4 - nYear / 100 + nDay - 1;
    bool bLeap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
    if (bLeap && nMonth <= 2)
    {
        // The year terms already include this year's leap day, which has not come yet in January
        // and February.
        --n;
    }
    return static_cast<int>(((n % 7) + 7) % 7) + 1;
}

int GetWeekOfMonth(const COleDateTime& date)
{
    SYSTEMTIME st = {};
    if (!date.GetAsSystemTime(st))
    {
        return 0;
    }
    // Counts blocks of seven days from the first, not calendar rows: days 1 to 7 give 0, day 8
    // gives 1 and day 31 gives 4.
    return (st.wDay - 1) / 7;
}

CString GetWeekdayShortName(int nWeekday)
{
    static const WeekdayNames s_names;
    if (nWeekday < 1 || nWeekday > 7)
    {
        return CString();
    }
    return s_names.abbreviated[static_cast<size_t>(nWeekday - 1)];
}

bool NormalizeDayOverflow(int& nYear, int& nMonth, int& nDay)
{
    int nLength = GetDaysInMonth(nYear, nMonth);
    if (nDay >= 1 && nDay <= nLength)
    {
        return false;
    }
    if (nDay > nLength)
    {
        // Uses the length of the old month and moves one month only: 75 January becomes 44
        // February, so a larger overflow needs further calls until the result is false.
        nDay -= nLength;
        if (nMonth != 12)
        {
            ++nMonth;
        }
        else if (nYear >= 2031)
        {
            nYear = 2031;
            nDay = 31;
        }
        else
        {
            ++nYear;
            nMonth = 1;
        }
        return true;
    }
    if (nMonth != 1)
    {
        --nMonth;
    }
    else if (nYear <= 1970)
    {
        nYear = 1970;
        nDay = 1;
        return true;
    }
    else
    {
        --nYear;
        nMonth = 12;
    }
    // The length is read after the step back, since it must be that of the previous month: day 0
    // of March 2024 becomes 29 February, and day -2 of March 2023 becomes 26 February.
    nDay = GetDaysInMonth(nYear, nMonth) + nDay;
    return true;
}

COleDateTime GetBuildDate()
{
    // The date is fixed when this source file is compiled, so rebuilding other files alone does
    // not change it.
    static const COleDateTime s_date = ReadBuildDate();
    return s_date;
}

CString FormatFileSize(ULONGLONG nBytes, CLanguage* pLanguage, bool bForceKilobytes)
{
    const ULONGLONG kKB = 1024;
    const ULONGLONG kMB = 1048576;
    const ULONGLONG kGB = 1073741824;
    CString text;
    // Forcing only rules out the byte form: 512 bytes become "0.50Kb", but sizes from 1 MB up
    // still use the larger units.
    if (nBytes < kKB && !bForceKilobytes)
    {
        float value = static_cast<float>(nBytes);
        text.Format(L"%.0f %s", static_cast<double>(value), UnitText(pLanguage, L"SIZE_BYTES", L"Bytes").GetString());
    }
    else if (nBytes < kMB)
    {
        float value = static_cast<float>(nBytes) / 1024.0f;
        // The unit is chosen before rounding, so 1048575 bytes show as "1024.00Kb". The temporary
        // from UnitText lives until Format returns, which keeps its text pointer valid.
        text.Format(L"%.2f%s", static_cast<double>(value), UnitText(pLanguage, L"SIZE_KB", L"Kb").GetString());
    }
    else if (nBytes < kGB)
    {
        float value = static_cast<float>(nBytes) / 1048576.0f;
        text.Format(L"%.2f%s", static_cast<double>(value), UnitText(pLanguage, L"SIZE_MB", L"Mb").GetString());
    }
    else
    {
        float value = static_cast<float>(nBytes) / 1073741824.0f;
        text.Format(L"%.2f%s", static_cast<double>(value), UnitText(pLanguage, L"SIZE_GB", L"Gb").GetString());
    }
    return text;
}
