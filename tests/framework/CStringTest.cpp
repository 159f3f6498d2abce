/*
 * Exercises wide and narrow strings through formatting, checked access, slicing, searching,
 * editing, raw buffers, comparison and conversion. A string passes directly where a character
 * pointer is wanted, so EXPECT_STREQ compares contents and not addresses. Several tests edit one
 * string repeatedly, which makes the expected values depend on the order of the calls.
 */
#include "Shared/framework/CException.h"
#include "Shared/framework/CString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

TEST(CStringFormat, WideFormatsTakeMicrosoftSemantics)
{
    CString s;
    // %s takes the width of the format string and %S the opposite one, while %ls and %hs fix the
    // width. The wide format here therefore pairs %S with a narrow literal.
    s.Format(L"%s|%S|%ls|%hs|%c|%C", L"wide", "narrow", L"ls", "hs", L'w', 'n');
    EXPECT_STREQ(L"wide|narrow|ls|hs|w|n", s);

    CStringA a;
    a.Format("%s|%S|%c|%C", "narrow", L"wide", 'n', L'w');
    EXPECT_STREQ("narrow|wide|n|w", a);
}

TEST(CStringFormat, NumbersAndAppend)
{
    CString s;
    // %5.2f pads 3.14 to five characters, so two spaces follow the 7: one from the format and one
    // from the padding.
    s.Format(L"%d %u %5.2f %x %08X %lld %I64d %%", -7, 7u, 3.14159, 255, 0xBEEFu, 123456789012LL, -5LL);
    EXPECT_STREQ(L"-7 7  3.14 ff 0000BEEF 123456789012 -5 %", s);
    s.AppendFormat(L"[%s]", L"x");
    EXPECT_STREQ(L"-7 7  3.14 ff 0000BEEF 123456789012 -5 %[x]", s);
}

TEST(CStringFormat, LongOutputIsNotCut)
{
    CString big(L'x', 20000);
    CString s;
    s.Format(L"<%s>", big.GetString());
    EXPECT_EQ(20002, s.GetLength());
    EXPECT_EQ(L'>', s[20001]);
}

TEST(CStringAccess, IndexAtLengthGivesZeroAndBeyondThrows)
{
    CString s(L"abc");
    EXPECT_EQ(L'c', s.GetAt(2));
    // The length itself is a readable index that gives the terminator, but writing there throws.
    EXPECT_EQ(0, s.GetAt(3));
    EXPECT_EQ(0, s[3]);
    EXPECT_THROW(s.GetAt(4), CInvalidArgException);
    EXPECT_THROW(s.GetAt(-1), CInvalidArgException);
    EXPECT_THROW(s[-1], CInvalidArgException);
    EXPECT_THROW(s.SetAt(3, L'x'), CInvalidArgException);
    CString empty;
    EXPECT_EQ(0, empty[0]);
    EXPECT_THROW(empty[1], CInvalidArgException);
}

TEST(CStringSlices, MidLeftRightClampTheirArguments)
{
    CString s(L"abcdef");
    // A negative start becomes 0 without shortening the count, so Mid(-3, 2) gives "ab"; counts
    // past the end are cut and negative counts give an empty string.
    struct Case
    {
        CString got;
        const wchar_t* want;
    } cases[] = {
        {s.Mid(2), L"cdef"},     {s.Mid(2, 2), L"cd"},   {s.Mid(-3, 2), L"ab"}, {s.Mid(4, 100), L"ef"},
        {s.Mid(6), L""},         {s.Mid(9, 2), L""},     {s.Mid(1, -1), L""},   {s.Left(3), L"abc"},
        {s.Left(-1), L""},       {s.Left(99), L"abcdef"}, {s.Right(2), L"ef"},  {s.Right(99), L"abcdef"},
        {s.Right(-2), L""},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.want, c.got);
    }
}

TEST(CStringSearch, FindReverseFindFindOneOf)
{
    CString s(L"one two one");
    EXPECT_EQ(0, s.Find(L"one"));
    EXPECT_EQ(8, s.Find(L"one", 1));
    EXPECT_EQ(-1, s.Find(L"one", 9));
    EXPECT_EQ(-1, s.Find(L"x"));
    // An empty pattern matches at the start position as long as that is at most the length, 11
    // here.
    EXPECT_EQ(11, s.Find(L"", 11));
    EXPECT_EQ(-1, s.Find(L"", 12));
    EXPECT_EQ(3, s.Find(L' '));
    EXPECT_EQ(7, s.Find(L' ', 4));
    EXPECT_EQ(7, s.ReverseFind(L' '));
    // The lowest index of a listed character wins: 'e' at 2 comes before 'w' at 5.
    EXPECT_EQ(2, s.FindOneOf(L"ew"));
    EXPECT_EQ(-1, s.FindOneOf(L"z"));
}

TEST(CStringEdit, ReplaceRemoveInsertDelete)
{
    CString s(L"a-b-c");
    EXPECT_EQ(2, s.Replace(L"-", L"--"));
    EXPECT_STREQ(L"a--b--c", s);
    EXPECT_EQ(0, s.Replace(L"", L"x"));
    EXPECT_EQ(2, s.Replace(L"--", L""));
    EXPECT_STREQ(L"abc", s);
    EXPECT_EQ(1, s.Replace(L'b', L'B'));
    // Insert returns the new length, and an index past the end appends: 4 + 2 = 6 for the later
    // call.
    EXPECT_EQ(4, s.Insert(1, L'_'));
    EXPECT_STREQ(L"a_Bc", s);
    EXPECT_EQ(6, s.Insert(99, L"!!"));
    EXPECT_EQ(2, s.Remove(L'!'));
    EXPECT_EQ(2, s.Delete(1, 2));
    EXPECT_STREQ(L"ac", s);
    EXPECT_EQ(1, s.Delete(1, 99));
    EXPECT_STREQ(L"a", s);
}

TEST(CStringEdit, SelfAppendAndSelfAssign)
{
    CString s(L"abc");
    // The source is the string's own buffer, so its characters must survive the growth of that
    // buffer until they are copied.
    s += s;
    EXPECT_STREQ(L"abcabc", s);
    s.Append(s.GetString() + 3, 2);
    EXPECT_STREQ(L"abcabcab", s);
    // The source overlaps the destination: from index 2 of "abcabcab" the tail "cabcab" moves to
    // the front.
    s = s.GetString() + 2;
    EXPECT_STREQ(L"cabcab", s);
    CString& ref = s;
    s = ref;
    EXPECT_STREQ(L"cabcab", s);
}

TEST(CStringEdit, TrimAndCase)
{
    CString s(L" \t x y \r\n");
    s.Trim();
    EXPECT_STREQ(L"x y", s);
    CString t(L"--x--");
    t.TrimLeft(L'-');
    EXPECT_STREQ(L"x--", t);
    t.TrimRight(L"-");
    EXPECT_STREQ(L"x", t);
    // Case mapping goes character by character, so ß, which has no single-character partner in
    // that mapping, stays as it is.
    CString u(L"Straße Ünï");
    u.MakeUpper();
    EXPECT_STREQ(L"STRAßE ÜNÏ", u);
    u.MakeLower();
    EXPECT_STREQ(L"straße ünï", u);
    EXPECT_STREQ(L"cba", CString(L"abc").MakeReverse());
}

TEST(CStringEdit, TokenizeSkipsEmptyTokens)
{
    CString s(L";a;;bc;");
    std::vector<CString> got;
    int pos = 0;
    // pos carries the resume point between calls and turns -1 when no token is left; that ends the
    // loop, not an empty result.
    for (CString tok = s.Tokenize(L";", pos); pos != -1; tok = s.Tokenize(L";", pos))
    {
        got.push_back(tok);
    }
    ASSERT_EQ(2u, got.size());
    EXPECT_STREQ(L"a", got[0]);
    EXPECT_STREQ(L"bc", got[1]);
}

TEST(CStringBuffer, GetBufferReleaseBuffer)
{
    CString s;
    wchar_t* p = s.GetBuffer(10);
    wcscpy(p, L"hello");
    // Writing through the pointer leaves the stored length stale; ReleaseBuffer measures up to the
    // terminator and sets it to 5.
    s.ReleaseBuffer();
    EXPECT_EQ(5, s.GetLength());
    p = s.GetBuffer(0);
    p[2] = 0;
    s.ReleaseBuffer();
    EXPECT_STREQ(L"he", s);
    // The length becomes 4 at once, so the write at index 3 counts without a ReleaseBuffer.
    s.GetBufferSetLength(4)[3] = L'z';
    EXPECT_EQ(4, s.GetLength());
    EXPECT_EQ(L'z', s[3]);
}

TEST(CStringCompare, OrdinalAndCaseless)
{
    EXPECT_LT(CString(L"a").Compare(L"b"), 0);
    EXPECT_GT(CString(L"\xFFFF").Compare(L"a"), 0);
    EXPECT_EQ(0, CString(L"HeLLo").CompareNoCase(L"hello"));
    EXPECT_TRUE(CString(L"x") == L"x");
    EXPECT_TRUE(CString(L"x") != CString(L"y"));
    EXPECT_TRUE(CString(L"a") < CString(L"b"));
    CString joined = CString(L"a") + L"b" + L'c' + CString(L"d");
    EXPECT_STREQ(L"abcd", joined);
    EXPECT_STREQ(L".x", L'.' + CString(L"x"));
}

TEST(CStringConvert, NarrowAndWideRoundTrip)
{
    CStringA a("plain ascii");
    CString w(a);
    EXPECT_STREQ(L"plain ascii", w);
    CStringA back(w);
    EXPECT_STREQ("plain ascii", back);
    CString fromNarrow("abc");
    EXPECT_STREQ(L"abc", fromNarrow);
}

TEST(CStringLayout, IsOnePointerAndSurvivesBytewiseMoves)
{
    // With one pointer as the whole object, exchanging bytes exchanges ownership, and each buffer
    // still has exactly one owner when the vector is destroyed.
    static_assert(sizeof(CString) == sizeof(void*));
    std::vector<CString> v;
    for (int i = 0; i < 50; ++i)
    {
        CString s;
        s.Format(L"item %02d", 49 - i);
        v.push_back(s);
    }
    // Swap by raw bytes, as a sort over a plain array would.
    for (size_t i = 0; i + 1 < v.size(); i += 2)
    {
        alignas(CString) unsigned char tmp[sizeof(CString)];
        std::memcpy(tmp, &v[i], sizeof(CString));
        std::memcpy(static_cast<void*>(&v[i]), &v[i + 1], sizeof(CString));
        std::memcpy(static_cast<void*>(&v[i + 1]), tmp, sizeof(CString));
    }
    EXPECT_STREQ(L"item 48", v[0]);
    EXPECT_STREQ(L"item 49", v[1]);
}
