// The tree's search walk when the messages it pumps change the tree: it must
// stop (cancelled) instead of walking freed or moved nodes.
#include "Shared/controls/ProgressStatus.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/SearchQuery.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeNodeEvent.h"
#include "Shared/outline/TreeSearchWalk.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Runs the action at the walk's first message pump, as a message handler
// would.
class ActingProgress : public CProgressStatus
{
public:
    explicit ActingProgress(std::function<void()> action) : m_action(std::move(action)) {}
    void PumpMessages() override
    {
        if (m_action)
        {
            // The action is taken out and the member cleared before the call, so a pump from
            // within the action, or a later one, finds nothing to run. The explicit clear is
            // needed because a moved-from std::function is left in an unspecified state.
            auto action = std::move(m_action);
            m_action = nullptr;
            action();
        }
    }

private:
    std::function<void()> m_action;
};

struct HitTitles : CAppEventSink
{
    std::vector<CString> m_titles;
    bool OnAppEvent(const CAppEvent& event) override
    {
        // The title is copied at once, as the node may be gone by the time the walk returns.
        m_titles.push_back(GetTreeNodeEventData(event).m_pNode->GetTitle(false));
        return true;
    }
};

CTreeFolderNode* AddFolder(CTreeFolderNode& parent, LPCWSTR pszTitle)
{
    CTreeNode* pFolder = parent.AddChildFolder(false, CRecordId(), -1, 0, false);
    pFolder->SetTitle(pszTitle, false);
    return static_cast<CTreeFolderNode*>(pFolder);
}

void AddNote(CTreeFolderNode& parent, LPCWSTR pszTitle)
{
    parent.AddChildNote(false, CRecordId(), -1, 0, false)->SetTitle(pszTitle, false);
}
} // namespace

class TreeSearchWalkTest : public ::testing::Test
{
protected:
    // root: A (hit a1, hit a2), B (hit b1), hit c
    TreeSearchWalkTest() : m_root(nullptr, false, CRecordId(1u))
    {
        m_pA = AddFolder(m_root, L"A");
        AddNote(*m_pA, L"hit a1");
        AddNote(*m_pA, L"hit a2");
        m_pB = AddFolder(m_root, L"B");
        AddNote(*m_pB, L"hit b1");
        AddNote(m_root, L"hit c");
    }

    // Collects the titles in the order the hits are reported. The sink and the listener can live
    // on the stack because the hits arrive before Search returns.
    std::vector<CString> Walk(CProgressStatus& progress)
    {
        HitTitles hits;
        CAppEventListener listener(&hits);
        listener.Subscribe(APPEVT_SEARCH_HIT);
        m_root.Search(CSearchQuery(L"hit", false, false, false), progress, listener);
        return hits.m_titles;
    }

public:
    // Public because the change lambdas reach these members through a TreeSearchWalkTest
    // reference; C++ denies a derived class, which each TEST_F is, protected access through its
    // base type.
    TestLogHost m_host;
    CTreeDefaultFolder m_root;
    CTreeFolderNode* m_pA = nullptr;
    CTreeFolderNode* m_pB = nullptr;
};

TEST_F(TreeSearchWalkTest, UntouchedTreeIsWalkedWhole)
{
    ActingProgress progress([] {});
    const std::vector<CString> titles = Walk(progress);
    EXPECT_EQ((std::vector<CString>{L"hit a1", L"hit a2", L"hit b1", L"hit c"}), titles);
    EXPECT_FALSE(progress.IsCancelled());
}

// The first pump comes after the first batch, inside folder A: root, A and
// the first notes of A.
TEST_F(TreeSearchWalkTest, ChangeDuringAPumpEndsTheWalkCancelled)
{
    struct Case
    {
        const char* pszName;
        std::function<void(TreeSearchWalkTest&)> change;
    };
    // The last two cases delete no node, yet they shift positions: a note put in at index 0 moves
    // every later note of A up by one.
    const Case cases[] = {
        {"the walked folder deleted", [](TreeSearchWalkTest& t) { t.m_root.RemoveChild(t.m_pA); }},
        {"a folder ahead deleted", [](TreeSearchWalkTest& t) { t.m_root.RemoveChild(t.m_pB); }},
        {"the walked folder moved", [](TreeSearchWalkTest& t) { t.m_pA->MoveTo(t.m_pB, 0, false, false); }},
        {"a note inserted before", [](TreeSearchWalkTest& t) { t.m_pA->AddChildNote(false, CRecordId(), 0, 0, false); }},
    };
    // A holds more notes than the first batch, so the pump falls inside it.
    const int nInA = static_cast<int>(CTreeSearchWalk::kFirstBatch) + 8;
    std::vector<CString> expected;
    // The root and A take two places of the batch, so kFirstBatch - 2 notes are reported before
    // the change. Were the batch 50, A would hold 58 notes and the hits would end with "hit a47".
    for (int i = 0; i < static_cast<int>(CTreeSearchWalk::kFirstBatch) - 2; ++i)
    {
        CString strTitle;
        strTitle.Format(L"hit a%d", i);
        expected.push_back(strTitle);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The case before may have left m_pA or m_pB pointing at a removed folder, so the tree is
        // rebuilt and both are set anew.
        m_root.DeleteAllChildren(false);
        m_pA = AddFolder(m_root, L"A");
        for (int i = 0; i < nInA; ++i)
        {
            CString strTitle;
            strTitle.Format(L"hit a%d", i);
            AddNote(*m_pA, strTitle);
        }
        m_pB = AddFolder(m_root, L"B");
        AddNote(*m_pB, L"hit b1");
        ActingProgress progress([this, &c] { c.change(*this); });
        const std::vector<CString> titles = Walk(progress);
        EXPECT_EQ(expected, titles);
        EXPECT_TRUE(progress.IsCancelled());
    }
}
