#include "Shared/core/Clock.h"
#include "app/integration/ServerNotifications.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

namespace
{
// A host that reports the given running build.
class BuildHost : public TestLogHost
{
public:
    explicit BuildHost(unsigned nBuild) : m_nBuild(nBuild) {}
    unsigned GetBuildNumber() override { return m_nBuild; }

private:
    unsigned m_nBuild;
};

CServerNotice Notice(LPCWSTR pszText, int nExpiryDay, int nExpiryBuild, int nId)
{
    return CServerNotice{pszText, CString(L"https://n.test/") + pszText, nExpiryDay, 0, nExpiryBuild, nId};
}

// The clock moved forward to one second into a 65 s turn.
class ClockAtTurn
{
public:
    explicit ClockAtTurn(int nTurn)
    {
        SetClockOffsetSeconds(0.0);
        ULONGLONG nTicks = ClockTicks();
        double dToNextTurn = static_cast<double>(65000u - static_cast<DWORD>(nTicks) % 65000u) / 1000.0;
        SetClockOffsetSeconds(dToNextTurn + 65.0 * nTurn + 1.0);
    }
    ~ClockAtTurn() { SetClockOffsetSeconds(0.0); }
};
} // namespace

TEST(ServerNotices, TwoNoticesAlternateEvery65Seconds)
{
    BuildHost host(1410);
    CServerNotifications store;
    store.m_notices.Add(Notice(L"one", 0, 99999, 1));
    store.m_notices.Add(Notice(L"two", 0, 99999, 2));
    CString texts[3];
    CString link;
    for (int i = 0; i < 3; ++i)
    {
        ClockAtTurn clock(i);
        ASSERT_TRUE(store.GetNoticeToShow(texts[i], link));
        EXPECT_EQ(L"https://n.test/" + texts[i], link);
    }
    EXPECT_NE(texts[0], texts[1]);
    EXPECT_EQ(texts[0], texts[2]);
}

TEST(ServerNotices, ExpiredDaysAndReachedBuildsArePurgedBeforeThePick)
{
    BuildHost host(1410);
    int nToday = static_cast<int>(static_cast<DATE>(ClockNow()));
    CServerNotifications store;
    store.m_notices.Add(Notice(L"yesterday", nToday - 1, 99999, 1));
    store.m_notices.Add(Notice(L"build1410", 0, 1410, 2));
    store.m_notices.Add(Notice(L"build1411", 0, 1411, 3));
    store.m_notices.Add(Notice(L"today", nToday, 99999, 4));
    CString text;
    CString link;
    ASSERT_TRUE(store.GetNoticeToShow(text, link));
    ASSERT_EQ(2, store.m_notices.GetSize());
    EXPECT_EQ(L"build1411", store.m_notices[0].m_strText);
    EXPECT_EQ(L"today", store.m_notices[1].m_strText);

    // The same notice stays on an earlier build.
    CServerNotifications older;
    older.m_notices.Add(Notice(L"build1410", 0, 1410, 2));
    older.Purge(1409, ClockNow());
    EXPECT_EQ(1, older.m_notices.GetSize());
}

TEST(ServerNotices, NoNoticeGivesEmptyTexts)
{
    BuildHost host(1410);
    CServerNotifications store;
    store.m_notices.Add(Notice(L"old", 0, 1000, 1));
    CString text = L"x";
    CString link = L"y";
    EXPECT_FALSE(store.GetNoticeToShow(text, link));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(link.IsEmpty());
}
