#pragma once

#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CButton.h"

#include <functional>

class CSkin;
class CSToolTips;

// The skinned push button: owner-drawn by the skin, with an optional image
// of the skin's button strips, a tooltip, a toggle state and auto-repeat.
// A click sends WM_COMMAND (control id, 0) to the owner, else the parent; a
// double click counts as two clicks. Nothing touches the button after that
// command is sent, so its handler may destroy the button or its owner.
class CSButton : public CButton
{
    DECLARE_DYNAMIC(CSButton)
    DECLARE_MESSAGE_MAP()

public:
    static const UINT_PTR kRepeatTimerId = 2088;
    static const UINT kRepeatFirstMs = 400;
    static const UINT kRepeatNextMs = 100;

    CSButton();
    ~CSButton() override;

    // A visible child tab stop with an empty rectangle; the command id is
    // also the control id. nImage -2 for none; nFlags go to the skin (1
    // centres the caption).
    BOOL Create(LPCWSTR pszText, int nImage, CWnd* pParent, int nCommandId, int nFlags);

    // Skin button height times the skin scale; 0 without a skin.
    static int GetHeight();

    virtual bool HasDropArrow() const { return m_bDropArrow; }
    virtual void SetChecked(bool bChecked);
    virtual bool GetChecked() const { return m_bChecked; }
    virtual int GetPreferredWidth();
    virtual bool IsChecked() const { return m_bToggle && m_bChecked; }
    virtual void OnClicked();

    // An empty text removes the tooltip.
    void SetTooltip(const CString& strText);
    void SetToggle();
    bool IsToggle() const { return m_bToggle; }
    void EnableAutoRepeat() { m_bAutoRepeat = true; }
    void DisableSounds() { m_bSounds = false; }
    bool IsDefaultButton() const { return m_bDefault; }
    bool IsHover() const { return m_bHover; }
    bool HasPressedLook() const { return m_bPressedLook; }
    int GetImageIndex() const { return m_nImage; }
    CSToolTips* GetTooltip() const { return m_pTooltip; }

    // The keyboard click: focus, the pressed look for a moment, then the
    // click. Nothing for a disabled button.
    void SimulateClick();

    // The wait of the keyboard click; tests replace it. Null restores 200 ms.
    using PressedWait = void (*)(CSButton* pButton);
    static void SetPressedWait(PressedWait pfnWait);

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void PreSubclassWindow() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // Draws the button into the item's DC with the text and colour bar given.
    void DrawSkinned(LPDRAWITEMSTRUCT lpDrawItemStruct, const CString& strText, COLORREF crColor);
    // The owner, else the parent; null when neither exists.
    HWND GetNotifyTarget() const;
    void PlaySelectSound() const;
    void KillRepeatTimer();

    // The menu buttons' popup: with rbOpen false, opens it (show gets the
    // button's screen rectangle and runs the menu) unless it shows already;
    // with rbOpen set and the popup showing, closes it.
    void TogglePopup(bool& rbOpen, bool bPopupVisible, const std::function<void(const RECT&)>& show,
                     const std::function<void()>& close);
    // The popup toggle, then the click unless the menu's loop destroyed the button.
    void ClickWithPopup(const std::function<void()>& toggle);
    // Page Up, Page Down, Up or Down pressed on this button.
    bool IsPopupKey(const MSG* pMsg) const;

    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnEnable(BOOL bEnable);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

    int m_nCommandId;
    int m_nImage;
    bool m_bHover;
    bool m_bPressedLook;
    int m_nFlags;
    bool m_bNoPrefix; // always false here
    bool m_bDefault;
    bool m_bDropArrow;
    bool m_bSounds;
    bool m_bAutoRepeat;
    UINT_PTR m_nRepeatTimer;
    bool m_bToggle;
    bool m_bChecked;
    CSToolTips* m_pTooltip;
    CSkin* m_pSkin;
    CBitmap m_backBuffer;

private:
    void PostChildFocus();
};
