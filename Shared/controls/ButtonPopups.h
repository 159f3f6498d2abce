#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

class CSColorMenu;
class CSMenu;
class CSToolTips;
class CWnd;

// What the skinned buttons ask of their popup menus and tooltip: each call
// in one place, so that the buttons stay independent of how the popups are
// built. A null menu or tooltip makes every call a no-op.

// A drop button's menu: a popup created with pMenuParent, owned by (and
// reporting to) pButton. bChoices: check-mark column on, icon column off and
// the choice callback of CSDropButtonEx; else no check-mark column.
CSMenu* CreateDropMenu(CWnd* pButton, CWnd* pMenuParent, bool bChoices);
void DeleteDropMenu(CSMenu* pMenu);
void AppendDropMenuItem(CSMenu* pMenu, const CString& strText, int nId, int nImage, bool bEnabled);
void AppendDropMenuSubMenu(CSMenu* pMenu, const CString& strText, int nId, int nImage, bool bEnabled);
void AppendDropMenuSeparator(CSMenu* pMenu);
void RemoveAllDropMenuItems(CSMenu* pMenu);
void SetDropMenuMinWidth(CSMenu* pMenu, int nWidth);
// Checks the item nId and unchecks all others; its text, or false when the
// menu has no such item. An open menu is redrawn.
bool CheckDropMenuChoice(CSMenu* pMenu, int nId, CString& strText);
bool IsDropMenuVisible(const CSMenu* pMenu);
// Runs the menu at the anchor (screen coordinates) with the placement
// (0 the menu's default, 1 below); it posts UWM_POPUP_CLOSED to its owner
// when it closes.
void ShowDropMenu(CSMenu* pMenu, const RECT& anchor, int nPlacement);
void CloseDropMenu(CSMenu* pMenu);

// A colour button's picker in menu mode nMode, owned by pButton; null when
// the popup could not be created.
CSColorMenu* CreateButtonColorMenu(CWnd* pButton, int nMode);
void DeleteButtonColorMenu(CSColorMenu* pMenu);
void SelectButtonColor(CSColorMenu* pMenu, COLORREF crColor);
bool IsButtonColorMenuVisible(const CSColorMenu* pMenu);
void ShowButtonColorMenu(CSColorMenu* pMenu, const RECT& anchor, int nPlacement);
void CloseButtonColorMenu(CSColorMenu* pMenu);

// A button's tooltip window (owner pButton) with tool 1 over rect.
CSToolTips* CreateButtonTooltip(CWnd* pButton);
void DeleteButtonTooltip(CSToolTips* pTooltip);
void SetButtonTooltipTool(CSToolTips* pTooltip, const CString& strText, const RECT& rect);
void SetButtonTooltipRect(CSToolTips* pTooltip, const RECT& rect);
