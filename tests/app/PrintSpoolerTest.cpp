/*
 * Prints small note trees through the print job and the print dialog and checks what comes out.
 * The first and third tests need a real queue: they take its name and PDF folder from environment
 * variables, record what the folder holds, print, wait for the new PDF and search its text in
 * order. The second puts counting functions in place of spooler calls and refuses page two, to
 * check how a failed job is given up. A test skips itself when its environment is incomplete.
 * Counters sit in globals because plain callbacks cannot carry state, so a test resets its own
 * before use.
 */
#include "app/core/MainAppConnector.h"
#include "app/print/PrintDlg.h"
#include "app/print/PrintDlgWnd.h"
#include "app/print/PrintJob.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeNoteNode.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "tests/app/PrintedPdfFolder.h"
#include "tests/editor/X11ClipboardTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An unset variable and one set to nothing both give an empty string, so callers need a single
// empty() test.
std::string Env(const char* pszName)
{
    const char* p = std::getenv(pszName);
    return p != nullptr ? std::string(p) : std::string();
}
} // namespace

// The sample tree printed on the system's PDF queue: the PDF holds every
// line in order with captions and page footers, one page per laid-out page.
TEST(PrintSpoolerTest, SampleTreePrintsToThePdfQueueInOrder)
{
    const std::string skip = Env("QM_PRINT_SKIP");
    // The value of QM_PRINT_SKIP is itself the skip message, so whoever sets it can give the
    // reason there.
    if (!skip.empty())
    {
        GTEST_SKIP() << skip;
    }
    const std::string queue = Env("QM_PRINT_QUEUE");
    const std::string pdfDir = Env("QM_PRINT_PDF_DIR");
    CX11ClipboardTool host;
    if (queue.empty() || pdfDir.empty() || host.GetFolder().IsEmpty())
    {
        GTEST_SKIP() << "no print queue named in QM_PRINT_QUEUE / QM_PRINT_PDF_DIR, or no host shell";
    }

    CTreeDefaultFolder root(nullptr, false, CRecordId(1));
    root.SetTitle(L"Sample tree", false);
    int nId = 2;
    const wchar_t* titles[] = {L"First note", L"Second note", L"Third note"};
    for (int n = 0; n < 3; ++n)
    {
        auto* pNote = static_cast<CTreeNoteNode*>(root.AddChildNote(false, CRecordId(nId++), -1, 0, false));
        pNote->SetTitle(titles[n], false);
        CRichTextDocument document;
        for (int i = 1; i <= 40; ++i)
        {
            CRichTextLine line;
            CString strText;
            // The blank after the number keeps the rows apart in a text search: "Row1 of note 1"
            // does not match inside "Row11 of note 1".
            strText.Format(L"Row%d of note %d", i, n + 1);
            line.SetText(strText);
            document.InsertLine(line);
        }
        pNote->SetDocument(document, false);
    }
    CTreeNodeArray items;
    items.Add(&root);
    CPrintSettings settings;
    settings.nRange = PrintRangeWholeTree;
    settings.pItems = &items;
    // At this scale the 3 x 40 rows must fill two pages or more, or the page count check below
    // stops the test.
    settings.nScale = 200;

    // The tick count makes the name differ from run to run. The wait below picks the PDF whose
    // file name starts with it.
    const std::string name = "qmprint" + std::to_string(::GetTickCount64());
    // Must be made before the job begins, because it records the files already there. Made later,
    // it could take the new PDF for an old one.
    CPrintedPdfFolder folder(host, pdfDir);
    CPrintJob job(nullptr, &settings, nullptr, nullptr);
    job.SetDocumentName(CString(name.c_str()));
    const CString strQueue(queue.c_str());
    ASSERT_TRUE(job.Begin(L"WINSPOOL", strQueue, nullptr, false));
    // Read before printing, since the count need not outlast the job: the refused-page test below
    // expects 0 afterwards.
    const int nPages = job.GetPageCount();
    ASSERT_GE(nPages, 2);
    ASSERT_TRUE(job.PrintAllPages());

    ASSERT_TRUE(folder.WaitForPdf(name, std::string(), 60000)) << "no PDF named " << name << " in " << pdfDir;
    const std::string pdf = folder.GetQuotedPath();
    std::string info;
    // pdfinfo gets up to 50 tries, 200 ms apart, so a PDF it cannot open yet has about 10 seconds.
    // If all fail, the next check reports its last output.
    for (int i = 0; i < 50 && host.Run("pdfinfo " + pdf, &info) != 0; ++i)
    {
        ::Sleep(200);
    }
    EXPECT_NE(std::string::npos, info.find("Pages:")) << info;
    const size_t at = info.find("Pages:");
    if (at != std::string::npos)
    {
        // 6 is the length of "Pages:", and atoi skips the blanks that follow, so "Pages:      3"
        // gives 3.
        EXPECT_EQ(nPages, std::atoi(info.c_str() + at + 6));
    }
    std::string text;
    ASSERT_EQ(0, host.Run("pdftotext " + pdf + " -", &text));
    std::vector<std::string> expected = {"Sample tree"};
    for (int n = 0; n < 3; ++n)
    {
        const char* captions[] = {"First note", "Second note", "Third note"};
        expected.push_back(captions[n]);
        for (int i = 1; i <= 40; ++i)
        {
            expected.push_back("Row" + std::to_string(i) + " of note " + std::to_string(n + 1));
        }
    }
    // Each search starts behind the previous hit, so a text that appears too early counts as
    // missing. "Second note", for example, has to come after "Row40 of note 1".
    size_t from = 0;
    for (const std::string& s : expected)
    {
        const size_t found = text.find(s, from);
        ASSERT_NE(std::string::npos, found) << "missing or out of order: " << s;
        from = found + s.size();
    }
    // Footers are searched from the start of the text, as they stand between the rows already
    // passed. The full stop keeps "Page 1." from matching "Page 10.".
    for (int p = 1; p <= nPages; ++p)
    {
        EXPECT_NE(std::string::npos, text.find("Page " + std::to_string(p) + ".")) << p;
    }
    // An ASSERT that fails returns from the test before this line, and the PDF then stays in the
    // folder.
    host.Run("rm -f " + pdf);
}

namespace
{
// Spooler calls that count, the second page refused.
struct SpoolerLog
{
    // Includes the refused call: 2 means that page one was started and page two was turned down.
    int nStartPage = 0;
    int nEndDoc = 0;
    int nAbortDoc = 0;
};
SpoolerLog g_spooler;

// The first call goes on to the real StartPage; from the second on the answer is SP_ERROR and the
// spooler is not called. The count rises before the comparison, so a further attempt would show up
// as 3.
int WINAPI RefuseSecondPage(HDC hDC)
{
    return ++g_spooler.nStartPage >= 2 ? SP_ERROR : ::StartPage(hDC);
}

int WINAPI CountEndDoc(HDC hDC)
{
    ++g_spooler.nEndDoc;
    return ::EndDoc(hDC);
}

// The call is passed on after counting, so the document begun on the real device is really
// cancelled.
int WINAPI CountAbortDoc(HDC hDC)
{
    ++g_spooler.nAbortDoc;
    return ::AbortDoc(hDC);
}
} // namespace

// A page the printer does not start: the document is abandoned (not ended
// half), every page's metafile is freed and the user is told once.
TEST(PrintSpoolerTest, RefusedPageAbandonsTheDocumentAndFreesThePages)
{
    const std::string skip = Env("QM_PRINT_SKIP");
    const std::string queue = Env("QM_PRINT_QUEUE");
    // Neither the PDF folder nor the host shell is needed here, because an abandoned document is
    // not expected to leave a PDF.
    if (!skip.empty() || queue.empty())
    {
        GTEST_SKIP() << (skip.empty() ? std::string("no print queue named in QM_PRINT_QUEUE") : skip);
    }
    CTreeDefaultFolder root(nullptr, false, CRecordId(1));
    auto* pNote = static_cast<CTreeNoteNode*>(root.AddChildNote(false, CRecordId(2), -1, 0, false));
    pNote->SetTitle(L"Three pages", false);
    CRichTextDocument document;
    // The lines must fill at least three pages. With two there would be no page after the refused
    // one, and the count of 2 would not show that the job stopped.
    for (int i = 0; i < 200; ++i)
    {
        CRichTextLine line;
        line.SetText(L"A line that fills the pages");
        document.InsertLine(line);
    }
    pNote->SetDocument(document, false);
    CTreeNodeArray items;
    items.Add(pNote);
    CPrintSettings settings;
    settings.pItems = &items;
    settings.nScale = 200;

    // The global counters would otherwise carry over when the test is repeated in the same
    // process.
    g_spooler = SpoolerLog();
    // Holds the pointers as given, not copies, so the reported keys must still be valid after
    // PrintAllPages returns.
    std::vector<LPCWSTR> told;
    CPrintJob job(nullptr, &settings, nullptr, nullptr);
    PrintSpoolerCalls calls;
    calls.pfnStartPage = &RefuseSecondPage;
    calls.pfnEndDoc = &CountEndDoc;
    calls.pfnAbortDoc = &CountAbortDoc;
    job.SetSpoolerCalls(calls);
    job.SetErrorReporter([&told](LPCWSTR pszKey) { told.push_back(pszKey); });
    job.SetDocumentName(L"qmrefused");
    ASSERT_TRUE(job.Begin(L"WINSPOOL", CString(queue.c_str()), nullptr, false));
    ASSERT_GE(job.GetPageCount(), 3);
    // The handles are copied out because the job's own list is expected to be empty after the
    // failure.
    std::vector<HENHMETAFILE> pages;
    for (int i = 0; i < job.GetPageCount(); ++i)
    {
        pages.push_back(job.GetPage(i));
        // With size 0 and no buffer the call returns the number of bytes needed, so a non-zero
        // result proves a live metafile. The same query after printing must give 0, which shows
        // that the handle was deleted.
        ASSERT_NE(0u, ::GetEnhMetaFileBits(pages.back(), 0, nullptr));
    }

    EXPECT_FALSE(job.PrintAllPages());
    EXPECT_EQ(2, g_spooler.nStartPage) << "no page after the refused one";
    EXPECT_EQ(1, g_spooler.nAbortDoc);
    // Ending the document instead would hand page one to the printer as if the job were complete.
    EXPECT_EQ(0, g_spooler.nEndDoc);
    ASSERT_EQ(1u, told.size());
    EXPECT_STREQ(L"PRINTDLG_ERR_CANNOT_START_NEWPAGE", told[0]);
    EXPECT_EQ(0, job.GetPageCount());
    for (HENHMETAFILE hPage : pages)
    {
        EXPECT_EQ(0u, ::GetEnhMetaFileBits(hPage, 0, nullptr)) << "a page's metafile is still held";
    }
    // End on an abandoned job reports success and must not abort again, so the abort count stays
    // at 1.
    EXPECT_TRUE(job.End()) << "ending again does nothing";
    EXPECT_EQ(1, g_spooler.nAbortDoc);
}

namespace
{
// A real left click in the middle of the window.
void ClickCenter(HWND hWnd)
{
    // The input goes to whatever window lies under the cursor, so the target must be visible and
    // in front. PressPrint raises the dialog before its first clicks for this reason.
    RECT rect = {};
    ::GetWindowRect(hWnd, &rect);
    ::SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    // Press and release go in one SendInput call, which keeps other input from getting between
    // them.
    INPUT input[2] = {};
    input[0].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].type = INPUT_MOUSE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, input, sizeof(INPUT));
}

// Once the print dialog is up: a click on whole tree, then on Print; the
// last resort after many ticks closes the dialog so that the test ends.
int g_nTicks = 0;
// Counts ticks with a visible dialog, so the click schedule starts when the dialog appears,
// however long that takes.
int g_nDialogTicks = 0;
std::wstring g_closed; // captions of the windows closed by the last resort

// The caption is noted before the close request, so the test can name what was left open. WM_CLOSE
// is posted and takes effect once the message loop runs again.
BOOL CALLBACK CloseThreadWindow(HWND hWnd, LPARAM)
{
    if (::IsWindowVisible(hWnd))
    {
        wchar_t szText[256] = {};
        ::GetWindowTextW(hWnd, szText, 256);
        g_closed += std::wstring(szText) + L"; ";
        ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

// Runs inside dialog.Execute, whose message loop delivers the timer. Whole tree is clicked at
// visible ticks 3 and 4 and Print at tick 6, which leaves one idle tick between the choice and the
// print.
void CALLBACK PressPrint(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    ++g_nTicks;
    // 150 ticks of 100 ms are about 15 seconds. The timer is stopped first, so the windows are
    // asked to close once.
    if (g_nTicks > 150)
    {
        ::KillTimer(nullptr, nTimer);
        ::EnumThreadWindows(::GetCurrentThreadId(), &CloseThreadWindow, 0);
        return;
    }
    const HWND hDialog = ::FindWindowW(L"PrintDlg", nullptr);
    if (hDialog == nullptr || !::IsWindowVisible(hDialog))
    {
        return;
    }
    ++g_nDialogTicks;
    if (g_nDialogTicks == 3 || g_nDialogTicks == 4)
    {
        ::SetForegroundWindow(hDialog);
        ClickCenter(::GetDlgItem(hDialog, CPrintDlgWnd::kWholeTreeId));
    }
    else if (g_nDialogTicks == 6)
    {
        ClickCenter(::GetDlgItem(hDialog, CPrintDlgWnd::kPrintId));
    }
}
} // namespace

// The print dialog as a user works it: whole tree chosen, Print pressed; the
// dialog ends as printed and the queue's PDF holds the tree in order.
TEST(PrintSpoolerTest, PrintDialogPrintsTheWholeTreeToThePdfQueue)
{
    const std::string skip = Env("QM_PRINT_SKIP");
    const std::string queue = Env("QM_PRINT_QUEUE");
    const std::string pdfDir = Env("QM_PRINT_PDF_DIR");
    if (!skip.empty() || queue.empty() || pdfDir.empty())
    {
        GTEST_SKIP() << (skip.empty() ? std::string("no print queue named in QM_PRINT_QUEUE / QM_PRINT_PDF_DIR")
                                      : skip);
    }
    CX11ClipboardTool host;
    if (host.GetFolder().IsEmpty())
    {
        GTEST_SKIP() << "no host shell";
    }
    CMainAppConnector connector;
    CSkin skin;
    ASSERT_TRUE(skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
    skin.UpdateScale();
    skin.CreateFonts();
    // The dialog test sets no document name, so the PDF is recognised by its text instead. Time
    // and process id make this root title, which is printed as a caption, differ between runs.
    const std::string marker = "Dialog" + std::to_string(static_cast<long long>(std::time(nullptr))) + "p" + std::to_string(::GetCurrentProcessId());
    CTreeDefaultFolder root(nullptr, false, CRecordId(1));
    root.SetTitle(CString(marker.c_str()), false);
    for (int n = 0; n < 2; ++n)
    {
        auto* pNote = static_cast<CTreeNoteNode*>(root.AddChildNote(false, CRecordId(2 + n), -1, 0, false));
        pNote->SetTitle(n == 0 ? L"Alpha note" : L"Beta note", false);
        CRichTextDocument document;
        CRichTextLine line;
        line.SetText(n == 0 ? L"Alpha body text" : L"Beta body text");
        document.InsertLine(line);
        pNote->SetDocument(document, false);
    }
    CTreeNodeArray items;
    // With the second note alone selected, "Alpha note" in the PDF proves that the click on whole
    // tree took effect.
    items.Add(root.GetChild(1, false)); // the second note selected; whole tree chosen
    CPrintedPdfFolder folder(host, pdfDir);

    CPrintDlg dialog(&items, nullptr, nullptr);
    g_nTicks = 0;
    g_nDialogTicks = 0;
    g_closed.clear();
    // Has to start before Execute, which does not return until the dialog is closed.
    const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 100, &PressPrint);
    EXPECT_EQ(CPrintDlg::kPrinted, dialog.Execute(nullptr, false));
    ::KillTimer(nullptr, nTimer);
    // Any caption here means that the last resort ended the dialog and not the click on Print.
    ASSERT_TRUE(g_closed.empty()) << "left open: " << CStringA(g_closed.c_str()).GetString();
    EXPECT_EQ(PrintRangeWholeTree, dialog.GetSettings().nRange);
    ASSERT_TRUE(folder.WaitForPdf(std::string(), marker, 60000)) << "no PDF with " << marker;
    size_t from = 0;
    for (const char* psz : {marker.c_str(), "Alpha note", "Alpha body text", "Beta note", "Beta body text", "Page 1."})
    {
        const size_t found = folder.GetText().find(psz, from);
        ASSERT_NE(std::string::npos, found) << "missing or out of order: " << psz;
        from = found;
    }
    host.Run("rm -f " + folder.GetQuotedPath());
}
