#include "CWnd.h"

#include "CException.h"

#include <map>

IMPLEMENT_DYNAMIC(CWnd, CObject)

namespace
{
// Windows belong to the user-interface thread; the map is used there only.
std::map<HWND, CWnd*>& HandleMap()
{
    static std::map<HWND, CWnd*> map;
    return map;
}

// The object whose CreateEx is running on this thread, bound at its first message.
thread_local CWnd* t_pCreating = nullptr;
} // namespace

CWnd::CWnd() : m_hWnd(nullptr)
{
}

CWnd::~CWnd()
{
    if (m_hWnd != nullptr && IsWindow(m_hWnd))
    {
        ::DestroyWindow(m_hWnd);
    }
    Detach();
}

bool CWnd::RegisterClass(LPCWSTR pszClassName, UINT nStyle, HBRUSH hBackground, HICON hIcon, HCURSOR hCursor)
{
    HINSTANCE hInstance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(hInstance, pszClassName, &existing))
    {
        return true;
    }
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = nStyle;
    wc.lpfnWndProc = &CWnd::SharedWndProc;
    wc.hInstance = hInstance;
    wc.hIcon = hIcon;
    wc.hCursor = hCursor != nullptr ? hCursor : LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = hBackground;
    wc.lpszClassName = pszClassName;
    return RegisterClassExW(&wc) != 0;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR pszClassName, LPCWSTR pszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, LPVOID lpParam)
{
    CWnd* pPrevious = t_pCreating;
    t_pCreating = this;
    HWND hWnd = CreateWindowExW(dwExStyle, pszClassName, pszWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent,
                                hMenu, GetModuleHandleW(nullptr), lpParam);
    t_pCreating = pPrevious;
    if (hWnd == nullptr)
    {
        return FALSE;
    }
    if (m_hWnd == nullptr)
    {
        Attach(hWnd);
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
    {
        return FALSE;
    }
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    return ::ShowWindow(m_hWnd, nCmdShow);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

void CWnd::SetWindowText(LPCWSTR pszText)
{
    ::SetWindowTextW(m_hWnd, pszText);
}

CString CWnd::GetWindowText() const
{
    int n = ::GetWindowTextLengthW(m_hWnd);
    CString text;
    ::GetWindowTextW(m_hWnd, text.GetBuffer(n + 1), n + 1);
    text.ReleaseBuffer();
    return text;
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

void CWnd::GetClientRect(LPRECT pRect) const
{
    ::GetClientRect(m_hWnd, pRect);
}

void CWnd::GetWindowRect(LPRECT pRect) const
{
    ::GetWindowRect(m_hWnd, pRect);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    auto it = HandleMap().find(hWnd);
    return it == HandleMap().end() ? nullptr : it->second;
}

namespace
{
// Names a window it does not own: forgets the handle before CWnd's destructor.
class CBorrowedWnd : public CWnd
{
public:
    explicit CBorrowedWnd(HWND hWnd) { m_hWnd = hWnd; }
    ~CBorrowedWnd() override { m_hWnd = nullptr; }
};
} // namespace

CWnd* CWnd::GetDesktopWindow()
{
    static CBorrowedWnd s_desktop(::GetDesktopWindow());
    return &s_desktop;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return Default(message, wParam, lParam);
}

LRESULT CWnd::Default(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

void CWnd::PostNcDestroy()
{
}

void CWnd::Attach(HWND hWnd)
{
    m_hWnd = hWnd;
    HandleMap()[hWnd] = this;
}

void CWnd::Detach()
{
    if (m_hWnd != nullptr)
    {
        HandleMap().erase(m_hWnd);
        m_hWnd = nullptr;
    }
}

// No exception may cross the system's window procedure.
LRESULT CWnd::DispatchGuarded(UINT message, WPARAM wParam, LPARAM lParam)
{
    try
    {
        return WindowProc(message, wParam, lParam);
    }
    catch (...)
    {
        return DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK CWnd::SharedWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (pWnd == nullptr && t_pCreating != nullptr && t_pCreating->m_hWnd == nullptr)
    {
        pWnd = t_pCreating;
        pWnd->Attach(hWnd);
    }
    if (pWnd == nullptr)
    {
        return DefWindowProcW(hWnd, message, wParam, lParam);
    }
    LRESULT result = pWnd->DispatchGuarded(message, wParam, lParam);
    if (message == WM_NCDESTROY)
    {
        pWnd->Detach();
        pWnd->PostNcDestroy();
    }
    return result;
}
