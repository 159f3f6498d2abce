#include "MainFrame.h"

#include "Shared/core/AppConnector.h"
#include "app/model/DataCenter.h"

const wchar_t CMainFrame::kWindowClassName[] = L"Quillmarsh Organizer Main Window #QZ#";

CMainFrame::CMainFrame(bool bStartedByAutostart, CLanguage* pLanguage)
    : m_bStartedByAutostart(bStartedByAutostart), m_pLanguage(pLanguage)
{
    RegisterClass(kWindowClassName, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    CString title = GetAppConnector() != nullptr ? GetAppConnector()->GetAppTitle() : CString();
    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    CreateEx(0, kWindowClassName, title, style, CW_USEDEFAULT, CW_USEDEFAULT, 900, 640, nullptr);
    ShowWindow(bStartedByAutostart ? SW_SHOWMINNOACTIVE : SW_SHOW);
    UpdateWindow();
}

CMainFrame::~CMainFrame() = default;

BEGIN_MESSAGE_MAP(CMainFrame, CWnd)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_COPYDATA()
END_MESSAGE_MAP()

void CMainFrame::OnClose()
{
    DestroyWindow();
}

void CMainFrame::OnDestroy()
{
    PostQuitMessage(0);
}

void CMainFrame::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWnd, &ps);
    RECT rc;
    GetClientRect(&rc);
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter != nullptr)
    {
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        InflateRect(&rc, -16, -16);
        DrawTextW(hdc, pDataCenter->GetFilePath(), -1, &rc, DT_LEFT | DT_TOP | DT_PATH_ELLIPSIS | DT_NOPREFIX);
    }
    EndPaint(m_hWnd, &ps);
}

// Hand-over from a second start: accepted only for the file open here.
BOOL CMainFrame::OnCopyData(CWnd*, COPYDATASTRUCT* pData)
{
    if (pData == nullptr || pData->dwData != kCopyDataOpenFile || pData->lpData == nullptr || pData->cbData < 2)
    {
        return FALSE;
    }
    size_t units = pData->cbData / sizeof(wchar_t);
    const wchar_t* pText = static_cast<const wchar_t*>(pData->lpData);
    size_t length = 0;
    while (length < units && pText[length] != 0)
    {
        ++length;
    }
    CString path(pText, static_cast<int>(length));
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (path.IsEmpty() || pDataCenter == nullptr || path != pDataCenter->GetFilePath())
    {
        return FALSE;
    }
    BringToFront();
    return TRUE;
}

void CMainFrame::BringToFront()
{
    if (IsIconic() || !IsWindowVisible())
    {
        ShowWindow(SW_RESTORE);
    }
    SetForegroundWindow();
}
