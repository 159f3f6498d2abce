/*
 * Builds, for each window class, a static table that ties message numbers to member functions.
 * Every entry carries a small captureless lambda that casts the target to the class, unpacks
 * wParam and lParam into typed arguments, calls the handler and stores the message's result. The
 * lambda's return value says whether the message was handled; nearly all entries return TRUE, so
 * base maps and the default procedure see such a message only if the handler itself calls its base
 * version. Each table also points to the base class's map getter, which is how a lookup climbs the
 * hierarchy. The entry macros work only between the begin and end macros, whose typedefs and open
 * braces they rely on.
 */
#pragma once

// Message-map macros of the window classes. A map lists entries between
// BEGIN_MESSAGE_MAP(class, base) and END_MESSAGE_MAP(); a message without an
// entry goes to the base's map, then to the window's DefWindowProc. The
// handlers have the class library's usual signatures (see CWnd's On...).

#include "CCmdTarget.h"
#include "CDC.h"
#include "CPoint.h"

// A DC handed to a handler for one call; the handle stays the caller's.
class CTempDC : public CDC
{
public:
    explicit CTempDC(HDC hDC) { Attach(hDC); }
    // Runs before the CDC destructor, so the base part no longer holds the handle when it is
    // destroyed.
    ~CTempDC() override { Detach(); }
};

// Opens the function that holds the table and leaves its braces for END_MESSAGE_MAP to close.
// ThisClass and TheBaseClass let the later macros name the classes without repeating them. Because
// the entries' lambdas are written inside a member function, they may call protected and private
// handlers of the class. The cast to ThisClass is unchecked, so the table must only be run on
// objects of that class.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                                  \
    {                                                                                                                  \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        typedef theClass ThisClass;                                                                                    \
        typedef baseClass TheBaseClass;                                                                                \
        static_assert(sizeof(ThisClass) > 0, "complete class");                                                       \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The map stores a pointer to the first entry and no count, so the all-zero entry with a null
// function marks the end. The base is stored as a function, not as a finished map, so the base's
// table need not exist yet when this one is initialized.
#define END_MESSAGE_MAP()                                                                                              \
    {0, 0, 0, 0, nullptr}                                                                                              \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};                      \
    return &messageMap;                                                                                                \
    }

// One entry whose body runs with pThis, nMsg, wParam, lParam and pResult;
// the body returns TRUE when it handled the message.
#define AFX_MAP_ENTRY(key, code, id, lastId, body)                                                                     \
    {(key), (code), (id), (lastId),                                                                                    \
     [](CCmdTarget* pTarget, UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) -> BOOL                        \
     {                                                                                                                 \
         ThisClass* pThis = static_cast<ThisClass*>(pTarget);                                                          \
         (void)pThis;                                                                                                  \
         (void)nMsg;                                                                                                   \
         (void)wParam;                                                                                                 \
         (void)lParam;                                                                                                 \
         (void)pResult;                                                                                                \
         body                                                                                                          \
     }},

// LOWORD is unsigned; the cast through short restores the sign. A low word of 0xFFF6 gives -10,
// where LOWORD alone would give 65526. Negative coordinates are normal on a monitor left of the
// primary one and while the mouse is captured.
#define AFX_LOWORD_INT(l) static_cast<int>(static_cast<short>(LOWORD(l)))
#define AFX_HIWORD_INT(l) static_cast<int>(static_cast<short>(HIWORD(l)))
// Uses the name lParam from the entry around it, so it only works inside an entry body. An lParam
// of 0x0014FFF6 becomes CPoint(-10, 20).
#define AFX_POINT_LPARAM CPoint(AFX_LOWORD_INT(lParam), AFX_HIWORD_INT(lParam))
// The result may be a temporary object that is deleted when the thread idles, so a handler must
// not keep the pointer; it can keep the handle. CWnd has to be fully declared where a map is
// written, as this header does not include it.
#define AFX_WND_PARAM(h) CWnd::FromHandle(reinterpret_cast<HWND>(h))

// Handler void f() for a message with no arguments the handler needs.
#define AFX_ON_VOID(msg, fn) AFX_MAP_ENTRY(msg, 0, 0, 0, pThis->fn(); *pResult = 0; return TRUE;)
// Handler void f(UINT nFlags, CPoint point) for mouse messages.
#define AFX_ON_MOUSE(msg, fn)                                                                                          \
    AFX_MAP_ENTRY(msg, 0, 0, 0, pThis->fn(static_cast<UINT>(wParam), AFX_POINT_LPARAM); *pResult = 0; return TRUE;)
// Handler void f(UINT nHitTest, CPoint point) for non-client mouse messages.
#define AFX_ON_NCMOUSE(msg, fn)                                                                                        \
    AFX_MAP_ENTRY(msg, 0, 0, 0, pThis->fn(static_cast<UINT>(wParam), AFX_POINT_LPARAM); *pResult = 0; return TRUE;)
// Handler void f(UINT nChar, UINT nRepCnt, UINT nFlags) for key messages.
#define AFX_ON_KEY(msg, fn)                                                                                            \
    AFX_MAP_ENTRY(msg, 0, 0, 0,                                                                                        \
                  pThis->fn(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); *pResult = 0; return TRUE;)

// The handler gets the raw parameters and its return value becomes the message's result. The body
// is a single macro argument, so commas in a new entry's body must stay inside parentheses.
#define ON_MESSAGE(message, memberFxn)                                                                                 \
    AFX_MAP_ENTRY(message, 0, 0, 0, *pResult = pThis->memberFxn(wParam, lParam); return TRUE;)
// The id is given twice to form a range of one. Unlike the window message entries, command entries
// leave *pResult untouched.
#define ON_COMMAND(id, memberFxn) AFX_MAP_ENTRY(WM_COMMAND, CN_COMMAND, id, id, pThis->memberFxn(); return TRUE;)
// The handler receives the id from the low word of wParam, so one function can tell the commands
// apart: with the range 100 to 104, command 102 calls memberFxn(102).
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                                        \
    AFX_MAP_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, pThis->memberFxn(LOWORD(wParam)); return TRUE;)
// The handler is not told the id or the control; use one handler per control if the difference
// matters.
#define ON_CONTROL(code, id, memberFxn) AFX_MAP_ENTRY(WM_COMMAND, code, id, id, pThis->memberFxn(); return TRUE;)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// Belongs in the control's own map, so no id is needed. Adding WM_REFLECT_BASE keeps a reflected
// notification apart from a WM_COMMAND that the control's own children send it. The entry returns
// TRUE, which keeps the notification from the parent's map.
#define ON_CONTROL_REFLECT(code, memberFxn)                                                                            \
    AFX_MAP_ENTRY(WM_COMMAND + WM_REFLECT_BASE, code, 0, 0, pThis->memberFxn(); return TRUE;)
// HBRUSH CtlColor(CDC* pDC, UINT nCtlColor); a null brush leaves the message to the parent.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                       \
    AFX_MAP_ENTRY(WM_CTLCOLOR_ANY + WM_REFLECT_BASE, 0, 0, 0, CTempDC dc(reinterpret_cast<HDC>(wParam));            \
                  HBRUSH hBrush = pThis->CtlColor(&dc, nMsg - WM_CTLCOLORMSGBOX);                                     \
                  *pResult = reinterpret_cast<LRESULT>(hBrush); return hBrush != nullptr;)

// The handler's value goes back to the system: 0 continues the creation, -1 makes it fail and
// destroys the window.
#define ON_WM_CREATE()                                                                                                 \
    AFX_MAP_ENTRY(WM_CREATE, 0, 0, 0, *pResult = pThis->OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam));       \
                  return TRUE;)
// Child windows still exist at this point; by WM_NCDESTROY they are gone.
#define ON_WM_DESTROY() AFX_ON_VOID(WM_DESTROY, OnDestroy)
#define ON_WM_NCDESTROY() AFX_ON_VOID(WM_NCDESTROY, OnNcDestroy)
// The default procedure destroys the window on this message, so a handler that does not call the
// base version keeps the window open.
#define ON_WM_CLOSE() AFX_ON_VOID(WM_CLOSE, OnClose)
// The handler must validate the update region, through BeginPaint or the base version, or the
// system keeps sending WM_PAINT.
#define ON_WM_PAINT() AFX_ON_VOID(WM_PAINT, OnPaint)
// The update region in wParam is not handed to the handler; the base version still passes it on,
// since it works from the current message.
#define ON_WM_NCPAINT() AFX_ON_VOID(WM_NCPAINT, OnNcPaint)
// Arrives only after a TrackMouseEvent request with TME_LEAVE, and each request is good for one
// message.
#define ON_WM_MOUSELEAVE() AFX_ON_VOID(WM_MOUSELEAVE, OnMouseLeave)
// The DC object lives only for this call, so the handler must not keep pDC. Returning FALSE leaves
// the background marked as not erased, which BeginPaint then reports in fErase.
#define ON_WM_ERASEBKGND()                                                                                             \
    AFX_MAP_ENTRY(WM_ERASEBKGND, 0, 0, 0, CTempDC dc(reinterpret_cast<HDC>(wParam));                                 \
                  *pResult = pThis->OnEraseBkgnd(&dc); return TRUE;)
// The size is that of the client area: an lParam of 0x00C80140 gives cx 320 and cy 200.
#define ON_WM_SIZE()                                                                                                   \
    AFX_MAP_ENTRY(WM_SIZE, 0, 0, 0,                                                                                    \
                  pThis->OnSize(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),                         \
                                static_cast<short>(HIWORD(lParam)));                                                   \
                  *pResult = 0; return TRUE;)
#define ON_WM_MOVE()                                                                                                   \
    AFX_MAP_ENTRY(WM_MOVE, 0, 0, 0, pThis->OnMove(AFX_LOWORD_INT(lParam), AFX_HIWORD_INT(lParam)); *pResult = 0;       \
                  return TRUE;)
// All timers of the window that are mapped here share one handler, which tells them apart by id.
// Ids it does not know should go to the base version, since a subclassed control may run timers of
// its own.
#define ON_WM_TIMER()                                                                                                  \
    AFX_MAP_ENTRY(WM_TIMER, 0, 0, 0, pThis->OnTimer(static_cast<UINT_PTR>(wParam)); *pResult = 0; return TRUE;)
// wParam names the window that loses the focus, and the handle can be null.
#define ON_WM_SETFOCUS()                                                                                               \
    AFX_MAP_ENTRY(WM_SETFOCUS, 0, 0, 0, pThis->OnSetFocus(AFX_WND_PARAM(wParam)); *pResult = 0; return TRUE;)
#define ON_WM_KILLFOCUS()                                                                                              \
    AFX_MAP_ENTRY(WM_KILLFOCUS, 0, 0, 0, pThis->OnKillFocus(AFX_WND_PARAM(wParam)); *pResult = 0; return TRUE;)
// The other window is in lParam here, not in wParam. The message also comes when this window
// releases the capture itself, so cleanup of a drag can sit in this one handler.
#define ON_WM_CAPTURECHANGED()                                                                                         \
    AFX_MAP_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, pThis->OnCaptureChanged(AFX_WND_PARAM(lParam)); *pResult = 0;        \
                  return TRUE;)
#define ON_WM_ENABLE()                                                                                                 \
    AFX_MAP_ENTRY(WM_ENABLE, 0, 0, 0, pThis->OnEnable(static_cast<BOOL>(wParam)); *pResult = 0; return TRUE;)
// nStatus is 0 when a ShowWindow call caused the message; otherwise it tells what the owner or
// parent window did.
#define ON_WM_SHOWWINDOW()                                                                                             \
    AFX_MAP_ENTRY(WM_SHOWWINDOW, 0, 0, 0,                                                                              \
                  pThis->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); *pResult = 0;             \
                  return TRUE;)
// The high word is only promised to be nonzero for a minimized window, hence the comparison. A
// wParam of 0x00010000 gives WA_INACTIVE with bMinimized true.
#define ON_WM_ACTIVATE()                                                                                               \
    AFX_MAP_ENTRY(WM_ACTIVATE, 0, 0, 0,                                                                                \
                  pThis->OnActivate(LOWORD(wParam), AFX_WND_PARAM(lParam), HIWORD(wParam) != 0); *pResult = 0;         \
                  return TRUE;)
#define ON_WM_ACTIVATEAPP()                                                                                            \
    AFX_MAP_ENTRY(WM_ACTIVATEAPP, 0, 0, 0,                                                                             \
                  pThis->OnActivateApp(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam)); *pResult = 0;           \
                  return TRUE;)
// The result decides both whether the window is activated and whether the click is then delivered
// or discarded (the MA_ values).
#define ON_WM_MOUSEACTIVATE()                                                                                          \
    AFX_MAP_ENTRY(WM_MOUSEACTIVATE, 0, 0, 0,                                                                           \
                  *pResult = pThis->OnMouseActivate(AFX_WND_PARAM(wParam), LOWORD(lParam), HIWORD(lParam));           \
                  return TRUE;)
// The point is in screen coordinates and must be converted before it is compared with client
// rectangles.
#define ON_WM_NCHITTEST()                                                                                              \
    AFX_MAP_ENTRY(WM_NCHITTEST, 0, 0, 0, *pResult = pThis->OnNcHitTest(AFX_POINT_LPARAM); return TRUE;)
// The handler edits the structure in place. A top-level window can get this message before
// WM_CREATE, so the handler must not rely on anything OnCreate sets up.
#define ON_WM_GETMINMAXINFO()                                                                                          \
    AFX_MAP_ENTRY(WM_GETMINMAXINFO, 0, 0, 0, pThis->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));        \
                  *pResult = 0; return TRUE;)
// The default procedure sends WM_SIZE and WM_MOVE from this message. A handler that skips the base
// version therefore stops OnSize and OnMove from running.
#define ON_WM_WINDOWPOSCHANGED()                                                                                       \
    AFX_MAP_ENTRY(WM_WINDOWPOSCHANGED, 0, 0, 0, pThis->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));   \
                  *pResult = 0; return TRUE;)
// Comes before the change takes effect, so edits to the structure alter the new position, size or
// flags.
#define ON_WM_WINDOWPOSCHANGING()                                                                                      \
    AFX_MAP_ENTRY(WM_WINDOWPOSCHANGING, 0, 0, 0, pThis->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); \
                  *pResult = 0; return TRUE;)
// The client mouse entries from here to WM_MBUTTONUP pass client coordinates, and nFlags holds the
// MK_ key and button bits.
#define ON_WM_MOUSEMOVE() AFX_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
// Sent only to windows whose class has CS_DBLCLKS, and it replaces the second WM_LBUTTONDOWN: a
// double click arrives as down, up, double click, up.
#define ON_WM_LBUTTONDBLCLK() AFX_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MBUTTONDOWN() AFX_ON_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_ON_MOUSE(WM_MBUTTONUP, OnMButtonUp)
// The non-client entries differ from the client ones: the point is in screen coordinates and the
// first argument is a hit-test code such as HTCAPTION.
#define ON_WM_NCMOUSEMOVE() AFX_ON_NCMOUSE(WM_NCMOUSEMOVE, OnNcMouseMove)
// Moving, sizing and the caption buttons start in the default procedure, so the handler must call
// the base version for the parts it does not take over.
#define ON_WM_NCLBUTTONDOWN() AFX_ON_NCMOUSE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_ON_NCMOUSE(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_ON_NCMOUSE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() AFX_ON_NCMOUSE(WM_NCRBUTTONDOWN, OnNcRButtonDown)
#define ON_WM_NCRBUTTONUP() AFX_ON_NCMOUSE(WM_NCRBUTTONUP, OnNcRButtonUp)
// The point is in screen coordinates, unlike in the other client mouse messages. The delta is
// signed: a wParam of 0xFF880004 gives -120, one notch toward the user, with MK_SHIFT set.
#define ON_WM_MOUSEWHEEL()                                                                                             \
    AFX_MAP_ENTRY(WM_MOUSEWHEEL, 0, 0, 0,                                                                              \
                  *pResult = pThis->OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam),          \
                                                 AFX_POINT_LPARAM);                                                    \
                  return TRUE;)
// nFlags is the high word of lParam, so bit 30, the previous key state, is tested as 0x4000; on a
// key-down it marks auto-repeat.
#define ON_WM_KEYDOWN() AFX_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_ON_KEY(WM_KEYUP, OnKeyUp)
// Covers keys pressed with Alt, and F10. Without a call to the base version, Alt+F4 and keyboard
// access to the menu stop working.
#define ON_WM_SYSKEYDOWN() AFX_ON_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_ON_KEY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_CHAR() AFX_ON_KEY(WM_CHAR, OnChar)
// pWnd is the window under the cursor, which may be a child of this one. Returning TRUE ends the
// processing, so the cursor the handler has set stays.
#define ON_WM_SETCURSOR()                                                                                              \
    AFX_MAP_ENTRY(WM_SETCURSOR, 0, 0, 0,                                                                               \
                  *pResult = pThis->OnSetCursor(AFX_WND_PARAM(wParam), LOWORD(lParam), HIWORD(lParam)); return TRUE;)
// The DLGC_ bits returned tell the dialog manager which keys, such as arrows or Tab, the control
// wants for itself.
#define ON_WM_GETDLGCODE() AFX_MAP_ENTRY(WM_GETDLGCODE, 0, 0, 0, *pResult = pThis->OnGetDlgCode(); return TRUE;)
// The point is in screen coordinates. A menu opened from the keyboard sends an lParam of -1, which
// the signed unpacking turns into CPoint(-1, -1); the handler then has to choose a position.
#define ON_WM_CONTEXTMENU()                                                                                            \
    AFX_MAP_ENTRY(WM_CONTEXTMENU, 0, 0, 0, pThis->OnContextMenu(AFX_WND_PARAM(wParam), AFX_POINT_LPARAM);          \
                  *pResult = 0; return TRUE;)
// The system uses the low four bits of nID itself, so compare nID & 0xFFF0 with the SC_ values.
// Commands not passed to the base version, such as SC_MOVE or SC_CLOSE, have no effect.
#define ON_WM_SYSCOMMAND()                                                                                             \
    AFX_MAP_ENTRY(WM_SYSCOMMAND, 0, 0, 0, pThis->OnSysCommand(static_cast<UINT>(wParam), lParam); *pResult = 0;     \
                  return TRUE;)
// The data is valid only during the call, so the handler must copy what it wants to keep. The
// sender waits for the result.
#define ON_WM_COPYDATA()                                                                                               \
    AFX_MAP_ENTRY(WM_COPYDATA, 0, 0, 0,                                                                                \
                  *pResult = pThis->OnCopyData(AFX_WND_PARAM(wParam), reinterpret_cast<COPYDATASTRUCT*>(lParam));     \
                  return TRUE;)
// nIDCtl is the control's id, or 0 when a menu sent the message. The child is offered the message
// first, so this runs only for items the child did not draw itself.
#define ON_WM_DRAWITEM()                                                                                               \
    AFX_MAP_ENTRY(WM_DRAWITEM, 0, 0, 0,                                                                                \
                  pThis->OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));             \
                  *pResult = TRUE; return TRUE;)
// HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor), for every WM_CTLCOLOR* message.
#define ON_WM_CTLCOLOR()                                                                                               \
    AFX_MAP_ENTRY(WM_CTLCOLOR_ANY, 0, 0, 0, CTempDC dc(reinterpret_cast<HDC>(wParam));                              \
                  *pResult = reinterpret_cast<LRESULT>(                                                                \
                      pThis->OnCtlColor(&dc, AFX_WND_PARAM(lParam), nMsg - WM_CTLCOLORMSGBOX));                       \
                  return TRUE;)
