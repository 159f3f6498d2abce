#pragma once

#include "Shared/framework/CWnd.h"

class CSkin;

// A separator line drawn from the skin's separator pieces.
class CStaticLine : public CWnd
{
    DECLARE_DYNAMIC(CStaticLine)
    DECLARE_MESSAGE_MAP()

public:
    CStaticLine();

    // nOrientation: 0 horizontal, 1 vertical.
    BOOL Create(CWnd* pParent, int nOrientation);
    // The skin's smallest separator of the orientation.
    SIZE GetSize() const;
    int GetOrientation() const { return m_nOrientation; }

protected:
    void OnPaint();

private:
    CSkin* m_pSkin;
    int m_nOrientation;
};
