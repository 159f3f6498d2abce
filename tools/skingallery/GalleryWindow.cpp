/*
 * Hosts a page, waits for it to settle, and copies its part of the screen into a bitmap. Open
 * creates the page, sizes the window to it and starts the prepare timer; that timer starts the
 * capture timer. The capture sets the result and may save a PNG. Closing goes through EndPage,
 * which destroys the page while the host window still exists, and the window's destruction then
 * ends the message loop.
 */
#include "tools/skingallery/GalleryWindow.h"

#include "Shared/images/DibImage.h"
#include "Shared/framework/CDC.h"
#include "Shared/framework/MessageMap.h"
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryBitmap.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/PageRunner.h"

#include <algorithm>

namespace
{
const UINT_PTR kPrepareTimer = 1;
const UINT_PTR kCaptureTimer = 2;

// True when every pixel of the 24-bit top-down image has the first one's colour.
bool IsUniform(const BYTE* pBits, int nWidth, int nHeight)
{
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16. The
    // padding is not compared.
    const int nStride = (nWidth * 3 + 3) & ~3;
    for (int y = 0; y < nHeight; ++y)
    {
        const BYTE* pRow = pBits + static_cast<size_t>(y) * nStride;
        for (int x = 0; x < nWidth * 3; ++x)
        {
            // x % 3 picks the same colour channel of the first pixel, so byte 7 is compared with
            // byte 1.
            if (pRow[x] != pBits[x % 3])
            {
                return false;
            }
        }
    }
    return true;
}
} // namespace

BEGIN_MESSAGE_MAP(CGalleryWindow, CWnd)
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGalleryWindow::CGalleryWindow(CGalleryPage* pPage, const CString& strOutput, bool bHold)
    : m_pPage(pPage), m_strOutput(strOutput), m_bHold(bHold), m_bPageEnded(false), m_nResult(kPageRunOk)
{
}

bool CGalleryWindow::Open(LPCWSTR pszClass, int x, int y)
{
    CWnd::RegisterClass(pszClass, 0);
    // The 16 x 16 size is temporary: the page needs a parent before it can say how large it is.
    if (!CreateEx(0, pszClass, L"Gallery page", WS_POPUP | WS_CLIPCHILDREN, x, y, 16, 16, nullptr))
    {
        return false;
    }
    const SIZE size = m_pPage->Create(this);
    // The capture reads the screen: a page that would reach past its edge
    // moves toward the origin, as far as it must.
    x = std::max(0, std::min(x, ::GetSystemMetrics(SM_CXSCREEN) - static_cast<int>(size.cx)));
    // On a screen 900 high, y = 100 stays for a page of 800 and becomes 50 for one of 850. A page
    // taller than the screen starts at 0.
    y = std::max(0, std::min(y, ::GetSystemMetrics(SM_CYSCREEN) - static_cast<int>(size.cy)));
    ::SetWindowPos(m_hWnd, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::UpdateWindow(m_hWnd);
    ::SetTimer(m_hWnd, kPrepareTimer, 200, nullptr);
    return true;
}

BOOL CGalleryWindow::OnEraseBkgnd(CDC* pDC)
{
    RECT rect;
    ::GetClientRect(m_hWnd, &rect);
    const CSkin* pSkin = CSkin::GetSkin();
    pDC->FillSolidRect(&rect, pSkin != nullptr ? pSkin->GetColor(SkinColorWindowBackground) : RGB(255, 255, 255));
    return TRUE;
}

void CGalleryWindow::OnTimer(UINT_PTR nIDEvent)
{
    ::KillTimer(m_hWnd, nIDEvent);
    // The timer has already been killed, so a nested loop inside Prepare can't dispatch it a
    // second time.
    if (nIDEvent == kPrepareTimer)
    {
        ::SetTimer(m_hWnd, kCaptureTimer, m_pPage->GetCaptureDelay(), nullptr);
        // Called after the capture timer is set, because Prepare may not return until the capture
        // has ended the page.
        m_pPage->Prepare();
    }
    else if (nIDEvent == kCaptureTimer)
    {
        Capture();
        if (!m_bHold)
        {
            // Ends a nested loop the page may run first; the host closes
            // from the outer loop.
            EndPage();
            ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        }
    }
}

void CGalleryWindow::OnClose()
{
    EndPage();
    ::DestroyWindow(m_hWnd);
}

void CGalleryWindow::OnDestroy()
{
    // Covers a window destroyed without WM_CLOSE; after OnClose this call does nothing.
    EndPage();
    ::PostQuitMessage(0);
}

void CGalleryWindow::EndPage()
{
    if (!m_bPageEnded)
    {
        // Set before Destroy, so that a message handled during Destroy can't end the page twice.
        m_bPageEnded = true;
        m_pPage->Destroy();
    }
}

void CGalleryWindow::Capture()
{
    ::RedrawWindow(nullptr, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The host's rectangle is in screen coordinates, as the copy from the screen needs; popups
    // lying over the host are therefore in the picture too.
    RECT rect;
    ::GetWindowRect(m_hWnd, &rect);
    const int nWidth = rect.right - rect.left;
    const int nHeight = rect.bottom - rect.top;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateGalleryBitmap(nWidth, nHeight, &pBits);
    HDC hScreen = ::GetDC(nullptr);
    HDC hMemory = ::CreateCompatibleDC(hScreen);
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    ::BitBlt(hMemory, 0, 0, nWidth, nHeight, hScreen, rect.left, rect.top, SRCCOPY);
    ::SelectObject(hMemory, hOld);
    ::DeleteDC(hMemory);
    ::ReleaseDC(nullptr, hScreen);
    ::GdiFlush();
    // The bits are read directly, which is why GDI is flushed first. The null test must stay in
    // front, as there are no bits to read without a bitmap.
    if (hBitmap == nullptr || IsUniform(static_cast<const BYTE*>(pBits), nWidth, nHeight))
    {
        // A blank picture is not written, even when an output path was given.
        m_nResult = kPageRunBlank;
    }
    else if (!m_strOutput.IsEmpty())
    {
        CDibImage image;
        if (!image.CreateFromBitmap(hBitmap) || !image.SavePngFile(m_strOutput))
        {
            m_nResult = kPageRunNotSaved;
        }
    }
    if (hBitmap != nullptr)
    {
        ::DeleteObject(hBitmap);
    }
}
