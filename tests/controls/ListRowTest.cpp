/*
 * Checks that a list row keeps its column texts, id and data and deletes the object attached to
 * it, and that leave tracking succeeds for a real window and fails for a null handle.
 */
#include "Shared/controls/ListRow.h"
#include "Shared/controls/TrackMouseLeave.h"
#include "Shared/framework/CException.h"
#include "tests/controls/ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class CCountedObject : public CObject
{
public:
    explicit CCountedObject(int& nDeleted) : m_nDeleted(nDeleted) {}
    ~CCountedObject() override { ++m_nDeleted; }

private:
    // A reference to the test's own counter, so the count can still be read once the object is
    // gone.
    int& m_nDeleted;
};

TEST(ListRowTest, ColumnTextReportsCaseSensitiveChanges)
{
    CListRow row(3, CRecordId(7), 99);
    EXPECT_EQ(3, row.m_columns.GetSize());
    EXPECT_EQ(0, row.m_nValue);
    EXPECT_EQ(99u, row.m_nData);
    EXPECT_EQ(0, row.m_id.CompareInt(7));
    EXPECT_FALSE(row.SetColumnText(1, L""));
    EXPECT_TRUE(row.SetColumnText(1, L"Name"));
    EXPECT_FALSE(row.SetColumnText(1, L"Name"));
    EXPECT_TRUE(row.SetColumnText(1, L"name"));
    EXPECT_STREQ(L"name", row.m_columns[1].GetString());
    // Three columns give valid indexes 0 to 2, so 3 is the first one refused.
    EXPECT_THROW(row.SetColumnText(3, L"x"), CInvalidArgException);
}

TEST(ListRowTest, OwnedObjectDiesWithTheRow)
{
    int nDeleted = 0;
    {
        CListRow row(1, CRecordId(), 0);
        row.m_pObject = new CCountedObject(nDeleted);
    }
    EXPECT_EQ(1, nDeleted);
}

TEST(TrackMouseLeaveTest, AsksForTheLeaveNotificationOfAWindow)
{
    EXPECT_TRUE(TrackMouseLeave(SharedParent().m_hWnd));
    EXPECT_FALSE(TrackMouseLeave(nullptr));
}
} // namespace
