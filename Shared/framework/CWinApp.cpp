/*
 * Keeps the process's single application pointer and drives start-up and shutdown around it. The
 * CWinApp constructor stores the object in g_pApp, so it has to exist before AfxWinMain runs;
 * AfxWinMain then fills in the instance, command line and show command and calls InitInstance and
 * Run. Normal and failed runs both end in RunExitInstance, which also undoes AfxOleInit. The free
 * Afx functions read g_pApp and fall back to the program module when it has nothing to offer.
 */
#include "CWinApp.h"

#include "CWnd.h"

#include <ole2.h>

#include <cwchar>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace
{
CWinApp* g_pApp = nullptr;
bool g_bOleInitialized = false;
wchar_t g_emptyCmdLine[1] = {0};
HINSTANCE g_hResource = nullptr;
} // namespace

CWinApp::CWinApp(LPCWSTR pszAppName)
    : m_hInstance(nullptr), m_lpCmdLine(g_emptyCmdLine), m_nCmdShow(SW_SHOWNORMAL), m_pszAppName(pszAppName)
{
    g_pApp = this;
    // This object does not pass through CreateThread, so the id is recorded here; AfxGetThread
    // compares it to recognise the application's thread.
    m_nThreadID = ::GetCurrentThreadId();
    m_bAutoDelete = FALSE;
}

CWinApp::~CWinApp()
{
    // A later application object may have taken the pointer over; then it must stay.
    if (g_pApp == this)
    {
        g_pApp = nullptr;
    }
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

// Without a main window there is nothing to run: the application ends at once.
int CWinApp::Run()
{
    if (m_pMainWnd != nullptr)
    {
        RunMessageLoop();
    }
    return RunExitInstance();
}

int CWinApp::ExitInstance()
{
    if (g_bOleInitialized)
    {
        ::OleUninitialize();
        g_bOleInitialized = false;
    }
    return CWinThread::ExitInstance();
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    return g_pApp != nullptr ? g_pApp->m_pMainWnd : nullptr;
}

LPCWSTR AfxGetAppName()
{
    if (g_pApp != nullptr && g_pApp->m_pszAppName != nullptr)
    {
        return g_pApp->m_pszAppName;
    }
    static wchar_t s_name[MAX_PATH] = {0};
    // Worked out once and kept: C:\Tools\demo.exe is cut to demo.exe, then to demo.
    if (s_name[0] == 0)
    {
        wchar_t path[MAX_PATH] = {0};
        ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        const wchar_t* pName = wcsrchr(path, L'\\');
        wcsncpy(s_name, pName != nullptr ? pName + 1 : path, MAX_PATH - 1);
        wchar_t* pDot = wcsrchr(s_name, L'.');
        if (pDot != nullptr)
        {
            *pDot = 0;
        }
    }
    return s_name;
}

HINSTANCE AfxGetInstanceHandle()
{
    if (g_pApp != nullptr && g_pApp->m_hInstance != nullptr)
    {
        return g_pApp->m_hInstance;
    }
    return ::GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle()
{
    return g_hResource != nullptr ? g_hResource : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    g_hResource = hInstResource;
}

BOOL AfxOleInit()
{
    if (g_bOleInitialized)
    {
        return TRUE;
    }
    HRESULT hr = ::OleInitialize(nullptr);
    // S_FALSE (already initialised on this thread) counts as success and still needs its matching
    // OleUninitialize.
    if (FAILED(hr))
    {
        return FALSE;
    }
    g_bOleInitialized = true;
    return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
    {
        return -1;
    }
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine != nullptr ? lpCmdLine : g_emptyCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    try
    {
        if (!pApp->InitInstance())
        {
            return pApp->RunExitInstance();
        }
        return pApp->Run();
    }
    catch (...)
    {
    }
    // Start-up or the message loop ended by an exception: shut down all the same.
    try
    {
        // If ExitInstance itself threw, RunExitInstance sees its flag set and does not enter it
        // again.
        pApp->RunExitInstance();
    }
    catch (...)
    {
    }
    return -1;
}
