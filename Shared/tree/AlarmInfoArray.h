#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/tree/AlarmInfo.h"

class CByteBuffer;

// An item's alarm list. Archive: int32 count, then each alarm's archive.
class CAlarmInfoArray : public CArray<CAlarmInfo, const CAlarmInfo&>
{
public:
    void Copy(const CAlarmInfoArray& src);
    bool IsEqual(const CAlarmInfoArray& other) const;
    // Index of the first alarm with that number, -1 when none.
    int FindByNumber(int nNumber) const;
    // Removes the alarms embedded in a note body (every number but 1).
    void RemoveTextAlarms();

    // Loads or stores the list; errors are logged and swallowed. A failed
    // load keeps the alarms read so far.
    void Serialize(CArchive& ar) override;
    // The same, telling whether it succeeded.
    bool SerializeChecked(CArchive& ar);

    // Reads the list from the bytes; an empty buffer changes nothing.
    bool LoadFromBuffer(const CByteBuffer& buffer);
    // Writes the list into the buffer; on failure the buffer is left empty.
    bool SaveToBuffer(CByteBuffer& buffer);

private:
    void Load(CArchive& ar);
    void Store(CArchive& ar);
};
