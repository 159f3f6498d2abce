#pragma once

#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CWnd.h"

class CFont;
class CSkin;

// The text label of dialogs: word-wrapped from the top, left aligned or
// centred, in the skin's normal or bold font.
class CStaticText : public CWnd
{
    DECLARE_DYNAMIC(CStaticText)
    DECLARE_MESSAGE_MAP()

public:
    CStaticText();

    BOOL Create(const CString& strText, CWnd* pParent);
    void SetText(const CString& strText);
    // crText 0xFEFFFF: the skin's font colour (inactive one when disabled).
    void SetStyle(bool bCentred, bool bBold, COLORREF crText);
    // nMaxWidth < 1: one line, or wrapped in the wrap width when that is
    // set and narrower; else wrapped in nMaxWidth. An empty text measures
    // as one blank.
    SIZE GetTextSize(int nMaxWidth);

    int m_nWrapWidth; // pixels, 0 = none; set by the owner

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnEnable(BOOL bEnable);

    CFont* GetTextFont() const;
    SIZE MeasureText(const CString& strText, UINT nFormat, int nWidth) const;
    // The text colour the style gives in the window's enabled state.
    COLORREF GetTextColor() const;
    CSkin* GetSkinPtr() const { return m_pSkin; }

private:
    CSkin* m_pSkin;
    COLORREF m_crText;
    bool m_bCentred;
    bool m_bBold;
    CBitmap m_backBuffer;
};

// The size DrawText gives the text in the font (DT_CALCRECT added); with a
// width, wrapped in it.
SIZE MeasureControlText(CFont* pFont, const CString& strText, UINT nFormat, int nWidth);
