/*
 * Ties C++ objects to window handles and routes window messages to them. SharedWndProc finds the
 * object in g_handleMap and sends the message through DispatchGuarded, WindowProc and OnWndMsg to
 * the message map; what no handler takes goes to DefWindowProc. Objects enter the map through
 * CreateEx, SubclassWindow or Attach and leave it through Detach, at the latest after
 * WM_NCDESTROY. Handles without an object get temporary wrappers, kept per thread. RunModalLoop
 * pumps messages on its caller's stack until EndModalLoop is called, the window dies or WM_QUIT
 * arrives.
 */
#include "CWnd.h"

#include "CMenu.h"
#include "CRgn.h"
#include "COleDropTarget.h"
#include "CWinThread.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

// One running modal loop of a window; lives on the loop's stack so that the
// loop can still read it when the window (and perhaps its object) is gone.
struct CWnd::ModalState
{
    // Stays -1 unless EndModalLoop supplies a result.
    int nResult;
    bool bContinue;
    bool bDestroyed;
    // The enclosing loop on the same window, so that OnFinalMessage can stop nested loops
    // together.
    ModalState* pPrev;
};

namespace
{
// Bound windows of every thread; any thread may look a handle up.
std::mutex g_mapLock;
// Does not own the objects. Attach refuses a handle that is already present, so a window has at
// most one bound object.
std::map<HWND, CWnd*> g_handleMap;

// The object whose CreateEx is running on this thread, bound by the hook.
thread_local CWnd* t_pCreating = nullptr;
// The hook of the innermost running CreateEx, which restores the outer one when it is done.
thread_local HHOOK t_hCreationHook = nullptr;
// The message WindowProc is handling, for Default().
thread_local MSG t_currentMsg = {};

// Names a window it does not own: forgets the handle before CWnd's destructor.
class CBorrowedWnd : public CWnd
{
public:
    explicit CBorrowedWnd(HWND hWnd) { m_hWnd = hWnd; }
    ~CBorrowedWnd() override { m_hWnd = nullptr; }
};

// Owns the wrappers FromHandle makes for this thread; being thread-local, it needs no lock.
std::map<HWND, std::unique_ptr<CWnd>>& TempMap()
{
    thread_local std::map<HWND, std::unique_ptr<CWnd>> map;
    return map;
}
} // namespace

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr), m_hWndOwner(nullptr), m_pModalState(nullptr), m_pDropTarget(nullptr)
{
}

CWnd::~CWnd()
{
    // Messages sent during this call reach a CWnd, since the derived part is already destroyed. A
    // derived class whose own overrides must see them has to destroy the window earlier.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        ::DestroyWindow(m_hWnd);
    }
    // Usually OnFinalMessage has already let the handle go; this covers a handle whose window no
    // longer exists, which would otherwise leave a dangling map entry.
    Detach();
}

bool CWnd::RegisterClass(LPCWSTR pszClassName, UINT nStyle, HBRUSH hBackground, HICON hIcon, HCURSOR hCursor)
{
    HINSTANCE hInstance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof(existing);
    // A class already registered under this name counts as success and keeps its own style, icon,
    // cursor and brush, whatever was passed here.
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
    // A null cursor becomes the arrow here, whereas AfxRegisterWndClass registers the class with
    // none.
    wc.hCursor = hCursor != nullptr ? hCursor : LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = hBackground;
    wc.lpszClassName = pszClassName;
    return RegisterClassExW(&wc) != 0;
}

// Equal attributes give the same class name. The returned pointer stays valid because entries are
// never erased and map nodes do not move.
LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::mutex s_lock;
    static std::map<std::tuple<UINT, HCURSOR, HBRUSH, HICON>, std::wstring> s_names;
    std::lock_guard<std::mutex> guard(s_lock);
    auto key = std::make_tuple(nClassStyle, hCursor, hbrBackground, hIcon);
    auto it = s_names.find(key);
    if (it != s_names.end())
    {
        return it->second.c_str();
    }
    wchar_t name[96];
    // The name is built from the attributes. With 16-digit handles the longest is 6 + 8 + 3 + 48 =
    // 65 characters, which fits in 96.
    swprintf(name, 96, L"QmWnd:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
             static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = nClassStyle;
    wc.lpfnWndProc = &CWnd::SharedWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = name;
    // An existing class of this name was made from the same attributes, so it can be used as it
    // is.
    if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    {
        return nullptr;
    }
    return s_names.emplace(key, name).first->second.c_str();
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID)
{
    // WS_CHILD is forced on, which makes CreateEx treat nID as the control's id.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR pszClassName, LPCWSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // CreateWindowExW takes the child id in its menu parameter. Without WS_CHILD nID is ignored
    // and no menu is passed.
    HMENU hMenu = (dwStyle & WS_CHILD) != 0 ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)) : nullptr;
    return CreateEx(dwExStyle, pszClassName, pszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, hMenu, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR pszClassName, LPCWSTR pszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, LPVOID lpParam)
{
    // An object names one window at a time; it must be detached or its window destroyed before it
    // can create another.
    if (m_hWnd != nullptr)
    {
        return FALSE;
    }
    // A WM_CREATE handler may create child windows and so re-enter CreateEx on this thread; the
    // outer call's values are put back afterwards.
    CWnd* pPrevious = t_pCreating;
    HHOOK hPreviousHook = t_hCreationHook;
    t_pCreating = this;
    // Limited to this thread, so windows created elsewhere do not pass through the hook.
    t_hCreationHook = ::SetWindowsHookExW(WH_CBT, &CWnd::CreationHook, nullptr, ::GetCurrentThreadId());
    HWND hWnd = ::CreateWindowExW(dwExStyle, pszClassName, pszWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent,
                                  hMenu, GetModuleHandleW(nullptr), lpParam);
    if (t_hCreationHook != nullptr)
    {
        ::UnhookWindowsHookEx(t_hCreationHook);
    }
    t_hCreationHook = hPreviousHook;
    t_pCreating = pPrevious;
    if (hWnd != nullptr && m_hWnd == nullptr)
    {
        BindCreated(hWnd); // the hook was refused: bound late, still bound
    }
    return hWnd != nullptr;
}

// Binds the window being created to the object whose CreateEx runs, before
// its first message; a foreign class's procedure becomes m_pfnSuper.
LRESULT CALLBACK CWnd::CreationHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    HHOOK hHook = t_hCreationHook;
    if (nCode == HCBT_CREATEWND && t_pCreating != nullptr)
    {
        CWnd* pWnd = t_pCreating;
        // Cleared before binding, so that further windows created during the same call are not
        // bound to this object as well.
        t_pCreating = nullptr;
        pWnd->BindCreated(reinterpret_cast<HWND>(wParam));
    }
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}

// Expects an unbound object. PreSubclassWindow runs when m_hWnd is set but a foreign class's
// procedure is still in place.
void CWnd::BindCreated(HWND hWnd)
{
    Attach(hWnd);
    PreSubclassWindow();
    WNDPROC pfnOld = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
    // Windows of our own classes already use SharedWndProc. Storing it in m_pfnSuper would make
    // DefWindowProc call back into itself without end.
    if (pfnOld != &CWnd::SharedWndProc)
    {
        m_pfnSuper = pfnOld;
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SharedWndProc));
    }
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
    {
        return FALSE;
    }
    // PostNcDestroy may delete this object during the call, so no member is used after it.
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::Attach(HWND hWndNew)
{
    if (m_hWnd != nullptr || hWndNew == nullptr)
    {
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(g_mapLock);
    // Refuses a second object for the same window; m_hWnd then stays null and nothing has changed.
    if (g_handleMap.count(hWndNew) != 0)
    {
        return FALSE;
    }
    g_handleMap[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd != nullptr)
    {
        std::lock_guard<std::mutex> guard(g_mapLock);
        auto it = g_handleMap.find(hWnd);
        // A borrowed wrapper holds a handle without being in the map, so an entry that belongs to
        // another object has to stay.
        if (it != g_handleMap.end() && it->second == this)
        {
            g_handleMap.erase(it);
        }
        m_hWnd = nullptr;
    }
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // Attach comes before the procedure is changed, so a refusal leaves the window as it was.
    if (!::IsWindow(hWnd) || !Attach(hWnd))
    {
        return FALSE;
    }
    PreSubclassWindow();
    WNDPROC pfnOld = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SharedWndProc)));
    // If SharedWndProc was already installed there is no foreign procedure to keep, and default
    // handling goes to DefWindowProcW.
    if (pfnOld != &CWnd::SharedWndProc)
    {
        m_pfnSuper = pfnOld;
    }
    return TRUE;
}

HWND CWnd::UnsubclassWindow()
{
    // The procedure is restored while m_hWnd is still known. The window lives on, and the caller
    // gets its handle back.
    if (m_hWnd != nullptr && m_pfnSuper != nullptr)
    {
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
    }
    return Detach();
}

// Called by BindCreated and SubclassWindow once the handle is attached; a derived class can set
// itself up here.
void CWnd::PreSubclassWindow()
{
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    // The lock covers the lookup only, not the lifetime of the object returned.
    std::lock_guard<std::mutex> guard(g_mapLock);
    auto it = g_handleMap.find(hWnd);
    return it == g_handleMap.end() ? nullptr : it->second;
}

// A bound object wins over a wrapper. A wrapper belongs to the calling thread and lasts until the
// next DeleteTempMap there, normally at idle time, so callers should store the handle and not the
// pointer.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (hWnd == nullptr)
    {
        return nullptr;
    }
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (pWnd != nullptr)
    {
        return pWnd;
    }
    // The first lookup inserts an empty slot, which is filled below; later calls for the same
    // handle return the same wrapper until the map is cleared.
    std::unique_ptr<CWnd>& pTemp = TempMap()[hWnd];
    if (pTemp == nullptr)
    {
        pTemp = std::make_unique<CBorrowedWnd>(hWnd);
    }
    return pTemp.get();
}

void CWnd::DeleteTempMap()
{
    // The windows themselves survive, because CBorrowedWnd drops its handle before CWnd's
    // destructor can destroy anything.
    TempMap().clear();
}

CWnd* CWnd::GetDesktopWindow()
{
    // A static object outside the temporary map, so this pointer survives DeleteTempMap.
    static CBorrowedWnd s_desktop(::GetDesktopWindow());
    return &s_desktop;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// ---- Dispatch ----

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
    {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The key for the map lookup; it can differ from the message, which is still passed on
    // unchanged.
    UINT nKey = message;
    if (message == WM_COMMAND)
    {
        *pResult = 0;
        return OnCommand(wParam, lParam);
    }
    if (message == WM_DRAWITEM)
    {
        const DRAWITEMSTRUCT* pItem = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // For a menu item hwndItem holds a menu handle, not a window, so there is no child to ask.
        if (pItem != nullptr && pItem->CtlType != ODT_MENU &&
            SendChildNotify(pItem->hwndItem, message, wParam, lParam, pResult))
        {
            return TRUE;
        }
    }
    else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
    {
        // The control may choose its own colours; the parent's map is asked only if it declines.
        if (SendChildNotify(reinterpret_cast<HWND>(lParam), message, wParam, lParam, pResult))
        {
            return TRUE;
        }
        // One map entry serves the whole range of colour messages.
        nKey = WM_CTLCOLOR_ANY;
    }
    return DispatchToMap(nKey, 0, 0, message, wParam, lParam, pResult);
}

// Splits the command into id and code. With wParam 0x00010064 and no control, nID is 100 and the
// accelerator's code 1 is replaced by CN_COMMAND, so a menu item and its shortcut reach the same
// handler.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    if (hWndCtrl != nullptr)
    {
        LRESULT result = 0;
        // The control that sent the notification may consume it; otherwise it is routed through
        // OnCmdMsg.
        if (SendChildNotify(hWndCtrl, WM_COMMAND, wParam, lParam, &result))
        {
            return TRUE;
        }
    }
    else
    {
        nCode = CN_COMMAND; // menus (0) and accelerators (1) alike
    }
    return OnCmdMsg(nID, nCode);
}

BOOL CWnd::SendChildNotify(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Only bound children are asked: a temporary wrapper has no handlers of its own.
    CWnd* pChild = hWndChild != nullptr ? FromHandlePermanent(hWndChild) : nullptr;
    return pChild != nullptr && pChild->OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Looks in the child's own map under keys shifted by WM_REFLECT_BASE, so a notification it sent to
// its parent is not mistaken for a message addressed to it. Command entries are also matched by
// notification code. Other messages, WM_DRAWITEM among them, answer FALSE, so a control that draws
// itself has to override OnChildNotify.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND)
    {
        return DispatchToMap(WM_COMMAND + WM_REFLECT_BASE, HIWORD(wParam), 0, message, wParam, lParam, pResult);
    }
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
    {
        return DispatchToMap(WM_CTLCOLOR_ANY + WM_REFLECT_BASE, 0, 0, message, wParam, lParam, pResult);
    }
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper != nullptr)
    {
        // A subclassed procedure has to be called through CallWindowProcW, since the stored value
        // may be a handle and not a plain function address.
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    }
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Repeats the message with the parameters it arrived with, so values a handler changed in its own
// arguments have no effect here. It makes sense only while a message is being handled on this
// thread.
LRESULT CWnd::Default()
{
    return DefWindowProc(t_currentMsg.message, t_currentMsg.wParam, t_currentMsg.lParam);
}

// The last call the framework makes on the object, which is already detached; an override may
// delete it here.
void CWnd::PostNcDestroy()
{
}

// The window's last message: loops running for it end, its drop target is
// revoked, the original procedure is restored and the object let go.
void CWnd::OnFinalMessage()
{
    // Each loop reads its own state on its stack, so it sees these flags even when the object is
    // deleted below.
    for (ModalState* pState = m_pModalState; pState != nullptr; pState = pState->pPrev)
    {
        pState->bDestroyed = true;
        pState->bContinue = false;
    }
    m_pModalState = nullptr;
    if (m_pDropTarget != nullptr)
    {
        m_pDropTarget->Revoke();
    }
    // Restoring the procedure needs m_hWnd, so it comes before Detach.
    if (m_pfnSuper != nullptr)
    {
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
    }
    // Detached first, so that if PostNcDestroy deletes the object its destructor finds no window
    // to destroy.
    Detach();
    PostNcDestroy();
}

// No exception may cross the system's window procedure. The object may be
// gone when WindowProc returns (a handler deleted it), so only locals are used.
LRESULT CWnd::DispatchGuarded(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND hWnd = m_hWnd;
    // A handler can cause further messages to be sent to windows of this thread. Putting the old
    // value back lets Default() in the outer handler still see its own message.
    MSG saved = t_currentMsg;
    t_currentMsg.hwnd = hWnd;
    t_currentMsg.message = message;
    t_currentMsg.wParam = wParam;
    t_currentMsg.lParam = lParam;
    LRESULT result = 0;
    try
    {
        result = WindowProc(message, wParam, lParam);
    }
    catch (...)
    {
        // Looked up again because the handler may have deleted or detached the object before it
        // threw.
        CWnd* pWnd = FromHandlePermanent(hWnd);
        try
        {
            result = pWnd != nullptr ? pWnd->DefWindowProc(message, wParam, lParam)
                                     : ::DefWindowProcW(hWnd, message, wParam, lParam);
        }
        catch (...)
        {
            result = 0;
        }
    }
    t_currentMsg = saved;
    return result;
}

LRESULT CALLBACK CWnd::SharedWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (pWnd == nullptr)
    {
        // The window has no object, for instance after Detach.
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }
    LRESULT result = pWnd->DispatchGuarded(message, wParam, lParam);
    // Compares pointers without touching pWnd, because the handler may have deleted it. If the
    // object detached itself, there is nothing left to finish.
    if (message == WM_NCDESTROY && FromHandlePermanent(hWnd) == pWnd)
    {
        try
        {
            pWnd->OnFinalMessage();
        }
        catch (...)
        {
        }
    }
    return result;
}

// ---- Modal loop ----

int CWnd::RunModalLoop(DWORD dwFlags)
{
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd))
    {
        return -1;
    }
    // Starts with result -1, running and not destroyed, linked to the loop this one is nested in.
    ModalState state = {-1, true, false, m_pModalState};
    m_pModalState = &state;
    // Kept in a local, since the object may be gone while the loop still runs.
    HWND hWnd = m_hWnd;
    HWND hWndParent = ::GetParent(hWnd);
    bool bShowIdle = (dwFlags & MLF_SHOWONIDLE) != 0 && !::IsWindowVisible(hWnd);
    bool bIdle = true;
    LONG lIdleCount = 0;
    MSG msg = {};
    while (state.bContinue)
    {
        while (bIdle && state.bContinue && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            // The window is shown once the queue has first run empty, so messages posted during
            // its set-up are handled before it appears.
            if (bShowIdle)
            {
                ::ShowWindow(hWnd, SW_SHOWNORMAL);
                bShowIdle = false;
            }
            // Sent once per idle period, as lIdleCount is zero only on the first pass.
            if ((dwFlags & MLF_NOIDLEMSG) == 0 && hWndParent != nullptr && lIdleCount == 0)
            {
                ::SendMessageW(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hWnd));
            }
            // A nonzero answer to WM_KICKIDLE asks for another round with the next count. A window
            // that does not handle it answers 0, so idle work stops after one.
            if ((dwFlags & MLF_NOKICKIDLE) != 0 || !::SendMessageW(hWnd, WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++))
            {
                bIdle = false;
            }
        }
        // One of the messages sent above may have ended the loop; without this test GetMessageW
        // could block with nothing left to wait for.
        if (!state.bContinue)
        {
            break;
        }
        if (!::GetMessageW(&msg, nullptr, 0, 0))
        {
            // The application is ending: the outer loop must see WM_QUIT too.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            state.nResult = -1;
            break;
        }
        // An exception from a message filter costs that one message, not the loop.
        try
        {
            if (msg.message != WM_KICKIDLE && !AfxPreTranslateMessage(&msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        catch (...)
        {
        }
        // The destroyed flag is tested first because ContinueModal may be called only on an object
        // that still exists.
        if (!state.bDestroyed && !ContinueModal())
        {
            break;
        }
        if (AfxIsIdleMessage(&msg))
        {
            bIdle = true;
            lIdleCount = 0;
        }
    }
    if (state.bDestroyed)
    {
        return -1; // the object may be deleted
    }
    // Makes the enclosing loop, if there is one, the target of EndModalLoop again.
    m_pModalState = state.pPrev;
    return state.nResult;
}

void CWnd::EndModalLoop(int nResult)
{
    // Ends the innermost loop only. Setting the flag would not wake a loop that is blocked in
    // GetMessageW, so an empty message is posted as well.
    if (m_pModalState != nullptr)
    {
        m_pModalState->nResult = nResult;
        m_pModalState->bContinue = false;
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    }
}

BOOL CWnd::ContinueModal()
{
    // FALSE when no loop is running on this window; RunModalLoop asks after each message.
    return m_pModalState != nullptr && m_pModalState->bContinue;
}

// ---- Relationships ----

CWnd* CWnd::GetParent() const
{
    // For a popup the system answers with its owner. Like the other lookups here, this may return
    // a temporary wrapper, or null when there is no window.
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    // A null parent makes the desktop the new parent; the result is the previous one.
    return FromHandle(::SetParent(m_hWnd, pWndNewParent != nullptr ? pWndNewParent->m_hWnd : nullptr));
}

void CWnd::SetOwner(CWnd* pOwnerWnd)
{
    // The handle is stored, not the pointer, because pOwnerWnd may be a temporary wrapper.
    m_hWndOwner = pOwnerWnd != nullptr ? pOwnerWnd->m_hWnd : nullptr;
}

CWnd* CWnd::GetOwner() const
{
    // Without an explicit owner the parent takes that role.
    return m_hWndOwner != nullptr ? FromHandle(m_hWndOwner) : GetParent();
}

BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    // True for descendants at any depth, but not for the window itself.
    return pWnd != nullptr && ::IsChild(m_hWnd, pWnd->m_hWnd);
}

CWnd* CWnd::GetLastActivePopup() const
{
    return FromHandle(::GetLastActivePopup(m_hWnd));
}

CWnd* CWnd::GetTopLevelParent() const
{
    // GA_ROOT follows parents and not owners, so an owned popup is its own top-level window.
    return FromHandle(::GetAncestor(m_hWnd, GA_ROOT));
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

int CWnd::SetDlgCtrlID(int nID)
{
    // Returns the previous id; 0 can also mean failure.
    return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, nID));
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

// ---- Messages and text ----

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Returns only after the target has handled the message, unlike PostMessage, which merely
    // queues it.
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

void CWnd::SetWindowText(LPCWSTR pszText)
{
    ::SetWindowTextW(m_hWnd, pszText);
}

CString CWnd::GetWindowText() const
{
    CString text;
    GetWindowText(text);
    return text;
}

void CWnd::GetWindowText(CString& rString) const
{
    // The length leaves out the terminating null: the text Quit gives n = 4 and needs a buffer of
    // 5. The system may report more than the real length, so ReleaseBuffer settles the string
    // afterwards.
    int n = ::GetWindowTextLengthW(m_hWnd);
    ::GetWindowTextW(m_hWnd, rString.GetBuffer(n + 1), n + 1);
    rString.ReleaseBuffer();
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthW(m_hWnd);
}

// The window does not take ownership of the font; the caller must keep it alive while it is in
// use.
void CWnd::SetFont(HFONT hFont, BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), bRedraw);
}

// ---- Geometry ----

void CWnd::GetClientRect(LPRECT pRect) const
{
    ::GetClientRect(m_hWnd, pRect);
}

// The result is in screen coordinates, even for a child window.
void CWnd::GetWindowRect(LPRECT pRect) const
{
    ::GetWindowRect(m_hWnd, pRect);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    // Turns edges into a size: left 10, top 20, right 110, bottom 70 gives 100 by 50 at (10, 20).
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // A null pWndInsertAfter equals HWND_TOP, so the window rises to the top unless nFlags
    // contains SWP_NOZORDER.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter != nullptr ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy,
                          nFlags);
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    ::ClientToScreen(m_hWnd, lpPoint);
}

// A RECT is laid out as two points, so both corners are converted in one call.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    ::ScreenToClient(m_hWnd, lpPoint);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const
{
    // The system checks this length, so it is filled in for the caller.
    lpwndpl->length = sizeof(WINDOWPLACEMENT);
    return ::GetWindowPlacement(m_hWnd, lpwndpl);
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl)
{
    // The length is set in a copy, as the caller's structure is const.
    WINDOWPLACEMENT placement = *lpwndpl;
    placement.length = sizeof(placement);
    return ::SetWindowPlacement(m_hWnd, &placement);
}

// ---- State and styles ----

BOOL CWnd::ShowWindow(int nCmdShow)
{
    // The result tells whether the window was visible before, not whether the call succeeded.
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

BOOL CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    // Nonzero means the window was disabled before the call.
    return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE));
}

namespace
{
// Removes first and adds second, so a bit named in both ends up set: style 5, remove 4, add 2
// gives 3. FALSE means that nothing needed changing.
BOOL ModifyLong(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD dwStyle = static_cast<DWORD>(::GetWindowLongPtrW(hWnd, nIndex));
    DWORD dwNew = (dwStyle & ~dwRemove) | dwAdd;
    if (dwStyle == dwNew)
    {
        return FALSE;
    }
    ::SetWindowLongPtrW(hWnd, nIndex, static_cast<LONG_PTR>(dwNew));
    // Windows caches frame data, so a change that affects the frame needs SWP_FRAMECHANGED in
    // nFlags; 0 skips this call.
    if (nFlags != 0)
    {
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    }
    return TRUE;
}
} // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    // Both variants share ModifyLong and differ only in which style word they change.
    return ModifyLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

// ---- Painting ----

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

// A null rectangle marks the whole client area.
void CWnd::Invalidate(BOOL bErase)
{
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void CWnd::ValidateRect(LPCRECT lpRect)
{
    ::ValidateRect(m_hWnd, lpRect);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    // When a region is given, the system ignores the rectangle.
    HRGN hRgn = prgnUpdate != nullptr ? static_cast<HRGN>(prgnUpdate->GetSafeHandle()) : nullptr;
    return ::RedrawWindow(m_hWnd, lpRectUpdate, hRgn, flags);
}

// ---- Focus, activation, capture ----

CWnd* CWnd::SetFocus()
{
    // Returns the window that had the focus before, or null.
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    // Sees only the calling thread's focus; null when another thread's window has it.
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}

CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}

BOOL CWnd::SetForegroundWindow()
{
    // The system may refuse, depending on which process is in the foreground.
    return ::SetForegroundWindow(m_hWnd);
}

CWnd* CWnd::SetCapture()
{
    // Returns the window that held the capture before, or null.
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}

// ---- Timers and caret ----

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    // Reusing an id on the same window replaces that timer. With a null lpfnTimer the ticks arrive
    // as WM_TIMER.
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

// Replaces any caret the thread already has. The new one is hidden until ShowCaret is called.
void CWnd::CreateSolidCaret(int nWidth, int nHeight)
{
    ::CreateCaret(m_hWnd, nullptr, nWidth, nHeight);
}

void CWnd::ShowCaret()
{
    ::ShowCaret(m_hWnd);
}

// Hiding is cumulative: two calls need two ShowCaret calls before the caret is visible again.
void CWnd::HideCaret()
{
    ::HideCaret(m_hWnd);
}

void CWnd::SetCaretPos(POINT point)
{
    ::SetCaretPos(point.x, point.y);
}

// The position is in client coordinates of the window that owns the caret.
CPoint CWnd::GetCaretPos()
{
    POINT point = {};
    ::GetCaretPos(&point);
    return CPoint(point.x, point.y);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    // With bRevert TRUE the menu is reset to its standard form and the system returns no handle.
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

// ---- Default handlers ----

int CWnd::OnCreate(LPCREATESTRUCTW)
{
    // These base handlers ignore their arguments and let Default() repeat the original message.
    // The effects noted below are those of DefWindowProcW; with m_pfnSuper set, that procedure
    // answers instead. For this message, -1 makes the creation fail.
    return static_cast<int>(Default());
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnNcDestroy()
{
    // Unbinding is not done here: SharedWndProc calls OnFinalMessage once this message has been
    // handled.
    Default();
}

void CWnd::OnClose()
{
    // Default handling destroys the window, so an override that wants to keep it open must not
    // call the base.
    Default();
}

void CWnd::OnPaint()
{
    // Default handling validates the update region. An override that neither paints through
    // BeginPaint nor calls this would be sent WM_PAINT over and over.
    Default();
}

void CWnd::OnNcPaint()
{
    Default();
}

BOOL CWnd::OnEraseBkgnd(CDC*)
{
    // Nonzero reports the background as erased.
    return static_cast<BOOL>(Default());
}

void CWnd::OnSize(UINT, int, int)
{
    Default();
}

void CWnd::OnMove(int, int)
{
    Default();
}

void CWnd::OnTimer(UINT_PTR)
{
    Default();
}

void CWnd::OnSetFocus(CWnd*)
{
    Default();
}

void CWnd::OnKillFocus(CWnd*)
{
    Default();
}

void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}

void CWnd::OnEnable(BOOL)
{
    Default();
}

void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}

void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}

void CWnd::OnActivateApp(BOOL, DWORD)
{
    Default();
}

int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return static_cast<int>(Default());
}

LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}

void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}

void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    // Default handling sends WM_SIZE and WM_MOVE from here; an override that skips it no longer
    // gets OnSize and OnMove.
    Default();
}

void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}

void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}

void CWnd::OnMouseLeave()
{
    Default();
}

void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonUp(UINT, CPoint)
{
    // Default handling turns this into WM_CONTEXTMENU, so an override that skips it gets no
    // OnContextMenu for a right click.
    Default();
}

void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}

BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    // Default handling passes the wheel on to the parent window.
    return static_cast<BOOL>(Default());
}

void CWnd::OnNcMouseMove(UINT, CPoint)
{
    Default();
}

void CWnd::OnNcLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnNcLButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnNcLButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnNcRButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnNcRButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    // Default handling turns keys such as Alt+F4 into system commands; skipping it disables them.
    Default();
}

void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    // Default handling asks the parent first; TRUE stops further processing.
    return static_cast<BOOL>(Default());
}

UINT CWnd::OnGetDlgCode()
{
    return static_cast<UINT>(Default());
}

void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}

void CWnd::OnSysCommand(UINT, LPARAM)
{
    // Moving, sizing and closing from the title bar or system menu are carried out by default
    // handling, so an override should pass on the commands it does not handle.
    Default();
}

BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT)
{
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    // The returned brush paints the control's background and is not deleted by the system, so an
    // override that returns its own must keep it alive.
    return reinterpret_cast<HBRUSH>(Default());
}
