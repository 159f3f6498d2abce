#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Samples in milliseconds with their median and worst value.
struct Figures
{
    std::vector<double> samples;

    void Add(double d) { samples.push_back(d); }
    double Median() const
    {
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double Worst() const { return *std::max_element(samples.begin(), samples.end()); }
};

inline void Report(const char* pszName, const Figures& figures)
{
    std::printf("%-42s median %8.1f ms   worst %8.1f ms\n", pszName, figures.Median(), figures.Worst());
    if (std::getenv("QM_BENCH_SAMPLES") != nullptr)
    {
        for (double d : figures.samples)
        {
            std::printf(" %.1f", d);
        }
        std::printf("\n");
    }
    // Shown as it comes: the runs are long.
    std::fflush(stdout);
}

