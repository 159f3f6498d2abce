/*
 * Checks the order, ownership and removal rules of COwnedControls with objects that log their own
 * destruction. Entries are deleted by DestroyAll or by the container's destructor, while Remove
 * gives an object up undeleted. A destructor may call back into the container, so DestroyAll has
 * to cope with its list changing under it.
 */
#include "Shared/core/OwnedControls.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records its destruction; optionally removes another entry from its owner then.
class Tracked : public CObject
{
public:
    Tracked(std::vector<int>& log, int nId) : m_log(log), m_nId(nId) {}
    ~Tracked() override
    {
        // Logged before the callback, so the order of the ids is the order of deletion even if
        // Remove has side effects.
        m_log.push_back(m_nId);
        if (m_pOwner != nullptr)
        {
            m_pOwner->Remove(m_pRemoveOnDelete);
        }
    }

    std::vector<int>& m_log;
    int m_nId;
    COwnedControls* m_pOwner = nullptr;
    CObject* m_pRemoveOnDelete = nullptr;
};

TEST(OwnedControlsTest, AddKeepsOrderAndSkipsNullAndDuplicates)
{
    // Declared before the container, so it outlives the entries that write to it while being
    // destroyed.
    std::vector<int> log;
    COwnedControls owned;
    EXPECT_EQ(nullptr, owned.GetFirst());
    auto* pFirst = new Tracked(log, 1);
    auto* pSecond = new Tracked(log, 2);
    owned.Add(pFirst);
    owned.Add(nullptr);
    owned.Add(pSecond);
    owned.Add(pFirst);
    EXPECT_EQ(2, owned.GetCount());
    EXPECT_EQ(pFirst, owned.GetFirst());
    EXPECT_EQ(pSecond, owned.GetAt(1));
    EXPECT_EQ(nullptr, owned.GetAt(2));
}

TEST(OwnedControlsTest, DestroyAllDeletesInOrderAndRemoveKeepsTheObject)
{
    std::vector<int> log;
    Tracked kept(log, 99);
    {
        COwnedControls owned;
        for (int i = 1; i <= 3; ++i)
        {
            owned.Add(new Tracked(log, i));
        }
        owned.Add(&kept);
        EXPECT_TRUE(owned.Remove(&kept));
        // Removing an object that is no longer listed also counts as success.
        EXPECT_TRUE(owned.Remove(&kept));
        EXPECT_EQ(3, owned.GetCount());
        owned.DestroyAll();
        EXPECT_EQ((std::vector<int>{1, 2, 3}), log);
        EXPECT_EQ(0, owned.GetCount());
        EXPECT_FALSE(owned.IsDestroying());
        // Left in place on purpose: the container stays usable after DestroyAll, and its
        // destructor deletes this entry.
        owned.Add(new Tracked(log, 4));
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), log);
}

TEST(OwnedControlsTest, EntriesRemovedWhileDestroyingAreNotDeletedAndNothingIsSkipped)
{
    std::vector<int> log;
    Tracked outside(log, 99); // on the stack: deleting it would crash
    COwnedControls owned;
    auto* pFirst = new Tracked(log, 1);
    auto* pSecond = new Tracked(log, 2);
    auto* pThird = new Tracked(log, 3);
    owned.Add(pFirst);
    owned.Add(pSecond);
    owned.Add(&outside);
    owned.Add(pThird);
    // The first entry takes itself out, the second one a later entry.
    pFirst->m_pOwner = &owned;
    // Removes itself while its own destructor runs, which must not lead to a second delete.
    pFirst->m_pRemoveOnDelete = pFirst;
    pSecond->m_pOwner = &owned;
    pSecond->m_pRemoveOnDelete = &outside;
    owned.DestroyAll();
    // No 99 here: the entry on the stack was taken out before its turn, and the third one was
    // still reached.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), log);
    EXPECT_EQ(0, owned.GetCount());
}
} // namespace
