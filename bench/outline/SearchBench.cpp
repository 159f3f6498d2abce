/*
 * Times a word search over a whole data file from its root folder, repeated on the same open file.
 * Each run has its own progress, hit counter and stopwatch, so counts and first-hit times don't
 * carry over.
 */
#include "bench/outline/SearchBench.h"

#include "Shared/controls/ProgressStatus.h"
#include "Shared/core/SearchQuery.h"
#include "app/model/DataCenter.h"
#include "app/model/SearchWorkers.h"

#include <algorithm>
#include <cstdio>

namespace
{
const int kSearchRuns = 3;
} // namespace

double RunSearchBench(CDataCenter& dataCenter, const wchar_t* pszWord)
{
    // The search dialog starts the workers as it opens.
    CSearchWorkers::Shared();
    // Three runs, the median reported: the machine may be shared.
    CSearchQuery query(pszWord, false, false, false);
    double runs[kSearchRuns] = {};
    for (int nRun = 0; nRun < kSearchRuns; ++nRun)
    {
        CProgressStatus progress;
        HitCounter hits;
        Stopwatch search;
        // Set before the search, or the first hit would go untimed.
        hits.m_pWatch = &search;
        dataCenter.GetRootFolder()->Search(query, progress, hits.GetListener());
        runs[nRun] = search.Milliseconds();
        wprintf(L"search one word     %10.1f ms  (%d hits; first hit after %.1f ms, target 100 ms)\n", runs[nRun],
                hits.m_nHits, hits.m_dFirstMs);
    }
    std::sort(runs, runs + kSearchRuns);
    // With three sorted runs this is index 1, so one slow run can't shift the result.
    return runs[kSearchRuns / 2];
}
