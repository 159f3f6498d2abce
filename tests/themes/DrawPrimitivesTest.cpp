/*
 * Checks the drawing helpers in two ways: by reading pixels back from an off-screen bitmap, and by
 * replaying the metafile a drawing leaves, to see which GDI objects it made and where its text
 * went. MemoryCanvas serves the pixel tests; RecordDrawing and CollectRecord serve the metafile
 * ones. One table of primitives goes through both, once for leftover objects and once for the pen,
 * brush and font being put back. Some expected colours come from GetGradientRowColor and
 * GetGlassColors, which have tests of their own, so a failure there can show up again in the row
 * tests. The last test follows a cached bitmap through repeated paints of a window.
 */
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/DrawPrimitives.h"

#include "Shared/core/Color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// A memory DC with a 24-bit bitmap of the given size, filled white.
class MemoryCanvas
{
public:
    MemoryCanvas(int nWidth, int nHeight)
    {
        m_dc.CreateCompatibleDC(nullptr);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = nWidth;
        // The negative height makes the bitmap top-down. With 24 bits a channel keeps all its 8
        // bits, so a pixel reads back as exactly the COLORREF that was drawn.
        info.bmiHeader.biHeight = -nHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void* pBits = nullptr;
        m_bitmap.Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0));
        m_hOld = m_dc.SelectObject(m_bitmap.GetSafeHandle());
        m_dc.FillSolidRect(0, 0, nWidth, nHeight, RGB(255, 255, 255));
    }
    // Members are destroyed in reverse order, the bitmap before the DC, and GDI does not delete a
    // bitmap that is still selected. The DC's first bitmap therefore has to go back in here.
    ~MemoryCanvas() { m_dc.SelectObject(m_hOld); }

    CBufferedPaintDC& DC() { return m_dc; }
    COLORREF Pixel(int x, int y) const { return m_dc.GetPixel(x, y); }

private:
    CBufferedPaintDC m_dc;
    CBitmap m_bitmap;
    HGDIOBJ m_hOld = nullptr;
};
} // namespace

// Row r of n lies r/n of the way from top to bottom colour, with the fraction dropped: over 4 rows
// from 0 to 255, row 1 is 63.75 and becomes 63, row 3 becomes 191. The last row stops short of the
// bottom colour.
TEST(DrawPrimitivesTest, GradientRowsStepFromTheTopColour)
{
    struct Case
    {
        int nRow;
        BYTE nLevel;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 63}, Case{2, 127}, Case{3, 191}})
    {
        EXPECT_EQ(RGB(c.nLevel, c.nLevel, c.nLevel), GetGradientRowColor(RGB(0, 0, 0), RGB(255, 255, 255), c.nRow, 4))
            << c.nRow;
    }
}

// The second argument scales the lightening: the upper top goes 70 % of the way to white at 100,
// 35 % at 50, and stays put at 0. Red 100 at full strength gives 100 + 155 * 70 / 100 = 208 in
// whole numbers.
TEST(DrawPrimitivesTest, GlassColoursAreTheColourLightenedByThePercentage)
{
    GlassColors full = GetGlassColors(RGB(100, 20, 0), 100.0);
    EXPECT_EQ(RGB(70, 0, 0), full.crFrame); // darkened by 30, clamped
    EXPECT_EQ(RGB(100 + 155 * 70 / 100, 20 + 235 * 70 / 100, 255 * 70 / 100), full.crUpperTop);
    EXPECT_EQ(RGB(100 + 155 * 30 / 100, 20 + 235 * 30 / 100, 255 * 30 / 100), full.crUpperBottom);
    EXPECT_EQ(RGB(100, 20, 0), full.crLowerTop);
    EXPECT_EQ(RGB(100 + 155 * 20 / 100, 20 + 235 * 20 / 100, 255 * 20 / 100), full.crLowerBottom);
    GlassColors half = GetGlassColors(RGB(0, 0, 0), 50.0);
    EXPECT_EQ(RGB(89, 89, 89), half.crUpperTop); // 35 %
    GlassColors none = GetGlassColors(RGB(10, 20, 30), 0.0);
    EXPECT_EQ(RGB(10, 20, 30), none.crUpperTop);
}

// Right and bottom are exclusive, so {0, 0, 10, 5} covers rows 0 to 4. The frame takes rows 0 and
// 4, the upper gradient rows 1 and 2, the lower part row 3. Row 6 is outside and must stay white.
TEST(DrawPrimitivesTest, FramedGlassRectRows)
{
    const COLORREF crColor = RGB(0, 0, 200);
    GlassColors colors = GetGlassColors(crColor, 100.0);
    // 5 pixels high with a frame: two light rows, one lower row inside the frame.
    MemoryCanvas canvas(10, 8);
    DrawGlassRect(&canvas.DC(), {0, 0, 10, 5}, crColor, true, false, 100.0);
    EXPECT_EQ(colors.crFrame, canvas.Pixel(0, 0));
    EXPECT_EQ(colors.crFrame, canvas.Pixel(9, 4));
    EXPECT_EQ(colors.crUpperTop, canvas.Pixel(4, 1));
    EXPECT_EQ(GetGradientRowColor(colors.crUpperTop, colors.crUpperBottom, 1, 2), canvas.Pixel(4, 2));
    EXPECT_EQ(colors.crLowerTop, canvas.Pixel(4, 3));
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(4, 6));

    // 2 pixels high: the frame alone.
    MemoryCanvas thin(10, 4);
    DrawGlassRect(&thin.DC(), {0, 0, 10, 2}, crColor, true, true, 100.0);
    EXPECT_EQ(RGB(255, 255, 255), thin.Pixel(0, 0)); // round frame: no corner pixel
    EXPECT_EQ(colors.crFrame, thin.Pixel(4, 0));
    EXPECT_EQ(colors.crFrame, thin.Pixel(4, 1));
}

// Offsets count from the corner of a 5 by 5 square whose centre, (2, 2), is the text itself. The
// twelve points are those within distance 2 of the centre, without the centre: (1, 1) belongs, (0,
// 1) does not. Their order is compared too.
TEST(DrawPrimitivesTest, HaloOffsetsForSizeTwo)
{
    POINT offsets[16] = {};
    ASSERT_EQ(12, CBufferedPaintDC::GetHaloOffsets(2, offsets, 16));
    std::vector<std::pair<int, int>> actual;
    for (int i = 0; i < 12; ++i)
    {
        actual.emplace_back(offsets[i].x, offsets[i].y);
    }
    std::vector<std::pair<int, int>> expected = {{1, 2}, {3, 2}, {2, 3}, {2, 1}, {1, 1}, {3, 3},
                                                 {1, 3}, {3, 1}, {0, 2}, {4, 2}, {2, 4}, {2, 0}};
    EXPECT_EQ(expected, actual);
    // Size 0 yields no offsets, so a null buffer is accepted.
    EXPECT_EQ(0, CBufferedPaintDC::GetHaloOffsets(0, nullptr, 0));
}

TEST(DrawPrimitivesTest, TextWithHaloDrawsAContrastingOutline)
{
    MemoryCanvas canvas(60, 30);
    CBufferedPaintDC& dc = canvas.DC();
    dc.SelectDefaultFont();
    // Grey differs from both the text colour and its contrast, so a black or white pixel found
    // later must come from the text call.
    dc.FillSolidRect(0, 0, 60, 30, RGB(128, 128, 128));
    dc.SetTextColor(RGB(255, 255, 255)); // its contrast is black
    // Set before the call so that the check below can tell whether the mode was handed back.
    dc.SetBkMode(OPAQUE);
    RECT rect = {0, 0, 60, 30};
    dc.DrawTextWithHalo(L"WW", 2, &rect, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX, 2);
    bool bBlack = false;
    bool bWhite = false;
    for (int y = 0; y < 30; ++y)
    {
        for (int x = 0; x < 60; ++x)
        {
            bBlack = bBlack || canvas.Pixel(x, y) == RGB(0, 0, 0);
            bWhite = bWhite || canvas.Pixel(x, y) == RGB(255, 255, 255);
        }
    }
    EXPECT_TRUE(bBlack);
    EXPECT_TRUE(bWhite);
    EXPECT_EQ(OPAQUE, dc.GetBkMode());
    EXPECT_EQ(RGB(255, 255, 255), dc.GetTextColor());

    // With DT_CALCRECT the call measures. The size-2 offsets alone span 0 to 4, so a right edge
    // above 4 means the text's own width is in the result.
    RECT measure = {0, 0, 0, 0};
    dc.DrawTextWithHalo(L"WW", 2, &measure, DT_CALCRECT | DT_SINGLELINE, 2);
    EXPECT_EQ(0, measure.left);
    EXPECT_EQ(0, measure.top);
    EXPECT_GT(measure.right, 4);
}

namespace
{
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(200, 0, 0);
const COLORREF kBlue = RGB(0, 0, 200);

// What a drawing call did, read from an enhanced metafile: the GDI objects it
// created and left undeleted, and its text outputs with their colours.
struct DrawingRecord
{
    int nCreated = 0;
    // Object numbers within the metafile, not live GDI handles. A number can be used again after
    // its object is deleted.
    std::vector<DWORD> leftObjects;
    std::vector<POINT> textPositions;
    // Runs parallel to textPositions: entry i is the colour in force when text i was put out.
    std::vector<COLORREF> textColours;
};

const char kBeginMark[] = "qm-begin";
const char kEndMark[] = "qm-end";

// The length is compared before the bytes, and the terminating zero counts in neither: the marks
// are written with sizeof - 1 bytes, which equals strlen here.
bool IsMark(const ENHMETARECORD* pRecord, const char* pszMark)
{
    if (pRecord->iType != EMR_GDICOMMENT)
    {
        return false;
    }
    const EMRGDICOMMENT* pComment = reinterpret_cast<const EMRGDICOMMENT*>(pRecord);
    return pComment->cbData == strlen(pszMark) && memcmp(pComment->Data, pszMark, pComment->cbData) == 0;
}

struct RecordState
{
    DrawingRecord* pRecord;
    bool bInside;
    // The text colour last set, as text records do not carry it themselves. It starts as black,
    // the default of a new DC.
    COLORREF crText;
};

// Called for one metafile record after another. Returning 1 continues the enumeration; 0 would end
// it early and lose the rest.
int CALLBACK CollectRecord(HDC, HANDLETABLE*, const ENHMETARECORD* pRecord, int, LPARAM lParam)
{
    RecordState& state = *reinterpret_cast<RecordState*>(lParam);
    if (IsMark(pRecord, kBeginMark) || IsMark(pRecord, kEndMark))
    {
        state.bInside = IsMark(pRecord, kBeginMark);
        return 1;
    }
    // Followed outside the marks as well, because RecordDrawing sets the text colour before the
    // begin mark and a drawing may rely on it.
    if (pRecord->iType == EMR_SETTEXTCOLOR)
    {
        state.crText = reinterpret_cast<const EMRSETTEXTCOLOR*>(pRecord)->crColor;
    }
    if (!state.bInside)
    {
        return 1;
    }
    std::vector<DWORD>& left = state.pRecord->leftObjects;
    switch (pRecord->iType)
    {
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_EXTCREATEFONTINDIRECTW:
        ++state.pRecord->nCreated;
        // In these create records, as in the delete record, the first parameter is the object's
        // number, so the two can be paired without casting to each record type.
        left.push_back(pRecord->dParm[0]);
        break;
    case EMR_DELETEOBJECT:
        // Deleting an object made before the begin mark finds no entry here and changes nothing.
        left.erase(std::remove(left.begin(), left.end(), pRecord->dParm[0]), left.end());
        break;
    case EMR_EXTTEXTOUTW:
    {
        const POINTL& reference = reinterpret_cast<const EMREXTTEXTOUTW*>(pRecord)->emrtext.ptlReference;
        state.pRecord->textPositions.push_back({reference.x, reference.y});
        state.pRecord->textColours.push_back(state.crText);
        break;
    }
    default:
        break;
    }
    return 1;
}

// Runs the drawing on a metafile DC (default font selected) between two
// marks; fills the record from what lies between them.
template <typename Draw> DrawingRecord RecordDrawing(Draw draw)
{
    DrawingRecord record;
    // No file name, so the metafile is kept in memory.
    HDC hMeta = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    {
        // The inner block ends the wrapper's life before the metafile is closed.
        CBufferedPaintDC dc;
        dc.Attach(hMeta);
        dc.SetTextColor(RGB(255, 255, 255));
        // Selected ahead of the begin mark, so that this font does not count as one the drawing
        // made.
        dc.SelectDefaultFont();
        ::GdiComment(hMeta, sizeof(kBeginMark) - 1, reinterpret_cast<const BYTE*>(kBeginMark));
        draw(dc);
        ::GdiComment(hMeta, sizeof(kEndMark) - 1, reinterpret_cast<const BYTE*>(kEndMark));
        // The handle has to leave the wrapper undeleted, since CloseEnhMetaFile needs it. The end
        // mark is already written, so whatever the wrapper does on release is not charged to the
        // drawing.
        dc.Detach();
    }
    HENHMETAFILE hFile = ::CloseEnhMetaFile(hMeta);
    RecordState state = {&record, false, 0};
    ::EnumEnhMetaFile(nullptr, hFile, CollectRecord, &state, nullptr);
    ::DeleteEnhMetaFile(hFile);
    return record;
}

// A right triangle whose slanted side runs along x + y = 13.
CPointArray Triangle()
{
    CPointArray points;
    points.Add(CPoint(1, 1));
    points.Add(CPoint(12, 1));
    points.Add(CPoint(1, 12));
    return points;
}

using Primitive = void (*)(CDC* pDC);

struct NamedPrimitive
{
    const char* pszName;
    Primitive pfnDraw;
};

// Both table tests below run through these entries, so a primitive added here is checked for
// leftover objects and for restored selections alike.
const NamedPrimitive kPrimitives[] = {
    {"DrawGlassRect round", [](CDC* p) { DrawGlassRect(p, {0, 0, 20, 9}, kBlue, true, true, 80.0); }},
    {"DrawGlassRectFramed", [](CDC* p) { DrawGlassRectFramed(p, {0, 0, 20, 9}, kBlue, false); }},
    {"DrawGlassFill", [](CDC* p) { DrawGlassFill(p, {0, 0, 20, 9}, kBlue); }},
    {"FillGradientVertical", [](CDC* p) { FillGradientVertical(p, {0, 0, 20, 9}, kBlue, kRed); }},
    {"FillRectCutCorners", [](CDC* p) { FillRectCutCorners(p, {0, 0, 20, 9}, kRed, true, true); }},
    {"FillRectCutCornersAlias", [](CDC* p) { FillRectCutCornersAlias(p, {0, 0, 20, 9}, kRed, true, false); }},
    {"FillFramedRect", [](CDC* p) { FillFramedRect(p, {0, 0, 20, 9}, kRed, kBlue); }},
    {"DrawLine", [](CDC* p) { DrawLine(p, 0, 0, 10, 10); }},
    {"DrawColorLine", [](CDC* p) { DrawColorLine(p, 0, 0, 10, 0, kRed); }},
    {"DrawDottedLine", [](CDC* p) { DrawDottedLine(p, 0, 0, 10, 0, kRed); }},
    {"FillPolygon", [](CDC* p) { FillPolygon(p, Triangle(), kRed, kBlue); }},
    {"DrawTextWithHalo", [](CDC* p) {
         RECT rect = {0, 0, 40, 20};
         // The cast holds because both tests pass a CBufferedPaintDC; an entry run with a plain
         // CDC would break it.
         static_cast<CBufferedPaintDC*>(p)->DrawTextWithHalo(L"Ab", 2, &rect, DT_SINGLELINE | DT_NOPREFIX, 2);
     }},
};
} // namespace

// The drawn counterpart of the row colour test above: the same four levels, now read from the
// bitmap.
TEST(DrawPrimitivesTest, GradientPixelsBlackToWhite)
{
    MemoryCanvas canvas(4, 4);
    FillGradientVertical(&canvas.DC(), {0, 0, 4, 4}, RGB(0, 0, 0), kWhite);
    const BYTE levels[] = {0, 63, 127, 191};
    for (int y = 0; y < 4; ++y)
    {
        EXPECT_EQ(RGB(levels[y], levels[y], levels[y]), canvas.Pixel(2, y)) << y;
    }
}

TEST(DrawPrimitivesTest, GlassFillRows)
{
    // 7 rows: g = 2, four upper rows and three lower ones.
    MemoryCanvas canvas(4, 7);
    DrawGlassFill(&canvas.DC(), {0, 0, 4, 7}, kBlue);
    const COLORREF crUpperTop = CColor::Mix(kBlue, kWhite, 30);
    const COLORREF crUpperBottom = CColor::Mix(kBlue, kWhite, 10);
    const COLORREF crLowerTop = CColor::Mix(kBlue, kWhite, -20);
    EXPECT_EQ(crUpperTop, canvas.Pixel(1, 0));
    // Row 3 is the last of the four upper rows, hence step 3 of 4. Row 6 below is the last of the
    // three lower ones, step 2 of 3.
    EXPECT_EQ(GetGradientRowColor(crUpperTop, crUpperBottom, 3, 4), canvas.Pixel(1, 3));
    EXPECT_EQ(crLowerTop, canvas.Pixel(1, 4));
    EXPECT_EQ(GetGradientRowColor(crLowerTop, kBlue, 2, 3), canvas.Pixel(1, 6));

    // 2 rows: no upper part, the lower gradient fills both.
    MemoryCanvas thin(4, 2);
    DrawGlassFill(&thin.DC(), {0, 0, 4, 2}, kBlue);
    EXPECT_EQ(crLowerTop, thin.Pixel(0, 0));
}

TEST(DrawPrimitivesTest, FramedGlassIsTheFullGlassWithAFrame)
{
    MemoryCanvas framed(10, 9);
    MemoryCanvas plain(10, 9);
    DrawGlassRectFramed(&framed.DC(), {0, 0, 10, 9}, kBlue, true);
    DrawGlassRect(&plain.DC(), {0, 0, 10, 9}, kBlue, true, true, 100.0);
    for (int y = 0; y < 9; ++y)
    {
        for (int x = 0; x < 10; ++x)
        {
            // An ASSERT, so the first differing pixel ends the test instead of up to 90 being
            // reported.
            ASSERT_EQ(plain.Pixel(x, y), framed.Pixel(x, y)) << x << "," << y;
        }
    }
}

TEST(DrawPrimitivesTest, CutCornersLeaveTheCornerPixels)
{
    struct Case
    {
        bool bLeft;
        bool bRight;
    };
    for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}})
    {
        MemoryCanvas canvas(12, 8);
        // The rectangle covers columns 2 to 7 and rows 2 to 5. One flag governs both corners of
        // its side, and a cut takes a single pixel: the neighbours (2, 3) and (3, 2) stay red,
        // while (8, 3) and (4, 6) are already outside.
        FillRectCutCorners(&canvas.DC(), {2, 2, 8, 6}, kRed, c.bLeft, c.bRight);
        EXPECT_EQ(c.bLeft ? kWhite : kRed, canvas.Pixel(2, 2));
        EXPECT_EQ(c.bLeft ? kWhite : kRed, canvas.Pixel(2, 5));
        EXPECT_EQ(c.bRight ? kWhite : kRed, canvas.Pixel(7, 2));
        EXPECT_EQ(c.bRight ? kWhite : kRed, canvas.Pixel(7, 5));
        EXPECT_EQ(kRed, canvas.Pixel(2, 3));
        EXPECT_EQ(kRed, canvas.Pixel(7, 4));
        EXPECT_EQ(kRed, canvas.Pixel(3, 2));
        EXPECT_EQ(kWhite, canvas.Pixel(8, 3));
        EXPECT_EQ(kWhite, canvas.Pixel(4, 6));
    }
}

TEST(DrawPrimitivesTest, FramedRectLinesAndPolygonPixels)
{
    MemoryCanvas canvas(40, 40);
    CDC* pDC = &canvas.DC();
    FillFramedRect(pDC, {0, 0, 6, 5}, kRed, kBlue);
    EXPECT_EQ(kBlue, canvas.Pixel(0, 0));
    EXPECT_EQ(kBlue, canvas.Pixel(5, 4));
    EXPECT_EQ(kRed, canvas.Pixel(1, 1));
    EXPECT_EQ(kRed, canvas.Pixel(4, 3));

    DrawColorLine(pDC, 0, 10, 8, 10, kRed);
    EXPECT_EQ(kRed, canvas.Pixel(0, 10));
    EXPECT_EQ(kRed, canvas.Pixel(7, 10));
    EXPECT_EQ(kWhite, canvas.Pixel(8, 10)); // the end point is left out

    DrawDottedLine(pDC, 0, 12, 30, 12, kRed);
    int nDots = 0;
    for (int x = 0; x < 30; ++x)
    {
        nDots += canvas.Pixel(x, 12) == kRed ? 1 : 0;
    }
    // The exact dot pattern is left open; fewer than 30 red pixels shows that the line has gaps.
    EXPECT_GT(nDots, 5);
    EXPECT_LT(nDots, 30);

    // A new memory DC holds the black pen, so black here also shows that the coloured calls above
    // put it back.
    DrawLine(pDC, 0, 14, 5, 14); // the current pen: black
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(3, 14));

    ::OffsetViewportOrgEx(*pDC, 20, 20, nullptr);
    // The shifted origin moves the triangle clear of the lines drawn above. It is reset before the
    // checks because GetPixel takes logical coordinates too.
    FillPolygon(pDC, Triangle(), kRed, kBlue);
    ::SetViewportOrgEx(*pDC, 0, 0, nullptr);
    // Less the shift of 20, these are (1, 1) on the outline, (4, 4) inside since 8 < 13, and (11,
    // 11) beyond the slanted side.
    EXPECT_EQ(kBlue, canvas.Pixel(21, 21));
    EXPECT_EQ(kRed, canvas.Pixel(24, 24));
    EXPECT_EQ(kWhite, canvas.Pixel(31, 31));
}

TEST(DrawPrimitivesTest, HaloOfSizeTwoDrawsTwelveCopiesAndTheText)
{
    const DrawingRecord record = RecordDrawing([](CBufferedPaintDC& dc) {
        RECT rect = {10, 10, 60, 30};
        dc.DrawTextWithHalo(L"Ab", 2, &rect, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX, 2);
    });
    // Twelve halo copies come first and the text itself last, at index 12, so that it lies on top.
    ASSERT_EQ(13u, record.textPositions.size());
    POINT offsets[12] = {};
    CBufferedPaintDC::GetHaloOffsets(2, offsets, 12);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(RGB(0, 0, 0), record.textColours[i]) << i; // contrast of white
        // Subtracting the halo size turns an offset into a shift from the text: (0, 2) becomes two
        // pixels left on the same line.
        EXPECT_EQ(record.textPositions[12].x - 2 + offsets[i].x, record.textPositions[i].x) << i;
        EXPECT_EQ(record.textPositions[12].y - 2 + offsets[i].y, record.textPositions[i].y) << i;
    }
    EXPECT_EQ(kWhite, record.textColours[12]);
    EXPECT_EQ(1, record.nCreated); // the halo's copy of the font
    EXPECT_TRUE(record.leftObjects.empty());
}

// Looks at what remains at the end mark, not at how many objects were made, so a primitive that
// creates none passes as well.
TEST(DrawPrimitivesTest, PrimitivesDeleteWhatTheyMake)
{
    for (const NamedPrimitive& primitive : kPrimitives)
    {
        const DrawingRecord record = RecordDrawing([&](CBufferedPaintDC& dc) { primitive.pfnDraw(&dc); });
        EXPECT_TRUE(record.leftObjects.empty()) << primitive.pszName;
    }
}

TEST(DrawPrimitivesTest, PrimitivesPutBackPenBrushAndFont)
{
    // Objects of the test's own, not stock ones: a primitive that ended by selecting a stock pen
    // or brush would be noticed.
    CPen pen(PS_SOLID, 3, RGB(1, 2, 3));
    CBrush brush(RGB(4, 5, 6));
    CFont font;
    font.CreatePointFont(100, L"Tahoma");
    for (const NamedPrimitive& primitive : kPrimitives)
    {
        MemoryCanvas canvas(40, 30);
        CBufferedPaintDC& dc = canvas.DC();
        HGDIOBJ hOldPen = dc.SelectObject(pen.GetSafeHandle());
        HGDIOBJ hOldBrush = dc.SelectObject(brush.GetSafeHandle());
        HGDIOBJ hOldFont = dc.SelectObject(font.GetSafeHandle());
        primitive.pfnDraw(&dc);
        EXPECT_EQ(pen.GetSafeHandle(), dc.GetCurrentObject(OBJ_PEN)) << primitive.pszName;
        EXPECT_EQ(brush.GetSafeHandle(), dc.GetCurrentObject(OBJ_BRUSH)) << primitive.pszName;
        EXPECT_EQ(font.GetSafeHandle(), dc.GetCurrentObject(OBJ_FONT)) << primitive.pszName;
        // Takes the shared pen, brush and font out of this canvas, as they are used again for the
        // next entry and must not be selected anywhere when they are deleted.
        dc.SelectObject(hOldPen);
        dc.SelectObject(hOldBrush);
        dc.SelectObject(hOldFont);
    }
}

TEST(BufferedPaintDCTest, CacheBitmapIsRecreatedOncePerResize)
{
    // A popup without a border, so its client area is the full 50 by 30.
    HWND hWnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 50, 30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hWnd);
    CBitmap cache;
    auto paint = [&]() {
        HDC hdc = ::GetDC(hWnd);
        {
            // The inner block destroys the buffered DC before the window DC it was built on is
            // released. The bitmap belongs to the caller's cache and outlives it.
            CBufferedPaintDC dc(hdc, &cache);
            EXPECT_TRUE(dc.IsBuffered());
            dc.FillSolidRect(0, 0, 5, 5, kRed);
        }
        ::ReleaseDC(hWnd, hdc);
        return cache.GetSafeHandle();
    };
    HGDIOBJ hFirst = paint();
    ASSERT_NE(nullptr, hFirst);
    // In GDI this dimension is a value the program stores with the bitmap, not its pixel size, so
    // the check expects the size to have been recorded there.
    EXPECT_EQ(CSize(50, 30), cache.GetBitmapDimension());
    EXPECT_EQ(hFirst, paint()); // same size: reused
    EXPECT_EQ(static_cast<DWORD>(OBJ_BITMAP), ::GetObjectType(hFirst));

    ::SetWindowPos(hWnd, nullptr, 0, 0, 70, 40, SWP_NOMOVE | SWP_NOZORDER);
    HGDIOBJ hSecond = paint();
    EXPECT_NE(hFirst, hSecond);
    // GetObjectType returns 0 for a handle that is no longer valid, so the resize must have
    // deleted the first bitmap and not just replaced it.
    EXPECT_EQ(0u, ::GetObjectType(hFirst)); // the old one is gone
    EXPECT_EQ(CSize(70, 40), cache.GetBitmapDimension());
    EXPECT_EQ(hSecond, paint());
    ::DestroyWindow(hWnd);
}
