#pragma once

#include "CCmdTarget.h"
#include "CString.h"
#include "MessageMap.h"

#include <windows.h>

class CMenu;
class COleDropTarget;
class CRgn;

// RunModalLoop flags.
const DWORD MLF_NOIDLEMSG = 0x0001;  // no WM_ENTERIDLE to the parent
const DWORD MLF_NOKICKIDLE = 0x0002; // no WM_KICKIDLE to the window
const DWORD MLF_SHOWONIDLE = 0x0004; // show a hidden window once the queue is empty

// A C++ object bound to one window handle. Messages reach the object through
// the shared window procedure: WindowProc looks them up in the message map
// (BEGIN_MESSAGE_MAP); what no entry handles goes to the virtual
// DefWindowProc, which is the system class's procedure for subclassed windows.
//
// Notifications of a child control (WM_COMMAND, WM_DRAWITEM, WM_CTLCOLOR*)
// are first offered to the child's OnChildNotify, which reflects them into
// the child's own map (ON_CONTROL_REFLECT, ON_WM_CTLCOLOR_REFLECT); only
// what it leaves reaches the parent's map.
//
// The object does not delete itself unless a subclass's PostNcDestroy does;
// otherwise its owner deletes it (the destructor destroys a live window).
class CWnd : public CCmdTarget
{
    DECLARE_DYNAMIC(CWnd)
    DECLARE_MESSAGE_MAP()

public:
    CWnd();
    ~CWnd() override;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Registers (once) a window class that uses the shared window procedure.
    static bool RegisterClass(LPCWSTR pszClassName, UINT nStyle = CS_DBLCLKS, HBRUSH hBackground = nullptr,
                              HICON hIcon = nullptr, HCURSOR hCursor = nullptr);

    // Creation binds the object before the window's first message; a window
    // of a system class ("BUTTON") is subclassed at the same moment.
    virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR pszClassName, LPCWSTR pszWindowName, DWORD dwStyle, int x, int y,
                          int nWidth, int nHeight, HWND hWndParent, HMENU hMenu = nullptr, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCWSTR pszClassName, LPCWSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // Binding without (Attach) and with (SubclassWindow) taking over the
    // window procedure. Detach returns the handle and forgets it.
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    HWND UnsubclassWindow();
    // Called once the object is bound to a window it takes over, before any
    // message reaches the map (created and subclassed windows alike).
    virtual void PreSubclassWindow();

    // The object bound to hWnd, or null.
    static CWnd* FromHandlePermanent(HWND hWnd);
    // The bound object, else a temporary one that only names the handle; it
    // belongs to the calling thread and is deleted when that thread idles.
    static CWnd* FromHandle(HWND hWnd);
    // Deletes the calling thread's temporary objects (the thread's idle time).
    static void DeleteTempMap();
    // The desktop window as a parent for dialogs: a process-wide object that
    // only names the handle (never destroys it); not to be deleted.
    static CWnd* GetDesktopWindow();

    // Offered every queued message addressed to this window or its children
    // before translation; TRUE when consumed.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    // Relationships. The owner is the one set, else the parent.
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    void SetOwner(CWnd* pOwnerWnd);
    CWnd* GetOwner() const;
    BOOL IsChild(const CWnd* pWnd) const;
    CWnd* GetLastActivePopup() const;
    CWnd* GetTopLevelParent() const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    CWnd* GetDlgItem(int nID) const;

    // Messages and text.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SetWindowText(LPCWSTR pszText);
    CString GetWindowText() const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    void SetFont(HFONT hFont, BOOL bRedraw = TRUE);

    // Geometry and placement.
    void GetClientRect(LPRECT pRect) const;
    void GetWindowRect(LPRECT pRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);

    // State and styles.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

    // Painting.
    void UpdateWindow();
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);

    // Focus, activation and capture.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    BOOL SetForegroundWindow();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // Timers and caret.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    void CreateSolidCaret(int nWidth, int nHeight);
    void ShowCaret();
    void HideCaret();
    static void SetCaretPos(POINT point);
    static CPoint GetCaretPos();

    // The window menu: a temporary object; bRevert restores the default menu.
    CMenu* GetSystemMenu(BOOL bRevert) const;

    // Modal loop: returns the EndModalLoop code; -1 when WM_QUIT arrived (it
    // is posted again for the outer loop) or the window was destroyed.
    virtual int RunModalLoop(DWORD dwFlags = 0);
    virtual void EndModalLoop(int nResult);
    virtual BOOL ContinueModal();

    HWND m_hWnd;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Looks the message up in the map; FALSE when no entry handled it.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The current message (as WindowProc received it) to DefWindowProc.
    LRESULT Default();
    // wParam and lParam of WM_COMMAND; TRUE when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A notification of this window's parent about this window; the base
    // reflects it into this window's map. TRUE when consumed.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Offers the parent's notification to the child hWndChild; TRUE when consumed.
    static BOOL SendChildNotify(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Called after the last message (WM_NCDESTROY) with the handle already detached.
    virtual void PostNcDestroy();

    // Default handlers: each passes the current message to DefWindowProc.
    int OnCreate(LPCREATESTRUCTW lpCreateStruct);
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnPaint();
    void OnNcPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnMove(int x, int y);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnCaptureChanged(CWnd* pWnd);
    void OnEnable(BOOL bEnable);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    LRESULT OnNcHitTest(CPoint point);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnMButtonDown(UINT nFlags, CPoint point);
    void OnMButtonUp(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnNcMouseMove(UINT nHitTest, CPoint point);
    void OnNcLButtonDown(UINT nHitTest, CPoint point);
    void OnNcLButtonUp(UINT nHitTest, CPoint point);
    void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    void OnNcRButtonDown(UINT nHitTest, CPoint point);
    void OnNcRButtonUp(UINT nHitTest, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    UINT OnGetDlgCode();
    void OnContextMenu(CWnd* pWnd, CPoint pos);
    void OnSysCommand(UINT nID, LPARAM lParam);
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    WNDPROC m_pfnSuper; // the class's own procedure of a subclassed window, else null

private:
    friend class COleDropTarget;
    friend LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon);
    struct ModalState;

    static LRESULT CALLBACK SharedWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CreationHook(int nCode, WPARAM wParam, LPARAM lParam);
    LRESULT DispatchGuarded(UINT message, WPARAM wParam, LPARAM lParam);
    void BindCreated(HWND hWnd);
    void OnFinalMessage();

    HWND m_hWndOwner;
    ModalState* m_pModalState;   // innermost modal loop running for this window
    COleDropTarget* m_pDropTarget; // revoked when the window goes

    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
};

// A window class for CreateEx, registered once per combination of the four
// values; the name stays valid for the process.
LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);
