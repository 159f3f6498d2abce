/*
 * Checks MD5 results against known digests along each way data can enter: one block of bytes,
 * uneven pieces through CMd5, a chunked buffer, and a wide string. All routes must agree, because
 * how the data is cut is not part of the digest. A CMd5 goes through Update calls, then Finalize,
 * and yields its digest only after that.
 */
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/Md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The length is taken from the string itself, and the digest is expected in lower-case hex.
struct DigestCase
{
    std::string input;
    const wchar_t* digest;
};

// RFC 1321 test suite, plus lengths around the padding boundary.
const DigestCase kDigestCases[] = {
    {"", L"d41d8cd98f00b204e9800998ecf8427e"},
    {"a", L"0cc175b9c0f1b6a831c399e269772661"},
    {"abc", L"900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", L"f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", L"c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", L"d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     L"57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(55, 'a'), L"ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), L"3b0c8ac703f828b04c6c197006d17218"},
    {std::string(63, 'a'), L"b06521f39153d618550606be297466d5"},
    {std::string(64, 'a'), L"014842d480b571495a4a0363793f7367"},
    {std::string(65, 'a'), L"c743a45e0d2e6a95cb859adae0248435"},
};

// Mixing in i >> 8 keeps the 256-byte stretches from being equal: byte 0 is 7 and byte 256 is 6.
// Chunks swapped or repeated therefore change the digest.
std::vector<BYTE> Pattern(size_t n)
{
    std::vector<BYTE> bytes(n);
    for (size_t i = 0; i < n; ++i)
    {
        bytes[i] = static_cast<BYTE>((i * 131 + 7) ^ (i >> 8));
    }
    return bytes;
}
} // namespace

TEST(Md5, KnownDigestsInOnePiece)
{
    for (const DigestCase& c : kDigestCases)
    {
        EXPECT_STREQ(c.digest, Md5HexOfBytes(c.input.data(), c.input.size())) << c.input.size() << " bytes";
    }
}

TEST(Md5, KnownDigestsFedInUnevenPieces)
{
    // The sizes repeat in turn and the last piece is cut to what is left: 65 bytes go in as 1, 7
    // and 57. Pieces thus end before, on and across the 64-byte block border; empty input gets no
    // Update at all.
    const size_t kPieces[] = {1, 7, 63, 2, 64, 9};
    for (const DigestCase& c : kDigestCases)
    {
        CMd5 md5;
        size_t pos = 0;
        for (int i = 0; pos < c.input.size(); ++i)
        {
            size_t n = std::min(kPieces[i % 6], c.input.size() - pos);
            md5.Update(reinterpret_cast<const BYTE*>(c.input.data() + pos), static_cast<UINT32>(n));
            pos += n;
        }
        md5.Finalize();
        EXPECT_STREQ(c.digest, md5.GetHexDigest()) << c.input.size() << " bytes";
    }
}

TEST(Md5, MillionBytes)
{
    // Exactly 15625 blocks of 64 bytes, so the padding needs a block of its own.
    std::string million(1000000, 'a');
    EXPECT_STREQ(L"7707d6ae4e027c70eea2a935c2296f21", Md5HexOfBytes(million.data(), million.size()));
}

TEST(Md5, DigestOnlyAfterFinalizeAndFinalizeIsFinal)
{
    CMd5 md5;
    md5.Update(reinterpret_cast<const BYTE*>("abc"), 3);
    EXPECT_TRUE(md5.GetHexDigest().IsEmpty());
    md5.Finalize();
    // A second Finalize and a later Update must leave the digest of "abc" untouched.
    md5.Finalize();
    md5.Update(reinterpret_cast<const BYTE*>("more"), 4);
    EXPECT_STREQ(L"900150983cd24fb0d6963f7d28e17f72", md5.GetHexDigest());
}

TEST(Md5, ChunkedBufferDigestDoesNotDependOnTheCut)
{
    std::vector<BYTE> bytes = Pattern(20000);
    CString expected = Md5HexOfBytes(bytes.data(), bytes.size());

    CChunkedBuffer allocated;
    ASSERT_TRUE(allocated.Allocate(bytes.size()));
    size_t pos = 0;
    // Chunk sizes are read from the buffer, not assumed, so the test holds for any division
    // Allocate picks.
    for (INT_PTR i = 0; i < allocated.GetChunkCount(); ++i)
    {
        CByteBuffer& chunk = allocated.GetChunk(i);
        memcpy(chunk.GetData(), bytes.data() + pos, static_cast<size_t>(chunk.GetSize()));
        pos += static_cast<size_t>(chunk.GetSize());
    }
    EXPECT_STREQ(expected, Md5HexOfChunkedBuffer(allocated));

    CChunkedBuffer appended;
    // The cuts add up to 20000. The first two fill one MD5 block, and the later ones leave the
    // block borders inside the appended pieces.
    const UINT32 kCuts[] = {1, 63, 8191, 3, 11742};
    pos = 0;
    for (UINT32 n : kCuts)
    {
        ASSERT_TRUE(appended.AppendBlock(bytes.data() + pos, n));
        pos += n;
    }
    ASSERT_EQ(bytes.size(), pos);
    EXPECT_STREQ(expected, appended.GetMd5Hex());

    EXPECT_STREQ(L"d41d8cd98f00b204e9800998ecf8427e", CChunkedBuffer().GetMd5Hex());
}

TEST(Md5, StringDigestUsesTheLocaleCodePage)
{
    EXPECT_STREQ(L"900150983cd24fb0d6963f7d28e17f72", Md5HexOfString(L"abc"));
    EXPECT_STREQ(L"d41d8cd98f00b204e9800998ecf8427e", Md5HexOfString(L""));
    // The "C" locale cannot represent U+4E2D; it counts as '?'.
    EXPECT_STREQ(Md5HexOfBytes("a?", 2), Md5HexOfString(L"a\x4E2D"));
}
