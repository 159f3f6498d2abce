/*
 * Checks the flat byte record that carries a CExternalFileInfo: Encode writes it and Decode reads
 * it back. One test sends every field through both. The other takes a valid record, damages its
 * length, size field or text lengths, and expects Decode to refuse it without touching the output
 * object.
 */
#include "Shared/core/ExternalFileInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The values reach for the limits of the fields: non-ASCII letters, a negative position and a
// content size that needs more than 32 bits. m_nTimeStatus is not set here.
CExternalFileInfo SampleInfo()
{
    CExternalFileInfo info;
    info.m_strFilePath = L"C:\\temp\\r\u00e9sum\u00e9[1].pdf";
    info.m_strFileName = L"r\u00e9sum\u00e9.pdf";
    info.m_dtModified = 46000.5;
    info.m_strDataFilePath = L"C:\\data\\notes.ddb";
    info.m_strNoteId = L"0123456789ABCDEF0123456789ABCDEF";
    info.m_nParagraph = 7;
    info.m_nPosition = -1;
    info.m_strDigest = L"d41d8cd98f00b204e9800998ecf8427e";
    info.m_nContentSize = 0x123456789ULL;
    return info;
}

std::vector<BYTE> Encoded(const CExternalFileInfo& info)
{
    CByteBuffer record;
    // Not a fatal assertion, because those cannot be used in a function that returns a value.
    EXPECT_TRUE(info.Encode(record));
    return std::vector<BYTE>(record.GetData(), record.GetData() + record.GetSize());
}
} // namespace

TEST(ExternalFileInfo, FlatRecordRoundTripsEveryField)
{
    const CExternalFileInfo info = SampleInfo();
    std::vector<BYTE> bytes = Encoded(info);
    // Read from an odd address: the receiver must not rely on alignment.
    std::vector<BYTE> shifted(bytes.size() + 1);
    // The vector's storage is aligned, so starting one byte in makes the address odd.
    memcpy(shifted.data() + 1, bytes.data(), bytes.size());
    CExternalFileInfo decoded;
    ASSERT_TRUE(CExternalFileInfo::Decode(shifted.data() + 1, bytes.size(), decoded));
    EXPECT_EQ(info.m_strFilePath, decoded.m_strFilePath);
    EXPECT_EQ(info.m_strFileName, decoded.m_strFileName);
    EXPECT_EQ(info.m_dtModified, decoded.m_dtModified);
    EXPECT_EQ(0, decoded.m_nTimeStatus);
    EXPECT_EQ(info.m_strDataFilePath, decoded.m_strDataFilePath);
    EXPECT_EQ(info.m_strNoteId, decoded.m_strNoteId);
    EXPECT_EQ(7, decoded.m_nParagraph);
    EXPECT_EQ(-1, decoded.m_nPosition);
    EXPECT_EQ(info.m_strDigest, decoded.m_strDigest);
    EXPECT_EQ(info.m_nContentSize, decoded.m_nContentSize);

    CExternalFileInfo empty;
    // The temporary vector lives until the end of the full expression, so its data stays valid
    // during the call.
    ASSERT_TRUE(CExternalFileInfo::Decode(Encoded(CExternalFileInfo()).data(), Encoded(empty).size(), empty));
    EXPECT_TRUE(empty.m_strFilePath.IsEmpty());
}

TEST(ExternalFileInfo, RecordsOfTheWrongLengthAreRejected)
{
    const std::vector<BYTE> bytes = Encoded(SampleInfo());
    // Without texts a record consists of the header alone, which gives the header size without
    // repeating the layout here.
    const size_t nHeader = Encoded(CExternalFileInfo()).size();
    std::vector<BYTE> longer = bytes;
    longer.push_back(0);
    longer.push_back(0);
    // Two bytes after the texts, the size field telling the new length.
    std::vector<BYTE> padded = longer;
    const DWORD nPaddedSize = static_cast<DWORD>(padded.size());
    // The record starts with its total size. Correcting it gets this case past a plain size
    // comparison, so the surplus has to be noticed after the last text.
    memcpy(padded.data(), &nPaddedSize, sizeof(nPaddedSize));
    // The first text claims more than the record holds; the size field agrees.
    std::vector<BYTE> lying = bytes;
    DWORD nHuge = 0x7FFFFFFF;
    // Counted back from the end of the header: five text lengths of 4 bytes and the 8-byte content
    // size, 28 bytes in all. A new header field in that part would shift this offset.
    const size_t nFirstLength = nHeader - sizeof(ULONGLONG) - 5 * sizeof(DWORD);
    memcpy(lying.data() + nFirstLength, &nHuge, sizeof(nHuge));

    struct Case
    {
        const char* what;
        const BYTE* data;
        size_t size;
    };
    const Case cases[] = {
        {"null", nullptr, bytes.size()},
        {"empty", bytes.data(), 0},
        {"header cut", bytes.data(), nHeader - 1},
        {"one byte short", bytes.data(), bytes.size() - 1},
        {"two bytes longer", longer.data(), longer.size()},
        {"text length beyond the end", lying.data(), lying.size()},
        {"bytes after the texts", padded.data(), padded.size()},
    };
    for (const Case& c : cases)
    {
        CExternalFileInfo info;
        info.m_strFilePath = L"untouched";
        EXPECT_FALSE(CExternalFileInfo::Decode(c.data, c.size, info)) << c.what;
        // Callers can rely on a failed Decode leaving their object as it was.
        EXPECT_EQ(L"untouched", info.m_strFilePath) << c.what;
    }
}
