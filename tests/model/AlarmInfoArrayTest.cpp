/*
 * Pins the byte form in which a CAlarmInfoArray is saved and loaded, what a load keeps when the
 * bytes are damaged, and the list calls on top of it. GoldenAlarm and GoldenBytes describe one and
 * the same alarm, as fields and as bytes, so saving the one must give the other and loading turns
 * it back. Odd input is made by overwriting a copy of the golden bytes at the offset constants, or
 * by cutting a saved buffer short. ToBuffer and ToBytes carry the bytes between vectors and the
 * class's own buffer.
 */
#include "Shared/tree/AlarmInfoArray.h"

#include "Shared/core/ByteBuffer.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The constructor takes the start day and time from the clock, so those and the end day are set
// here; otherwise the saved bytes would change from run to run. The enabled flag and the second
// text keep their defaults, true and empty, and GoldenBytes counts on that.
CAlarmInfo GoldenAlarm()
{
    CAlarmInfo alarm;
    alarm.m_dTimeOfDay = 0.5;
    alarm.m_nStartDay = 0x0000B12C;
    alarm.m_bHasEnd = true;
    alarm.m_nEndDay = 0x0000B158;
    alarm.m_nKind = 2;
    alarm.m_nInterval = 3;
    alarm.m_strDescription = L"Hi";
    alarm.m_strText3 = L"x";
    alarm.m_nNumber = 7;
    alarm.m_nWeekdayMask = 0x41;
    alarm.m_nExtraFlag = 1;
    alarm.m_reserved[0] = 0xAB;
    // Eight different bytes, so a swapped byte order or a value cut to 32 bits shows in the tail
    // of GoldenBytes.
    alarm.m_values.Add(0x0102030405060708LL);
    return alarm;
}

// Must be changed together with GoldenAlarm and the offsets below: a longer description, for
// example, moves everything after it.
std::vector<BYTE> GoldenBytes()
{
    std::vector<BYTE> bytes = {
        0x01, 0x00, 0x00, 0x00,                         // alarm count
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, // time of day 0.5
        0x2C, 0xB1, 0x00, 0x00,                         // start day
        0x01,                                           // has end
        0x58, 0xB1, 0x00, 0x00,                         // end day
        0x02, 0x00, 0x00, 0x00,                         // kind
        0x03, 0x00, 0x00, 0x00,                         // interval
        0xFF, 0xFE, 0xFF, 0x02, 'H',  0x00, 'i',  0x00, // description
        0xFF, 0xFE, 0xFF, 0x00,                         // second text
        0xFF, 0xFE, 0xFF, 0x01, 'x',  0x00,             // third text
        0x07, 0x00, 0x00, 0x00,                         // number
        0x41,                                           // weekday mask
        0x01,                                           // enabled
        0x01,                                           // extra flag
    };
    // The reserved block is stored as 100 bare bytes with no length in front, which is why the
    // value count offset adds a plain 100.
    std::vector<BYTE> reserved(100, 0);
    reserved[0] = 0xAB;
    bytes.insert(bytes.end(), reserved.begin(), reserved.end());
    const BYTE tail[] = {0x01, 0x00, 0x00, 0x00, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    bytes.insert(bytes.end(), std::begin(tail), std::end(tail));
    return bytes;
}

// Offsets into GoldenBytes, after the alarm count (4), the time (8) and the start day (4): 16.
const size_t kHasEndOffset = 4 + 8 + 4;
// Adds the has-end byte, three 4-byte numbers, the texts (8, 4 and 6 bytes), the number and the
// weekday mask: 16 + 1 + 12 + 8 + 4 + 6 + 4 + 1 = 52. The text sizes are those of the golden
// alarm, so this fits no other.
const size_t kEnabledOffset = kHasEndOffset + 1 + 3 * 4 + 8 + 4 + 6 + 4 + 1;
const size_t kExtraFlagOffset = kEnabledOffset + 1;
const size_t kValueCountOffset = kExtraFlagOffset + 1 + 100;

CByteBuffer ToBuffer(const std::vector<BYTE>& bytes)
{
    CByteBuffer buffer(bytes.size());
    // The data pointer of an empty vector may be null, which memcpy must not be given even for
    // zero bytes.
    if (!bytes.empty())
    {
        memcpy(buffer.GetData(), bytes.data(), bytes.size());
    }
    return buffer;
}

std::vector<BYTE> ToBytes(const CByteBuffer& buffer)
{
    return std::vector<BYTE>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Differs from a default alarm in its number alone; start day and time still come from the clock.
CAlarmInfo NumberedAlarm(int nNumber)
{
    CAlarmInfo alarm;
    alarm.m_nNumber = nNumber;
    return alarm;
}
} // namespace

class AlarmInfoArrayTest : public ::testing::Test
{
protected:
    // Lives as long as the fixture, which gtest builds anew for each test; the damage test looks
    // for the logged error in it.
    TestLogHost m_host;
};

TEST_F(AlarmInfoArrayTest, ArchiveBytesAreTheGoldenForm)
{
    CAlarmInfoArray alarms;
    alarms.Add(GoldenAlarm());
    CByteBuffer buffer;
    ASSERT_TRUE(alarms.SaveToBuffer(buffer));
    EXPECT_EQ(GoldenBytes(), ToBytes(buffer));

    CAlarmInfoArray loaded;
    ASSERT_TRUE(loaded.LoadFromBuffer(ToBuffer(GoldenBytes())));
    ASSERT_EQ(1, loaded.GetSize());
    EXPECT_TRUE(loaded[0].IsEqual(GoldenAlarm()));
    EXPECT_TRUE(loaded.IsEqual(alarms));
}

TEST_F(AlarmInfoArrayTest, RoundTripOfSeveralAlarms)
{
    CAlarmInfoArray alarms;
    alarms.Add(GoldenAlarm());
    CAlarmInfo second;
    second.m_bEnabled = false;
    // 300 characters don't fit the single length byte that the short golden texts use.
    second.m_strDescription = CString(L'z', 300); // long length prefix
    second.m_strText2 = L"\x00E9t\x00E9";
    alarms.Add(second);
    alarms.Add(CAlarmInfo());
    CByteBuffer buffer;
    ASSERT_TRUE(alarms.SaveToBuffer(buffer));
    CAlarmInfoArray loaded;
    loaded.Add(CAlarmInfo()); // replaced by the load
    ASSERT_TRUE(loaded.LoadFromBuffer(buffer));
    EXPECT_TRUE(loaded.IsEqual(alarms));

    CAlarmInfoArray empty;
    // The buffer still holds three alarms here, so the save has to shrink it to the bare count of
    // 4 bytes, and loading that count of 0 has to clear the list.
    ASSERT_TRUE(empty.SaveToBuffer(buffer));
    EXPECT_EQ(4u, buffer.GetSize());
    ASSERT_TRUE(loaded.LoadFromBuffer(buffer));
    EXPECT_EQ(0, loaded.GetSize());
}

// The two real flags become true for any nonzero byte and are saved as 1, while the extra flag is
// a byte whose value has to survive: 7 in, 7 out.
TEST_F(AlarmInfoArrayTest, LoadNormalisesFlagsAndKeepsTheExtraFlag)
{
    std::vector<BYTE> bytes = GoldenBytes();
    bytes[kHasEndOffset] = 5;
    bytes[kEnabledOffset] = 9;
    bytes[kExtraFlagOffset] = 7;
    CAlarmInfoArray loaded;
    ASSERT_TRUE(loaded.LoadFromBuffer(ToBuffer(bytes)));
    ASSERT_EQ(1, loaded.GetSize());
    EXPECT_TRUE(loaded[0].m_bHasEnd);
    EXPECT_TRUE(loaded[0].m_bEnabled);
    EXPECT_EQ(7, loaded[0].m_nExtraFlag);
    CByteBuffer buffer;
    ASSERT_TRUE(loaded.SaveToBuffer(buffer));
    std::vector<BYTE> saved = ToBytes(buffer);
    EXPECT_EQ(1, saved[kHasEndOffset]);
    EXPECT_EQ(1, saved[kEnabledOffset]);
    EXPECT_EQ(7, saved[kExtraFlagOffset]);
}

TEST_F(AlarmInfoArrayTest, DamagedDataIsLoggedAndKeepsWhatWasRead)
{
    CAlarmInfoArray two;
    two.Add(GoldenAlarm());
    two.Add(GoldenAlarm());
    CByteBuffer buffer;
    ASSERT_TRUE(two.SaveToBuffer(buffer));
    std::vector<BYTE> truncated = ToBytes(buffer);
    // Each golden alarm takes 162 bytes. The last 12 are the value list, so cutting 20 ends the
    // data inside the reserved block of the second alarm: the first stays, the half-read one is
    // not added.
    truncated.resize(truncated.size() - 20);

    CAlarmInfoArray loaded;
    EXPECT_FALSE(loaded.LoadFromBuffer(ToBuffer(truncated)));
    EXPECT_EQ(1, loaded.GetSize());
    EXPECT_TRUE(m_host.LogContains(L"Error: General exception caught on serializing alarm array information."));

    struct Damage
    {
        // Printed when a case fails, to tell the rows apart.
        const char* pszName;
        size_t nOffset;
        std::vector<BYTE> bytes;
        // Alarms left in the list after the failed load.
        INT_PTR nKept;
    };
    // A negative list count stops the load before any alarm. The huge one lets the golden alarm in
    // and fails when the data ends at the second. A bad value count spoils the alarm it belongs
    // to, so nothing is kept.
    const Damage damages[] = {
        {"negative list count", 0, {0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"huge list count", 0, {0xFF, 0xFF, 0xFF, 0x7F}, 1},
        {"negative value count", kValueCountOffset, {0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"value count beyond the data", kValueCountOffset, {0x00, 0x00, 0x00, 0x10}, 0},
    };
    for (const Damage& damage : damages)
    {
        std::vector<BYTE> bytes = GoldenBytes();
        // Overwrites in place, so the length and all later offsets stay as they were.
        std::copy(damage.bytes.begin(), damage.bytes.end(), bytes.begin() + static_cast<ptrdiff_t>(damage.nOffset));
        CAlarmInfoArray damaged;
        EXPECT_FALSE(damaged.LoadFromBuffer(ToBuffer(bytes))) << damage.pszName;
        EXPECT_EQ(damage.nKept, damaged.GetSize()) << damage.pszName;
    }

    CAlarmInfoArray untouched;
    untouched.Add(GoldenAlarm());
    // An empty buffer counts as success and leaves the list alone, unlike a stored count of 0,
    // which empties it.
    EXPECT_TRUE(untouched.LoadFromBuffer(CByteBuffer()));
    EXPECT_EQ(1, untouched.GetSize());
}

TEST_F(AlarmInfoArrayTest, ListOperations)
{
    CAlarmInfoArray alarms;
    alarms.Add(NumberedAlarm(2));
    alarms.Add(NumberedAlarm(1));
    alarms.Add(NumberedAlarm(3));
    alarms.Add(NumberedAlarm(1));
    // Two alarms carry number 1, at index 1 and 3; the first is found.
    EXPECT_EQ(1, alarms.FindByNumber(1));
    EXPECT_EQ(2, alarms.FindByNumber(3));
    EXPECT_EQ(-1, alarms.FindByNumber(4));

    CAlarmInfoArray copy;
    copy.Add(NumberedAlarm(9));
    copy.Copy(alarms);
    EXPECT_TRUE(copy.IsEqual(alarms));
    // Shows that Copy made alarms of its own: with shared ones the change would reach both lists
    // and they would still be equal.
    copy[3].m_strDescription = L"changed";
    EXPECT_FALSE(copy.IsEqual(alarms));
    copy.RemoveAt(3);
    // The three alarms left match the first three of the source, so here the count alone makes the
    // difference.
    EXPECT_FALSE(copy.IsEqual(alarms));

    // Alarms with number 1 stay, in their order; 2 and 3 go.
    alarms.RemoveTextAlarms();
    ASSERT_EQ(2, alarms.GetSize());
    EXPECT_EQ(1, alarms[0].m_nNumber);
    EXPECT_EQ(1, alarms[1].m_nNumber);
}
