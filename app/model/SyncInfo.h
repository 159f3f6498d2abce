#pragma once

#include "Shared/core/RecordId.h"

#include <windows.h>

#include <vector>

class CArchive;

// The change record of one item within one sync relationship. Counters only
// grow; a side changed an item since the last run when its counter is above
// the value recorded at that run. Times are OLE dates, local, whole seconds.
class CSyncInfo
{
public:
    static const int kVersion = 3;
    static const int kReservedBytes = 128;

    CRecordId m_ownId;
    ULONGLONG m_nContent = 0;
    ULONGLONG m_nPosition = 0;
    double m_dPositionTime = 0.0;
    CRecordId m_partnerId; // zero until the item was paired
    ULONGLONG m_nOwnContentAtSync = 0;
    ULONGLONG m_nOwnPositionAtSync = 0;
    ULONGLONG m_nPartnerContentAtSync = 0;
    ULONGLONG m_nPartnerPositionAtSync = 0;
    double m_dPartnerPositionTimeAtSync = 0.0; // stored, never compared
    BYTE m_reserved[kReservedBytes] = {};

    // Records of other versions are refused with a log line (throws a
    // CArchiveException so that the caller stops reading).
    void Serialize(CArchive& ar, int nVersion);
    // Raise the counter once per run; true when it changed. Only paired
    // records are marked.
    bool MarkContentChanged();
    bool MarkPositionChanged();

    bool IsContentChangedSince(const CSyncInfo& partner) const;
    bool IsPositionChangedSince(const CSyncInfo& partner) const;
};

typedef std::vector<CSyncInfo> CSyncInfoArray;
