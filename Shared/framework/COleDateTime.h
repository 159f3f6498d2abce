#pragma once

#include "COleDateTimeSpan.h"
#include "CString.h"

#include <windows.h>

#include <oleauto.h>

#include <ctime>

// The system headers map GetCurrentTime() onto GetTickCount(); the class needs the name.
#ifdef GetCurrentTime
#undef GetCurrentTime
#endif

class CArchive;

#define AFX_OLE_DATETIME_ERROR (-1)

// A point in time as an OLE automation date with a status. m_dt counts days
// since 30 December 1899 00:00; the fraction is the time of day, and for
// negative values it still counts forward (-1.25 is 29 December 1899 06:00).
// Values are local time; valid dates run from 1 January 100 to 31 December 9999.
class COleDateTime
{
public:
    enum DateTimeStatus
    {
        error = -1,
        valid = 0,
        invalid = 1,
        null = 2
    };

    // Now in local time, to the whole second.
    static COleDateTime GetCurrentTime();

    COleDateTime() noexcept;
    COleDateTime(DATE dtSrc) noexcept;
    COleDateTime(__time32_t timeSrc) noexcept;
    COleDateTime(__time64_t timeSrc) noexcept;
    COleDateTime(const SYSTEMTIME& systimeSrc) noexcept;
    // The file time is taken as UTC and converted to local time.
    COleDateTime(const FILETIME& filetimeSrc) noexcept;
    COleDateTime(const UDATE& udate) noexcept;
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept;
    COleDateTime(WORD wDosDate, WORD wDosTime) noexcept;

    COleDateTime& operator=(DATE dtSrc) noexcept;
    COleDateTime& operator=(__time32_t timeSrc) noexcept;
    COleDateTime& operator=(__time64_t timeSrc) noexcept;
    COleDateTime& operator=(const SYSTEMTIME& systimeSrc) noexcept;
    COleDateTime& operator=(const FILETIME& filetimeSrc) noexcept;
    COleDateTime& operator=(const UDATE& udate) noexcept;

    DateTimeStatus GetStatus() const noexcept { return m_status; }
    void SetStatus(DateTimeStatus status) noexcept { m_status = status; }

    // Rounded to the nearest second; false for a status other than valid or a
    // value outside the range. Milliseconds are always 0.
    bool GetAsSystemTime(SYSTEMTIME& sysTime) const noexcept;
    bool GetAsUDATE(UDATE& udate) const noexcept;

    // AFX_OLE_DATETIME_ERROR when the value cannot be converted.
    int GetYear() const noexcept;
    int GetMonth() const noexcept;
    int GetDay() const noexcept;
    int GetHour() const noexcept;
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetDayOfWeek() const noexcept; // 1 = Sunday
    int GetDayOfYear() const noexcept; // 1 = 1 January

    // Status valid when every part is in range (year 100..9999, a real day of
    // the month, hour < 24, minute and second < 60), else invalid; returns it.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept;
    int SetDate(int nYear, int nMonth, int nDay) noexcept;
    int SetTime(int nHour, int nMin, int nSec) noexcept; // on 30 December 1899

    operator DATE() const noexcept { return m_dt; }

    // Equal when the status is the same and, for valid dates, the value too:
    // two invalid (or two null) values are equal. < and > hold only between
    // valid dates; <= and >= hold where < or > or == does.
    bool operator==(const COleDateTime& date) const noexcept;
    bool operator!=(const COleDateTime& date) const noexcept;
    bool operator<(const COleDateTime& date) const noexcept;
    bool operator>(const COleDateTime& date) const noexcept;
    bool operator<=(const COleDateTime& date) const noexcept;
    bool operator>=(const COleDateTime& date) const noexcept;

    // A null operand gives null, else an invalid one invalid; a result outside
    // the date range is invalid.
    COleDateTime operator+(const COleDateTimeSpan& dateSpan) const noexcept;
    COleDateTime operator-(const COleDateTimeSpan& dateSpan) const noexcept;
    COleDateTime& operator+=(const COleDateTimeSpan& dateSpan) noexcept;
    COleDateTime& operator-=(const COleDateTimeSpan& dateSpan) noexcept;
    COleDateTimeSpan operator-(const COleDateTime& date) const noexcept;

    // Time-format codes of the C runtime (wcsftime) on the value's fields.
    // Null gives an empty text, invalid the text "Invalid DateTime".
    CString Format(LPCWSTR pFormat) const;
    // The system's variant date text for the locale (VAR_ flags).
    CString Format(DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) const;

    // Reads a date and/or time text in the locale's form. On failure the status
    // is invalid and m_dt is 0 (not a date) or -1 (out of range).
    bool ParseDateTime(LPCWSTR lpszDate, DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) noexcept;

    DATE m_dt;
    DateTimeStatus m_status;

private:
    void SetFromSystemTime(const SYSTEMTIME& st) noexcept;
    void SetFromTime64(__time64_t timeSrc) noexcept;
    void CheckRange() noexcept;
};

// Archive form: int32 status, then the date as float64.
CArchive& operator<<(CArchive& ar, const COleDateTime& date);
CArchive& operator>>(CArchive& ar, COleDateTime& date);
