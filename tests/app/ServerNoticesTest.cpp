/*
 * Checks the store of server notices: how it parses a reply, drops expired entries and picks the
 * notice to show. The tests fill m_notices directly or feed ParseReply a Base64 block built by
 * ReplyWithBlock, then look at the stored list. Where the pick depends on time or build,
 * ClockAtTurn shifts the shared clock and BuildHost supplies the running build. Both are locals
 * that must stay alive while the store is asked.
 */
#include "Shared/core/Base64.h"
#include "Shared/core/Clock.h"
#include "app/integration/ServerNotifications.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// An expiry day of 0 means no limit by date, and 99999 stands for a build well above those the
// tests run. The text is also the end of the link, so a test can tell that the two belong
// together.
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
        // The offset is cleared first, so the ticks are read from the unshifted clock. With 20000
        // ms of a turn gone, 45 s remain, and turn 2 gives 45 + 130 + 1 = 176 s. The extra second
        // keeps the time off the edge between two turns.
        SetClockOffsetSeconds(0.0);
        ULONGLONG nTicks = ClockTicks();
        double dToNextTurn = static_cast<double>(65000u - static_cast<DWORD>(nTicks) % 65000u) / 1000.0;
        SetClockOffsetSeconds(dToNextTurn + 65.0 * nTurn + 1.0);
    }
    // The offset is shared by the whole process, so it is put back for the tests that follow.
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
        // Made anew in each round, so the offset is worked out again and cleared before the next
        // one.
        ClockAtTurn clock(i);
        ASSERT_TRUE(store.GetNoticeToShow(texts[i], link));
        EXPECT_EQ(L"https://n.test/" + texts[i], link);
    }
    // Which notice comes first depends on the tick count at the start, so the test asks just for a
    // change and a return.
    EXPECT_NE(texts[0], texts[1]);
    EXPECT_EQ(texts[0], texts[2]);
}

TEST(ServerNotices, ExpiredDaysAndReachedBuildsArePurgedBeforeThePick)
{
    BuildHost host(1410);
    // The whole part of a DATE counts days, the same unit as the expiry day of a notice.
    int nToday = static_cast<int>(static_cast<DATE>(ClockNow()));
    CServerNotifications store;
    store.m_notices.Add(Notice(L"yesterday", nToday - 1, 99999, 1));
    store.m_notices.Add(Notice(L"build1410", 0, 1410, 2));
    store.m_notices.Add(Notice(L"build1411", 0, 1411, 3));
    store.m_notices.Add(Notice(L"today", nToday, 99999, 4));
    CString text;
    CString link;
    ASSERT_TRUE(store.GetNoticeToShow(text, link));
    // The pick removes expired entries from the store itself. A notice ends when the running build
    // equals its expiry build, so 1410 goes and 1411 stays, while one that expires today is still
    // valid.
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
    // Filled beforehand, so the test shows that both are cleared when there is nothing to show.
    CString text = L"x";
    CString link = L"y";
    EXPECT_FALSE(store.GetNoticeToShow(text, link));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(link.IsEmpty());
}

namespace
{
// An update reply whose notice block holds the lines joined by "|>".
CString ReplyWithBlock(const std::string& lines)
{
    // The buffer is read as a terminated string below, so the encoded length has to leave room for
    // the terminator.
    std::vector<wchar_t> text(Base64EncodedLength(lines.size()));
    Base64Encode(text.data(), lines.data(), lines.size());
    return CString(L"Result:[Success] Transmit[") + text.data() + L"] More:[x]";
}
} // namespace

TEST(ServerNotices, BlockDeletesAndAddsOnceById)
{
    CServerNotifications store;
    store.m_notices.Add(Notice(L"seven", 0, 99999, 7));
    // One block can both remove and add: notice 7 goes and notice 8 takes its place.
    const CString strReply = ReplyWithBlock("DELMSG:7|>ID:8|>MSG:Hello there|>URL:https://n.test/8|>END.");
    store.ParseReply(strReply);
    ASSERT_EQ(1, store.m_notices.GetSize());
    EXPECT_EQ(8, store.m_notices[0].m_nId);
    EXPECT_STREQ(L"Hello there", store.m_notices[0].m_strText);
    EXPECT_STREQ(L"https://n.test/8", store.m_notices[0].m_strLink);
    // Without an EXP or EXPBUILD line the notice gets 0 and 99999, which means no limit by day and
    // the high default build.
    EXPECT_EQ(0, store.m_notices[0].m_nExpiryDay);
    EXPECT_EQ(99999, store.m_notices[0].m_nExpiryBuild);
    // The same reply again adds nothing, because id 8 is already known.
    store.ParseReply(strReply);
    EXPECT_EQ(1, store.m_notices.GetSize());
}

TEST(ServerNotices, BlockLines)
{
    // EXP holds day, month and year as DDMMYYYY, so "01032030" must give 1 March 2030. The
    // expected day numbers are computed, which keeps raw counts out of the table.
    const int nFirstOfMarch2030 = static_cast<int>(static_cast<DATE>(COleDateTime(2030, 3, 1, 0, 0, 0)));
    const int nLeapDay2028 = static_cast<int>(static_cast<DATE>(COleDateTime(2028, 2, 29, 0, 0, 0)));
    struct Case
    {
        const char* pszLines;
        int nNotices;
        int nExpiryDay;
        int nExpiryBuild;
        const wchar_t* pszLink;
    };
    // A bad EXP or URL loses that field but keeps the notice, whereas a missing id, message or
    // exact "END." gives no notice at all. In the last row MSG:b has no id of its own, so one
    // notice remains.
    const Case cases[] = {
        {"ID:1|>MSG:a|>EXP:01032030|>END.", 1, nFirstOfMarch2030, 99999, L""},
        {"id:1|>msg:a|>exp:29022028|>expbuild:1500|>END.", 1, nLeapDay2028, 1500, L""},
        {"ID:1|>MSG:a|>EXP:31022030|>END.", 1, 0, 99999, L""},     // no 31 February
        {"ID:1|>MSG:a|>EXP:0103203|>END.", 1, 0, 99999, L""},      // 7 digits
        {"ID:1|>MSG:a|>EXP:01032100|>END.", 1, 0, 99999, L""},     // past 2099
        {"ID:1|>MSG:a|>EXP:29022029|>END.", 1, 0, 99999, L""},     // not a leap year
        {"MSG:no id|>END.", 0, 0, 0, L""},
        {"ID:3|>END.", 0, 0, 0, L""},
        {"ID:3|>MSG:a|>end.", 0, 0, 0, L""},                          // END. is exact
        {"ID:3|>MSG:a", 0, 0, 0, L""},                                // never closed
        {"ID:1|>MSG:a|>URL:http://n.test/|>END.", 1, 0, 99999, L""}, // not https
        {"ID:1|>MSG:a|>URL:javascript:alert(1)|>END.", 1, 0, 99999, L""},
        {"ID:1|>MSG:a|>URL:https://n.test/ok|>END.", 1, 0, 99999, L"https://n.test/ok"},
        {"junk|>ID:1|>MSG:a|>END.|>MSG:b|>END.", 1, 0, 99999, L""}, // fields reset after END.
    };
    for (const Case& c : cases)
    {
        CServerNotifications store;
        store.ParseReply(ReplyWithBlock(c.pszLines));
        ASSERT_EQ(c.nNotices, store.m_notices.GetSize()) << c.pszLines;
        // The other columns count just for rows that expect a notice; in the rest they are
        // fillers.
        if (c.nNotices == 1)
        {
            EXPECT_EQ(c.nExpiryDay, store.m_notices[0].m_nExpiryDay) << c.pszLines;
            EXPECT_EQ(c.nExpiryBuild, store.m_notices[0].m_nExpiryBuild) << c.pszLines;
            EXPECT_STREQ(c.pszLink, store.m_notices[0].m_strLink) << c.pszLines;
        }
    }
}

TEST(ServerNotices, IncompleteBlocksChangeNothing)
{
    // In turn: a block without its closing bracket, a reply without a block, an empty block, and
    // characters outside the Base64 alphabet.
    for (const wchar_t* pszReply : {L"Success Transmit[SUQ6MXw+TVNHOmF8PkVORC4=", L"Success", L"Transmit[]",
                                    L"Transmit[\u00e9\u00e9\u00e9\u00e9]"})
    {
        CServerNotifications store;
        store.m_notices.Add(Notice(L"kept", 0, 99999, 1));
        store.ParseReply(pszReply);
        ASSERT_EQ(1, store.m_notices.GetSize()) << CStringA(pszReply).GetString();
        EXPECT_STREQ(L"kept", store.m_notices[0].m_strText);
    }
}

TEST(ServerNotices, TextsAndCountAreBounded)
{
    CServerNotifications store;
    // Both texts are 5000 characters long, to go past the limits on message and link.
    std::string lines = "ID:1|>MSG:" + std::string(5000, 'm') + "|>URL:https://n.test/" + std::string(5000, 'u') +
                        "|>END.";
    // Ids 2 to 100 follow the first notice, so 100 arrive in all, more than the store keeps.
    for (int i = 2; i <= 100; ++i)
    {
        lines += "|>ID:" + std::to_string(i) + "|>MSG:n" + std::to_string(i) + "\t|>END.";
    }
    store.ParseReply(ReplyWithBlock(lines));
    ASSERT_EQ(CServerNotifications::kMaxNotices, store.m_notices.GetSize());
    EXPECT_EQ(100, store.m_notices[CServerNotifications::kMaxNotices - 1].m_nId) << "the newest are kept";
    // The tab sent after "n100" comes out as a blank.
    EXPECT_STREQ(L"n100 ", store.m_notices[CServerNotifications::kMaxNotices - 1].m_strText);

    CServerNotifications first;
    // Cut just before the second notice, so the long one stands alone and is not pushed out by
    // later ones.
    first.ParseReply(ReplyWithBlock(lines.substr(0, lines.find("|>ID:2"))));
    ASSERT_EQ(1, first.m_notices.GetSize());
    EXPECT_EQ(CServerNotifications::kMaxTextChars, first.m_notices[0].m_strText.GetLength());
    EXPECT_TRUE(first.m_notices[0].m_strLink.IsEmpty()) << "an over-long link is dropped, not cut";
}

TEST(ServerNotices, UpdateNoticeShowsUntilTheFoundBuildRuns)
{
    CServerNotifications store;
    store.AddUpdateNotice(1500, L"2.18 build 1500", L"https://dl.test/new");
    // A link that is not https is left out, but the notice itself is still added.
    store.AddUpdateNotice(1501, L"2.18 build 1501", L"http://dl.test/new");
    ASSERT_EQ(2, store.m_notices.GetSize());
    EXPECT_EQ(-1, store.m_notices[0].m_nId);
    EXPECT_NE(-1, store.m_notices[0].m_strText.Find(L"2.18 build 1500"));
    EXPECT_STREQ(L"https://dl.test/new", store.m_notices[0].m_strLink);
    EXPECT_TRUE(store.m_notices[1].m_strLink.IsEmpty());
    // Build 1500 now runs, so its own notice ends, while the one for 1501 stays.
    store.Purge(1500, ClockNow());
    ASSERT_EQ(1, store.m_notices.GetSize());
    EXPECT_EQ(1501, store.m_notices[0].m_nExpiryBuild);
}
