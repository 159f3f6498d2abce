#include "app/dialogs/DialogWindow.h"

#include "Shared/controls/BaseWnd.h"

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
    if (!pDialog->CreateEx(hOwner == nullptr ? WS_EX_APPWINDOW : 0, pszClass, strCaption, kPopupStyle | dwMoreStyle, 0,
                           0, 100, 100, hOwner))
    {
        return false;
    }
    SetProgramIcon(pDialog);
    return true;
}

void SetProgramIcon(CWnd* pWnd)
{
    if (HICON hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIconId)))
    {
        pWnd->SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
    }
}
