#include "Shared/controls/ButtonPopups.h"

// The popup menus are not part of this build yet: the buttons get no popup
// and every call does nothing.

CSMenu* CreateDropMenu(CWnd*, CWnd*, bool)
{
    return nullptr;
}

void DeleteDropMenu(CSMenu*)
{
}

void AppendDropMenuItem(CSMenu*, const CString&, int, int, bool)
{
}

void AppendDropMenuSubMenu(CSMenu*, const CString&, int, int, bool)
{
}

void AppendDropMenuSeparator(CSMenu*)
{
}

void RemoveAllDropMenuItems(CSMenu*)
{
}

void SetDropMenuMinWidth(CSMenu*, int)
{
}

bool CheckDropMenuChoice(CSMenu*, int, CString&)
{
    return false;
}

bool IsDropMenuVisible(const CSMenu*)
{
    return false;
}

void ShowDropMenu(CSMenu*, const RECT&, int)
{
}

void CloseDropMenu(CSMenu*)
{
}

CSColorMenu* CreateButtonColorMenu(CWnd*, int)
{
    return nullptr;
}

void DeleteButtonColorMenu(CSColorMenu*)
{
}

void SelectButtonColor(CSColorMenu*, COLORREF)
{
}

bool IsButtonColorMenuVisible(const CSColorMenu*)
{
    return false;
}

void ShowButtonColorMenu(CSColorMenu*, const RECT&, int)
{
}

void CloseButtonColorMenu(CSColorMenu*)
{
}
