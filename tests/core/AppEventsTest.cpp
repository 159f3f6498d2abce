/*
 * Exercises the process-wide broadcast of application events: sinks subscribe to a code, a
 * broadcast calls the matching ones from newest to oldest, and their answers become one bool. The
 * recording sink writes its name and the code into a journal owned by the test, so call order and
 * skipped calls can be compared as a list. Later tests change the set of listeners from inside a
 * handler, where a sink that is destroyed has to drop out of the running broadcast.
 */
#include "Shared/core/AppEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// A sink that records the codes it heard, answers a fixed value and may run
// an action while it handles an event.
class RecordingSink : public CAppEventSink
{
public:
    // The journal is held by reference, so it has to be declared before the sink and outlive it.
    RecordingSink(std::vector<CString>& journal, LPCWSTR pszName, bool bAnswer = false)
        : m_journal(journal), m_strName(pszName), m_bAnswer(bAnswer)
    {
    }

    bool OnAppEvent(const CAppEvent& event) override
    {
        CString entry;
        entry.Format(L"%s:%d", m_strName.GetString(), event.m_nCode);
        m_journal.push_back(entry);
        if (m_action)
        {
            // Runs after the entry is stored and before m_bAnswer is read, so an action may
            // destroy other sinks but not this one.
            m_action();
        }
        return m_bAnswer;
    }

    std::vector<CString>& m_journal;
    CString m_strName;
    bool m_bAnswer;
    std::function<void()> m_action;
};

std::vector<CString> Expected(std::initializer_list<LPCWSTR> items)
{
    std::vector<CString> v;
    for (LPCWSTR p : items)
    {
        v.push_back(p);
    }
    return v;
}
} // namespace

TEST(AppEvents, NoListenerMeansFalse)
{
    EXPECT_FALSE(BroadcastAppEvent(CAppEvent(APPEVT_ITEM_CHANGED)));
}

TEST(AppEvents, NewestListenerHearsFirstAndEveryoneIsCalled)
{
    std::vector<CString> journal;
    RecordingSink older(journal, L"older", true);
    RecordingSink newer(journal, L"newer", true);
    RecordingSink deaf(journal, L"deaf", true);
    older.Subscribe(APPEVT_DISPLAY_CHANGED);
    newer.Subscribe(APPEVT_DISPLAY_CHANGED);
    // A repeated subscription to one code must not lead to a second call: the journal below holds
    // "newer:9" once.
    newer.Subscribe(APPEVT_DISPLAY_CHANGED);
    deaf.Subscribe(APPEVT_FILE_OPENED);

    EXPECT_TRUE(BroadcastAppEvent(CAppEvent(APPEVT_DISPLAY_CHANGED)));
    // Both sinks answer true, yet the older one still hears the event, so a true answer does not
    // end the broadcast.
    EXPECT_EQ(Expected({L"newer:9", L"older:9"}), journal);
    EXPECT_FALSE(BroadcastAppEvent(CAppEvent(APPEVT_ITEM_DELETED)));
    EXPECT_EQ(1, newer.GetListener().IsSubscribed(APPEVT_DISPLAY_CHANGED) ? 1 : 0);
}

TEST(AppEvents, AnswerIsTrueWhenAnyReceiverHandled)
{
    std::vector<CString> journal;
    RecordingSink yes(journal, L"yes", true);
    RecordingSink no(journal, L"no", false);
    yes.Subscribe(1);
    // The later subscriber is called first; its false neither stops the walk nor decides the
    // result.
    no.Subscribe(1);
    EXPECT_TRUE(BroadcastAppEvent(CAppEvent(1)));
    EXPECT_EQ(2u, journal.size());
}

TEST(AppEvents, PayloadIsZeroedAndCopied)
{
    CAppEvent event(APPEVT_GOTO_ITEM);
    for (BYTE b : event.m_payload)
    {
        ASSERT_EQ(0, b);
    }
    std::vector<BYTE> seen;
    std::vector<CString> journal;
    // Answers false by default, so the true result of the broadcast comes from the capturing sink.
    RecordingSink sink(journal, L"s");
    sink.Subscribe(APPEVT_GOTO_ITEM);
    struct Capture : CAppEventSink
    {
        std::vector<BYTE>* m_pSeen;
        bool OnAppEvent(const CAppEvent& e) override
        {
            // Takes one byte more than the three that are sent, to show that the rest of the
            // payload stays zero.
            m_pSeen->assign(e.m_payload, e.m_payload + 4);
            return true;
        }
    } capture;
    // Has to be set before the first broadcast, because the handler follows the pointer without a
    // check.
    capture.m_pSeen = &seen;
    capture.Subscribe(APPEVT_GOTO_ITEM);
    const BYTE bytes[] = {1, 2, 3};
    EXPECT_TRUE(BroadcastAppEvent(APPEVT_GOTO_ITEM, bytes, sizeof(bytes)));
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3, 0}), seen);
}

TEST(AppEvents, ListenersAddedOrRemovedDuringABroadcast)
{
    std::vector<CString> journal;
    auto victim = std::make_unique<RecordingSink>(journal, L"victim");
    victim->Subscribe(5);
    std::unique_ptr<RecordingSink> added;
    RecordingSink actor(journal, L"actor");
    actor.Subscribe(5);
    // The actor is newest, so it runs before the victim would.
    actor.m_action = [&]() {
        // The victim is still waiting for its turn in this broadcast; once destroyed it must be
        // skipped, not called through a stale pointer.
        victim.reset();
        if (!added)
        {
            added = std::make_unique<RecordingSink>(journal, L"added");
            added->Subscribe(5);
        }
    };
    BroadcastAppEvent(CAppEvent(5));
    // The sink added by the action is missing here too: a subscription made during a broadcast
    // counts from the next one.
    EXPECT_EQ(Expected({L"actor:5"}), journal);

    journal.clear();
    actor.m_action = nullptr;
    BroadcastAppEvent(CAppEvent(5));
    EXPECT_EQ(Expected({L"added:5", L"actor:5"}), journal);
}

namespace
{
// Deletes the other listener and then itself while handling an event.
class SelfDeletingSink : public CAppEventSink
{
public:
    explicit SelfDeletingSink(std::vector<CString>& journal) : m_journal(journal) {}

    bool OnAppEvent(const CAppEvent& event) override
    {
        std::vector<CString>& journal = m_journal;
        CString entry;
        entry.Format(L"self:%d", event.m_nCode);
        journal.push_back(entry);
        delete m_pOther;
        // From here on no member may be touched, which is why the answer is a constant.
        delete this;
        return true;
    }

    std::vector<CString>& m_journal;
    CAppEventSink* m_pOther = nullptr;
};
} // namespace

TEST(AppEvents, LastListenerRemovedDuringBroadcastKeepsRegistryAlive)
{
    std::vector<CString> journal;
    // Both sinks live on the heap because the handler deletes them; neither pointer may be used
    // after the first broadcast.
    auto* pFirst = new RecordingSink(journal, L"first");
    pFirst->Subscribe(3);
    auto* pSelf = new SelfDeletingSink(journal);
    pSelf->m_pOther = pFirst;
    pSelf->Subscribe(3);
    EXPECT_TRUE(BroadcastAppEvent(CAppEvent(3)));
    EXPECT_EQ(Expected({L"self:3"}), journal);
    EXPECT_FALSE(BroadcastAppEvent(CAppEvent(3)));
    RecordingSink again(journal, L"again");
    // Subscribing has to work again after the last listener has gone.
    again.Subscribe(3);
    BroadcastAppEvent(CAppEvent(3));
    EXPECT_EQ(L"again:3", journal.back());
}

TEST(AppEvents, NotifySkipsRegistryAndSubscription)
{
    std::vector<CString> journal;
    RecordingSink receiver(journal, L"search", true);
    // Nothing was subscribed: the listener passes the event straight to its own sink and returns
    // that sink's answer.
    EXPECT_TRUE(receiver.GetListener().Notify(CAppEvent(APPEVT_SEARCH_HIT)));
    EXPECT_EQ(Expected({L"search:2"}), journal);
}
