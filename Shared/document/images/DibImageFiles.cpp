/*
 * Loads a CDibImage from BMP, GIF, PNG or whatever the system picture loader accepts, and saves it
 * as PNG. The public loaders free the old image first, so a failed load does not bring it back.
 * They then pass an open file, a global memory block or a PNG converter to a helper shared by the
 * file and memory variants, and the result is judged by IsValid. Methods that open files or run
 * converters catch CException, log it and return false. Saving needs a valid image and goes
 * through one converter, which has to be destroyed on each path.
 */
#include "DibImage.h"

#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/Logger.h"
#include "Shared/document/images/GifDecoder.h"
#include "Shared/document/images/PngDibConverter.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CFile.h"
#include "Shared/framework/CMemFile.h"

#include <ocidl.h>
#include <olectl.h>

#include <cstring>

namespace
{
const WORD kBmpSignature = 0x4D42; // "BM"
// The 14-byte file header plus the 40-byte BITMAPINFOHEADER. An 8-bit BMP with 256 palette entries
// has its bits at 54 + 1024 = 1078 and is therefore refused.
const DWORD kPlainBmpBitsOffset = 54;
const int kBmpArchiveBuffer = 0x40000;

// A copy of the bytes in a movable global block, or null.
HGLOBAL CopyToGlobal(const void* pData, SIZE_T nLength)
{
    // The block must be movable because CreateStreamOnHGlobal requires such a handle.
    HGLOBAL hGlobal = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nLength);
    void* pTarget = hGlobal != nullptr ? ::GlobalLock(hGlobal) : nullptr;
    if (pTarget == nullptr)
    {
        if (hGlobal != nullptr)
        {
            ::GlobalFree(hGlobal);
        }
        return nullptr;
    }
    memcpy(pTarget, pData, nLength);
    ::GlobalUnlock(hGlobal);
    return hGlobal;
}

// Runs the system picture loader over the block, which the stream takes
// over; nSize 0 reads the whole stream.
bool LoadPictureFromGlobal(CDibImage& image, HGLOBAL hGlobal, LONG nSize)
{
    IStream* pStream = nullptr;
    // TRUE makes the stream free the block on its last release, so no GlobalFree may follow once
    // this succeeds.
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
    // Icons and metafiles also load as pictures but have no bitmap handle to copy, so they are
    // passed over and the image stays invalid.
    if (SUCCEEDED(pPicture->get_Type(&nType)) && nType == PICTYPE_BITMAP && SUCCEEDED(pPicture->get_Handle(&hBitmap)))
    {
        // The result is not checked: without a palette hPalette simply stays 0.
        pPicture->get_hPal(&hPalette);
        // OLE_HANDLE is 32 bits wide, so the value is widened through ULONG_PTR before it becomes
        // a pointer-sized handle.
        image.CreateFromBitmap(reinterpret_cast<HBITMAP>(static_cast<ULONG_PTR>(hBitmap)),
                               reinterpret_cast<HPALETTE>(static_cast<ULONG_PTR>(hPalette)));
        if (image.GetBitCount() > 24)
        {
            image.ConvertTo24Bit();
        }
    }
    // The picture owns the bitmap and palette handles, so it may be released only after the image
    // has been created from them.
    pPicture->Release();
    return image.IsValid();
}
} // namespace

// Output callback for the PNG writer. pUserValue has to be a CChunkedBuffer, as SavePngToBuffer
// registers it. Returns nLength when the whole block was appended and 0 otherwise, so a partial
// write is not reported.
int AppendPngBytes(void* pUserValue, const BYTE* pBytes, int nLength)
{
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
    Free();
    try
    {
        // Denying writers keeps the file from changing between the length check and the reading of
        // the pixels.
        CFile file(pszPath, CFile::modeRead | CFile::shareDenyWrite);
        return LoadBmpFrom(file);
    }
    catch (CException&)
    {
        LogPrintf(L"Error: Cannot load deviceDependantBitmap file - general exception.");
    }
    Free();
    return false;
}

bool CDibImage::LoadBmpFromMemory(const void* pData, ULONGLONG nLength)
{
    Free();
    try
    {
        // BMP sizes are 32-bit: a longer block cannot match its header.
        const UINT nFileLength = pData != nullptr && nLength <= 0xFFFFFFFFull ? static_cast<UINT>(nLength) : 0;
        // Null data or an oversized block arrives here with length 0, so LoadBmpFrom fails on the
        // short header read and needs no separate check. The const is cast away only to suit the
        // constructor's parameter.
        CMemFile file(static_cast<BYTE*>(const_cast<void*>(pData)), nFileLength, 0);
        return LoadBmpFrom(file);
    }
    catch (CException&)
    {
        LogPrintf(L"Error: Cannot load deviceDependantBitmap file - general exception.");
    }
    Free();
    return false;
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
    // bfSize must match the real length exactly. A 2 x 2 image with 24 bits has rows padded to 8
    // bytes, so 54 + 16 = 70 bytes; the same file with one extra byte at the end is refused.
    if (fileHeader.bfType != kBmpSignature || fileHeader.bfSize != nLength || fileHeader.bfReserved1 != 0 ||
        fileHeader.bfReserved2 != 0 || fileHeader.bfOffBits != kPlainBmpBitsOffset)
    {
        LogPrintf(L"Error on reading deviceDependantBitmap - deviceDependantBitmap file header is incorrect.");
        return false;
    }
    // The file now stands just behind the file header, so Serialize starts at the bitmap info
    // header.
    CArchive ar(&file, CArchive::load, kBmpArchiveBuffer);
    Serialize(ar);
    ar.Close();
    // Images deeper than 24 bits are reduced, as in LoadPictureFromGlobal, so both routes deliver
    // at most 24 bits per pixel.
    if (IsValid() && GetBitCount() > 24)
    {
        ConvertTo24Bit();
    }
    return IsValid();
}

// ---- System picture loader ---------------------------------------------------

bool CDibImage::LoadPictureFile(LPCWSTR pszPath)
{
    Free();
    try
    {
        CFile file(pszPath, CFile::modeRead | CFile::shareDenyWrite);
        const ULONGLONG nLength = file.GetLength();
        // The length is later passed on as a LONG; from 0x80000000 on it would turn negative.
        if (nLength == 0 || nLength > 0x7FFFFFFFull)
        {
            return false;
        }
        HGLOBAL hGlobal = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(nLength));
        void* pTarget = hGlobal != nullptr ? ::GlobalLock(hGlobal) : nullptr;
        if (pTarget == nullptr)
        {
            if (hGlobal != nullptr)
            {
                ::GlobalFree(hGlobal);
            }
            return false;
        }
        UINT nRead = 0;
        try
        {
            // This inner try exists only to unlock and free the block when reading fails; the
            // rethrown exception is logged by the outer handler.
            nRead = file.Read(pTarget, static_cast<UINT>(nLength));
        }
        catch (CException&)
        {
            ::GlobalUnlock(hGlobal);
            ::GlobalFree(hGlobal);
            throw;
        }
        ::GlobalUnlock(hGlobal);
        // A short read would leave zeros at the end of the block, so it counts as a failure.
        if (nRead < nLength)
        {
            ::GlobalFree(hGlobal);
            return false;
        }
        // The block now belongs to the helper. The exact length is passed because GlobalAlloc may
        // round the block up, which makes the stream longer than the file.
        return LoadPictureFromGlobal(*this, hGlobal, static_cast<LONG>(nLength));
    }
    catch (CException&)
    {
        LogPrintf(L"Error: Cannot load Jpeg/Gif file - general exception.");
    }
    Free();
    return false;
}

bool CDibImage::LoadPictureFromMemory(const void* pData, ULONGLONG nLength)
{
    Free();
    if (pData == nullptr || nLength == 0 || nLength > static_cast<ULONGLONG>(SIZE_MAX))
    {
        return false;
    }
    HGLOBAL hGlobal = CopyToGlobal(pData, static_cast<SIZE_T>(nLength));
    // Size 0 lets the loader read the whole stream, so the length need not fit into a LONG here.
    return hGlobal != nullptr && LoadPictureFromGlobal(*this, hGlobal, 0);
}

// ---- GIF ---------------------------------------------------------------------

// The decoder's first frame becomes the image.
bool CDibImage::LoadGifFrom(CFile& file)
{
    CGifDecoder decoder;
    // The frame count is checked as well, because a file can decode without error and still have
    // no frame 0 to convert.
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
    Free();
    try
    {
        CFile file(pszPath, CFile::modeRead | CFile::shareDenyWrite);
        if (file.GetLength() == 0)
        {
            LogPrintf(L"Error: Cannot load GIF file - the file is empty.");
            return false;
        }
        return LoadGifFrom(file);
    }
    catch (CException&)
    {
        LogPrintf(L"Error: Cannot load GIF file - general exception.");
    }
    Free();
    return false;
}

bool CDibImage::LoadGifFromMemory(const void* pData, ULONGLONG nLength)
{
    Free();
    if (pData == nullptr || nLength < 1)
    {
        return false;
    }
    try
    {
        // CMemFile takes a 32-bit length. Without this test 0x100000001 bytes would be cut to 1 by
        // the cast below.
        if (nLength > 0xFFFFFFFFull)
        {
            LogPrintf(L"Error: Cannot load GIF file - file loading error.");
            return false;
        }
        CMemFile file(static_cast<BYTE*>(const_cast<void*>(pData)), static_cast<UINT>(nLength), 0);
        return LoadGifFrom(file);
    }
    catch (CException&)
    {
        LogPrintf(L"Error: Cannot load GIF file - general exception.");
    }
    Free();
    return false;
}

// ---- PNG ---------------------------------------------------------------------

bool CDibImage::LoadPngFile(LPCWSTR pszPath)
{
    Free();
    try
    {
        PngDibConverter* pConverter = CreatePngDibConverter(PngToDibConverter);
        if (pConverter != nullptr && SetConverterFileName(pConverter, pszPath))
        {
            PngToDib(pConverter);
        }
        // Called even when the file name was refused and nothing was converted, because
        // LoadPngWith also destroys the converter.
        return LoadPngWith(pConverter);
    }
    catch (CException&)
    {
        LogPrintf(L"Error: Cannot load PNG file - general exception.");
    }
    Free();
    return false;
}

bool CDibImage::LoadPngFromMemory(const void* pData, ULONGLONG nLength)
{
    Free();
    try
    {
        PngDibConverter* pConverter = CreatePngDibConverter(PngToDibConverter);
        // The source length is signed, so larger values are turned away before the cast.
        // LoadPngWith then finds no DIB and still cleans up.
        if (pConverter != nullptr && nLength <= 0x7FFFFFFFFFFFFFFFull &&
            SetConverterMemorySource(pConverter, pData, static_cast<LONGLONG>(nLength)))
        {
            PngToDib(pConverter);
        }
        return LoadPngWith(pConverter);
    }
    catch (CException&)
    {
        LogPrintf(L"Error: Cannot load PNG file - general exception.");
    }
    Free();
    return false;
}

// Takes the converter's result (if any) and destroys the converter.
bool CDibImage::LoadPngWith(PngDibConverter* pConverter)
{
    if (pConverter == nullptr)
    {
        return false;
    }
    // Starts as null so that a converter without a result leaves the image invalid. The DIB has to
    // be fetched before the converter is destroyed.
    BYTE* pDib = nullptr;
    GetConverterDib(pConverter, &pDib);
    Attach(pDib);
    DestroyPngDibConverter(pConverter);
    return IsValid();
}

bool CDibImage::LoadPngResource(UINT nResourceId)
{
    Free();
    // A null name means the executable of the process, so a PNG resource inside a DLL is not found
    // here.
    HMODULE hModule = ::GetModuleHandleW(nullptr);
    HRSRC hResource = ::FindResourceW(hModule, MAKEINTRESOURCEW(nResourceId), L"PNG");
    if (hResource == nullptr)
    {
        return false;
    }
    const DWORD nSize = ::SizeofResource(hModule, hResource);
    HGLOBAL hData = ::LoadResource(hModule, hResource);
    // Resource memory stays with the module: it needs neither unlocking nor freeing after the
    // load.
    const void* pData = hData != nullptr ? ::LockResource(hData) : nullptr;
    if (pData == nullptr || nSize == 0)
    {
        return false;
    }
    return LoadPngFromMemory(pData, nSize);
}

bool CDibImage::SavePngFile(LPCWSTR pszPath) const
{
    if (!IsValid())
    {
        return false;
    }
    try
    {
        PngDibConverter* pConverter = CreatePngDibConverter(DibToPngConverter);
        if (pConverter == nullptr)
        {
            return false;
        }
        if (!SetConverterFileName(pConverter, pszPath))
        {
            // SavePngWith is not reached on this path, so the converter is destroyed here.
            DestroyPngDibConverter(pConverter);
            return false;
        }
        return SavePngWith(pConverter);
    }
    catch (CException&)
    {
        LogPrintf(L"Error: Cannot save PNG file - general exception.");
    }
    return false;
}

bool CDibImage::SavePngToBuffer(CChunkedBuffer& buffer) const
{
    if (!IsValid())
    {
        return false;
    }
    try
    {
        PngDibConverter* pConverter = CreatePngDibConverter(DibToPngConverter);
        if (pConverter == nullptr)
        {
            return false;
        }
        // Old contents are dropped only once a converter exists; if none can be created, the
        // buffer is left as it was.
        buffer.Free();
        SetConverterBufferOutput(pConverter);
        SetConverterUserValue(pConverter, &buffer);
        if (SavePngWith(pConverter) && buffer.GetSize() > 0)
        {
            return true;
        }
        // A failed conversion may already have appended some blocks, so the incomplete PNG is
        // discarded.
        buffer.Free();
    }
    catch (CException&)
    {
        LogPrintf(L"Error: Cannot save PNG file - general exception.");
    }
    return false;
}

// Runs the prepared converter on this image (on a 32-bit copy of a
// BI_BITFIELDS image) and destroys it; true when the whole PNG was written.
bool CDibImage::SavePngWith(PngDibConverter* pConverter) const
{
    // Declared outside the if because the converter is given a pointer into its block, which must
    // live until DibToPng has returned.
    CDibImage copy;
    const CDibImage* pSource = this;
    // The header is read without a check, so callers must test IsValid first. If the 32-bit copy
    // cannot be made, the original block is passed on.
    if (GetHeader()->biCompression == BI_BITFIELDS && copy.CreateAs32Bit(*this))
    {
        pSource = &copy;
    }
    SetConverterDib(pConverter, pSource->GetBlock(), pSource->GetBlockSize());
    const int nResult = DibToPng(pConverter);
    DestroyPngDibConverter(pConverter);
    return nResult == PngDibOk;
}
