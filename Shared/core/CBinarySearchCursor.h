#pragma once

// Bisection state behind the engine's binary searches over 0-based indexes.
// Low and high are exclusive bounds; a search starts with low -1, high count.
//
//     CBinarySearchCursor cursor(count);
//     int probe;
//     while (cursor.Next(probe)) { ... cursor.Narrow(valueIsBelowProbe); }
class CBinarySearchCursor
{
public:
    explicit CBinarySearchCursor(int nCount);

    // Moves to the next probe; false when the range is exhausted (the probe
    // would repeat or reach high). nProbe is set in both cases.
    bool Next(int& nProbe);

    // true keeps the part below the probe, false the part above it.
    void Narrow(bool bKeepLower);

    int GetCount() const { return m_nCount; }

private:
    int m_nCount;
    int m_nLow;
    int m_nHigh;
    int m_nProbe;
    int m_nPrevProbe;
};
