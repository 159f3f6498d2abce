/*
 * Shows a single gallery page in the current process, or starts one child process after another to
 * cover the pages in every zoom and direction. A single run looks up the page, then sets the DPI,
 * the language and the skin, in that order, before it opens the window that drives the page; the
 * window's result becomes the exit code once the message loop ends. The batch run calls the same
 * executable with matching arguments and counts each nonzero exit code as a failure. The DPI
 * travels through a file-level variable, read by a callback given to the screen metrics.
 */
#include "tools/skingallery/PageRunner.h"

#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "Shared/images/DibImage.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/ScreenMetrics.h"
#include "app/themes/AppSkin.h"
#include "tools/skingallery/GalleryApp.h"
#include "tools/skingallery/GalleryHost.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/GalleryPageList.h"
#include "tools/skingallery/GalleryWindow.h"

#include <cstdio>
#include <memory>

namespace
{
int g_nPageDpi = 96;
// Ignores its argument, so every query gets the DPI of this run.
int ReadPageDpi(int)
{
    return g_nPageDpi;
}

const LPCWSTR kHostClass = L"QmGallery";
const int kHostLeft = 100;
const int kHostTop = 100;

// A private modules folder holding the English module and a right-to-left
// one whose OK text is Hebrew; removed again when the run ends.
class CMirroredLanguage
{
public:
    // Succeeds only if both files are in place and the module loads and reports itself as
    // right-to-left. The folder name is stored first, so the destructor also clears up after a
    // failure halfway.
    bool Load()
    {
        // The process id keeps runs going on at the same time out of each other's folder.
        m_strFolder.Format(L"%sqmgallery-lang-%lu\\", GetTempFolder().GetString(), ::GetCurrentProcessId());
        ::CreateDirectoryW(m_strFolder, nullptr);
        const CString strEnglish = GetResourceFolder(ResourceFolderLanguages) + L"English.lng";
        if (!::CopyFileW(strEnglish, m_strFolder + L"English.lng", FALSE) || !WriteRightToLeftModule())
        {
            return false;
        }
        m_pLanguage.reset(new CLanguage(m_strFolder));
        // The module is asked for by its FileDescription text, not by its file name
        // GalleryRtl.lng.
        return m_pLanguage->Load(L"Gallery RTL") && m_pLanguage->IsRightToLeft();
    }

    // The language object goes before its files. Both files must be gone before the folder,
    // because RemoveDirectoryW removes only an empty one. An empty name means Load never ran.
    ~CMirroredLanguage()
    {
        m_pLanguage.reset();
        if (!m_strFolder.IsEmpty())
        {
            ::DeleteFileW(m_strFolder + L"English.lng");
            ::DeleteFileW(m_strFolder + L"GalleryRtl.lng");
            ::RemoveDirectoryW(m_strFolder);
        }
    }

private:
    bool WriteRightToLeftModule() const
    {
        // The byte order mark stands in a literal of its own: joined to the next one, the F of
        // FileDescription would be read as another hex digit of the escape.
        const wchar_t text[] = L"\xFEFF"
                               L"FileDescription=Gallery RTL\r\n"
                               L"RequiredAppBuildNumber=110\r\n"
                               L"ProjectSignature=Quillmarsh Project\r\n"
                               L"OK_BUTTON=\x05D0\x05D9\x05E9\x05D5\x05E8\r\n";
        HANDLE hFile = ::CreateFileW(m_strFolder + L"GalleryRtl.lng", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
        {
            return false;
        }
        DWORD dwWritten = 0;
        // Subtracting 1 leaves the terminating null out of the file; the rest is turned from
        // characters into bytes.
        const DWORD dwSize = static_cast<DWORD>((sizeof(text) / sizeof(text[0]) - 1) * sizeof(wchar_t));
        const bool bWritten = ::WriteFile(hFile, text, dwSize, &dwWritten, nullptr) && dwWritten == dwSize;
        ::CloseHandle(hFile);
        return bWritten;
    }

    CString m_strFolder;
    std::unique_ptr<CLanguage> m_pLanguage;
};

// For example, page "scroll" at 200 mirrored in folder "out" gives "out\scroll-200-rtl.png".
CString PngName(const CString& strFolder, LPCWSTR pszPage, int nZoom, bool bMirrored)
{
    CString strPath;
    strPath.Format(L"%s\\%s-%d%s.png", strFolder.GetString(), pszPage, nZoom, bMirrored ? L"-rtl" : L"");
    return strPath;
}

// Returns the child's exit code, -1 if it could not be started, or 99 if it was ended for running
// longer than two minutes. Neither value is a PageRunResult, so the printed line tells these cases
// apart.
int RunChild(const CString& strCommandLine)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line it is given, so it gets a copy.
    CString strLine(strCommandLine);
    if (!::CreateProcessW(nullptr, strLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
    {
        return -1;
    }
    strLine.ReleaseBuffer();
    DWORD dwExit = 0;
    if (::WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0)
    {
        ::TerminateProcess(process.hProcess, 99);
        dwExit = 99;
    }
    else
    {
        ::GetExitCodeProcess(process.hProcess, &dwExit);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(dwExit);
}
} // namespace

void RunGalleryMessageLoop()
{
    MSG msg;
    // GetMessageW returns -1 on an error, so testing for more than 0 ends the loop then as well as
    // at WM_QUIT.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

int CPageRunner::Run(const PageRunOptions& options)
{
    std::unique_ptr<CGalleryPage> pPage(CreateGalleryPage(options.m_strPage));
    if (!pPage)
    {
        return kPageRunUnknownPage;
    }
    CGalleryHost host;
    CGalleryApp app; // the keyboard filter of the page's loops, modal ones too
    // Multiplied before dividing to stay exact in integers: 200 gives 19200 / 100 = 192. The
    // caches are reset after the reader is installed, so no metric from another DPI remains.
    g_nPageDpi = options.m_nZoom * 96 / 100;
    SetScreenDpiReader(&ReadPageDpi);
    ResetScreenMetricsCaches();
    // Declared before the skin and the window, so it outlives both. A module that fails to load is
    // reported, but the run goes on.
    CMirroredLanguage language;
    if (options.m_bMirrored && !language.Load())
    {
        std::fwprintf(stderr, L"skingallery: the right-to-left language module did not load\n");
    }
    CAppSkin skin;
    if (!skin.Load(L"Vevo Rovar", false))
    {
        return kPageRunNoSkin;
    }
    CGalleryWindow window(pPage.get(), options.m_strOutput, options.m_bHold);
    if (!window.Open(kHostClass, kHostLeft, kHostTop))
    {
        return kPageRunNoWindow;
    }
    RunGalleryMessageLoop();
    return window.GetResult();
}

int CPageRunner::RunAll(const CString& strFolder, int nShard, int nShards)
{
    ::CreateDirectoryW(strFolder, nullptr);
    wchar_t szExe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    int nFailures = 0;
    int nRun = 0;
    for (int i = 0; i < GetGalleryPageCount(); ++i)
    {
        // Created only to ask for its name; the page is really built in the child process.
        std::unique_ptr<CGalleryPage> pPage(CreateGalleryPage(i));
        for (int nZoom : {100, 200})
        {
            for (bool bMirrored : {false, true})
            {
                // The counter also advances for skipped runs, so the shards divide the runs
                // without overlap. With 3 shards, shard 1 takes runs 1, 4, 7 and so on. As each
                // page has 4 runs, run 4 is the second page at 100 %, plain. nShards must not be
                // 0.
                if (nRun++ % nShards != nShard)
                {
                    continue;
                }
                const CString strPng = PngName(strFolder, pPage->GetName(), nZoom, bMirrored);
                CString strLine;
                // The paths are quoted because they may contain spaces; the page name is not, so
                // it must have none.
                strLine.Format(L"\"%s\" --page %s --zoom %d%s --out \"%s\"", szExe, pPage->GetName(), nZoom,
                               bMirrored ? L" --mirrored" : L"", strPng.GetString());
                const int nResult = RunChild(strLine);
                std::wprintf(L"%ls %d%ls: %ls (%d)\n", pPage->GetName(), nZoom, bMirrored ? L" mirrored" : L"",
                             nResult == 0 ? L"ok" : L"FAILED", nResult);
                nFailures += nResult == 0 ? 0 : 1;
            }
        }
    }
    std::fflush(stdout);
    return nFailures == 0 ? 0 : 1;
}
