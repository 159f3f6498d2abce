/*
 * Tests three parts of the font code: building UI fonts, reading names from TrueType files, and
 * listing installed fonts. The name reader runs on real Debian fonts where present, and on small
 * files that MakeFont assembles in memory and the FontFile fixture writes to disk and reads back.
 * The installed list is filled with made-up families from Family, with the system's own fonts
 * through Enumerate, or with both. The Tahoma check depends on the machine having that font.
 */
#include "Shared/themes/InstalledFontList.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/TrueTypeNames.h"
#include "Shared/themes/UIFont.h"

#include "Shared/core/FileUtils.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace
{
TEST(UIFont, HeightInTenthsOfAPointAtTheZoom)
{
    struct Case
    {
        int nSize;
        int nZoom;
        LONG nHeight;
    };
    // 85 means 8.5 points: 8.5 * 96 / 72 = 11.33 gives -11 at zoom 100. At 200 the result 22.67
    // gives -22, so the fraction is cut off, not rounded. A negative size counts like the positive
    // one.
    const Case cases[] = {{85, 100, -11}, {85, 125, -14}, {85, 150, -17}, {85, 200, -22},
                          {90, 0, -12} /* no skin: the screen's 96 DPI */, {-85, 100, -11}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nHeight, MakeUIFontDescription(c.nSize, L"Tahoma", false, false, c.nZoom).lfHeight)
            << c.nSize << " " << c.nZoom;
    }
}

TEST(UIFont, CreatedFontCarriesTheDescription)
{
    CSkin skin; // zoom 100
    struct Case
    {
        const CSkin* pSkin;
        int nSize;
        bool bBold;
        bool bStrikeOut;
        LONG nHeight;
    };
    // Without a skin the height follows the screen, so the -12 for 9 points holds only at 96 DPI.
    const Case cases[] = {{nullptr, 90, false, false, -12}, {&skin, 85, true, true, -11}};
    for (const Case& c : cases)
    {
        HFONT hFont = CreateUIFont(c.nSize, L"Tahoma", c.bBold, c.bStrikeOut, c.pSkin);
        ASSERT_NE(nullptr, hFont);
        LOGFONTW lf = {};
        // GetObjectW returns the number of bytes it stored, so this makes sure the whole structure
        // was filled.
        ASSERT_EQ(static_cast<int>(sizeof(lf)), ::GetObjectW(hFont, sizeof(lf), &lf));
        EXPECT_EQ(c.nHeight, lf.lfHeight);
        EXPECT_EQ(c.bBold ? FW_BOLD : FW_NORMAL, lf.lfWeight);
        EXPECT_EQ(c.bStrikeOut ? 1 : 0, lf.lfStrikeOut);
        EXPECT_EQ(DEFAULT_CHARSET, lf.lfCharSet);
        EXPECT_EQ(CLIP_STROKE_PRECIS, lf.lfClipPrecision);
        EXPECT_STREQ(L"Tahoma", lf.lfFaceName);
        ::DeleteObject(hFont);
    }
    LOGFONTW lf = MakeUIFontDescription(85, L"A face name of well over thirty-one characters", false, false, 100);
    // lfFaceName holds 32 characters, which leaves 31 and the terminator.
    EXPECT_EQ(31u, wcslen(lf.lfFaceName));
}

TEST(InstalledFonts, TahomaIsInstalledInThePrefix)
{
    CInstalledFontList fonts;
    fonts.Enumerate();
    EXPECT_GE(fonts.FindFaceName(L"Tahoma"), 0) << "the test scripts copy fonts-wine's files into the prefix";
}

// Debian's font files, seen from Wine through drive Z:.
CString DebianFont(LPCWSTR pszRelative)
{
    return CString(L"Z:\\usr\\share\\fonts\\") + pszRelative;
}

TEST(TrueTypeNames, DebianFonts)
{
    struct Case
    {
        LPCWSTR pszFile;
        LPCWSTR pszFamily;
        LPCWSTR pszNoticeStart;
        LPCWSTR pszTrademarkStart;
    };
    const Case cases[] = {
        {L"truetype\\dejavu\\DejaVuSans.ttf", L"DejaVu Sans", L"Copyright (c) 2003 by Bitstream", L""},
        {L"truetype\\liberation2\\LiberationSans-Regular.ttf", L"Liberation Sans", L"Digitized data copyright",
         L"Liberation is a trademark"},
        // Names only in Windows records (UTF-16).
        {L"truetype\\noto\\NotoMono-Regular.ttf", L"Noto Mono", L"Copyright 2007 Google", L"Noto is a trademark"},
    };
    for (const Case& c : cases)
    {
        const CString path = DebianFont(c.pszFile);
        // A missing font skips only its own row, so the test also passes on a machine with none of
        // them.
        if (!FileExists(path))
        {
            std::printf("skipped %ls: not installed\n", path.GetString());
            continue;
        }
        TTFontNames names;
        EXPECT_TRUE(ReadTrueTypeNames(path, names)) << CStringA(path).GetString();
        EXPECT_STREQ(c.pszFamily, names.family);
        // No face name was set beforehand, so the reader fills it with the family name.
        EXPECT_STREQ(c.pszFamily, names.faceName);
        // Position 0 means that the text begins with the expected words; what follows may differ
        // between font versions.
        EXPECT_EQ(0, names.notice.Find(c.pszNoticeStart)) << CStringA(names.notice).GetString();
        EXPECT_EQ(0, names.trademark.Find(c.pszTrademarkStart)) << CStringA(names.trademark).GetString();
    }
}

TEST(TrueTypeNames, CffOpenTypeIsRefused)
{
    const CString path = DebianFont(L"opentype\\urw-base35\\C059-Roman.otf");
    if (!FileExists(path))
    {
        GTEST_SKIP() << "fonts-urw-base35 is not installed";
    }
    TTFontNames names;
    // OpenType files with CFF outlines start with the tag OTTO instead of version 0x00010000.
    // Refusal must also leave the names empty.
    EXPECT_FALSE(ReadTrueTypeNames(path, names));
    EXPECT_TRUE(names.family.IsEmpty());
    EXPECT_TRUE(names.faceName.IsEmpty());
}

// Builds font files byte by byte (big-endian).
class FontBytes
{
public:
    // High byte first: U16(0x0102) appends 01 02. Bits above the lower 16 are lost. Returning the
    // object allows the chained calls in MakeFont.
    FontBytes& U16(UINT n)
    {
        m_bytes.push_back(static_cast<char>(n >> 8));
        m_bytes.push_back(static_cast<char>(n));
        return *this;
    }
    FontBytes& U32(UINT n) { return U16(n >> 16).U16(n & 0xFFFF); }
    FontBytes& Text(const std::string& text)
    {
        m_bytes += text;
        return *this;
    }
    // On Windows a wchar_t is one UTF-16 unit, so surrogate pairs go through unchanged.
    FontBytes& Utf16(const std::wstring& text)
    {
        for (wchar_t ch : text)
        {
            U16(ch);
        }
        return *this;
    }
    size_t Size() const { return m_bytes.size(); }
    std::string m_bytes;
};

struct NameRecord
{
    UINT nPlatform;
    UINT nId;
    std::string bytes; // as stored
};

std::string Utf16Be(const std::wstring& text)
{
    FontBytes bytes;
    bytes.Utf16(text);
    return bytes.m_bytes;
}

// Offset table, one table record "name" (or the given tag) and the naming table.
std::string MakeFont(const std::vector<NameRecord>& records, UINT nVersion = 0x00010000, const char* pszTag = "name")
{
    // A 12 byte offset table and one 16 byte table record, so the naming table starts at byte 28.
    // DamagedFilesGiveFalse relies on this position.
    const UINT nTable = 12 + 16;
    FontBytes font;
    font.U32(nVersion).U16(1).U16(16).U16(0).U16(0);
    // Exactly four tag bytes are copied, so a tag with a zero byte in it works too. Checksum and
    // table length are written as 0, and the tests still expect such files to be read, so the
    // reader must not depend on either.
    font.Text(std::string(pszTag, 4)).U32(0).U32(nTable).U32(0);
    // The strings follow a 6 byte header and 12 bytes per record: with two records they start 30
    // bytes into the table.
    const UINT nStrings = 6 + 12 * static_cast<UINT>(records.size());
    font.U16(0).U16(static_cast<UINT>(records.size())).U16(nStrings);
    std::string strings;
    for (const NameRecord& record : records)
    {
        // Encoding 1 is Unicode on the Windows platform, and 0 is Roman on the Macintosh.
        font.U16(record.nPlatform).U16(record.nPlatform == 3 ? 1 : 0).U16(0).U16(record.nId);
        // Offsets count from the start of the strings, so the size before appending is the right
        // one: "Notice" gets 0 and a following "Family" gets 6.
        font.U16(static_cast<UINT>(record.bytes.size())).U16(static_cast<UINT>(strings.size()));
        strings += record.bytes;
    }
    return font.Text(strings).m_bytes;
}

// The path holds only the process ID, so all tests of a process share one file and must run one
// after another.
class FontFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t szTemp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, szTemp);
        m_strPath.Format(L"%sqm_font_%lu.ttf", szTemp, ::GetCurrentProcessId());
    }
    void TearDown() override { ::DeleteFileW(m_strPath); }

    bool Read(const std::string& bytes, TTFontNames& names)
    {
        // CREATE_ALWAYS empties a file left by an earlier call. The share mode is 0, so the handle
        // has to be closed before the reader can open the file.
        HANDLE hFile = ::CreateFileW(m_strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD dwWritten = 0;
        ::WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &dwWritten, nullptr);
        ::CloseHandle(hFile);
        return ReadTrueTypeNames(m_strPath, names);
    }

    CString m_strPath;
};

TEST_F(FontFile, FirstNonEmptyStringOfEachIdWins)
{
    TTFontNames names;
    // Alpha wins over Beta because it comes first in the file; the Windows platform gets no
    // preference. The trademark appears only in a Windows record and is still found, so records of
    // both platforms are combined.
    ASSERT_TRUE(Read(MakeFont({{1, 1, ""},
                               {1, 1, "Alpha"},
                               {1, 0, "Notice"},
                               {3, 1, Utf16Be(L"Beta")},
                               {3, 7, Utf16Be(L"Mark \u00e9")},
                               {3, 2, Utf16Be(L"Regular")}}),
                     names));
    EXPECT_STREQ(L"Alpha", names.family);
    EXPECT_STREQ(L"Alpha", names.faceName);
    EXPECT_STREQ(L"Notice", names.notice);
    EXPECT_STREQ(L"Mark \u00e9", names.trademark);
}

TEST_F(FontFile, WindowsNamesAreUtf16AndAFaceNameGivenStays)
{
    TTFontNames names;
    // A caller may set the face name before reading. The family is still filled in, but the name
    // given is kept.
    names.faceName = L"Chosen";
    ASSERT_TRUE(Read(MakeFont({{3, 1, Utf16Be(L"Wide Family")}}), names));
    EXPECT_STREQ(L"Wide Family", names.family);
    EXPECT_STREQ(L"Chosen", names.faceName);

    // Mac bytes end at their first zero byte.
    TTFontNames cut;
    // The length 7 is needed because the literal contains a zero byte; without it the string would
    // end after "Cut" and test nothing.
    ASSERT_TRUE(Read(MakeFont({{1, 1, std::string("Cut\0off", 7)}}), cut));
    EXPECT_STREQ(L"Cut", cut.family);
}

TEST_F(FontFile, NoFamilyNoNameTableOrAnotherVersionGiveFalse)
{
    TTFontNames names;
    EXPECT_FALSE(Read(MakeFont({{1, 0, "Notice only"}}), names));
    // False means that no family was found, not that nothing was stored: the notice is filled in
    // all the same.
    EXPECT_STREQ(L"Notice only", names.notice);

    struct Case
    {
        UINT nVersion;
        const char* pszTag;
    };
    // Each row spoils either the version or the table tag and leaves the other valid, so either
    // one alone must be enough for refusal.
    const Case cases[] = {{0x00010000, "head"}, {0x4F54544F /* OTTO */, "name"}, {0x00020000, "name"},
                          {0x00010000, "\0ame"}};
    for (const Case& c : cases)
    {
        TTFontNames none;
        EXPECT_FALSE(Read(MakeFont({{1, 1, "Family"}}, c.nVersion, c.pszTag), none)) << c.pszTag;
        EXPECT_TRUE(none.family.IsEmpty());
        EXPECT_TRUE(none.faceName.IsEmpty());
        EXPECT_TRUE(none.notice.IsEmpty());
    }
}

TEST_F(FontFile, DamagedFilesGiveFalse)
{
    // The file has 70 bytes: 28 before the naming table, a 6 byte header, two 12 byte records and
    // 12 bytes of strings. The patches below use these positions.
    const std::string good = MakeFont({{1, 0, "Notice"}, {1, 1, "Family"}});
    std::vector<std::string> damaged;
    // The cuts leave an empty file, part of the offset table, the offset table alone, a table
    // record one byte short, part of the naming table header, and a family string without its last
    // byte.
    for (size_t nCut : {size_t(0), size_t(5), size_t(12), size_t(27), size_t(30), good.size() - 1})
    {
        damaged.push_back(good.substr(0, nCut)); // truncated
    }
    std::string tables = good;
    // Bytes 4 and 5 hold the number of tables. With the only real tag spoiled as well, the search
    // has to go on until the file ends.
    tables[4] = '\xFF'; // 65535 tables in a file of a few bytes
    tables[5] = '\xFF';
    tables[12] = 'x';   // and the first one is not "name"
    damaged.push_back(tables);
    std::string offset = good;
    // The table record starts at 12, with its offset field after the tag and checksum at 20. The
    // offset 28 becomes 0x7F00001C.
    offset[20] = '\x7F'; // the name table far beyond the end
    damaged.push_back(offset);
    std::string count = good;
    count[28 + 2] = '\xFF'; // 65280 + 2 name records
    damaged.push_back(count);
    std::string length = good;
    // Skips to the second record and past its platform, encoding, language and name ID to the high
    // byte of the length: 6 becomes 0xFF06, or 65286.
    length[28 + 6 + 12 + 8] = '\xFF'; // the family string runs past the end
    damaged.push_back(length);
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        TTFontNames names;
        EXPECT_FALSE(Read(damaged[i], names)) << i;
        EXPECT_TRUE(names.family.IsEmpty()) << i;
        // In the file with the wrong length the notice itself is intact and comes before the
        // damage. It must still not be handed out, so a damaged file may not leave partial
        // results.
        EXPECT_TRUE(names.notice.IsEmpty()) << i;
    }
    TTFontNames names;
    // The undamaged bytes must be accepted, which shows that the failures above come from the
    // damage.
    EXPECT_TRUE(Read(good, names));
    EXPECT_FALSE(ReadTrueTypeNames(L"C:\\qm_no_such_font.ttf", names));
}
} // namespace

namespace
{
// Fills the fields that ApplyToLogFont is expected to copy with recognisable values, such as an
// escapement of 5. The structure starts zeroed and the copies stop one short of the array size, so
// both names stay terminated.
ENUMLOGFONTW Family(LPCWSTR pszFace, LPCWSTR pszFullName, BYTE nCharSet = ANSI_CHARSET)
{
    ENUMLOGFONTW family = {};
    wcsncpy(family.elfLogFont.lfFaceName, pszFace, LF_FACESIZE - 1);
    wcsncpy(family.elfFullName, pszFullName, LF_FULLFACESIZE - 1);
    family.elfLogFont.lfCharSet = nCharSet;
    family.elfLogFont.lfOutPrecision = OUT_TT_PRECIS;
    family.elfLogFont.lfPitchAndFamily = FF_SWISS;
    family.elfLogFont.lfEscapement = 5;
    return family;
}

int IndexOf(const CStringArray& names, LPCWSTR pszName)
{
    for (int i = 0; i < static_cast<int>(names.GetSize()); ++i)
    {
        if (names[i] == pszName)
        {
            return i;
        }
    }
    return -1;
}

TEST(InstalledFonts, NamesAreUniqueWithoutVerticalVariantsAndSortedNaturally)
{
    CInstalledFontList fonts;
    // Families added before Enumerate take the record indexes 0 to 5 in this order, whatever fonts
    // the system has. The lookups at the end rely on that.
    fonts.AddFamily(Family(L"QmFace 10", L"QmFace 10"));
    fonts.AddFamily(Family(L"@QmVertical", L"@QmVertical"));
    fonts.AddFamily(Family(L"QmTwice", L"QmTwice", ANSI_CHARSET));
    fonts.AddFamily(Family(L"QmTwice", L"QmTwice", SYMBOL_CHARSET));
    fonts.AddFamily(Family(L"QmNoFullName", L""));
    fonts.AddFamily(Family(L"QmFace 2", L"QmFace 2"));
    fonts.Enumerate(); // adds the system's families and sorts

    // Natural order compares the numbers, 2 before 10; plain text order would put "10" first.
    EXPECT_LT(IndexOf(fonts.m_names, L"QmFace 2"), IndexOf(fonts.m_names, L"QmFace 10"));
    // Needed because a missing name gives -1, which would satisfy the comparison above.
    EXPECT_GE(IndexOf(fonts.m_names, L"QmFace 2"), 0);
    EXPECT_EQ(-1, IndexOf(fonts.m_names, L"@QmVertical"));
    EXPECT_EQ(-1, IndexOf(fonts.m_names, L""));
    int nTwice = 0;
    for (int i = 0; i < static_cast<int>(fonts.m_names.GetSize()); ++i)
    {
        nTwice += fonts.m_names[i] == L"QmTwice" ? 1 : 0;
    }
    EXPECT_EQ(1, nTwice);

    // Vertical variants are left out of m_names only. The record added second is still found at
    // index 1.
    EXPECT_EQ(1, fonts.FindFaceName(L"@QmVertical")); // its record is kept
    EXPECT_EQ(2, fonts.FindFaceName(L"QmTwice"));     // the first of two
    EXPECT_EQ(2, fonts.FindFullName(L"QmTwice"));
    EXPECT_EQ(4, fonts.FindFaceName(L"QmNoFullName"));
    // Lookup is case-sensitive.
    EXPECT_EQ(-1, fonts.FindFaceName(L"qmtwice"));
}

TEST(InstalledFonts, EnumeratingAgainAppendsRecordsOnly)
{
    CInstalledFontList fonts;
    fonts.Enumerate();
    const INT_PTR nNames = fonts.m_names.GetSize();
    const INT_PTR nRecords = fonts.m_fonts.GetSize();
    // With no records at all, the doubled count below would match as 0 and prove nothing.
    ASSERT_GT(nRecords, 0);
    fonts.Enumerate();
    EXPECT_EQ(nNames, fonts.m_names.GetSize());
    // Every enumeration adds its records again, while names already listed are not added twice.
    // This expects the installed fonts to stay the same between the two calls.
    EXPECT_EQ(2 * nRecords, fonts.m_fonts.GetSize());
}

TEST(InstalledFonts, ApplyToLogFont)
{
    CInstalledFontList fonts;
    // The face and full names differ, so the checks can tell which of them was matched and which
    // was stored.
    fonts.AddFamily(Family(L"QmFace", L"QmFace Full", SYMBOL_CHARSET));
    LOGFONTW base = {};
    base.lfHeight = -13;
    base.lfWeight = FW_BOLD;
    base.lfItalic = TRUE;
    base.lfQuality = CLEARTYPE_QUALITY;
    base.lfCharSet = GREEK_CHARSET;
    wcscpy(base.lfFaceName, L"Old");

    LOGFONTW byFullName = base;
    fonts.ApplyToLogFont(byFullName, L"QmFace Full");
    // The full name is only a search key; the face name of the matching record goes into the font.
    // Character set, precision, family and escapement come from the record too, while height,
    // weight, italic and quality stay the caller's.
    EXPECT_STREQ(L"QmFace", byFullName.lfFaceName);
    EXPECT_EQ(SYMBOL_CHARSET, byFullName.lfCharSet);
    EXPECT_EQ(OUT_TT_PRECIS, byFullName.lfOutPrecision);
    EXPECT_EQ(FF_SWISS, byFullName.lfPitchAndFamily);
    EXPECT_EQ(5, byFullName.lfEscapement);
    EXPECT_EQ(-13, byFullName.lfHeight);
    EXPECT_EQ(FW_BOLD, byFullName.lfWeight);
    EXPECT_EQ(TRUE, byFullName.lfItalic);
    EXPECT_EQ(CLEARTYPE_QUALITY, byFullName.lfQuality);

    LOGFONTW byFace = base;
    fonts.ApplyToLogFont(byFace, L"QmFace");
    // The face name works as a key as well, as the character set taken from the record shows.
    EXPECT_EQ(SYMBOL_CHARSET, byFace.lfCharSet);

    LOGFONTW same = base;
    wcscpy(same.lfFaceName, L"QmFace");
    fonts.ApplyToLogFont(same, L"QmFace");
    EXPECT_EQ(GREEK_CHARSET, same.lfCharSet); // already that face: untouched

    LOGFONTW unknown = base;
    fonts.ApplyToLogFont(unknown, L"Not Installed");
    // An unknown name is still stored, but with no record to copy from, the old character set
    // stays.
    EXPECT_STREQ(L"Not Installed", unknown.lfFaceName);
    EXPECT_EQ(GREEK_CHARSET, unknown.lfCharSet);

    LOGFONTW empty = base;
    fonts.ApplyToLogFont(empty, L"");
    EXPECT_EQ(0, memcmp(&base, &empty, sizeof(base)));

    LOGFONTW longName = base;
    fonts.ApplyToLogFont(longName, L"A name of an uninstalled font well over thirty-one characters");
    // The name is cut to the 31 characters that fit before the terminator, also when no record
    // matches.
    EXPECT_EQ(31u, wcslen(longName.lfFaceName));
}
} // namespace
