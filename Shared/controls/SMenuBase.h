#pragma once

#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CString.h"
#include "Shared/framework/CWnd.h"

#include <memory>
#include <windows.h>

class CSkin;

// Placements of CSMenuBase::Popup relative to the anchor (screen coordinates).
enum MenuPlacement
{
    MenuPlacementAbove = 0, // a point: above the anchor's top
    MenuPlacementBelow = 1, // a button or bar item: drops down below it
    MenuPlacementRight = 2, // sub-menus
    MenuPlacementLeft = 3   // sub-menus of mirrored layouts
};

// A skinned popup window that never takes activation, with its own modal
// loop and the rules that close it. Only one chain of menus is open at a
// time: the innermost open menu is the process-wide active one and owns the
// WH_CALLWNDPROC hook through which focus changes anywhere in the thread
// are seen.
//
// Popup returns when the menu has closed; the menu (and its owner) may be
// gone by then, when a chosen command destroyed them.
class CSMenuBase : public CWnd
{
    DECLARE_DYNAMIC(CSMenuBase)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT_PTR kTopWindowTimer = 1116;

    CSMenuBase(CSMenuBase* pParentMenu, bool bCloseOnForeignTopWindow);
    ~CSMenuBase() override;

    using CWnd::Create;
    // Creates the hidden popup with the owner's window as parent and records
    // the owner (null: notifications go nowhere).
    BOOL Create(CWnd* pOwner);

    virtual void Popup(const RECT& anchor, int nPlacement, bool bAtLeastAnchorWidth);
    // Hides the menu; with bNotify the top-level menu posts UWM_POPUP_CLOSED
    // (wParam the target's HWND) to its owner. The parent menus close too,
    // up to (not including) pTarget when it is one of them.
    virtual void Close(bool bNotify, CWnd* pTarget);
    // Makes the item whose sub-menu is open the hot one.
    virtual void HighlightOpenSubMenuItem() = 0;
    virtual SIZE CalcSize() = 0;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    bool IsOpen() const { return m_bOpen; }
    CSMenuBase* GetParentMenu() const { return m_pParentMenu; }
    CSMenuBase* GetTopMenu();
    CWnd* GetMenuOwner() const { return m_pOwner; }
    HWND GetOwnerHwnd() const { return m_hWndOwner; }
    bool ClosesOnForeignTopWindow() const { return m_bCloseOnForeignTopWindow; }

    // Creation with an explicit parent window (the menu bar's menus use the bar).
    BOOL CreatePopup(HWND hWndParent, CWnd* pOwner);
    void SetMenuOwner(CWnd* pOwner);
    // Text size with the menu font in a memory DC kept for the process.
    static SIZE MeasureText(const CString& strText);
    static HFONT MenuFont();
    // The skin's integer scale (1 without a skin).
    static int Scale();

    // Creates this menu's hidden window as a sub-menu of pParentMenu: the
    // parent menu's window as parent, its owner as owner.
    BOOL CreateSubMenuWindow(CSMenuBase* pParentMenu);

    // The innermost open menu of the running chain, or null.
    static CSMenuBase* GetActiveMenu();
    // Where a popup of the given size goes on monitor rectangle rcMonitor.
    static RECT CalcPopupRect(const RECT& anchor, int nPlacement, SIZE size, const RECT& rcMonitor, bool bMirrored,
                              bool bAtLeastAnchorWidth);

    CSMenuBase(const CSMenuBase&) = delete;
    CSMenuBase& operator=(const CSMenuBase&) = delete;

protected:
    void RunMenuLoop();
    // This popup or one of its parent menus.
    bool IsInChain(HWND hWnd) const;
    // Shared by the chain: a window of a menu whose top menu is ours.
    bool IsChainMenuWindow(HWND hWnd);
    // False once the object has been deleted (for code after a send).
    std::shared_ptr<bool> AliveToken() const { return m_pAlive; }
    // The owner's window while it still exists, else null.
    HWND GetLiveOwner() const;
    void RememberTopWindow();
    // Stamps the last keyboard or mouse activity in the preferences.
    static void StampUserActivity(UINT message);

    // Skin access that works without a loaded skin.
    static CSkin* Skin();
    static SIZE MenuIconSize();
    static int SelDistance();
    static COLORREF SkinColor(int nIndex);

    // A keyboard message of the menu's loop is swallowed (true); *pKeyDown
    // gets the key of a press, else 0. The release of an Alt pressed while
    // the chain was open closes the chain.
    bool TakeKeyMessage(const MSG* pMsg, UINT* pKeyDown);
    // A left press acts as the release in menus that close on a foreign top
    // window; a release counts only after a press inside the loop. Both
    // answer true at most once per press.
    bool ActsOnPress() const { return m_bCloseOnForeignTopWindow && m_bLButtonDownSeen; }
    bool TakeLeftRelease();
    // Makes nElement the hot element of a picker (nNone: nothing hot);
    // "Hoover" and a repaint when it changed.
    void SetHotElement(int& nHot, int nElement, int nNone);
    // Esc: this level only; a top-level menu tells its owner.
    void CloseLevel();
    // Closes the chain with notification, then sends the choice to the
    // owner (else the parent window) while menu and owner still exist.
    void DeliverChoice(UINT message, WPARAM wParam);

    void OnTimer(UINT_PTR nIDEvent);
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);

    CSMenuBase* m_pParentMenu;
    bool m_bOpen;
    bool m_bLButtonDownSeen;
    bool m_bRButtonDownSeen;
    bool m_bAltDownSeen = false; // of the top menu: Alt went down inside the loop
    CWnd* m_pOwner;
    HWND m_hWndOwner;
    HWND m_hTopWindow;
    bool m_bCloseOnForeignTopWindow;
    CBitmap m_paintCache;

private:
    bool HandleMouseDown(MSG* pMsg);
    static LRESULT CALLBACK MenuCallWndProcHook(int nCode, WPARAM wParam, LPARAM lParam);

    std::shared_ptr<bool> m_pAlive;
};
