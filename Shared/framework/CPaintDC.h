#pragma once

#include "CDC.h"

class CWnd;

// The DC of one WM_PAINT: BeginPaint in the constructor, EndPaint in the
// destructor. Only for a window that is handling WM_PAINT.
class CPaintDC : public CDC
{
    DECLARE_DYNAMIC(CPaintDC)

public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps; // rcPaint is the area to repaint, in client coordinates

protected:
    HWND m_hWnd;
};
