/*
 * Converts bytes to Base64 text and back. The encoder packs three bytes into 24 bits and emits
 * four characters; the decoder collects 6-bit values in an accumulator and releases three bytes
 * per four characters. The decoder writes its bytes through CByteSink, which enforces the
 * capacity, whereas the encoder relies on the caller having reserved Base64EncodedLength units.
 */
#include "Shared/core/Base64.h"

namespace
{
const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 6-bit value of an alphabet character, -1 for any other character.
int DecodeChar(wchar_t ch)
{
    if (ch >= L'A' && ch <= L'Z')
    {
        return ch - L'A';
    }
    if (ch >= L'a' && ch <= L'z')
    {
        return ch - L'a' + 26;
    }
    if (ch >= L'0' && ch <= L'9')
    {
        return ch - L'0' + 52;
    }
    if (ch == L'+')
    {
        return 62;
    }
    if (ch == L'/')
    {
        return 63;
    }
    return -1;
}

// Output cursor that drops bytes beyond the caller's capacity.
class CByteSink
{
public:
    // A null output gets capacity 0, so Put never touches the pointer.
    CByteSink(BYTE* pOut, int nCapacity) : m_pOut(pOut), m_nCapacity(pOut == nullptr ? 0 : nCapacity) {}

    void Put(UINT32 value)
    {
        if (m_nWritten < m_nCapacity)
        {
            m_pOut[m_nWritten++] = static_cast<BYTE>(value);
        }
    }

    int GetWritten() const { return m_nWritten; }

private:
    BYTE* m_pOut;
    int m_nCapacity;
    int m_nWritten = 0;
};
} // namespace

size_t Base64EncodedLength(size_t nBytes)
{
    // The result is one unit more than the encoder uses. For 10 bytes, a is 2 * 7 + 1 = 15 and the
    // result 18, against 16 characters and the NUL.
    size_t a = 2 * (nBytes - nBytes / 3) + 1;
    return a + (a % 4);
}

void Base64Encode(LPWSTR pszOut, const void* pData, size_t nBytes)
{
    if (pszOut == nullptr)
    {
        return;
    }
    const BYTE* p = static_cast<const BYTE*>(pData);
    if (p == nullptr)
    {
        nBytes = 0;
    }
    size_t out = 0;
    size_t i = 0;
    for (; i + 3 <= nBytes; i += 3)
    {
        UINT32 v = (static_cast<UINT32>(p[i]) << 16) | (static_cast<UINT32>(p[i + 1]) << 8) | p[i + 2];
        pszOut[out++] = kAlphabet[(v >> 18) & 0x3F];
        pszOut[out++] = kAlphabet[(v >> 12) & 0x3F];
        pszOut[out++] = kAlphabet[(v >> 6) & 0x3F];
        pszOut[out++] = kAlphabet[v & 0x3F];
    }
    size_t rest = nBytes - i;
    if (rest > 0)
    {
        // The absent bytes count as zero bits. One byte gives two characters and "==", two bytes
        // give three and "=": 0x4D becomes "TQ==".
        UINT32 v = static_cast<UINT32>(p[i]) << 16;
        if (rest == 2)
        {
            v |= static_cast<UINT32>(p[i + 1]) << 8;
        }
        pszOut[out++] = kAlphabet[(v >> 18) & 0x3F];
        pszOut[out++] = kAlphabet[(v >> 12) & 0x3F];
        pszOut[out++] = rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : L'=';
        pszOut[out++] = L'=';
    }
    pszOut[out] = 0;
}

int Base64DecodedLength(int nChars)
{
    // An upper bound: 8 characters give 6, 7 also give 6, and padding or line breaks make the real
    // count smaller.
    return nChars < 4 ? 0 : nChars - nChars / 4;
}

int Base64Decode(BYTE* pOut, int nOutCapacity, LPCWSTR pszText, int nChars)
{
    CByteSink sink(pOut, nOutCapacity);
    if (pszText == nullptr)
    {
        return 0;
    }
    UINT32 accumulator = 0;
    int pending = 0; // characters in the unfinished group
    int padding = 0;
    // A NUL ends the text even when nChars reaches further.
    for (int i = 0; (nChars < 0 || i < nChars) && pszText[i] != 0; ++i)
    {
        wchar_t ch = pszText[i];
        if (ch >= 0x80)
        {
            if (pOut != nullptr && nOutCapacity > 0)
            {
                pOut[0] = 0;
            }
            return 0;
        }
        if (ch == L'=')
        {
            ++padding;
            continue;
        }
        int value = DecodeChar(ch);
        if (value < 0)
        {
            continue; // CR, LF and other strays
        }
        accumulator = (accumulator << 6) | static_cast<UINT32>(value);
        if (++pending == 4)
        {
            // Put keeps the low eight bits only, so the shifted values need no mask.
            sink.Put(accumulator >> 16);
            sink.Put(accumulator >> 8);
            sink.Put(accumulator);
            accumulator = 0;
            pending = 0;
        }
    }
    // A padded tail carries the bytes of its pending characters only.
    if (padding > 0 && pending == 3)
    {
        // Three characters hold 18 bits, two of them filler; the shifts by 10 and 2 pick the two
        // bytes above the filler.
        sink.Put(accumulator >> 10);
        sink.Put(accumulator >> 2);
    }
    else if (padding > 0 && pending == 2)
    {
        // Two characters hold 12 bits, four of them filler. "TQ==" gives 19 * 64 + 16 = 1232, and
        // 1232 >> 4 is 77, or 0x4D.
        sink.Put(accumulator >> 4);
    }
    return sink.GetWritten();
}
