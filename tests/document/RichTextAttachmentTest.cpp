/*
 * Checks the objects embedded in rich text, namely pictures, files, check boxes and alarms: their
 * stored bytes, copying and comparing, sizes and drawing. The storage tests build the expected
 * bytes by hand, compare them with what an object stores and load them into an object of another
 * type, so that the type has to come from the data. File contents are shared through a registry by
 * handle, whereas each alarm object has an alarm of its own. The drawing tests paint into a memory
 * bitmap, which must be captured after painting and before its pixels are read.
 */
#include "Shared/document/RichTextAttachment.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/Color.h"
#include "Shared/core/SharedBufferRegistry.h"
#include "Shared/images/DibImage.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/DrawPrimitives.h"
#include "Shared/themes/Skin.h"
#include "Shared/tree/AlarmInfo.h"
#include "tests/core/TestLogHost.h"
#include "tests/document/DocumentTestUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace doctest;

namespace
{
// A 24-bit picture with a simple pattern; the caller owns it.
CDibImage* MakePicture(int nWidth, int nHeight)
{
    CDibImage* pImage = new CDibImage();
    pImage->Create(nWidth, nHeight, 24);
    for (int y = 0; y < nHeight; ++y)
    {
        for (int x = 0; x < nWidth; ++x)
        {
            // Gives neighbouring pixels different values; x = 2, y = 1 yields 14 ^ 13 = 3. In a 40
            // x 30 picture the values stay below 512, so red remains zero.
            pImage->SetPixel(x, y, static_cast<DWORD>((x * 7) ^ (y * 13)));
        }
    }
    return pImage;
}

// Empty input gives an empty buffer, not a null pointer. The append is skipped then because data()
// of an empty vector may be null. The attachment given the buffer takes it over, so the tests do
// not delete it.
CChunkedBuffer* MakeData(const Bytes& bytes)
{
    CChunkedBuffer* pData = new CChunkedBuffer();
    if (!bytes.empty())
    {
        pData->AppendBlock(bytes.data(), static_cast<UINT32>(bytes.size()));
    }
    return pData;
}

// Builds the part that every stored object starts with: type, position, width and height as four
// bytes each, then the reserved zeros. Data of the particular type follows. A position of -1,
// meaning none was set, is stored as 0xFFFFFFFF.
Bytes CommonFields(int nType, int nPosition, int nWidth, int nHeight)
{
    Bytes bytes;
    Put32(bytes, static_cast<DWORD>(nType));
    Put32(bytes, static_cast<DWORD>(nPosition));
    Put32(bytes, static_cast<DWORD>(nWidth));
    Put32(bytes, static_cast<DWORD>(nHeight));
    PutZeros(bytes, CRichTextAttachment::kReservedBytes);
    return bytes;
}

class RichTextAttachmentTest : public ::testing::Test
{
protected:
    TestLogHost m_host;
};
} // namespace

TEST_F(RichTextAttachmentTest, CheckBoxStoresAs180Bytes)
{
    CRichTextAttachment box(AttachmentTypeCheckBox);
    box.SetPosition(3);
    box.SetCheckState(1);
    // Width and height were never set, so the defaults of 100 appear. The check state follows the
    // common part: 16 bytes of fields, 160 reserved and 4 for the state make the 180 checked
    // below.
    Bytes expected = CommonFields(AttachmentTypeCheckBox, 3, 100, 100);
    Put32(expected, 1);
    int nResult = -1;
    EXPECT_EQ(expected, StoreObject(box, &nResult));
    EXPECT_EQ(0, nResult);
    EXPECT_EQ(180u, expected.size());

    // Starts as a picture on purpose; loading has to replace the type with the one in the data.
    CRichTextAttachment loaded(AttachmentTypeImage);
    EXPECT_EQ(0, LoadObject(expected, loaded));
    EXPECT_TRUE(loaded.IsEqual(box));
}

TEST_F(RichTextAttachmentTest, FileAttachmentRoundTripSharesContent)
{
    CRichTextAttachment file(AttachmentTypeFile);
    // Only the last part of the path is kept as the name, so the folder does not reach the stored
    // form.
    file.SetFileData(MakeData(Bytes{1, 2, 3, 4, 5}), L"C:\\folder\\notes.bin");
    file.SetPosition(0);
    EXPECT_EQ(CString(L"notes.bin"), file.GetFileName());
    EXPECT_EQ(5, file.GetFileSize());

    // A file adds its name with a length of 9 characters, its size in bytes and then the raw
    // content.
    Bytes expected = CommonFields(AttachmentTypeFile, 0, 100, 100);
    PutString(expected, L"notes.bin", 9);
    Put32(expected, 5);
    for (BYTE b = 1; b <= 5; ++b)
    {
        expected.push_back(b);
    }
    EXPECT_EQ(expected, StoreObject(file));

    CRichTextAttachment loaded(AttachmentTypeImage);
    ASSERT_EQ(0, LoadObject(expected, loaded));
    EXPECT_TRUE(loaded.IsEqual(file));
    // Equal contents share one registry entry.
    EXPECT_EQ(file.GetFileHandle(), loaded.GetFileHandle());
    CRichTextAttachment copy(file);
    EXPECT_EQ(file.GetFileHandle(), copy.GetFileHandle());
    // The original, the loaded object and the copy each hold one reference. The loaded one read
    // its own bytes but was matched to the existing entry by content.
    EXPECT_EQ(3, GetSharedBufferRegistry().GetRefCount(file.GetFileHandle()));
}

TEST_F(RichTextAttachmentTest, EmptyFileLoadsWithoutData)
{
    CRichTextAttachment file(AttachmentTypeFile);
    file.SetFileData(nullptr, L"empty.txt");
    const Bytes bytes = StoreObject(file);
    // The position was never set and is stored as -1. Missing data is written as a size of 0 with
    // no bytes after it.
    Bytes expected = CommonFields(AttachmentTypeFile, -1, 100, 100);
    PutString(expected, L"empty.txt", 9);
    Put32(expected, 0);
    EXPECT_EQ(expected, bytes);
    CRichTextAttachment loaded(AttachmentTypeImage);
    EXPECT_EQ(0, LoadObject(bytes, loaded));
    // A stored size of 0 comes back as no buffer at all, so callers have to check the pointer even
    // for a valid file object.
    EXPECT_EQ(nullptr, loaded.GetFileData());
    EXPECT_EQ(0, loaded.GetFileSize());
}

TEST_F(RichTextAttachmentTest, DamagedObjectsFailWithTheirMessages)
{
    struct Case
    {
        const char* pszName;
        Bytes bytes;
        WORD nVersion;
        int nResult;
        LPCWSTR pszLog;
    };
    Bytes fileTooShort = CommonFields(AttachmentTypeFile, 0, 100, 100);
    PutString(fileTooShort, L"a", 1);
    // The size field promises 1000 bytes but only 10 follow, so the loader has to compare it with
    // what is left.
    Put32(fileTooShort, 1000);
    fileTooShort.insert(fileTooShort.end(), 10, 0xAB);
    Bytes hugeFile = CommonFields(AttachmentTypeFile, 0, 100, 100);
    PutString(hugeFile, L"a", 1);
    // Read as a signed 32-bit number this size is -16, which would pass a plain signed comparison
    // with the remaining bytes. It has to be refused as too large.
    Put32(hugeFile, 0xFFFFFFF0);
    Bytes unknownType = CommonFields(9, 0, 100, 100);
    Bytes cutReserved = CommonFields(AttachmentTypeCheckBox, 0, 100, 100);
    // Cuts the data inside the reserved bytes: 16 bytes of fields and 84 of the 160 zeros remain.
    cutReserved.resize(100);
    // Result 1 stands for an unsupported version and 2 for damaged or unknown content. The
    // messages are looked up in the log word for word, so a change of wording in the loader has to
    // be made here as well.
    const Case cases[] = {
        {"file larger than the data", fileTooShort, 100, 2,
         L"Error: Cannot load Rich Text Attachment object, object size is too small in storage file/location"},
        {"absurd file size", hugeFile, 100, 2,
         L"Error: Cannot load Rich Text Attachment object, object size is too small in storage file/location"},
        {"unknown type", unknownType, 100, 2,
         L"Error: Cannot load Rich Text Attachment object, unsupported Object Typesize is too small in storage "
         L"file/location"},
        {"version", CommonFields(2, 0, 1, 1), 101, 1,
         L"Error: Cannot load Rich Text Attachment object, version number is unsupported - 101"},
        {"reserved bytes cut", cutReserved, 100, 2,
         L"Error: Cannot load Rich Text Attachment object, object size is too small in storage file/location"},
    };
    for (const Case& c : cases)
    {
        // Each case gets a new object, so the null check below shows that the failed load itself
        // left no file data behind.
        CRichTextAttachment object(AttachmentTypeImage);
        EXPECT_EQ(c.nResult, LoadObject(c.bytes, object, c.nVersion)) << c.pszName;
        EXPECT_TRUE(m_host.LogContains(c.pszLog)) << c.pszName;
        EXPECT_EQ(nullptr, object.GetFileData()) << c.pszName;
    }
}

TEST_F(RichTextAttachmentTest, StoringPictureMakesPngFileThatStillDraws)
{
    CRichTextAttachment picture(AttachmentTypeImage);
    // The second argument is a scale: 40 x 30 pixels are shown as 80 x 60. The attachment takes
    // over the picture.
    picture.SetImage(MakePicture(40, 30), 2);
    EXPECT_EQ(80, picture.GetWidth());
    EXPECT_EQ(60, picture.GetHeight());
    const Bytes first = StoreObject(picture);
    // Storing changes the object itself: the picture becomes a file attachment with a generated
    // name. The type and name can therefore be checked only after StoreObject.
    EXPECT_EQ(AttachmentTypeFile, picture.GetType());
    const CString strName = picture.GetFileName();
    EXPECT_EQ(0, strName.Find(L"image_"));
    // The name ends with the host's short name; the test host is titled "Test".
    EXPECT_EQ(strName.GetLength() - 9, strName.Find(L"_Test.png"));
    ASSERT_NE(nullptr, picture.GetImage());
    EXPECT_EQ(40, picture.GetImage()->GetWidth());

    // The stored form is a PNG file that decodes back to the picture.
    CRichTextAttachment loaded(AttachmentTypeImage);
    ASSERT_EQ(0, LoadObject(first, loaded));
    ASSERT_NE(nullptr, loaded.GetFileData());
    ASSERT_NE(nullptr, loaded.GetImage());
    EXPECT_EQ(40, loaded.GetImage()->GetWidth());
    EXPECT_EQ(30, loaded.GetImage()->GetHeight());
    // The display size travels in the common fields, apart from the PNG, so it stays 80 although
    // the decoded picture is 40 wide.
    EXPECT_EQ(80, loaded.GetWidth());
    // The loaded object is already a file with a name and content, so storing it again gives the
    // same bytes and no new name.
    EXPECT_EQ(first, StoreObject(loaded));
}

TEST_F(RichTextAttachmentTest, PngWithoutExtensionIsShownAsPicture)
{
    CDibImage* pImage = MakePicture(20, 10);
    CChunkedBuffer* pPng = new CChunkedBuffer();
    ASSERT_TRUE(pImage->SavePngToBuffer(*pPng));
    // Only the PNG bytes go on to the attachment, so the picture they were made from still belongs
    // to the test.
    delete pImage;
    CRichTextAttachment file(AttachmentTypeFile);
    file.SetFileData(pPng, L"scan");
    // Setting the data does not decode it. The preview stays pending until EnsureImage looks at
    // the content, which decides here because the name has no extension.
    EXPECT_TRUE(file.IsPreviewPending());
    ASSERT_TRUE(file.EnsureImage());
    EXPECT_FALSE(file.IsPreviewPending());
    // Decoding replaces the default size of 100 x 100 with that of the picture.
    EXPECT_EQ(20, file.GetWidth());
    EXPECT_EQ(10, file.GetHeight());

    // Other contents stay icons and are tried once.
    CRichTextAttachment text(AttachmentTypeFile);
    text.SetFileData(MakeData(Bytes{'h', 'i'}), L"note.txt");
    EXPECT_FALSE(text.EnsureImage());
    EXPECT_EQ(nullptr, text.GetImage());
    EXPECT_EQ(100, text.GetWidth());
}

TEST_F(RichTextAttachmentTest, DisplaySize)
{
    CRichTextAttachment picture(AttachmentTypeImage);
    picture.SetImage(MakePicture(400, 100), 1);
    SIZE size = {};
    // The limit of 202 leaves 200 for the picture, so 400 x 100 is halved to 200 x 50 and keeps
    // its proportions. The returned pointer is the address of the size passed in.
    EXPECT_EQ(&size, picture.GetDisplaySize(size, nullptr, 202, 202, 0, 0, 0.0));
    EXPECT_EQ(200, size.cx);
    EXPECT_EQ(50, size.cy);
    // The picture doubles to 800 x 200 with these arguments. That still fits into 1000 x 1000, so
    // nothing is shrunk.
    picture.GetDisplaySize(size, nullptr, 1000, 1000, 192, 192, 1.0);
    EXPECT_EQ(800, size.cx);
    EXPECT_EQ(200, size.cy);
    // A width of 0 is raised to 1, while the height is taken as given. The proportions are not
    // kept here.
    picture.SetDisplaySize(size, 0, 30);
    EXPECT_EQ(1, picture.GetWidth());
    EXPECT_EQ(30, picture.GetHeight());
    // Goes back to the picture's own 400 x 100, in the object and in the size passed in.
    picture.ResetDisplaySize(size);
    EXPECT_EQ(400, picture.GetWidth());
    EXPECT_EQ(400, size.cx);
    EXPECT_EQ(100, size.cy);
}

TEST_F(RichTextAttachmentTest, AlarmObjectsCopyAndCompareTheirAlarm)
{
    CRichTextAttachment alarm(AttachmentTypeAlarm);
    ASSERT_NE(nullptr, alarm.GetAlarm());
    alarm.GetAlarm()->m_strDescription = L"Call back";
    alarm.GetAlarm()->m_nNumber = 4;
    CRichTextAttachment copy(alarm);
    // The copy has an alarm of its own with equal content. That is why switching the flag in the
    // copy further down leaves the original as it was and makes the two unequal.
    EXPECT_NE(alarm.GetAlarm(), copy.GetAlarm());
    EXPECT_TRUE(copy.IsEqual(alarm));
    const Bytes bytes = StoreObject(alarm);
    CRichTextAttachment loaded(AttachmentTypeImage);
    ASSERT_EQ(0, LoadObject(bytes, loaded));
    EXPECT_TRUE(loaded.IsEqual(alarm));
    copy.GetAlarm()->m_bEnabled = !copy.GetAlarm()->m_bEnabled;
    EXPECT_FALSE(copy.IsEqual(alarm));
    EXPECT_GT(alarm.GetMemorySize(), 80);
}

namespace
{
const COLORREF kCanvasColor = RGB(0, 128, 0);

// A screen-compatible bitmap in a memory DC, filled with kCanvasColor. Its
// pixels are read back by copying them with BitBlt into a 32-bit section.
class DrawTarget
{
public:
    // Coordinates passed to the drawing calls and to Pixel start at 0 in the upper left corner and
    // must lie within this size.
    DrawTarget(int nWidth, int nHeight) : m_nWidth(nWidth), m_nHeight(nHeight)
    {
        m_dc.CreateCompatibleDC(nullptr);
        HDC hScreen = ::GetDC(nullptr);
        // The bitmap is made compatible with the screen, not with the memory DC: a new memory DC
        // holds a monochrome bitmap, and one compatible with it would have no colours.
        m_hBitmap = ::CreateCompatibleBitmap(hScreen, nWidth, nHeight);
        ::ReleaseDC(nullptr, hScreen);
        m_hOld = ::SelectObject(m_dc.GetSafeHdc(), m_hBitmap);
        m_dc.FillSolidRect(0, 0, nWidth, nHeight, kCanvasColor);
    }

    ~DrawTarget()
    {
        ::SelectObject(m_dc.GetSafeHdc(), m_hOld);
        ::DeleteObject(m_hBitmap);
    }

    // A copy would release the same bitmap a second time in its destructor.
    DrawTarget(const DrawTarget&) = delete;
    DrawTarget& operator=(const DrawTarget&) = delete;

    CDC* Dc() { return &m_dc; }

    // Copies the drawing; Pixel and CountInside read the copy.
    void Capture()
    {
        // The copy has a fixed layout of 32 bits per pixel, so reading it does not depend on the
        // colour format of the screen.
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = m_nWidth;
        info.bmiHeader.biHeight = -m_nHeight; // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        HDC hCopyDC = ::CreateCompatibleDC(m_dc.GetSafeHdc());
        void* pBits = nullptr;
        HBITMAP hSection = ::CreateDIBSection(hCopyDC, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
        HGDIOBJ hOld = ::SelectObject(hCopyDC, hSection);
        ::BitBlt(hCopyDC, 0, 0, m_nWidth, m_nHeight, m_dc.GetSafeHdc(), 0, 0, SRCCOPY);
        ::GdiFlush();
        // GDI may queue drawing calls, so the flush has to come before the memory is read. Rows of
        // 32-bit pixels have no padding, hence width times height values are the whole picture.
        // They are copied out because deleting the section frees its memory.
        const DWORD* pPixels = static_cast<const DWORD*>(pBits);
        m_pixels.assign(pPixels, pPixels + static_cast<size_t>(m_nWidth) * m_nHeight);
        ::SelectObject(hCopyDC, hOld);
        ::DeleteObject(hSection);
        ::DeleteDC(hCopyDC);
    }

    COLORREF Pixel(int x, int y) const
    {
        // Rows follow each other from the top, so the index is y times the width plus x. There is
        // no range check, and Capture must have run first.
        const DWORD value = m_pixels[static_cast<size_t>(y) * m_nWidth + x];
        // The section keeps red in bits 16 to 23, while a COLORREF has it in the lowest byte.
        // 0x00FF0000 therefore becomes RGB(255, 0, 0).
        return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    }

    // Pixels of colour cr in the exclusive rectangle.
    int CountInside(const RECT& rect, COLORREF cr) const
    {
        int nCount = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
        {
            for (int x = rect.left; x < rect.right; ++x)
            {
                nCount += Pixel(x, y) == cr ? 1 : 0;
            }
        }
        return nCount;
    }

private:
    // Members are destroyed after the destructor body, so the DC still exists when the old bitmap
    // is selected back. That has to happen before the drawing bitmap is deleted, since a selected
    // bitmap cannot be.
    CDC m_dc;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
    int m_nWidth;
    int m_nHeight;
    std::vector<DWORD> m_pixels;
};
} // namespace

TEST_F(RichTextAttachmentTest, DrawsPicturesWithTheirSelectionFrame)
{
    CSkin skin;
    DrawTarget target(200, 200);
    CBufferedPaintDC buffered(target.Dc()->GetSafeHdc(), nullptr);
    AttachmentDrawParams params;
    params.pSkin = &skin;
    params.pBufferedDC = &buffered;
    CString strCaption;
    params.pCaption = &strCaption;
    // Right and bottom belong to the rectangle, so it covers 100 x 70 pixels, twice the 50 x 35
    // picture in both directions.
    const RECT rect = {10, 10, 109, 79};

    CDibImage* pImage = new CDibImage();
    pImage->Create(50, 35, 24);
    for (int y = 0; y < 35; ++y)
    {
        for (int x = 0; x < 50; ++x)
        {
            pImage->SetPixel(x, y, 0xFF0000); // red in bits 16-23
        }
    }
    CRichTextAttachment picture(AttachmentTypeImage);
    picture.SetImage(pImage, 1);
    picture.Draw(target.Dc(), rect, true, params);
    target.Capture();
    EXPECT_EQ(RGB(255, 0, 0), target.Pixel(60, 45));
    EXPECT_TRUE(strCaption.IsEmpty());

    // Four one-pixel rings inside the rectangle, outer colour first; between
    // the handles each edge shows them.
    const COLORREF crOuter = skin.GetColor(SkinColorTextEditorSelection);
    const COLORREF crInner = skin.GetColor(SkinColorTextEditorBackground);
    const COLORREF rings[] = {crOuter, crInner, crOuter, crInner};
    for (int i = 0; i < 4; ++i)
    {
        // The sample points avoid the handles, which reach 4 pixels from their centres: rows 25
        // and 60 lie between those at 10, 44 and 79, columns 30 and 80 between those at 10, 59 and
        // 109.
        EXPECT_EQ(rings[i], target.Pixel(10 + i, 25)) << "left ring " << i;
        EXPECT_EQ(rings[i], target.Pixel(109 - i, 60)) << "right ring " << i;
        EXPECT_EQ(rings[i], target.Pixel(30, 10 + i)) << "top ring " << i;
        EXPECT_EQ(rings[i], target.Pixel(80, 79 - i)) << "bottom ring " << i;
    }
    // The rings occupy columns 10 to 13, so 14 is the first one that shows the picture again.
    EXPECT_EQ(RGB(255, 0, 0), target.Pixel(14, 25));
    // Eight 9 x 9 handles centred on the corners and the edge middles,
    // framed in the selection colour's glass frame; none in the middle.
    const COLORREF crHandle = GetGlassColors(crOuter, 100.0).crFrame;
    // The middle positions are rounded down: (10 + 109) / 2 is 59 and (10 + 79) / 2 is 44.
    const int xs[] = {10, 59, 109};
    const int ys[] = {10, 44, 79};
    for (int x : xs)
    {
        for (int y : ys)
        {
            const bool bHandle = x != 59 || y != 44;
            // Opposite corners of a handle lie 4 pixels from its centre, which makes it 9 wide. At
            // the picture's centre the same two points must show something else.
            EXPECT_EQ(bHandle, target.Pixel(x - 4, y - 4) == crHandle) << x << ", " << y;
            EXPECT_EQ(bHandle, target.Pixel(x + 4, y + 4) == crHandle) << x << ", " << y;
        }
    }
    // Just beyond the corner handles, which cover 6 to 14 at the upper left and end at 113, 83 at
    // the lower right.
    EXPECT_EQ(kCanvasColor, target.Pixel(5, 5));
    EXPECT_EQ(kCanvasColor, target.Pixel(115, 85));

    // Printing: the full picture, and no frame without a buffered DC.
    AttachmentDrawParams printing;
    printing.bNoScaledPreview = true;
    picture.Draw(target.Dc(), rect, true, printing);
    target.Capture();
    EXPECT_EQ(RGB(255, 0, 0), target.Pixel(60, 45));
    // Columns 10 and 13 were ring pixels in the first drawing. The bitmap is not cleared in
    // between, so red here means that the picture has painted over the old frame, although the
    // object is still drawn as selected.
    EXPECT_EQ(RGB(255, 0, 0), target.Pixel(10, 25));
    EXPECT_EQ(RGB(255, 0, 0), target.Pixel(13, 25));

    // A file without picture draws the attachment icon and its caption.
    CRichTextAttachment file(AttachmentTypeFile);
    file.SetFileData(MakeData(Bytes{1, 2, 3, 4, 5}), L"notes.bin");
    // The same parameters are used again, so the caption goes to strCaption, which the picture had
    // left empty.
    file.Draw(target.Dc(), RECT{120, 10, 195, 90}, false, params);
    EXPECT_EQ(CString(L"notes.bin (5 Bytes)"), strCaption);
}

namespace
{
// A host that accepts the default skin's header.
class SkinHost : public TestLogHost
{
public:
    SkinHost() : TestLogHost(110, L"Quillmarsh Project") {}
    unsigned GetBuildNumber() override { return 1410; }
};
} // namespace

TEST_F(RichTextAttachmentTest, DrawsCheckBoxesAndAlarmsAsSkinGlyphs)
{
    // Declared before the skin, so it is in place when the skin is loaded and outlives it.
    SkinHost host;
    CSkin skin;
    ASSERT_TRUE(skin.Load(L"Vevo Rovar", false));
    DrawTarget target(200, 60);
    CBufferedPaintDC buffered(target.Dc()->GetSafeHdc(), nullptr);
    AttachmentDrawParams params;
    params.pSkin = &skin;
    params.pBufferedDC = &buffered;
    // Both ends are included, so each cell is 32 x 32 pixels, as the loops below assume. Eight
    // columns of canvas separate neighbouring cells.
    const RECT cells[] = {{10, 10, 41, 41}, {50, 10, 81, 41}, {90, 10, 121, 41}, {130, 10, 161, 41}};

    CRichTextAttachment checked(AttachmentTypeCheckBox);
    checked.SetCheckState(1);
    CRichTextAttachment unchecked(AttachmentTypeCheckBox);
    CRichTextAttachment alarm(AttachmentTypeAlarm);
    CRichTextAttachment disabled(AttachmentTypeAlarm);
    disabled.GetAlarm()->m_bEnabled = false;
    checked.Draw(target.Dc(), cells[0], false, params);
    // Drawn as selected, unlike the other three, so that a frame would show if check boxes had
    // one.
    unchecked.Draw(target.Dc(), cells[1], true, params);
    alarm.Draw(target.Dc(), cells[2], false, params);
    disabled.Draw(target.Dc(), cells[3], false, params);
    target.Capture();

    // The skin's glyphs, stretched into the cells: the two boxes differ only
    // by the check mark, the cells' surroundings stay untouched.
    const COLORREF crMark = RGB(0x2E, 0x9B, 0x58);
    int nDifferent = 0;
    int nMarkNear = 0;
    for (int y = 0; y < 32; ++y)
    {
        for (int x = 0; x < 32; ++x)
        {
            const COLORREF a = target.Pixel(cells[0].left + x, cells[0].top + y);
            const COLORREF b = target.Pixel(cells[1].left + x, cells[1].top + y);
            nDifferent += a != b ? 1 : 0;
            nMarkNear += (abs(GetGValue(a) - GetGValue(crMark)) < 30 && GetRValue(a) < 120) ? 1 : 0;
        }
    }
    EXPECT_GT(nDifferent, 20);
    EXPECT_GT(nMarkNear, 20);
    // Selected, the unchecked box still gets no frame: only pictures do.
    EXPECT_EQ(kCanvasColor, target.Pixel(cells[1].left - 4, cells[1].top - 4));
    EXPECT_EQ(kCanvasColor, target.Pixel(cells[0].left - 2, cells[0].top + 12));

    // A disabled alarm is the same clock faded toward the colour behind: each
    // of its pixels lies closer to the canvas than the enabled clock's.
    int nDrawn = 0;
    int nFadedCloser = 0;
    // Adds up the differences of the three channels; pure red is 255 + 128 + 0 = 383 away from the
    // canvas.
    auto distance = [](COLORREF a, COLORREF b) {
        return abs(GetRValue(a) - GetRValue(b)) + abs(GetGValue(a) - GetGValue(b)) + abs(GetBValue(a) - GetBValue(b));
    };
    for (int y = 0; y < 32; ++y)
    {
        for (int x = 0; x < 32; ++x)
        {
            const COLORREF a = target.Pixel(cells[2].left + x, cells[2].top + y);
            const COLORREF d = target.Pixel(cells[3].left + x, cells[3].top + y);
            // Pixels in the canvas colour are taken as not drawn and left out, since nothing can
            // lie closer to the canvas than they do.
            if (a != kCanvasColor)
            {
                ++nDrawn;
                nFadedCloser += distance(d, kCanvasColor) < distance(a, kCanvasColor) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(nDrawn, 100);
    // More than nine tenths must be closer, which leaves room for single pixels whose distance
    // does not shrink: of 500 drawn pixels at least 451 have to pass. Multiplying before dividing
    // keeps the integer result exact enough.
    EXPECT_GT(nFadedCloser, nDrawn * 9 / 10);
    // The corner of the cell keeps the canvas colour, so the glyph is drawn with transparency and
    // not as a filled square.
    EXPECT_EQ(kCanvasColor, target.Pixel(cells[3].left, cells[3].top));
}
