// Printing from the main window: File > Print of the selected folder and
// notes to the system's PDF queue, the PDF read back; then the preview,
// paged through.
#include "DataFileBuilder.h"
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "app/model/FolderItem.h"
#include "tests/app/PrintedPdfFolder.h"
#include "tests/editor/X11ClipboardTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace ProgramIds;

namespace
{
const UINT kFilePrint = 1080;
const UINT kFilePrintPreview = 1081;
const wchar_t kPrintClass[] = L"PrintDlg";
const wchar_t kPreviewClass[] = L"PrintPreviewDlg";
const int kPrintId = 4010;
const UINT kToolbarAction = 0x80a;
const int kNextPageId = 20;
const int kNotes = 3;
// The length is chosen for paging: three notes of 45 lines have to fill at least two pages, which
// the test asserts before it pages through the preview.
const int kLinesPerNote = 45;

// An unset variable comes back as an empty string, so callers need only one test for unset and
// empty.
std::string Env(const char* pszName)
{
    const char* p = std::getenv(pszName);
    return p != nullptr ? std::string(p) : std::string();
}

// nNote counts from 0 but the text from 1: NoteLine(0, 7) gives "Entry 7 of day 1". Both the notes
// and the list of expected lines are built with it, so they cannot drift apart.
std::string NoteLine(int nNote, int nLine)
{
    return "Entry " + std::to_string(nLine) + " of day " + std::to_string(nNote + 1);
}

// The largest child of the window: the preview's page canvas.
HWND LargestChild(HWND hParent)
{
    struct Search
    {
        HWND hFound = nullptr;
        LONG nArea = 0;
    } search;
    ::EnumChildWindows(
        hParent,
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            // A callback lambda may capture nothing, so the search state travels through lParam.
            auto* pSearch = reinterpret_cast<Search*>(lParam);
            RECT rect = {};
            ::GetWindowRect(hWnd, &rect);
            const LONG nArea = (rect.right - rect.left) * (rect.bottom - rect.top);
            // The comparison is strict: among equal areas the first window wins, and a window
            // without area is not taken. With no visible child the result stays null.
            if (::IsWindowVisible(hWnd) && nArea > pSearch->nArea)
            {
                pSearch->hFound = hWnd;
                pSearch->nArea = nArea;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

// Dark pixels in a horizontal band of the picture (fractions of its height).
int DarkPixels(const std::vector<DWORD>& pixels, int nWidth, int nHeight, double dFrom, double dTo)
{
    int nDark = 0;
    // The band includes its first row and excludes its last: for a height of 510, 0.02 to 0.12
    // covers rows 10 to 60.
    for (int y = static_cast<int>(nHeight * dFrom); y < static_cast<int>(nHeight * dTo); ++y)
    {
        for (int x = 0; x < nWidth; ++x)
        {
            const DWORD c = pixels[static_cast<size_t>(y * nWidth + x)];
            // Dark means that the three channels add up to less than 200 of 765: 0x404040 gives
            // 192 and counts, 0x808080 gives 384 and does not.
            nDark += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 200 ? 1 : 0;
        }
    }
    return nDark;
}

class PrintJourney : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a usable driver.
    void SetUp() override { ASSERT_TRUE(m_driver.IsReady()); }

    ProgramDriver m_driver;
};
} // namespace

TEST_F(PrintJourney, PrintTheTreeToThePdfQueueThenPageThroughThePreview)
{
    const std::string skip = Env("QM_PRINT_SKIP");
    const std::string queue = Env("QM_PRINT_QUEUE");
    const std::string pdfDir = Env("QM_PRINT_PDF_DIR");
    // A missing print setup skips the test instead of failing it. The text in QM_PRINT_SKIP goes
    // first and becomes the reason shown.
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
    // Time and process id make the caption unique, so a PDF left by another run is not taken for
    // this one.
    const std::string marker = "Diary" + std::to_string(static_cast<long long>(std::time(nullptr))) + "p" + std::to_string(::GetCurrentProcessId());
    {
        // The block ends the builder's life before the program starts on the same data file.
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pDiary = builder.AddFolder(builder.Root(), CString(marker.c_str()));
        for (int n = 0; n < kNotes; ++n)
        {
            CString strText;
            for (int i = 1; i <= kLinesPerNote; ++i)
            {
                strText += CString(NoteLine(n, i).c_str()) + (i < kLinesPerNote ? L"\r\n" : L"");
            }
            CString strTitle;
            strTitle.Format(L"Day %d", n + 1);
            builder.AddNote(pDiary, strTitle, strText);
        }
        builder.Expand(pDiary);
    }
    // The test picks no printer in the dialog; the queue comes from this entry, which must be
    // written before the start.
    ASSERT_TRUE(m_driver.WritePrefs(L"PrintingLastUsedPrinterName=" + CString(queue.c_str()) + L"\r\n"));
    if (!m_driver.StartWithTree())
    {
        GTEST_SKIP() << "no note tree";
    }
    // The folder and its three notes selected (Shift+Down).
    m_driver.FocusTree();
    // Home goes to the first row and Down to the folder below it. The notes can be reached with
    // Shift+Down only because the folder was expanded in the data file.
    m_driver.PressKey(VK_HOME);
    m_driver.PressKey(VK_DOWN);
    for (int n = 0; n < kNotes; ++n)
    {
        m_driver.PressKey(VK_DOWN, {VK_SHIFT});
    }
    m_driver.Settle();

    // File > Print, Print.
    CPrintedPdfFolder folder(host, pdfDir);
    // Posted, because a sent command could wait until its dialog closes, and the test has to work
    // that dialog meanwhile.
    m_driver.PostCommand(kFilePrint);
    HWND hDialog = m_driver.WaitForTopLevel(kPrintClass, 10000);
    ASSERT_NE(nullptr, hDialog) << CStringA(m_driver.MessageBoxTexts()).GetString();
    m_driver.BringWindowToFront(hDialog);
    ::Sleep(300);
    m_driver.ClickCenter(::GetDlgItem(hDialog, kPrintId));
    for (int i = 0; i < 100 && ::IsWindow(hDialog); ++i)
    {
        ::Sleep(100);
    }
    EXPECT_FALSE(::IsWindow(hDialog)) << "the dialog ends after printing";
    EXPECT_EQ(0, m_driver.DismissMessageBoxes());
    ASSERT_TRUE(folder.WaitForPdf(std::string(), marker, 60000)) << "no PDF with " << marker;
    const std::string& text = folder.GetText();
    size_t from = 0;
    std::vector<std::string> expected = {marker};
    for (int n = 0; n < kNotes; ++n)
    {
        expected.push_back("Day " + std::to_string(n + 1));
        for (int i = 1; i <= kLinesPerNote; ++i)
        {
            expected.push_back(NoteLine(n, i));
        }
    }
    for (const std::string& s : expected)
    {
        // Each search begins after the previous match, so a line that is present but too early in
        // the PDF fails as well.
        const size_t found = text.find(s, from);
        ASSERT_NE(std::string::npos, found) << "missing or out of order: " << s << " in:\n" << text;
        from = found + s.size();
    }
    // The job's page count from the log, the PDF's from pdfinfo.
    const CStringA strLogA(m_driver.ReadLog());
    const std::string log(strLogA.GetString());
    // The last such entry belongs to the job just printed; 19 is the length of the searched text,
    // so atoi starts at the number.
    const size_t nLaid = log.rfind("Print job laid out ");
    ASSERT_NE(std::string::npos, nLaid) << log;
    const int nPages = std::atoi(log.c_str() + nLaid + 19);
    ASSERT_GE(nPages, 2);
    const std::string pdf = folder.GetQuotedPath();
    std::string info;
    ASSERT_EQ(0, host.Run("pdfinfo " + pdf, &info));
    const size_t nPagesAt = info.find("Pages:");
    ASSERT_NE(std::string::npos, nPagesAt) << info;
    EXPECT_EQ(nPages, std::atoi(info.c_str() + nPagesAt + 6));
    for (int p = 1; p <= nPages; ++p)
    {
        // The full stop keeps "Page 1." from matching the footer of page 10.
        EXPECT_NE(std::string::npos, text.find("Page " + std::to_string(p) + ".")) << "footer of page " << p;
    }
    host.Run("rm -f " + pdf);

    // File > Print Preview: the print dialog with the preview over it, on
    // page 1 with the folder's caption at the top and the notes' lines below;
    // pages through to the last.
    m_driver.PostCommand(kFilePrintPreview);
    const HWND hPreview = m_driver.WaitForTopLevel(kPreviewClass, 15000);
    ASSERT_NE(nullptr, hPreview) << CStringA(m_driver.MessageBoxTexts()).GetString();
    hDialog = m_driver.WaitForTopLevel(kPrintClass, 5000);
    ASSERT_NE(nullptr, hDialog);
    m_driver.BringWindowToFront(hPreview);
    ::Sleep(300);
    const HWND hCanvas = LargestChild(hPreview);
    ASSERT_NE(nullptr, hCanvas);
    int nWidth = 0;
    int nHeight = 0;
    std::vector<DWORD> first = m_driver.ReadPixels(hCanvas, &nWidth, &nHeight);
    // The width and height are set only when pixels were read, so this check must come before they
    // are used.
    ASSERT_FALSE(first.empty());
    EXPECT_GT(DarkPixels(first, nWidth, nHeight, 0.02, 0.12), 10) << "the caption line at the top of page 1";
    const HWND hWhole = hPreview;
    std::vector<std::vector<DWORD>> pages = {first};
    EXPECT_GT(DarkPixels(pages[0], nWidth, nHeight, 0.3, 0.8), 100) << "the notes' lines on page 1";
    // One step more than there are pages to turn: with three pages, pictures 0, 1 and 2 must
    // differ from their neighbours, and picture 3, taken after a further step, must equal picture
    // 2.
    for (int p = 1; p <= nPages; ++p)
    {
        ::SendMessageW(hWhole, kToolbarAction, 0, kNextPageId);
        ::Sleep(200);
        pages.push_back(m_driver.ReadPixels(hCanvas));
    }
    for (int p = 1; p < nPages; ++p)
    {
        EXPECT_NE(pages[static_cast<size_t>(p - 1)], pages[static_cast<size_t>(p)]) << "page " << p + 1;
    }
    EXPECT_EQ(pages[static_cast<size_t>(nPages - 1)], pages[static_cast<size_t>(nPages)]) << "no page after the last";
    ::SendMessageW(hWhole, WM_CLOSE, 0, 0);
    // The print dialog is still open under the preview and must be cancelled before the program is
    // closed.
    m_driver.BringWindowToFront(hDialog);
    m_driver.ClickCenter(::GetDlgItem(hDialog, IDCANCEL));
    for (int i = 0; i < 50 && ::IsWindow(hDialog); ++i)
    {
        ::Sleep(100);
    }
    EXPECT_FALSE(::IsWindow(hDialog));
    EXPECT_EQ(0, m_driver.Close());
}
