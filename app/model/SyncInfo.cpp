/*
 * Stores one item's sync counters and decides whether the item changed since the last run. Marking
 * lifts a counter just above its value at that run, and the IsChangedSince checks compare it with
 * what both sides recorded.
 */
#include "SyncInfo.h"

#include "Shared/core/Clock.h"
#include "Shared/core/Logger.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CException.h"

namespace
{
// Now as an OLE date, local time, cut to whole seconds.
double NowInWholeSeconds()
{
    COleDateTime now = ClockNow();
    COleDateTime whole;
    // Dropping the fraction lets MarkPositionChanged compare times for equality within one second.
    whole.SetDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond());
    return whole;
}
} // namespace

void CSyncInfo::Serialize(CArchive& ar, int nVersion)
{
    if (nVersion != kVersion)
    {
        LogPrintf(L"Error: Cannot load Sync Info object, version number is unsupported - %d", nVersion);
        AfxThrowArchiveException(CArchiveException::badSchema);
    }
    // Stored order: own values first, then the partner's.
    if (ar.IsStoring())
    {
        // The fields carry no tags, so the reading branch must follow exactly this order.
        m_ownId.Serialize(ar);
        ar << m_nContent << m_nPosition << m_dPositionTime << m_nOwnContentAtSync << m_nOwnPositionAtSync;
        m_partnerId.Serialize(ar);
        ar << m_nPartnerContentAtSync << m_nPartnerPositionAtSync << m_dPartnerPositionTimeAtSync;
        ar.Write(m_reserved, kReservedBytes);
        return;
    }
    m_ownId.Serialize(ar);
    ar >> m_nContent >> m_nPosition >> m_dPositionTime >> m_nOwnContentAtSync >> m_nOwnPositionAtSync;
    m_partnerId.Serialize(ar);
    ar >> m_nPartnerContentAtSync >> m_nPartnerPositionAtSync >> m_dPartnerPositionTimeAtSync;
    if (ar.Read(m_reserved, kReservedBytes) != kReservedBytes)
    {
        AfxThrowArchiveException(CArchiveException::endOfFile);
    }
}

bool CSyncInfo::MarkContentChanged()
{
    // With 5 recorded at the last run, the first mark makes the counter 6; a second finds 6 > 5
    // and returns false.
    if (m_partnerId.IsZero() || m_nContent > m_nOwnContentAtSync)
    {
        return false;
    }
    m_nContent = m_nOwnContentAtSync + 1;
    return true;
}

bool CSyncInfo::MarkPositionChanged()
{
    if (m_partnerId.IsZero())
    {
        return false;
    }
    double dNow = NowInWholeSeconds();
    // A move in a later second still returns true: the counter stays one above, but the time is
    // renewed.
    if (m_nPosition > m_nOwnPositionAtSync && m_dPositionTime == dNow)
    {
        return false;
    }
    m_nPosition = m_nOwnPositionAtSync + 1;
    m_dPositionTime = dNow;
    return true;
}

bool CSyncInfo::IsContentChangedSince(const CSyncInfo& partner) const
{
    // Being above either side's record is enough; the partner's record holds the value it last saw
    // from here.
    return m_nContent > partner.m_nPartnerContentAtSync || m_nContent > m_nOwnContentAtSync;
}

bool CSyncInfo::IsPositionChangedSince(const CSyncInfo& partner) const
{
    return m_nPosition > partner.m_nPartnerPositionAtSync || m_nPosition > m_nOwnPositionAtSync;
}
