#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

#include <string>

// Drives xclip, the host system's clipboard program, on the display the
// tests run on, so that copy and paste meet a real program of the other
// side of Wine's clipboard bridge. A host program started through Wine gives
// no handle to wait on: every command runs from a script that ends by
// writing its exit code into a file, which is polled (with the window
// messages pumped meanwhile, so the test process keeps serving its own
// clipboard data). The scratch folder lives in the prefix's temporary folder.
class CX11ClipboardTool
{
public:
    CX11ClipboardTool();
    ~CX11ClipboardTool();

    CX11ClipboardTool(const CX11ClipboardTool&) = delete;
    CX11ClipboardTool& operator=(const CX11ClipboardTool&) = delete;

    // xclip and the host shell are there and the scratch folder was made.
    bool IsReady() const;
    // Why IsReady fails, for the skip message.
    CString GetMissingText() const;

    // Runs a command line of the host shell with its output going to a
    // file. Its exit code, or -1 when it could not start or did not end
    // within the time (milliseconds).
    int Run(const std::string& command, std::string* pOutput = nullptr, int nTimeoutMs = 15000);

    // The bytes xclip reads from the clipboard in an X11 target (such as
    // "text/html", "UTF8_STRING", "TARGETS"); false when xclip failed.
    bool ReadTarget(const char* pszTarget, std::string& bytes);
    // The Windows clipboard is emptied, then xclip takes the clipboard with
    // the bytes in one target and serves it in the background until
    // StopOffering (or this object ends). True once Windows programs see
    // the format that Wine makes of the target.
    bool Offer(const char* pszTarget, const std::string& bytes, UINT nWindowsFormat);
    // Ends the serving xclip, if any.
    void StopOffering();

    // The scratch folder: as Windows sees it (with a trailing backslash)
    // and as the host sees it (with a trailing slash).
    const CString& GetFolder() const { return m_strFolder; }
    const std::string& GetHostFolder() const { return m_hostFolder; }

    // The host path of a Windows path; empty when Wine cannot say.
    static std::string HostPath(const CString& strPath);
    // Waits, pumping messages, until the test holds (bounded; milliseconds).
    static bool WaitFor(bool (*pfnTest)(void*), void* pParam, int nTimeoutMs);

private:
    bool StartScript(const CString& strScript);
    static bool FileExists(const CString& strPath);
    static bool ReadFileBytes(const CString& strPath, std::string& bytes);
    static bool WriteFileBytes(const CString& strPath, const std::string& bytes);

    CString m_strFolder;
    std::string m_hostFolder;
    int m_nRuns = 0;
    bool m_bOffering = false;
};
