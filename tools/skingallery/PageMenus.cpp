// Gallery page "menus": the menu bar with its View menu open (icons, check
// marks, a disabled item, a hot item whose sub-menu is open), and beside it
// the colour and icon pickers as they look when popped up.
#include "Shared/controls/MenuBar.h"
#include "Shared/controls/SColorMenu.h"
#include "Shared/controls/SIconMenu.h"
#include "Shared/controls/SMenu.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/ScreenMetrics.h"
#include "tools/skingallery/GalleryPage.h"

namespace
{
const int kViewMenuId = 3;

class CMenusPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"menus"; }

    SIZE Create(CWnd* pHost) override
    {
        m_pHost = pHost;
        const SIZE size = {ScaleX(560), ScaleY(400)};
        m_pBar = new CMenuBar(pHost);
        m_pBar->MoveWindow(0, 0, size.cx, m_pBar->GetHeight());
        m_pBar->AppendSubMenu(L"File", 1)->AppendItem(L"New note", 11, 0, true);
        m_pBar->AppendSubMenu(L"Edit", 2)->AppendItem(L"Undo", 21, 1, true);
        CSMenu* pView = m_pBar->AppendSubMenu(L"View", kViewMenuId);
        pView->SetCheckStyle(true);
        pView->AppendItem(L"Toolbar", 31, 2, true)->m_bChecked = true;
        pView->AppendItem(L"Status bar", 32, -1, true)->m_bChecked = true;
        pView->AppendItem(L"Word wrap", 33, 3, false);
        pView->AppendSeparator();
        CSMenu* pZoom = pView->AppendSubMenu(L"Zoom", 34, 4, true);
        pZoom->AppendItem(L"100 %", 341, -1, true);
        pZoom->AppendItem(L"200 %", 342, -1, true);
        pZoom->AppendItem(L"Fit to window", 343, 5, true);
        m_pBar->AppendSeparator();
        m_pBar->AppendItem(L"Help", 4, true);

        m_pColors = new CSColorMenu(nullptr, true);
        m_pColors->Create(pHost);
        m_pColors->SetSelectedColor(ColorPickerPalette[21]);
        ShowPicker(m_pColors, POINT{ScaleX(340), ScaleY(30)}, size.cx);
        m_pIcons = new CSIconMenu(nullptr);
        m_pIcons->Create(pHost);
        m_pIcons->SetIcons(104, 100, 0, 30, true);
        ShowPicker(m_pIcons, POINT{ScaleX(10), ScaleY(280)}, size.cx);
        return size;
    }

    // Opens View and, by keys its loop takes, its Zoom sub-menu with a hot
    // item; returns when Destroy closed the menus (the capture runs inside).
    void Prepare() override
    {
        const HWND hHost = m_pHost->GetSafeHwnd();
        const UINT forward = IsMirroredLayout(false) ? VK_LEFT : VK_RIGHT;
        for (UINT nKey : {static_cast<UINT>(VK_DOWN), static_cast<UINT>(VK_DOWN), static_cast<UINT>(VK_DOWN), forward,
                          static_cast<UINT>(VK_DOWN)})
        {
            ::PostMessageW(hHost, WM_KEYDOWN, nKey, 0);
        }
        m_pBar->OpenItem(m_pBar->IndexOf(kViewMenuId), false);
    }

    void Destroy() override
    {
        if (m_pBar != nullptr)
        {
            m_pBar->CloseOpenMenu();
        }
        delete m_pColors;
        m_pColors = nullptr;
        delete m_pIcons;
        m_pIcons = nullptr;
        delete m_pBar;
        m_pBar = nullptr;
    }

private:
    // Shows a picker at a host position (mirrored from the right) without
    // its loop, as it looks when popped up.
    void ShowPicker(CSMenuBase* pPicker, POINT at, int nHostWidth)
    {
        const SIZE size = pPicker->CalcSize();
        if (IsMirroredLayout(false))
        {
            at.x = nHostWidth - at.x - size.cx;
        }
        m_pHost->ClientToScreen(&at);
        ::SetWindowPos(pPicker->GetSafeHwnd(), HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE);
        pPicker->ShowWindow(SW_SHOWNOACTIVATE);
    }

    CWnd* m_pHost = nullptr;
    CMenuBar* m_pBar = nullptr;
    CSColorMenu* m_pColors = nullptr;
    CSIconMenu* m_pIcons = nullptr;
};
} // namespace

QM_GALLERY_PAGE(CMenusPage);
