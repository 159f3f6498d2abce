// Gallery page "frame": skinned windows over the host. An active resizable
// window with a status bar, its minimise button hot and its close button
// pressed; an inactive one with the maximise button hot; a fixed dialog
// frame with only the close button.
#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/SStatusBar.h"
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryPage.h"

#include <memory>

namespace
{
// Opens three popup windows over the host to show the skinned frame in different states. Create
// builds them with different constructor flags, opens them hidden, fills the active one's status
// bar and only then shows them. Prepare activates one window, sets which title buttons look hot or
// pressed, and repaints at once. Nothing here reacts to the real mouse: the button states are
// forced through ShowStates.
class CFramePreviewWnd : public CBaseWnd
{
public:
    CFramePreviewWnd(int nIcon, bool bResizable, bool bStatusBar) : CBaseWnd(nIcon, bResizable, bStatusBar) {}

    bool Open(CWnd* pHost, const RECT& rect, LPCWSTR pszTitle)
    {
        static const wchar_t kClass[] = L"QmGalleryFrame";
        CWnd::RegisterClass(kClass, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
        // The rectangle is in host client coordinates, but a popup is placed in screen
        // coordinates. Only the corner is converted; the size comes from the differences. With the
        // host's client area at 100, 50, the rectangle 10, 10, 280, 170 opens at 110, 60, sized
        // 270 by 160.
        POINT origin = {rect.left, rect.top};
        ::ClientToScreen(pHost->GetSafeHwnd(), &origin);
        // There is no WS_VISIBLE, so the window stays hidden until Create shows it. The host
        // becomes its owner, which keeps the popup above the host.
        return CreateEx(0, kClass, pszTitle, WS_POPUP | WS_SYSMENU | WS_CLIPCHILDREN, origin.x, origin.y,
                        rect.right - rect.left, rect.bottom - rect.top, pHost->GetSafeHwnd()) != FALSE;
    }

    // These frames add no content of their own, so there is nothing to lay out.
    void RecalcLayout(bool) override {}

    void ShowStates(int nHovered, int nPressed) { ShowTitleButtonStates(nHovered, nPressed); }
};

class CFramePage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"frame"; }

    SIZE Create(CWnd* pHost) override
    {
        CSkin* pSkin = CSkin::GetSkin();
        const int s = pSkin != nullptr ? pSkin->GetScale() : 1;
        m_pActive = std::make_unique<CFramePreviewWnd>(0, true, true);
        m_pInactive = std::make_unique<CFramePreviewWnd>(-1, true, false);
        m_pDialog = std::make_unique<CFramePreviewWnd>(-1, false, false);
        m_pActive->Open(pHost, RECT{10 * s, 10 * s, 280 * s, 170 * s}, L"Active window");
        m_pInactive->Open(pHost, RECT{290 * s, 10 * s, 560 * s, 170 * s}, L"Inactive window");
        m_pDialog->Open(pHost, RECT{10 * s, 180 * s, 250 * s, 310 * s}, L"Dialog");
        // Only m_pActive was constructed with bStatusBar true, so it is the one to ask for a bar.
        CSStatusBar* pBar = m_pActive->GetStatusBar();
        pBar->AddPane(1, 100, true, 0);
        pBar->AddPane(2, 60 * s, false, 0);
        pBar->FindPane(1)->SetText(L"Ready", CString());
        pBar->FindPane(2)->SetText(L"Pane", CString());
        // A null insert-after handle means HWND_TOP, so each window shown goes above the one
        // before; the active one comes last and ends on top. SWP_NOACTIVATE leaves activation to
        // Prepare.
        for (CFramePreviewWnd* pWnd : {m_pInactive.get(), m_pDialog.get(), m_pActive.get()})
        {
            pWnd->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
        return SIZE{570 * s, 320 * s};
    }

    void Prepare() override
    {
        m_pActive->SetActiveWindow();
        m_pActive->ShowStates(TitleZoneMinimize, TitleZoneClose);
        m_pInactive->ShowStates(TitleZoneMaximize, TitleZoneNone);
        for (CFramePreviewWnd* pWnd : {m_pActive.get(), m_pInactive.get(), m_pDialog.get()})
        {
            // RDW_UPDATENOW paints before the call returns instead of waiting for the message
            // loop.
            pWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
    }

    void Destroy() override
    {
        m_pActive.reset();
        m_pInactive.reset();
        m_pDialog.reset();
    }

private:
    std::unique_ptr<CFramePreviewWnd> m_pActive;
    std::unique_ptr<CFramePreviewWnd> m_pInactive;
    std::unique_ptr<CFramePreviewWnd> m_pDialog;
};
} // namespace

QM_GALLERY_PAGE(CFramePage);
