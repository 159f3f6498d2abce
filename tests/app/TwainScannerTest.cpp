#include "app/integration/TwainScanner.h"

#include "Shared/controls/MsgBoxes.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::vector<BYTE>> g_images;
std::vector<CString> g_boxes;

LRESULT CALLBACK TargetProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg == UWM_SCAN_IMAGE_MESSAGE)
    {
        auto hImage = reinterpret_cast<HGLOBAL>(wParam);
        // The bytes are copied while the block is locked, so tests can inspect them later whatever
        // becomes of the handle. GlobalSize may report more than was requested, because
        // allocations can be rounded up.
        const BYTE* pData = static_cast<const BYTE*>(::GlobalLock(hImage));
        g_images.emplace_back(pData, pData + ::GlobalSize(hImage));
        ::GlobalUnlock(hImage);
        return 1;
    }
    return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
}

int RecordBox(const CString& strText, UINT, const CString&)
{
    g_boxes.push_back(strText);
    return IDOK;
}

CString ExeFolder()
{
    wchar_t szPath[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    CString strPath = szPath;
    // Drops the last backslash too, so C:\t\tests.exe gives C:\t and the caller adds its own
    // separator.
    return strPath.Left(strPath.ReverseFind(L'\\'));
}

// The target window, the stand-in manager on the search path (or an empty
// folder), recorded images and message boxes.
class TwainScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_images.clear();
        g_boxes.clear();
        SetAppMessageBoxHook(&RecordBox);
        // From the second test in one process on, registration fails because the class already
        // exists. The result is ignored and the existing class serves.
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &TargetProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QmScanTarget";
        ::RegisterClassW(&wc);
        m_hTarget = ::CreateWindowExW(0, L"QmScanTarget", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      wc.hInstance, nullptr);
    }

    void TearDown() override
    {
        ::DestroyWindow(m_hTarget);
        ::SetDllDirectoryW(nullptr);
        ::SetEnvironmentVariableW(L"QM_TEST_DSM_MODE", nullptr);
        SetAppMessageBoxHook(nullptr);
    }

    // Call this before creating the scanner, since the manager is found through the DLL search
    // path.
    void UseStandIn(bool bOn)
    {
        ::SetDllDirectoryW(bOn ? ExeFolder() + L"\\standin_dsm" : m_host.Folder().Path());
    }

    // Returns the calls logged since the last take and starts the log afresh. GetModuleHandleW
    // loads nothing, so the result is empty when the scanner has not loaded the manager.
    static std::string TakeCalls()
    {
        HMODULE hModule = ::GetModuleHandleW(L"TWAINDSM.DLL");
        using CallsProc = const char*(__cdecl*)(int);
        auto pCalls = hModule != nullptr ? reinterpret_cast<CallsProc>(
                                               reinterpret_cast<void*>(::GetProcAddress(hModule, "StandInCalls")))
                                         : nullptr;
        return pCalls != nullptr ? pCalls(1) : std::string();
    }

    // Lets the source's messages through the queue for a while.
    static void Pump(DWORD nMilliseconds)
    {
        const DWORD nStart = ::GetTickCount();
        MSG msg;
        // Unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 gives
        // 0x20, or 32 ms.
        while (::GetTickCount() - nStart < nMilliseconds)
        {
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            ::Sleep(10);
        }
    }

    TestLogHost m_host;
    HWND m_hTarget = nullptr;
};

} // namespace

TEST_F(TwainScannerTest, TwoPendingImagesArriveBeforeTheSourceCloses)
{
    UseStandIn(true);
    TwainScanner scanner(m_hTarget);
    ASSERT_TRUE(scanner.IsAvailable());
    EXPECT_EQ("opendsm;getdefault;", TakeCalls());
    ASSERT_TRUE(scanner.Acquire());
    EXPECT_FALSE(scanner.Acquire()) << "a second acquire while the source is enabled does nothing";
    Pump(500);
    ASSERT_EQ(2u, g_images.size());
    // There is one imageinfo, nativexfer, endxfer group per image. Closing after the first group
    // would lose the pending second image.
    EXPECT_EQ("opends;setxfercount;enable;xferready;imageinfo;nativexfer;endxfer;imageinfo;nativexfer;endxfer;"
              "disable;closeds;",
              TakeCalls());
    EXPECT_TRUE(TwainScanner::IsWholeDib(g_images[1].data(), g_images[1].size()));
    EXPECT_EQ(0xC0, g_images[1][sizeof(BITMAPINFOHEADER)]);
    EXPECT_TRUE(g_boxes.empty());

    // The next acquisition opens the source again.
    ASSERT_TRUE(scanner.Acquire());
    Pump(500);
    EXPECT_EQ(4u, g_images.size());
}

TEST_F(TwainScannerTest, BrokenTransfersEndWithAMessageAndOnlyWholeImages)
{
    UseStandIn(true);
    // In all three modes one image still arrives, the failure gives a single box and the source is
    // closed.
    for (const wchar_t* pszMode : {L"error", L"badheader", L"short"})
    {
        g_images.clear();
        g_boxes.clear();
        ::SetEnvironmentVariableW(L"QM_TEST_DSM_MODE", pszMode);
        TwainScanner scanner(m_hTarget);
        ASSERT_TRUE(scanner.Acquire()) << CStringA(pszMode).GetString();
        Pump(500);
        EXPECT_EQ(1u, g_images.size()) << CStringA(pszMode).GetString();
        EXPECT_EQ(1u, g_boxes.size()) << CStringA(pszMode).GetString();
        const std::string calls = TakeCalls();
        EXPECT_NE(std::string::npos, calls.find("reset;disable;closeds;")) << calls;
        EXPECT_FALSE(scanner.IsEnabled());
        EXPECT_TRUE(scanner.Acquire()) << "the next acquisition starts again";
        // Gives the second acquisition time to run before the scanner is destroyed at the end of
        // the pass.
        Pump(300);
    }
}

TEST_F(TwainScannerTest, CancelledSelectionAndTransferSendNothing)
{
    UseStandIn(true);
    ::SetEnvironmentVariableW(L"QM_TEST_DSM_MODE", L"cancel");
    TwainScanner scanner(m_hTarget);
    EXPECT_FALSE(scanner.SelectSource());
    EXPECT_TRUE(scanner.IsAvailable()) << "the default source stays chosen";
    // A cancel does not make Acquire fail: the source starts, then ends with neither an image nor
    // a box.
    ASSERT_TRUE(scanner.Acquire());
    Pump(500);
    EXPECT_TRUE(g_images.empty());
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_FALSE(scanner.IsEnabled());
}

TEST_F(TwainScannerTest, WithoutTheManagerScanningIsUnavailable)
{
    UseStandIn(false);
    {
        TwainScanner scanner(m_hTarget);
        EXPECT_FALSE(scanner.IsAvailable());
        EXPECT_FALSE(scanner.Acquire());
        EXPECT_FALSE(scanner.SelectSource());
        EXPECT_EQ(nullptr, ::FindWindowW(L"TWAIN_Scanner_Class", nullptr));
    }
    EXPECT_NE(-1, m_host.ReadLog().Find(L"Error: Cannot load TWAIN scanner driver. Scanner finctionality is distabled."));
}

TEST(TwainDib, WholeImagesOnly)
{
    struct Case
    {
        LONG nWidth;
        LONG nHeight;
        WORD nBits;
        SIZE_T nBytes;
        bool bWhole;
    };
    const SIZE_T nHeader = sizeof(BITMAPINFOHEADER);
    // At 24 bits a row of 4 pixels takes 12 bytes, already a multiple of 4, so 3 rows need 36; a
    // negative height means top-down rows and needs the same. At 8 bits the palette adds 256 * 4 =
    // 1024 bytes before 3 rows of 4. In the last case the size calculation exceeds 32 bits, and a
    // wrapped result could pass for a small image.
    const Case cases[] = {
        {4, 3, 24, nHeader + 36, true},
        {4, -3, 24, nHeader + 36, true},
        {4, 3, 24, nHeader + 35, false},
        {4, 3, 8, nHeader + 1024 + 12, true},
        {4, 3, 8, nHeader + 12, false}, // the palette is missing
        {0, 3, 24, nHeader + 36, false},
        {4, 0, 24, nHeader + 36, false},
        {4, 3, 7, nHeader + 36, false},
        {0x7FFFFFFF, 0x7FFFFFFF, 32, nHeader + 36, false},
    };
    for (const Case& c : cases)
    {
        std::vector<BYTE> data(c.nBytes < nHeader ? nHeader : c.nBytes);
        // biClrUsed stays 0, which at 8 bits means a full palette of 256 entries.
        BITMAPINFOHEADER header = {};
        header.biSize = nHeader;
        header.biWidth = c.nWidth;
        header.biHeight = c.nHeight;
        header.biPlanes = 1;
        header.biBitCount = c.nBits;
        memcpy(data.data(), &header, nHeader);
        EXPECT_EQ(c.bWhole, TwainScanner::IsWholeDib(data.data(), c.nBytes))
            << c.nWidth << "x" << c.nHeight << "x" << c.nBits << " in " << c.nBytes;
    }
}
