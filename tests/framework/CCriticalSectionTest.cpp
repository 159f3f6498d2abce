/*
 * Checks that a scoped lock holds its critical section until it is unlocked or leaves scope, by
 * probing the section from a second thread.
 */
#include "Shared/framework/CCriticalSection.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

// The probe needs another thread because critical sections are recursive: the owning thread could
// enter again even while the section is held.
bool OtherThreadCanEnter(CCriticalSection& cs)
{
    bool bEntered = false;
    std::thread other([&] {
        bEntered = ::TryEnterCriticalSection(cs) != FALSE;
        if (bEntered)
        {
            ::LeaveCriticalSection(cs);
        }
    });
    other.join();
    return bEntered;
}

} // namespace

TEST(CSingleLock, HoldsTheSectionForItsScope)
{
    CCriticalSection cs(4000);
    {
        CSingleLock lock(&cs, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_FALSE(OtherThreadCanEnter(cs));
        EXPECT_TRUE(lock.Unlock());
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_TRUE(OtherThreadCanEnter(cs));
        EXPECT_TRUE(lock.Lock());
    }
    EXPECT_TRUE(OtherThreadCanEnter(cs));

    CSingleLock notYet(&cs);
    EXPECT_FALSE(notYet.IsLocked());
    EXPECT_TRUE(OtherThreadCanEnter(cs));
}
