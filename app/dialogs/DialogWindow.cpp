/*
 * Covers the window side of dialogs built in code: finding the owner, creating a popup with the
 * program's icon and fitting it to its layout. Controls and cells go in between creation and
 * fitting, because the fit measures what the root layout holds at that moment.
 */
#include "app/dialogs/DialogWindow.h"

#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/UILayout.h"

namespace
{
const int kProgramIconId = 128;
const DWORD kPopupStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
} // namespace

HWND DialogOwnerOf(CWnd* pParent)
{
    return pParent != nullptr ? ::GetAncestor(pParent->GetSafeHwnd(), GA_ROOT) : nullptr;
}

bool CreateDialogWindow(CBaseWnd* pDialog, LPCWSTR pszClass, const CString& strCaption, DWORD dwMoreStyle, HWND hOwner)
{
    CWnd::RegisterClass(pszClass, CS_DBLCLKS, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    // The 100 by 100 size is provisional; fitting to the content settles the real one.
    if (!pDialog->CreateEx(hOwner == nullptr ? WS_EX_APPWINDOW : 0, pszClass, strCaption, kPopupStyle | dwMoreStyle, 0,
                           0, 100, 100, hOwner))
    {
        return false;
    }
    SetProgramIcon(pDialog);
    return true;
}

void FitDialogToRootLayout(CBaseWnd* pDialog, bool bAlways)
{
    CUILayout* pRoot = pDialog->GetRootLayout();
    const RECT area = pDialog->GetClientArea();
    const SIZE available{area.right - area.left, area.bottom - area.top};
    pDialog->FitToContent(pRoot->Measure(available), bAlways, false, false);
    // The client area is read again, since FitToContent may have resized the window.
    pRoot->Arrange(pDialog->GetClientArea());
}

void SetProgramIcon(CWnd* pWnd)
{
    if (HICON hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIconId)))
    {
        pWnd->SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
    }
}
