/*
 * Parses a GIF stream block by block into a list of frames, decodes their LZW data to one colour
 * index per pixel and renders the first frame as a DIB. Load drops earlier frames, then
 * ParseStream reads the header and screen, ReadBlocks walks the blocks, and ReadImage and its
 * helpers fill one frame each time. ReadCode cuts codes out of the data sub-blocks, CLzwTable
 * expands them and CRowCursor gives the place of each index. DecodeImageData resets the bit-reader
 * members that ReadCode then carries from code to code. Fail drops the frames read so far; a
 * result returned without it leaves them listed.
 */
#include "GifDecoder.h"

#include "Shared/images/DibImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
const BYTE kTrailer = 0x3B;
const BYTE kExtension = 0x21;
const BYTE kImage = 0x2C;
const BYTE kGraphicControlLabel = 0xF9;
const int kMaxCodeBits = 12;
// One more than kMaxPushes: Decode's loop stops at 4096 pushes, and the root index pushed after it
// may still need slot 4096.
const int kTableEntries = 4097;
const int kMaxPushes = 4096;
// No code yields more than kMaxPushes indices, and a code can yield that
// many only once the table has grown to 12-bit codes: LZW data cannot give
// more than 4096 indices per 12 bits, about 2,731 per byte.
const ULONGLONG kMaxPixelsPerByte = (kMaxPushes * 8ULL + kMaxCodeBits - 1) / kMaxCodeBits;

bool ReadExact(CFile& file, void* pBuffer, UINT nCount)
{
    return file.Read(pBuffer, nCount) == nCount;
}

bool ReadByte(CFile& file, BYTE& nByte)
{
    return ReadExact(file, &nByte, 1);
}

bool IsAtEnd(const CFile& file)
{
    return file.GetPosition() >= file.GetLength();
}

ULONGLONG BytesLeft(const CFile& file)
{
    // A position at or past the end gives 0; a plain unsigned subtraction would wrap to a huge
    // count and defeat the size check in ReadFrameData.
    const ULONGLONG nPosition = file.GetPosition();
    const ULONGLONG nLength = file.GetLength();
    return nPosition < nLength ? nLength - nPosition : 0;
}

UINT ReadU16(const BYTE* p)
{
    // Low byte first: 0x40 0x01 gives 320.
    return static_cast<UINT>(p[0]) | (static_cast<UINT>(p[1]) << 8);
}

int ColorTableEntries(BYTE nPacked)
{
    // The low three bits hold the size exponent less one, so 0 gives 2 entries and 7 gives 256,
    // which at 3 bytes each just fills kColorTableBytes.
    return 2 << (nPacked & 7);
}

// Skips data sub-blocks up to their zero terminator; false when the data
// ends first.
bool SkipSubBlocks(CFile& file)
{
    BYTE nSize = 0;
    if (!ReadByte(file, nSize))
    {
        return false;
    }
    while (nSize != 0)
    {
        if (IsAtEnd(file))
        {
            return false;
        }
        file.Seek(nSize, CFile::current);
        if (!ReadByte(file, nSize))
        {
            return false;
        }
    }
    return true;
}

// Rows of an image in output order, interlaced or not.
class CRowCursor
{
public:
    // Both sizes must be above zero, because the caller writes at GetOffset before it first asks
    // IsFull.
    CRowCursor(UINT nWidth, UINT nHeight, bool bInterlaced)
        : m_nWidth(nWidth), m_nHeight(nHeight), m_bInterlaced(bInterlaced), m_nPass(1), m_nRow(0), m_nColumn(0)
    {
    }

    bool IsFull() const { return m_nRow >= m_nHeight; }
    size_t GetOffset() const { return static_cast<size_t>(m_nRow) * m_nWidth + m_nColumn; }

    // Moves one pixel on and, at the end of a row, to the next row of the current pass. Must not
    // be called once IsFull is true.
    void Advance()
    {
        if (++m_nColumn < m_nWidth)
        {
            return;
        }
        m_nColumn = 0;
        if (!m_bInterlaced)
        {
            ++m_nRow;
            return;
        }
        static const UINT steps[] = {8, 8, 4, 2};
        static const UINT starts[] = {0, 4, 2, 1};
        m_nRow += steps[m_nPass - 1];
        // A loop, since a low image can have passes with no rows. With 5 rows the order is 0, 4,
        // 2, 1, 3: row 0 plus 8 is outside, so pass 2 starts at 4, pass 3 at 2, pass 4 at 1 and
        // then 3. Leaving pass 4 keeps the row past the height, which is what IsFull tests.
        while (m_nRow >= m_nHeight && m_nPass < 4)
        {
            m_nRow = starts[m_nPass++];
        }
    }

private:
    UINT m_nWidth;
    UINT m_nHeight;
    bool m_bInterlaced;
    int m_nPass;
    UINT m_nRow;
    UINT m_nColumn;
};

// The string table of one image's LZW data. Decode turns a code into its
// indices on a stack, the last index pushed first in the image.
class CLzwTable
{
public:
    // Codes below the clear code stand for themselves, the clear code and the end code follow, and
    // strings are numbered from m_nClear + 2. A minimum size of 2 gives clear 4, end 5 and first
    // string 6, read at 3 bits. The vectors may throw; DecodeImageData turns that into
    // GifNoMemory.
    explicit CLzwTable(int nMinCodeSize)
        : m_prefix(kTableEntries, 0), m_suffix(kTableEntries, 0), m_stack(kTableEntries, 0),
          m_nMinCodeSize(nMinCodeSize), m_nClear(1 << nMinCodeSize)
    {
        Reset();
    }

    // Forgets the strings by moving m_nNext back; the vectors keep their old contents. With
    // m_nPrevious at -1 the next code adds no entry, since there is no string before it to extend.
    void Reset()
    {
        m_nCodeSize = m_nMinCodeSize + 1;
        m_nLargest = (1 << m_nCodeSize) - 1;
        m_nNext = m_nClear + 2;
        m_nPrevious = -1;
        m_nFirst = -1;
    }

    int GetCodeSize() const { return m_nCodeSize; }
    int GetClearCode() const { return m_nClear; }
    int GetEndCode() const { return m_nClear + 1; }
    int GetStackEntry(int nIndex) const { return m_stack[nIndex]; }

    // The number of indices pushed, -1 for a malformed code stream.
    int Decode(int nCode)
    {
        int nPushes = 0;
        int nWalk = nCode;
        // A code not yet in the table means the previous string followed by its own first index.
        // That index comes last in the image, so it goes on the stack first. After clear code 4,
        // code 1 gives index 1; code 6, still undefined, then pushes 1 and walks code 1, giving 1,
        // 1, and is stored as entry 6.
        if (nCode >= m_nNext)
        {
            if (m_nPrevious < 0)
            {
                return -1; // an undefined code with no string to extend
            }
            m_stack[nPushes++] = m_nFirst;
            nWalk = m_nPrevious;
        }
        while (nWalk > m_nClear)
        {
            // A code above m_nNext is accepted as well and can become a prefix, so a damaged
            // stream may link entries in a circle. This limit ends such a walk and keeps the
            // pushes inside m_stack.
            if (nPushes >= kMaxPushes)
            {
                return -1;
            }
            m_stack[nPushes++] = m_suffix[nWalk];
            nWalk = m_prefix[nWalk];
        }
        m_stack[nPushes++] = nWalk;
        // The walk ends at the string's first index. It must be stored before AddEntry, which
        // appends it to the previous string, and m_nPrevious may change only after that.
        m_nFirst = nWalk;
        if (m_nPrevious >= 0 && !AddEntry())
        {
            return -1;
        }
        m_nPrevious = nCode;
        return nPushes;
    }

private:
    // False when the table is full and no clear code came.
    bool AddEntry()
    {
        if (m_nNext > m_nLargest)
        {
            return false;
        }
        m_prefix[m_nNext] = m_nPrevious;
        m_suffix[m_nNext] = m_nFirst;
        ++m_nNext;
        // The width grows as soon as the next free entry no longer fits: after entry 7 is stored
        // at 3 bits, m_nNext is 8, so codes are read at 4 bits and m_nLargest becomes 15. At 12
        // bits the width stays.
        if (m_nNext > m_nLargest && m_nCodeSize < kMaxCodeBits)
        {
            ++m_nCodeSize;
            m_nLargest = (1 << m_nCodeSize) - 1;
        }
        return true;
    }

    std::vector<int> m_prefix;
    std::vector<int> m_suffix;
    std::vector<int> m_stack;
    int m_nMinCodeSize;
    int m_nClear;
    int m_nCodeSize = 0;
    int m_nLargest = 0;
    int m_nNext = 0;
    int m_nPrevious = -1;
    int m_nFirst = -1;
};
} // namespace

CGifFrame::CGifFrame()
    : m_nWidth(0), m_nHeight(0), m_nLeft(0), m_nTop(0), m_nTransparentIndex(0), m_nDisposal(0), m_nDelay(-1),
      m_nColorCount(0)
{
}

CGifFrame::~CGifFrame() = default;

CGifDecoder::CGifDecoder()
    : m_crBackground(0), m_nBitsLeft(0), m_nBytesLeft(0), m_nCurrentByte(0), m_subBlock(), m_pReadPos(m_subBlock),
      m_nScreenWidth(0), m_nScreenHeight(0)
{
}

CGifDecoder::~CGifDecoder() = default;

// Drops the frames only. The screen size and background colour stay until the next Load, so they
// can outlast a failed one.
void CGifDecoder::Clear()
{
    DestroyAll();
}

// Drops all frames, including those decoded in full, and hands the result back so that callers can
// return it in one step. Frame pointers and references are dead afterwards.
int CGifDecoder::Fail(int nResult)
{
    Clear();
    return nResult;
}

int CGifDecoder::Load(CFile& file)
{
    Clear();
    m_nScreenWidth = 0;
    m_nScreenHeight = 0;
    m_crBackground = 0;
    return ParseStream(file);
}

int CGifDecoder::ParseStream(CFile& file)
{
    BYTE header[6] = {};
    if (!IsGifSignature(file) || !ReadExact(file, header, sizeof(header)))
    {
        return GifMalformed;
    }
    // Compares as text, so "87a" sorts below and a version such as "90a" is handled like 89a.
    // Older streams stop after one image and skip the screen and frame size rules.
    const bool b89a = std::memcmp(header + 3, "89a", 3) >= 0;

    BYTE screen[7] = {};
    if (!ReadExact(file, screen, sizeof(screen)))
    {
        return GifMalformed;
    }
    m_nScreenWidth = ReadU16(screen);
    m_nScreenHeight = ReadU16(screen + 2);
    if (b89a && (m_nScreenWidth == 0 || m_nScreenHeight == 0))
    {
        return GifMalformed;
    }

    // Zeroed: a stream without colour tables gives black, never stale memory.
    BYTE globalTable[CGifFrame::kColorTableBytes] = {};
    int nGlobalCount = 0;
    if ((screen[4] & 0x80) != 0)
    {
        nGlobalCount = ColorTableEntries(screen[4]);
        if (!ReadExact(file, globalTable, static_cast<UINT>(nGlobalCount * 3)))
        {
            return GifMalformed;
        }
        // The index may lie past the loaded entries but not past the buffer: 255 * 3 + 2 is 767,
        // the last byte. An unloaded entry gives black.
        const BYTE* pEntry = globalTable + screen[5] * 3;
        m_crBackground = RGB(pEntry[0], pEntry[1], pEntry[2]);
    }

    bool bTrailer = false;
    const int nResult = ReadBlocks(file, b89a, globalTable, nGlobalCount, bTrailer);
    // Without a trailer the walk stopped early, after the single image of an older stream or
    // inside cut-off data, and CheckRest judges what remains.
    if (nResult != GifOk || bTrailer)
    {
        return nResult;
    }
    return CheckRest(file);
}

int CGifDecoder::ReadBlocks(CFile& file, bool b89a, const BYTE* pGlobalTable, int nGlobalCount, bool& bTrailer)
{
    // Lives outside the loop, so its values apply to each later image until another graphic
    // control block replaces them.
    GraphicControl gce;
    for (;;)
    {
        BYTE nByte = 0;
        if (!ReadByte(file, nByte))
        {
            return GifMalformed;
        }
        // The stream's last byte ends the walk whatever it is, since no block could follow it. If
        // it is not the trailer, CheckRest finds nothing left and reports GifBadTrailer, with the
        // frames kept.
        if (IsAtEnd(file))
        {
            bTrailer = nByte == kTrailer;
            return GifOk;
        }
        if (nByte == kTrailer)
        {
            bTrailer = true;
            return GifOk;
        }
        if (nByte == kExtension)
        {
            BYTE nLabel = 0;
            if (!ReadByte(file, nLabel))
            {
                return Fail(GifMalformed);
            }
            if (nLabel == kGraphicControlLabel)
            {
                // Size, packed flags, delay (2), transparent index, terminator. The delay counts
                // hundredths of a second, hence the factor 10. Packed 0x09 has bit 0 set, so
                // block[4] is transparent, and method 2, stored as 1.
                BYTE block[6] = {};
                if (!ReadExact(file, block, sizeof(block)))
                {
                    return Fail(GifMalformed);
                }
                gce.m_nDelay = static_cast<int>(ReadU16(block + 2)) * 10;
                gce.m_nTransparentIndex = (block[1] & 1) != 0 ? block[4] : -1;
                gce.m_nDisposal = ((block[1] >> 2) & 7) - 1;
            }
            else if (!SkipSubBlocks(file))
            {
                return GifOk; // the rest of the stream is checked
            }
        }
        else if (nByte == kImage)
        {
            const int nResult = ReadImage(file, b89a, pGlobalTable, nGlobalCount, gce);
            if (nResult != GifOk || !b89a)
            {
                return nResult;
            }
        }
        // Any other byte is passed over, such as the terminator after image data.
    }
}

int CGifDecoder::ReadImage(CFile& file, bool b89a, const BYTE* pGlobalTable, int nGlobalCount,
                           const GraphicControl& gce)
{
    CGifFrame* pFrame = new (std::nothrow) CGifFrame;
    if (pFrame == nullptr)
    {
        return Fail(GifNoMemory);
    }
    Add(pFrame); // owned from here on, so every failure path frees it
    BYTE descriptor[9] = {};
    if (!ReadExact(file, descriptor, sizeof(descriptor)))
    {
        return Fail(GifMalformed);
    }
    pFrame->m_nLeft = ReadU16(descriptor);
    pFrame->m_nTop = ReadU16(descriptor + 2);
    pFrame->m_nWidth = ReadU16(descriptor + 4);
    pFrame->m_nHeight = ReadU16(descriptor + 6);
    if (b89a)
    {
        // The first image may enlarge the screen to its own size. Later ones must be non-empty and
        // no larger than that screen; their offsets are stored but not checked.
        if (GetCount() == 1)
        {
            m_nScreenWidth = std::max(m_nScreenWidth, pFrame->m_nWidth);
            m_nScreenHeight = std::max(m_nScreenHeight, pFrame->m_nHeight);
        }
        else if (pFrame->m_nWidth == 0 || pFrame->m_nHeight == 0 || pFrame->m_nWidth > m_nScreenWidth ||
                 pFrame->m_nHeight > m_nScreenHeight)
        {
            return Fail(GifMalformed);
        }
    }
    pFrame->m_nTransparentIndex = gce.m_nTransparentIndex;
    pFrame->m_nDisposal = gce.m_nDisposal;
    pFrame->m_nDelay = gce.m_nDelay;
    return ReadFrameData(file, *pFrame, descriptor[8], pGlobalTable, nGlobalCount);
}

int CGifDecoder::ReadFrameData(CFile& file, CGifFrame& frame, BYTE nPacked, const BYTE* pGlobalTable, int nGlobalCount)
{
    // Widened before multiplying, and tested before any memory is taken: 65535 x 65535 pixels pass
    // only with about 1.57 million bytes left in the stream.
    const ULONGLONG nPixels = static_cast<ULONGLONG>(frame.m_nWidth) * frame.m_nHeight;
    // More pixels than the rest of the stream could ever encode: a forged size.
    if (nPixels > BytesLeft(file) * kMaxPixelsPerByte)
    {
        return Fail(GifMalformed);
    }
    frame.m_indices.Resize(nPixels, true);
    frame.m_colorTable.Resize(CGifFrame::kColorTableBytes, true);
    if ((nPixels != 0 && frame.m_indices.GetData() == nullptr) || frame.m_colorTable.GetData() == nullptr)
    {
        return Fail(GifNoMemory);
    }
    if ((nPacked & 0x80) != 0)
    {
        frame.m_nColorCount = ColorTableEntries(nPacked);
        if (!ReadExact(file, frame.m_colorTable.GetData(), static_cast<UINT>(frame.m_nColorCount * 3)))
        {
            return Fail(GifMalformed);
        }
    }
    else
    {
        // Copies the full 768 bytes whatever nGlobalCount says, so pGlobalTable must point to a
        // whole table.
        std::memcpy(frame.m_colorTable.GetData(), pGlobalTable, CGifFrame::kColorTableBytes);
        frame.m_nColorCount = nGlobalCount;
    }
    BYTE nMinCodeSize = 0;
    // The first code is one bit wider than this size, so 11 is the largest that still fits in
    // kMaxCodeBits.
    if (!ReadByte(file, nMinCodeSize) || nMinCodeSize == 0 || nMinCodeSize >= kMaxCodeBits)
    {
        return Fail(GifMalformed);
    }
    if (nPixels == 0)
    {
        // Nothing to place: the data is passed over whole.
        SkipSubBlocks(file);
        return GifOk;
    }
    const int nResult = DecodeImageData(file, frame, nMinCodeSize, (nPacked & 0x40) != 0);
    return nResult == GifOk ? GifOk : Fail(nResult);
}

// Runs until the end code or the last pixel. Data that stops early still gives GifOk, and the
// pixels not reached keep their initial value. Errors are returned plainly; ReadFrameData passes
// them to Fail.
int CGifDecoder::DecodeImageData(CFile& file, CGifFrame& frame, int nMinCodeSize, bool bInterlaced)
{
    std::unique_ptr<CLzwTable> pTable;
    try
    {
        pTable = std::make_unique<CLzwTable>(nMinCodeSize);
    }
    catch (...)
    {
        return GifNoMemory;
    }
    // Leftover bits and sub-block bytes of an earlier image must not leak into this one.
    m_nBitsLeft = 0;
    m_nBytesLeft = 0;
    m_nCurrentByte = 0;
    CRowCursor cursor(frame.m_nWidth, frame.m_nHeight, bInterlaced);
    BYTE* pIndices = frame.m_indices.GetData();
    for (;;)
    {
        // The width is asked for anew each time, because Decode may have widened it and a clear
        // code narrows it.
        const int nCode = ReadCode(file, pTable->GetCodeSize(), pTable->GetEndCode());
        if (nCode == pTable->GetEndCode())
        {
            return GifOk;
        }
        if (nCode == pTable->GetClearCode())
        {
            pTable->Reset();
            continue;
        }
        int nPushes = pTable->Decode(nCode);
        if (nPushes < 0)
        {
            return GifMalformed;
        }
        while (nPushes > 0)
        {
            // Taken from the top of the stack down, which restores image order. The mask matters
            // for minimum sizes above 8, whose codes can exceed a byte, and keeps colour table
            // lookups within 256 entries.
            pIndices[cursor.GetOffset()] = static_cast<BYTE>(pTable->GetStackEntry(--nPushes) & 0xFF);
            cursor.Advance();
            if (cursor.IsFull())
            {
                return GifOk;
            }
        }
    }
}

// Returns the next nBits bits, lowest first, across byte and sub-block borders. A zero terminator
// or failed read yields nEndCode, so cut-off data looks like a normal end.
int CGifDecoder::ReadCode(CFile& file, int nBits, int nEndCode)
{
    // The unused bits are the top m_nBitsLeft bits of the current byte. With 0x8C and 3-bit codes,
    // the first code is 4 and leaves 5 bits; 0x8C >> 3 is 17, whose low 3 bits give 1 and leave 2
    // bits for the next code.
    int nCode = m_nCurrentByte >> (8 - m_nBitsLeft);
    int nHave = m_nBitsLeft;
    while (nHave < nBits)
    {
        if (m_nBytesLeft == 0)
        {
            BYTE nSize = 0;
            if (!ReadByte(file, nSize) || nSize == 0 || !ReadExact(file, m_subBlock, nSize))
            {
                return nEndCode;
            }
            m_nBytesLeft = nSize;
            m_pReadPos = m_subBlock;
        }
        m_nCurrentByte = *m_pReadPos++;
        --m_nBytesLeft;
        nCode |= m_nCurrentByte << nHave;
        nHave += 8;
    }
    m_nBitsLeft = nHave - nBits;
    return nCode & ((1 << nBits) - 1);
}

// Walks the remaining blocks for structure only, decoding nothing. A block cut short drops every
// frame through Fail, while an unknown byte or a missing trailer gives GifBadTrailer and keeps
// them.
int CGifDecoder::CheckRest(CFile& file)
{
    for (;;)
    {
        BYTE nByte = 0;
        if (!ReadByte(file, nByte))
        {
            return GifBadTrailer;
        }
        if (nByte == kTrailer)
        {
            return GifOk;
        }
        // Zero is the terminator that stays unread when decoding stops at the end code or the last
        // pixel.
        if (nByte == 0)
        {
            continue;
        }
        if (nByte == kExtension)
        {
            BYTE nLabel = 0;
            if (!ReadByte(file, nLabel) || !SkipSubBlocks(file))
            {
                return Fail(GifMalformed);
            }
        }
        else if (nByte == kImage)
        {
            BYTE descriptor[9] = {};
            BYTE nCodeSize = 0;
            if (!ReadExact(file, descriptor, sizeof(descriptor)))
            {
                return Fail(GifMalformed);
            }
            if ((descriptor[8] & 0x80) != 0)
            {
                file.Seek(ColorTableEntries(descriptor[8]) * 3, CFile::current);
            }
            if (!ReadByte(file, nCodeSize) || !SkipSubBlocks(file))
            {
                return Fail(GifMalformed);
            }
        }
        else
        {
            return GifBadTrailer;
        }
    }
}

bool CGifDecoder::FrameToImage(int nFrame, CDibImage& image) const
{
    (void)nFrame; // the first frame is always used
    image.Free();
    const CGifFrame* pFrame = GetFrame(0);
    if (pFrame == nullptr)
    {
        return false;
    }
    const bool bTransparent = pFrame->m_nTransparentIndex >= 0;
    image.Create(static_cast<int>(pFrame->m_nWidth), static_cast<int>(pFrame->m_nHeight), bTransparent ? 32 : 24);
    if (!image.IsValid())
    {
        return false;
    }
    // Indices lie row by row without padding, so one pointer runs through the whole image in step
    // with x and y.
    const BYTE* pIndex = pFrame->m_indices.GetData();
    const BYTE* pTable = pFrame->m_colorTable.GetData();
    for (int y = 0; y < static_cast<int>(pFrame->m_nHeight); ++y)
    {
        for (int x = 0; x < static_cast<int>(pFrame->m_nWidth); ++x, ++pIndex)
        {
            const BYTE* pEntry = pTable + *pIndex * 3;
            const DWORD nColor =
                (static_cast<DWORD>(pEntry[0]) << 16) | (static_cast<DWORD>(pEntry[1]) << 8) | pEntry[2];
            if (bTransparent)
            {
                const DWORD nAlpha = *pIndex == pFrame->m_nTransparentIndex ? 0 : 0xFF000000;
                image.SetPixelValue(x, y, nColor | nAlpha);
            }
            else
            {
                image.SetPixel(x, y, nColor);
            }
        }
    }
    return true;
}

const CGifFrame* CGifDecoder::GetFrame(int nIndex) const
{
    // The cast holds because ReadImage adds nothing but CGifFrame objects to the list.
    return static_cast<const CGifFrame*>(GetAt(nIndex));
}

void CGifDecoder::GetFrameSize(UINT* pWidth, UINT* pHeight) const
{
    const CGifFrame* pFrame = GetFrame(0);
    if (pWidth != nullptr)
    {
        *pWidth = pFrame != nullptr ? pFrame->m_nWidth : 0;
    }
    if (pHeight != nullptr)
    {
        *pHeight = pFrame != nullptr ? pFrame->m_nHeight : 0;
    }
}

const BYTE* CGifDecoder::GetFramePixels() const
{
    const CGifFrame* pFrame = GetFrame(0);
    // The buffer belongs to the frame, so the pointer lasts only until the next Load or Clear.
    return pFrame != nullptr ? pFrame->m_indices.GetData() : nullptr;
}

const BYTE* CGifDecoder::GetFramePalette() const
{
    const CGifFrame* pFrame = GetFrame(0);
    return pFrame != nullptr ? pFrame->m_colorTable.GetData() : nullptr;
}

int CGifDecoder::GetFrameTransparentIndex() const
{
    const CGifFrame* pFrame = GetFrame(0);
    // The 0 for an empty decoder is also a valid index; check GetFrameCount to tell them apart.
    return pFrame != nullptr ? pFrame->m_nTransparentIndex : 0;
}

bool IsGifSignature(CFile& file)
{
    BYTE signature[3] = {};
    const UINT nRead = file.Read(signature, sizeof(signature));
    if (nRead > 0)
    {
        // Goes back by what was really read, so a short stream also returns to its start, and
        // ParseStream can read the whole header next. The cast comes before the minus, as negating
        // a UINT would give a large positive offset.
        file.Seek(-static_cast<LONGLONG>(nRead), CFile::current);
    }
    return nRead == sizeof(signature) && std::memcmp(signature, "GIF", 3) == 0;
}
