// Journeys of the note tree's drag and drop and clipboard: a note dragged
// onto another folder with the real pointer, a folder cut and pasted, a note
// copied to another program (read back with xclip) and files dropped from
// another program's window; after closing and a restart nothing is lost.
#include "DataFileBuilder.h"
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "Shared/framework/COleDataSource.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"
#include "tests/editor/X11ClipboardTool.h"

#include <gtest/gtest.h>

#include <ole2.h>
#include <shlobj.h>

#include <string>
#include <vector>

using namespace ProgramIds;

namespace
{
const wchar_t kXdotool[] = L"Z:\\usr\\bin\\xdotool";
const wchar_t kSourceClass[] = L"QmDropSourceWindow";

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A window of "another program" (the test process): a press on it drags the
// files it was given, as a file manager does.
class CFileDragWindow
{
public:
    explicit CFileDragWindow(const std::vector<CString>& paths) : m_paths(paths)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &WindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kSourceClass;
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowExW(WS_EX_TOPMOST, kSourceClass, L"files", WS_POPUP | WS_VISIBLE, 1120, 100, 140, 140,
                                   nullptr, nullptr, wc.hInstance, nullptr);
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ::UpdateWindow(m_hWnd);
    }
    ~CFileDragWindow() { ::DestroyWindow(m_hWnd); }

    POINT Center() const { return POINT{1190, 170}; }
    DWORD Effect() const { return m_dwEffect; }
    bool Dragged() const { return m_bDragged; }

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        auto* pThis = reinterpret_cast<CFileDragWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (nMessage == WM_LBUTTONDOWN && pThis != nullptr)
        {
            pThis->Drag();
            return 0;
        }
        return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }

    void Drag()
    {
        std::wstring list;
        for (const CString& strPath : m_paths)
        {
            list += strPath.GetString();
            list += L'\0';
        }
        list += L'\0';
        const size_t nBytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
        HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nBytes);
        auto* pDrop = static_cast<DROPFILES*>(::GlobalLock(hData));
        pDrop->pFiles = sizeof(DROPFILES);
        pDrop->fWide = TRUE;
        memcpy(reinterpret_cast<BYTE*>(pDrop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
        ::GlobalUnlock(hData);
        COleDataSource source;
        source.CacheGlobalData(CF_HDROP, hData);
        m_bDragged = true;
        m_dwEffect = source.DoDragDrop(DROPEFFECT_COPY);
    }

    std::vector<CString> m_paths;
    HWND m_hWnd = nullptr;
    DWORD m_dwEffect = DROPEFFECT_NONE;
    bool m_bDragged = false;
};

class TreeDragJourney : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ::OleInitialize(nullptr); }
    static void TearDownTestSuite() { ::OleUninitialize(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_driver.IsReady());
        if (::GetFileAttributesW(kXdotool) == INVALID_FILE_ATTRIBUTES || !m_xclip.IsReady())
        {
            GTEST_SKIP() << "xdotool or xclip is missing: " << CStringA(m_xclip.GetMissingText()).GetString();
        }
    }

    // The screen point of a tree row's title (rows found in the pixels).
    POINT RowPoint(size_t nRow, int x = 70)
    {
        HWND hTree = m_driver.FindChild(kTreeClass);
        std::vector<int> rows = m_driver.FindRowCenters(hTree);
        EXPECT_LT(nRow, rows.size());
        POINT pt = {x, nRow < rows.size() ? rows[nRow] : 0};
        ::ClientToScreen(hTree, &pt);
        return pt;
    }

    // The real pointer (xdotool) presses at from, passes the drag threshold
    // and releases at to, with a pause at every step; messages of this
    // process are pumped meanwhile.
    bool DragPointer(POINT from, POINT to)
    {
        char szCommand[400];
        std::snprintf(szCommand, sizeof(szCommand),
                      "xdotool mousemove %ld %ld sleep 0.4 mousedown 1 sleep 0.4 mousemove %ld %ld sleep 0.4 "
                      "mousemove %ld %ld sleep 0.4 mousemove %ld %ld sleep 0.6 mousemove %ld %ld sleep 0.6 mouseup 1 "
                      "sleep 0.4 mousemove 5 880",
                      from.x, from.y, from.x + 10, from.y + 2, (from.x + to.x) / 2, (from.y + to.y) / 2, to.x, to.y - 1,
                      to.x, to.y);
        return m_xclip.Run(szCommand, nullptr, 20000) == 0;
    }

    ProgramDriver m_driver;
    CX11ClipboardTool m_xclip;
};
} // namespace

TEST_F(TreeDragJourney, DragCutPasteCopyOutAndDropFilesInLoseNothing)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pAlpha = builder.AddFolder(builder.Root(), L"Alpha");
        builder.AddNote(pAlpha, L"A1", L"one");
        builder.AddNote(pAlpha, L"A2", L"two");
        CFolderItem* pBeta = builder.AddFolder(builder.Root(), L"Beta");
        builder.AddNote(pBeta, L"B1", L"bee and Caf\u00e9");
        builder.Expand(pAlpha);
        builder.Expand(pBeta);
    }
    ASSERT_TRUE(m_driver.WritePrefs());
    ASSERT_TRUE(m_driver.Start()) << CStringA(m_driver.ReadLog()).GetString();
    if (!m_driver.HasNoteTree())
    {
        m_driver.Kill();
        GTEST_SKIP() << "the program's main window has no note tree";
    }
    m_driver.BringToFront();
    m_driver.Send(kFocusTree, 0, 0);
    m_driver.Settle();

    // Rows: [root], Alpha, A1, A2, Beta, B1. A1 goes onto Beta: its first child.
    ASSERT_TRUE(DragPointer(RowPoint(2), RowPoint(4)));
    m_driver.Settle();

    // Rows: [root], Alpha, A2, Beta, A1, B1. Alpha is cut (into the recycle
    // bin after the question) and pasted into Beta, after B1.
    HWND hTree = m_driver.FindChild(kTreeClass);
    std::vector<int> rows = m_driver.FindRowCenters(hTree);
    ASSERT_GE(rows.size(), 6u);
    m_driver.Click(hTree, POINT{70, rows[1]});
    m_driver.PressKey('X', {VK_CONTROL});
    m_driver.AnswerMessageBoxes(IDYES, 2000);
    m_driver.Settle();
    rows = m_driver.FindRowCenters(hTree);
    ASSERT_GE(rows.size(), 4u);
    m_driver.Click(hTree, POINT{70, rows[3]}); // [root], Beta, A1, B1, the recycle bin ...
    m_driver.PressKey('V', {VK_CONTROL});
    m_driver.Settle();

    // B1 is copied: another program reads its text and its HTML.
    rows = m_driver.FindRowCenters(hTree);
    m_driver.Click(hTree, POINT{70, rows[3]}); // Beta, A1, B1: B1 is row 3
    m_driver.PressKey('C', {VK_CONTROL});
    m_driver.Settle();
    std::string text;
    std::string html;
    for (int i = 0; i < 3 && (text.empty() || html.empty()); ++i)
    {
        m_xclip.ReadTarget("UTF8_STRING", text);
        m_xclip.ReadTarget("text/html", html);
    }
    EXPECT_TRUE(Contains(text, "bee and Caf\xc3\xa9")) << text;
    EXPECT_TRUE(Contains(html, "<html")) << html;
    EXPECT_TRUE(Contains(html, "bee")) << html;

    // Two files dragged in from another window onto Beta.
    const CString strText = m_xclip.GetFolder() + L"Trip.TXT";
    const CString strPage = m_xclip.GetFolder() + L"Page.html";
    ASSERT_TRUE(WriteFileBytes(strText, "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
                                        "e aus Z\xC3\xBCrich"));
    ASSERT_TRUE(WriteFileBytes(strPage, "<html><body><p>a page from outside</p></body></html>"));
    {
        CFileDragWindow source({strText, strPage});
        ASSERT_TRUE(DragPointer(source.Center(), RowPoint(2)));
        EXPECT_TRUE(source.Dragged());
        EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), source.Effect());
    }
    m_driver.Settle();
    ASSERT_EQ(0, m_driver.Close());

    const std::string outline = m_driver.OutlineCaptions();
    EXPECT_EQ("Beta/A1", ToUtf8(m_driver.CaptionPath(L"A1"))) << outline;
    EXPECT_EQ("Beta/Alpha/A2", ToUtf8(m_driver.CaptionPath(L"A2"))) << outline;
    EXPECT_EQ("one", m_driver.NoteBody(L"Beta/A1"));
    EXPECT_EQ("two", m_driver.NoteBody(L"Beta/Alpha/A2"));
    EXPECT_EQ("bee and Caf\xc3\xa9", m_driver.NoteBody(L"Beta/B1"));
    // The importer made a note of each file, after A1 (the text file's note
    // comes untitled from the importer's text reading).
    const size_t nA1 = outline.find("note \"A1\"");
    const size_t nText = outline.find("note \"\"", nA1);
    const size_t nPage = outline.find("note \"Page\"", nA1);
    EXPECT_TRUE(nA1 != std::string::npos && nText != std::string::npos && nPage != std::string::npos && nText < nPage)
        << outline;
    EXPECT_EQ("a page from outside", m_driver.NoteBody(m_driver.CaptionPath(L"Page")));
    // The cut folder waits in the recycle bin with its note.
    EXPECT_NE(std::string::npos, outline.find("\"Alpha\"", outline.find("\"Alpha\"") + 1)) << outline;

    ASSERT_TRUE(m_driver.Start());
    ASSERT_EQ(0, m_driver.Close());
    EXPECT_EQ(outline, m_driver.OutlineCaptions());
}
