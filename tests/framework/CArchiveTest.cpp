/*
 * Pins down the bytes a CArchive writes and how it reads them back, mostly over memory files.
 * Expected bytes are spelled out by hand, so a format change fails even when storing and loading
 * still agree with each other. Stored runs a storing function and returns its bytes; Fill puts
 * bytes into a file and rewinds it, ready for a loading archive. Truncated input and use in the
 * wrong direction must throw CArchiveException with a given cause, and the buffer tests compare
 * the archive's view of the position with the file's own.
 */
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CFile.h"
#include "Shared/framework/CMemFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace
{

// Leaves the file at its end. The length is asked for first and the file then rewound, since
// writing has left the position behind the data.
std::vector<BYTE> Contents(CMemFile& file)
{
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
    {
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    return bytes;
}

// Runs store(ar) into a memory file and returns the bytes written.
template <typename F> std::vector<BYTE> Stored(F store)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        // The archive buffers what it stores, so the file is complete only once the archive is
        // closed.
        ar.Close();
    }
    return Contents(file);
}

// A memory file holding bytes, positioned at the start.
void Fill(CMemFile& file, const std::vector<BYTE>& bytes)
{
    // Drops earlier contents, so that the file holds exactly the given bytes and the end of file
    // falls where a test expects it.
    file.SetLength(0);
    if (!bytes.empty())
    {
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    file.SeekToBegin();
}

// Clamped to the bytes there are, so output that is too short gives a failed comparison and not a
// read past the end.
std::vector<BYTE> Prefix(const std::vector<BYTE>& bytes, size_t n)
{
    return std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes.size())));
}

struct LengthForm
{
    int nLength;
    std::vector<BYTE> wide;   // prefix of a CString of that length
    std::vector<BYTE> narrow; // prefix of a CStringA of that length
};

// The lengths sit on the edges between the forms: one byte up to 254, then FF and a WORD, then FF,
// FF FF and a DWORD. A wide string starts with FF FE FF, which is the byte FF and the WORD 0xFFFE,
// so a length of 0xFFFE cannot use the WORD form and already takes the DWORD.
const LengthForm kLengthForms[] = {
    {0, {0xFF, 0xFE, 0xFF, 0x00}, {0x00}},
    {254, {0xFF, 0xFE, 0xFF, 0xFE}, {0xFE}},
    {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0x00}},
    {0xFFFE, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    {0xFFFF, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
};

} // namespace

TEST(CArchiveStrings, StoredBytesFollowTheLengthScheme)
{
    for (const LengthForm& form : kLengthForms)
    {
        SCOPED_TRACE(form.nLength);
        CString wide;
        // Plain letters keep one byte per character when narrowed, so both strings have the same
        // length.
        for (int i = 0; i < form.nLength; ++i)
        {
            wide.AppendChar(static_cast<wchar_t>(L'a' + i % 26));
        }
        std::vector<BYTE> bytes = Stored([&](CArchive& ar) { ar << wide; });
        // No terminator is stored: 255 characters take 6 + 510 = 516 bytes wide and 3 + 255 = 258
        // narrow.
        ASSERT_EQ(form.wide.size() + 2 * static_cast<size_t>(form.nLength), bytes.size());
        EXPECT_EQ(form.wide, Prefix(bytes, form.wide.size()));
        if (form.nLength > 0)
        {
            EXPECT_EQ('a', bytes[form.wide.size()]);
            EXPECT_EQ(0, bytes[form.wide.size() + 1]);
        }

        CStringA narrow(wide);
        bytes = Stored([&](CArchive& ar) { ar << narrow; });
        ASSERT_EQ(form.narrow.size() + static_cast<size_t>(form.nLength), bytes.size());
        EXPECT_EQ(form.narrow, Prefix(bytes, form.narrow.size()));

        // Both forms load into either string type.
        CMemFile file;
        // The order of types is crossed on loading: w2 reads a narrow string and n1 a wide one. A
        // load that stopped too early or too late would also spoil the strings after it.
        Fill(file, Stored([&](CArchive& ar) { ar << wide << narrow << wide << narrow; }));
        CArchive ar(&file, CArchive::load);
        CString w1;
        CString w2;
        CStringA n1;
        CStringA n2;
        ar >> w1 >> w2 >> n1 >> n2;
        EXPECT_TRUE(w1 == wide);
        EXPECT_TRUE(w2 == wide);
        EXPECT_TRUE(n1 == narrow);
        EXPECT_TRUE(n2 == narrow);
        EXPECT_EQ(0u, ar.GetBytesRemaining());
    }
}

TEST(CArchiveStrings, UnicodeTextAndEmbeddedZerosSurvive)
{
    CString text(L"Caf\x00E9 \x4E2D\x6587 \xD83D\xDE00");
    // The zero is appended by itself because a string made from a pointer ends at the first zero.
    text.AppendChar(0);
    text += L"tail";
    CMemFile file;
    Fill(file, Stored([&](CArchive& ar) { ar << text << L"literal" << "narrow"; }));
    CArchive ar(&file, CArchive::load);
    CString got;
    CString literal;
    CStringA narrow;
    ar >> got >> literal >> narrow;
    // The text has 10 units, the zero and 4 more, 15 in all; a string cut at the zero would have
    // 10.
    EXPECT_EQ(text.GetLength(), got.GetLength());
    EXPECT_TRUE(got == text);
    EXPECT_STREQ(L"literal", literal);
    EXPECT_STREQ("narrow", narrow);
}

TEST(CArchiveStrings, NarrowFormIsConvertedFromTheAnsiCodePage)
{
    // "Ab" followed by 0xE9, stored narrow.
    CMemFile file;
    Fill(file, {0x03, 'A', 'b', 0xE9});
    CArchive ar(&file, CArchive::load);
    CString got;
    ar >> got;
    // The system's own conversion supplies the expected text, because the meaning of 0xE9 depends
    // on the machine's ANSI code page. The last element stays zero as the terminator.
    wchar_t expected[4] = {};
    ::MultiByteToWideChar(CP_ACP, 0, "Ab\xE9", 3, expected, 3);
    EXPECT_STREQ(expected, got);
}

TEST(CArchiveStrings, TruncatedOrOversizedStringsThrowEndOfFile)
{
    // Even the huge lengths must end in endOfFile; a failed allocation would surface as another
    // exception, which the handler below does not catch.
    const std::vector<BYTE> cases[] = {
        {0x05, 'a', 'b'},                                           // narrow, 5 announced, 2 there
        {0xFF, 0xFE, 0xFF, 0x02, 'a', 0x00},                        // wide, 2 announced, 1 there
        {0xFF, 0xFE},                                               // cut inside the marker
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},                 // narrow, ~2 GB announced
        {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
         0xFF}, // wide, 64-bit length
    };
    for (const std::vector<BYTE>& bytes : cases)
    {
        SCOPED_TRACE(bytes.size());
        CMemFile file;
        Fill(file, bytes);
        CArchive ar(&file, CArchive::load);
        CString str(L"keep");
        try
        {
            ar >> str;
            ADD_FAILURE() << "no exception";
        }
        catch (CArchiveException& e)
        {
            EXPECT_EQ(CArchiveException::endOfFile, e.m_cause);
        }
        // A failed load must leave the target as it was, so nothing may be assigned before all
        // characters have been read.
        EXPECT_STREQ(L"keep", str);
    }
}

TEST(CArchiveValues, PrimitivesAreLittleEndianWithoutPadding)
{
    std::vector<BYTE> bytes = Stored([](CArchive& ar) {
        ar << static_cast<BYTE>(0x01) << static_cast<WORD>(0x0302) << static_cast<DWORD>(0x07060504) << true
           << static_cast<short>(-2) << 'c' << L'\x1234' << static_cast<LONGLONG>(0x0F0E0D0C0B0A0908LL) << 1.0f;
    });
    // The sizes add up to 1 + 2 + 4 + 1 + 2 + 1 + 2 + 8 + 4 = 25 bytes. The integer constants are
    // chosen so that their bytes count upwards in the file, which makes a swapped order easy to
    // see.
    const std::vector<BYTE> expected = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x01, 0xFE, 0xFF, 'c',  0x34,
                                        0x12, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(expected, bytes);
}

TEST(CArchiveValues, RoundTripEveryType)
{
    CMemFile file;
    // Values such as 200, 60000 and 4e9 lie above the signed range of their size, so a wrong sign
    // extension would show.
    Fill(file, Stored([](CArchive& ar) {
             ar << static_cast<BYTE>(200) << static_cast<WORD>(60000) << static_cast<LONG>(-5)
                << static_cast<DWORD>(4e9) << -7 << 7u << static_cast<short>(-300) << 'x' << L'y' << false << true << static_cast<LONGLONG>(-1)
                << static_cast<ULONGLONG>(1ULL << 60) << 2.5f << -0.125;
         }));
    CArchive ar(&file, CArchive::load);
    BYTE by = 0;
    WORD w = 0;
    LONG l = 0;
    DWORD dw = 0;
    int i = 0;
    unsigned u = 0;
    short s = 0;
    char ch = 0;
    wchar_t wch = 0;
    // Both flags start as the opposite of what is stored, so a load that did nothing would fail.
    bool b1 = true;
    bool b2 = false;
    LONGLONG ll = 0;
    ULONGLONG ull = 0;
    float f = 0;
    double d = 0;
    ar >> by >> w >> l >> dw >> i >> u >> s >> ch >> wch >> b1 >> b2 >> ll >> ull >> f >> d;
    EXPECT_EQ(200, by);
    EXPECT_EQ(60000, w);
    EXPECT_EQ(-5, l);
    EXPECT_EQ(4000000000UL, dw);
    EXPECT_EQ(-7, i);
    EXPECT_EQ(7u, u);
    EXPECT_EQ(-300, s);
    EXPECT_EQ('x', ch);
    EXPECT_EQ(L'y', wch);
    EXPECT_FALSE(b1);
    EXPECT_TRUE(b2);
    EXPECT_EQ(-1, ll);
    EXPECT_EQ(1ULL << 60, ull);
    EXPECT_EQ(2.5f, f);
    EXPECT_EQ(-0.125, d);
}

TEST(CArchiveValues, ReadingPastTheEndThrowsButReadReturnsShortCount)
{
    CMemFile file;
    Fill(file, {1, 2, 3});
    CArchive ar(&file, CArchive::load);
    WORD w = 0;
    ar >> w;
    EXPECT_EQ(0x0201, w);
    // One byte is left after the WORD, too few for the four of a DWORD.
    DWORD dw = 0;
    try
    {
        ar >> dw;
        ADD_FAILURE() << "no exception";
    }
    catch (CArchiveException& e)
    {
        EXPECT_EQ(CArchiveException::endOfFile, e.m_cause);
    }

    CMemFile file2;
    Fill(file2, {1, 2, 3});
    CArchive ar2(&file2, CArchive::load);
    BYTE buf[8] = {};
    // Read reports a shortage through its count, 3 of 8 and then 0, where the operators throw.
    EXPECT_EQ(3u, ar2.Read(buf, sizeof(buf)));
    EXPECT_EQ(3, buf[2]);
    EXPECT_EQ(0u, ar2.Read(buf, sizeof(buf)));
    BYTE by = 0;
    EXPECT_THROW(ar2 >> by, CArchiveException);
}

TEST(CArchiveValues, WrongDirectionThrows)
{
    CMemFile file;
    CArchive store(&file, CArchive::store);
    int i = 0;
    try
    {
        store >> i;
        ADD_FAILURE() << "no exception";
    }
    catch (CArchiveException& e)
    {
        EXPECT_EQ(CArchiveException::writeOnly, e.m_cause);
    }
    // Ends the storing archive without a flush before a loading one is attached to the same file.
    store.Abort();

    CArchive load(&file, CArchive::load);
    try
    {
        load << 1;
        ADD_FAILURE() << "no exception";
    }
    catch (CArchiveException& e)
    {
        EXPECT_EQ(CArchiveException::readOnly, e.m_cause);
    }
}

TEST(CArchiveCount, FormsAndRoundTrip)
{
    // Unlike a string length, a count of 0xFFFE still fits the WORD form, since only 0xFFFF
    // announces a DWORD. In the same way a DWORD of all ones announces eight more bytes, which
    // 0x100000000 needs; that case relies on a 64-bit DWORD_PTR.
    struct Case
    {
        DWORD_PTR nCount;
        std::vector<BYTE> bytes;
    } cases[] = {
        {0, {0x00, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
        {0x100000000ULL, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nCount);
        std::vector<BYTE> bytes = Stored([&](CArchive& ar) { ar.WriteCount(c.nCount); });
        EXPECT_EQ(c.bytes, bytes);
        CMemFile file;
        Fill(file, bytes);
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(c.nCount, ar.ReadCount());
    }
}

TEST(CArchiveBuffer, FlushAndPositionsAgreeWithTheFile)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        for (int i = 0; i < 3000; ++i)
        {
            ar << i;
        }
        EXPECT_EQ(0u, ar.GetBytesRemaining());
        // Only after the flush must the file show all 3000 x 4 = 12000 bytes.
        ar.Flush();
        EXPECT_EQ(12000u, file.GetPosition());
        EXPECT_EQ(12000u, file.GetLength());
        std::vector<BYTE> big(10000, 0xAB);
        ar.Write(big.data(), static_cast<UINT>(big.size()));
        ar << 1;
    } // the destructor flushes
    // 12000 bytes of integers, the block of 10000 and one more integer of 4.
    EXPECT_EQ(22004u, file.GetLength());

    file.SeekToBegin();
    // With a small buffer of 256 bytes the file runs ahead of what has been loaded, so the checks
    // below tell the two positions apart.
    CArchive ar(&file, CArchive::load, 256);
    int i = 0;
    ar >> i >> i;
    EXPECT_EQ(1, i);
    EXPECT_EQ(22004u - 8u, ar.GetBytesRemaining());
    // On a loading archive Flush gives back what was buffered but not consumed: two integers were
    // read, so the file returns to offset 8.
    ar.Flush();
    EXPECT_EQ(8u, file.GetPosition());
    // Takes the remaining 11992 bytes of integers and 5000 of the block, far more than the buffer
    // holds, so the last byte must be 0xAB.
    std::vector<BYTE> buf(12000 - 8 + 5000);
    EXPECT_EQ(buf.size(), ar.Read(buf.data(), static_cast<UINT>(buf.size())));
    EXPECT_EQ(0xAB, buf.back());
    EXPECT_EQ(22004u - 8u - buf.size(), ar.GetBytesRemaining());
    ar.Close();
    // Close gives back unread bytes as well, leaving the file at 8 + 16992 = 17000.
    EXPECT_EQ(8u + buf.size(), file.GetPosition());
}

TEST(CArchiveBuffer, CanHoldBoundsCountsByTheBytesRemaining)
{
    CMemFile file;
    Fill(file, std::vector<BYTE>(100, 0));
    CArchive ar(&file, CArchive::load, 16);
    int nSkipped = 0;
    ar >> nSkipped; // 96 bytes left, part of them buffered
    struct Case
    {
        LONGLONG nCount;
        ULONGLONG nMinBytes;
        bool bFits;
    };
    // With 96 bytes left, 12 x 8 just fits and 13 x 8 = 104 does not. A count of 0 fits at any
    // size, a size of 0 puts no limit on the count, and negative counts are refused.
    const Case cases[] = {
        {0, 1000, true},
        {96, 1, true},
        {97, 1, false},
        {12, 8, true},
        {13, 8, false},
        {-1, 1, false},
        {LLONG_MIN, 1, false},
        {5, 0, true},
        {0x4000000000000001LL, 4, false}, // count x size wraps around in 64 bits
        {3, 0x8000000000000000ULL, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.bFits, ar.CanHold(c.nCount, c.nMinBytes)) << c.nCount << " x " << c.nMinBytes;
    }
}

TEST(CArchiveBuffer, StoresIntoARealFile)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    CString path = folder.File(L"archive.bin");
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << CString(L"name") << 42;
        ar.Close();
        // The prefix takes 4 bytes, the four wide characters 8 and the integer 4. The archive is
        // closed first so that the length includes its buffer.
        EXPECT_EQ(4u + 8u + 4u, file.GetLength());
    }
    CFile file(path, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    CString name;
    int n = 0;
    ar >> name >> n;
    EXPECT_STREQ(L"name", name);
    EXPECT_EQ(42, n);
    EXPECT_EQ(0u, ar.GetBytesRemaining());
}

TEST(CArchiveText, WriteStringAndReadStringLines)
{
    CMemFile file;
    // WriteString stores the bare characters without a length prefix, so ReadString has to find
    // the line ends itself.
    Fill(file, Stored([](CArchive& ar) { ar.WriteString(L"one\r\ntwo\nthree"); }));
    CArchive ar(&file, CArchive::load);
    CString line;
    ASSERT_TRUE(ar.ReadString(line));
    EXPECT_STREQ(L"one", line);
    ASSERT_TRUE(ar.ReadString(line));
    EXPECT_STREQ(L"two", line);
    // The last line has no line end and still counts as a line; only the call after it returns
    // false.
    ASSERT_TRUE(ar.ReadString(line));
    EXPECT_STREQ(L"three", line);
    EXPECT_FALSE(ar.ReadString(line));
}
