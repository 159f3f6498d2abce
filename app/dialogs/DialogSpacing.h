#pragma once

#include <initializer_list>

class CSkin;
class CStaticImage;
class CUILayoutBase;

// The skin's metrics applied to a small dialog's layouts, in pixels at the
// skin's scale: the spacing between controls and the margin to the border.
class CDialogSpacing
{
public:
    explicit CDialogSpacing(const CSkin* pSkin);

    int Between() const { return m_nSpacing; }
    int Border() const { return m_nMargin; }

    // Controls the spacing apart, no margin; null layouts are passed over.
    void Apart(std::initializer_list<CUILayoutBase*> layouts, bool bVisibleOnly) const;
    // The spacing apart, the border margin on the sides asked for.
    void Framed(CUILayoutBase* pLayout, bool bTop, bool bBottom, bool bLeft, bool bRight) const;
    // The skin's icon nIcon in the image (nothing without a skin).
    void SetIcon(CStaticImage* pImage, int nIcon) const;

private:
    const CSkin* m_pSkin;
    int m_nSpacing;
    int m_nMargin;
};
