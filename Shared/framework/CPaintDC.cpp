/*
 * Ties BeginPaint and EndPaint to one object's lifetime.
 */
#include "CPaintDC.h"

#include "CWnd.h"

IMPLEMENT_DYNAMIC(CPaintDC, CDC)

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps(), m_hWnd(pWnd->GetSafeHwnd())
{
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    if (m_hDC != nullptr)
    {
        // Detached first, because EndPaint releases the DC itself.
        Detach();
        ::EndPaint(m_hWnd, &m_ps);
    }
}
