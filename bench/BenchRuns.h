#pragma once

#include "bench/Stopwatch.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Times nRuns calls of step (given the run's 0-based index) in milliseconds;
// after, when given, runs untimed after each step.
inline std::vector<double> TimeRuns(int nRuns, const std::function<void(int)>& step,
                                    const std::function<void()>& after = nullptr)
{
    std::vector<double> times;
    for (int i = 0; i < nRuns; ++i)
    {
        Stopwatch watch;
        step(i);
        times.push_back(watch.Milliseconds());
        if (after)
        {
            after();
        }
    }
    return times;
}

// One line: the name padded to nNameWidth, the median and worst time.
inline void ReportRuns(const char* pszName, std::vector<double> times, int nNameWidth = 44)
{
    std::sort(times.begin(), times.end());
    std::printf("%-*s median %8.2f ms   worst %8.2f ms\n", nNameWidth, pszName, times[times.size() / 2], times.back());
}

// Dispatches the messages waiting for this thread.
inline void PumpMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}
