#include "app/core/MainAppConnector.h"
#include "app/print/PrintJob.h"
#include "app/print/PrintPreviewDlg.h"

#include "Shared/controls/SToolBar.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeNoteNode.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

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
} // namespace

// The preview opens on page 1 with its caption drawn, pages on to the last
// one, and the toolbar follows page and zoom.
TEST(PrintPreviewTest, ShowsFirstPageAndPagesToTheLast)
{
    CMainAppConnector connector;
    CSkin skin;
    ASSERT_TRUE(skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
    skin.UpdateScale();
    skin.CreateFonts();
    CTreeDefaultFolder root(nullptr, false, CRecordId(1));
    auto* pNote = static_cast<CTreeNoteNode*>(root.AddChildNote(false, CRecordId(2), -1, 0, false));
    pNote->SetTitle(L"A caption line in bold letters", false);
    CRichTextDocument document;
    for (int i = 0; i < 120; ++i)
    {
        CRichTextLine line;
        line.SetText(L"Some text of the note");
        document.InsertLine(line);
    }
    pNote->SetDocument(document, false);
    CTreeNodeArray items;
    items.Add(pNote);
    CPrintSettings settings;
    settings.pItems = &items;
    HDC hReference = ::CreateCompatibleDC(nullptr);
    {
        CPrintJob job(nullptr, &settings, nullptr, &skin);
        ASSERT_TRUE(job.BeginOnReference(hReference, PrintPageMetrics{800, 1000, 96, 96}));
        const int nPages = job.GetPageCount();
        ASSERT_GE(nPages, 3);

        CPrintPreviewDlg preview(&job, nullptr);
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
    ::DeleteDC(hReference);
}
