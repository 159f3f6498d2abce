// Gallery page "toolbars": the big and the small toolbar scrolled by one
// button (both arrows enabled), with a hot button, a checked toggle, a
// disabled button, colour bars and the two wide text buttons; a month
// calendar with today's marker, the selected and a hot day, and a disabled one.
#include "Shared/controls/CalendarCtl.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryPage.h"

#include <memory>

namespace
{
// Packs a client point as mouse messages expect it, x in the low word and y in the high word:
// (300, 20) becomes 0x0014012C. The casts keep the low 16 bits, so a negative coordinate survives
// for a receiver that reads the words as signed.
LPARAM Lp(POINT point)
{
    return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

// Create makes and places the four controls, and Prepare then brings them into their scrolled and
// hot states by sending them messages. Prepare uses the pointers without a test, so it must run
// after Create and before Destroy.
class CToolbarsPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"toolbars"; }

    SIZE Create(CWnd* pHost) override
    {
        const CSkin* pSkin = CSkin::GetSkin();
        const int s = pSkin != nullptr ? pSkin->GetScale() : 1;
        m_pBig = MakeBar(pHost, 0, 34, 5, 10 * s, 10 * s, 520 * s);
        // The bars' heights are pixels already and are added unscaled, while the gaps are
        // multiplied by s. With scale 2 and heights of 60 and 40 the small bar starts at 40 + 60 =
        // 100, and the calendars at 60 + 100 = 160.
        m_pSmall = MakeBar(pHost, 1, 23, 5, 10 * s, 20 * s + m_pBig->GetHeight(), 420 * s);
        m_pSmall->SetButtonText(22, L"10");
        m_pSmall->SetButtonText(23, L"Tahoma");
        const int nTop = 30 * s + m_pBig->GetHeight() + m_pSmall->GetHeight();
        SYSTEMTIME now = {};
        ::GetLocalTime(&now);
        m_pCalendar = MakeCalendar(pHost, RECT{10 * s, nTop, 260 * s, nTop + 220 * s});
        // Selects the 10th, or the 12th when today is the 10th, so that today's marker and the
        // selection never share a cell. Both days exist in every month.
        m_pCalendar->SetDate(now.wYear, now.wMonth, now.wDay == 10 ? 12 : 10);
        m_pDisabled = MakeCalendar(pHost, RECT{270 * s, nTop, 520 * s, nTop + 220 * s});
        // A fixed date, valid because 2024 is a leap year, so this calendar shows the same month
        // whenever the gallery runs.
        m_pDisabled->SetDate(2024, 2, 29);
        m_pDisabled->EnableWindow(FALSE);
        return SIZE{530 * s, nTop + 230 * s};
    }

    void Prepare() override
    {
        for (CSToolBar* pBar : {m_pBig.get(), m_pSmall.get()})
        {
            // One step of the right arrow: both arrows enabled.
            pBar->EnsureButtonVisible(pBar->GetButton(pBar->GetButtonCount() - 1).m_nId);
            // After the jump to the last button this scrolls back only as far as the second one,
            // leaving the first out of view. The second is id 2 on the big bar but id 22 on the
            // small one, where the text buttons come first.
            pBar->EnsureButtonVisible(pBar->GetButton(1).m_nId);
            // The rectangle comes in screen coordinates, while WM_MOUSEMOVE needs client ones,
            // hence the mapping of its two corner points.
            RECT rect = pBar->GetButtonRect(6);
            ::MapWindowPoints(nullptr, pBar->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
            pBar->SendMessage(WM_MOUSEMOVE, 0, Lp(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}));
            // RDW_UPDATENOW repaints before the call returns, so the new state is on screen at
            // once.
            pBar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
        // Used without mapping, as the calendar gives its cells in client coordinates.
        const RECT hot = m_pCalendar->GetCellRect(3, 2);
        m_pCalendar->SendMessage(WM_MOUSEMOVE, 0, Lp(POINT{(hot.left + hot.right) / 2, (hot.top + hot.bottom) / 2}));
        m_pCalendar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        m_pDisabled->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }

    void Destroy() override
    {
        m_pBig.reset();
        m_pSmall.reset();
        m_pCalendar.reset();
        m_pDisabled.reset();
    }

private:
    // Creates the bar, adds its buttons and only then sets the states, which are addressed by
    // button id and so need the buttons to exist. Style 1 is the small bar.
    static std::unique_ptr<CSToolBar> MakeBar(CWnd* pHost, int nStyle, int nIds, int nSeparatorAfter, int x, int y,
                                              int nWidth)
    {
        auto pBar = std::make_unique<CSToolBar>(nullptr, nStyle);
        pBar->Create(pHost, false, nullptr);
        pBar->MoveWindow(x, y, nWidth, pBar->GetHeight());
        if (nStyle == 1)
        {
            // The wide text buttons first, so that they are in view.
            pBar->AddButton(23, L"", false);
            pBar->AddButton(22, L"", false);
        }
        for (int nId = 1; nId <= nIds; ++nId)
        {
            // These two were added at the front of the small bar; without the skip they would
            // appear twice. The big bar takes them in their normal place.
            if (nStyle == 1 && (nId == 22 || nId == 23))
            {
                continue;
            }
            // Only button 3 is added with the last argument true; it is the one checked below.
            pBar->AddButton(nId, L"", nId == 3);
            if (nId == nSeparatorAfter)
            {
                pBar->AddSeparator();
            }
        }
        pBar->CheckButton(3, true);
        pBar->EnableButton(4, false);
        pBar->SetButtonColor(nStyle == 0 ? 7 : 5, RGB(214, 69, 65));
        return pBar;
    }

    // Takes edges and turns them into a width and height for MoveWindow: left 270 and right 520
    // give a width of 250.
    static std::unique_ptr<CCalendarCtl> MakeCalendar(CWnd* pHost, const RECT& rect)
    {
        auto pCalendar = std::make_unique<CCalendarCtl>();
        pCalendar->Create(pHost);
        pCalendar->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        return pCalendar;
    }

    std::unique_ptr<CSToolBar> m_pBig;
    std::unique_ptr<CSToolBar> m_pSmall;
    std::unique_ptr<CCalendarCtl> m_pCalendar;
    std::unique_ptr<CCalendarCtl> m_pDisabled;
};
} // namespace

QM_GALLERY_PAGE(CToolbarsPage);
