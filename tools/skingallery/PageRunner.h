#pragma once

#include "Shared/framework/CString.h"

// Runs gallery pages of live controls. One page runs per process, so that
// the DPI, the skin's scale and the right-to-left flag are set before it
// creates anything; RunAll starts a process per page and combination.
struct PageRunOptions
{
    CString m_strPage;
    int m_nZoom = 100;        // 100 or 200 (percent)
    bool m_bMirrored = false; // as under a right-to-left language module
    CString m_strOutput;      // PNG path; empty writes nothing
    bool m_bHold = false;     // stay until the host window is closed
};

// Exit codes of a page run.
enum PageRunResult
{
    kPageRunOk = 0,
    kPageRunUnknownPage = 2,
    kPageRunBlank = 3,
    kPageRunNotSaved = 4,
    kPageRunNoSkin = 5,
    kPageRunNoWindow = 6,
};

// The thread's message loop, each message offered to the windows'
// pre-translation first; returns at WM_QUIT.
void RunGalleryMessageLoop();

class CPageRunner
{
public:
    static int Run(const PageRunOptions& options);
    // Every page at 100 and 200 %, plain and mirrored, into the folder as
    // "NAME-ZOOM.png" and "NAME-ZOOM-rtl.png". Prints a line per run; 0 when
    // every run succeeded. Of the runs in that order, only those whose
    // 0-based number modulo nShards is nShard.
    static int RunAll(const CString& strFolder, int nShard = 0, int nShards = 1);
};
