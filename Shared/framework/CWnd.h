#pragma once

#include "CObject.h"
#include "CString.h"

#include <windows.h>

// A C++ object bound to one window handle. Messages reach the object through
// the shared window procedure, which calls the virtual WindowProc; classes
// override WindowProc and dispatch to named handlers. The object does not
// delete itself: its owner deletes it (the destructor destroys a live window).
class CWnd : public CObject
{
    DECLARE_DYNAMIC(CWnd)

public:
    CWnd();
    ~CWnd() override;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Registers (once) a window class that uses the shared window procedure.
    static bool RegisterClass(LPCWSTR pszClassName, UINT nStyle = CS_DBLCLKS, HBRUSH hBackground = nullptr,
                              HICON hIcon = nullptr, HCURSOR hCursor = nullptr);

    virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR pszClassName, LPCWSTR pszWindowName, DWORD dwStyle, int x, int y,
                          int nWidth, int nHeight, HWND hWndParent, HMENU hMenu = nullptr, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // Offered every queued message addressed to this window or its children
    // before translation; TRUE when consumed.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    BOOL ShowWindow(int nCmdShow);
    void UpdateWindow();
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SetWindowText(LPCWSTR pszText);
    CString GetWindowText() const;
    BOOL IsWindowVisible() const;
    void GetClientRect(LPRECT pRect) const;
    void GetWindowRect(LPRECT pRect) const;

    // The object bound to hWnd, or null.
    static CWnd* FromHandlePermanent(HWND hWnd);
    // The desktop window as a parent for dialogs: a process-wide object that
    // only names the handle (never destroys it); not to be deleted.
    static CWnd* GetDesktopWindow();

    HWND m_hWnd;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after the last message (WM_NCDESTROY) with the handle already detached.
    virtual void PostNcDestroy();

private:
    static LRESULT CALLBACK SharedWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DispatchGuarded(UINT message, WPARAM wParam, LPARAM lParam);
    void Attach(HWND hWnd);
    void Detach();

    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
};
