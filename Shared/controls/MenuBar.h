#pragma once

#include "Shared/controls/SMenuItem.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CWnd.h"

#include <memory>

class CSMenu;

// The skinned menu bar: a child window with a row of top-level items, each
// opening a CSMenu below it or running a command directly. With the focus
// (the layout's default control: Alt or F9) the keyboard moves along the
// bar and into the menus; Left and Right inside an open menu switch to the
// neighbouring bar menu (UWM_MENU_NAVIGATE).
class CMenuBar : public CWnd
{
    DECLARE_DYNAMIC(CMenuBar)
    DECLARE_MESSAGE_MAP()

public:
    // Creates the child window; the parent is also the owner until set.
    explicit CMenuBar(CWnd* pParent);
    ~CMenuBar() override;

    // Receives WM_COMMAND and the notifications; menus appended later use it.
    void SetMenuOwner(CWnd* pOwner);
    CWnd* GetMenuOwner() const { return m_pOwner; }

    CSMenu* AppendSubMenu(const CString& strText, int nId);
    void AppendItem(const CString& strText, int nId, bool bEnabled);
    void AppendSeparator();
    CSMenu* GetSubMenu(int nId);
    int IndexOf(int nId) const;
    void RemoveAll();
    int GetItemCount() const { return static_cast<int>(m_items.GetSize()); }
    // Throws for an index outside the items.
    const CSMenuItem* GetItem(int nIndex) const { return m_items.GetAt(nIndex); }

    // The layout's natural height of the bar.
    int GetHeight() const;
    // Opens the item's menu below it (returns when it has closed) or, with
    // bExecute, runs an item without menu. The bar may be deleted on return.
    void OpenItem(int nIndex, bool bExecute);
    int GetOpenIndex() const;
    bool CloseOpenMenu();
    int GetHotItem() const { return m_nHotItem; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

    CMenuBar(const CMenuBar&) = delete;
    CMenuBar& operator=(const CMenuBar&) = delete;

protected:
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    LRESULT OnMenuNavigate(WPARAM wParam, LPARAM lParam);
    LRESULT OnPopupClosed(WPARAM wParam, LPARAM lParam);

private:
    void LayoutItems();
    int HitTest(POINT point);
    // The next (nStep 1) or previous (-1) item with text, wrapping.
    int NextTextItem(int nFrom, int nStep) const;
    void RunItemCommand(int nIndex);
    void GiveFocusBack();
    CSMenu* MenuOf(int nIndex) const;

    CArray<CSMenuItem*, CSMenuItem*> m_items; // owned
    CWnd* m_pOwner;
    bool m_bTracking;
    bool m_bPressed;
    int m_nHotItem;
    CBitmap m_paintCache;
    std::shared_ptr<bool> m_pAlive;
};
