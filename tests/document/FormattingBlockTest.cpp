/*
 * Checks the formatting block's archive form byte by byte, then its attributes in memory and the
 * format painter buffer. The archive tests write expected or incoming bytes by hand with Put32 and
 * PutFont and pass blocks through Store and Load; their fixture owns a TestLogHost, so error
 * messages can be read back from its log. MakeFont and FullBlock supply sample values for the
 * other tests. A stored block is a 4-byte start followed by font, text colour and back colour,
 * each behind a one-byte presence flag.
 */
#include "Shared/document/FormatPainterBuffer.h"
#include "Shared/document/RichTextFormattingBlock.h"

#include "Shared/framework/CMemFile.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <vector>

namespace
{
using Bytes = std::vector<BYTE>;

// Low byte first, so 0x01020304 is written as 04 03 02 01.
void Put32(Bytes& bytes, DWORD nValue)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes.push_back(static_cast<BYTE>(nValue >> (8 * i)));
    }
}

// The 92-byte font record written field by field, independent of the struct.
void PutFont(Bytes& bytes, LONG nHeight, LONG nWeight, BYTE nItalic, BYTE nCharSet, BYTE nQuality, BYTE nPitchAndFamily,
             LPCWSTR pszFace)
{
    // A negative height goes in as two's complement: -16 becomes F0 FF FF FF.
    Put32(bytes, static_cast<DWORD>(nHeight));
    Put32(bytes, 0); // width
    Put32(bytes, 0); // escapement
    Put32(bytes, 0); // orientation
    Put32(bytes, static_cast<DWORD>(nWeight));
    // The byte fields in struct order: italic, underline, strikeout, character set, output
    // precision, clip precision, quality, pitch and family.
    const BYTE flags[] = {nItalic, 0, 0, nCharSet, 0, 0, nQuality, nPitchAndFamily};
    bytes.insert(bytes.end(), flags, flags + sizeof(flags));
    const size_t nLength = std::wcslen(pszFace);
    // The name fills LF_FACESIZE (32) two-byte units, padded with zeros. Together with the fields
    // above that is 20 + 8 + 64 = 92 bytes.
    for (size_t i = 0; i < LF_FACESIZE; ++i)
    {
        const wchar_t ch = i < nLength ? pszFace[i] : L'\0';
        bytes.push_back(static_cast<BYTE>(ch & 0xFF));
        bytes.push_back(static_cast<BYTE>(ch >> 8));
    }
}

LOGFONTW MakeFont(LPCWSTR pszFace = L"Arial", LONG nHeight = -16)
{
    LOGFONTW font = {};
    font.lfHeight = nHeight;
    font.lfWeight = FW_BOLD;
    font.lfItalic = 1;
    font.lfCharSet = 1;
    // Differs from DEFAULT_QUALITY, which lets the tests see that a block replaces the quality it
    // is given.
    font.lfQuality = CLEARTYPE_QUALITY;
    font.lfPitchAndFamily = 0x22;
    std::wcscpy(font.lfFaceName, pszFace);
    return font;
}

Bytes Store(CRichTextFormattingBlock& block, int* pResult = nullptr)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        const int nResult = block.Serialize(ar, 100);
        if (pResult != nullptr)
        {
            *pResult = nResult;
        }
        // Closing flushes the buffered bytes; the length read below could otherwise miss them.
        ar.Close();
    }
    Bytes bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
    {
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    return bytes;
}

// Loads the bytes; pRemaining receives the bytes the block left unread.
int Load(Bytes bytes, CRichTextFormattingBlock& block, WORD nVersion = 100, ULONGLONG* pRemaining = nullptr)
{
    // The file works on the by-value parameter, which lives until the function returns.
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    const int nResult = block.Serialize(ar, nVersion);
    // Asked after Serialize and while the archive still exists, so it counts what the block did
    // not consume.
    if (pRemaining != nullptr)
    {
        *pRemaining = ar.GetBytesRemaining();
    }
    return nResult;
}

class FormattingBlockArchiveTest : public ::testing::Test
{
protected:
    // Without the temporary folder there is no log to read, and the checks on messages would fail
    // for an unrelated reason.
    void SetUp() override { ASSERT_TRUE(m_host.Folder().IsValid()); }

    // Made anew for each test, so a message found in the log comes from that test.
    TestLogHost m_host;
};

// A new block's start of -1 gives four FF bytes, and three zero flags for font, text colour and
// back colour follow.
TEST_F(FormattingBlockArchiveTest, BlockWithOnlyAStartStoresAsSevenBytes)
{
    CRichTextFormattingBlock block;
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}), Store(block));
    block.SetStart(0x01020304);
    const COLORREF crHighlight = RGB(1, 2, 3);
    const CString strTag(L"b|color:red");
    const CString strLink(L"https://example.org/");
    block.SetHighlightColor(&crHighlight);
    block.SetImportTag(&strTag);
    block.SetLink(nullptr, &strLink);
    // Highlight, import tag and link are not part of the archive.
    EXPECT_EQ((Bytes{0x04, 0x03, 0x02, 0x01, 0, 0, 0}), Store(block));
}

// 4 bytes of start, 1 + 92 for the font and 1 + 4 for each of the two colours add up to 107.
TEST_F(FormattingBlockArchiveTest, BlockWithFontAndColoursStoresAs107Bytes)
{
    CRichTextFormattingBlock block;
    block.SetStart(5);
    const LOGFONTW font = MakeFont();
    const COLORREF crText = 0x00112233;
    // DefaultColor still counts as a colour that was set: its flag is 1 and its value is written.
    const COLORREF crBack = DefaultColor;
    block.SetFont(&font);
    block.SetTextColor(&crText);
    block.SetBackColor(&crBack);

    Bytes expected;
    Put32(expected, 5);
    expected.push_back(1);
    // MakeFont asks for CLEARTYPE_QUALITY, but the block stores the document's quality.
    PutFont(expected, -16, FW_BOLD, 1, 1, DEFAULT_QUALITY, 0x22, L"Arial");
    expected.push_back(1);
    Put32(expected, crText);
    expected.push_back(1);
    Put32(expected, crBack);
    ASSERT_EQ(107u, expected.size());
    int nResult = -1;
    EXPECT_EQ(expected, Store(block, &nResult));
    EXPECT_EQ(0, nResult);
}

TEST_F(FormattingBlockArchiveTest, FlagsAndQualityOnLoading)
{
    Bytes bytes;
    Put32(bytes, 7);
    bytes.push_back(2); // any non-zero flag means present
    // Quality 5 in the data must come out as DEFAULT_QUALITY, since loading does not keep the
    // stored one.
    PutFont(bytes, -20, FW_NORMAL, 0, 0, 5, 0, L"Georgia");
    bytes.push_back(0); // no text colour
    bytes.push_back(0xFF);
    Put32(bytes, RGB(9, 8, 7));

    CRichTextFormattingBlock block;
    // Old values on the target block: a text colour, which the data marks as absent, and a
    // highlight and link, which the data cannot mention. They must be gone after loading.
    const COLORREF crOld = RGB(1, 1, 1);
    const CString strLink(L"old");
    block.SetTextColor(&crOld);
    block.SetHighlightColor(&crOld);
    block.SetLink(nullptr, &strLink);
    // Starts at 1, so the 0 expected below must have been set by Load.
    ULONGLONG nRemaining = 1;
    ASSERT_EQ(0, Load(bytes, block, 100, &nRemaining));
    EXPECT_EQ(0u, nRemaining);
    EXPECT_EQ(7, block.GetStart());
    ASSERT_NE(nullptr, block.GetFont());
    EXPECT_EQ(DEFAULT_QUALITY, block.GetFont()->lfQuality);
    EXPECT_EQ(-20, block.GetFont()->lfHeight);
    EXPECT_STREQ(L"Georgia", block.GetFont()->lfFaceName);
    EXPECT_EQ(nullptr, block.GetTextColor());
    ASSERT_NE(nullptr, block.GetBackColor(false));
    EXPECT_EQ(RGB(9, 8, 7), *block.GetBackColor(false));
    // A loaded block starts fresh: nothing that is never stored survives.
    EXPECT_EQ(nullptr, block.GetHighlightColor());
    EXPECT_EQ(nullptr, block.GetLink());
    EXPECT_EQ(nullptr, block.GetLinkFlag());
}

// The version is checked before the first read, so all seven bytes are still there and the start
// stays at -1. Version 100, loaded at the end, is still accepted.
TEST_F(FormattingBlockArchiveTest, VersionAbove100IsRefusedWithoutReading)
{
    CRichTextFormattingBlock block;
    ULONGLONG nRemaining = 0;
    EXPECT_EQ(1, Load(Bytes{1, 0, 0, 0, 0, 0, 0}, block, 101, &nRemaining));
    EXPECT_EQ(7u, nRemaining);
    EXPECT_EQ(-1, block.GetStart());
    EXPECT_TRUE(m_host.LogContains(
        L"Error: Cannot load Rich Text Formatting Block object, version number is unsupported - 101"));
    EXPECT_EQ(0, Load(Bytes{1, 0, 0, 0, 0, 0, 0}, block, 100));
    EXPECT_EQ(1, block.GetStart());
}

// Both kinds of short data give result 2, but the log tells them apart: a font cut short is
// reported as too small a size, a missing colour value as a general exception.
TEST_F(FormattingBlockArchiveTest, ShortDataGivesTwo)
{
    Bytes shortFont;
    Put32(shortFont, 0);
    shortFont.push_back(1);
    // One byte less than the 92 the font needs.
    shortFont.resize(shortFont.size() + 91, 0);
    CRichTextFormattingBlock block;
    EXPECT_EQ(2, Load(shortFont, block));
    EXPECT_TRUE(m_host.LogContains(L"Error: Cannot load Rich Text Formatting Block object, object size is too small in "
                                   L"storage file/location"));

    // The back colour's value is missing: the archive throws at the end.
    CRichTextFormattingBlock truncated;
    // Start 3, no font, no text colour, a set back colour flag, then just one of the colour's four
    // bytes.
    EXPECT_EQ(2, Load(Bytes{3, 0, 0, 0, 0, 0, 1, 0x10}, truncated));
    EXPECT_TRUE(m_host.LogContains(L"Error: General exception caught on loading Rich Text Formatting Block object"));
    EXPECT_EQ(3, truncated.GetStart()); // what was read stays
}

TEST_F(FormattingBlockArchiveTest, FailedWriteIsReportedAsTwo)
{
    // A fixed 16-byte file: the font overflows the archive buffer into it.
    BYTE storage[16] = {};
    CMemFile file(storage, sizeof(storage));
    CArchive ar(&file, CArchive::store, 128);
    const BYTE filler[100] = {};
    // Takes 100 of the 128 buffer bytes. The block's start and font flag use 5 more, so the
    // 92-byte font finds 23 left and forces a write to the file, which holds 16.
    ar.Write(filler, sizeof(filler));
    CRichTextFormattingBlock block = []
    {
        CRichTextFormattingBlock b;
        const LOGFONTW font = MakeFont();
        b.SetFont(&font);
        return b;
    }();
    EXPECT_EQ(2, block.Serialize(ar, 100));
    // Abort rather than Close: the buffered bytes do not fit the file, so another attempt to flush
    // them would fail again.
    ar.Abort();
    EXPECT_TRUE(m_host.LogContains(L"Error: General exception caught on saving Rich Text Formatting Block object"));
}

// Round trips over single attributes and a combination of them. Each target starts with a stale
// text colour, which must not survive when the original has none.
TEST_F(FormattingBlockArchiveTest, LoadOfStoreGivesAnEqualBlock)
{
    const LOGFONTW font = MakeFont(L"Segoe UI", -11);
    const COLORREF crText = RGB(200, 0, 0);
    const COLORREF crBack = RGB(0, 0, 0);
    std::vector<std::function<void(CRichTextFormattingBlock&)>> makers = {
        [](CRichTextFormattingBlock&) {},
        [](CRichTextFormattingBlock& b) { b.SetStart(0); },
        [&](CRichTextFormattingBlock& b)
        {
            b.SetStart(12);
            b.SetFont(&font);
        },
        [&](CRichTextFormattingBlock& b)
        {
            b.SetStart(3);
            b.SetTextColor(&crText);
        },
        [&](CRichTextFormattingBlock& b)
        {
            // The start is a signed 32-bit value: -7 here and 0x7FFFFFFF below must both come back
            // unchanged.
            b.SetStart(-7);
            b.SetBackColor(&crBack);
        },
        [&](CRichTextFormattingBlock& b)
        {
            b.SetStart(0x7FFFFFFF);
            b.SetFont(&font);
            b.SetTextColor(&crText);
            b.SetBackColor(&crBack);
        },
    };
    for (size_t i = 0; i < makers.size(); ++i)
    {
        CRichTextFormattingBlock original;
        makers[i](original);
        CRichTextFormattingBlock loaded;
        const COLORREF crStale = RGB(5, 5, 5);
        loaded.SetTextColor(&crStale);
        ASSERT_EQ(0, Load(Store(original), loaded)) << i;
        EXPECT_TRUE(loaded.IsEqual(original)) << i;
    }
}

TEST(FormattingBlockTest, NewBlockIsEmpty)
{
    CRichTextFormattingBlock block;
    EXPECT_EQ(-1, block.GetStart());
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(nullptr, block.GetFont());
    EXPECT_EQ(nullptr, block.GetTextColor());
    EXPECT_EQ(nullptr, block.GetBackColor(true));
    EXPECT_EQ(nullptr, block.GetImportTag());
    EXPECT_EQ(nullptr, block.GetLinkFlag());
    // The size without attributes; the font and link tests count up from it.
    EXPECT_EQ(76, block.GetMemorySize());
}

TEST(FormattingBlockTest, SetFontTakesTheDocumentQualityAndNullRemoves)
{
    CRichTextFormattingBlock block;
    const LOGFONTW font = MakeFont();
    block.SetFont(&font);
    ASSERT_NE(nullptr, block.GetFont());
    EXPECT_EQ(DEFAULT_QUALITY, block.GetFont()->lfQuality);
    EXPECT_EQ(DEFAULT_QUALITY, GetDocumentFontQuality());
    // 76 for the block plus 92 for the font.
    EXPECT_EQ(168, block.GetMemorySize());
    block.SetFont(nullptr);
    EXPECT_EQ(nullptr, block.GetFont());
}

TEST(FormattingBlockTest, BackColourFallsBackToTheHighlightOnlyWhenAsked)
{
    CRichTextFormattingBlock block;
    const COLORREF crHighlight = RGB(255, 255, 0);
    const COLORREF crBack = RGB(0, 0, 255);
    block.SetHighlightColor(&crHighlight);
    EXPECT_EQ(nullptr, block.GetBackColor(false));
    ASSERT_NE(nullptr, block.GetBackColor(true));
    EXPECT_EQ(crHighlight, *block.GetBackColor(true));
    // With both colours set, the real back colour wins over the highlight.
    block.SetBackColor(&crBack);
    EXPECT_EQ(crBack, *block.GetBackColor(true));
    block.RemoveBackColor();
    block.RemoveHighlightColor();
    EXPECT_EQ(nullptr, block.GetBackColor(true));
}

// GetLinkFlag gives 1 while a target is set and 0 for an explicit "no link"; a null pointer means
// that the block says nothing about links. The order of the calls matters, as each step starts
// from the state the last one left.
TEST(FormattingBlockTest, LinkFlagAndLinkSetting)
{
    const CString strEmpty;
    const CString strTarget(L"https://example.org/");
    const BYTE nAuto = 1;
    const BYTE nAutoOff = 0;

    CRichTextFormattingBlock block;
    block.SetLink(nullptr, &strEmpty);
    ASSERT_NE(nullptr, block.GetLinkFlag());
    EXPECT_EQ(0, *block.GetLinkFlag());
    EXPECT_FALSE(block.IsEmpty()); // an explicit "no link" is an attribute

    block.SetLink(nullptr, &strTarget);
    EXPECT_EQ(1, *block.GetLinkFlag());
    // Two bytes per character of the target: 76 + 2 * 20 = 116.
    EXPECT_EQ(76 + 2 * strTarget.GetLength(), block.GetMemorySize());

    // A flag without a target removes the target set before.
    block.SetLink(&nAutoOff, nullptr);
    EXPECT_EQ(nullptr, block.GetLink());
    EXPECT_EQ(0, *block.GetLinkFlag());

    block.SetLink(&nAuto, &strTarget); // the target wins and drops the flag
    ASSERT_NE(nullptr, block.GetLink());
    EXPECT_EQ(strTarget, *block.GetLink());
    EXPECT_EQ(1, *block.GetLinkFlag());

    block.SetLink(&nAuto, nullptr);
    EXPECT_EQ(nullptr, block.GetLink());
    // With true, ClearLink takes away just a link flag: the second call finds nothing left, and
    // the target set after it stays until the call with false.
    EXPECT_TRUE(block.ClearLink(true));
    EXPECT_FALSE(block.ClearLink(true));
    block.SetLink(nullptr, &strTarget);
    EXPECT_FALSE(block.ClearLink(true));
    EXPECT_TRUE(block.ClearLink(false));
    EXPECT_TRUE(block.IsEmpty());
    block.SetLink(nullptr, &strTarget);
    // Two null arguments clear the link altogether.
    block.SetLink(nullptr, nullptr);
    EXPECT_EQ(nullptr, block.GetLinkFlag());
}

// IsEmpty does not count the import tag, though IsEqual compares it. Code that takes an empty
// block for one without any data would overlook the tag.
TEST(FormattingBlockTest, ImportTagAloneLeavesTheBlockEmpty)
{
    CRichTextFormattingBlock block;
    const CString strTag(L"span|font-weight:bold");
    block.SetImportTag(&strTag);
    EXPECT_TRUE(block.IsEmpty());
    ASSERT_NE(nullptr, block.GetImportTag());
    EXPECT_EQ(strTag, *block.GetImportTag());
    block.RemoveImportTag();
    EXPECT_EQ(nullptr, block.GetImportTag());
}

// A block with start, font, three colours, import tag and link target. The setters get addresses
// of locals that end with this function, so the returned block relies on holding its own copies.
CRichTextFormattingBlock FullBlock()
{
    CRichTextFormattingBlock block;
    const LOGFONTW font = MakeFont();
    const COLORREF crText = RGB(1, 2, 3);
    const COLORREF crBack = RGB(4, 5, 6);
    const COLORREF crHighlight = RGB(7, 8, 9);
    const CString strTag(L"b|");
    const CString strLink(L"link://\"Root\\Note\"");
    const BYTE nAuto = 1;
    block.SetStart(4);
    block.SetFont(&font);
    block.SetTextColor(&crText);
    block.SetBackColor(&crBack);
    block.SetHighlightColor(&crHighlight);
    block.SetImportTag(&strTag);
    block.SetLink(nullptr, &strLink);
    // The flag alone drops the target; the next call puts the target back and drops the flag, so
    // the block ends with a plain target.
    block.SetLink(&nAuto, nullptr);
    block.SetLink(nullptr, &strLink);
    return block;
}

TEST(FormattingBlockTest, EveryAttributeTakesPartInEquality)
{
    struct Case
    {
        const char* pszName;
        std::function<void(CRichTextFormattingBlock&)> change;
        bool bEqual;
    };
    const COLORREF crOther = RGB(99, 99, 99);
    // This tag and the link below differ from FullBlock's values only in letter case, so the
    // comparison must be case-sensitive.
    const CString strUpperTag(L"B|");
    const CString strOtherLink(L"link://\"Root\\note\"");
    const BYTE nAuto = 1;
    // The unchanged block is the control: without it, an IsEqual that answers false to everything
    // would pass.
    const Case cases[] = {
        {"nothing", [](CRichTextFormattingBlock&) {}, true},
        {"start", [](CRichTextFormattingBlock& b) { b.SetStart(5); }, false},
        {"font removed", [](CRichTextFormattingBlock& b) { b.RemoveFont(); }, false},
        {"font face",
         [](CRichTextFormattingBlock& b)
         {
             const LOGFONTW font = MakeFont(L"Arial Black");
             b.SetFont(&font);
         },
         false},
        {"text colour", [&](CRichTextFormattingBlock& b) { b.SetTextColor(&crOther); }, false},
        {"text colour removed", [](CRichTextFormattingBlock& b) { b.RemoveTextColor(); }, false},
        {"back colour", [&](CRichTextFormattingBlock& b) { b.SetBackColor(&crOther); }, false},
        {"highlight colour", [&](CRichTextFormattingBlock& b) { b.SetHighlightColor(&crOther); }, false},
        {"highlight removed", [](CRichTextFormattingBlock& b) { b.RemoveHighlightColor(); }, false},
        {"import tag case", [&](CRichTextFormattingBlock& b) { b.SetImportTag(&strUpperTag); }, false},
        {"import tag removed", [](CRichTextFormattingBlock& b) { b.RemoveImportTag(); }, false},
        {"link case", [&](CRichTextFormattingBlock& b) { b.SetLink(nullptr, &strOtherLink); }, false},
        {"automatic link", [&](CRichTextFormattingBlock& b) { b.SetLink(&nAuto, nullptr); }, false},
    };
    const CRichTextFormattingBlock reference = FullBlock();
    for (const Case& c : cases)
    {
        // A fresh block for each case, so that changes do not add up.
        CRichTextFormattingBlock block = FullBlock();
        c.change(block);
        EXPECT_EQ(c.bEqual, block.IsEqual(reference)) << c.pszName;
        // Asked in both directions, since an attribute may be present on just one side.
        EXPECT_EQ(c.bEqual, reference.IsEqual(block)) << c.pszName;
    }
}

TEST(FormattingBlockTest, FontsDifferingOnlyInQualityAreEqual)
{
    // SetFont always replaces the quality; a font loaded or set elsewhere may differ.
    CRichTextFormattingBlock a = FullBlock();
    CRichTextFormattingBlock b = FullBlock();
    LOGFONTW font = *b.GetFont();
    font.lfQuality = ANTIALIASED_QUALITY;
    b.SetFont(&font);
    EXPECT_TRUE(a.IsEqual(b));
}

TEST(FormattingBlockTest, AssignmentCopiesEveryAttribute)
{
    const CRichTextFormattingBlock full = FullBlock();
    CRichTextFormattingBlock copy;
    copy = full;
    EXPECT_TRUE(copy.IsEqual(full));
    ASSERT_NE(nullptr, copy.GetImportTag());
    EXPECT_EQ(CString(L"b|"), *copy.GetImportTag());
    // Absent stays absent.
    copy = CRichTextFormattingBlock();
    EXPECT_TRUE(copy.IsEmpty());
    // The start is copied as well: from 4 back to -1.
    EXPECT_EQ(-1, copy.GetStart());
    CRichTextFormattingBlock self = FullBlock();
    // Going through a reference keeps compilers from warning about self-assignment. The assignment
    // must not clear its target before copying, as both are the same object here.
    CRichTextFormattingBlock& alias = self;
    self = alias;
    EXPECT_TRUE(self.IsEqual(full));
}

TEST(FormattingBlockTest, DefaultsWithoutPreferences)
{
    EXPECT_EQ(DefaultColor, GetDefaultTextColor());
    EXPECT_EQ(DefaultColor, GetDefaultBackColor());
    const LOGFONTW* pFont = GetDefaultFont();
    ASSERT_NE(nullptr, pFont);
    // The face may depend on the machine, so the test asks just for a name that is not empty.
    EXPECT_NE(L'\0', pFont->lfFaceName[0]);
}

// Constructing a buffer publishes its address through GetInstance, and destroying it sets that
// back to null. The inner scope ends the buffer's life before the last check.
TEST(FormatPainterBufferTest, PublishedForItsLifetimeAndClearedOfAttributes)
{
    EXPECT_EQ(nullptr, CFormatPainterBuffer::GetInstance());
    ClearFormatPainterBuffer(); // nothing to clear: no effect, no crash
    {
        CFormatPainterBuffer buffer;
        EXPECT_EQ(&buffer, CFormatPainterBuffer::GetInstance());
        buffer = FullBlock();
        EXPECT_FALSE(buffer.IsEmpty());
        // Takes no argument: it acts on the buffer that is published at the moment.
        ClearFormatPainterBuffer();
        EXPECT_TRUE(buffer.IsEmpty());
        // Checked on its own, since IsEmpty ignores the import tag.
        EXPECT_EQ(nullptr, buffer.GetImportTag());
        // Clearing removes the attributes but keeps the start that came with FullBlock.
        EXPECT_EQ(4, buffer.GetStart());
    }
    EXPECT_EQ(nullptr, CFormatPainterBuffer::GetInstance());
}
} // namespace
