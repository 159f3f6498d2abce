#pragma once

#include "Shared/controls/StaticText.h"

class CSScrollBar;

// A static text of bounded height: the layout measures it at most
// m_nMaxHeight high (wider by a scroll bar when the text is taller), and
// the text then scrolls under a skinned bar at its right (left when
// mirrored). Without a maximum it measures and paints as a CStaticText.
class CScrollingText : public CStaticText
{
    DECLARE_DYNAMIC(CScrollingText)
    DECLARE_MESSAGE_MAP()

public:
    CScrollingText();
    ~CScrollingText() override;

    BOOL Create(const CString& strText, CWnd* pParent);
    // Pixels; 0 = no maximum. Takes effect at the next layout.
    void SetMaxHeight(int nHeight) { m_nMaxHeight = nHeight; }
    int GetMaxHeight() const { return m_nMaxHeight; }
    // As CStaticText::GetTextSize, capped at the maximum height.
    SIZE GetTextSize(int nMaxWidth);
    // True while the text is taller than the window and the bar shows.
    bool IsScrollable() const;
    CSScrollBar* GetScrollBar() const { return m_pBar; }
    // The height of one line of text (pixels).
    int GetLineHeight() const;
    // Height of the whole wrapped text at the window's width (pixels).
    int GetContentHeight() const { return m_nContentHeight; }
    // The owner's wheel, for boxes whose focus sits elsewhere.
    void ScrollByWheel(short zDelta);

protected:
    void OnPaint();
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);
    LRESULT OnScrollBarScrolled(WPARAM wParam, LPARAM lParam);

private:
    int BarSpace() const;
    void ArrangeBar();

    CSScrollBar* m_pBar; // owned
    int m_nMaxHeight;
    int m_nContentHeight;
    int m_nTextWidth; // the width the text wraps in
    CBitmap m_scrollBuffer;
};
