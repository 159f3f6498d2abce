/*
 * Runs AfxWinMain with a scripted application and checks the exit code and the number of
 * ExitInstance calls. No application object is passed in: constructing one makes it current, so it
 * must exist before AfxWinMain is called. The second test follows the global name, thread and
 * handle functions while an application lives and after it is gone.
 */
#include "Shared/framework/CWinApp.h"
#include "Shared/framework/CWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace
{
const UINT kThrowMessage = WM_APP + 7;

enum class Step
{
    None,
    Init,
    Loop,
    Exit
};

// An application whose start-up, message loop or shut-down throws on request.
// The loop throws from the message filter, which the loop calls directly.
class ScriptedApp : public CWinApp
{
public:
    ScriptedApp(Step throwIn, BOOL bStarts) : m_throwIn(throwIn), m_bStarts(bStarts) {}

    BOOL InitInstance() override
    {
        if (m_throwIn == Step::Init)
        {
            throw std::runtime_error("start-up");
        }
        if (!m_bStarts)
        {
            return FALSE;
        }
        CWnd::RegisterClass(L"QmScriptedAppWindow");
        m_window = std::make_unique<CWnd>();
        m_window->CreateEx(0, L"QmScriptedAppWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr);
        m_pMainWnd = m_window.get();
        if (m_throwIn == Step::Loop)
        {
            // Posting defers the message until the loop runs, so the filter throws there and not
            // inside InitInstance. The quit message in the other branch waits in the queue in the
            // same way.
            m_window->PostMessage(kThrowMessage);
        }
        else
        {
            ::PostQuitMessage(7);
        }
        return TRUE;
    }

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == kThrowMessage)
        {
            throw std::runtime_error("message loop");
        }
        return CWinApp::PreTranslateMessage(pMsg);
    }

    int ExitInstance() override
    {
        // Counted before the possible throw, so a failing shut-down is still seen as one call.
        ++m_nExitCalls;
        // Cleared before the window goes, so the application does not keep a pointer to a
        // destroyed object.
        m_pMainWnd = nullptr;
        m_window.reset();
        if (m_throwIn == Step::Exit)
        {
            throw std::runtime_error("shut-down");
        }
        // The added 100 shows that this return value becomes the program's result: quit code 7
        // gives 107, and a failed start gives 0 + 100.
        return CWinApp::ExitInstance() + 100;
    }

    int m_nExitCalls = 0;

private:
    Step m_throwIn;
    BOOL m_bStarts;
    std::unique_ptr<CWnd> m_window;
};
} // namespace

// Every way out of the application runs ExitInstance exactly once.
TEST(CWinAppLifecycle, ShutDownRunsOnceOnEveryPath)
{
    // An exception in any of the three stages turns the result into -1, replacing whatever
    // ExitInstance returned.
    struct Case
    {
        const char* name;
        Step throwIn;
        BOOL bStarts;
        int nResult;
    } cases[] = {
        {"failed start", Step::None, FALSE, 100},
        {"loop ended by WM_QUIT", Step::None, TRUE, 107},
        {"start-up throws", Step::Init, TRUE, -1},
        {"message loop throws", Step::Loop, TRUE, -1},
        {"shut-down throws", Step::Exit, TRUE, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedApp app(c.throwIn, c.bStarts);
        EXPECT_EQ(c.nResult, AfxWinMain(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_HIDE));
        EXPECT_EQ(1, app.m_nExitCalls);
    }
}

TEST(CWinAppGlobals, NameInstanceAndResourceHandle)
{
    HINSTANCE hModule = ::GetModuleHandleW(nullptr);
    {
        // The inner block ends the application's life, after which the name falls back to that of
        // the program.
        CWinApp app(L"Organizer");
        EXPECT_STREQ(L"Organizer", AfxGetAppName());
        EXPECT_EQ(&app, AfxGetThread());
    }
    EXPECT_STREQ(L"test_framework", AfxGetAppName()); // no application: the program's name
    EXPECT_EQ(hModule, AfxGetInstanceHandle());
    EXPECT_EQ(hModule, AfxGetResourceHandle());
    HINSTANCE hOther = ::GetModuleHandleW(L"kernel32.dll");
    AfxSetResourceHandle(hOther);
    EXPECT_EQ(hOther, AfxGetResourceHandle());
    // Null removes the override, and the resource handle is the program's module again.
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(hModule, AfxGetResourceHandle());
}
