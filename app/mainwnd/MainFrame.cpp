#include "MainFrame.h"

#include "Shared/core/AppConnector.h"
#include "Shared/core/ExternalFileInfo.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/themes/UISound.h"
#include "app/integration/ExternalFilesMgr.h"
#include "app/model/DataCenter.h"
#include "app/model/NoteItem.h"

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
    ON_COMMAND(kPasteAsNewNoteCommand, OnPasteAsNewNote)
END_MESSAGE_MAP()

void CMainFrame::OnClose()
{
    DestroyWindow();
}

void CMainFrame::OnDestroy()
{
    // The attachment monitor reports to this window: it stops first.
    CExternalFilesMgr* pFiles = CExternalFilesMgr::GetInstance();
    if (pFiles != nullptr)
    {
        pFiles->StopMonitor();
        pFiles->DeleteTempFiles();
    }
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
    if (pData != nullptr && pData->dwData == CExternalFileInfo::kCopyDataId)
    {
        return static_cast<BOOL>(OnAttachmentChanged(pData));
    }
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
    // Windows paths name the same file in any letter case.
    if (path.IsEmpty() || pDataCenter == nullptr || !IsSameFilePath(path, pDataCenter->GetFilePath()))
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

namespace
{
// The clipboard's Unicode text; empty when there is none.
CString ReadClipboardText(HWND hOwner)
{
    CString text;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(hOwner))
    {
        return text;
    }
    HGLOBAL hData = GetClipboardData(CF_UNICODETEXT);
    const wchar_t* pText = hData != nullptr ? static_cast<const wchar_t*>(GlobalLock(hData)) : nullptr;
    if (pText != nullptr)
    {
        size_t nMax = GlobalSize(hData) / sizeof(wchar_t);
        text = CString(pText, static_cast<int>(wcsnlen(pText, nMax)));
        GlobalUnlock(hData);
    }
    CloseClipboard();
    return text;
}
} // namespace

// A new note at the end of the root holding the clipboard's text.
void CMainFrame::OnPasteAsNewNote()
{
    try
    {
        CDataCenter* pDataCenter = CDataCenter::GetInstance();
        CString text = ReadClipboardText(m_hWnd);
        if (pDataCenter == nullptr || !pDataCenter->IsDataLoaded() || text.IsEmpty())
        {
            PlayUISound(L"WarnMsg", 0, 170);
            return;
        }
        CFolderItem* pRoot = pDataCenter->GetRootFolder();
        auto* pNote = static_cast<CNoteItem*>(pRoot->AddChildNote(true, CRecordId(), -1, 0, true));
        CRichTextDocument document;
        SetDocumentPlainText(document, text);
        pNote->SetDocument(document, true);
        LogPrintf(L"Info: Clipboard pasted as a new note");
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on pasting clipboard as a new note");
    }
}
