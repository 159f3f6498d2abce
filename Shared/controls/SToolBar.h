#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CString.h"
#include "Shared/framework/CWnd.h"

#include <windows.h>

class CLanguage;
class CSkin;
class CSMenu;
class CSToolTips;
class CToolbarPrefs;
struct SkinToolbarButton;

// One button of a toolbar, in display order.
struct CSToolBarButton
{
    int m_nId = -1; // -1 separator
    bool m_bEnabled = true;
    CString m_strText;            // what a wide button shows
    int m_nImage = 0;             // skin strip image; 0 the id's own
    COLORREF m_crColor = 0xFEFFFF; // colour bar; 0xFEFFFF none
    bool m_bToggle = false;
    bool m_bChecked = false;
};

// The skinned toolbar: image buttons and separators drawn by the skin in the
// big (style 0) or small (style 1) look, scroll arrows when the buttons do
// not fit, toggles, colour bars, a tooltip per button id and, when
// customizable, a context menu that edits the bar's button set. A click posts
// UWM_FORMATBAR_ACTION (wParam the CSToolBar object, not its window; lParam
// the id) to the owner, else the parent.
class CSToolBar : public CWnd
{
    DECLARE_DYNAMIC(CSToolBar)
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        kCmdAddSeparator = 1000,
        kCmdRemove = 1001,
        kCmdCustomize = 1002,
        kCmdReset = 1003
    };
    static constexpr int kNoButton = -2;

    // pLanguage null: the global language. nStyle 0 big, 1 small.
    CSToolBar(CLanguage* pLanguage, int nStyle);
    ~CSToolBar() override;

    // pSet (not owned) is applied at once and edited by the context menu.
    using CWnd::Create;
    BOOL Create(CWnd* pParent, bool bCustomizable, CToolbarPrefs* pSet);

    void AddButton(int nId, const CString& strTooltip, bool bToggle);
    void AddSeparator() { AddButton(-1, CString(), false); }
    void RemoveAllButtons();
    int FindButton(int nId) const;
    int GetButtonCount() const { return static_cast<int>(m_buttons.GetSize()); }
    const CSToolBarButton& GetButton(int nIndex) const { return m_buttons[nIndex]; }

    void EnableButton(int nId, bool bEnable);
    void SetButtonText(int nId, const CString& strText);
    void SetButtonColor(int nId, COLORREF crColor);
    // Shows strip image nImage on button nId when the skin's strip holds it,
    // so a bar may number its buttons apart from the images.
    void SetButtonImage(int nId, int nImage);
    void SetToggleButton(int nId);
    void CheckButton(int nId, bool bChecked);
    bool IsButtonChecked(int nId) const;
    // Acts as a click on an enabled, unchecked button (keyboard access).
    void PressButton(int nId);
    void EnsureButtonVisible(int nId);
    // Screen coordinates; empty when the button is not on the bar.
    RECT GetButtonRect(int nId) const;
    // The skin's bar height; 0 while not shown.
    int GetHeight() const;
    void SetShown(bool bShown) { m_bShown = bShown; }
    bool IsShown() const { return m_bShown; }

    int GetStyle() const { return m_nStyle; }
    int GetFirstShown() const { return m_nFirstShown; }
    int GetHotId() const { return m_nHotId; }
    int GetLeftArrowState() const { return m_nLeftArrow; }
    int GetRightArrowState() const { return m_nRightArrow; }
    CSMenu* GetContextMenu() const { return m_pMenu; }
    CSToolTips* GetTooltips() const { return m_pTooltips; }
    CToolbarPrefs* GetButtonSet() const { return m_pSet; }

    CSToolBar(const CSToolBar&) = delete;
    CSToolBar& operator=(const CSToolBar&) = delete;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnMenuCommand(UINT nId);

private:
    bool IsSmall() const { return m_nStyle != 0; }
    int ButtonWidth(int nIndex) const;
    // Stores the value and redraws when it changed; nothing for an unknown id.
    template <class T> void SetButtonField(int nId, T CSToolBarButton::*pField, const T& value);
    RECT BarRect() const;
    RECT ButtonsArea() const;
    void MakeSkinButtons(CArray<SkinToolbarButton, const SkinToolbarButton&>& buttons, int nContextId) const;
    bool UpdateArrowStates();
    void UpdateTooltips();
    void RecalcLayout();
    void Redraw();
    void RepaintNow();
    int HitButton(POINT point) const;
    // Near and far edge of a button laid out from the first shown one.
    bool GetLayoutEdges(int nIndex, int* pNear, int* pFar) const;
    void Notify(int nId);
    void CreateContextMenu();
    void OpenContextMenu(POINT point);
    void EditButtonSet(UINT nCommand);

    bool m_bShown;
    bool m_bHover;
    bool m_bPressed;
    int m_nHotId;
    int m_nFirstShown;
    int m_nLastMouseX;
    RECT m_buttonsArea;
    int m_nLeftArrow;
    int m_nRightArrow;
    int m_nStyle;
    bool m_bCustomizable;
    CSMenu* m_pMenu;
    int m_nContextId;
    CArray<CSToolBarButton, const CSToolBarButton&> m_buttons;
    CSToolTips* m_pTooltips;
    CToolbarPrefs* m_pSet;
    CSkin* m_pSkin;
    CLanguage* m_pLanguage;
    CBitmap m_backBuffer;
};
