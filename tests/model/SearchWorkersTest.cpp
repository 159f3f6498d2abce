// The search's worker threads: every share of a run is done once, by the
// caller alone when there are no workers, and runs follow each other
// without a worker missing or repeating one.
#include "app/model/SearchWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
// Runs nRuns runs of nItems items each; counts how often each item was done
// and which workers took part.
void RunItems(CSearchWorkers& workers, size_t nItems, int nRuns)
{
    for (int nRun = 0; nRun < nRuns; ++nRun)
    {
        SCOPED_TRACE(nRun);
        std::vector<std::atomic<int>> done(nItems);
        std::atomic<size_t> next{0};
        std::atomic<bool> bBadWorker{false};
        workers.Run(
            [&](size_t nWorker)
            {
                if (nWorker > workers.GetCount())
                {
                    bBadWorker = true;
                }
                for (size_t i = next++; i < nItems; i = next++)
                {
                    ++done[i];
                }
            });
        EXPECT_FALSE(bBadWorker);
        for (size_t i = 0; i < nItems; ++i)
        {
            ASSERT_EQ(1, done[i].load()) << i;
        }
    }
}
} // namespace

TEST(SearchWorkersTest, EveryItemOnceInRunAfterRun)
{
    CSearchWorkers none(0);
    EXPECT_EQ(0u, none.GetCount());
    RunItems(none, 1000, 3);
    CSearchWorkers three(3);
    EXPECT_EQ(3u, three.GetCount());
    RunItems(three, 100000, 50);
    RunItems(three, 1, 50);
    RunItems(CSearchWorkers::Shared(), 20000, 20);
    EXPECT_EQ(&CSearchWorkers::Shared(), &CSearchWorkers::Shared());
}
