#pragma once

#include "Shared/controls/SMenuBase.h"
#include "Shared/controls/SMenuItem.h"
#include "Shared/framework/CArray.h"

class CMenuBar;
class CSColorMenu;
class CSIconMenu;

// The main window's "search in the internet" entry of its Edit menu.
const int IDM_EDIT_SEARCH_IN_INTERNET = 2104;

// A popup menu of text items with icons, check marks, separators and
// sub-menus; keyboard navigation with type-ahead search, scrolling when
// taller than the screen. The chosen command reaches the owner as
// WM_COMMAND (id), then UWM_MENU_ITEM_CHOSEN (id, menu); each is sent only
// while the menu and the owner still exist.
class CSMenu : public CSMenuBase
{
    DECLARE_DYNAMIC(CSMenu)
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT_PTR kOpenDelayTimer = 1112;
    static constexpr UINT_PTR kScrollTimer = 1114;
    static constexpr int kPageItems = 10;

    // For check-style menus: false keeps the menu open.
    typedef bool (*SelectionCallback)(CSMenu* pMenu, int nId);

    // Top-level menus pass a null parent; the first argument is not used.
    CSMenu(CWnd* pIgnored, CSMenuBase* pParentMenu, CMenuBar* pMenuBar, bool bCloseOnForeignTopWindow, bool bCompact);
    ~CSMenu() override;

    // Inserted before the item with id nInsertBeforeId when there is one.
    CSMenuItem* AppendItem(const CString& strText, int nId, int nImage = -1, bool bEnabled = true,
                           int nInsertBeforeId = 0);
    CSMenu* AppendSubMenu(const CString& strText, int nId, int nImage = -1, bool bEnabled = true);
    CSColorMenu* AppendColorSubMenu(const CString& strText, int nId);
    CSIconMenu* AppendIconSubMenu(const CString& strText, int nId);
    void AppendSeparator();

    CSMenuItem* FindItem(int nId);
    CSMenuBase* GetSubMenu(int nId);
    int IndexOf(int nId) const;
    // Throws for an index outside the items.
    CSMenuItem* GetItem(int nIndex);
    int GetItemCount() const { return static_cast<int>(m_items.GetSize()); }
    void EnableItem(int nId, bool bEnable);
    // False when no item has the id.
    bool SetItemText(int nId, const CString& strText);
    // False when no item has the id; closes the menu first when it is open.
    bool RemoveItem(int nId);
    void RemoveAll();
    void SetMinWidth(int nWidth) { m_nMinWidth = nWidth; }
    void SetSelectionCallback(SelectionCallback pfnCallback) { m_pfnSelection = pfnCallback; }
    void SetCheckStyle(bool bCheckStyle) { m_bCheckStyle = bCheckStyle; }
    void SetIconColumn(bool bIconColumn) { m_bIconColumn = bIconColumn; }
    void SetSearchItemText(const CString& strText);
    void RemoveSearchItem();

    int GetHotItem() const { return m_nHotItem; }
    int GetFirstVisibleItem() const { return m_nFirstVisible; }
    bool HasUpArrow() const { return !::IsRectEmpty(&m_upArrow); }
    bool HasDownArrow() const { return !::IsRectEmpty(&m_downArrow); }
    const CString& GetTypedText() const { return m_strTyped; }
    CMenuBar* GetMenuBar() const { return m_pMenuBar; }
    bool IsCompact() const { return m_bCompact; }

    void Popup(const RECT& anchor, int nPlacement, bool bAtLeastAnchorWidth) override;
    void Close(bool bNotify, CWnd* pTarget) override;
    void HighlightOpenSubMenuItem() override;
    SIZE CalcSize() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    int GetItemHeight() const;
    // Opens a sub-menu, or runs a command; a disabled item or a separator
    // only closes open sub-menus. The menu may be deleted on return.
    void ChooseItem(int nIndex);
    // The system's menu show delay (read once; 400 ms when it fails).
    static UINT GetMenuShowDelay();

protected:
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSize(UINT nType, int cx, int cy);
    LRESULT OnGetTextMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetTextLengthMessage(WPARAM wParam, LPARAM lParam);

private:
    // The items one a line: the text, "\t(disabled)", "\t(checked)"; "-" a
    // separator.
    CString GetItemsText() const;
    bool HandleKey(UINT nKey);
    void MoveHot(int nDelta, bool bToEnd);
    void TypeAhead(wchar_t ch);
    void SetHot(int nIndex, int nSoundInterval);
    void OpenSubMenu(int nIndex);
    void CloseSubMenus(int nExceptIndex);
    void RunCommand(int nIndex);
    void ScrollToHotItem();
    void ScrollBy(int nDelta);
    void LayoutItems();
    int HitTest(POINT point) const;
    void SetArrowHot(int nArrow);
    int GetRowHeight(const CSMenuItem& item) const;
    int GetIconColumnWidth() const;
    void DrawItem(CDC& dc, const CSMenuItem& item, int nIndex, const RECT& client);
    void DrawArrow(CDC& dc, const RECT& rect, bool bHot, bool bUp);

    CArray<CSMenuItem*, CSMenuItem*> m_items; // owned
    int m_nHotItem;
    bool m_bCheckStyle;
    bool m_bIconColumn;
    bool m_bCompact;
    bool m_bOpenTimerStarted;
    CMenuBar* m_pMenuBar;
    CString m_strTyped;
    int m_nMinWidth;
    SelectionCallback m_pfnSelection;
    int m_nFirstVisible;
    RECT m_upArrow;
    RECT m_downArrow;
    bool m_bUpArrowHot;
    bool m_bDownArrowHot;
};
