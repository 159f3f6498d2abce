#include "WindowRegistry.h"

#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/MsgBoxes.h"
#include "Shared/themes/Skin.h"

namespace
{
// Visits the live windows that still have a window; by index, so that a
// window that goes away meanwhile is never touched.
template <typename Visit> void ForEachLiveWindow(Visit visit)
{
    for (int i = 0; i < CBaseWnd::GetLiveWindowCount(); ++i)
    {
        CBaseWnd* pWnd = CBaseWnd::GetLiveWindow(i);
        if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr && ::IsWindow(pWnd->GetSafeHwnd()))
        {
            visit(pWnd);
        }
    }
}
} // namespace

void RefreshAllWindows()
{
    ForEachLiveWindow([](CBaseWnd* pWnd) {
        pWnd->RecalcLayout(true);
        pWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    });
}

void RelayoutAllWindows()
{
    ForEachLiveWindow([](CBaseWnd* pWnd) { pWnd->RecalcLayout(false); });
}

namespace
{
void ShowSkinMessage(const CString& strText)
{
    AppMessageBox(strText, MB_ICONINFORMATION, CString());
}
} // namespace

void InstallSkinWindowHooks()
{
    CSkin::SetWindowHooks(&RefreshAllWindows, &ShowSkinMessage);
}
