/*
 * Holds one reminder and decides whether it falls on a given day. IsDueOn screens the date and the
 * start and end days, then MatchesRule chooses the recurrence test, which works on day numbers or
 * on the calendar parts from ToCalendarDay. Store and Load go through the fields in the same
 * order, and that order is the archive format. Copy, IsEqual, Store and Load list the fields by
 * hand, so a new field has to be added to each of them.
 */
#include "AlarmInfo.h"

#include "Shared/core/Clock.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/StoredDouble.h"
#include "Shared/core/SearchQuery.h"
#include "Shared/framework/CArchive.h"

#include <cstring>

namespace
{
// Day numbers far outside the calendar's range are refused before any
// conversion to int.
const double kMinDayNumber = -1000000.0;
const double kMaxDayNumber = 3000000.0;

// Turns a short read into an exception, so Load never goes on with a partly filled buffer.
void ReadExact(CArchive& ar, void* pBuffer, UINT nBytes)
{
    if (ar.Read(pBuffer, nBytes) != nBytes)
    {
        AfxThrowArchiveException(CArchiveException::endOfFile);
    }
}

// Zero counts as a multiple, so the start day itself matches. The interval must not be 0;
// MatchesRule raises anything below 1 to 1 before it gets here.
bool IsMultipleOf(long long nValue, int nInterval)
{
    return nValue % nInterval == 0;
}
} // namespace

CAlarmInfo::CAlarmInfo()
    : m_bEnabled(true), m_dTimeOfDay(0.0), m_nStartDay(0), m_bHasEnd(false), m_nEndDay(0), m_nKind(Once),
      m_nInterval(1), m_nNumber(1), m_nWeekdayMask(0), m_nExtraFlag(1)
{
    std::memset(m_reserved, 0, sizeof(m_reserved));
    COleDateTime now = ClockNow();
    // The cast drops the fraction: 45000.75 gives start day 45000 and time of day 0.75, which is
    // 18:00.
    m_nStartDay = static_cast<int>(now.m_dt);
    m_dTimeOfDay = now.m_dt - m_nStartDay;
    m_nEndDay = m_nStartDay;
}

CAlarmInfo::CAlarmInfo(const CAlarmInfo& src) : CAlarmInfo()
{
    Copy(src);
}

CAlarmInfo& CAlarmInfo::operator=(const CAlarmInfo& src)
{
    Copy(src);
    return *this;
}

CAlarmInfo::~CAlarmInfo() = default;

void CAlarmInfo::Copy(const CAlarmInfo& src)
{
    if (this == &src)
    {
        return;
    }
    m_bEnabled = src.m_bEnabled;
    m_dTimeOfDay = src.m_dTimeOfDay;
    m_nStartDay = src.m_nStartDay;
    m_bHasEnd = src.m_bHasEnd;
    m_nEndDay = src.m_nEndDay;
    m_nKind = src.m_nKind;
    m_nInterval = src.m_nInterval;
    m_strDescription = src.m_strDescription;
    m_strText2 = src.m_strText2;
    m_strText3 = src.m_strText3;
    m_nNumber = src.m_nNumber;
    m_nWeekdayMask = src.m_nWeekdayMask;
    // The whole value list travels, so a copy never loses stored values.
    m_values.Copy(src.m_values);
    m_nExtraFlag = src.m_nExtraFlag;
    std::memcpy(m_reserved, src.m_reserved, sizeof(m_reserved));
}

bool CAlarmInfo::IsEqual(const CAlarmInfo& other) const
{
    if (!SameStoredDouble(m_dTimeOfDay, other.m_dTimeOfDay) || m_nStartDay != other.m_nStartDay || m_nKind != other.m_nKind ||
        m_nInterval != other.m_nInterval || m_bHasEnd != other.m_bHasEnd ||
        (m_bHasEnd && m_nEndDay != other.m_nEndDay) || m_nWeekdayMask != other.m_nWeekdayMask)
    {
        return false;
    }
    if (m_strDescription != other.m_strDescription || m_strText2 != other.m_strText2 || m_strText3 != other.m_strText3)
    {
        return false;
    }
    if (m_bEnabled != other.m_bEnabled || m_nExtraFlag != other.m_nExtraFlag || m_nNumber != other.m_nNumber ||
        std::memcmp(m_reserved, other.m_reserved, sizeof(m_reserved)) != 0)
    {
        return false;
    }
    // Compared first, because the loop below uses one index for both lists.
    if (m_values.GetSize() != other.m_values.GetSize())
    {
        return false;
    }
    for (INT_PTR i = 0; i < m_values.GetSize(); ++i)
    {
        if (m_values[i] != other.m_values[i])
        {
            return false;
        }
    }
    return true;
}

// Leaves day untouched and returns false when the number has no calendar date. The weekday comes
// from GetDayOfWeek because wDayOfWeek in SYSTEMTIME counts from 0 for Sunday, while the weekdays
// here count from 1.
bool CAlarmInfo::ToCalendarDay(int nDayNumber, CalendarDay& day)
{
    SYSTEMTIME st = {};
    if (!COleDateTime(static_cast<DATE>(nDayNumber)).GetAsSystemTime(st))
    {
        return false;
    }
    day.nYear = st.wYear;
    day.nMonth = st.wMonth;
    day.nDay = st.wDay;
    day.nWeekday = GetDayOfWeek(day.nYear, day.nMonth, day.nDay);
    return true;
}

bool CAlarmInfo::IsDueOn(const COleDateTime& date) const
{
    try
    {
        if (!m_bEnabled || date.GetStatus() != COleDateTime::valid)
        {
            return false;
        }
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(date.m_dt > kMinDayNumber && date.m_dt < kMaxDayNumber))
        {
            return false;
        }
        // Cutting towards zero also suits negative OLE dates, where -1.25 means day -1 at 06:00.
        int nDay = static_cast<int>(date.m_dt); // the whole part
        // kNoEndDay lies above kMaxDayNumber, so without an end the upper test below cannot fail.
        int nLastDay = m_bHasEnd ? m_nEndDay : kNoEndDay;
        if (nDay < m_nStartDay || nDay > nLastDay)
        {
            return false;
        }
        return MatchesRule(nDay);
    }
    catch (...)
    {
        return false;
    }
}

bool CAlarmInfo::MatchesRule(int nDayNumber) const
{
    int nInterval = m_nInterval < 1 ? 1 : m_nInterval;
    // Widened before the subtraction, since a start day near the limits of int would overflow it.
    // IsDueOn has already refused days before the start, so the result is not negative.
    long long nDiff = static_cast<long long>(nDayNumber) - m_nStartDay;
    switch (m_nKind)
    {
    case Once:
        return nDiff == 0;
    case EveryNDays:
        return IsMultipleOf(nDiff, nInterval);
    case WeeklyOnWeekdays:
        return MatchesWeekly(nDayNumber, nDiff, nInterval);
    case MonthlyByDate:
    case MonthlyByWeekday:
    case Yearly:
        return MatchesCalendarRule(nDayNumber, nInterval);
    // Load takes over any kind number, so an unknown one ends here and is never due.
    default:
        return false;
    }
}

// Weeks are blocks of seven days counted from the start day, not from Sunday. With interval 2,
// days 0 to 6 after the start are block 0 and may match, days 7 to 13 are block 1 and may not, and
// days 14 to 20 may again.
bool CAlarmInfo::MatchesWeekly(int nDayNumber, long long nDiff, int nInterval) const
{
    CalendarDay day = {};
    return IsMultipleOf(nDiff / 7, nInterval) && ToCalendarDay(nDayNumber, day) && IsWeekdaySet(day.nWeekday);
}

bool CAlarmInfo::MatchesCalendarRule(int nDayNumber, int nInterval) const
{
    CalendarDay day = {};
    CalendarDay start = {};
    if (!ToCalendarDay(nDayNumber, day) || !ToCalendarDay(m_nStartDay, start))
    {
        return false;
    }
    // Counts calendar months without looking at the day: November 2023 to February 2024 gives 12 *
    // 1 + 2 - 11 = 3.
    int nMonths = 12 * (day.nYear - start.nYear) + day.nMonth - start.nMonth;
    if (m_nKind == MonthlyByDate)
    {
        // A start on the 31st matches only in months that have a 31st.
        return IsMultipleOf(nMonths, nInterval) && day.nDay == start.nDay;
    }
    if (m_nKind == MonthlyByWeekday)
    {
        if (!IsMultipleOf(nMonths, nInterval) || day.nWeekday != start.nWeekday)
        {
            return false;
        }
        // Days 1 to 7 give 0, days 29 to 31 give 4.
        int nWeek = (day.nDay - 1) / 7;
        int nStartWeek = (start.nDay - 1) / 7;
        bool bLastOfMonth = day.nDay + 7 > GetDaysInMonth(day.nYear, day.nMonth);
        // A start in the fifth week falls back to the last such weekday of a shorter month. With a
        // start on the 30th, the 24th of a 30-day month has week 3 and 24 + 7 > 30, so it matches;
        // the 23rd does not, as 23 + 7 is not above 30 and the 30th itself follows.
        return nWeek == nStartWeek || (nWeek < nStartWeek && bLastOfMonth);
    }
    if (!IsMultipleOf(day.nYear - start.nYear, nInterval))
    {
        return false;
    }
    // An alarm from 29 February falls on 1 March in years without that day; in leap years only the
    // 29th matches.
    bool bSameDay = day.nMonth == start.nMonth && day.nDay == start.nDay;
    bool bLeapDayMoved =
        start.nMonth == 2 && start.nDay == 29 && day.nMonth == 3 && day.nDay == 1 && GetDaysInMonth(day.nYear, 2) == 28;
    return bSameDay || bLeapDayMoved;
}

bool CAlarmInfo::IsWeekdaySet(int nWeekday) const
{
    if (nWeekday < 1 || nWeekday > 7)
    {
        return false;
    }
    // Bit 7 belongs to no weekday, so a mask of 0x80 counts as empty.
    if ((m_nWeekdayMask & 0x7F) != 0)
    {
        return (m_nWeekdayMask & (1 << (nWeekday - 1))) != 0;
    }
    CalendarDay start = {};
    return ToCalendarDay(m_nStartDay, start) && start.nWeekday == nWeekday;
}

// Ignores weekdays outside 1 to 7. Clearing the last set bit does not silence the alarm, because
// IsWeekdaySet then goes by the start day's weekday.
void CAlarmInfo::SetWeekday(int nWeekday, bool bOn)
{
    if (nWeekday < 1 || nWeekday > 7)
    {
        return;
    }
    BYTE bit = static_cast<BYTE>(1 << (nWeekday - 1));
    m_nWeekdayMask = static_cast<BYTE>(bOn ? (m_nWeekdayMask | bit) : (m_nWeekdayMask & ~bit));
}

// Tries candidates from 2 upwards and scans the whole array again for each: with 2, 3 and 5 taken
// it settles on 4. Without bAdd the array stays as it is, so the next call would find the same
// number unless the caller adds it.
CIntArray& CAlarmInfo::AssignUniqueNumber(CIntArray& nNumbers, bool bAdd)
{
    // Linear scan: callers append, so the array need not be sorted.
    int nCandidate = 2;
    for (bool bTaken = true; bTaken;)
    {
        bTaken = false;
        for (INT_PTR i = 0; i < nNumbers.GetSize() && !bTaken; ++i)
        {
            bTaken = nNumbers[i] == nCandidate;
        }
        if (bTaken)
        {
            ++nCandidate;
        }
    }
    m_nNumber = nCandidate;
    if (bAdd)
    {
        nNumbers.Add(nCandidate);
    }
    return nNumbers;
}

void CAlarmInfo::GetDisplayText(CString& strOut, LPCWSTR pszItemTitle) const
{
    CString strTitle(pszItemTitle != nullptr ? pszItemTitle : L"");
    if (m_strDescription.IsEmpty())
    {
        strOut = strTitle;
        return;
    }
    strOut = m_strDescription;
    if (!strTitle.IsEmpty())
    {
        strOut += L" (";
        strOut += strTitle;
        strOut += L")";
    }
}

bool CAlarmInfo::FindText(const CString& strText, bool bCaseSensitive, bool bWholeWord) const
{
    // The scope operator is needed: inside the class the plain name finds the member, not the
    // global function.
    return ::FindText(m_strDescription, strText, bCaseSensitive, bWholeWord) >= 0;
}

bool CAlarmInfo::MatchesQuery(const CSearchQuery& query, CString* pSnippet) const
{
    return query.Match(m_strDescription, pSnippet) == CSearchQuery::Matched;
}

LONGLONG CAlarmInfo::GetSizeEstimate() const
{
    LONGLONG nTextLength = m_strDescription.GetLength() + m_strText2.GetLength() + m_strText3.GetLength();
    // Counted in units of two bytes: 4 for each stored value, 1 for each character and a fixed
    // 112. Two values and ten characters give 2 * (8 + 10 + 112) = 260.
    return 2 * (4 * static_cast<LONGLONG>(m_values.GetSize()) + nTextLength + 112);
}

void CAlarmInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        Store(ar);
    }
    else
    {
        Load(ar);
    }
}

void CAlarmInfo::Store(CArchive& ar) const
{
    ar << m_dTimeOfDay << m_nStartDay << static_cast<BYTE>(m_bHasEnd ? 1 : 0) << m_nEndDay << m_nKind << m_nInterval;
    ar << m_strDescription << m_strText2 << m_strText3;
    ar << m_nNumber << m_nWeekdayMask << static_cast<BYTE>(m_bEnabled ? 1 : 0) << m_nExtraFlag;
    ar.Write(m_reserved, sizeof(m_reserved));
    ar << static_cast<int>(m_values.GetSize());
    for (INT_PTR i = 0; i < m_values.GetSize(); ++i)
    {
        ar << m_values[i];
    }
}

void CAlarmInfo::Load(CArchive& ar)
{
    // Read into a copy so that a failure leaves this alarm as it was.
    CAlarmInfo loaded(*this);
    BYTE nHasEnd = 0;
    BYTE nEnabled = 0;
    ar >> loaded.m_dTimeOfDay >> loaded.m_nStartDay >> nHasEnd >> loaded.m_nEndDay >> loaded.m_nKind >>
        loaded.m_nInterval;
    ar >> loaded.m_strDescription >> loaded.m_strText2 >> loaded.m_strText3;
    ar >> loaded.m_nNumber >> loaded.m_nWeekdayMask >> nEnabled >> loaded.m_nExtraFlag;
    ReadExact(ar, loaded.m_reserved, sizeof(loaded.m_reserved));
    int nCount = 0;
    ar >> nCount;
    // The count comes from the archive, so it is tested against 8 bytes for each value before
    // SetSize allocates by it.
    if (!ar.CanHold(nCount, 8))
    {
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    loaded.m_values.SetSize(nCount);
    for (int i = 0; i < nCount; ++i)
    {
        ar >> loaded.m_values[i];
    }
    loaded.m_bHasEnd = nHasEnd != 0;
    loaded.m_bEnabled = nEnabled != 0;
    // Reached only when each read before it succeeded.
    Copy(loaded);
}
