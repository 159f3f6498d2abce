#pragma once

#include "Shared/images/DibImage.h"
#include "Shared/framework/CWnd.h"

class CSkin;

// A picture from the skin image or an embedded PNG resource, drawn at the
// skin scale; with a command it acts as a button.
class CStaticImage : public CWnd
{
    DECLARE_DYNAMIC(CStaticImage)
    DECLARE_MESSAGE_MAP()

public:
    CStaticImage();

    BOOL Create(CWnd* pParent);
    // A copy of a piece (inclusive rectangle) of the skin image.
    void SetSkinImage(const RECT& piece);
    void SetResourceImage(UINT nResourceId);
    // Clicks post the main window's command 2833.
    void SetCommand();
    // Scaled image size; (0, 0) without a valid image.
    SIZE GetImageSize() const;
    int GetCommand() const { return m_nCommand; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);

private:
    CDibImage m_image;
    CSkin* m_pSkin;
    int m_nCommand; // 0 = none
};
