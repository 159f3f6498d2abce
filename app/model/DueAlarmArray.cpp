/*
 * Compares alarm occurrences and moves lists of them between memory and a file. An entry's
 * Serialize serves both directions, so its fields have one order for writing and reading. A load
 * checks the count against the file's length, reads the entries and then drops the old ones; a
 * failure on the way leaves the list empty, while a failed store leaves the list in memory as it
 * was.
 */
#include "DueAlarmArray.h"

#include "Shared/core/Clock.h"
#include "Shared/core/Logger.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CException.h"
#include "Shared/framework/CFile.h"

namespace
{
// In days, the unit of the date values: 0.5 / 86400.
const double kHalfSecond = 5.787037037037037e-6;
const double kKeepDays = 5.0;
const ULONGLONG kMinStoredBytes = 3;
// Status and date twice, the item id and the alarm number.
const ULONGLONG kEntryBytes = 2 * (4 + 8) + 16 + 4;

void SerializeDate(CArchive& ar, COleDateTime& date)
{
    if (ar.IsStoring())
    {
        ar << static_cast<int>(date.GetStatus()) << static_cast<double>(date);
        return;
    }
    int nStatus = 0;
    double dValue = 0;
    ar >> nStatus >> dValue;
    // The stored status goes on last, so it replaces whatever status the constructor derived from
    // the number.
    date = COleDateTime(dValue);
    date.SetStatus(static_cast<COleDateTime::DateTimeStatus>(nStatus));
}
} // namespace

bool DueAlarmEntry::IsSame(const DueAlarmEntry& other) const
{
    if (m_due.GetStatus() != other.m_due.GetStatus() || m_itemId != other.m_itemId ||
        m_nAlarmNumber != other.m_nAlarmNumber)
    {
        return false;
    }
    if (m_due.GetStatus() == COleDateTime::valid)
    {
        double dDiff = static_cast<double>(m_due) - static_cast<double>(other.m_due);
        return dDiff < kHalfSecond && dDiff > -kHalfSecond;
    }
    // Two null dates match whatever their values; dates of another invalid status do not match,
    // not even themselves.
    return m_due.GetStatus() == COleDateTime::null;
}

void DueAlarmEntry::CopyFrom(const DueAlarmEntry& other)
{
    m_due = other.m_due;
    m_itemId = other.m_itemId;
    m_nAlarmNumber = other.m_nAlarmNumber;
    m_second = COleDateTime(0.0);
}

void DueAlarmEntry::Serialize(CArchive& ar)
{
    SerializeDate(ar, m_due);
    m_itemId.Serialize(ar);
    if (ar.IsStoring())
    {
        ar << m_nAlarmNumber;
    }
    else
    {
        ar >> m_nAlarmNumber;
    }
    SerializeDate(ar, m_second);
}

void CDueAlarmArray::Serialize(CFile& file, bool bStore)
{
    if (!bStore && file.GetLength() <= kMinStoredBytes)
    {
        RemoveAll();
        return;
    }
    try
    {
        CArchive ar(&file, bStore ? CArchive::store : CArchive::load, 4096);
        if (bStore)
        {
            ar << static_cast<int>(GetSize());
            for (INT_PTR i = 0; i < GetSize(); ++i)
            {
                ElementAt(i).Serialize(ar);
            }
            ar.Close();
            return;
        }
        int nCount = 0;
        // An entry takes 44 bytes, so a file of 100 bytes allows a count of at most 2.
        ar >> nCount;
        // A damaged count must not allocate more than the file can hold.
        if (nCount < 0 || static_cast<ULONGLONG>(nCount) > file.GetLength() / kEntryBytes)
        {
            AfxThrowInvalidArgException();
        }
        SetSize(nCount);
        for (INT_PTR i = 0; i < nCount; ++i)
        {
            ElementAt(i).Serialize(ar);
        }
        double dOldest = static_cast<double>(ClockNow()) - kKeepDays;
        // Backwards, so that a removal shifts only entries already checked.
        for (INT_PTR i = GetSize() - 1; i >= 0; --i)
        {
            if (static_cast<double>(GetAt(i).m_due) < dOldest)
            {
                RemoveAt(i);
            }
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on laoding snoozed/dismissed alarms");
        if (!bStore)
        {
            RemoveAll();
        }
    }
}
