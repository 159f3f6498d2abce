#pragma once

#include "Shared/framework/COleDateTime.h"
#include "Shared/framework/CString.h"

#include <windows.h>

class CLanguage;

// Order of the user's long date: 0 month-day-year, 1 day-month-year,
// 2 year-month-day. 1 until the locale answers one of those.
int GetLocaleDateOrder();

// True when the user's "iTime" setting is 0. Read once per process.
bool Is12HourClock();

// "am" / "pm" ("a" / "p" with bShort); pm for hours 12 to 23.
CString GetAmPmSuffix(int nHour, bool bShort);

// 0 -> 12 am, 13..23 -> 1..11 pm, 12 -> 12 pm. Returns the pm flag.
bool ConvertTo12Hour(int& nHour);

// Hour 1..12 with the pm flag back to 0..23.
int ConvertTo24Hour(int nHour, bool bPm);

int ConvertHourForDisplay(int nHour, bool b12Hour);

// "2:05pm" / "14:05"; with bShort a full hour drops the minutes ("2p", "14").
CString FormatTime(const COleDateTime& date, bool bShort);
// The same with the clock given instead of the user's setting.
CString FormatTime(const COleDateTime& date, bool bShort, bool b12Hour);

// The system's short or long date text; empty for a date that cannot be
// converted. The locale defaults to the user's.
CString FormatDate(const COleDateTime& date, bool bShort, LCID lcid = LOCALE_USER_DEFAULT);

// The system's date text for a picture such as "dddd"; empty on failure.
CString FormatDatePicture(const COleDateTime& date, LPCWSTR pszPicture, LCID lcid = LOCALE_USER_DEFAULT);

// Days of a month 1..12. February has 29 days in every year divisible by 4
// (no century rule); any month outside 1..12 counts as February.
int GetDaysInMonth(int nYear, int nMonth);

// 1 = Sunday .. 7 = Saturday; 0 for a month outside 1..12.
int GetDayOfWeek(int nYear, int nMonth, int nDay);

// (day of month - 1) / 7; 0 for a date that cannot be converted.
int GetWeekOfMonth(const COleDateTime& date);

// The user's abbreviated name of weekday 1 (Sunday) .. 7; empty otherwise.
// The names are read once per process.
CString GetWeekdayShortName(int nWeekday);

// Moves a day outside its month by one month (day 0 is the last day of the
// previous month). Dates are kept between 1 January 1970 and 31 December
// 2031 at the year boundaries. Returns whether anything changed.
bool NormalizeDayOverflow(int& nYear, int& nMonth, int& nDay);

// Midnight of the day this library was compiled; invalid when unreadable.
COleDateTime GetBuildDate();

// Display form of a byte count: "%.0f Bytes" below 1 KB (unless forced to
// kilobytes), else two decimals and the unit. Units come from the language
// module when given, else English.
CString FormatFileSize(ULONGLONG nBytes, CLanguage* pLanguage, bool bForceKilobytes);
