/*
 * Sends and posts messages to real windows and checks which object handles them, in what order and
 * with what result. Handlers write to a shared log; the tests clear it after creating their
 * windows, since creation and first painting can add entries too, and then compare it with the
 * expected sequence. Notifications go from a control to its parent, which offers them to the bound
 * child before its own message map. Further tests cover key filtering, map inheritance, ownership,
 * binding of handles, and window members.
 */
#include "Shared/framework/CButton.h"
#include "Shared/framework/CMenu.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/framework/CWnd.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using Log = std::vector<std::string>;

// The desktop as a parent: one object naming the handle, never bound to it,
// so no message of the desktop is routed to the class library.
TEST(CWndDesktop, NamesTheDesktopWithoutBindingIt)
{
    CWnd* pDesktop = CWnd::GetDesktopWindow();
    ASSERT_NE(nullptr, pDesktop);
    EXPECT_EQ(::GetDesktopWindow(), pDesktop->GetSafeHwnd());
    EXPECT_EQ(pDesktop, CWnd::GetDesktopWindow());
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(::GetDesktopWindow()));
}

namespace
{
const UINT kButtonId = 101;
const COLORREF kDrawColor = RGB(255, 0, 0);

// An owner-drawn button that reflects its own notifications.
class CReflectingButton : public CButton
{
    DECLARE_MESSAGE_MAP()

public:
    CReflectingButton() : m_brush(::CreateSolidBrush(RGB(0, 0, 255))), m_nLastItemState(0) {}
    ~CReflectingButton() override
    {
        // Destroyed here, while the object is still a complete CReflectingButton, so late messages
        // find its own handlers. The brush goes afterwards, when no window can ask for it.
        DestroyWindow();
        ::DeleteObject(m_brush);
    }

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        // Whatever is neither WM_COMMAND nor WM_DRAWITEM is logged as WM_CTLCOLORBTN, so
        // reflecting another kind needs a name of its own here.
        const char* pszName = message == WM_COMMAND    ? "WM_COMMAND"
                              : message == WM_DRAWITEM ? "WM_DRAWITEM"
                                                       : "WM_CTLCOLORBTN";
        TheLog().Add(std::string("child OnChildNotify ") + pszName);
        // The base call does the dispatch to DrawItem or to the reflected map entries, so this
        // method's log entry comes before theirs.
        return CButton::OnChildNotify(message, wParam, lParam, pResult);
    }
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override
    {
        TheLog().Add("child DrawItem");
        m_nLastItemState = lpDrawItemStruct->itemState;
        HBRUSH hBrush = ::CreateSolidBrush(kDrawColor);
        ::FillRect(lpDrawItemStruct->hDC, &lpDrawItemStruct->rcItem, hBrush);
        ::DeleteObject(hBrush);
    }
    HBRUSH CtlColor(CDC*, UINT nCtlColor)
    {
        TheLog().Add(nCtlColor == CTLCOLOR_BTN ? "child CtlColor btn" : "child CtlColor");
        return m_brush;
    }
    void OnReflectedClicked() { TheLog().Add("child reflected BN_CLICKED"); }

    HBRUSH m_brush;
    UINT m_nLastItemState;
};

BEGIN_MESSAGE_MAP(CReflectingButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClicked)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CNotifiedParent : public CWnd
{
    DECLARE_MESSAGE_MAP()

protected:
    void OnButtonClicked() { TheLog().Add("parent BN_CLICKED"); }
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT) 
    {
        TheLog().Add("parent OnCtlColor");
        // A stock brush belongs to the system and needs no deletion, unlike the button's own
        // brush.
        return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    }
    void OnDrawItem(int, LPDRAWITEMSTRUCT) { TheLog().Add("parent OnDrawItem"); }
};

BEGIN_MESSAGE_MAP(CNotifiedParent, CWnd)
    ON_BN_CLICKED(kButtonId, OnButtonClicked)
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

COLORREF ReadPixel(HWND hWnd, int x, int y)
{
    HDC hdc = ::GetDC(hWnd);
    HDC hMem = ::CreateCompatibleDC(hdc);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hdc, 1, 1);
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    ::BitBlt(hMem, 0, 0, 1, 1, hdc, x, y, SRCCOPY);
    COLORREF color = ::GetPixel(hMem, 0, 0);
    ::SelectObject(hMem, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMem);
    ::ReleaseDC(hWnd, hdc);
    return color;
}

// m_button is declared after m_parent and so is destroyed first, while its parent window still
// exists.
class CWndReflection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateTopWindow(m_parent, true));
        RECT rect = {10, 10, 90, 40};
        ASSERT_TRUE(m_button.Create(L"Go", WS_VISIBLE | BS_OWNERDRAW, rect, &m_parent, kButtonId));
        // Lets the first painting happen now, so that its entries are dropped by the clear and do
        // not show up in a test.
        PumpPending();
        TheLog().Clear();
    }

    CNotifiedParent m_parent;
    CReflectingButton m_button;
};
} // namespace

namespace
{
// Keeps the order of the log and matches case: "Draw" finds "child DrawItem" and "parent
// OnDrawItem", but not "WM_DRAWITEM".
Log EntriesWith(const char* pszPart)
{
    Log found;
    for (const std::string& entry : TheLog().Entries())
    {
        if (entry.find(pszPart) != std::string::npos)
        {
            found.push_back(entry);
        }
    }
    return found;
}
} // namespace

TEST_F(CWndReflection, ClickIsReflectedAndNeverReachesTheParent)
{
    // The system button answers BM_CLICK by sending WM_COMMAND with BN_CLICKED to its parent,
    // which is where the reflection begins.
    m_button.SendMessage(BM_CLICK);
    PumpPending();
    // Two filtered lists are joined, so painting caused by the click does not matter. The result
    // is grouped by filter and is not a record of time order; a "parent BN_CLICKED" entry would
    // show up in the second group.
    Log clicks = EntriesWith("WM_COMMAND");
    for (const std::string& entry : EntriesWith("BN_CLICKED"))
    {
        clicks.push_back(entry);
    }
    EXPECT_EQ((Log{"child OnChildNotify WM_COMMAND", "child reflected BN_CLICKED"}), clicks);
}

TEST_F(CWndReflection, OwnerDrawingAndBrushComeFromTheChild)
{
    m_button.Invalidate();
    m_button.UpdateWindow();
    Log drawn = EntriesWith("Draw");
    ASSERT_FALSE(drawn.empty());
    // The number of repaints is not fixed, so the expected lists take their length from the log.
    // One "parent OnDrawItem" among the entries would break the equality.
    EXPECT_EQ(Log(drawn.size(), "child DrawItem"), drawn);
    EXPECT_EQ(Log(drawn.size(), "child OnChildNotify WM_DRAWITEM"), EntriesWith("WM_DRAWITEM"));
    EXPECT_EQ(0u, m_button.m_nLastItemState & ODS_DISABLED);
    // The button is 80 by 30, so (20, 10) lies inside it; the colour shows that DrawItem's fill
    // reached the window.
    EXPECT_EQ(kDrawColor, ReadPixel(m_button.m_hWnd, 20, 10));

    m_button.EnableWindow(FALSE);
    // Forces the pending repaint now, since m_nLastItemState changes only when DrawItem runs.
    m_button.UpdateWindow();
    EXPECT_NE(0u, m_button.m_nLastItemState & ODS_DISABLED);

    TheLog().Clear();
    HDC hdc = ::GetDC(m_button.m_hWnd);
    // Sent to the parent as the system would do it, with the DC in wParam and the control in
    // lParam. The answer is the child's brush, and the parent's OnCtlColor is not called.
    LRESULT brush = m_parent.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(hdc),
                                         reinterpret_cast<LPARAM>(m_button.m_hWnd));
    ::ReleaseDC(m_button.m_hWnd, hdc);
    EXPECT_EQ(reinterpret_cast<LRESULT>(m_button.m_brush), brush);
    EXPECT_EQ((Log{"child OnChildNotify WM_CTLCOLORBTN", "child CtlColor btn"}), TheLog().Entries());
}

TEST_F(CWndReflection, NotificationsOfUnboundControlsReachTheParentMap)
{
    // Created through the plain API, so no CWnd is bound to the handle and there is no child
    // object to reflect to.
    HWND hPlain = ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD, 0, 0, 10, 10, m_parent.m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kButtonId)), nullptr, nullptr);
    ASSERT_NE(nullptr, hPlain);
    m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(kButtonId, BN_CLICKED), reinterpret_cast<LPARAM>(hPlain));
    HDC hdc = ::GetDC(hPlain);
    // A different colour message from the one used above, yet it arrives at the same OnCtlColor
    // entry.
    LRESULT brush = m_parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc),
                                         reinterpret_cast<LPARAM>(hPlain));
    ::ReleaseDC(hPlain, hdc);
    EXPECT_EQ(reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH)), brush);
    EXPECT_EQ((Log{"parent BN_CLICKED", "parent OnCtlColor"}), TheLog().Entries());
    ::DestroyWindow(hPlain);

    // Bound, but with nothing reflected: the parent's map still gets it.
    CButton bound;
    RECT rect = {0, 0, 10, 10};
    // This button shares its ID with m_button, so only the handle in lParam tells them apart; a
    // lookup by ID would have logged a reflected click.
    ASSERT_TRUE(bound.Create(L"", BS_PUSHBUTTON, rect, &m_parent, kButtonId));
    TheLog().Clear();
    m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(kButtonId, BN_CLICKED), reinterpret_cast<LPARAM>(bound.m_hWnd));
    EXPECT_EQ((Log{"parent BN_CLICKED"}), TheLog().Entries());
}

TEST_F(CWndReflection, ButtonStateGoesThroughTheSystemClass)
{
    // Replaces the owner-drawn type, because a check mark is kept only by check boxes and radio
    // buttons.
    m_button.SetButtonStyle(BS_AUTOCHECKBOX);
    m_button.SetCheck(BST_CHECKED);
    EXPECT_EQ(BST_CHECKED, m_button.GetCheck());
    m_button.SetState(TRUE);
    // The state combines check and pushed bits, so it is masked and not compared as a whole.
    EXPECT_NE(0u, m_button.GetState() & BST_PUSHED);
    EXPECT_EQ(static_cast<UINT>(BS_AUTOCHECKBOX), m_button.GetButtonStyle() & BS_TYPEMASK);
}

namespace
{
// Records each PreTranslateMessage and eats the message when told to.
class CKeyWnd : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    // Only the pointer is stored, so the name must outlive the window; the tests pass literals.
    CKeyWnd(const char* pszName, bool bEat) : m_pszName(pszName), m_bEat(bEat) {}

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // Other messages pass through unlogged, so stray system messages cannot disturb the
        // expected sequence.
        if (pMsg->message != WM_KEYDOWN)
        {
            return FALSE;
        }
        TheLog().Add(std::string(m_pszName) + " PreTranslateMessage");
        return m_bEat;
    }

protected:
    void OnKeyDown(UINT nChar, UINT, UINT)
    {
        TheLog().Add(std::string(m_pszName) + " OnKeyDown " + std::to_string(nChar));
    }

private:
    const char* m_pszName;
    bool m_bEat;
};

BEGIN_MESSAGE_MAP(CKeyWnd, CWnd)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()
} // namespace

TEST(CWndPreTranslate, KeyWalksFromTheGrandchildToTheMainWindowAndStopsWhereEaten)
{
    // The walk starts at the target and climbs through its parents to the main window. If nobody
    // eats the key it is dispatched to the grandchild, where 'A' arrives as 65; if the child eats
    // it, neither the top window nor OnKeyDown sees it.
    struct Case
    {
        bool bChildEats;
        Log expected;
    } cases[] = {
        {false,
         {"grandchild PreTranslateMessage", "child PreTranslateMessage", "top PreTranslateMessage",
          "grandchild OnKeyDown 65"}},
        {true, {"grandchild PreTranslateMessage", "child PreTranslateMessage"}},
    };
    for (const Case& c : cases)
    {
        // Declared from the outside in, so destruction runs from the grandchild up to the top
        // window.
        CKeyWnd top("top", false);
        CKeyWnd child("child", c.bChildEats);
        CKeyWnd grandchild("grandchild", false);
        ASSERT_TRUE(CreateTopWindow(top));
        ASSERT_TRUE(CreateChildWindow(child, top, 1));
        ASSERT_TRUE(CreateChildWindow(grandchild, child, 2));
        // Not started as a thread: it only lends its PumpMessage to the test's own thread. It
        // lives on the stack, so automatic deletion is switched off.
        CWinThread thread;
        thread.m_bAutoDelete = FALSE;
        thread.m_pMainWnd = &top;
        // Empties the queue, so that the single PumpMessage call below picks up the key and not a
        // message left from creation.
        PumpPending();
        TheLog().Clear();
        // Posted, because a sent message bypasses the queue and with it PreTranslateMessage.
        grandchild.PostMessage(WM_KEYDOWN, 'A', 1);
        ASSERT_TRUE(thread.PumpMessage());
        EXPECT_EQ(c.expected, TheLog().Entries());
    }
}

namespace
{
const UINT kMsgSelection = WM_USER + 0x13; // 0x813
const UINT kMsgModified = WM_USER + 0x20;  // 0x820
const UINT kMsgDelayed = WM_USER + 0x2F;   // 0x82F

// Handlers return different values, 1 and 2 here and 3 in the derived class, so the result of
// SendMessage tells which one answered.
class CBaseMapWnd : public CWnd
{
    DECLARE_MESSAGE_MAP()

protected:
    LRESULT OnSelection(WPARAM wParam, LPARAM)
    {
        TheLog().Add("base selection " + std::to_string(wParam));
        return 1;
    }
    LRESULT OnModified(WPARAM, LPARAM)
    {
        TheLog().Add("base modified");
        return 2;
    }
    void OnCommandRange(UINT nID) { TheLog().Add("range " + std::to_string(nID)); }
    void OnThrowingCommand() { throw std::runtime_error("handler"); }
};

BEGIN_MESSAGE_MAP(CBaseMapWnd, CWnd)
    ON_MESSAGE(kMsgSelection, OnSelection)
    ON_MESSAGE(kMsgModified, OnModified)
    ON_COMMAND_RANGE(14464, 14469, OnCommandRange)
    ON_COMMAND(14470, OnThrowingCommand)
END_MESSAGE_MAP()

class CDerivedMapWnd : public CBaseMapWnd
{
    DECLARE_MESSAGE_MAP()

protected:
    LRESULT OnModifiedHere(WPARAM, LPARAM)
    {
        TheLog().Add("derived modified");
        return 3;
    }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kMsgDelayed)
        {
            TheLog().Add("DefWindowProc 0x82F");
        }
        // Passing the message on keeps the default handling, which gives the 0 expected for an
        // unhandled private message.
        return CBaseMapWnd::DefWindowProc(message, wParam, lParam);
    }
};

// Only kMsgModified is overridden; kMsgSelection has no entry here and is found in the map of the
// base class.
BEGIN_MESSAGE_MAP(CDerivedMapWnd, CBaseMapWnd)
    ON_MESSAGE(kMsgModified, OnModifiedHere)
END_MESSAGE_MAP()
} // namespace

TEST(CWndMessageMap, DerivedEntriesFirstThenTheBaseThenDefWindowProc)
{
    CDerivedMapWnd wnd;
    ASSERT_TRUE(CreateTopWindow(wnd));
    TheLog().Clear();
    EXPECT_EQ(3, wnd.SendMessage(kMsgModified));
    EXPECT_EQ(1, wnd.SendMessage(kMsgSelection, 5));
    EXPECT_EQ(0, wnd.SendMessage(kMsgDelayed));
    EXPECT_EQ((Log{"derived modified", "base selection 5", "DefWindowProc 0x82F"}), TheLog().Entries());
}

TEST(CWndMessageMap, CommandIdsAreTheirLowWord)
{
    CDerivedMapWnd wnd;
    ASSERT_TRUE(CreateTopWindow(wnd));
    TheLog().Clear();
    // 80000 is 65536 + 14464, so the low word falls on the first ID of the range and the high word
    // is 1.
    wnd.SendMessage(WM_COMMAND, 80000, 0);
    wnd.SendMessage(WM_COMMAND, 14469, 0);
    // One below the range, so no handler runs; together with 14464 and 14469 this shows that both
    // ends are included.
    wnd.SendMessage(WM_COMMAND, 14463, 0);
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(14466, 1), 0); // an accelerator
    EXPECT_EQ((Log{"range 14464", "range 14469", "range 14466"}), TheLog().Entries());
}

TEST(CWndMessageMap, ExceptionOfAHandlerStaysInTheWindowProcedure)
{
    CDerivedMapWnd wnd;
    ASSERT_TRUE(CreateTopWindow(wnd));
    // The exception must not leave the window procedure, since the caller is system code. It ends
    // there, the message returns 0 and the window lives on.
    EXPECT_EQ(0, wnd.SendMessage(WM_COMMAND, 14470, 0));
    EXPECT_TRUE(::IsWindow(wnd.m_hWnd));
}

TEST(CWndRelations, OwnerIsTheOneSetElseTheParent)
{
    CWnd parent;
    CWnd child;
    CWnd owner;
    ASSERT_TRUE(CreateTopWindow(parent));
    ASSERT_TRUE(CreateTopWindow(owner));
    ASSERT_TRUE(CreateChildWindow(child, parent, 7));
    EXPECT_EQ(&parent, child.GetOwner());
    child.SetOwner(&owner);
    EXPECT_EQ(&owner, child.GetOwner());
    // Null withdraws the owner set before, and the parent counts as owner again.
    child.SetOwner(nullptr);
    EXPECT_EQ(&parent, child.GetOwner());
    EXPECT_TRUE(parent.IsChild(&child));
    EXPECT_FALSE(owner.IsChild(&child));
    EXPECT_EQ(7, child.GetDlgCtrlID());
    EXPECT_EQ(&child, parent.GetDlgItem(7));
    EXPECT_EQ(&parent, child.GetTopLevelParent());
    // Without any popup of its own, a window is its own last active popup.
    EXPECT_EQ(&parent, parent.GetLastActivePopup());
}

namespace
{
class CSubclassedButton : public CButton
{
public:
    void PreSubclassWindow() override
    {
        ++m_nPreSubclass;
        // GetStyle needs m_hWnd, so a style seen here proves that the handle was bound before this
        // hook ran.
        m_dwStyleSeen = GetStyle();
    }
    void PostNcDestroy() override { ++m_nPostNcDestroy; }

    int m_nPreSubclass = 0;
    int m_nPostNcDestroy = 0;
    DWORD m_dwStyleSeen = 0;
};
} // namespace

TEST(CWndBinding, CreatedAndSubclassedButtonsAreBoundBeforeTheirMessages)
{
    CWnd parent;
    ASSERT_TRUE(CreateTopWindow(parent));

    CSubclassedButton created;
    RECT rect = {0, 0, 50, 20};
    ASSERT_TRUE(created.Create(L"a", BS_DEFPUSHBUTTON, rect, &parent, 3));
    EXPECT_EQ(1, created.m_nPreSubclass);
    EXPECT_NE(0u, created.m_dwStyleSeen & BS_DEFPUSHBUTTON);
    EXPECT_EQ(&created, CWnd::FromHandlePermanent(created.m_hWnd));
    created.SetCheck(BST_CHECKED); // the system class still handles its messages
    created.SetWindowText(L"text");
    EXPECT_EQ(CString(L"text"), created.GetWindowText());

    HWND hRaw = ::CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 50, 20, parent.m_hWnd,
                                  nullptr, nullptr, nullptr);
    CSubclassedButton subclassed;
    ASSERT_TRUE(subclassed.SubclassWindow(hRaw));
    EXPECT_EQ(1, subclassed.m_nPreSubclass);
    subclassed.SetCheck(BST_CHECKED);
    EXPECT_EQ(BST_CHECKED, subclassed.GetCheck());
    // Gives the handle back with the window still alive. The check mark belongs to the system
    // class and so survives, as the direct BM_GETCHECK shows.
    EXPECT_EQ(hRaw, subclassed.UnsubclassWindow());
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hRaw));
    EXPECT_EQ(BST_CHECKED, static_cast<int>(::SendMessageW(hRaw, BM_GETCHECK, 0, 0)));

    CWnd attached;
    ASSERT_TRUE(attached.Attach(hRaw));
    EXPECT_EQ(&attached, CWnd::FromHandle(hRaw));
    // Detach only ends the binding; the window is not destroyed and can be wrapped again.
    EXPECT_EQ(hRaw, attached.Detach());
    // With nothing bound, FromHandle supplies a temporary object that the permanent lookup does
    // not report. DeleteTempMap ends its life, so pTemp must not be used after that call.
    CWnd* pTemp = CWnd::FromHandle(hRaw);
    EXPECT_EQ(hRaw, pTemp->m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hRaw));
    ::DestroyWindow(hRaw);
    CWnd::DeleteTempMap();

    created.DestroyWindow();
    EXPECT_EQ(1, created.m_nPostNcDestroy);
    // Destroying the window also clears the handle in the object, which itself stays valid on the
    // stack.
    EXPECT_EQ(nullptr, created.m_hWnd);
}

TEST(CWndBinding, RegisteredClassesAreSharedPerCombination)
{
    HCURSOR hArrow = ::LoadCursorW(nullptr, IDC_ARROW);
    // Returns the name of a window class. Equal arguments give the very same pointer, while the
    // added CS_HREDRAW gives a name with different text.
    LPCWSTR pszFirst = AfxRegisterWndClass(CS_DBLCLKS, hArrow);
    LPCWSTR pszAgain = AfxRegisterWndClass(CS_DBLCLKS, hArrow);
    LPCWSTR pszOther = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW, hArrow);
    ASSERT_NE(nullptr, pszFirst);
    EXPECT_EQ(pszFirst, pszAgain);
    EXPECT_NE(CString(pszFirst), CString(pszOther));

    CDerivedMapWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, pszFirst, L"", WS_POPUP, 0, 0, 10, 10, nullptr));
    TheLog().Clear();
    // A window of such a generated class still sends its messages through the map of its object.
    wnd.SendMessage(kMsgSelection, 9);
    EXPECT_EQ((Log{"base selection 9"}), TheLog().Entries());
}

TEST(CWndMembers, StylesGeometryTimersAndTheSystemMenu)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, TestWindowClass(), L"t", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr));
    // The result tells whether the style changed: the first call removes the bit, the second finds
    // it already gone.
    EXPECT_TRUE(wnd.ModifyStyle(WS_MAXIMIZEBOX, 0));
    EXPECT_EQ(0u, wnd.GetStyle() & WS_MAXIMIZEBOX);
    EXPECT_FALSE(wnd.ModifyStyle(WS_MAXIMIZEBOX, 0));
    wnd.MoveWindow(10, 20, 120, 80);
    RECT rect = {};
    wnd.GetWindowRect(&rect);
    EXPECT_EQ(10, rect.left);
    EXPECT_EQ(120, rect.right - rect.left);
    POINT point = {0, 0};
    // The two conversions cancel out, so the point returns to 0 wherever the client area lies.
    wnd.ClientToScreen(&point);
    wnd.ScreenToClient(&point);
    EXPECT_EQ(0, point.x);
    EXPECT_EQ(5u, wnd.SetTimer(5, 1000));
    EXPECT_TRUE(wnd.KillTimer(5));

    // FALSE asks for the window's own copy of the system menu, so graying SC_CLOSE does not affect
    // other windows.
    CMenu* pMenu = wnd.GetSystemMenu(FALSE);
    ASSERT_NE(nullptr, pMenu);
    EXPECT_GT(pMenu->GetMenuItemCount(), 0);
    pMenu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_NE(0u, pMenu->GetMenuState(SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    // Frees the temporary wrapper behind pMenu, so this comes after its last use.
    CMenu::DeleteTempMap();
}
