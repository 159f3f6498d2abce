#pragma once

#include <windows.h>

// The private messages between controls, dialogs, the editor and the main
// window: WM_USER + 10 to WM_USER + 47 (0x816 and 0x81C are unused).
// Where wParam names the control it is the sending object's address, not
// its HWND; receivers compare it with their members. Sent messages answer 1
// unless the receiver says otherwise; nobody reads the result.

// toolbar -> notify window (posted): wParam the toolbar, lParam the button id
constexpr UINT UWM_FORMATBAR_ACTION = WM_USER + 1034;
// scroll bar -> parent (sent): wParam the bar's id
constexpr UINT UWM_SCROLLBAR_SCROLLED = WM_USER + 1035;
// top-level popup menu -> owner (posted): wParam the HWND that took the focus or click, or null
constexpr UINT UWM_POPUP_CLOSED = WM_USER + 1036;
// menu or menu bar -> owner after WM_COMMAND (sent): wParam the id, lParam the menu
constexpr UINT UWM_MENU_ITEM_CHOSEN = WM_USER + 1037;
// menu bar -> owner before a menu opens (sent): wParam the item id, lParam the CSMenu
constexpr UINT UWM_MENUBAR_SUBMENU = WM_USER + 1038;
// colour menu -> owner (sent): wParam the COLORREF, lParam the menu
constexpr UINT UWM_COLOR_CHOSEN = WM_USER + 1039;
// icon menu -> owner (sent): wParam the icon id or -1, lParam the menu
constexpr UINT UWM_ICON_CHOSEN = WM_USER + 1040;
// scanner client -> target (sent): wParam an HGLOBAL holding a DIB
constexpr UINT UWM_SCAN_IMAGE = WM_USER + 1041;
// menu -> menu bar (posted): wParam 0 next, 1 previous
constexpr UINT UWM_MENU_NAVIGATE = WM_USER + 1042;
// list or tree -> parent (sent; posted to itself): wParam the control
constexpr UINT UWM_SELECTION_CHANGED = WM_USER + 1043;
// grid -> parent on double click (sent): wParam the grid
constexpr UINT UWM_ITEM_ACTIVATED = WM_USER + 1044;
// colour or drop button -> notify window (sent): wParam the button
constexpr UINT UWM_CHOICE_CHANGED = WM_USER + 1045;
// tree -> owner on a left click (posted)
constexpr UINT UWM_TREE_CLICKED = WM_USER + 1047;
// splitter -> parent after it moved (sent): wParam the splitter
constexpr UINT UWM_SPLITTER_MOVED = WM_USER + 1048;
// skinned window -> itself at each frame drag step (sent); answer 1
constexpr UINT UWM_FRAME_TRACK = WM_USER + 1049;
// skinned window -> itself: destroy and delete a modeless window (posted)
constexpr UINT UWM_DESTROY_SELF = WM_USER + 1050;
// control -> parent on focus change: wParam the control
constexpr UINT UWM_CHILD_FOCUS = WM_USER + 1051;
// editor -> parent on losing the focus (sent): wParam the editor
constexpr UINT UWM_EDIT_KILLFOCUS = WM_USER + 1053;
// editor (posted), time field (sent) -> parent on Enter: wParam the control
constexpr UINT UWM_EDIT_ENTER = WM_USER + 1054;
// editor or folder list -> parent: focus the tree (posted): wParam the control
constexpr UINT UWM_FOCUS_TREE = WM_USER + 1055;
// editor -> parent on a content change (posted): wParam the editor
constexpr UINT UWM_EDITOR_MODIFIED = WM_USER + 1056;
// auto-height editor -> parent when its height changed (sent): wParam the editor
constexpr UINT UWM_EDITOR_AUTOHEIGHT = WM_USER + 1057;
// editor -> parent after a structural edit (posted): wParam the editor
constexpr UINT UWM_EDITOR_STRUCTURE = WM_USER + 1058;
// editor -> parent after the caret moved (posted): wParam the editor
constexpr UINT UWM_EDITOR_CARET_MOVED = WM_USER + 1059;
// time field -> parent on a value change (sent): wParam the control
constexpr UINT UWM_DATETIME_CHANGED = WM_USER + 1060;
// find dialog -> editor (posted): wParam the dialog
constexpr UINT UWM_FIND_NEXT = WM_USER + 1061;
// shell -> main window, tray callback: wParam the icon id (also 0x826), lParam the mouse message
constexpr UINT UWM_TRAY_NOTIFY = WM_USER + 1062;
// main window -> itself: open the tray menu at the cursor (posted)
constexpr UINT UWM_TRAY_MENU = WM_USER + 1063;
// calendar -> parent on a new selected date (sent): wParam the calendar
constexpr UINT UWM_CALENDAR_CHANGED = WM_USER + 1064;
// calendar -> parent on a double-clicked day (posted): wParam the calendar
constexpr UINT UWM_CALENDAR_ACTIVATE = WM_USER + 1065;
// reserved; not sent
constexpr UINT UWM_CALENDAR_HEADER_CLICK = WM_USER + 1066;
// reserved; not sent
constexpr UINT UWM_CALENDAR_PAGE_UP = WM_USER + 1067;
// reserved; not sent
constexpr UINT UWM_CALENDAR_PAGE_DOWN = WM_USER + 1068;
// no sender; the editor answers 1
constexpr UINT UWM_EDITOR_QUERY = WM_USER + 1069;
// tree -> main window after its filter changed (sent): wParam the tree
constexpr UINT UWM_TREE_FILTER_CHANGED = WM_USER + 1070;
// main window -> itself once after start-up when idle (posted)
constexpr UINT UWM_DELAYED_START = WM_USER + 1071;
