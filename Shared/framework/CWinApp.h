#pragma once

#include "CString.h"
#include "CWinThread.h"

#include <windows.h>

class CWnd;

// The one application object of the process. Its constructor publishes it
// (AfxGetApp); AfxWinMain runs InitInstance, then the message loop (Run) and
// ExitInstance, or ExitInstance straight away when InitInstance fails. A
// successful start without a main window ends without a message loop. An
// exception that leaves InitInstance or the message loop still ends the
// application through ExitInstance (once: not when ExitInstance threw it).
//
// The application is the main thread's CWinThread: its message loop, idle
// work and message filter are CWinThread's.
class CWinApp : public CWinThread
{
    DECLARE_DYNAMIC(CWinApp)

public:
    explicit CWinApp(LPCWSTR pszAppName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    int Run() override;
    int ExitInstance() override;

    HINSTANCE m_hInstance;
    LPWSTR m_lpCmdLine;
    int m_nCmdShow;
    LPCWSTR m_pszAppName;

private:
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The application's name (its m_pszAppName, else the program file's name
// without extension); never null.
LPCWSTR AfxGetAppName();
// The program's module (the application's instance once it started).
HINSTANCE AfxGetInstanceHandle();
// Where resources are loaded from; the program's module unless set.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);

// OLE for the user-interface thread; undone when the process's application ends.
BOOL AfxOleInit();

// The class library's entry: call from wWinMain.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);
