/*
 * Takes the start count on construction and turns the difference to a later count into
 * milliseconds; reading does not restart it.
 */
#pragma once

#include <windows.h>

// Wall time since construction, from the performance counter.
class CBenchStopwatch
{
public:
    CBenchStopwatch() { ::QueryPerformanceCounter(&m_start); }

    double ElapsedMs() const
    {
        LARGE_INTEGER now;
        LARGE_INTEGER frequency;
        ::QueryPerformanceCounter(&now);
        ::QueryPerformanceFrequency(&frequency);
        // With a frequency of 10,000,000, 25,000 counts give 2.5 ms.
        return 1000.0 * static_cast<double>(now.QuadPart - m_start.QuadPart) / static_cast<double>(frequency.QuadPart);
    }

private:
    LARGE_INTEGER m_start;
};
