// Times the program from its process start to a painted main window: the
// window is visible and its tree (the whole window while it has no tree)
// shows more than the background. Runs on the first-launch sample tree and,
// with --large FILE, on a large outline file (scripts/bench startup makes it
// as the outline benchmark does). A report only: the exit code is always 0.
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/themes/ResourceFolders.h"
#include "app/model/DataCenter.h"
#include "bench/Stopwatch.h"
#include "tests/app/ProgramRun.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace
{
const DWORD kTimeoutMs = 180000;
const int kInkPixels = 40; // pixels beside the background that count as painted

struct Options
{
    int m_nRuns = 5;
    CString m_strLarge;
};

// The sample tree of the first-launch wizard, all sections, in English.
bool MakeSampleFile(const CString& strPath)
{
    CLanguage language(FindResourceFolder(GetModuleFolder(), ResourceFolderLanguages));
    language.Load(L"English (Default)");
    CDataCenter dataCenter(&language, true);
    ::DeleteFileW(strPath);
    if (!dataCenter.CreateFile(strPath, nullptr))
    {
        return false;
    }
    bool bDone = dataCenter.GenerateSampleTree(true, true, true, true, true);
    dataCenter.CloseFile();
    return bDone;
}

void WritePrefs(const ProgramRun& run)
{
    CString text = L"\xFEFFStartupShowFirstLaunchWizard=false\r\nSkinThemeName=Vevo Rovar\r\n";
    HANDLE hFile = ::CreateFileW(run.File(L"Quillmarsh.cnfg"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile != INVALID_HANDLE_VALUE)
    {
        DWORD nWritten = 0;
        ::WriteFile(hFile, text.GetString(), static_cast<DWORD>(text.GetLength() * sizeof(wchar_t)), &nWritten,
                    nullptr);
        ::CloseHandle(hFile);
    }
}

BOOL CALLBACK FindTree(HWND hWnd, LPARAM lParam)
{
    wchar_t szClass[64];
    if (::IsWindowVisible(hWnd) && ::GetClassNameW(hWnd, szClass, 64) && wcscmp(szClass, L"QmTreeCtl") == 0)
    {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}

// Pixels of the window's screen area that differ from its most common colour.
int CountInk(HWND hWnd)
{
    RECT rect = {};
    ::GetWindowRect(hWnd, &rect);
    const int nWidth = rect.right - rect.left;
    const int nHeight = rect.bottom - rect.top;
    if (nWidth <= 0 || nHeight <= 0)
    {
        return 0;
    }
    HDC hScreen = ::GetDC(nullptr);
    HDC hMemory = ::CreateCompatibleDC(hScreen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = nWidth;
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(hScreen, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    int nInk = 0;
    if (hBitmap != nullptr)
    {
        HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
        ::BitBlt(hMemory, 0, 0, nWidth, nHeight, hScreen, rect.left, rect.top, SRCCOPY);
        ::GdiFlush();
        const DWORD* pPixels = static_cast<const DWORD*>(pBits);
        std::map<DWORD, int> counts;
        for (int i = 0; i < nWidth * nHeight; ++i)
        {
            ++counts[pPixels[i] & 0xFFFFFF];
        }
        int nMost = 0;
        for (const auto& entry : counts)
        {
            nMost = std::max(nMost, entry.second);
        }
        nInk = nWidth * nHeight - nMost;
        ::SelectObject(hMemory, hOld);
        ::DeleteObject(hBitmap);
    }
    ::DeleteDC(hMemory);
    ::ReleaseDC(nullptr, hScreen);
    return nInk;
}

// One start: milliseconds to the visible main window and to the painted
// tree; -1 on failure. The program is closed afterwards. With bPlace the
// window is made a plain window at the screen's corner before it closes, so
// that later starts (which restore the placement) show it where its
// rectangle says: a maximised window without a window manager is not.
bool TimeOneStart(ProgramRun& run, const CString& strFile, double& dWindowMs, double& dPaintedMs, bool& bTree,
                  bool bPlace)
{
    dWindowMs = -1;
    dPaintedMs = -1;
    Stopwatch watch;
    if (!run.Start(L"\"" + strFile + L"\""))
    {
        return false;
    }
    HWND hMain = nullptr;
    while (watch.Milliseconds() < kTimeoutMs && run.WaitForExit(0) == -1)
    {
        if (hMain == nullptr)
        {
            std::vector<HWND> found = FindProcessWindows(run.ProcessId(), L"Quillmarsh Organizer Main Window #QZ#");
            hMain = !found.empty() && ::IsWindowVisible(found.front()) ? found.front() : nullptr;
            if (hMain != nullptr)
            {
                dWindowMs = watch.Milliseconds();
            }
        }
        if (hMain != nullptr)
        {
            HWND hTree = nullptr;
            ::EnumChildWindows(hMain, &FindTree, reinterpret_cast<LPARAM>(&hTree));
            bTree = hTree != nullptr;
            if (CountInk(hTree != nullptr ? hTree : hMain) > kInkPixels)
            {
                dPaintedMs = watch.Milliseconds();
                break;
            }
        }
        ::Sleep(5);
    }
    if (hMain != nullptr && bPlace)
    {
        ::ShowWindow(hMain, SW_RESTORE);
        ::SetWindowPos(hMain, nullptr, 0, 0, 1000, 720, SWP_NOZORDER | SWP_NOACTIVATE);
        DWORD_PTR nAnswer = 0;
        ::SendMessageTimeoutW(hMain, WM_NULL, 0, 0, SMTO_NORMAL, kTimeoutMs, &nAnswer);
    }
    if (hMain != nullptr)
    {
        ::PostMessageW(hMain, WM_CLOSE, 0, 0);
    }
    if (run.WaitForExit(kTimeoutMs) == -1)
    {
        run.Kill();
    }
    return dPaintedMs >= 0;
}

void RunCase(LPCWSTR pszName, const CString& strFile, int nRuns)
{
    ProgramRun run;
    if (!run.IsReady())
    {
        wprintf(L"%-28ls cannot prepare the installation\n", pszName);
        return;
    }
    WritePrefs(run);
    std::vector<double> window;
    std::vector<double> painted;
    bool bTree = false;
    double dWindowMs = 0;
    double dPaintedMs = 0;
    // The first start warms the system's file cache and places the window;
    // it is not counted.
    TimeOneStart(run, strFile, dWindowMs, dPaintedMs, bTree, true);
    for (int i = 0; i < nRuns; ++i)
    {
        if (TimeOneStart(run, strFile, dWindowMs, dPaintedMs, bTree, false))
        {
            window.push_back(dWindowMs);
            painted.push_back(dPaintedMs);
        }
    }
    if (painted.empty())
    {
        wprintf(L"%-28ls no painted window within %lu s\n", pszName, kTimeoutMs / 1000);
        return;
    }
    std::sort(window.begin(), window.end());
    std::sort(painted.begin(), painted.end());
    wprintf(L"%-28ls painted median %8.0f ms  worst %8.0f ms   (window shown median %6.0f ms; %u runs; %ls)\n",
            pszName, painted[painted.size() / 2], painted.back(), window[window.size() / 2],
            static_cast<unsigned>(painted.size()), bTree ? L"tree" : L"no tree: whole window");
}

bool ParseOptions(int argc, wchar_t** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2)
    {
        CString strName = argv[i];
        if (strName == L"--runs")
        {
            options.m_nRuns = std::max(1, _wtoi(argv[i + 1]));
        }
        else if (strName == L"--large")
        {
            options.m_strLarge = argv[i + 1];
        }
        else
        {
            return false;
        }
    }
    return argc % 2 == 1;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        fwprintf(stderr, L"usage: bench_startup [--runs N] [--large FILE]\n");
        return 0;
    }
    wprintf(L"start-up to a painted main window (%d runs after one warm-up)\n", options.m_nRuns);
    wchar_t szTemp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, szTemp);
    CString strSample = CString(szTemp) + L"bench_startup_sample.ddb";
    if (MakeSampleFile(strSample))
    {
        RunCase(L"sample file", strSample, options.m_nRuns);
    }
    else
    {
        wprintf(L"cannot make the sample file\n");
    }
    ::DeleteFileW(strSample);
    if (!options.m_strLarge.IsEmpty())
    {
        if (::GetFileAttributesW(options.m_strLarge) == INVALID_FILE_ATTRIBUTES)
        {
            wprintf(L"large file %ls not found\n", options.m_strLarge.GetString());
        }
        else
        {
            RunCase(L"large outline file", options.m_strLarge, options.m_nRuns);
        }
    }
    return 0;
}
