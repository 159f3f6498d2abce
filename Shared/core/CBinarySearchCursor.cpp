/*
 * Bisects an index range: Next probes midway between two exclusive bounds, Narrow moves one bound
 * onto the probe, and callers alternate the two.
 */
#include "Shared/core/CBinarySearchCursor.h"

CBinarySearchCursor::CBinarySearchCursor(int nCount)
    : m_nCount(nCount), m_nLow(-1), m_nHigh(nCount), m_nProbe(-1), m_nPrevProbe(-1)
{
}

bool CBinarySearchCursor::Next(int& nProbe)
{
    m_nPrevProbe = m_nProbe;
    int nStep = (m_nHigh - m_nLow) / 2;
    // Adjacent bounds still step by one, so the probe reaches high and ends the search.
    if (nStep < 1)
    {
        nStep = 1;
    }
    m_nProbe = m_nLow + nStep;
    nProbe = m_nProbe;
    return m_nProbe != m_nPrevProbe && m_nProbe < m_nHigh;
}

void CBinarySearchCursor::Narrow(bool bKeepLower)
{
    if (bKeepLower)
    {
        m_nHigh = m_nProbe;
    }
    else
    {
        m_nLow = m_nProbe;
    }
}
