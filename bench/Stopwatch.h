/*
 * Stores the counter frequency and a start count on construction, so a reading needs just one more
 * count and can be repeated without restarting.
 */
#pragma once

#include <windows.h>

// Wall-clock time since construction, from the performance counter.
class Stopwatch
{
public:
    Stopwatch()
    {
        ::QueryPerformanceFrequency(&m_frequency);
        ::QueryPerformanceCounter(&m_start);
    }

    double Milliseconds() const
    {
        LARGE_INTEGER now;
        ::QueryPerformanceCounter(&now);
        return 1000.0 * static_cast<double>(now.QuadPart - m_start.QuadPart) /
               static_cast<double>(m_frequency.QuadPart);
    }

    double Seconds() const { return Milliseconds() / 1000.0; }

private:
    LARGE_INTEGER m_frequency;
    LARGE_INTEGER m_start;
};
