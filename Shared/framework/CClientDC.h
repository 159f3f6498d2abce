#pragma once

#include "CDC.h"

class CWnd;

// The client-area DC of a window (GetDC), released by the destructor.
// A null window gives the screen DC.
class CClientDC : public CDC
{
    DECLARE_DYNAMIC(CClientDC)

public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};
