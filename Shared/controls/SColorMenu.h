#pragma once

#include "Shared/controls/SMenuBase.h"
#include "Shared/framework/CString.h"

// The 45 colours of the colour picker, row by row (5 per row).
extern const COLORREF ColorPickerPalette[45];

// Colours the picker delivers besides the palette.
const COLORREF kColorAutomatic = 0xFEFFFF;
const COLORREF kColorNone = 0xFFFEFF;

// A popup grid of the palette with a brightness control (0 to 100 in steps
// of 5; 50 leaves the palette unchanged), an automatic entry and optionally
// a none entry. The choice reaches the owner as UWM_COLOR_CHOSEN (colour,
// menu), sent only while menu and owner still exist.
class CSColorMenu : public CSMenuBase
{
    DECLARE_DYNAMIC(CSColorMenu)
    DECLARE_MESSAGE_MAP()

public:
    // Element numbers besides the palette cells 0 to 44.
    enum Element
    {
        ElementNone = -100,
        ElementAutomatic = -1,
        ElementNoColor = -2,
        ElementMinus = -10,
        ElementPercent = -11,
        ElementPlus = -12
    };
    static constexpr int kColumns = 5;
    static constexpr int kCount = 45;

    CSColorMenu(CSMenuBase* pParentMenu, bool bShowNone);

    // The first cell whose colour at the current brightness is cr; -1 for
    // the automatic colour or a colour no cell delivers.
    void SetSelectedColor(COLORREF cr);
    int GetSelected() const { return m_nSelected; }
    int GetHot() const { return m_nHot; }
    int GetBrightness() const { return m_nBrightness; }
    // Clamped to 0..100.
    void SetBrightness(int nBrightness);
    // The palette colour nIndex at the current brightness.
    COLORREF GetCellColor(int nIndex) const;
    static COLORREF ApplyBrightness(COLORREF cr, int nBrightness);
    // Client rectangle of an element (empty for an unknown one).
    RECT GetElementRect(int nElement) const;
    int HitTest(POINT point) const;

    void Popup(const RECT& anchor, int nPlacement, bool bAtLeastAnchorWidth) override;
    void Close(bool bNotify, CWnd* pTarget) override;
    void HighlightOpenSubMenuItem() override {}
    SIZE CalcSize() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);

private:
    void ChangeBrightness(int nDelta);
    void Choose(int nElement);
    void DrawElement(CDC& dc, int nElement);

    int m_nSelected;
    int m_nHot;
    int m_nBrightness;
    bool m_bShowNone;
    CString m_strNone;
    CString m_strAutomatic;
    RECT m_grid;
    RECT m_minus;
    RECT m_percent;
    RECT m_plus;
    RECT m_automatic;
    RECT m_noColor;
};
