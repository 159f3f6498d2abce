/*
 * Stores a length of time as a signed number of days with a status, and breaks it down into days,
 * hours, minutes and seconds. The unit getters all go through TotalUnits, whose shared rounding
 * keeps the parts consistent with one another, and Format is built on those getters. Values set
 * from a double or from separate parts pass CheckRange, which marks those out of bounds as
 * invalid. Addition and negation carry null and invalid along, and subtraction is composed of the
 * two.
 */
#include "Shared/framework/COleDateTimeSpan.h"

#include "Shared/framework/CArchive.h"

namespace
{
constexpr double kMaxDaysInSpan = 3615897.0;
// Half a second as a fraction of a day.
constexpr double kHalfSecond = 1.0 / (2.0 * 24.0 * 60.0 * 60.0);
} // namespace

COleDateTimeSpan::COleDateTimeSpan() noexcept : m_span(0.0), m_status(valid)
{
}

COleDateTimeSpan::COleDateTimeSpan(double dblSpanSrc) noexcept : m_span(dblSpanSrc), m_status(valid)
{
    CheckRange();
}

// SetDateTimeSpan writes both members, so no initialiser list is needed.
COleDateTimeSpan::COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
{
    SetDateTimeSpan(lDays, nHours, nMins, nSecs);
}

// Only ever lowers the status to invalid; callers set it to valid beforehand. The negated test
// also catches NaN.
void COleDateTimeSpan::CheckRange() noexcept
{
    if (!(m_span >= -kMaxDaysInSpan && m_span <= kMaxDaysInSpan))
    {
        m_status = invalid;
    }
}

// Moves the span half a second away from zero and then cuts off the fraction. A span that rounding
// error left just under 2 hours still counts as 2, and 23:59:59.6 counts as 1 day in GetDays and 0
// in the hour, minute and second getters.
double COleDateTimeSpan::TotalUnits(double unitsPerDay) const noexcept
{
    const double rounded = m_span + (m_span < 0 ? -kHalfSecond : kHalfSecond);
    return static_cast<double>(static_cast<LONGLONG>(rounded * unitsPerDay));
}

double COleDateTimeSpan::GetTotalDays() const noexcept
{
    return TotalUnits(1.0);
}

double COleDateTimeSpan::GetTotalHours() const noexcept
{
    return TotalUnits(24.0);
}

double COleDateTimeSpan::GetTotalMinutes() const noexcept
{
    return TotalUnits(24.0 * 60.0);
}

double COleDateTimeSpan::GetTotalSeconds() const noexcept
{
    return TotalUnits(24.0 * 60.0 * 60.0);
}

LONG COleDateTimeSpan::GetDays() const noexcept
{
    return static_cast<LONG>(GetTotalDays());
}

// The remainder after whole days, with the sign of the span. For -1.25 the total is -30 hours,
// which gives -6 here beside -1 from GetDays; minutes and seconds work the same way.
LONG COleDateTimeSpan::GetHours() const noexcept
{
    return static_cast<LONG>(static_cast<LONGLONG>(GetTotalHours()) % 24);
}

LONG COleDateTimeSpan::GetMinutes() const noexcept
{
    return static_cast<LONG>(static_cast<LONGLONG>(GetTotalMinutes()) % 60);
}

LONG COleDateTimeSpan::GetSeconds() const noexcept
{
    return static_cast<LONG>(static_cast<LONGLONG>(GetTotalSeconds()) % 60);
}

void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
{
    // Parts may exceed their usual range or differ in sign, since they are simply summed: 0 days
    // and 36 hours give 1.5, 1 day and -6 hours give 0.75.
    m_span = lDays + nHours / 24.0 + nMins / (24.0 * 60.0) + nSecs / (24.0 * 60.0 * 60.0);
    // Must come before CheckRange, which never clears an earlier invalid status.
    m_status = valid;
    CheckRange();
}

COleDateTimeSpan& COleDateTimeSpan::operator=(double dblSpanSrc) noexcept
{
    m_span = dblSpanSrc;
    m_status = valid;
    CheckRange();
    return *this;
}

bool COleDateTimeSpan::operator==(const COleDateTimeSpan& other) const noexcept
{
    if (m_status != other.m_status)
    {
        return false;
    }
    // An exact comparison without the half-second allowance of TotalUnits, so sums built in
    // different ways can differ in their last bits and compare unequal.
    return m_status != valid || m_span == other.m_span;
}

bool COleDateTimeSpan::operator!=(const COleDateTimeSpan& other) const noexcept
{
    return !(*this == other);
}

bool COleDateTimeSpan::operator<(const COleDateTimeSpan& other) const noexcept
{
    return m_status == valid && other.m_status == valid && m_span < other.m_span;
}

bool COleDateTimeSpan::operator>(const COleDateTimeSpan& other) const noexcept
{
    return other < *this;
}

bool COleDateTimeSpan::operator<=(const COleDateTimeSpan& other) const noexcept
{
    return *this < other || *this == other;
}

bool COleDateTimeSpan::operator>=(const COleDateTimeSpan& other) const noexcept
{
    return other < *this || *this == other;
}

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& other) const noexcept
{
    COleDateTimeSpan result;
    if (m_status == null || other.m_status == null)
    {
        result.m_status = null;
    }
    else if (m_status == invalid || other.m_status == invalid)
    {
        result.m_status = invalid;
    }
    else
    {
        // Goes through operator=(double), so a sum beyond the limit comes out invalid.
        result = m_span + other.m_span;
    }
    return result;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& other) const noexcept
{
    // Unary minus preserves the status of other, so operator+ can apply the null and invalid rules
    // to it.
    return *this + -other;
}

COleDateTimeSpan& COleDateTimeSpan::operator+=(const COleDateTimeSpan& other) noexcept
{
    *this = *this + other;
    return *this;
}

COleDateTimeSpan& COleDateTimeSpan::operator-=(const COleDateTimeSpan& other) noexcept
{
    *this = *this - other;
    return *this;
}

COleDateTimeSpan COleDateTimeSpan::operator-() const noexcept
{
    // The constructor judges the number alone and would call a null span holding 0 valid, so a
    // status other than valid is copied over afterwards.
    COleDateTimeSpan result(-m_span);
    if (m_status != valid)
    {
        result.m_status = m_status;
    }
    return result;
}

// Copies the pattern character by character and replaces the codes. For a span of 1.5 days "%D d
// %H:%M" gives "1 d 12:00"; for a negative span each nonzero part carries its own minus sign.
CString COleDateTimeSpan::Format(LPCWSTR pFormat) const
{
    if (m_status == null || pFormat == nullptr)
    {
        return CString();
    }
    if (m_status == invalid)
    {
        return CString(L"Invalid DateTimeSpan");
    }
    CString text;
    for (const wchar_t* p = pFormat; *p != L'\0'; ++p)
    {
        if (*p != L'%')
        {
            text.AppendChar(*p);
            continue;
        }
        // Steps onto the character after the percent sign, so the loop's own increment then passes
        // both.
        const wchar_t code = *++p;
        // A percent sign at the very end is dropped. The loop has to stop here, because its next
        // increment would move p past the terminator.
        if (code == L'\0')
        {
            break;
        }
        switch (code)
        {
        case L'D':
            text.AppendFormat(L"%ld", GetDays());
            break;
        case L'H':
            text.AppendFormat(L"%02ld", GetHours());
            break;
        case L'M':
            text.AppendFormat(L"%02ld", GetMinutes());
            break;
        case L'S':
            text.AppendFormat(L"%02ld", GetSeconds());
            break;
        case L'%':
            text.AppendChar(L'%');
            break;
        default:
            // Unknown codes stay as written.
            text.AppendChar(L'%');
            text.AppendChar(code);
            break;
        }
    }
    return text;
}

// operator>> reads the status and then the span in this same order, so the two must stay in step.
CArchive& operator<<(CArchive& ar, const COleDateTimeSpan& span)
{
    ar << static_cast<LONG>(span.m_status);
    return ar << span.m_span;
}

CArchive& operator>>(CArchive& ar, COleDateTimeSpan& span)
{
    LONG status = 0;
    ar >> status;
    span.m_status = static_cast<COleDateTimeSpan::DateTimeSpanStatus>(status);
    return ar >> span.m_span;
}
