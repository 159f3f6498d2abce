#pragma once

#include "CDC.h"

class CWnd;

// The whole-window DC of a window (GetWindowDC, non-client area included),
// released by the destructor. A null window gives the screen DC.
class CWindowDC : public CDC
{
    DECLARE_DYNAMIC(CWindowDC)

public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
