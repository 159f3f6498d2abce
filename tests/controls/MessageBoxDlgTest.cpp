/*
 * Tests the message box in three ways: built and laid out without being shown, run modally while a
 * timer reads it and presses a key, and, in a child process, before a skin has loaded. Both
 * skinned ways end in ReadBox, which copies what the window shows into a BoxSeen, so a test can
 * compare values after the box is gone. For a modal run the driver must exist before the box
 * opens, because the call that opens it returns when the box has closed. The later tests check a
 * huge text, leftover windows and GDI objects, and the call without a language.
 */
#include "Shared/controls/MessageBoxDlg.h"
#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/MessageBoxStyle.h"
#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SScrollBar.h"
#include "Shared/controls/ScrollingText.h"
#include "Shared/controls/StaticText.h"
#include "Shared/themes/ScreenMetrics.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/core/TestLogHost.h"
#include "tests/framework/ChildTest.h"
#include "tests/framework/FreeGdiSlots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Has no line break in it, so a text control taller than a short one can be put down to wrapping.
const wchar_t kLongText[] =
    L"This text is long enough to be wrapped onto several lines, because a message box never grows wider "
    L"than its wrap width and grows in height instead, keeping its buttons together at the right below.";

// What a running box showed, read from its window and children.
struct BoxSeen
{
    std::vector<std::wstring> captions; // buttons, left to right
    // 0 when the box reports no default button.
    int nDefaultId = 0;
    // 0 when no window of this thread has the focus.
    int nFocusId = 0;
    int nTitleIcon = -1;
    int nIconKind = -1;
    std::wstring title;
    // Client coordinates of the box, like the buttons; all zero if no static text child was found.
    RECT text = {};
    RECT box = {};
    std::vector<RECT> buttons; // client coordinates of the box
};

// The callback captures nothing, so that it converts to the plain function pointer Windows wants;
// the vector travels through lParam instead. Hidden windows are listed too, so callers that look
// for an open box test visibility themselves.
std::vector<HWND> ThreadWindows()
{
    std::vector<HWND> windows;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// EnumChildWindows also descends into children of children, so controls nested in the box's own
// controls are in the list. ReadBox therefore picks by class and the leak count covers nested
// windows.
std::vector<HWND> ChildWindows(HWND hWnd)
{
    std::vector<HWND> children;
    ::EnumChildWindows(
        hWnd,
        [](HWND hChild, LPARAM lParam) -> BOOL
        {
            reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hChild);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// Top-level and child windows of this thread.
int CountThreadWindowsAndChildren()
{
    int n = 0;
    for (HWND hWnd : ThreadWindows())
    {
        // A window with three descendants adds 4: itself and the three.
        n += 1 + static_cast<int>(ChildWindows(hWnd).size());
    }
    return n;
}

// FromHandlePermanent returns null for a window without a wrapper object of its own, such as a
// system dialog, so those are passed over. ReadBox casts the result to CMessageBoxDlg, so no other
// visible CBaseWnd may be open on this thread meanwhile.
CBaseWnd* FindOpenBox()
{
    for (HWND hWnd : ThreadWindows())
    {
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CBaseWnd)) && ::IsWindowVisible(hWnd))
        {
            return static_cast<CBaseWnd*>(pWnd);
        }
    }
    return nullptr;
}

// L"#32770" is the class name Windows gives its dialogs, the system message box among them.
HWND FindSystemBox()
{
    for (HWND hWnd : ThreadWindows())
    {
        wchar_t name[32] = {};
        ::GetClassNameW(hWnd, name, 32);
        if (std::wstring(name) == L"#32770" && ::IsWindowVisible(hWnd))
        {
            return hWnd;
        }
    }
    return nullptr;
}

// The window must be a CMessageBoxDlg, because the cast for the icon kind is not checked.
// Everything is copied by value, so the result stays valid after the box is destroyed.
BoxSeen ReadBox(CBaseWnd* pBox)
{
    BoxSeen seen;
    seen.title = pBox->GetWindowText().GetString();
    seen.nTitleIcon = pBox->GetTitleIcon();
    seen.nIconKind = static_cast<CMessageBoxDlg*>(pBox)->GetIconKind();
    pBox->GetClientRect(&seen.box);
    CWnd* pDefault = pBox->GetDefaultButton();
    seen.nDefaultId = pDefault != nullptr ? pDefault->GetDlgCtrlID() : 0;
    const HWND hFocus = ::GetFocus();
    seen.nFocusId = hFocus != nullptr ? ::GetDlgCtrlID(hFocus) : 0;
    std::vector<std::pair<RECT, std::wstring>> buttons;
    for (HWND hChild : ChildWindows(pBox->m_hWnd))
    {
        CWnd* pChild = CWnd::FromHandlePermanent(hChild);
        // GetWindowRect gives screen coordinates; mapping the rectangle as two points turns it
        // into client coordinates of the box, comparable with the client rectangle read above.
        RECT rect = {};
        ::GetWindowRect(hChild, &rect);
        ::MapWindowPoints(nullptr, pBox->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        if (pChild != nullptr && pChild->IsKindOf(RUNTIME_CLASS(CSButton)))
        {
            buttons.push_back({rect, pChild->GetWindowText().GetString()});
        }
        else if (pChild != nullptr && pChild->IsKindOf(RUNTIME_CLASS(CStaticText)))
        {
            seen.text = rect;
        }
    }
    // Windows enumerates children in Z order, which need not be their order on screen. Sorting by
    // the left edge makes the captions comparable with lists such as Retry, Abort, Ignore.
    std::sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) { return a.first.left < b.first.left; });
    for (const auto& button : buttons)
    {
        seen.buttons.push_back(button.first);
        seen.captions.push_back(button.second);
    }
    return seen;
}

// Runs a box and, once its loop idles, reads it and presses the key.
class CBoxDriver
{
public:
    explicit CBoxDriver(UINT nKey) : m_nKey(nKey)
    {
        // A timer callback gets no pointer of the caller's, so the driver is reached through this
        // static. Just one driver can be at work at a time.
        s_pDriver = this;
        // A timer without a window is dispatched by whatever message loop this thread runs, here
        // the one of the modal box. The returned id is needed to stop it, as the id passed in is
        // ignored.
        m_nTimer = ::SetTimer(nullptr, 0, 50, &OnTimer);
    }
    ~CBoxDriver()
    {
        ::KillTimer(nullptr, m_nTimer);
        // KillTimer does not take back a WM_TIMER already in the queue; with the pointer cleared,
        // OnTimer ignores such a late tick.
        s_pDriver = nullptr;
    }
    const BoxSeen& Seen() const { return m_seen; }
    bool SawBox() const { return m_bSeen; }
    // Captions of the system box's buttons, in enumeration order and without their mnemonic marks;
    // stays empty for a skinned box.
    std::vector<std::wstring> m_systemButtons;

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_pDriver != nullptr)
        {
            s_pDriver->Step();
        }
    }
    void Step()
    {
        // The first box found is the one handled, so the key is pressed once even though the timer
        // goes on ticking.
        if (m_bSeen)
        {
            return;
        }
        // A tick that comes before the box is visible finds neither kind and leaves m_bSeen false,
        // so the next tick looks again.
        if (CBaseWnd* pBox = FindOpenBox())
        {
            m_bSeen = true;
            // Reading must come before the key, because the key ends the box and destroys what is
            // read.
            m_seen = ReadBox(pBox);
            PressKey(m_nKey);
        }
        else if (HWND hSystem = FindSystemBox())
        {
            // The system box is ended by a posted command rather than by a key: IDCANCEL if the
            // driver was given VK_ESCAPE, IDRETRY for any other key. Its buttons are read first,
            // while they still exist.
            m_bSeen = true;
            for (HWND hChild : ChildWindows(hSystem))
            {
                wchar_t name[32] = {};
                ::GetClassNameW(hChild, name, 32);
                if (std::wstring(name) == L"Button")
                {
                    CString text;
                    wchar_t buffer[64] = {};
                    ::GetWindowTextW(hChild, buffer, 64);
                    text = buffer;
                    text.Remove(L'&');
                    m_systemButtons.push_back(text.GetString());
                }
            }
            ::PostMessageW(hSystem, WM_COMMAND, m_nKey == VK_ESCAPE ? IDCANCEL : IDRETRY, 0);
        }
    }
    // SendInput feeds the system's input stream, so the stroke goes to the window that has the
    // keyboard focus and passes through the box's own message loop like a typed key.
    static void PressKey(UINT nKey)
    {
        INPUT inputs[2] = {};
        inputs[0].type = INPUT_KEYBOARD;
        inputs[0].ki.wVk = static_cast<WORD>(nKey);
        // The second event is the same key with the key-up flag, so the key does not stay down
        // after the test.
        inputs[1] = inputs[0];
        inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
        ::SendInput(2, inputs, sizeof(INPUT));
    }

    static CBoxDriver* s_pDriver;
    UINT m_nKey;
    UINT_PTR m_nTimer = 0;
    bool m_bSeen = false;
    BoxSeen m_seen;
};

CBoxDriver* CBoxDriver::s_pDriver = nullptr;

const wchar_t kButtonTexts[] = L"CANCEL_BUTTON=Cancel\r\nABORT_BUTTON=Abort\r\nRETRY_BUTTON=Retry\r\n"
                               L"IGNORE_BUTTON=Ignore\r\nYES=Yes\r\nNO=No\r\n";

class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.IsSkinLoaded());
        // An empty wait keeps a click by Enter from pausing on the pressed look. The hook is
        // static and outlives the test, hence the reset in TearDown.
        CSButton::SetPressedWait([](CSButton*) {});
    }
    void TearDown() override { CSButton::SetPressedWait(nullptr); }

    // Runs the box modally; the driver reads it and presses the key.
    int Run(UINT nType, UINT nKey, BoxSeen* pSeen = nullptr, const CString& strCaption = L"Caption")
    {
        // Must come before AppMessageBox, which blocks until the box closes; the box's loop then
        // dispatches the driver's timer.
        CBoxDriver driver(nKey);
        const int nResult = AppMessageBox(L"Message", nType, strCaption);
        EXPECT_TRUE(driver.SawBox());
        if (pSeen != nullptr)
        {
            *pSeen = driver.Seen();
        }
        return nResult;
    }

    // The box built and laid out, not shown (showing costs seconds here).
    BoxSeen Build(UINT nType, const CString& strText = L"Message")
    {
        // The box is destroyed on return, after ReadBox has copied its values.
        CMessageBoxDlg box(strText, L"Caption", nType, nullptr, m_host.Language());
        box.RecalcLayout(true);
        return ReadBox(&box);
    }

    CControlTestHost m_host{kButtonTexts};
    CSoundRecorder m_sounds;
};

struct BoxCase
{
    UINT type;
    std::vector<std::wstring> captions;
    int defaultId;
    int icon;
};

TEST_F(MessageBoxTest, TypesChooseButtonsDefaultIconAndSound)
{
    // The low four bits choose the buttons and the next ones the icon: 0x24 is MB_YESNO (4) with
    // MB_ICONQUESTION (0x20). 0x71 holds both the warning bits 0x30 and the information bit 0x40.
    // Without icon bits the error icon is expected, and MB_DEFBUTTON3 with two buttons falls back
    // to the first.
    const BoxCase cases[] = {
        {0x00, {L"OK"}, IDOK, kMessageIconError},
        {0x01, {L"OK", L"Cancel"}, IDOK, kMessageIconError},
        {0x02, {L"Retry", L"Abort", L"Ignore"}, IDRETRY, kMessageIconError},
        {0x03, {L"Yes", L"No", L"Cancel"}, IDYES, kMessageIconError},
        {0x04, {L"Yes", L"No"}, IDYES, kMessageIconError},
        {0x05, {L"Retry", L"Cancel"}, IDRETRY, kMessageIconError},
        {0x0E, {L"Retry", L"Ignore"}, IDRETRY, kMessageIconError},
        {0x1E, {L"Retry", L"Ignore"}, IDRETRY, kMessageIconError},
        {0x24, {L"Yes", L"No"}, IDYES, kMessageIconQuestion},
        {0x30, {L"OK"}, IDOK, kMessageIconWarning},
        {0x40, {L"OK"}, IDOK, kMessageIconInformation},
        {0x71, {L"OK", L"Cancel"}, IDOK, kMessageIconInformation}, // information wins
        {0x10, {L"OK"}, IDOK, kMessageIconError},
        // The default button bits: the second or third button, if there is one.
        {MB_YESNO | MB_DEFBUTTON2, {L"Yes", L"No"}, IDNO, kMessageIconError},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {L"Yes", L"No", L"Cancel"}, IDCANCEL, kMessageIconError},
        {MB_YESNO | MB_DEFBUTTON3, {L"Yes", L"No"}, IDYES, kMessageIconError},
    };
    for (const BoxCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type);
        // Drops the sounds of the case before. The two sound checks below then mean that the
        // icon's sound played once and nothing else did.
        m_sounds.Clear();
        const BoxSeen seen = Build(c.type);
        EXPECT_EQ(c.captions, seen.captions);
        EXPECT_EQ(c.defaultId, seen.nDefaultId);
        EXPECT_EQ(c.icon, seen.nTitleIcon);
        EXPECT_EQ(c.icon, seen.nIconKind);
        EXPECT_EQ(1, m_sounds.Count(GetMessageBoxSound(c.icon)));
        EXPECT_EQ(1u, m_sounds.Played().size());
    }
}

// Enter presses the default button (the first, which has the focus); Esc
// ends every box with IDCANCEL, with or without a Cancel button.
TEST_F(MessageBoxTest, EnterAndEscEndTheRunningBox)
{
    struct KeyCase
    {
        UINT type;
        UINT key;
        int result;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, VK_RETURN, IDYES},
        {MB_YESNO | MB_ICONQUESTION, VK_ESCAPE, IDCANCEL},
        {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, VK_RETURN, IDNO},
        {MB_ABORTRETRYIGNORE, VK_RETURN, IDRETRY},
        {MB_OK, VK_ESCAPE, IDCANCEL},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type << " key " << c.key);
        BoxSeen seen;
        EXPECT_EQ(c.result, Run(c.type, c.key, &seen));
        // Holds for MB_DEFBUTTON2 as well, where both are IDNO: the focus starts on the default
        // button, not simply on the first.
        EXPECT_EQ(seen.nDefaultId, seen.nFocusId);
        EXPECT_EQ(L"Caption", seen.title);
    }
    BoxSeen seen;
    Run(MB_OK, VK_ESCAPE, &seen, L"");
    EXPECT_EQ(std::wstring(GetAppConnector()->GetAppTitle().GetString()), seen.title); // an empty caption
}

TEST_F(MessageBoxTest, LongTextWrapsAtTheWrapWidthAndTheBoxGrows)
{
    const BoxSeen shortBox = Build(MB_OKCANCEL, L"Short");
    const BoxSeen longBox = Build(MB_OKCANCEL, kLongText);
    const int nTextWidth = longBox.text.right - longBox.text.left;
    EXPECT_LE(nTextWidth, ScaleX(350));
    // The lower bound shows that the text really uses the wrap width; with ScaleX(350) at 350 the
    // width must lie from 176 to 350.
    EXPECT_GT(nTextWidth, ScaleX(350) / 2);
    EXPECT_GT(longBox.text.bottom - longBox.text.top, 2 * (shortBox.text.bottom - shortBox.text.top));
    EXPECT_GT(longBox.box.bottom - longBox.box.top, shortBox.box.bottom - shortBox.box.top);
    // The buttons stand together at the right, below the text.
    ASSERT_EQ(2u, longBox.buttons.size());
    EXPECT_GE(longBox.buttons[0].top, longBox.text.bottom);
    EXPECT_LT(longBox.buttons[0].right, longBox.buttons[1].left);
    // The last button must end in the right 30 percent of the box: in one 400 wide, beyond 400 -
    // 120 = 280.
    EXPECT_GT(longBox.buttons[1].right, longBox.box.right - 3 * longBox.box.right / 10);
}

// 100,000 characters would make a box of some 20,000 pixels: it is held to
// the work area and its text scrolls; a short text keeps the plain look.
TEST_F(MessageBoxTest, AHugeTextFitsTheWorkAreaAndScrolls)
{
    CString strHuge;
    // Every fifth piece ends in a line break (i = 4, 9, 14), the others in a space, so the text
    // has hard breaks as well as wrapped lines. Left then cuts it to exactly 100,000 characters.
    for (int i = 0; strHuge.GetLength() < 100000; ++i)
    {
        strHuge.AppendFormat(L"Line %d of a very long report that nobody reads to its end.%s", i,
                             i % 5 == 4 ? L"\r\n" : L" ");
    }
    strHuge = strHuge.Left(100000);
    CMessageBoxDlg box(strHuge, L"Caption", MB_OKCANCEL, nullptr, m_host.Language());
    box.RecalcLayout(true);
    const BoxSeen seen = ReadBox(&box);
    RECT window = {};
    box.GetWindowRect(&window);
    const RECT work = GetMonitorRectFromWindow(box.m_hWnd, false, true);
    EXPECT_LE(window.bottom - window.top, work.bottom - work.top);
    EXPECT_GE(window.top, work.top);
    EXPECT_LE(window.bottom, work.bottom);
    // It uses the height it has rather than a few lines.
    EXPECT_GT(window.bottom - window.top, (work.bottom - work.top) * 3 / 4);

    CScrollingText* pText = box.GetTextControl();
    ASSERT_TRUE(pText->IsScrollable());
    const int nShown = seen.text.bottom - seen.text.top;
    EXPECT_GT(pText->GetContentHeight(), 10 * nShown);
    ASSERT_EQ(2u, seen.buttons.size());
    EXPECT_GE(seen.buttons[0].top, seen.text.bottom);
    EXPECT_LE(seen.buttons[0].bottom, seen.box.bottom);
    // The bar sits inside the text's right edge.
    RECT bar = {};
    pText->GetScrollBar()->GetWindowRect(&bar);
    ::MapWindowPoints(nullptr, box.m_hWnd, reinterpret_cast<POINT*>(&bar), 2);
    // The bar was mapped to the same client coordinates as seen.text, so the edges can be compared
    // directly.
    EXPECT_EQ(seen.text.right, bar.right);
    EXPECT_EQ(seen.text.top, bar.top);

    // The wheel over the box (its focus is on a button) scrolls the text,
    // down to the last line and no further.
    CSScrollBar* pBar = pText->GetScrollBar();
    // Without smooth scrolling the position can be read right after each wheel step.
    pBar->EnableSmoothScrolling(false);
    EXPECT_EQ(0, pBar->GetPos());
    // The wheel distance is the high word of wParam; a negative one scrolls down. The cast to WORD
    // keeps its bits within that half.
    box.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_GT(pBar->GetPos(), 0);
    // The largest position is the content height less the shown height: 20000 and 800 would give
    // 19200. The limit on i ends the loop should the bar stop moving short of it.
    for (int i = 0; i < 10000 && pBar->GetPos() < pText->GetContentHeight() - nShown; ++i)
    {
        pText->ScrollByWheel(-10 * WHEEL_DELTA);
    }
    // Equality also rules out overshooting, since the last step of ten notches may ask for more
    // than is left.
    EXPECT_EQ(pText->GetContentHeight() - nShown, pBar->GetPos());

    CMessageBoxDlg small(L"Short", L"Caption", MB_OKCANCEL, nullptr, m_host.Language());
    small.RecalcLayout(true);
    const BoxSeen smallSeen = ReadBox(&small);
    EXPECT_FALSE(small.GetTextControl()->IsScrollable());
    // A text that fits is given no maximum height, and the control is exactly as tall as its
    // content.
    EXPECT_EQ(0, small.GetTextControl()->GetMaxHeight());
    EXPECT_EQ(small.GetTextControl()->GetContentHeight(), smallSeen.text.bottom - smallSeen.text.top);
}

TEST_F(MessageBoxTest, OpeningAndClosingLeavesNoWindowsOrGdiObjects)
{
    // What is created once, on first use, must exist before the counts are taken, or it would look
    // like a leak.
    Run(MB_YESNO | MB_ICONQUESTION, VK_ESCAPE); // warm-up
    const int nWindows = CountThreadWindowsAndChildren();
    const int nSlots = CountFreeGdiSlots();
    for (int i = 0; i < 50; ++i)
    {
        const UINT nType = i % 2 == 0 ? MB_YESNO | MB_ICONQUESTION : MB_ABORTRETRYIGNORE;
        // Shows the box at i = 0, 10, 20, 30 and 40, ended by Enter at 0, 20 and 40 and by Esc at
        // 10 and 30. The other 45 rounds build it unshown, which is much quicker.
        if (i % 10 == 0)
        {
            Run(nType, i % 20 == 0 ? VK_RETURN : VK_ESCAPE); // shown and run
        }
        else
        {
            Build(nType, i % 4 == 0 ? CString(kLongText) : CString(L"Message"));
        }
    }
    EXPECT_EQ(nWindows, CountThreadWindowsAndChildren());
    // Allows ten slots of unrelated change; one object lost per box would cost 50 and fail.
    EXPECT_GE(CountFreeGdiSlots(), nSlots - 10);
}

// In a child process: a loaded language but a skin that never loaded.
TEST(MessageBoxSystemTest, DISABLED_SystemBoxChild)
{
    // The name keeps this test out of a normal run, and the variable tells that the parent test
    // started it. Run by hand without the variable, it skips.
    if (GetChildTestVariable(L"QM_MSGBOX_CHILD").IsEmpty())
    {
        GTEST_SKIP();
    }
    TestLogHost host;
    WriteLanguageModule(host.Folder().File(L"English.lng"), L"English (Default)", L"OK_BUTTON=OK\r\n");
    CLanguage language(host.Folder().Path() + L"\\");
    ASSERT_TRUE(language.Load(L"English (Default)"));
    CSkin skin;
    CBoxDriver driver(VK_RETURN);
    // 0x1E gives Retry and Ignore in the skinned box, but the system box offers Retry and Cancel.
    // IDRETRY comes from the driver's posted command.
    EXPECT_EQ(IDRETRY, AppMessageBox(L"Write failed", 0x1E, L"Caption"));
    EXPECT_EQ((std::vector<std::wstring>{L"Retry", L"Cancel"}), driver.m_systemButtons);
}

TEST(MessageBoxSystemTest, BeforeTheSkinLoadsTheSystemBoxShows)
{
    EXPECT_EQ(0, RunChildTest(L"MessageBoxSystemTest.DISABLED_SystemBoxChild", L"QM_MSGBOX_CHILD", L"1"));
}

TEST(MessageBoxSystemTest, WithoutALanguageNothingShows)
{
    // No driver is running, so a box that did open would block here; the call must return IDCANCEL
    // by itself.
    EXPECT_EQ(IDCANCEL, ShowSkinnedMessageBox(L"Text", L"Caption", MB_OK, nullptr, nullptr));
}
} // namespace
