#pragma once

#include "Shared/framework/CString.h"
#include "Shared/framework/CWnd.h"

#include <memory>
#include <vector>
#include <windows.h>

class CSkin;

// The skinned tooltip popup of a control. The owner registers tools (an id,
// a text that may hold "\r\n", a rectangle in the owner's client
// coordinates; an empty rectangle makes a tool inactive). Mouse moves of the
// owner arm a 500 ms delay; then the text shows in the skin's hint look 20
// pixels below the pointer, inside the work area. A click, key or focus
// change hides it, and the same tool stays quiet until the pointer moves to
// another tool or off all tools. While a tip shows, Show runs a nested
// message loop with a call-window-procedure hook; only one tip shows at a
// time. UI thread only.
class CSToolTips : public CWnd
{
    DECLARE_DYNAMIC(CSToolTips)
    DECLARE_MESSAGE_MAP()

public:
    static const UINT_PTR kDelayTimer = 1075;
    static const UINT kDelayMs = 500;
    static const int kPointerOffset = 20; // pixels below the pointer

    // Creates the popup at once; on failure the object stays unusable.
    explicit CSToolTips(CWnd* pOwner);
    ~CSToolTips() override;

    // Each returns the tool's index.
    int AddTool(const CString& strText, const RECT& rect, int nId);
    // Hides a shown tip only when the text changes.
    int SetToolText(const CString& strText, int nId);
    void SetToolRect(const RECT& rect, int nId);
    void RemoveTool(int nId);
    void RemoveAllTools();
    // Empties every rectangle; owners call it before repainting their items.
    void ClearToolRects();
    bool HasTool(int nId) const;
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }

    void Hide();
    bool IsVisible() const;
    bool IsSuppressed() const { return m_bSuppressed; }
    int GetShownId() const { return m_nShownId; }
    CWnd* GetOwnerWnd() const { return m_pOwner; }
    // Index of the first active tool holding the screen point, else -1.
    int ToolFromPoint(POINT screenPoint) const;

    // Shows tool nId at the screen point and runs the tip's message loop
    // until the tip is hidden (or a WM_QUIT waits).
    void Show(int nId, POINT point);

    // The application's message filter passes every queued message here;
    // the tooltips of the message's window look at it. Never eats it.
    static BOOL RelayMessage(MSG* pMsg);
    // Tracks the owner's mouse moves and, while the tip shows, hides it on
    // clicks, keys and focus changes. Returns FALSE.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CSToolTips(const CSToolTips&) = delete;
    CSToolTips& operator=(const CSToolTips&) = delete;

protected:
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);

private:
    struct Tool
    {
        CString text;
        RECT rect;
        int id;
    };

    static LRESULT CALLBACK CallWndProc(int nCode, WPARAM wParam, LPARAM lParam);
    static void RemoveHookWhenIdle();

    int FindTool(int nId) const;
    int AppendTool(const CString& strText, const RECT& rect, int nId);
    UINT GetTextFormat() const;
    SIZE MeasureTip(const CString& strText);
    POINT PlaceTip(POINT point, SIZE size) const;
    bool IsOwnerActive() const;
    void TrackMouse();
    bool HidesShownTip(const MSG& msg) const;
    void SuppressAndHide();
    void OnDelayTimer();
    void RunLoop();
    void Register();
    void Unregister();

    std::vector<Tool> m_tools;
    int m_nDelay;
    bool m_bRegistered;
    CWnd* m_pOwner;
    CSkin* m_pSkin;
    POINT m_ptLastMouse;
    UINT_PTR m_nDelayTimer;
    int m_nShownId;
    int m_nLastShownId;
    bool m_bSuppressed;
    std::shared_ptr<bool> m_pAlive; // false once the destructor ran; the tip's loop holds a copy
};
