#pragma once

#include "CString.h"

#include <windows.h>

class CArchive;

// A signed length of time in days (fraction = part of a day) with a status.
// Valid spans lie within +-3615897 days; anything beyond is marked invalid.
class COleDateTimeSpan
{
public:
    enum DateTimeSpanStatus
    {
        valid = 0,
        invalid = 1,
        null = 2
    };

    COleDateTimeSpan() noexcept;
    COleDateTimeSpan(double dblSpanSrc) noexcept;
    COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept;

    void SetStatus(DateTimeSpanStatus status) noexcept { m_status = status; }
    DateTimeSpanStatus GetStatus() const noexcept { return m_status; }

    // Whole units after rounding to the nearest second, truncated toward zero;
    // the totals are integral values although typed double.
    double GetTotalDays() const noexcept;
    double GetTotalHours() const noexcept;
    double GetTotalMinutes() const noexcept;
    double GetTotalSeconds() const noexcept;

    LONG GetDays() const noexcept;
    LONG GetHours() const noexcept;
    LONG GetMinutes() const noexcept;
    LONG GetSeconds() const noexcept;

    void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept;

    COleDateTimeSpan& operator=(double dblSpanSrc) noexcept;

    // Equal when the status is the same and, for valid spans, the value too:
    // two invalid (or two null) values are equal. < and > hold only between
    // valid spans; <= and >= hold where < or > or == does.
    bool operator==(const COleDateTimeSpan& other) const noexcept;
    bool operator!=(const COleDateTimeSpan& other) const noexcept;
    bool operator<(const COleDateTimeSpan& other) const noexcept;
    bool operator>(const COleDateTimeSpan& other) const noexcept;
    bool operator<=(const COleDateTimeSpan& other) const noexcept;
    bool operator>=(const COleDateTimeSpan& other) const noexcept;

    // A null operand gives a null result, else an invalid one gives invalid.
    COleDateTimeSpan operator+(const COleDateTimeSpan& other) const noexcept;
    COleDateTimeSpan operator-(const COleDateTimeSpan& other) const noexcept;
    COleDateTimeSpan& operator+=(const COleDateTimeSpan& other) noexcept;
    COleDateTimeSpan& operator-=(const COleDateTimeSpan& other) noexcept;
    COleDateTimeSpan operator-() const noexcept;

    operator double() const noexcept { return m_span; }

    // Codes: %D total days, %H hours, %M minutes, %S seconds (two digits), %%.
    // Null gives an empty text, invalid the text "Invalid DateTimeSpan".
    CString Format(LPCWSTR pFormat) const;

    double m_span;
    DateTimeSpanStatus m_status;

private:
    void CheckRange() noexcept;
    double TotalUnits(double unitsPerDay) const noexcept;
};

// Archive form: int32 status, then the span as float64.
CArchive& operator<<(CArchive& ar, const COleDateTimeSpan& span);
CArchive& operator>>(CArchive& ar, COleDateTimeSpan& span);
