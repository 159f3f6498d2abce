#pragma once

#include "CObject.h"
#include "CString.h"

#include <windows.h>

class CWnd;

// The one application object of the process. Its constructor publishes it
// (AfxGetApp); AfxWinMain runs InitInstance, then the message loop (Run) and
// ExitInstance, or ExitInstance straight away when InitInstance fails. A
// successful start without a main window ends without a message loop. An
// exception that leaves InitInstance or the message loop still ends the
// application through ExitInstance (once: not when ExitInstance threw it).
class CWinApp : public CObject
{
    DECLARE_DYNAMIC(CWinApp)

public:
    explicit CWinApp(LPCWSTR pszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual int ExitInstance();

    // One pass of the message pump: FALSE when WM_QUIT was taken.
    BOOL PumpMessage();
    // ExitInstance unless it has already been entered in this run; then -1.
    int RunExitInstance();

    HINSTANCE m_hInstance;
    LPWSTR m_lpCmdLine;
    int m_nCmdShow;
    LPCWSTR m_pszAppName;
    CWnd* m_pMainWnd;

protected:
    MSG m_msgCur;

private:
    bool m_bExitEntered;

    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// OLE for the user-interface thread; undone when the process's application ends.
BOOL AfxOleInit();

// The class library's entry: call from wWinMain.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);
