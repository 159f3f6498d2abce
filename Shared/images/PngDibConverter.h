#pragma once

#include <windows.h>

// Converts PNG (a file or bytes in memory) into a packed DIB, and a packed
// DIB into PNG (a file or an output callback), on libpng. A plain record:
// create it, set the source or target, run, take the result, destroy it.

// Result codes of the runs; GetPngDibErrorText gives their texts.
enum PngDibResult : int
{
    PngDibOk = 0,
    PngDibUnknownError = 1,
    PngDibBadLibraryVersion = 2,
    PngDibNoMemory = 3,
    PngDibUnsupportedImage = 4,
    PngDibLibpngError = 5,
    PngDibBadBmp = 6,
    PngDibBadPng = 7,
    PngDibReadError = 8,
    PngDibWriteError = 9
};

enum PngDibConverterKind : int
{
    DibToPngConverter = 1,
    PngToDibConverter = 2
};

// Where the PNG comes from (kind 2) or goes to (kind 1).
enum PngDibIoKind : int
{
    PngDibIoFile = 0,
    PngDibIoMemory = 1,
    PngDibIoCallback = 2
};

// Receives PNG bytes; returns how many it took (fewer fails the write).
typedef int (*PngOutputCallback)(void* pUserValue, const BYTE* pBytes, int nLength);

const int kPngDibMessageUnits = 200;

struct PngDibConverter
{
    int m_nKind;
    void* m_pUserValue;     // handed to the output callback
    wchar_t* m_pszMessage;  // kPngDibMessageUnits units, owned
    int m_nIoKind;          // PngDibIoKind
    wchar_t* m_pszFileName; // owned copy

    // Kind 1: DIB to PNG.
    PngOutputCallback m_pfnOutput;
    const BYTE* m_pDib;   // not owned
    ULONGLONG m_nDibSize; // bytes
    double m_dGamma;
    BOOL m_bWriteGamma;

    // Kind 2: PNG to DIB.
    const BYTE* m_pSource;   // not owned
    ULONGLONG m_nSourceSize; // bytes
    ULONGLONG m_nSourceOffset;
    BYTE* m_pResultDib; // malloc block until GetConverterDib hands it over
    ULONGLONG m_nResultSize;
    int m_nColorType; // as found in the PNG, before transformations
    int m_nBitDepth;
    int m_nBitsPerPngPixel;
    int m_nInterlace;
    int m_nXPelsPerMeter; // from a pHYs chunk in metres, else 0
    int m_nYPelsPerMeter;
};

// Null for a kind other than 1 or 2, or when memory runs out.
PngDibConverter* CreatePngDibConverter(int nKind);
// Frees the record, its texts and a result DIB that nobody took.
bool DestroyPngDibConverter(PngDibConverter* pConverter);

// Kind 1: the packed DIB to write (header, optional masks and colour table, bits).
bool SetConverterDib(PngDibConverter* pConverter, const void* pDib, ULONGLONG nSize);
// The source (kind 2) or target (kind 1) becomes that file.
bool SetConverterFileName(PngDibConverter* pConverter, LPCWSTR pszFileName);
// Kind 1: the target becomes AppendPngBytes, which appends to the
// CChunkedBuffer given as the user value.
bool SetConverterBufferOutput(PngDibConverter* pConverter);
void SetConverterUserValue(PngDibConverter* pConverter, void* pUserValue);
// Kind 2: the source becomes the memory block; a size below 0 keeps the size.
bool SetConverterMemorySource(PngDibConverter* pConverter, const void* pData, LONGLONG nSize);

// Kind 2: reads the PNG into a new packed DIB. Returns a PngDibResult.
int PngToDib(PngDibConverter* pConverter);
// Kind 1: writes the DIB as PNG. Returns a PngDibResult.
int DibToPng(PngDibConverter* pConverter);

// Kind 2: hands over the result DIB (a malloc block the caller then frees;
// null after a failed run or once handed over).
bool GetConverterDib(PngDibConverter* pConverter, BYTE** ppDib);
// Null for codes without a text (0 and unknown codes).
LPCWSTR GetPngDibErrorText(int nCode);
