#pragma once

#include "Shared/core/RecordId.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/COleDateTime.h"

class CArchive;
class CFile;

// One occurrence of an alarm: when it is due, the item that carries it and
// the alarm's number in the item's list. The second date belongs to the
// reminder window (0 in the scheduler's lists).
struct DueAlarmEntry
{
    COleDateTime m_due;
    CRecordId m_itemId;
    int m_nAlarmNumber = 0;
    COleDateTime m_second;

    // Same item, number and due time within half a second.
    bool IsSame(const DueAlarmEntry& other) const;
    void CopyFrom(const DueAlarmEntry& other);
    void Serialize(CArchive& ar);
};

// A list of occurrences; archive: int32 count, then the entries.
class CDueAlarmArray : public CArray<DueAlarmEntry, const DueAlarmEntry&>
{
public:
    // Loading drops entries due more than 5 days ago; a file of 3 bytes or
    // less loads an empty list.
    void Serialize(CFile& file, bool bStore);
};
