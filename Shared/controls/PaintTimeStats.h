#pragma once

#include <windows.h>

// How long a view's recent paints took, to decide whether animated scrolling
// keeps up with it. Keeps the last 12 durations (ms); one above 50 ms makes
// the view slow, otherwise it is fast enough while their integer average is
// below 50 ms. Ticks are the caller's millisecond clock (32-bit, may wrap).
class CPaintTimeStats
{
public:
    static const int kMaxSamples = 12;
    static const DWORD kSlowPaintMs = 50;

    CPaintTimeStats();

    // A paint that starts at dwNow; EndPaint records its duration.
    void BeginPaint(DWORD dwNow) { m_dwPaintStart = dwNow; }
    void EndPaint(DWORD dwNow) { Record(dwNow - m_dwPaintStart); }
    void Record(DWORD dwDurationMs);

    bool IsFastEnough() const { return m_bFastEnough; }
    int GetSampleCount() const { return m_nCount; }

private:
    bool m_bFastEnough;
    DWORD m_dwPaintStart;
    DWORD m_samples[kMaxSamples]; // oldest first
    int m_nCount;
};
