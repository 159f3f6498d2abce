/*
 * Computes MD5 digests piece by piece, with one-call helpers for a byte block, a chunked buffer
 * and a text. Update gathers input in a 64-byte buffer and passes each full block to Transform,
 * which folds it into the four state words; Finalize sends the padding and the bit length through
 * the same Update and then writes out the state. The fill level of the buffer is derived from the
 * bit count, so the two must change together. An object serves one message, as nothing resets it
 * after Finalize.
 */
#include "Shared/core/Md5.h"

#include "Shared/core/ChunkedBuffer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace
{
const UINT32 kInitialState[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

// Per-step shift amounts of the four rounds.
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// T[i] = floor(2^32 * abs(sin(i + 1))).
const UINT32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must stay within 1 to 31, because shifting a 32-bit value by 32 is undefined; kShift holds 4
// to 23.
UINT32 RotateLeft(UINT32 x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Builds the word byte by byte, so p needs no alignment and the host's byte order plays no part:
// 01 02 00 00 gives 0x00000201.
UINT32 ReadLittleEndian(const BYTE* p)
{
    return static_cast<UINT32>(p[0]) | (static_cast<UINT32>(p[1]) << 8) | (static_cast<UINT32>(p[2]) << 16) |
           (static_cast<UINT32>(p[3]) << 24);
}

void WriteLittleEndian(UINT32 value, BYTE* p)
{
    for (int i = 0; i < 4; ++i)
    {
        p[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

// Round function and message word of step i (0..63).
UINT32 RoundFunction(int i, UINT32 b, UINT32 c, UINT32 d, int& word)
{
    // Within a round the word index visits all 16 words once, in an order of its own: step 16
    // takes word (5 * 16 + 1) % 16 = 1, step 17 takes word 6.
    switch (i / 16)
    {
    case 0:
        word = i;
        return (b & c) | (~b & d);
    case 1:
        word = (5 * i + 1) % 16;
        return (b & d) | (c & ~d);
    case 2:
        word = (3 * i + 5) % 16;
        return b ^ c ^ d;
    default:
        word = (7 * i) % 16;
        return c ^ (b | ~d);
    }
}
} // namespace

CMd5::CMd5() : m_bFinalized(0), m_input{}, m_count{0, 0}, m_state{}, m_digest{}
{
    memcpy(m_state, kInitialState, sizeof(m_state));
}

void CMd5::Transform(const BYTE* pBlock)
{
    UINT32 x[16];
    for (int i = 0; i < 16; ++i)
    {
        x[i] = ReadLittleEndian(pBlock + 4 * i);
    }
    UINT32 a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i)
    {
        int word = 0;
        UINT32 f = RoundFunction(i, b, c, d, word);
        UINT32 rotated = RotateLeft(a + f + x[word] + kSine[i], kShift[i / 16][i % 4]);
        // The order matters: each variable takes its neighbour's old value before that one is
        // overwritten, and b, still unchanged, gets the rotated sum added.
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void CMd5::Update(const BYTE* pData, UINT32 nCount)
{
    if (m_bFinalized || pData == nullptr || nCount == 0)
    {
        return;
    }
    // Bytes waiting in m_input. After 70 bytes the bit count is 560, and (560 >> 3) & 63 = 6.
    UINT32 index = (m_count[0] >> 3) & 0x3F;
    UINT32 lowBits = nCount << 3;
    m_count[0] += lowBits;
    // An unsigned sum below its addend has wrapped, so one is carried. The three bits lost by
    // nCount << 3 come back through nCount >> 29 below.
    if (m_count[0] < lowBits)
    {
        ++m_count[1];
    }
    m_count[1] += nCount >> 29;

    UINT32 partLength = 64 - index;
    UINT32 i = 0;
    if (nCount >= partLength)
    {
        memcpy(m_input + index, pData, partLength);
        Transform(m_input);
        // Whole blocks are read straight from pData. With 10 bytes waiting and 150 arriving, 54
        // fill the buffer, one block starts at offset 54 and the last 32 bytes go to the buffer.
        for (i = partLength; i + 63 < nCount; i += 64)
        {
            Transform(pData + i);
        }
        index = 0;
    }
    memcpy(m_input + index, pData + i, nCount - i);
}

void CMd5::Finalize()
{
    if (m_bFinalized)
    {
        return;
    }
    BYTE bits[8];
    // The length is taken before the padding passes through Update, which counts it like data; the
    // digest needs the length of the message alone.
    WriteLittleEndian(m_count[0], bits);
    WriteLittleEndian(m_count[1], bits + 4);

    static const BYTE kPadding[64] = {0x80};
    UINT32 index = (m_count[0] >> 3) & 0x3F;
    // Pads to 56 modulo 64, so that the 8 length bytes end a block. Index 3 needs 53 bytes, index
    // 60 needs 60 and runs into the next block; index 56 needs 64, the whole of kPadding.
    UINT32 padLength = (index < 56) ? (56 - index) : (120 - index);
    Update(kPadding, padLength);
    Update(bits, 8);

    for (int i = 0; i < 4; ++i)
    {
        WriteLittleEndian(m_state[i], m_digest + 4 * i);
    }
    memset(m_input, 0, sizeof(m_input));
    m_count[0] = m_count[1] = 0;
    // Set last, because Update ignores its input once this flag is on.
    m_bFinalized = 1;
}

CString CMd5::GetHexDigest() const
{
    CString strHex;
    if (!m_bFinalized)
    {
        return strHex;
    }
    static const wchar_t kDigits[] = L"0123456789abcdef";
    for (BYTE b : m_digest)
    {
        strHex.AppendChar(kDigits[b >> 4]);
        strHex.AppendChar(kDigits[b & 0x0F]);
    }
    return strHex;
}

namespace
{
// Feeds a block of any size in pieces that fit the 32-bit count.
void UpdateLarge(CMd5& md5, const BYTE* pData, ULONGLONG nCount)
{
    while (nCount > 0)
    {
        UINT32 piece = nCount > 0x40000000 ? 0x40000000 : static_cast<UINT32>(nCount);
        md5.Update(pData, piece);
        pData += piece;
        nCount -= piece;
    }
}
} // namespace

// A null pData counts as empty input whatever nCount says, and yields the digest of zero bytes,
// not an empty string.
CString Md5HexOfBytes(const void* pData, size_t nCount)
{
    CMd5 md5;
    if (pData != nullptr)
    {
        UpdateLarge(md5, static_cast<const BYTE*>(pData), nCount);
    }
    md5.Finalize();
    return md5.GetHexDigest();
}

// One CMd5 runs through all chunks, so their borders do not affect the result.
CString Md5HexOfChunkedBuffer(const CChunkedBuffer& buffer)
{
    CMd5 md5;
    for (INT_PTR i = 0; i < buffer.GetChunkCount(); ++i)
    {
        const CByteBuffer& chunk = buffer.GetChunk(i);
        UpdateLarge(md5, chunk.GetData(), chunk.GetSize());
    }
    md5.Finalize();
    return md5.GetHexDigest();
}

CString Md5HexOfString(LPCWSTR pszText)
{
    CMd5 md5;
    if (pszText != nullptr)
    {
        mbstate_t state{};
        char bytes[MB_LEN_MAX];
        for (const wchar_t* p = pszText; *p != 0; ++p)
        {
            size_t n = wcrtomb(bytes, *p, &state);
            if (n == static_cast<size_t>(-1))
            {
                bytes[0] = '?';
                n = 1;
                // The conversion state is unspecified after an error, so the next character starts
                // from a fresh one.
                state = mbstate_t{};
            }
            md5.Update(reinterpret_cast<const BYTE*>(bytes), static_cast<UINT32>(n));
        }
    }
    md5.Finalize();
    return md5.GetHexDigest();
}
