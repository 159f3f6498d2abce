#include "UndoStack.h"

CUndoStack::CUndoStack(const CUndoStack& other) : m_steps(other.m_steps), m_nCurrent(other.m_nCurrent) {}

CUndoStack& CUndoStack::operator=(const CUndoStack& other)
{
    if (this != &other)
    {
        std::vector<UndoStep> steps(other.m_steps);
        m_steps.swap(steps);
        m_nCurrent = other.m_nCurrent;
    }
    return *this;
}

CUndoStack::~CUndoStack() = default;

void CUndoStack::Reset()
{
    m_steps.clear();
    m_nCurrent = -1;
}

bool CUndoStack::CanUndo(CString* pLabel) const
{
    const bool bCan = m_nCurrent >= 0 && m_nCurrent < GetStepCount();
    if (pLabel != nullptr)
    {
        *pLabel = bCan ? m_steps[static_cast<size_t>(m_nCurrent)].label : CString();
    }
    return bCan;
}

bool CUndoStack::CanRedo(CString* pLabel) const
{
    const int nNext = m_nCurrent + 1;
    const bool bCan = nNext >= 0 && nNext < GetStepCount();
    if (pLabel != nullptr)
    {
        *pLabel = bCan ? m_steps[static_cast<size_t>(nNext)].label : CString();
    }
    return bCan;
}

void CUndoStack::PushStep(const UndoStep& step)
{
    m_steps.resize(static_cast<size_t>(m_nCurrent + 1));
    m_steps.push_back(step);
    m_nCurrent = GetStepCount() - 1;
}
