/*
 * Describes the configuration format by example: key=value lines, written as UTF-16 with a byte
 * order mark and read from UTF-16 or ANSI bytes. Tests either build entries with the Add methods,
 * save them and load them into a second object, or feed handmade bytes straight to Parse. The
 * typed getters then interpret the stored text, and their result tells whether the key gave a
 * usable value. Out-parameters start with marker values, which shows whether a getter wrote to
 * them. The fixture supplies a folder for the files and a log in which the expected messages are
 * looked up.
 */
#include "Shared/core/ConfigFile.h"

#include "Shared/core/ByteBuffer.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<BYTE>;

// Writes the low byte first, matching the mark FF FE. Leaving the mark out lets a test check how
// the parser recognises UTF-16 without it.
Bytes Utf16Bytes(const std::wstring& text, bool bMark)
{
    Bytes bytes;
    if (bMark)
    {
        bytes = {0xFF, 0xFE};
    }
    for (wchar_t ch : text)
    {
        bytes.push_back(static_cast<BYTE>(ch & 0xFF));
        bytes.push_back(static_cast<BYTE>(ch >> 8));
    }
    return bytes;
}

// Keeps each byte as it is, so the text has the meaning the system code page gives it.
Bytes AnsiBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// GoogleTest creates a new fixture object for each test, so every test has its own m_host.
class ConfigFileTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_host.Folder().IsValid()); }

    CString PathOf(LPCWSTR pszName) const { return m_host.Folder().File(pszName); }

    void WriteBytes(LPCWSTR pszName, const Bytes& bytes) const
    {
        CFile file(PathOf(pszName), CFile::modeCreate | CFile::modeWrite);
        // data() of an empty vector may be null, so an empty file is made by creating it without a
        // write.
        if (!bytes.empty())
        {
            file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        }
        file.Close();
    }

    Bytes ReadBytes(LPCWSTR pszName) const
    {
        CFile file(PathOf(pszName), CFile::modeRead);
        Bytes bytes(static_cast<size_t>(file.GetLength()));
        if (!bytes.empty())
        {
            file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        }
        return bytes;
    }

    // Parses the text into a fresh object.
    void ParseInto(CConfigFile& config, const Bytes& bytes)
    {
        // A fatal assertion leaves just this helper. The calling test is marked as failed but runs
        // on with whatever the object holds.
        ASSERT_TRUE(config.Parse(bytes.data(), static_cast<UINT>(bytes.size()), L"memory"));
    }

    TestLogHost m_host;
};

TEST_F(ConfigFileTest, SaveWritesMarkedUtf16LinesAndLoadReadsThemBack)
{
    CConfigFile out;
    out.SetFileNameForSave(PathOf(L"golden.cnfg"));
    out.AddString(L"Name", L"Value \x00E9");
    out.AddBool(L"Flag", true);
    // Stored as the unsigned form 4294967295, so it has to be read back with GetUInt; GetInt would
    // stop at INT_MAX, as the AllOnes case in NumberAndBoolForms shows.
    out.AddInt(L"Count", -1);
    out.AddString(L"Empty", L"");
    ASSERT_TRUE(out.Save());

    // Comparing raw bytes fixes the mark, the CR LF after every line including the last, and the
    // order of insertion.
    EXPECT_EQ(Utf16Bytes(L"Name=Value \x00E9\r\nFlag=true\r\nCount=4294967295\r\nEmpty=\r\n", true),
              ReadBytes(L"golden.cnfg"));

    CConfigFile in;
    ASSERT_TRUE(in.Load(PathOf(L"golden.cnfg")));
    EXPECT_TRUE(in.IsLoaded());
    EXPECT_EQ(PathOf(L"golden.cnfg"), in.GetFileName());
    CString text;
    bool bFlag = false;
    UINT nCount = 0;
    EXPECT_TRUE(in.GetString(L"Name", text));
    EXPECT_EQ(CString(L"Value \x00E9"), text);
    EXPECT_TRUE(in.GetBool(L"Flag", bFlag));
    EXPECT_TRUE(bFlag);
    EXPECT_TRUE(in.GetUInt(L"Count", nCount));
    EXPECT_EQ(0xFFFFFFFFu, nCount);
    // The empty value is dropped by the reader.
    EXPECT_FALSE(in.GetString(L"Empty", text));
    EXPECT_EQ(3, in.GetEntries().GetSize());
}

TEST_F(ConfigFileTest, LinesSplitIntoUntrimmedKeysAndValues)
{
    CConfigFile config;
    // Twelve lines give seven entries. Dropped are the lines without a value or an equals sign and
    // those starting with * or //. Blanks around the equals sign belong to the key or the value.
    ParseInto(config, Utf16Bytes(L"Key= Value\r\nKey =Other\r\nNoValue=\r\nNoEquals\r\n=x=1\r\n*Star=1\r\n"
                                 L"//Slash=1\r\nab\r\na=b\r\nKey=Second\r\nLone=a\rb\nc\r\nLast=end",
                                 true));
    struct Expected
    {
        LPCWSTR pszKey;
        LPCWSTR pszValue;
    };
    // In =x=1 the leading equals sign is part of the key, so the split comes at the second one. A
    // lone CR or LF does not end a line, which is why Lone keeps both in its value.
    const Expected expected[] = {{L"Key", L" Value"}, {L"Key ", L"Other"},   {L"=x", L"1"},    {L"a", L"b"},
                                 {L"Key", L"Second"}, {L"Lone", L"a\rb\nc"}, {L"Last", L"end"}};
    const CConfigEntryArray& entries = config.GetEntries();
    // Fatal, because the loop below indexes the entries up to the expected count.
    ASSERT_EQ(static_cast<INT_PTR>(std::size(expected)), entries.GetSize());
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(CString(expected[i].pszKey), entries[i].m_strKey) << i;
        EXPECT_EQ(CString(expected[i].pszValue), entries[i].m_strValue) << i;
    }
    CString text;
    EXPECT_TRUE(config.GetString(L"Key", text));
    EXPECT_EQ(CString(L" Value"), text); // the first of repeated keys wins
    // Keys are compared with regard to case, and a null key is simply not found.
    EXPECT_EQ(-1, config.FindKey(L"key"));
    EXPECT_EQ(-1, config.FindKey(nullptr));
    EXPECT_TRUE(config.IsLoaded());
}

TEST_F(ConfigFileTest, ChoosesTheEncodingFromMarkAndZeroBytes)
{
    CConfigFile unmarked;
    // The plain letters of the key have a zero high byte, and this marks the text as UTF-16
    // although the mark is missing.
    ParseInto(unmarked, Utf16Bytes(L"Key=\x0416\x00E9", false));
    CString text;
    EXPECT_TRUE(unmarked.GetString(L"Key", text));
    EXPECT_EQ(CString(L"\x0416\x00E9"), text);

    // Bytes without zeros are ANSI text of the system code page.
    CConfigFile ansi;
    ParseInto(ansi, AnsiBytes("Key=caf\xE9\r\nNext=2"));
    wchar_t expected[8] = {};
    // Converted at run time because the meaning of byte E9 depends on the code page of the
    // machine. The zeroed array keeps the result terminated, since the call is given four bytes
    // without a terminator.
    MultiByteToWideChar(GetACP(), 0, "caf\xE9", 4, expected, 8);
    EXPECT_TRUE(ansi.GetString(L"Key", text));
    EXPECT_EQ(CString(expected), text);
    EXPECT_TRUE(ansi.GetString(L"Next", text));

    // A 0 character ends the text.
    CConfigFile cut;
    // The zero is appended as a character; inside a literal it would need an explicit length to
    // survive. The mark rules out a mix-up with ANSI here.
    ParseInto(cut, Utf16Bytes(std::wstring(L"A=1\r\nB=2", 8) + L'\0' + L"\r\nC=3", true));
    EXPECT_EQ(2, cut.GetEntries().GetSize());
    EXPECT_EQ(-1, cut.FindKey(L"C"));
}

TEST_F(ConfigFileTest, NearlyEmptyTextsLoadWithoutEntries)
{
    WriteBytes(L"mark.cnfg", {0xFF, 0xFE});
    CConfigFile config;
    // Load reports that the file could be read, while IsLoaded stays false as no entry came out of
    // it.
    EXPECT_TRUE(config.Load(PathOf(L"mark.cnfg")));
    EXPECT_TRUE(config.GetEntries().IsEmpty());
    EXPECT_FALSE(config.IsLoaded());
    // The message is matched as spelled here, so a change to the logged text has to be made in
    // both places.
    EXPECT_TRUE(m_host.LogContains(L"Warrning: Attempt to parse empty configuration file"));

    const Bytes twoChars = Utf16Bytes(L"a=", true);
    EXPECT_TRUE(config.Parse(twoChars.data(), static_cast<UINT>(twoChars.size()), L"short"));
    EXPECT_TRUE(m_host.LogContains(L"Warrning: File short contains less than 2 characters."));
    EXPECT_TRUE(config.GetEntries().IsEmpty());
}

TEST_F(ConfigFileTest, LoadOfAMissingFileFailsAndDropsOldEntries)
{
    CConfigFile config;
    ParseInto(config, Utf16Bytes(L"Old=1", true));
    EXPECT_FALSE(config.Load(PathOf(L"missing.cnfg")));
    EXPECT_TRUE(config.GetEntries().IsEmpty());
    EXPECT_EQ(-1, config.FindKey(L"Old"));
    config.AddString(L"Old", L"2"); // the dropped key can be added again
    // Setters ignore keys that already exist, so a lookup left over from the first parse would
    // have blocked this add.
    EXPECT_EQ(0, config.FindKey(L"Old"));
    EXPECT_TRUE(m_host.LogContains(L"Error: An error ocurred on reading/parsing configuration file"));
}

TEST_F(ConfigFileTest, SaveIntoAMissingFolderFails)
{
    CConfigFile config;
    // Save does not create the folder; the failure comes back as false with a log line, not as an
    // exception.
    config.SetFileNameForSave(PathOf(L"no such folder\\prefs.cnfg"));
    config.AddString(L"A", L"1");
    EXPECT_FALSE(config.Save());
    EXPECT_TRUE(m_host.LogContains(L"Error: An error ocurred on saving configuration file"));
}

TEST_F(ConfigFileTest, NumberAndBoolForms)
{
    CConfigFile config;
    // Parsing a number skips leading blanks and stops at the first character that does not fit, so
    // " -7x" is -7 and "abc" is 0.
    ParseInto(config, Utf16Bytes(L"BoolUpper=TRUE\r\nBoolOne=1\r\nBoolYes=yes\r\nInt= -7x\r\nWord=abc\r\n"
                                 L"Huge=99999999999\r\nAllOnes=4294967295\r\nMinus=-1\r\nTrue=true\r\n"
                                 L"Double=2.5",
                                 true));
    struct BoolCase
    {
        LPCWSTR pszKey;
        bool bExpected;
    };
    for (const BoolCase& c : {BoolCase{L"BoolUpper", true}, BoolCase{L"BoolOne", true}, BoolCase{L"BoolYes", false}})
    {
        // Starting from the opposite value proves that the getter writes its result. For BoolYes
        // it returns true, because the key exists, and sets false.
        bool bValue = !c.bExpected;
        EXPECT_TRUE(config.GetBool(c.pszKey, bValue)) << c.pszKey;
        EXPECT_EQ(c.bExpected, bValue) << c.pszKey;
    }
    struct IntCase
    {
        LPCWSTR pszKey;
        int nSigned;
        UINT nUnsigned;
    };
    for (const IntCase& c :
         {IntCase{L"Int", -7, static_cast<UINT>(-7)}, IntCase{L"Word", 0, 0},
          IntCase{L"Huge", INT_MAX, static_cast<UINT>(99999999999ULL & 0xFFFFFFFF)},
          IntCase{L"AllOnes", INT_MAX, 0xFFFFFFFFu}, IntCase{L"Minus", -1, 0xFFFFFFFFu}, IntCase{L"True", 0, 0}})
    {
        int nSigned = 12345;
        UINT nUnsigned = 12345;
        EXPECT_TRUE(config.GetInt(c.pszKey, nSigned)) << c.pszKey;
        EXPECT_EQ(c.nSigned, nSigned) << c.pszKey;
        EXPECT_TRUE(config.GetUInt(c.pszKey, nUnsigned)) << c.pszKey;
        EXPECT_EQ(c.nUnsigned, nUnsigned) << c.pszKey;
    }
    int nField = 0;
    // GetUInt also accepts an int and passes the bits through, so 4294967295 arrives as -1 where
    // GetInt gives INT_MAX.
    EXPECT_TRUE(config.GetUInt(L"AllOnes", nField));
    EXPECT_EQ(-1, nField);
    double dValue = 0;
    EXPECT_TRUE(config.GetDouble(L"Double", dValue));
    EXPECT_DOUBLE_EQ(2.5, dValue);

    // Missing keys leave the out-parameters alone.
    bool bValue = true;
    int nValue = 99;
    EXPECT_FALSE(config.GetBool(L"Missing", bValue));
    EXPECT_FALSE(config.GetInt(L"Missing", nValue));
    EXPECT_TRUE(bValue);
    EXPECT_EQ(99, nValue);
}

TEST_F(ConfigFileTest, ColorForms)
{
    struct ColorCase
    {
        LPCWSTR pszValue;
        bool bFound;
        COLORREF crExpected;
    };
    // Decimal parts keep their low byte, so 256 becomes 0 and -1 becomes 255. Hex digits form one
    // number: #fff is 0x000FFF and not white, and of eight digits the top two are dropped. Nine
    // digits, a digit that is not hex or fewer than three parts are refused.
    const ColorCase cases[] = {
        {L"255,0,0", true, RGB(255, 0, 0)},
        {L"#FF0000", true, RGB(255, 0, 0)},
        {L"#", true, RGB(0, 0, 0)},
        {L"256,0,0", true, RGB(0, 0, 0)},
        {L"#fff", true, RGB(0, 0x0F, 0xFF)},
        {L"#AA112233", true, RGB(0x11, 0x22, 0x33)},
        {L"1, 2,\t3,", true, RGB(1, 2, 3)},
        {L"#112233445", false, 0},
        {L"#12G", false, 0},
        {L"1,2", false, 0},
        {L"red", false, 0},
        {L"-1,0,0", true, RGB(255, 0, 0)},
    };
    for (const ColorCase& c : cases)
    {
        CConfigFile config;
        config.AddString(L"Color", c.pszValue);
        COLORREF crValue = 0xABCDEF;
        EXPECT_EQ(c.bFound, config.GetColor(L"Color", crValue)) << c.pszValue;
        // A refused value must leave the marker colour in place.
        EXPECT_EQ(c.bFound ? c.crExpected : 0xABCDEF, crValue) << c.pszValue;
    }
}

TEST_F(ConfigFileTest, RectangleAndPointNeedExactCounts)
{
    CConfigFile config;
    // The trailing comma does not count as a fifth number.
    config.AddString(L"Rect", L"1,2,3,4,");
    // An empty part counts as a number and reads as 0, so this is 1, 0, 3, 4.
    config.AddString(L"Gap", L"1,,3,4");
    config.AddString(L"Three", L"1,2,3");
    config.AddString(L"Point", L"-5, 6");
    RECT rc = {9, 9, 9, 9};
    EXPECT_TRUE(config.GetRect(L"Rect", rc));
    EXPECT_EQ(1, rc.left);
    EXPECT_EQ(4, rc.bottom);
    EXPECT_TRUE(config.GetRect(L"Gap", rc));
    // The first rectangle had set top to 2, so the 0 shows that the gap was really written.
    EXPECT_EQ(0, rc.top);
    EXPECT_EQ(3, rc.right);
    RECT untouched = {7, 7, 7, 7};
    EXPECT_FALSE(config.GetRect(L"Three", untouched));
    EXPECT_EQ(7, untouched.left);

    POINT pt = {};
    EXPECT_TRUE(config.GetPoint(L"Point", pt.x, pt.y));
    EXPECT_EQ(-5, pt.x);
    EXPECT_EQ(6, pt.y);
    SIZE size = {};
    EXPECT_TRUE(config.GetPointAlias(L"Point", size.cx, size.cy));
    EXPECT_EQ(6, size.cy);
    // A count that is too high is refused as well: a point needs two numbers and this value has
    // three.
    EXPECT_FALSE(config.GetPoint(L"Three", pt.x, pt.y));
}

TEST_F(ConfigFileTest, SettersOnlyAddNewKeys)
{
    CConfigFile config;
    // Once a key exists, a later Add with any type is ignored, so these methods cannot be used to
    // change a value.
    config.AddString(L"Key", L"first");
    config.AddString(L"Key", L"second");
    config.AddInt(L"Key", 5);
    config.AddDouble(L"Real", 1.5);
    CString text;
    EXPECT_TRUE(config.GetString(L"Key", text));
    EXPECT_EQ(CString(L"first"), text);
    EXPECT_TRUE(config.GetString(L"Real", text));
    // Doubles are stored with six decimals.
    EXPECT_EQ(CString(L"1.500000"), text);
    EXPECT_EQ(2, config.GetEntries().GetSize());
}

TEST_F(ConfigFileTest, LineBreaksInKeysOrValuesAreRefused)
{
    CConfigFile config;
    config.SetFileNameForSave(PathOf(L"inject.cnfg"));
    config.AddString(L"Kept", L"old");
    // Saved as it is, the first value would put Injected=1 on a line of its own and come back as a
    // separate entry. A single CR or LF is refused too, although the parser splits at the pair.
    const LPCWSTR values[] = {L"a\r\nInjected=1", L"a\rInjected=1", L"a\nInjected=1"};
    for (LPCWSTR pszValue : values)
    {
        config.AddString(L"New", pszValue);
        config.AddString(L"Kept", pszValue);
    }
    config.AddString(L"Bad\r\nInjected", L"1");
    config.AddBool(L"Flag\n", true);
    // Kept is the one entry left; neither the new keys nor the ones with a break in their name got
    // in.
    EXPECT_EQ(1, config.GetEntries().GetSize());
    EXPECT_TRUE(m_host.LogContains(L"Error: Value New for the file"));

    ASSERT_TRUE(config.Save());
    CConfigFile reread;
    ASSERT_TRUE(reread.Load(PathOf(L"inject.cnfg")));
    ASSERT_EQ(1, reread.GetEntries().GetSize());
    CString text;
    EXPECT_TRUE(reread.GetString(L"Kept", text));
    EXPECT_EQ(CString(L"old"), text);
    EXPECT_EQ(-1, reread.FindKey(L"Injected"));
}

TEST_F(ConfigFileTest, BinaryValuesRoundTripThroughBase64)
{
    CByteBuffer buffer(5);
    // The length is explicit because the data starts with a zero byte, and Z ends the escape
    // before it as it is no hex digit.
    memcpy(buffer.GetData(), "\x00\x01\xFE\xFFZ", 5);
    CMemFile memFile;
    memFile.Write("abc", 3);
    CMemFile emptyFile;

    CConfigFile out;
    out.SetFileNameForSave(PathOf(L"binary.cnfg"));
    out.AddBinaryBuffer(L"Buffer", buffer);
    out.AddBinary(L"File", memFile);
    out.AddBinary(L"Empty", emptyFile);
    CString text;
    EXPECT_TRUE(out.GetString(L"Buffer", text));
    // 00 01 FE encodes to AAH+ and the remaining FF 5A to /1o=, with one padding sign.
    EXPECT_EQ(CString(L"AAH+/1o="), text);
    CMemFile probe;
    EXPECT_FALSE(out.GetBinary(L"Empty", probe)); // present, but nothing to decode
    ASSERT_TRUE(out.Save());

    CConfigFile in;
    ASSERT_TRUE(in.Load(PathOf(L"binary.cnfg")));
    CByteBuffer readBuffer;
    ASSERT_TRUE(in.GetBinaryBuffer(L"Buffer", readBuffer));
    ASSERT_EQ(5u, readBuffer.GetSize());
    EXPECT_EQ(0, memcmp(readBuffer.GetData(), "\x00\x01\xFE\xFFZ", 5));
    CMemFile readFile;
    ASSERT_TRUE(in.GetBinary(L"File", readFile));
    ASSERT_EQ(3u, readFile.GetLength());
    EXPECT_EQ(0, memcmp(readFile.GetBuffer(), "abc", 3));
    // The key was present in the writing object, but its line has no value and is dropped on
    // loading.
    EXPECT_EQ(-1, in.FindKey(L"Empty"));

    CConfigFile bad;
    // Characters outside the Base64 alphabet make the decoding fail.
    bad.AddString(L"Bad", L"\x00E9\x00E9\x00E9\x00E9");
    EXPECT_FALSE(bad.GetBinaryBuffer(L"Bad", readBuffer));
}

TEST_F(ConfigFileTest, StringArraysUseTheArchiveLayout)
{
    CStringArray strings;
    strings.Add(L"ab");
    strings.Add(CString(L'x', 300));
    CConfigFile config;
    config.AddStringArray(L"List", strings);

    CMemFile raw;
    ASSERT_TRUE(config.GetBinary(L"List", raw));
    // A 16-bit count of 2, then per string FF FE FF for UTF-16 and a length. Length 2 fits in one
    // byte; 300 is written as FF followed by the 16-bit 0x012C. These 16 bytes and 300 characters
    // of two bytes make up the total.
    const Bytes head = {0x02, 0x00, 0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b', 0, 0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01};
    ASSERT_EQ(head.size() + 600, raw.GetLength());
    EXPECT_EQ(0, memcmp(raw.GetBuffer(), head.data(), head.size()));

    CStringArray readBack;
    // A stale element shows that the array is emptied first. This also holds when the result is
    // false, as the empty and the missing list show below.
    readBack.Add(L"stale");
    EXPECT_TRUE(config.GetStringArray(L"List", readBack));
    ASSERT_EQ(2, readBack.GetSize());
    EXPECT_EQ(CString(L"ab"), readBack[0]);
    EXPECT_EQ(300, readBack[1].GetLength());

    CStringArray none;
    config.AddStringArray(L"None", none);
    readBack.Add(L"stale");
    EXPECT_FALSE(config.GetStringArray(L"None", readBack));
    EXPECT_TRUE(readBack.IsEmpty());
    readBack.Add(L"stale");
    EXPECT_FALSE(config.GetStringArray(L"Missing", readBack));
    EXPECT_TRUE(readBack.IsEmpty());
}

TEST_F(ConfigFileTest, ADamagedStringArrayGivesAnEmptyArray)
{
    // Claims five strings, holds one.
    const BYTE bytes[] = {0x05, 0x00, 0xFF, 0xFE, 0xFF, 0x01, 'a', 0x00};
    CByteBuffer damaged(sizeof(bytes));
    memcpy(damaged.GetData(), bytes, sizeof(bytes));
    CConfigFile config;
    // Stored as raw bytes, since AddStringArray would write a count that matches its strings.
    config.AddBinaryBuffer(L"List", damaged);
    CStringArray strings;
    strings.Add(L"stale");
    EXPECT_FALSE(config.GetStringArray(L"List", strings));
    // The string read before the data ran out is discarded too, so callers never see half a list.
    EXPECT_TRUE(strings.IsEmpty());
    EXPECT_TRUE(m_host.LogContains(L"Error: Unable to serialize (2) prefs string array - List"));
}
} // namespace
