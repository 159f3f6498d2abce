/*
 * Checks Base64 encoding and decoding against known pairs, round trips and malformed text. The
 * helpers size their buffers with the library's own length functions, so the tests also prove that
 * the reserved sizes are enough and that the decoder stays within them.
 */
#include "Shared/core/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::wstring Encode(const std::string& bytes)
{
    // Filled with a character other than null, so the terminator that wcslen finds below must come
    // from the encoder.
    std::wstring out(Base64EncodedLength(bytes.size()), L'#');
    Base64Encode(&out[0], bytes.data(), bytes.size());
    out.resize(wcslen(out.c_str()));
    return out;
}

// Decodes into a buffer of the reserved size followed by guard bytes.
std::string Decode(const std::wstring& text, int nChars = -2)
{
    // -2 stands for the whole text; -1 is passed on and makes the decoder stop at the terminating
    // null.
    int n = nChars == -2 ? static_cast<int>(text.size()) : nChars;
    // Reserved for the whole text even when fewer characters are decoded.
    int nCapacity = Base64DecodedLength(static_cast<int>(text.size()));
    std::vector<BYTE> out(nCapacity + 4, 0xAB);
    int nWritten = Base64Decode(out.data(), nCapacity, text.c_str(), n);
    for (int i = nCapacity; i < nCapacity + 4; ++i)
    {
        EXPECT_EQ(0xAB, out[i]) << "wrote past the reserved size";
    }
    return std::string(out.begin(), out.begin() + nWritten);
}

std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
    {
        // The factor is odd, so values repeat only after 256 bytes; the first are 11, 48 and 85.
        s[i] = static_cast<char>(i * 37 + 11);
    }
    return s;
}
} // namespace

TEST(Base64, Rfc4648Vectors)
{
    struct Case
    {
        const char* bytes;
        const wchar_t* text;
    };
    const Case cases[] = {{"", L""},          {"f", L"Zg=="},         {"fo", L"Zm8="},        {"foo", L"Zm9v"},
                          {"foob", L"Zm9vYg=="}, {"fooba", L"Zm9vYmE="}, {"foobar", L"Zm9vYmFy"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.text, Encode(c.bytes)) << c.bytes;
        EXPECT_EQ(c.bytes, Decode(c.text)) << c.bytes;
    }
}

TEST(Base64, BinaryRoundTripsForEveryTailLength)
{
    for (size_t n = 0; n < 70; ++n)
    {
        std::string bytes = Pattern(n);
        std::wstring text = Encode(bytes);
        // Four characters for each started group of three bytes: 4 bytes give 8 characters.
        EXPECT_EQ(4 * ((n + 2) / 3), text.size());
        EXPECT_EQ(bytes, Decode(text)) << n;
    }
}

TEST(Base64, ReservedLengths)
{
    EXPECT_EQ(2u, Base64EncodedLength(0));
    EXPECT_EQ(6u, Base64EncodedLength(1));
    EXPECT_EQ(6u, Base64EncodedLength(2));
    EXPECT_EQ(6u, Base64EncodedLength(3));
    for (size_t n = 0; n < 3000; ++n)
    {
        // The reserve must hold the padded text and its terminator.
        ASSERT_GE(Base64EncodedLength(n), 4 * ((n + 2) / 3) + 1) << n;
    }
    EXPECT_EQ(0, Base64DecodedLength(0));
    // Fewer than four characters reserve nothing, which the padding tests below rely on.
    EXPECT_EQ(0, Base64DecodedLength(3));
    EXPECT_EQ(3, Base64DecodedLength(4));
    EXPECT_EQ(6, Base64DecodedLength(8));
    EXPECT_EQ(8, Base64DecodedLength(10));
}

TEST(Base64, LineBreaksAndStraysAreSkipped)
{
    std::string bytes = Pattern(300);
    std::wstring text = Encode(bytes);
    std::wstring wrapped;
    for (size_t i = 0; i < text.size(); i += 76)
    {
        // 300 bytes give 400 characters: five lines of 76 and one of 20, each followed by a line
        // break.
        wrapped += text.substr(i, 76) + L"\r\n";
    }
    EXPECT_EQ(bytes, Decode(wrapped));
    EXPECT_EQ("foobar", Decode(L"Zm9v YmFy"));
    EXPECT_EQ("foob", Decode(L"Zm9v*Yg=="));
}

TEST(Base64, CountAndUnpaddedTails)
{
    EXPECT_EQ("foo", Decode(L"Zm9vYmFy", 4));
    // The explicit length of 9 keeps the embedded null and the text after it; decoding ends at
    // that null.
    EXPECT_EQ("foo", Decode(std::wstring(L"Zm9v\0YmFy", 9), -1));
    EXPECT_EQ("foo", Decode(L"Zm9vYg")); // unfinished group without padding is dropped
}

TEST(Base64, NonAsciiFailsAndClearsTheFirstByte)
{
    BYTE out[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A valid group comes first, yet the result is 0 and its first byte is not left in the buffer.
    EXPECT_EQ(0, Base64Decode(out, 8, L"Zm9v\x00E9Zm9v", -1));
    EXPECT_EQ(0, out[0]);
}

TEST(Base64, PaddingNeverWritesPastTheReservedSize)
{
    // Padding after a complete group, and short padded texts with nothing reserved.
    EXPECT_EQ("ABC", Decode(L"QUJD="));
    EXPECT_EQ("ABC", Decode(L"QUJD=="));
    EXPECT_EQ("", Decode(L"QQ="));
    BYTE guard = 0x5A;
    // "QQ==" stands for one byte, but with a capacity of 0 nothing may be written.
    EXPECT_EQ(0, Base64Decode(&guard, 0, L"QQ==", -1));
    EXPECT_EQ(0x5A, guard);
}
