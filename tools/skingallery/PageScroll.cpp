// Gallery page "scroll": vertical and horizontal scroll bars, normal, hot,
// pressed and inactive, and a shown tooltip below the pointer.
#include "Shared/controls/SScrollBar.h"
#include "Shared/controls/SToolTips.h"
#include "Shared/framework/CWnd.h"
#include "Shared/framework/MessageMap.h"
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryPage.h"

#include <memory>

namespace
{
LPARAM Lp(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

// A bar that keeps the state the page put it in: the real pointer is
// elsewhere, and the pressed bars do not hold the capture together.
class CStillScrollBar : public CSScrollBar
{
    DECLARE_MESSAGE_MAP()

public:
    using CSScrollBar::CSScrollBar;

protected:
    void OnStillLeave() {}
    void OnStillCaptureChanged(CWnd*) {}
};

BEGIN_MESSAGE_MAP(CStillScrollBar, CSScrollBar)
    AFX_ON_VOID(WM_MOUSELEAVE, OnStillLeave)
    AFX_MAP_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, pThis->OnStillCaptureChanged(nullptr); *pResult = 0; return TRUE;)
END_MESSAGE_MAP()

enum BarState
{
    BarNormal,
    BarHot,
    BarPressed,
    BarInactive,
    BarStateCount
};

class CScrollPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"scroll"; }

    SIZE Create(CWnd* pHost) override
    {
        m_pHost = pHost;
        const CSkin* pSkin = CSkin::GetSkin();
        m_nScale = pSkin != nullptr ? pSkin->GetScale() : 1;
        const int s = m_nScale;
        const int t = CSScrollBar::GetThickness();
        for (int i = 0; i < BarStateCount; ++i)
        {
            m_vertical[i] = std::make_unique<CStillScrollBar>(CSScrollBar::Vertical, 1);
            m_vertical[i]->Create(pHost, 100 + i, true);
            m_vertical[i]->MoveWindow(s * (10 + 30 * i), s * 10, t, s * 160);
            m_horizontal[i] = std::make_unique<CStillScrollBar>(CSScrollBar::Horizontal, 1);
            m_horizontal[i]->Create(pHost, 200 + i, true);
            m_horizontal[i]->MoveWindow(s * 140, s * (10 + 30 * i), s * 200, t);
            for (CSScrollBar* pBar : {m_vertical[i].get(), m_horizontal[i].get()})
            {
                pBar->EnableSmoothScrolling(false);
                pBar->SetScrollInfo(20, 1, 0, i == BarInactive ? 10 : 99, i == BarInactive ? 0 : 30);
            }
        }
        m_pTips = std::make_unique<CSToolTips>(pHost);
        m_pTips->AddTool(L"Normal, hot, pressed, inactive\r\nand a tooltip", GetToolRect(), 1);
        return {s * 360, s * 230};
    }

    void Prepare() override
    {
        for (CSScrollBar* pBar : {m_vertical[BarHot].get(), m_horizontal[BarHot].get()})
        {
            RECT rect = {};
            pBar->GetClientRect(&rect);
            pBar->SendMessage(WM_MOUSEMOVE, 0, Lp(rect.right - 2, rect.bottom - 2)); // the down or right arrow
        }
        for (CSScrollBar* pBar : {m_vertical[BarPressed].get(), m_horizontal[BarPressed].get()})
        {
            const POINT thumb = FindThumb(*pBar);
            pBar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Lp(thumb.x, thumb.y));
        }
        ::ReleaseCapture(); // the pointer must not drag the thumb
        // The pointer rests on the tool; the tip shows 20 pixels below it and
        // its loop runs until the page ends.
        const RECT tool = GetToolRect();
        POINT point = {tool.left + m_nScale * 10, tool.top + m_nScale * 10};
        m_pHost->ClientToScreen(&point);
        ::SetCursorPos(point.x, point.y);
        m_pTips->Show(1, point);
    }

    void Destroy() override
    {
        if (m_pTips != nullptr)
        {
            m_pTips->Hide();
        }
    }

private:
    RECT GetToolRect() const
    {
        const int s = m_nScale;
        return {s * 140, s * 130, s * 340, s * 160};
    }

    // A point on the thumb, found through the bar's hover.
    static POINT FindThumb(CSScrollBar& bar)
    {
        RECT rect = {};
        bar.GetClientRect(&rect);
        const bool bVertical = rect.bottom > rect.right;
        const int nLength = bVertical ? rect.bottom : rect.right;
        for (int at = 0; at < nLength; ++at)
        {
            const POINT point = bVertical ? POINT{rect.right / 2, at} : POINT{at, rect.bottom / 2};
            bar.SendMessage(WM_MOUSEMOVE, 0, Lp(point.x, point.y));
            if (bar.GetPart() == CSScrollBar::PartThumb)
            {
                return point;
            }
        }
        return {0, 0};
    }

    CWnd* m_pHost = nullptr;
    int m_nScale = 1;
    std::unique_ptr<CStillScrollBar> m_vertical[BarStateCount];
    std::unique_ptr<CStillScrollBar> m_horizontal[BarStateCount];
    std::unique_ptr<CSToolTips> m_pTips;
};
} // namespace

QM_GALLERY_PAGE(CScrollPage);
