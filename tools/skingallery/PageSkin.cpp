// Gallery page "skin": the skin's elements, drawn live by a child window at
// the page's zoom (the top left of the skin panel that fits the screen).
#include "Shared/framework/CWnd.h"
#include "Shared/framework/MessageMap.h"
#include "Shared/themes/Skin.h"
#include "app/themes/AppSkin.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/SkinGallery.h"

namespace
{
class CSkinPanelWnd : public CWnd
{
    DECLARE_MESSAGE_MAP()

protected:
    // The elements stand on the dialogs' background, as on the other pages
    // (the class has no background brush).
    void OnPaint()
    {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        CAppSkin* pSkin = static_cast<CAppSkin*>(CSkin::GetSkin());
        if (pSkin != nullptr)
        {
            RECT client;
            ::GetClientRect(m_hWnd, &client);
            ::SetBkColor(hdc, pSkin->GetColor(SkinColorWindowBackground));
            ::ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
            CSkinGallery::PaintPanel(hdc, {0, 0}, *pSkin);
        }
        ::EndPaint(m_hWnd, &ps);
    }
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
};

BEGIN_MESSAGE_MAP(CSkinPanelWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class CSkinPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"skin"; }

    SIZE Create(CWnd* pHost) override
    {
        const SIZE size = {1000, 700};
        CWnd::RegisterClass(L"QmGallerySkinPanel", 0);
        m_panel.CreateEx(0, L"QmGallerySkinPanel", L"", WS_CHILD | WS_VISIBLE, 0, 0, size.cx, size.cy,
                         pHost->GetSafeHwnd());
        return size;
    }

private:
    CSkinPanelWnd m_panel;
};
} // namespace

QM_GALLERY_PAGE(CSkinPage);
