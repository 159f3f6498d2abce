/*
 * Paints a contact sheet of the skin and the drawing primitives and can write it to a PNG. The
 * sheet is cleared to white, the skin's two panels are painted at the left, then four panels of
 * primitives at their right. Each primitive panel is drawn in a bitmap of its own and copied into
 * place, with its cells taken from one table of labels and draw functions. While the skin is
 * painted, a replaced DPI reader makes the screen metrics follow a variable instead of the real
 * screen; it has to be taken out again afterwards.
 */
#include "tools/skingallery/Gallery.h"

#include "Shared/images/DibImage.h"
#include "Shared/framework/CFont.h"
#include "Shared/framework/CPointArray.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/DrawPrimitives.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/UIFont.h"
#include "app/themes/AppSkin.h"
#include "tools/skingallery/GalleryBitmap.h"
#include "tools/skingallery/GalleryHost.h"
#include "tools/skingallery/SkinGallery.h"

#include <algorithm>

namespace
{
// Global because the DPI reader is a plain function pointer and can carry no state.
int g_nGalleryDpi = 96;
int ReadGalleryDpi(int)
{
    return g_nGalleryDpi;
}

// Cell sizes at 100 %; everything scales with the zoom's whole hundreds.
const int kCellWidth = 96;
// At scale 1 a cell's height splits into 16 for the label, 34 for the drawing and 6 of space
// below.
const int kCellHeight = 56;
const int kLabelHeight = 16;
const int kColumns = 4;
// Four columns by three rows hold exactly the 12 entries of kItems. A 13th would fall below the
// panel's bitmap unless this is raised.
const int kRows = 3;
const int kPanelTitle = 20;
const COLORREF kBackground = RGB(236, 238, 242);
const COLORREF kText = RGB(20, 24, 32);
const COLORREF kBlue = RGB(60, 110, 200);
const COLORREF kGreen = RGB(70, 160, 90);
const COLORREF kOrange = RGB(230, 140, 40);
const COLORREF kFrame = RGB(90, 90, 110);

struct GalleryItem
{
    // The draw functions are lambdas without captures, which is what lets them convert to a plain
    // pointer; all they need must come in as arguments.
    LPCWSTR pszLabel;
    void (*pfnDraw)(CBufferedPaintDC& dc, const RECT& area, int nScale);
};

void DrawHaloSample(CBufferedPaintDC& dc, const RECT& area, int nHalo)
{
    dc.FillSolidRect(&area, RGB(120, 120, 130));
    dc.SetTextColor(RGB(255, 255, 255));
    RECT text = area;
    dc.DrawTextWithHalo(L"Halo", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, nHalo);
    // The DC is shared by all cells, so the label colour is put back for the next one.
    dc.SetTextColor(kText);
}

const GalleryItem kItems[] = {
    {L"Glass rect", [](CBufferedPaintDC& dc, const RECT& a, int) { DrawGlassRect(&dc, a, kBlue, true, false, 100.0); }},
    {L"Glass round", [](CBufferedPaintDC& dc, const RECT& a, int) { DrawGlassRectFramed(&dc, a, kGreen, true); }},
    {L"Glass 40 %", [](CBufferedPaintDC& dc, const RECT& a, int) { DrawGlassRect(&dc, a, kOrange, true, true, 40.0); }},
    {L"Glass fill", [](CBufferedPaintDC& dc, const RECT& a, int) { DrawGlassFill(&dc, a, kBlue); }},
    {L"Gradient",
     [](CBufferedPaintDC& dc, const RECT& a, int) { FillGradientVertical(&dc, a, RGB(0, 0, 0), RGB(255, 255, 255)); }},
    {L"Cut corners", [](CBufferedPaintDC& dc, const RECT& a, int) { FillRectCutCorners(&dc, a, kGreen, true, true); }},
    {L"Cut left",
     [](CBufferedPaintDC& dc, const RECT& a, int) { FillRectCutCornersAlias(&dc, a, kOrange, true, false); }},
    {L"Framed rect",
     [](CBufferedPaintDC& dc, const RECT& a, int) { FillFramedRect(&dc, a, RGB(255, 255, 255), kFrame); }},
    {L"Lines",
     [](CBufferedPaintDC& dc, const RECT& a, int nScale)
     {
         const int nStep = 6 * nScale;
         DrawLine(&dc, a.left, a.top, a.right, a.bottom);
         DrawColorLine(&dc, a.left, a.top + nStep, a.right, a.top + nStep, kBlue);
         DrawDottedLine(&dc, a.left, a.bottom - nStep, a.right, a.bottom - nStep, kOrange);
     }},
    {L"Polygon",
     [](CBufferedPaintDC& dc, const RECT& a, int)
     {
         // Seven corners of an arrow pointing right. In an area 34 high a third is 11, so the
         // shaft is 12 high; the head starts at the middle.
         CPointArray arrow;
         const int cx = (a.left + a.right) / 2;
         arrow.Add(CPoint(a.left, a.top + (a.bottom - a.top) / 3));
         arrow.Add(CPoint(cx, a.top + (a.bottom - a.top) / 3));
         arrow.Add(CPoint(cx, a.top));
         arrow.Add(CPoint(a.right - 1, (a.top + a.bottom) / 2));
         arrow.Add(CPoint(cx, a.bottom - 1));
         arrow.Add(CPoint(cx, a.bottom - (a.bottom - a.top) / 3));
         arrow.Add(CPoint(a.left, a.bottom - (a.bottom - a.top) / 3));
         FillPolygon(&dc, arrow, kGreen, kFrame);
     }},
    {L"Halo 1", [](CBufferedPaintDC& dc, const RECT& a, int nScale) { DrawHaloSample(dc, a, nScale); }},
    {L"Halo 2", [](CBufferedPaintDC& dc, const RECT& a, int nScale) { DrawHaloSample(dc, a, 2 * nScale); }},
};

int ScaleOf(int nZoom)
{
    // Whole hundreds only and at least 1: 150 gives 1, 200 gives 2, 50 gives 1.
    return nZoom / 100 > 1 ? nZoom / 100 : 1;
}

SIZE PanelSize(int nZoom)
{
    const int s = ScaleOf(nZoom);
    // 384 x 188 at 100 % and 768 x 376 at 200 %.
    return {kColumns * kCellWidth * s, (kPanelTitle + kRows * kCellHeight) * s};
}

HFONT CreateLabelFont(int nZoom)
{
    // The caller takes over the font handle.
    const LOGFONTW lf = MakeUIFontDescription(85, L"Tahoma", false, false, nZoom);
    return ::CreateFontIndirectW(&lf);
}

// Labels sit at the cell's leading edge: the physical right when mirrored
// (the logical left of a right-to-left layout).
UINT TextFormat()
{
    return DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_LEFT;
}
} // namespace

// The skin's panels (scale 1, then scale 2 below it) come first, at the
// left; the primitives' panels follow to their right.
SIZE CGallery::GetSize()
{
    const SIZE small = PanelSize(100);
    const SIZE large = PanelSize(200);
    const SIZE skin = CSkinGallery::GetPanelSize();
    // The scale 2 skin panel is twice as wide and high as the first, so the two stacked need a
    // width of 2 and a height of 3 panels plus the gap of 8. The sheet is as high as the taller of
    // the skin column and the two large panels.
    return {2 * skin.cx + 8 + small.cx + large.cx, std::max<LONG>(3 * skin.cy + 8, large.cy * 2)};
}

void CGallery::PaintCells(HDC hdc, int nZoom, bool bMirrored)
{
    CBufferedPaintDC dc;
    dc.Attach(hdc);
    const int s = ScaleOf(nZoom);
    CFont font;
    font.Attach(CreateLabelFont(nZoom));
    dc.Select(font.GetSafeHandle());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kText);
    CString title;
    title.Format(L"%d %%%s", nZoom, bMirrored ? L" mirrored" : L"");
    RECT titleRect = {4 * s, 0, kColumns * kCellWidth * s - 4 * s, kPanelTitle * s};
    dc.DrawText(title, -1, &titleRect, TextFormat());
    int nIndex = 0;
    for (const GalleryItem& item : kItems)
    {
        // Cells fill row by row: index 9 is column 1, row 2, so at scale 1 it starts at x = 96, y
        // = 20 + 2 * 56 = 132.
        const int x = (nIndex % kColumns) * kCellWidth * s;
        const int y = (kPanelTitle + (nIndex / kColumns) * kCellHeight) * s;
        RECT label = {x + 6 * s, y, x + (kCellWidth - 6) * s, y + kLabelHeight * s};
        dc.DrawText(item.pszLabel, -1, &label, TextFormat());
        const RECT area = {x + 6 * s, label.bottom, x + (kCellWidth - 6) * s, y + (kCellHeight - 6) * s};
        item.pfnDraw(dc, area, s);
        ++nIndex;
    }
    // The font must leave the DC before it is destroyed, and the DC itself goes back to the
    // caller, who still copies from it and deletes it.
    dc.RestoreObjects();
    dc.Detach();
}

void CGallery::PaintPanel(HDC hdc, const POINT& origin, int nZoom, bool bMirrored)
{
    // Drawn into a bitmap of its own, whose layout is right to left when
    // mirrored; the finished pixels are copied in left to right.
    const SIZE size = PanelSize(nZoom);
    HDC hPanel = ::CreateCompatibleDC(hdc);
    // Made to match hdc, not hPanel: a new memory DC holds a monochrome bitmap, and one compatible
    // with it would lose the colours.
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hdc, size.cx, size.cy);
    HGDIOBJ hOld = ::SelectObject(hPanel, hBitmap);
    const RECT all = {0, 0, size.cx, size.cy};
    ::SetBkColor(hPanel, kBackground);
    ::ExtTextOutW(hPanel, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    if (bMirrored)
    {
        ::SetLayout(hPanel, LAYOUT_RTL);
    }
    // The right-to-left layout applies to the cells only. It is reset before the copy, which would
    // otherwise reflect the pixels.
    PaintCells(hPanel, nZoom, bMirrored);
    ::SetLayout(hPanel, 0);
    ::BitBlt(hdc, origin.x, origin.y, size.cx, size.cy, hPanel, 0, 0, SRCCOPY);
    ::SelectObject(hPanel, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hPanel);
}

void CGallery::Paint(HDC hdc)
{
    const SIZE small = PanelSize(100);
    const SIZE large = PanelSize(200);
    const SIZE all = GetSize();
    const RECT whole = {0, 0, all.cx, all.cy};
    ::SetBkColor(hdc, RGB(255, 255, 255));
    ::ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &whole, nullptr, 0, nullptr);
    const SIZE skin = CSkinGallery::GetPanelSize();
    PaintSkin(hdc);
    const LONG x = 2 * skin.cx + 8;
    PaintPanel(hdc, {x, 0}, 100, false);
    // Each mirrored panel lies below its plain counterpart, the small one after a gap of 8.
    PaintPanel(hdc, {x, small.cy + 8}, 100, true);
    PaintPanel(hdc, {x + small.cx, 0}, 200, false);
    PaintPanel(hdc, {x + small.cx, large.cy}, 200, true);
}

void CGallery::PaintSkin(HDC hdc)
{
    // Lives longer than the skin, which is declared after it.
    CGalleryHost host;
    SetScreenDpiReader(&ReadGalleryDpi);
    // Set anew on each call, because the previous one leaves 192 behind.
    g_nGalleryDpi = 96;
    CAppSkin skin;
    // If the skin does not load, its part of the sheet stays white and the rest is still painted.
    if (skin.Load(L"Vevo Rovar", false))
    {
        CSkinGallery::PaintPanel(hdc, {0, 0}, skin);
        g_nGalleryDpi = 192;
        // The new DPI has no effect on the loaded skin until its scale is updated; the fonts are
        // then made again for that scale.
        skin.UpdateScale();
        skin.CreateFonts();
        CSkinGallery::PaintPanel(hdc, {0, CSkinGallery::GetPanelSize().cy + 8}, skin);
    }
    SetScreenDpiReader(nullptr);
    // Metrics cached at the replaced DPI must not be used by code that runs later.
    ResetScreenMetricsCaches();
}

bool CGallery::SavePng(LPCWSTR pszPath)
{
    const SIZE size = GetSize();
    // Needed only for the call; the pixels are drawn through the DC.
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateGalleryBitmap(size.cx, size.cy, &pBits);
    HDC hdc = ::CreateCompatibleDC(nullptr);
    if (hBitmap == nullptr || hdc == nullptr)
    {
        return false;
    }
    HGDIOBJ hOld = ::SelectObject(hdc, hBitmap);
    Paint(hdc);
    ::SelectObject(hdc, hOld);
    ::DeleteDC(hdc);
    CDibImage image;
    // The bitmap is already out of the DC here and is deleted only after its pixels have been
    // read.
    const bool bSaved = image.CreateFromBitmap(hBitmap) && image.SavePngFile(pszPath);
    ::DeleteObject(hBitmap);
    return bSaved;
}
