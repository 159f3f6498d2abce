/*
 * Moves a built popup over the host window and works out the screen area to capture. The gap
 * around the popup grows with the skin's scale, and the answer is cut to the page limits while the
 * popup itself keeps its size.
 */
#include "tools/skingallery/GalleryPlacement.h"

#include "Shared/framework/CWnd.h"
#include "Shared/themes/Skin.h"

#include <algorithm>

int GallerySkinScale()
{
    const CSkin* pSkin = CSkin::GetSkin();
    return pSkin != nullptr ? pSkin->GetScale() : 1;
}

SIZE PlaceOverHost(CWnd* pWnd, CWnd* pHost, LONG nMaxHeight)
{
    const int nGap = 10 * GallerySkinScale();
    POINT origin = {nGap, nGap};
    ::ClientToScreen(pHost->GetSafeHwnd(), &origin);
    RECT rect;
    pWnd->GetWindowRect(&rect);
    pWnd->SetWindowPos(nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // At scale 1 a 400 x 300 popup answers 420 x 320; one 1300 wide is cut to 1180.
    return SIZE{std::min<LONG>(rect.right - rect.left + 2 * nGap, kGalleryMaxPageWidth),
                std::min<LONG>(rect.bottom - rect.top + 2 * nGap, nMaxHeight)};
}

SIZE PlaceOwnedOverHost(CWnd* pWnd, CWnd* pHost)
{
    ::SetWindowLongPtrW(pWnd->GetSafeHwnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(pHost->GetSafeHwnd()));
    return PlaceOverHost(pWnd, pHost);
}
