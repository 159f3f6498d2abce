#include "Shared/document/RichTextAttachment.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/SharedBufferRegistry.h"
#include "Shared/document/images/DibImage.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/Skin.h"
#include "Shared/tree/AlarmInfo.h"
#include "tests/core/TestLogHost.h"
#include "tests/document/DocumentTestUtils.h"

#include <gtest/gtest.h>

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
            pImage->SetPixel(x, y, static_cast<DWORD>((x * 7) ^ (y * 13)));
        }
    }
    return pImage;
}

CChunkedBuffer* MakeData(const Bytes& bytes)
{
    CChunkedBuffer* pData = new CChunkedBuffer();
    if (!bytes.empty())
    {
        pData->AppendBlock(bytes.data(), static_cast<UINT32>(bytes.size()));
    }
    return pData;
}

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
    Bytes expected = CommonFields(AttachmentTypeCheckBox, 3, 100, 100);
    Put32(expected, 1);
    int nResult = -1;
    EXPECT_EQ(expected, StoreObject(box, &nResult));
    EXPECT_EQ(0, nResult);
    EXPECT_EQ(180u, expected.size());

    CRichTextAttachment loaded(AttachmentTypeImage);
    EXPECT_EQ(0, LoadObject(expected, loaded));
    EXPECT_TRUE(loaded.IsEqual(box));
}

TEST_F(RichTextAttachmentTest, FileAttachmentRoundTripSharesContent)
{
    CRichTextAttachment file(AttachmentTypeFile);
    file.SetFileData(MakeData(Bytes{1, 2, 3, 4, 5}), L"C:\\folder\\notes.bin");
    file.SetPosition(0);
    EXPECT_EQ(CString(L"notes.bin"), file.GetFileName());
    EXPECT_EQ(5, file.GetFileSize());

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
    EXPECT_EQ(3, GetSharedBufferRegistry().GetRefCount(file.GetFileHandle()));
}

TEST_F(RichTextAttachmentTest, EmptyFileLoadsWithoutData)
{
    CRichTextAttachment file(AttachmentTypeFile);
    file.SetFileData(nullptr, L"empty.txt");
    const Bytes bytes = StoreObject(file);
    Bytes expected = CommonFields(AttachmentTypeFile, -1, 100, 100);
    PutString(expected, L"empty.txt", 9);
    Put32(expected, 0);
    EXPECT_EQ(expected, bytes);
    CRichTextAttachment loaded(AttachmentTypeImage);
    EXPECT_EQ(0, LoadObject(bytes, loaded));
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
    Put32(fileTooShort, 1000);
    fileTooShort.insert(fileTooShort.end(), 10, 0xAB);
    Bytes hugeFile = CommonFields(AttachmentTypeFile, 0, 100, 100);
    PutString(hugeFile, L"a", 1);
    Put32(hugeFile, 0xFFFFFFF0);
    Bytes unknownType = CommonFields(9, 0, 100, 100);
    Bytes cutReserved = CommonFields(AttachmentTypeCheckBox, 0, 100, 100);
    cutReserved.resize(100);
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
        CRichTextAttachment object(AttachmentTypeImage);
        EXPECT_EQ(c.nResult, LoadObject(c.bytes, object, c.nVersion)) << c.pszName;
        EXPECT_TRUE(m_host.LogContains(c.pszLog)) << c.pszName;
        EXPECT_EQ(nullptr, object.GetFileData()) << c.pszName;
    }
}

TEST_F(RichTextAttachmentTest, StoringPictureMakesPngFileThatStillDraws)
{
    CRichTextAttachment picture(AttachmentTypeImage);
    picture.SetImage(MakePicture(40, 30), 2);
    EXPECT_EQ(80, picture.GetWidth());
    EXPECT_EQ(60, picture.GetHeight());
    const Bytes first = StoreObject(picture);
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
    EXPECT_EQ(80, loaded.GetWidth());
    EXPECT_EQ(first, StoreObject(loaded));
}

TEST_F(RichTextAttachmentTest, PngWithoutExtensionIsShownAsPicture)
{
    CDibImage* pImage = MakePicture(20, 10);
    CChunkedBuffer* pPng = new CChunkedBuffer();
    ASSERT_TRUE(pImage->SavePngToBuffer(*pPng));
    delete pImage;
    CRichTextAttachment file(AttachmentTypeFile);
    file.SetFileData(pPng, L"scan");
    EXPECT_TRUE(file.IsPreviewPending());
    ASSERT_TRUE(file.EnsureImage());
    EXPECT_FALSE(file.IsPreviewPending());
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
    EXPECT_EQ(&size, picture.GetDisplaySize(size, nullptr, 202, 202, 0, 0, 0.0));
    EXPECT_EQ(200, size.cx);
    EXPECT_EQ(50, size.cy);
    picture.GetDisplaySize(size, nullptr, 1000, 1000, 192, 192, 1.0);
    EXPECT_EQ(800, size.cx);
    EXPECT_EQ(200, size.cy);
    picture.SetDisplaySize(size, 0, 30);
    EXPECT_EQ(1, picture.GetWidth());
    EXPECT_EQ(30, picture.GetHeight());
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

TEST_F(RichTextAttachmentTest, DrawsEveryKindIntoMemoryDc)
{
    CSkin skin;
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    HDC hScreen = ::GetDC(nullptr);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, 200, 200);
    ::ReleaseDC(nullptr, hScreen);
    HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), hBitmap);
    CBufferedPaintDC buffered(dc.GetSafeHdc(), nullptr);
    AttachmentDrawParams params;
    params.pSkin = &skin;
    params.pBufferedDC = &buffered;
    CString strCaption;
    params.pCaption = &strCaption;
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
    picture.Draw(&dc, rect, true, params);
    EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(dc.GetSafeHdc(), 60, 45));
    EXPECT_TRUE(strCaption.IsEmpty());

    CRichTextAttachment file(AttachmentTypeFile);
    file.SetFileData(MakeData(Bytes{1, 2, 3, 4, 5}), L"notes.bin");
    file.Draw(&dc, rect, false, params);
    EXPECT_EQ(CString(L"notes.bin (5 Bytes)"), strCaption);

    CRichTextAttachment box(AttachmentTypeCheckBox);
    CRichTextAttachment alarm(AttachmentTypeAlarm);
    alarm.GetAlarm()->m_bEnabled = false;
    box.Draw(&dc, rect, true, params);
    alarm.Draw(&dc, rect, false, params);
    AttachmentDrawParams printing;
    printing.bNoScaledPreview = true;
    picture.Draw(&dc, rect, false, printing);
    EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(dc.GetSafeHdc(), 60, 45));
    ::SelectObject(dc.GetSafeHdc(), hOld);
    ::DeleteObject(hBitmap);
}
