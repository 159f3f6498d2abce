#include "CWinApp.h"

#include "CWnd.h"

#include <ole2.h>

IMPLEMENT_DYNAMIC(CWinApp, CObject)

namespace
{
CWinApp* g_pApp = nullptr;
bool g_bOleInitialized = false;
wchar_t g_emptyCmdLine[1] = {0};
} // namespace

CWinApp::CWinApp(LPCWSTR pszAppName)
    : m_hInstance(nullptr), m_lpCmdLine(g_emptyCmdLine), m_nCmdShow(SW_SHOWNORMAL), m_pszAppName(pszAppName),
      m_pMainWnd(nullptr), m_msgCur(), m_bExitEntered(false)
{
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
    {
        g_pApp = nullptr;
    }
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

// Walks from the addressed window up to the main window, offering the message.
BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    HWND hStop = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
    for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetParent(hWnd))
    {
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg))
        {
            return TRUE;
        }
        if (hWnd == hStop)
        {
            return FALSE;
        }
    }
    if (m_pMainWnd != nullptr && hStop != nullptr && pMsg->hwnd != hStop && !::IsChild(hStop, pMsg->hwnd))
    {
        return m_pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinApp::PumpMessage()
{
    if (!::GetMessageW(&m_msgCur, nullptr, 0, 0))
    {
        return FALSE;
    }
    if (!PreTranslateMessage(&m_msgCur))
    {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

// Without a main window there is nothing to run: the application ends at once.
int CWinApp::Run()
{
    if (m_pMainWnd != nullptr)
    {
        while (PumpMessage())
        {
        }
    }
    return RunExitInstance();
}

int CWinApp::RunExitInstance()
{
    if (m_bExitEntered)
    {
        return -1;
    }
    m_bExitEntered = true;
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    if (g_bOleInitialized)
    {
        ::OleUninitialize();
        g_bOleInitialized = false;
    }
    return static_cast<int>(m_msgCur.wParam);
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    return g_pApp != nullptr ? g_pApp->m_pMainWnd : nullptr;
}

BOOL AfxOleInit()
{
    if (g_bOleInitialized)
    {
        return TRUE;
    }
    HRESULT hr = ::OleInitialize(nullptr);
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
        pApp->RunExitInstance();
    }
    catch (...)
    {
    }
    return -1;
}
