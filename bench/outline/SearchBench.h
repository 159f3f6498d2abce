#pragma once

#include "Shared/core/AppEvents.h"
#include "bench/Stopwatch.h"

class CDataCenter;

// Counts search hits; with a stopwatch set, times the first one.
class HitCounter : public CAppEventSink
{
public:
    bool OnAppEvent(const CAppEvent&) override
    {
        if (m_nHits++ == 0 && m_pWatch != nullptr)
        {
            m_dFirstMs = m_pWatch->Milliseconds();
        }
        return false;
    }
    int m_nHits = 0;
    const Stopwatch* m_pWatch = nullptr; // times the first hit
    double m_dFirstMs = -1;
};

// Searches one word across the open file's notes a few times, printing each
// run (the first one is the session's first) with its first hit; returns the
// median in milliseconds.
double RunSearchBench(CDataCenter& dataCenter, const wchar_t* pszWord);
