#include "app/core/MainAppConnector.h"
#include "app/print/PrintJob.h"
#include "app/print/PrintPreviewDlg.h"

#include "Shared/controls/SScrollBar.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CDC.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeNoteNode.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/controls/SkinnedWindowTestSupport.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
bool IsEnabled(CSToolBar* pBar, int nId)
{
    const int nIndex = pBar->FindButton(nId);
    return nIndex >= 0 && pBar->GetButton(nIndex).m_bEnabled;
}

// Dark pixels of a band of the window's client area (fractions of its
// height), read back from the screen.
int DarkPixels(CWnd& wnd, const RECT& sheet, double dFrom, double dTo)
{
    const int cx = sheet.right - sheet.left;
    const int cy = sheet.bottom - sheet.top;
    const int y0 = sheet.top + static_cast<int>(cy * dFrom);
    const int y1 = sheet.top + static_cast<int>(cy * dTo);
    HDC hWindow = ::GetDC(wnd.GetSafeHwnd());
    HDC hMem = ::CreateCompatibleDC(hWindow);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hWindow, cx, y1 - y0);
    const HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    ::BitBlt(hMem, 0, 0, cx, y1 - y0, hWindow, sheet.left, y0, SRCCOPY);
    int nDark = 0;
    for (int y = 0; y < y1 - y0; ++y)
    {
        for (int x = 2; x < cx - 2; ++x)
        {
            const COLORREF cr = ::GetPixel(hMem, x, y);
            nDark += GetRValue(cr) + GetGValue(cr) + GetBValue(cr) < 200 ? 1 : 0;
        }
    }
    ::SelectObject(hMem, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMem);
    ::ReleaseDC(wnd.GetSafeHwnd(), hWindow);
    return nDark;
}

LPARAM Lp(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

bool IsNear(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b)) <
           24;
}

// Pixels where two equally large pictures differ (channel sums 24 or more apart).
int DifferentPixels(const CScreenPixels& a, const CScreenPixels& b)
{
    int nDifferent = 0;
    for (int y = 0; y < a.Height(); ++y)
    {
        for (int x = 0; x < a.Width(); ++x)
        {
            nDifferent += IsNear(a.At(x, y), b.At(x, y)) ? 0 : 1;
        }
    }
    return nDifferent;
}

// Pixels of a button unlike the bar's background, read at the button's left
// edge in the same row.
int DrawnPixels(const CScreenPixels& button)
{
    int nDrawn = 0;
    for (int y = 0; y < button.Height(); ++y)
    {
        for (int x = 1; x < button.Width(); ++x)
        {
            nDrawn += IsNear(button.At(x, y), button.At(0, y)) ? 0 : 1;
        }
    }
    return nDrawn;
}

// A button image of the skin's big bar drawn enabled and idle into a bitmap.
std::vector<COLORREF> SkinButtonPixels(CSkin& skin, int nImage, SIZE size)
{
    HDC hMemory = ::CreateCompatibleDC(nullptr);
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateTopDownDib(size.cx, size.cy, &pBits);
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    CDC dc;
    dc.Attach(hMemory);
    skin.DrawToolbarButton(false, &dc, POINT{0, 0}, nImage, CString(), 0xFEFFFF, true, false, false, false);
    dc.Detach();
    ::GdiFlush();
    std::vector<COLORREF> pixels(static_cast<size_t>(size.cx) * size.cy);
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        pixels[i] = DibPixelColor(static_cast<const DWORD*>(pBits)[i]);
    }
    ::SelectObject(hMemory, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemory);
    return pixels;
}

int DifferentPixels(const CScreenPixels& a, const std::vector<COLORREF>& b)
{
    int nDifferent = 0;
    for (int y = 0; y < a.Height(); ++y)
    {
        for (int x = 0; x < a.Width(); ++x)
        {
            nDifferent += IsNear(a.At(x, y), b[static_cast<size_t>(y) * a.Width() + x]) ? 0 : 1;
        }
    }
    return nDifferent;
}
} // namespace

// The default skin, a note of several pages laid out on a reference page of
// 800 x 1000 pixels at 96 DPI, and the preview of it.
class PrintPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
        m_skin.UpdateScale();
        m_skin.CreateFonts();
        auto* pNote = static_cast<CTreeNoteNode*>(m_root.AddChildNote(false, CRecordId(2), -1, 0, false));
        pNote->SetTitle(L"A caption line in bold letters", false);
        CRichTextDocument document;
        for (int i = 0; i < 120; ++i)
        {
            CRichTextLine line;
            line.SetText(L"Some text of the note");
            document.InsertLine(line);
        }
        pNote->SetDocument(document, false);
        m_items.Add(pNote);
        m_settings.pItems = &m_items;
        m_hReference = ::CreateCompatibleDC(nullptr);
        m_pJob = std::make_unique<CPrintJob>(nullptr, &m_settings, nullptr, &m_skin);
        ASSERT_TRUE(m_pJob->BeginOnReference(m_hReference, PrintPageMetrics{800, 1000, 96, 96}));
        ASSERT_GE(m_pJob->GetPageCount(), 3);
    }

    void TearDown() override
    {
        m_pJob.reset();
        ::DeleteDC(m_hReference);
    }

    // Opens the preview at the screen's top left, shown and painted.
    void Show(CPrintPreviewDlg& preview, int cx, int cy)
    {
        ASSERT_TRUE(preview.Open(nullptr));
        preview.MoveWindow(0, 0, cx, cy);
        preview.ShowWindow(SW_SHOW);
        preview.RecalcLayout(false);
        Repaint(preview);
    }

    static void Repaint(CPrintPreviewDlg& preview)
    {
        preview.UpdateWindow();
        PumpPending();
        preview.Canvas().UpdateWindow();
        preview.Toolbar()->UpdateWindow();
        PumpPending();
    }

    CMainAppConnector m_connector;
    CSkin m_skin;
    CTreeDefaultFolder m_root{nullptr, false, CRecordId(1)};
    CTreeNodeArray m_items;
    CPrintSettings m_settings;
    HDC m_hReference = nullptr;
    std::unique_ptr<CPrintJob> m_pJob;
};

// The preview opens on page 1 with its caption drawn, pages on to the last
// one, and the toolbar follows page and zoom.
TEST_F(PrintPreviewTest, ShowsFirstPageAndPagesToTheLast)
{
    const int nPages = m_pJob->GetPageCount();
    CPrintPreviewDlg preview(m_pJob.get(), nullptr);
    ASSERT_TRUE(preview.Open(nullptr));
    preview.MoveWindow(0, 0, 640, 720);
    preview.ShowWindow(SW_SHOW);
    preview.UpdateWindow();
    PumpPending();
    CPrintPreviewCanvas& canvas = preview.Canvas();
    canvas.UpdateWindow();
    PumpPending();
    EXPECT_EQ(0, canvas.GetHighestPainted());
    const RECT sheet = canvas.GetSheetRect();
    ASSERT_GT(sheet.bottom - sheet.top, 100);
    // Page 1: the caption near the top margin is drawn; the band above
    // the margin is blank paper.
    EXPECT_GT(DarkPixels(canvas, sheet, 0.037, 0.07), 20);
    EXPECT_EQ(0, DarkPixels(canvas, sheet, 0.005, 0.03));
    CString strStatus = preview.GetStatusText();
    EXPECT_EQ(0, strStatus.Find(L"Page 1 of ")) << strStatus.GetString();
    EXPECT_FALSE(IsEnabled(preview.Toolbar(), CPrintPreviewDlg::kPrevPageId));
    EXPECT_TRUE(IsEnabled(preview.Toolbar(), CPrintPreviewDlg::kNextPageId));

    for (int p = 1; p < nPages; ++p)
    {
        preview.RunAction(CPrintPreviewDlg::kNextPageId);
        canvas.UpdateWindow();
        PumpPending();
        EXPECT_EQ(p, canvas.GetHighestPainted());
    }
    EXPECT_EQ(nPages - 1, canvas.GetPage());
    EXPECT_FALSE(IsEnabled(preview.Toolbar(), CPrintPreviewDlg::kNextPageId));
    preview.RunAction(CPrintPreviewDlg::kNextPageId);
    EXPECT_EQ(nPages - 1, canvas.GetPage());

    // Zoom: fitted -> 100 % -> 200 % -> 400 %, where zooming in stops.
    const int steps[] = {3, 2, 1, 1};
    for (int nStep : steps)
    {
        preview.RunAction(CPrintPreviewDlg::kZoomInId);
        EXPECT_EQ(nStep, canvas.GetZoom());
    }
    EXPECT_FALSE(IsEnabled(preview.Toolbar(), CPrintPreviewDlg::kZoomInId));
    preview.RunAction(CPrintPreviewDlg::kFitId);
    EXPECT_EQ(0, canvas.GetZoom());
    preview.RunAction(CPrintPreviewDlg::kZoomOutId);
    EXPECT_EQ(3, canvas.GetZoom());
    preview.DestroyWindow();
}

// Each of the seven buttons shows a picture of its own, read back from the
// screen: drawn on the bar, unlike the other six and unlike every image of
// the main bar; a click on one still acts by the button's id.
TEST_F(PrintPreviewTest, ToolbarButtonsShowPicturesOfTheirOwn)
{
    CPrintPreviewDlg preview(m_pJob.get(), nullptr);
    Show(preview, 640, 720);
    // Page 2 at 200 %: every button enabled.
    preview.RunAction(CPrintPreviewDlg::kNextPageId);
    preview.Canvas().SetZoom(2);
    preview.UpdateToolbar();
    Repaint(preview);
    CSToolBar* pBar = preview.Toolbar();
    std::vector<CScreenPixels> shown;
    for (int nId = CPrintPreviewDlg::kPrintId; nId <= CPrintPreviewDlg::kFitId; ++nId)
    {
        ASSERT_TRUE(IsEnabled(pBar, nId)) << nId;
        shown.emplace_back(pBar->GetButtonRect(nId));
        EXPECT_GT(DrawnPixels(shown.back()), 60) << "button " << nId << " is blank";
    }
    for (size_t i = 0; i < shown.size(); ++i)
    {
        for (size_t j = i + 1; j < shown.size(); ++j)
        {
            EXPECT_GT(DifferentPixels(shown[i], shown[j]), 20) << "buttons " << 18 + i << " and " << 18 + j;
        }
    }
    const SIZE size = m_skin.GetToolbarButtonSize(false, 1, false);
    ASSERT_EQ(size.cx, shown[0].Width());
    ASSERT_EQ(size.cy, shown[0].Height());
    // The check itself: the same image drawn straight by the skin matches.
    EXPECT_EQ(0, DifferentPixels(shown[0], SkinButtonPixels(m_skin, 35, size)));
    for (int nImage = 1; nImage <= 34; ++nImage)
    {
        const std::vector<COLORREF> image = SkinButtonPixels(m_skin, nImage, size);
        for (size_t i = 0; i < shown.size(); ++i)
        {
            EXPECT_GT(DifferentPixels(shown[i], image), 20) << "button " << 18 + i << " shows main image " << nImage;
        }
    }

    RECT next = pBar->GetButtonRect(CPrintPreviewDlg::kNextPageId);
    ::MapWindowPoints(nullptr, pBar->GetSafeHwnd(), reinterpret_cast<POINT*>(&next), 2);
    const LPARAM at = Lp((next.left + next.right) / 2, (next.top + next.bottom) / 2);
    pBar->SendMessage(WM_MOUSEMOVE, 0, at);
    pBar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    pBar->SendMessage(WM_LBUTTONUP, 0, at);
    PumpPending();
    EXPECT_EQ(2, preview.Canvas().GetPage());
    preview.DestroyWindow();
}

namespace
{
// The rectangle in the canvas's client coordinates.
RECT InCanvas(CPrintPreviewCanvas& canvas, HWND hWnd)
{
    RECT rect = {};
    ::GetWindowRect(hWnd, &rect);
    ::MapWindowPoints(nullptr, canvas.GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

int DarkPixels(const CScreenPixels& pixels)
{
    int nDark = 0;
    for (int y = 0; y < pixels.Height(); ++y)
    {
        for (int x = 0; x < pixels.Width(); ++x)
        {
            const COLORREF cr = pixels.At(x, y);
            nDark += GetRValue(cr) + GetGValue(cr) + GetBValue(cr) < 200 ? 1 : 0;
        }
    }
    return nDark;
}

// The visible part of the sheet, read from the screen.
CScreenPixels SheetPixels(CPrintPreviewCanvas& canvas)
{
    RECT client = {};
    canvas.GetClientRect(&client);
    RECT sheet = canvas.GetSheetRect();
    ::IntersectRect(&sheet, &sheet, &client);
    ::MapWindowPoints(canvas.GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&sheet), 2);
    return CScreenPixels(sheet);
}
} // namespace

// The sheet is a picture of paper: a mirrored canvas centres it when it is
// smaller than the canvas, puts the vertical bar at its left edge with the
// sheet centred in the room beside it, and shows the page exactly as the
// unmirrored canvas does.
TEST_F(PrintPreviewTest, MirroredCanvasPlacesTheSheetLikePaper)
{
    TempFolder folder;
    WriteLanguageModule(folder.File(L"English.lng"), L"English (Default)", L"OK_BUTTON=OK\r\n");
    WriteLanguageModule(folder.File(L"Hebrew.lng"), L"Hebrew", L"OK_BUTTON=\x05D0\x05D9\r\n");
    auto pLanguage = std::make_unique<CLanguage>(folder.Path() + L"\\");
    ASSERT_TRUE(pLanguage->Load(L"English (Default)"));
    IsMirroredLayout(true);

    CPrintPreviewDlg preview(m_pJob.get(), nullptr);
    Show(preview, 640, 460);
    CPrintPreviewCanvas& canvas = preview.Canvas();
    RECT client = {};
    canvas.GetClientRect(&client);
    const int nBar = CSScrollBar::GetThickness() + 1;
    struct Shot
    {
        RECT fitted;
        RECT sheet;
        RECT bar;
    } shots[2] = {};
    std::vector<CScreenPixels> pictures;
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        if (nPass == 1)
        {
            ASSERT_TRUE(pLanguage->Load(L"Hebrew"));
            ASSERT_TRUE(IsMirroredLayout(true));
        }
        canvas.SetZoom(CPrintPreviewCanvas::kFitStep);
        canvas.ApplyZoom();
        shots[nPass].fitted = canvas.GetSheetRect();
        // 50 %: a sheet of 400 x 500 pixels, taller than the canvas only.
        canvas.SetZoom(4);
        Repaint(preview);
        const HWND hVertical = ::GetDlgItem(canvas.GetSafeHwnd(), 10000);
        ASSERT_TRUE(::IsWindowVisible(hVertical));
        ASSERT_FALSE(::IsWindowVisible(::GetDlgItem(canvas.GetSafeHwnd(), 10001)));
        shots[nPass].sheet = canvas.GetSheetRect();
        shots[nPass].bar = InCanvas(canvas, hVertical);
        pictures.push_back(SheetPixels(canvas));
    }
    const RECT& fitted = shots[1].fitted;
    EXPECT_TRUE(::EqualRect(&shots[0].fitted, &fitted));
    EXPECT_NEAR(fitted.left - client.left, client.right - fitted.right, 1);
    EXPECT_EQ(client.right, shots[0].bar.right);
    EXPECT_EQ(client.left, shots[1].bar.left);
    const RECT rooms[2] = {{client.left, 0, client.right - nBar, 0}, {client.left + nBar, 0, client.right, 0}};
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        const RECT& sheet = shots[nPass].sheet;
        EXPECT_EQ(400, sheet.right - sheet.left);
        EXPECT_NEAR(sheet.left - rooms[nPass].left, rooms[nPass].right - sheet.right, 1) << nPass;
    }
    ASSERT_EQ(pictures[0].Width(), pictures[1].Width());
    ASSERT_EQ(pictures[0].Height(), pictures[1].Height());
    EXPECT_GT(DarkPixels(pictures[1]), 200);
    EXPECT_TRUE(pictures[0] == pictures[1]) << DifferentPixels(pictures[0], pictures[1]) << " pixels differ";
    preview.DestroyWindow();
    pLanguage.reset();
    IsMirroredLayout(true);
}
