// editordemo: a window with the rich-text editor showing a sample note (a
// title, a search hit, a link, a rule, a table with merged cells, a check
// box, an image and a selection over two paragraphs). With a file argument
// it writes the window's client area as a PNG, blitted from its DC, and ends
// (exit code 0 on success); without one it runs until closed.
#include "tools/editordemo/SampleNote.h"
#include "app/core/MainAppConnector.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/images/DibImage.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"

#include <cstdio>

namespace
{
// The program's host (its toolbar buttons fill the format bar), with its data
// in the temporary folder.
class CDemoHost : public CMainAppConnector
{
public:
    CString& GetDataFolder(CString& strFolder) override
    {
        wchar_t szTemp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, szTemp);
        strFolder = szTemp;
        return strFolder;
    }
};

const int kWidth = 640;
const int kHeight = 480;

void Pump();

class CDemoWnd : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    CDemoWnd() : m_edit(nullptr) {}

    bool Open()
    {
        CWnd::RegisterClass(L"QmEditorDemo", 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        RECT frame = {0, 0, kWidth, kHeight};
        ::AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        if (!CreateEx(0, L"QmEditorDemo", L"Editor demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20,
                      frame.right - frame.left, frame.bottom - frame.top, nullptr))
        {
            return false;
        }
        if (!m_edit.Create(this, FxEditModeRich, true, true, true))
        {
            return false;
        }
        CRichTextDocument note;
        const int nAfter = BuildSampleNote(note);
        m_edit.LoadDocument(note, 0, 0, 0, 0, 0, nullptr);
        m_edit.ShowFormatBar(true);
        ShowWindow(SW_SHOW);
        Layout();
        m_edit.SetSearchMarksShown(true);
        m_edit.SetCaretPosition(EditPosition(nAfter + 2, 4), EditPosition(nAfter + 3, 10));
        m_edit.SetFocus();
        return true;
    }

    bool SavePng(LPCWSTR pszPath)
    {
        m_edit.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RECT client = {};
        GetClientRect(&client);
        POINT origin = {0, 0};
        ::ClientToScreen(m_hWnd, &origin);
        HDC hWindowDC = ::GetDC(nullptr);
        HDC hMemDC = ::CreateCompatibleDC(hWindowDC);
        HBITMAP hBitmap = ::CreateCompatibleBitmap(hWindowDC, client.right, client.bottom);
        HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
        ::BitBlt(hMemDC, 0, 0, client.right, client.bottom, hWindowDC, origin.x, origin.y, SRCCOPY);
        ::SelectObject(hMemDC, hOld);
        ::DeleteDC(hMemDC);
        ::ReleaseDC(nullptr, hWindowDC);
        // GDI leaves the alpha bytes 0: the PNG is written without them.
        CDibImage image;
        CDibImage opaque;
        const bool bSaved =
            image.CreateFromBitmap(hBitmap) && opaque.CreateAs24Bit(image) && opaque.SavePngFile(pszPath);
        ::DeleteObject(hBitmap);
        return bSaved;
    }

protected:
    void OnSize(UINT, int, int) { Layout(); }
    void OnDestroy() { ::PostQuitMessage(0); }

private:
    void Layout()
    {
        if (m_edit.GetSafeHwnd() != nullptr)
        {
            RECT client = {};
            GetClientRect(&client);
            m_edit.MoveWindow(&client);
        }
    }

    CFxEdit m_edit;
};

BEGIN_MESSAGE_MAP(CDemoWnd, CWnd)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    CDemoHost host;
    CSkin skin;
    if (!skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false))
    {
        std::fputs("editordemo: the default skin could not be loaded\n", stderr);
        return 2;
    }
    CDemoWnd wnd;
    if (!wnd.Open())
    {
        std::fputs("editordemo: the window could not be created\n", stderr);
        return 3;
    }
    if (argc > 1)
    {
        Pump();
        const bool bSaved = wnd.SavePng(argv[1]);
        wnd.DestroyWindow();
        Pump();
        return bSaved ? 0 : 1;
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        // Keys and characters reach the editor through its pre-translation.
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return 0;
}
