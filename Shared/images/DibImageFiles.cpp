/*
 * Loads images from files, memory and resources, and writes them as PNG. BMP data goes through the
 * image's own archive reader, other pictures through the system loader, the GIF decoder or the PNG
 * converter, and each path ends with a block owned by the image. Most loaders are lambdas run by
 * LoadGuarded, which empties the image first and turns framework exceptions into a log entry and a
 * false result; saving has a similar wrapper. A PNG converter is used in a fixed order: create,
 * set source or target, convert, fetch the result, destroy.
 */
#include "DibImage.h"

#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/Logger.h"
#include "Shared/images/GifDecoder.h"
#include "Shared/images/PictureSizeCheck.h"
#include "Shared/images/PngDibConverter.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CFile.h"
#include "Shared/framework/CMemFile.h"

#include <ocidl.h>
#include <olectl.h>

#include <cstring>

namespace
{
// The value is little-endian: 0x42, the letter B, comes first in the file and 0x4D, the letter M,
// second.
const WORD kBmpSignature = 0x4D42; // "BM"
// The 14-byte file header plus the 40-byte info header: the pixels follow at once, with nothing in
// between.
const DWORD kPlainBmpBitsOffset = 54;
const int kBmpArchiveBuffer = 0x40000;

const wchar_t kBmpLoadFailure[] = L"Error: Cannot load deviceDependantBitmap file - general exception.";
const wchar_t kGifLoadFailure[] = L"Error: Cannot load GIF file - general exception.";
const wchar_t kPngLoadFailure[] = L"Error: Cannot load PNG file - general exception.";

// A new zeroed movable global block, locked; null (and no block) when either step fails.
void* LockNewGlobal(SIZE_T nLength, HGLOBAL& hGlobal)
{
    hGlobal = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nLength);
    // A movable block's handle is not an address; the memory can be reached only while the block
    // is locked.
    void* pTarget = hGlobal != nullptr ? ::GlobalLock(hGlobal) : nullptr;
    if (pTarget == nullptr && hGlobal != nullptr)
    {
        ::GlobalFree(hGlobal);
        // Clearing the handle keeps the caller from using or freeing a block that is already gone.
        hGlobal = nullptr;
    }
    return pTarget;
}

// A copy of the bytes in a movable global block, or null.
HGLOBAL CopyToGlobal(const void* pData, SIZE_T nLength)
{
    HGLOBAL hGlobal = nullptr;
    void* pTarget = LockNewGlobal(nLength, hGlobal);
    if (pTarget == nullptr)
    {
        return nullptr;
    }
    memcpy(pTarget, pData, nLength);
    ::GlobalUnlock(hGlobal);
    return hGlobal;
}

// The file's first nLength bytes in a movable global block; null when the
// block cannot be had or the file is shorter. A read exception goes on up.
HGLOBAL ReadToGlobal(CFile& file, ULONGLONG nLength)
{
    // The read starts at the file's current position, so the file must be freshly opened. The
    // length must fit a UINT because of the cast below; LoadPictureFile limits it to 0x7FFFFFFF
    // before calling.
    HGLOBAL hGlobal = nullptr;
    void* pTarget = LockNewGlobal(static_cast<SIZE_T>(nLength), hGlobal);
    if (pTarget == nullptr)
    {
        return nullptr;
    }
    UINT nRead = 0;
    // No stream owns the block yet, so it has to be unlocked and freed here before the exception
    // travels on to LoadGuarded.
    try
    {
        nRead = file.Read(pTarget, static_cast<UINT>(nLength));
    }
    catch (CException&)
    {
        ::GlobalUnlock(hGlobal);
        ::GlobalFree(hGlobal);
        throw;
    }
    ::GlobalUnlock(hGlobal);
    // A short read would leave zeros at the end that look like picture data, so the block is given
    // up.
    if (nRead < nLength)
    {
        ::GlobalFree(hGlobal);
        return nullptr;
    }
    return hGlobal;
}

// Empties the image and runs the loader; an exception is logged as
// pszFailure and leaves the image empty.
template <typename Loader> bool LoadGuarded(CDibImage& image, LPCWSTR pszFailure, Loader load)
{
    image.Free();
    try
    {
        // The loader's result goes straight back, true or false. The second Free below is reached
        // only after a CException and drops whatever was loaded up to that point; other exception
        // types pass through to the caller.
        return load();
    }
    catch (CException&)
    {
        LogPrintf(L"%s", pszFailure);
    }
    image.Free();
    return false;
}

// Runs the writer on a new image-to-PNG converter, which it must destroy; an
// exception is logged. An invalid image writes nothing.
template <typename Writer> bool SavePngGuarded(const CDibImage& image, Writer write)
{
    if (!image.IsValid())
    {
        return false;
    }
    try
    {
        PngDibConverter* pConverter = CreatePngDibConverter(DibToPngConverter);
        // The converter is handed over to the writer, which has to destroy it on its failure paths
        // too, since nothing here does so afterwards.
        return pConverter != nullptr && write(pConverter);
    }
    catch (CException&)
    {
        LogPrintf(L"Error: Cannot save PNG file - general exception.");
    }
    return false;
}

// True when the nLength bytes hold a picture the system loader may decode;
// it decodes to the size the header declares, whatever follows it.
bool IsPicturePlausible(const void* pData, ULONGLONG nLength)
{
    if (IsSystemPictureSizePlausible(static_cast<const BYTE*>(pData), nLength))
    {
        return true;
    }
    LogPrintf(L"Error: Cannot load Jpeg/Gif file - the picture's size does not match its data.");
    return false;
}

// The first nLength bytes of the block are the picture.
bool IsGlobalPicturePlausible(HGLOBAL hGlobal, ULONGLONG nLength)
{
    const void* pData = ::GlobalLock(hGlobal);
    // A block that cannot be locked counts as implausible, so the caller frees it and gives up.
    const bool bPlausible = pData != nullptr && IsPicturePlausible(pData, nLength);
    if (pData != nullptr)
    {
        ::GlobalUnlock(hGlobal);
    }
    return bPlausible;
}

// Runs the system picture loader over the block, which the stream takes
// over; nSize 0 reads the whole stream.
bool LoadPictureFromGlobal(CDibImage& image, HGLOBAL hGlobal, LONG nSize)
{
    IStream* pStream = nullptr;
    // TRUE makes the stream free the block at its last release. When no stream was created the
    // block is still this function's to free, so callers must not touch hGlobal after this call,
    // whatever it returns.
    if (FAILED(::CreateStreamOnHGlobal(hGlobal, TRUE, &pStream)))
    {
        ::GlobalFree(hGlobal);
        return false;
    }
    IPicture* pPicture = nullptr;
    const HRESULT hr = ::OleLoadPicture(pStream, nSize, FALSE, IID_IPicture, reinterpret_cast<void**>(&pPicture));
    pStream->Release();
    if (FAILED(hr) || pPicture == nullptr)
    {
        return false;
    }
    SHORT nType = PICTYPE_NONE;
    OLE_HANDLE hBitmap = 0;
    OLE_HANDLE hPalette = 0;
    // Icons and metafiles are not taken: the image then stays as it was, which is empty because
    // the callers free it beforehand.
    if (SUCCEEDED(pPicture->get_Type(&nType)) && nType == PICTYPE_BITMAP && SUCCEEDED(pPicture->get_Handle(&hBitmap)))
    {
        // The result needs no test, because a handle left at 0 becomes a null palette and
        // CreateFromBitmap then uses the default one.
        pPicture->get_hPal(&hPalette);
        // Bitmap and palette belong to the picture object, so their pixels must be copied before
        // pPicture is released. The handles are 32-bit OLE values and are widened to pointer size
        // before the cast.
        image.CreateFromBitmap(reinterpret_cast<HBITMAP>(static_cast<ULONG_PTR>(hBitmap)),
                               reinterpret_cast<HPALETTE>(static_cast<ULONG_PTR>(hPalette)));
        if (image.GetBitCount() > 24)
        {
            image.ConvertTo24Bit();
        }
    }
    pPicture->Release();
    return image.IsValid();
}
} // namespace

int AppendPngBytes(void* pUserValue, const BYTE* pBytes, int nLength)
{
    // The user value must be the CChunkedBuffer pointer that SavePngToBuffer registers, since a
    // void pointer carries no type to check.
    if (nLength <= 0 || pBytes == nullptr || pUserValue == nullptr)
    {
        return 0;
    }
    // Called from inside libpng: nothing may be thrown through it.
    try
    {
        return static_cast<CChunkedBuffer*>(pUserValue)->AppendBlock(pBytes, static_cast<UINT32>(nLength)) ? nLength
                                                                                                           : 0;
    }
    catch (...)
    {
        return 0;
    }
}

// ---- BMP -------------------------------------------------------------------

bool CDibImage::LoadBmpFile(LPCWSTR pszPath)
{
    auto load = [&]()
    {
        CFile file(pszPath, CFile::modeRead | CFile::shareDenyWrite);
        return LoadBmpFrom(file);
    };
    return LoadGuarded(*this, kBmpLoadFailure, load);
}

bool CDibImage::LoadBmpFromMemory(const void* pData, ULONGLONG nLength)
{
    auto load = [&]()
    {
        // BMP sizes are 32-bit: a longer block cannot match its header.
        const UINT nFileLength = pData != nullptr && nLength <= 0xFFFFFFFFull ? static_cast<UINT>(nLength) : 0;
        // The const is cast away only to fit the constructor; LoadBmpFrom just reads. Null data or
        // an oversized block arrives with length 0, for which the file header test cannot succeed.
        CMemFile file(static_cast<BYTE*>(const_cast<void*>(pData)), nFileLength, 0);
        return LoadBmpFrom(file);
    };
    return LoadGuarded(*this, kBmpLoadFailure, load);
}

// Only uncompressed BMPs without colour table or masks pass the file header test.
bool CDibImage::LoadBmpFrom(CFile& file)
{
    const ULONGLONG nLength = file.GetLength();
    BITMAPFILEHEADER fileHeader = {};
    if (file.Read(&fileHeader, sizeof(fileHeader)) < sizeof(fileHeader))
    {
        LogPrintf(L"Error on reading deviceDependantBitmap - deviceDependantBitmap file header size incorrect.");
        return false;
    }
    // The stated file size must equal the real one exactly. A 10 by 10 image of 24 bits has rows
    // of 30 bytes padded to 32, so 54 + 320 = 374 bytes are expected.
    if (fileHeader.bfType != kBmpSignature || fileHeader.bfSize != nLength || fileHeader.bfReserved1 != 0 ||
        fileHeader.bfReserved2 != 0 || fileHeader.bfOffBits != kPlainBmpBitsOffset)
    {
        LogPrintf(L"Error on reading deviceDependantBitmap - deviceDependantBitmap file header is incorrect.");
        return false;
    }
    // The archive begins right after the file header, at the info header. Its first field, biSize
    // = 40, is what Serialize reads as N, which selects the header-and-bits form. The file header
    // must therefore be consumed before this point.
    CArchive ar(&file, CArchive::load, kBmpArchiveBuffer);
    Serialize(ar);
    ar.Close();
    if (IsValid() && GetBitCount() > 24)
    {
        ConvertTo24Bit();
    }
    return IsValid();
}

// ---- System picture loader ---------------------------------------------------

bool CDibImage::LoadPictureFile(LPCWSTR pszPath)
{
    auto load = [&]()
    {
        CFile file(pszPath, CFile::modeRead | CFile::shareDenyWrite);
        const ULONGLONG nLength = file.GetLength();
        // The upper limit keeps the length positive as the LONG that the system loader takes and
        // within the UINT used for reading.
        if (nLength == 0 || nLength > 0x7FFFFFFFull)
        {
            return false;
        }
        HGLOBAL hGlobal = ReadToGlobal(file, nLength);
        // The check comes before the decode, while the block still belongs to this function, so a
        // refusal has to free it here.
        if (hGlobal != nullptr && !IsGlobalPicturePlausible(hGlobal, nLength))
        {
            ::GlobalFree(hGlobal);
            return false;
        }
        // The exact length is passed on because a global block may be larger than the size asked
        // for.
        return hGlobal != nullptr && LoadPictureFromGlobal(*this, hGlobal, static_cast<LONG>(nLength));
    };
    return LoadGuarded(*this, L"Error: Cannot load Jpeg/Gif file - general exception.", load);
}

bool CDibImage::LoadPictureFromMemory(const void* pData, ULONGLONG nLength)
{
    // The image is emptied before the arguments are tested, so a refusal also leaves it empty. For
    // the same reason pData must not point into this image's own block.
    Free();
    if (pData == nullptr || nLength == 0 || nLength > static_cast<ULONGLONG>(SIZE_MAX) ||
        !IsPicturePlausible(pData, nLength))
    {
        return false;
    }
    HGLOBAL hGlobal = CopyToGlobal(pData, static_cast<SIZE_T>(nLength));
    return hGlobal != nullptr && LoadPictureFromGlobal(*this, hGlobal, 0);
}

// ---- GIF ---------------------------------------------------------------------

// The decoder's first frame becomes the image.
bool CDibImage::LoadGifFrom(CFile& file)
{
    CGifDecoder decoder;
    // A file that decodes without a single frame counts as a failure, which also guarantees that
    // frame 0 exists below.
    if (decoder.Load(file) != CGifDecoder::GifOk || decoder.GetFrameCount() < 1)
    {
        LogPrintf(L"Error: Cannot load GIF file - file loading error.");
        return false;
    }
    decoder.FrameToImage(0, *this);
    return IsValid();
}

bool CDibImage::LoadGifFile(LPCWSTR pszPath)
{
    auto load = [&]()
    {
        CFile file(pszPath, CFile::modeRead | CFile::shareDenyWrite);
        if (file.GetLength() == 0)
        {
            LogPrintf(L"Error: Cannot load GIF file - the file is empty.");
            return false;
        }
        return LoadGifFrom(file);
    };
    return LoadGuarded(*this, kGifLoadFailure, load);
}

bool CDibImage::LoadGifFromMemory(const void* pData, ULONGLONG nLength)
{
    auto load = [&]()
    {
        if (pData == nullptr || nLength < 1)
        {
            return false;
        }
        // The memory file takes a 32-bit length; without this test the cast would silently cut a
        // longer block short.
        if (nLength > 0xFFFFFFFFull)
        {
            LogPrintf(L"Error: Cannot load GIF file - file loading error.");
            return false;
        }
        CMemFile file(static_cast<BYTE*>(const_cast<void*>(pData)), static_cast<UINT>(nLength), 0);
        return LoadGifFrom(file);
    };
    return LoadGuarded(*this, kGifLoadFailure, load);
}

// ---- PNG ---------------------------------------------------------------------

bool CDibImage::LoadPngFile(LPCWSTR pszPath)
{
    auto load = [&]()
    {
        PngDibConverter* pConverter = CreatePngDibConverter(PngToDibConverter);
        if (pConverter != nullptr && SetConverterFileName(pConverter, pszPath))
        {
            // The result of the conversion is not looked at. LoadPngWith runs in either case,
            // because it must destroy the converter, and it judges success by the DIB it gets.
            PngToDib(pConverter);
        }
        return LoadPngWith(pConverter);
    };
    return LoadGuarded(*this, kPngLoadFailure, load);
}

bool CDibImage::LoadPngFromMemory(const void* pData, ULONGLONG nLength)
{
    auto load = [&]()
    {
        PngDibConverter* pConverter = CreatePngDibConverter(PngToDibConverter);
        // The converter takes a signed length, so anything beyond the largest LONGLONG skips the
        // conversion and leaves no DIB to fetch.
        if (pConverter != nullptr && nLength <= 0x7FFFFFFFFFFFFFFFull &&
            SetConverterMemorySource(pConverter, pData, static_cast<LONGLONG>(nLength)))
        {
            PngToDib(pConverter);
        }
        return LoadPngWith(pConverter);
    };
    return LoadGuarded(*this, kPngLoadFailure, load);
}

// Takes the converter's result (if any) and destroys the converter.
bool CDibImage::LoadPngWith(PngDibConverter* pConverter)
{
    if (pConverter == nullptr)
    {
        return false;
    }
    // Starts as null so that a converter without a result attaches nothing and the image ends up
    // empty. The DIB is fetched before the converter is destroyed, and Attach makes the image its
    // owner.
    BYTE* pDib = nullptr;
    GetConverterDib(pConverter, &pDib);
    Attach(pDib);
    DestroyPngDibConverter(pConverter);
    return IsValid();
}

bool CDibImage::LoadPngResource(UINT nResourceId)
{
    Free();
    // A null name stands for the executable of the process, so a PNG stored only in a DLL is not
    // found.
    HMODULE hModule = ::GetModuleHandleW(nullptr);
    HRSRC hResource = ::FindResourceW(hModule, MAKEINTRESOURCEW(nResourceId), L"PNG");
    if (hResource == nullptr)
    {
        return false;
    }
    const DWORD nSize = ::SizeofResource(hModule, hResource);
    HGLOBAL hData = ::LoadResource(hModule, hResource);
    // Resource memory stays mapped with its module and needs no release, so the pointer can go
    // directly to the memory loader.
    const void* pData = hData != nullptr ? ::LockResource(hData) : nullptr;
    if (pData == nullptr || nSize == 0)
    {
        return false;
    }
    return LoadPngFromMemory(pData, nSize);
}

bool CDibImage::SavePngFile(LPCWSTR pszPath) const
{
    auto write = [&](PngDibConverter* pConverter)
    {
        if (!SetConverterFileName(pConverter, pszPath))
        {
            // SavePngWith, which normally destroys the converter, is not reached on this path.
            DestroyPngDibConverter(pConverter);
            return false;
        }
        return SavePngWith(pConverter);
    };
    return SavePngGuarded(*this, write);
}

bool CDibImage::SavePngToBuffer(CChunkedBuffer& buffer) const
{
    auto write = [&](PngDibConverter* pConverter)
    {
        // Old content goes first because AppendPngBytes adds to the end of the buffer.
        buffer.Free();
        SetConverterBufferOutput(pConverter);
        SetConverterUserValue(pConverter, &buffer);
        // Success also requires that bytes arrived. Otherwise the buffer is cleared again, so a
        // PNG cut off halfway is not left in it.
        if (SavePngWith(pConverter) && buffer.GetSize() > 0)
        {
            return true;
        }
        buffer.Free();
        return false;
    };
    return SavePngGuarded(*this, write);
}

// Runs the prepared converter on this image (on a 32-bit copy of a
// BI_BITFIELDS image) and destroys it; true when the whole PNG was written.
bool CDibImage::SavePngWith(PngDibConverter* pConverter) const
{
    // Declared outside the if block so that the copy's memory lives until DibToPng has finished
    // reading it. The image must be valid, which SavePngGuarded has already tested.
    CDibImage copy;
    const CDibImage* pSource = this;
    if (GetHeader()->biCompression == BI_BITFIELDS && copy.CreateAs32Bit(*this))
    {
        pSource = &copy;
    }
    SetConverterDib(pConverter, pSource->GetBlock(), pSource->GetBlockSize());
    // The result is kept so that the converter can be destroyed on success and failure alike
    // before returning.
    const int nResult = DibToPng(pConverter);
    DestroyPngDibConverter(pConverter);
    return nResult == PngDibOk;
}
