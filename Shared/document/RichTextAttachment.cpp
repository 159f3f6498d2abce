/*
 * Manages one inline object through its life: holding its registry references, turning file bytes
 * into a picture on demand, working out its size, painting it and moving it through an archive.
 * EnsureImage sits at the centre: sizing, drawing and GetImage call it first, and it decodes file
 * data at most once per content, with m_bPreviewPending recording whether that attempt is still
 * due. A file whose bytes decode keeps its file type but is sized and drawn as a picture.
 * Assigning and storing both run ConvertImageToPngFile, so a plain picture becomes a PNG-backed
 * file object, and saving can change the type of the object being saved.
 */
#include "RichTextAttachment.h"

#include "Shared/core/AppConnector.h"
#include "Shared/core/ByteBuffer.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/ImageObjectRegistry.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/core/SharedBufferRegistry.h"
#include "Shared/images/DibImage.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/DrawPrimitives.h"
#include "Shared/themes/Skin.h"
#include "Shared/tree/AlarmInfo.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <cwchar>

namespace
{
const WORD kMaxVersion = 100;
const LONGLONG kObjectMemory = 80;
// Pixel area up to which a picture is drawn without a resampled copy: 31 x 32 = 992 stays below
// it, 32 x 32 = 1024 gets a scaled preview.
const int kSmallPicturePixels = 999;
const int kHaloSize = 2;
const int kSelectionFrames = 4;
const int kHandleSize = 9;
const int kDisabledAlarmTransparency = 60;
const SIZE kFallbackIconSize = {32, 32};
const SIZE kFallbackGlyphSize = {16, 16};

const wchar_t kTooSmallMessage[] =
    L"Error: Cannot load Rich Text Attachment object, object size is too small in storage file/location";

// Loads or stores the alarm, made first when there is none yet.
void SerializeAlarm(CAlarmInfo*& pAlarm, CArchive& ar)
{
    // Loading type 3 into an object built as another type arrives here with no alarm. Storing in
    // that state writes a fresh alarm, so the record still has the payload its type promises.
    if (pAlarm == nullptr)
    {
        pAlarm = new CAlarmInfo();
    }
    pAlarm->Serialize(ar);
}

CSkin* ResolveSkin(CSkin* pSkin)
{
    return pSkin != nullptr ? pSkin : CSkin::GetSkin();
}

// Whether two contents hold the same bytes, whatever their chunking.
bool SameContent(const CChunkedBuffer& a, const CChunkedBuffer& b)
{
    if (a.GetSize() != b.GetSize())
    {
        return false;
    }
    // Each side has its own cursor: a chunk index and an offset inside that chunk. Because the
    // totals are equal, both sides run out together and no tail is left to compare.
    INT_PTR ia = 0;
    INT_PTR ib = 0;
    ULONGLONG oa = 0;
    ULONGLONG ob = 0;
    while (ia < a.GetChunkCount() && ib < b.GetChunkCount())
    {
        const CByteBuffer& ca = a.GetChunk(ia);
        const CByteBuffer& cb = b.GetChunk(ib);
        // Compare up to the nearer chunk border. For chunks of 5 and 3 bytes against one of 8, the
        // first round compares 5 bytes and the second 3.
        const ULONGLONG n = std::min(ca.GetSize() - oa, cb.GetSize() - ob);
        // An empty chunk gives n = 0. Nothing is compared then, but the index below still
        // advances, so the loop cannot stall.
        if (n > 0 && std::memcmp(ca.GetData() + oa, cb.GetData() + ob, n) != 0)
        {
            return false;
        }
        oa += n;
        ob += n;
        if (oa >= ca.GetSize())
        {
            ++ia;
            oa = 0;
        }
        if (ob >= cb.GetSize())
        {
            ++ib;
            ob = 0;
        }
    }
    return true;
}

// Format from the first bytes of the content, across chunk borders (the PNG
// writer appends its signature as a chunk of its own).
CString SniffContentType(const CChunkedBuffer& data)
{
    const ULONGLONG kSniffBytes = 32;
    // Content shorter than 32 bytes gets a head of just its own length, so the type check never
    // sees bytes that were not copied.
    CByteBuffer head(std::min(kSniffBytes, data.GetSize()));
    ULONGLONG nCopied = 0;
    for (INT_PTR i = 0; i < data.GetChunkCount() && nCopied < head.GetSize(); ++i)
    {
        const CByteBuffer& chunk = data.GetChunk(i);
        // With chunks of 8 and 100 bytes this takes 8 and then 24, which fills the 32-byte head
        // and ends the loop.
        const ULONGLONG n = std::min(chunk.GetSize(), head.GetSize() - nCopied);
        if (n > 0)
        {
            std::memcpy(head.GetData() + nCopied, chunk.GetData(), static_cast<size_t>(n));
        }
        nCopied += n;
    }
    return head.GetImageType();
}

// Gate in front of DecodePicture. The name may come from the content or from the file extension,
// so both JPEG spellings are listed and case is ignored.
bool IsDecodableFormat(const CString& strFormat)
{
    static const wchar_t* const kFormats[] = {L"bmp", L"jpeg", L"jpg", L"gif", L"png"};
    for (const wchar_t* pszFormat : kFormats)
    {
        if (strFormat.CompareNoCase(pszFormat) == 0)
        {
            return true;
        }
    }
    return false;
}

bool DecodePicture(CDibImage& image, const CString& strFormat, const void* pData, ULONGLONG nSize)
{
    if (strFormat.CompareNoCase(L"bmp") == 0)
    {
        return image.LoadBmpFromMemory(pData, nSize);
    }
    if (strFormat.CompareNoCase(L"png") == 0)
    {
        return image.LoadPngFromMemory(pData, nSize);
    }
    if (strFormat.CompareNoCase(L"gif") == 0)
    {
        return image.LoadGifFromMemory(pData, nSize);
    }
    // After the IsDecodableFormat check, only the two JPEG spellings get this far.
    return image.LoadPictureFromMemory(pData, nSize);
}

CString FormatNowForImageName()
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_s(&local, &now);
    wchar_t szTime[128] = {};
    // Hyphens separate the time parts because Windows forbids colons in file names. The resolution
    // is one second, so two pictures converted within the same second get the same name.
    std::wcsftime(szTime, 128, L"%Y_%b_%d_%a_%H-%M-%S", &local);
    // The product's short name ends the name ("image_<time>_<product>.png").
    CString strProduct = GetProductShortName();
    CString strName;
    if (strProduct.IsEmpty())
    {
        strName.Format(L"image_%s.png", szTime);
    }
    else
    {
        strName.Format(L"image_%s_%s.png", szTime, strProduct.GetString());
    }
    return strName;
}

// Limits each axis on its own, which can change the proportions. GetDisplaySize restores them
// afterwards.
SIZE ClipSize(SIZE size, SIZE box)
{
    return SIZE{std::min(size.cx, box.cx), std::min(size.cy, box.cy)};
}

RECT InsetRect(const RECT& rect, int nInset)
{
    return RECT{rect.left + nInset, rect.top + nInset, rect.right - nInset, rect.bottom - nInset};
}

void DrawFrame(CDC* pDC, const RECT& rect, COLORREF cr)
{
    HBRUSH hBrush = ::CreateSolidBrush(cr);
    // FrameRect leaves out the right and bottom edges, while the rectangles here include their
    // last pixel. A right edge of 9 is passed as 10 so that column 9 is painted.
    RECT rcFrame = {rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    ::FrameRect(pDC->GetSafeHdc(), &rcFrame, hBrush);
    ::DeleteObject(hBrush);
}
} // namespace

CRichTextAttachment::CRichTextAttachment(int nType)
    : m_nType(nType), m_nImageKey(0), m_nPreviewKey(0), m_nFileHandle(0), m_bPreviewPending(true), m_nValue(0),
      m_pAlarm(nullptr), m_nWidth(kDefaultSize), m_nHeight(kDefaultSize), m_nPosition(-1)
{
    // The alarm is made at once, so GetAlarm has something to return for a new alarm object.
    if (nType == AttachmentTypeAlarm)
    {
        m_pAlarm = new CAlarmInfo();
    }
}

// The members must be zeroed before the assignment in the body, because operator= releases
// whatever keys it finds and CopyFrom deletes the alarm pointer.
CRichTextAttachment::CRichTextAttachment(const CRichTextAttachment& src)
    : m_nType(AttachmentTypeImage), m_nImageKey(0), m_nPreviewKey(0), m_nFileHandle(0), m_bPreviewPending(true),
      m_nValue(0), m_pAlarm(nullptr), m_nWidth(kDefaultSize), m_nHeight(kDefaultSize), m_nPosition(-1)
{
    *this = src;
}

CRichTextAttachment& CRichTextAttachment::operator=(const CRichTextAttachment& src)
{
    // Assigning to itself would release the references and then copy the zeroed keys, losing the
    // content.
    if (this == &src)
    {
        return *this;
    }
    try
    {
        // The old references must go before CopyFrom overwrites the keys; afterwards nothing would
        // know which entries to release.
        ReleaseImage();
        ReleasePreview();
        ReleaseFileData();
        CopyFrom(src);
        // Only the copy is converted. A source of type image can therefore yield a copy of type
        // file that holds PNG bytes and still shares the registered picture.
        ConvertImageToPngFile();
    }
    catch (...)
    {
    }
    return *this;
}

// Expects the three keys of this object to be released already, since it overwrites them without
// looking. The alarm is the one old member it frees itself.
void CRichTextAttachment::CopyFrom(const CRichTextAttachment& src)
{
    m_nType = src.m_nType;
    m_nImageKey = src.m_nImageKey;
    m_nPreviewKey = src.m_nPreviewKey;
    m_nFileHandle = src.m_nFileHandle;
    // Both objects now name the same entries and each will release them once, so the copy needs
    // references of its own.
    AddRefImageObject(m_nImageKey);
    AddRefImageObject(m_nPreviewKey);
    AddRefSharedBuffer(m_nFileHandle);
    // A copy with file data may try decoding again even if the source has already failed. Without
    // data there is nothing to decode and the source's state is taken over.
    m_bPreviewPending = m_nFileHandle != 0 ? true : src.m_bPreviewPending;
    m_strFileName = src.m_strFileName;
    m_nValue = src.m_nValue;
    delete m_pAlarm;
    m_pAlarm = nullptr;
    if (src.m_pAlarm != nullptr)
    {
        // Unlike pictures and file data, the alarm is not shared: each object deletes its own in
        // the destructor, so a copied pointer would be freed twice.
        m_pAlarm = new CAlarmInfo(*src.m_pAlarm);
    }
    m_nWidth = src.m_nWidth;
    m_nHeight = src.m_nHeight;
    m_nPosition = src.m_nPosition;
}

CRichTextAttachment::~CRichTextAttachment()
{
    ReleaseImage();
    ReleasePreview();
    ReleaseFileData();
    delete m_pAlarm;
}

// Zeroing the key makes a second call harmless. The same holds for the two release methods below,
// which is why callers use them without checking first.
void CRichTextAttachment::ReleaseImage()
{
    if (m_nImageKey != 0)
    {
        ReleaseImageObject(m_nImageKey);
        m_nImageKey = 0;
    }
}

void CRichTextAttachment::ReleasePreview()
{
    if (m_nPreviewKey != 0)
    {
        ReleaseImageObject(m_nPreviewKey);
        m_nPreviewKey = 0;
    }
}

void CRichTextAttachment::ReleaseFileData()
{
    if (m_nFileHandle != 0)
    {
        ReleaseSharedBuffer(m_nFileHandle);
        m_nFileHandle = 0;
    }
}

// Compares what the user placed: size, position, type and the payload of that type. Decoded
// pictures of file objects, scaled previews and the pending flag are working state and do not
// count.
bool CRichTextAttachment::IsEqual(const CRichTextAttachment& other) const
{
    if (m_nWidth != other.m_nWidth || m_nHeight != other.m_nHeight || m_nPosition != other.m_nPosition ||
        m_nType != other.m_nType)
    {
        return false;
    }
    switch (m_nType)
    {
    case AttachmentTypeImage:
    {
        // Two picture objects without a picture are the same empty record.
        const CDibImage* pImage = GetRegisteredImage();
        const CDibImage* pOther = other.GetRegisteredImage();
        if (pImage == nullptr || pOther == nullptr)
        {
            return pImage == pOther;
        }
        return pImage->IsEqual(*pOther);
    }
    case AttachmentTypeFile:
    {
        // An empty file may be held as no data or as an empty buffer: both
        // store as size 0 and load as no data.
        if (m_strFileName != other.m_strFileName || GetFileSize() != other.GetFileSize())
        {
            return false;
        }
        const CChunkedBuffer* pData = GetFileData();
        const CChunkedBuffer* pOther = other.GetFileData();
        // The order of these tests matters. Equal nonzero sizes guarantee that both pointers are
        // set before they are dereferenced, and a shared handle settles the question without
        // reading any bytes.
        return GetFileSize() == 0 || m_nFileHandle == other.m_nFileHandle || SameContent(*pData, *pOther);
    }
    case AttachmentTypeCheckBox:
        return m_nValue == other.m_nValue;
    case AttachmentTypeAlarm:
        if (m_pAlarm == nullptr || other.m_pAlarm == nullptr)
        {
            return m_pAlarm == other.m_pAlarm;
        }
        return m_pAlarm->IsEqual(*other.m_pAlarm);
    default:
        // An object of unknown type equals nothing, not even itself.
        return false;
    }
}

// ---------------------------------------------------------------------------
// Payload

CDibImage* CRichTextAttachment::GetRegisteredImage() const
{
    // The cast is unchecked, so only a CDibImage may be registered under this key.
    return m_nImageKey != 0 ? static_cast<CDibImage*>(GetImageObject(m_nImageKey)) : nullptr;
}

CDibImage* CRichTextAttachment::GetRegisteredPreview() const
{
    return m_nPreviewKey != 0 ? static_cast<CDibImage*>(GetImageObject(m_nPreviewKey)) : nullptr;
}

// Stricter than a nonzero key: the registered picture must also have a usable bitmap header.
bool CRichTextAttachment::HasValidImage() const
{
    const CDibImage* pImage = GetRegisteredImage();
    return pImage != nullptr && IsValidDibHeader(pImage->GetHeader());
}

void CRichTextAttachment::SetImage(CDibImage* pImage, int nScale)
{
    try
    {
        ReleasePreview();
        ReleaseImage();
        ReleaseFileData();
        m_nType = AttachmentTypeImage;
        m_strFileName.Empty();
        m_bPreviewPending = true;
        // The display size is the picture's size times nScale, so 200 x 100 pixels at scale 2
        // shows as 400 x 200. A null picture leaves the previous size in place.
        if (pImage != nullptr)
        {
            m_nWidth = nScale * pImage->GetWidth();
            m_nHeight = nScale * pImage->GetHeight();
        }
        m_nImageKey = RegisterImageObject(pImage);
    }
    catch (...)
    {
    }
}

CDibImage* CRichTextAttachment::GetImage()
{
    EnsureImage();
    return GetRegisteredImage();
}

void CRichTextAttachment::SetFileData(CChunkedBuffer* pData, LPCWSTR pszPath)
{
    try
    {
        const ULONGLONG nOld = m_nFileHandle;
        // The new buffer is registered before the old one is let go. If registration throws, the
        // handle, type and name all stay as they were.
        m_nFileHandle = RegisterSharedBuffer(pData);
        if (nOld != 0)
        {
            ReleaseSharedBuffer(nOld);
        }
        m_nType = AttachmentTypeFile;
        m_strFileName = ExtractFileName(CString(pszPath != nullptr ? pszPath : L""));
        m_bPreviewPending = true;
        // A picture left over from earlier content would satisfy EnsureImage, and the new bytes
        // would never be looked at.
        ReleaseImage();
        ReleasePreview();
    }
    catch (...)
    {
    }
}

LONGLONG CRichTextAttachment::GetFileSize() const
{
    const CChunkedBuffer* pData = GetFileData();
    return pData != nullptr ? static_cast<LONGLONG>(pData->GetSize()) : 0;
}

CChunkedBuffer* CRichTextAttachment::GetFileData() const
{
    return m_nFileHandle != 0 ? GetSharedBuffer(m_nFileHandle) : nullptr;
}

// True for type image even when no picture is registered, so callers that need pixels must still
// test GetRegisteredImage or HasValidImage.
bool CRichTextAttachment::EnsureImage()
{
    if (m_nType == AttachmentTypeImage || HasValidImage())
    {
        return true;
    }
    // The one attempt for this content has been made and gave no picture. Without this exit every
    // repaint would decode again.
    if (!m_bPreviewPending)
    {
        return false;
    }
    ReleaseImage();
    ReleasePreview();
    const CChunkedBuffer* pData = GetFileData();
    // Content of 6,999,999 bytes is still tried, 7,000,000 is not. These exits leave the flag
    // pending, which costs little because only type and size are tested again next time.
    if (m_nType != AttachmentTypeFile || pData == nullptr || pData->GetSize() == 0 ||
        pData->GetSize() >= kMaxPreviewFileSize)
    {
        return false;
    }
    try
    {
        return DecodeFileData();
    }
    catch (...)
    {
        // The exception may have come before DecodeFileData cleared the flag, so it is cleared
        // here too and a failing file is not retried on each draw.
        m_bPreviewPending = false;
        return false;
    }
}

// Relies on EnsureImage having checked that there is data and that it is not empty.
bool CRichTextAttachment::DecodeFileData()
{
    const CChunkedBuffer& data = *GetFileData();
    // What the bytes say wins over the name. The extension is consulted only when the content is
    // not recognised.
    CString strFormat = SniffContentType(data);
    if (strFormat.IsEmpty())
    {
        strFormat = ExtractFileExtension(m_strFileName);
    }
    // Cleared before the work starts, so that every way out below counts as the one attempt.
    m_bPreviewPending = false;
    if (!IsDecodableFormat(strFormat))
    {
        return false;
    }
    CByteBuffer joined;
    const void* pBytes = nullptr;
    // The decoders need one contiguous block. A single chunk is used in place; several are joined
    // into a temporary that must live until decoding is done.
    if (data.GetChunkCount() == 1)
    {
        pBytes = data.GetChunk(0).GetData();
    }
    else
    {
        joined.AssignChunks(data);
        if (joined.GetSize() != data.GetSize())
        {
            return false;
        }
        pBytes = joined.GetData();
    }
    CDibImage* pImage = new CDibImage();
    // The return value is not used: RegisterDecodedImage judges the outcome by the picture's
    // header and deletes the picture if that is not valid. pImage must not be touched after that
    // call.
    DecodePicture(*pImage, strFormat, pBytes, data.GetSize());
    RegisterDecodedImage(pImage);
    return HasValidImage();
}

void CRichTextAttachment::RegisterDecodedImage(CDibImage* pImage)
{
    if (!IsValidDibHeader(pImage->GetHeader()))
    {
        delete pImage;
        return;
    }
    m_nImageKey = RegisterImageObject(pImage);
    // 100 x 100 is the constructor's default and is taken to mean that no size was chosen, so the
    // picture's own size is used. Any other size, such as one loaded from an archive, is kept.
    if (m_nWidth == kDefaultSize && m_nHeight == kDefaultSize)
    {
        m_nWidth = pImage->GetWidth();
        m_nHeight = pImage->GetHeight();
    }
}

void CRichTextAttachment::UpdateScaledPreview(int nWidth, int nHeight)
{
    const CDibImage* pImage = GetRegisteredImage();
    if (pImage == nullptr)
    {
        return;
    }
    const CDibImage* pPreview = GetRegisteredPreview();
    // A preview of exactly the requested size is reused, so repainting at an unchanged size does
    // no resampling.
    if (pPreview != nullptr && IsValidDibHeader(pPreview->GetHeader()) && pPreview->GetWidth() == nWidth &&
        pPreview->GetHeight() == nHeight)
    {
        return;
    }
    ReleasePreview();
    // The product is computed in 64 bits because width times height of a large picture can exceed
    // an int. Small pictures and empty targets get no preview, and Draw then falls back to the
    // full picture.
    if (static_cast<LONGLONG>(pImage->GetWidth()) * pImage->GetHeight() <= kSmallPicturePixels || nWidth <= 0 ||
        nHeight <= 0)
    {
        return;
    }
    CDibImage* pScaled = new CDibImage();
    if (!pScaled->CreateResampled(*pImage, nWidth, nHeight))
    {
        delete pScaled;
        return;
    }
    m_nPreviewKey = RegisterImageObject(pScaled);
}

void CRichTextAttachment::ConvertImageToPngFile()
{
    const CDibImage* pImage = GetRegisteredImage();
    // Does nothing for other types, for an empty picture object or when file data already exists,
    // so repeated calls are harmless.
    if (m_nType != AttachmentTypeImage || pImage == nullptr || m_nFileHandle != 0)
    {
        return;
    }
    CChunkedBuffer* pBuffer = new CChunkedBuffer();
    // If encoding fails, the object stays a plain picture with nothing changed.
    if (!pImage->SavePngToBuffer(*pBuffer))
    {
        delete pBuffer;
        return;
    }
    m_nFileHandle = RegisterSharedBuffer(pBuffer);
    m_strFileName = FormatNowForImageName();
    m_nType = AttachmentTypeFile;
    // The original picture stays registered beside its PNG bytes, so there is nothing left to
    // decode.
    m_bPreviewPending = false;
}

// ---------------------------------------------------------------------------
// Sizes

SIZE CRichTextAttachment::GetNaturalSize(CSkin* pSkin) const
{
    // A file that decoded to a picture uses its stored size, not the icon size. This is why
    // GetDisplaySize calls EnsureImage before asking for the natural size.
    if (m_nType == AttachmentTypeImage || GetRegisteredImage() != nullptr)
    {
        return SIZE{m_nWidth, m_nHeight};
    }
    if (m_nType == AttachmentTypeFile)
    {
        return pSkin != nullptr ? pSkin->GetAttachmentIconSize() : kFallbackIconSize;
    }
    if (m_nType == AttachmentTypeCheckBox || m_nType == AttachmentTypeAlarm)
    {
        return pSkin != nullptr ? pSkin->GetObjectGlyphSize() : kFallbackGlyphSize;
    }
    return SIZE{m_nWidth, m_nHeight};
}

SIZE* CRichTextAttachment::GetDisplaySize(SIZE& size, CSkin* pSkin, int nMaxWidth, int nMaxHeight, int nDpiX, int nDpiY,
                                          double dZoom)
{
    // Two pixels per axis are held back from the space offered, and a very small space gives 0
    // instead of a negative size.
    const SIZE box = {std::max(nMaxWidth - 2, 0), std::max(nMaxHeight - 2, 0)};
    EnsureImage();
    pSkin = ResolveSkin(pSkin);
    const SIZE natural = GetNaturalSize(pSkin);
    const bool bPicture = m_nType == AttachmentTypeImage || GetRegisteredImage() != nullptr;
    // Only pictures are fitted to the box before scaling; icons and glyphs enter at their full
    // size.
    SIZE start = bPicture ? ClipSize(natural, box) : natural;
    if (dZoom == 0.0)
    {
        dZoom = 1.0;
    }
    // Zoom acts only through the dpi factor, so with a dpi of 0 the axis is not scaled at all,
    // whatever the zoom. At 192 dpi and zoom 1, 100 becomes 200 if the box allows it.
    if (nDpiX != 0)
    {
        start.cx = std::min<LONG>(box.cx, static_cast<LONG>(nDpiX / 96.0 * dZoom * start.cx));
    }
    if (nDpiY != 0)
    {
        start.cy = std::min<LONG>(box.cy, static_cast<LONG>(nDpiY / 96.0 * dZoom * start.cy));
    }
    // How far each axis was shrunk against the natural size. The lower limit of 1 keeps a zero
    // extent from causing a division by zero.
    const double rw = std::max<LONG>(1, natural.cx) / static_cast<double>(std::max<LONG>(1, start.cx));
    const double rh = std::max<LONG>(1, natural.cy) / static_cast<double>(std::max<LONG>(1, start.cy));
    if (rw != rh)
    {
        // The axis that shrank more sets the scale for both. A 400 x 200 picture in a 300 x 300
        // box at 96 dpi starts as 300 x 200, giving ratios 1.33 and 1, and ends as 300 x 150.
        const double r = std::max(rw, rh);
        start.cx = static_cast<LONG>(natural.cx / r);
        start.cy = static_cast<LONG>(natural.cy / r);
    }
    size = ClipSize(start, box);
    return &size;
}

SIZE* CRichTextAttachment::SetDisplaySize(SIZE& size, int nWidth, int nHeight)
{
    m_nWidth = std::max(nWidth, 1);
    m_nHeight = std::max(nHeight, 1);
    // The extra 100 makes the box larger than the stored size, and dpi 0 turns scaling off, so a
    // picture comes back at exactly the size just set. Other objects report their icon or glyph
    // size.
    return GetDisplaySize(size, nullptr, m_nWidth + 100, m_nHeight + 100, 0, 0, 0.0);
}

SIZE* CRichTextAttachment::ResetDisplaySize(SIZE& size)
{
    EnsureImage();
    // Checked apart from EnsureImage, which also succeeds for a picture object without a picture.
    // Without a valid picture the stored size stays.
    if (HasValidImage())
    {
        const CDibImage* pImage = GetRegisteredImage();
        m_nWidth = std::max(pImage->GetWidth(), 1);
        m_nHeight = std::max(pImage->GetHeight(), 1);
    }
    return GetDisplaySize(size, nullptr, m_nWidth + 100, m_nHeight + 100, 0, 0, 0.0);
}

LONGLONG CRichTextAttachment::GetMemorySize() const
{
    LONGLONG nSize = kObjectMemory;
    // An estimate: a file of 1000 bytes counts as 1080. Its decoded picture and any scaled preview
    // are left out.
    if (m_nType == AttachmentTypeFile)
    {
        nSize += GetFileSize();
    }
    else if (m_nType == AttachmentTypeAlarm && m_pAlarm != nullptr)
    {
        nSize += m_pAlarm->GetSizeEstimate();
    }
    else if (m_nType == AttachmentTypeImage && GetRegisteredImage() != nullptr)
    {
        nSize += static_cast<LONGLONG>(GetRegisteredImage()->GetBlockSize());
    }
    return nSize;
}

// ---------------------------------------------------------------------------
// Drawing

void CRichTextAttachment::Draw(CDC* pDC, const RECT& rect, bool bSelected, const AttachmentDrawParams& params)
{
    if (pDC == nullptr)
    {
        return;
    }
    try
    {
        CSkin* pSkin = ResolveSkin(params.pSkin);
        EnsureImage();
        if (!params.bNoScaledPreview)
        {
            // The rectangle includes its last pixels, so left 10 and right 109 mean a width of
            // 100.
            UpdateScaledPreview(rect.right - rect.left + 1, rect.bottom - rect.top + 1);
        }
        CDibImage* pPreview = params.bNoScaledPreview ? nullptr : GetRegisteredPreview();
        CDibImage* pPicture = pPreview != nullptr ? pPreview : GetRegisteredImage();
        // Emptied first, so the caller gets text only when DrawFileIcon runs and no stale caption
        // otherwise.
        if (params.pCaption != nullptr)
        {
            params.pCaption->Empty();
        }
        // Tested before the type, so a file that decoded to a picture is shown as that picture
        // instead of an icon.
        if (pPicture != nullptr)
        {
            DrawPicture(pDC, rect, pPicture, params);
        }
        else if (m_nType == AttachmentTypeFile)
        {
            DrawFileIcon(pDC, rect, pSkin, params);
        }
        else
        {
            DrawGlyph(pDC, rect, pSkin, params);
        }
        // The frame is painted through the buffered DC, so without one a selected picture gets
        // none. Icons, check boxes and alarms get no frame here.
        if (bSelected && pPicture != nullptr && params.pBufferedDC != nullptr)
        {
            DrawSelectionFrame(rect, pSkin, params);
        }
    }
    catch (...)
    {
    }
}

void CRichTextAttachment::DrawPicture(CDC* pDC, const RECT& rect, CDibImage* pImage, const AttachmentDrawParams& params)
{
    const RECT rcSource = {0, 0, pImage->GetWidth() - 1, pImage->GetHeight() - 1};
    const BITMAPINFOHEADER* pHeader = pImage->GetHeader();
    // Alpha is used only for uncompressed 32-bit pictures that actually carry it; the rest take
    // the plain stretch below.
    if (pHeader != nullptr && pHeader->biBitCount == 32 && pHeader->biCompression == BI_RGB && pImage->HasAlpha())
    {
        // The caller's blend settings are const and optional, so the alpha switch is set on a
        // local copy.
        DibBlendParams blend = params.pBlend != nullptr ? *params.pBlend : DibBlendParams();
        blend.m_bUseAlpha = 1;
        pImage->DrawBlended(pDC->GetSafeHdc(), rcSource, rect, &blend);
        return;
    }
    pImage->StretchDraw(pDC->GetSafeHdc(), rcSource, rect, true, params.pBlend);
}

void CRichTextAttachment::DrawFileIcon(CDC* pDC, const RECT& rect, CSkin* pSkin, const AttachmentDrawParams& params)
{
    CString strCaption = FormatFileSize(static_cast<ULONGLONG>(GetFileSize()), GetLanguage(), false);
    if (!m_strFileName.IsEmpty())
    {
        strCaption = m_strFileName + L" (" + strCaption + L")";
    }
    // The skin returns the area for the caption once it has drawn the icon. Without a skin there
    // is no icon and the caption gets the whole rectangle.
    RECT rcCaption = rect;
    if (pSkin != nullptr)
    {
        rcCaption = pSkin->DrawAttachmentIcon(pDC, rect, params.pBlend);
    }
    DrawCaption(pDC, rcCaption, strCaption, pSkin, params);
    if (params.pCaption != nullptr)
    {
        *params.pCaption = strCaption;
    }
}

void CRichTextAttachment::DrawGlyph(CDC* pDC, const RECT& rect, CSkin* pSkin, const AttachmentDrawParams& params)
{
    if (pSkin == nullptr)
    {
        return;
    }
    if (m_nType == AttachmentTypeCheckBox)
    {
        // Only the value 1 shows as checked; any other stored value draws the unchecked icon.
        const int nIcon = m_nValue == 1 ? SkinTreeIconChecked : SkinTreeIconUnchecked;
        pSkin->DrawTreeIconInRect(pDC, rect, nIcon, params.pBlend);
    }
    else if (m_nType == AttachmentTypeAlarm)
    {
        DibBlendParams blend = params.pBlend != nullptr ? *params.pBlend : DibBlendParams();
        // A disabled alarm is drawn fainter through a local copy of the blend. An enabled or
        // absent alarm passes the caller's pointer on unchanged, even when it is null.
        const bool bFaded = m_pAlarm != nullptr && !m_pAlarm->m_bEnabled;
        if (bFaded)
        {
            blend.m_nExtraTransparency = kDisabledAlarmTransparency;
        }
        pSkin->DrawTreeIconInRect(pDC, rect, SkinTreeIconAlarm, bFaded ? &blend : params.pBlend);
    }
}

void CRichTextAttachment::DrawCaption(CDC* pDC, const RECT& rect, const CString& strCaption, CSkin* pSkin,
                                      const AttachmentDrawParams& params)
{
    // The DC belongs to the caller, so text colour, background mode and font are all put back at
    // the end.
    HDC hDC = pDC->GetSafeHdc();
    const COLORREF crOld = ::SetTextColor(hDC, pSkin != nullptr ? pSkin->GetColor(SkinColorFont) : RGB(0, 0, 0));
    const int nOldMode = ::SetBkMode(hDC, TRANSPARENT);
    CFont* pFont = pSkin != nullptr ? pSkin->GetNormalFont() : nullptr;
    // Null records that no font was selected, so the end of the method knows there is none to
    // restore.
    HGDIOBJ hOldFont =
        pFont != nullptr && pFont->GetSafeHandle() != nullptr ? ::SelectObject(hDC, pFont->GetSafeHandle()) : nullptr;
    // DT_NOPREFIX keeps an ampersand in a file name from turning into an underline, and
    // DT_EDITCONTROL drops a last line that would be only partly visible.
    UINT nFormat = DT_BOTTOM | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;
    if (IsMirroredLayout(false))
    {
        nFormat |= DT_RIGHT | DT_RTLREADING;
    }
    RECT rcText = rect;
    if (params.pBufferedDC != nullptr)
    {
        params.pBufferedDC->DrawTextWithHalo(strCaption, strCaption.GetLength(), &rcText, nFormat, kHaloSize);
    }
    else
    {
        ::DrawTextW(hDC, strCaption, strCaption.GetLength(), &rcText, nFormat);
    }
    if (hOldFont != nullptr)
    {
        ::SelectObject(hDC, hOldFont);
    }
    ::SetBkMode(hDC, nOldMode);
    ::SetTextColor(hDC, crOld);
}

void CRichTextAttachment::DrawSelectionFrame(const RECT& rect, CSkin* pSkin, const AttachmentDrawParams& params)
{
    CDC* pDC = params.pBufferedDC;
    const COLORREF crOuter = pSkin != nullptr ? pSkin->GetColor(SkinColorTextEditorSelection) : RGB(0, 120, 215);
    const COLORREF crInner = pSkin != nullptr ? pSkin->GetColor(SkinColorTextEditorBackground) : RGB(255, 255, 255);
    // Nested one-pixel frames alternate outer, inner, outer, inner, so the border shows on both
    // light and dark pictures.
    for (int i = 0; i < kSelectionFrames; ++i)
    {
        const RECT rcFrame = InsetRect(rect, i);
        // Stops before the frames collapse on a small picture. With right - left = 4 the
        // differences are 4, 2 and 0, so two frames are drawn and the third is skipped.
        if (rcFrame.right - rcFrame.left <= i || rcFrame.bottom - rcFrame.top <= i)
        {
            break;
        }
        DrawFrame(pDC, rcFrame, i % 2 == 0 ? crOuter : crInner);
    }
    // Half of 9 is 4, so a handle runs from 4 before its anchor to 5 after it, a span of 9. The
    // handles on the edges therefore reach outside the rectangle.
    const int nHalf = kHandleSize / 2;
    const int xs[3] = {rect.left, (rect.left + rect.right) / 2, rect.right};
    const int ys[3] = {rect.top, (rect.top + rect.bottom) / 2, rect.bottom};
    for (int ix = 0; ix < 3; ++ix)
    {
        for (int iy = 0; iy < 3; ++iy)
        {
            // The centre of the 3 x 3 grid is left out, which gives eight handles.
            if (ix == 1 && iy == 1)
            {
                continue;
            }
            const RECT rcHandle = {xs[ix] - nHalf, ys[iy] - nHalf, xs[ix] + nHalf + 1, ys[iy] + nHalf + 1};
            DrawGlassRect(pDC, rcHandle, crOuter, true, false, 100.0);
        }
    }
}

// ---------------------------------------------------------------------------
// Archive

int CRichTextAttachment::Serialize(CArchive& ar, WORD nVersion)
{
    if (ar.IsLoading())
    {
        // Version 100 still loads. Version 101 returns 1 before anything is read, so both the
        // object and the archive position stay untouched.
        if (nVersion > kMaxVersion)
        {
            LogPrintf(L"Error: Cannot load Rich Text Attachment object, version number is unsupported - %d", nVersion);
            return 1;
        }
        // Archive reads can throw when the data ends early. The exception stops here and becomes
        // code 2, so callers need to look only at the return value.
        try
        {
            return Load(ar);
        }
        catch (...)
        {
            LogPrintf(L"Error: General exception caught on loading Rich Text Attachment object");
            return 2;
        }
    }
    try
    {
        return Store(ar);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on saving Rich Text Attachment object");
        return 2;
    }
}

int CRichTextAttachment::Load(CArchive& ar)
{
    // The order is fixed by Store: type, position, width, height, 160 reserved bytes, then the
    // payload for the type. A change on one side must be made on the other.
    ar >> m_nType;
    ar >> m_nPosition;
    ar >> m_nWidth;
    ar >> m_nHeight;
    BYTE reserved[kReservedBytes];
    // The reserved bytes are read only to bring the archive to the payload; their content is
    // ignored.
    if (ar.Read(reserved, kReservedBytes) != kReservedBytes)
    {
        LogPrintf(kTooSmallMessage);
        return 2;
    }
    ReleaseFileData();
    ReleaseImage();
    ReleasePreview();
    m_strFileName.Empty();
    // An existing alarm is kept for type 3, because SerializeAlarm loads into it.
    if (m_nType != AttachmentTypeAlarm)
    {
        delete m_pAlarm;
        m_pAlarm = nullptr;
    }
    switch (m_nType)
    {
    case AttachmentTypeImage:
    {
        CDibImage* pImage = new CDibImage();
        try
        {
            pImage->Serialize(ar);
        }
        catch (...)
        {
            // The picture is not registered yet, so it is freed here before the exception goes on
            // to Serialize.
            delete pImage;
            throw;
        }
        // An empty bitmap is the stored form of a picture object without a picture. It is not
        // registered, so it is still owned here and is deleted, leaving key 0.
        m_nImageKey = pImage->IsEmpty() ? 0 : RegisterImageObject(pImage);
        if (m_nImageKey == 0)
        {
            delete pImage;
        }
        return 0;
    }
    case AttachmentTypeFile:
        return LoadFileData(ar);
    case AttachmentTypeCheckBox:
        ar >> m_nValue;
        return 0;
    case AttachmentTypeAlarm:
        SerializeAlarm(m_pAlarm, ar);
        return 0;
    default:
        LogPrintf(L"Error: Cannot load Rich Text Attachment object, unsupported Object Typesize is too small in "
                  L"storage file/location");
        return 2;
    }
}

// The recorded size is checked against the bytes left before anything is
// allocated, so a damaged size cannot ask for gigabytes.
int CRichTextAttachment::LoadFileData(CArchive& ar)
{
    ar >> m_strFileName;
    DWORD nSize = 0;
    ar >> nSize;
    // Set before the early exits, so the new content gets its own decoding attempt on first use.
    m_bPreviewPending = true;
    if (nSize == 0)
    {
        return 0;
    }
    if (!ar.CanHold(nSize, 1))
    {
        LogPrintf(kTooSmallMessage);
        return 2;
    }
    CChunkedBuffer* pData = new CChunkedBuffer();
    if (!pData->Allocate(nSize))
    {
        delete pData;
        LogPrintf(L"Error: Not enough memory (RAM) to load note content. File-attachemnt isze is too big - %d bytes",
                  static_cast<int>(nSize));
        return 2;
    }
    ULONGLONG nRead = 0;
    for (INT_PTR i = 0; i < pData->GetChunkCount(); ++i)
    {
        CByteBuffer& chunk = pData->GetChunk(i);
        // The content is stored as one run and spread over whatever chunks Allocate made. Short
        // reads are not tested one by one but show up in the total below.
        nRead += ar.Read(chunk.GetData(), static_cast<UINT>(chunk.GetSize()));
    }
    if (nRead != nSize)
    {
        delete pData;
        LogPrintf(kTooSmallMessage);
        return 2;
    }
    // Registered only once complete, so a failed load leaves the object without file data.
    m_nFileHandle = RegisterSharedBuffer(pData);
    return 0;
}

int CRichTextAttachment::Store(CArchive& ar)
{
    // Must come before the type is written. Converting later would put type image in front of a
    // file payload.
    ConvertImageToPngFile();
    ar << m_nType;
    ar << m_nPosition;
    ar << m_nWidth;
    ar << m_nHeight;
    const BYTE reserved[kReservedBytes] = {};
    ar.Write(reserved, kReservedBytes);
    switch (m_nType)
    {
    case AttachmentTypeImage:
        // After the conversion above this is left for cases such as an object without a picture or
        // one whose PNG encoding failed.
        StoreImage(ar);
        return 0;
    case AttachmentTypeFile:
        return StoreFileData(ar);
    case AttachmentTypeCheckBox:
        ar << m_nValue;
        return 0;
    case AttachmentTypeAlarm:
        // The alarm is created if it is missing, so a type 3 record is never written without one.
        SerializeAlarm(m_pAlarm, ar);
        return 0;
    default:
        LogPrintf(L"Error: Cannot save Rich Text Attachment object, unsupported Object Typesize is too small in "
                  L"storage file/location");
        return 2;
    }
}

// A picture object without a picture stores the empty bitmap form (size 0),
// which loads back as the same object.
void CRichTextAttachment::StoreImage(CArchive& ar)
{
    CDibImage* pImage = GetRegisteredImage();
    if (pImage != nullptr)
    {
        pImage->Serialize(ar);
        return;
    }
    CDibImage empty;
    empty.Serialize(ar);
}

int CRichTextAttachment::StoreFileData(CArchive& ar)
{
    ar << m_strFileName;
    const CChunkedBuffer* pData = GetFileData();
    const ULONGLONG nSize = pData != nullptr ? pData->GetSize() : 0;
    // The size field is a DWORD, so 4,294,967,295 bytes is the most that can be recorded. Casting
    // a larger size would silently store a wrong one.
    if (nSize > 0xFFFFFFFFULL)
    {
        LogPrintf(L"Error: General exception caught on saving Rich Text Attachment object");
        return 2;
    }
    ar << static_cast<DWORD>(nSize);
    for (INT_PTR i = 0; pData != nullptr && i < pData->GetChunkCount(); ++i)
    {
        // Chunks are written back to back without their borders, so loaded data may be divided
        // differently. This is why SameContent ignores chunking.
        const CByteBuffer& chunk = pData->GetChunk(i);
        if (chunk.GetSize() > 0)
        {
            ar.Write(chunk.GetData(), static_cast<UINT>(chunk.GetSize()));
        }
    }
    return 0;
}
