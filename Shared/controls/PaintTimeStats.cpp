/*
 * Judges paint speed from a short sliding window of durations, updating the verdict with each new
 * one.
 */
#include "PaintTimeStats.h"

CPaintTimeStats::CPaintTimeStats() : m_bFastEnough(true), m_dwPaintStart(0), m_samples(), m_nCount(0)
{
}

void CPaintTimeStats::Record(DWORD dwDurationMs)
{
    if (m_nCount == kMaxSamples)
    {
        for (int i = 1; i < kMaxSamples; ++i)
        {
            m_samples[i - 1] = m_samples[i];
        }
        --m_nCount;
    }
    m_samples[m_nCount++] = dwDurationMs;

    unsigned long long nTotal = 0;
    DWORD dwLargest = 0;
    for (int i = 0; i < m_nCount; ++i)
    {
        nTotal += m_samples[i];
        dwLargest = m_samples[i] > dwLargest ? m_samples[i] : dwLargest;
    }
    // The count is at least 1 here. Twelve paints of 50 ms average 50 and are slow; with one of
    // them at 49 the average is 599 / 12 = 49, which is fast enough.
    m_bFastEnough = dwLargest <= kSlowPaintMs && nTotal / static_cast<unsigned>(m_nCount) < kSlowPaintMs;
}
