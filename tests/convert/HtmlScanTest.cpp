/*
 * Checks the HTML scanning helpers against tables of literal input and expected results. The
 * entity tests cover the lookup of names, the decoding of one reference at a given position, and
 * the narrower decoding applied to attribute values. The scan tests find tags, tag ends and
 * attributes by index; a tag is described by the index of its "<" and that of its ">", the pair
 * that ParseHtmlTagName and GetHtmlAttribute take. Expected positions are counted from zero by
 * hand, so a changed input string means counting them again.
 */
#include "Shared/convert/HtmlEntities.h"
#include "Shared/convert/HtmlScan.h"

#include <gtest/gtest.h>

namespace
{
// Runs the decoder on the reference at index 0 and returns the text it put out. pnNext, when
// given, receives the index at which scanning goes on.
CString Decode(const wchar_t* pszHtml, int* pnNext = nullptr)
{
    CString strOut;
    const int nNext = DecodeHtmlCharRef(CString(pszHtml), 0, strOut);
    if (pnNext != nullptr)
    {
        *pnNext = nNext;
    }
    return strOut;
}
} // namespace

TEST(HtmlEntities, TableHoldsTheHtml401SetPlusApos)
{
    // 252 names from HTML 4.01 and "apos", which that standard lacks.
    EXPECT_EQ(253, g_htmlEntityCount);
    // wcscmp orders by character code, so "Alpha" sorts before "alpha". The strict comparison also
    // rules out duplicate names.
    for (int i = 1; i < g_htmlEntityCount; ++i)
    {
        ASSERT_LT(wcscmp(g_htmlEntities[i - 1].name, g_htmlEntities[i].name), 0) << "table not sorted at " << i;
    }
    struct Case
    {
        const wchar_t* name;
        wchar_t ch;
    };
    const Case cases[] = {{L"lang", 0x2329}, {L"rang", 0x232A}, {L"apos", L'\''}, {L"nbsp", 0x00A0},
                          {L"Alpha", 0x0391}, {L"alpha", 0x03B1}, {L"euro", 0x20AC}, {L"thetasym", 0x03D1},
                          {L"yuml", 0x00FF},  {L"Yuml", 0x0178},  {L"amp", L'&'},   {L"zwnj", 0x200C}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.ch, LookupHtmlEntity(c.name, static_cast<int>(wcslen(c.name)))) << c.name;
    }
    // 0 is the answer for an unknown name. A wrong case, a known name with a letter added and the
    // mere beginning of one do not match.
    EXPECT_EQ(0, LookupHtmlEntity(L"Copy", 4));
    EXPECT_EQ(0, LookupHtmlEntity(L"copyx", 5));
    EXPECT_EQ(0, LookupHtmlEntity(L"cop", 3));
}

TEST(HtmlEntities, CharacterReferences)
{
    struct Case
    {
        const wchar_t* html;
        const wchar_t* text;
        int next;
    };
    // A decoded reference ends behind its ";", so "&copy;" gives 6, and a dropped control
    // character still uses up its whole reference. Input that is not recognised yields the "&"
    // alone and 1, so the rest is read as ordinary text. 128512 is 0x1F600: less 0x10000 that
    // leaves 0xF600, whose upper ten bits lead to 0xD83D and whose lower ten lead to 0xDE00. 65601
    // is 0x10041, which would turn into "A" if it were cut to 16 bits.
    const Case cases[] = {
        {L"&copy; x", L"\x00A9", 6},
        {L"&Copy; x", L"&", 1},          // names keep their case
        {L"&#169;", L"\x00A9", 6},
        {L"&#x41;", L"A", 6},            // hexadecimal form
        {L"&#X263a;", L"\x263A", 8},
        {L"&#128512;", L"\xD83D\xDE00", 9}, // beyond 16 bits: a surrogate pair
        {L"&#x10FFFF;", L"\xDBFF\xDFFF", 10},
        {L"&#x110000;", L"\xFFFD", 10},  // beyond Unicode
        {L"&#xD800;", L"\xFFFD", 8},     // a lone surrogate
        {L"&#65601;", L"\xD800\xDC41", 8}, // not truncated to 16 bits
        {L"&#0;", L"", 4},               // NUL is dropped
        {L"&#7;", L"", 4},               // as are other controls
        {L"&#127;", L"", 6},
        {L"&#9;", L"\t", 4},
        {L"&#150;", L"\x2013", 6},       // Windows-1252 positions
        {L"&#129;", L"", 6},
        {L"& b", L"&", 1},               // no ";" at all
        {L"&nosuch;", L"&", 1},
        {L"&;", L"&", 1},
    };
    for (const Case& c : cases)
    {
        int nNext = 0;
        EXPECT_EQ(CString(c.text), Decode(c.html, &nNext)) << c.html;
        EXPECT_EQ(c.next, nNext) << c.html;
    }
}

TEST(HtmlEntities, SemicolonSearchIsBounded)
{
    // A ";" far behind the "&" does not make a reference, so a page of
    // ampersands costs linear time.
    CString strHtml = L"&#65" + CString(L'0', kMaxCharRefLength + 5) + L";";
    int nNext = 0;
    EXPECT_EQ(CString(L"&"), Decode(strHtml, &nNext));
    EXPECT_EQ(1, nNext);
    CString strPage;
    for (int i = 0; i < 200000; ++i)
    {
        strPage += L"& ";
    }
    strPage += L";";
    CString strOut;
    // The last step, at index 400000, lands on the ";" itself: an ordinary character also advances
    // by one. The "&" before it has the ";" within reach, but with a blank in between it is no
    // reference either.
    for (int nPos = 0; nPos < strPage.GetLength(); nPos += 2)
    {
        ASSERT_EQ(nPos + 1, DecodeHtmlCharRef(strPage, nPos, strOut));
    }
}

// The decoding works in place. "&amp;" and "&nbsp;" stay encoded; because "&amp;" is left alone,
// "&amp;quot;" cannot turn into a quote mark. The reference to the full-width apostrophe,
// "&#xFF07;", comes out as a plain one.
TEST(HtmlEntities, AttributeEntitiesDecodeOnlyTheFixedForms)
{
    struct Case
    {
        const wchar_t* in;
        const wchar_t* out;
    };
    const Case cases[] = {{L"a &quot;b&quot;", L"a \"b\""}, {L"&amp;quot;", L"&amp;quot;"},
                          {L"x&#39;s &#xFF07;", L"x's '"},  {L"&lt;b&gt;", L"<b>"},
                          {L"&nbsp;&euro;", L"&nbsp;\x20AC"}, {L"plain", L"plain"}};
    for (const Case& c : cases)
    {
        CString s(c.in);
        DecodeAttributeEntities(s);
        EXPECT_EQ(CString(c.out), s) << c.in;
    }
}

TEST(HtmlScan, FindHtmlTag)
{
    const CString strHtml = L"<p title=\"b\">x< b>y</B><body><br/>";
    int nLength = 0;
    // -1 leaves the start or the end of the search open. A blank between "<" and the name is
    // allowed, and the length of 4 runs from the "<" at 14 to the ">" at 17.
    EXPECT_EQ(14, FindHtmlTag(strHtml, L"b", -1, -1, &nLength)); // not the attribute value
    EXPECT_EQ(4, nLength);
    // Further searches start behind the ">" of the tag found.
    EXPECT_EQ(19, FindHtmlTag(strHtml, L"b", 17, -1)); // a closing tag counts
    // The name matches as a beginning, so a caller that wants "b" alone has to check the rest of
    // the name.
    EXPECT_EQ(23, FindHtmlTag(strHtml, L"b", 22, -1)); // prefix: body
    EXPECT_EQ(29, FindHtmlTag(strHtml, L"b", 28, -1)); // and br
    EXPECT_EQ(-1, FindHtmlTag(strHtml, L"b", 33, -1));
    EXPECT_EQ(-1, FindHtmlTag(strHtml, L"b", -1, 10));            // the name must start by the end
    EXPECT_EQ(-1, FindHtmlTag(CString(L"<b x"), L"b", -1, -1));  // no ">"
}

TEST(HtmlScan, TagEndAndName)
{
    const CString strHtml = L"<a title=\"1 > 0\" alt='>'>x";
    // The ">" at 12 and the one at 22 lie within double and single quotes and are passed over. A
    // quote that is not closed swallows the ">" and gives -1.
    EXPECT_EQ(24, FindHtmlTagEnd(strHtml, 1));
    EXPECT_EQ(-1, FindHtmlTagEnd(CString(L"<a title=\"x>"), 1));

    struct Case
    {
        const wchar_t* html;
        int pos;
        int length;
        bool closing;
    };
    // A digit is not part of a name: "h1" has length 1, and the "3" in "<3 b>" is skipped. A
    // comment's name is the single "!". Blanks and a "/" before the name are passed over, so
    // "en-media" starts at 4 with length 8.
    const Case cases[] = {{L"<h1>", 1, 1, false},          {L"< / en-media>", 4, 8, true},
                          {L"<!-- c -->", 1, 1, false},    {L"<3 b>", 3, 1, false},
                          {L"<yt-formatted-string>", 1, 19, false}, {L"< >", -1, 0, false}};
    for (const Case& c : cases)
    {
        const CString s(c.html);
        int nLength = 0;
        bool bClosing = false;
        EXPECT_EQ(c.pos, ParseHtmlTagName(s, 0, s.GetLength() - 1, &nLength, &bClosing)) << c.html;
        // Without a name there is no length or closing flag to compare.
        if (c.pos >= 0)
        {
            EXPECT_EQ(c.length, nLength) << c.html;
            EXPECT_EQ(c.closing, bClosing) << c.html;
        }
    }
}

TEST(HtmlScan, Attributes)
{
    struct Case
    {
        const wchar_t* tag;
        const wchar_t* name;
        const wchar_t* value;
    };
    // The value passes through the fixed-form decoding, so "&quot;" is decoded and "&amp;" is not.
    // Quotes nested inside the outer ones are stripped as well. An absent attribute and an empty
    // one both give an empty string, so a caller cannot tell them apart by the value.
    const Case cases[] = {
        {L"<a xhref=\"no\" href=\"yes\">", L"href", L"yes"}, // a name ending in href is skipped
        {L"<a HREF = 'x y'>", L"href", L"x y"},
        {L"<a title=\"a > b\">", L"title", L"a > b"},
        {L"<td width=50>", L"width", L"50"},
        {L"<td width=\"50\">", L"width", L"50"},
        {L"<a title=\"&quot;q&quot; &amp;\">", L"title", L"\"q\" &amp;"},
        {L"<option selected>", L"selected", L""},             // bare, just before ">"
        {L"<option selected class=x>", L"selected", L"class=x"}, // takes the next attribute
        {L"<img src=''>", L"src", L""},
        {L"<img alt=\"'quoted'\">", L"alt", L"quoted"},
        {L"<a>", L"href", L""},
    };
    for (const Case& c : cases)
    {
        const CString s(c.tag);
        EXPECT_EQ(CString(c.value), GetHtmlAttribute(s, 0, s.GetLength() - 1, c.name)) << c.tag;
    }
    const CString strTag = L"<ol start=\" -3x\" width=\"50%\" color=\"#ff0000\">";
    const int nEnd = strTag.GetLength() - 1;
    // The leading blank is skipped and reading stops at the "x". A percentage does not count as a
    // number, so "50%" gives the caller's default just as a missing attribute does.
    EXPECT_EQ(-3, GetHtmlIntAttribute(strTag, 0, nEnd, L"start", 1));
    EXPECT_EQ(7, GetHtmlIntAttribute(strTag, 0, nEnd, L"width", 7));
    EXPECT_EQ(7, GetHtmlIntAttribute(strTag, 0, nEnd, L"value", 7));
    EXPECT_EQ(RGB(255, 0, 0), GetHtmlColorAttribute(strTag, 0, nEnd, L"color"));
    // A missing colour gives red 255, green 255 and blue 254, since COLORREF keeps red in its
    // lowest byte.
    EXPECT_EQ(0xFEFFFFu, GetHtmlColorAttribute(strTag, 0, nEnd, L"bgcolor"));
}

TEST(HtmlScan, DeclaredCodePage)
{
    struct Case
    {
        const wchar_t* html;
        UINT codePage;
    };
    // ISO names map to 28590 plus the part number, as in 28590 + 15 = 28605; the "-i" form of part
    // 8 has a code page of its own. "_" is accepted in place of "-". An XML encoding in front wins
    // over the meta tag behind it, and 0 means that no code page was declared.
    const Case cases[] = {
        {L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">", 1251},
        {L"<meta http-equiv=content-type content=\"text/html; charset=ISO-8859-15\">", 28605},
        {L"<meta http-equiv=content-type content=\"charset=iso_8859_2\">", 28592},
        {L"<meta http-equiv=content-type content=\"charset=iso-8859-8-i\">", 38598},
        {L"<meta http-equiv=content-type content=\"charset=Shift-JIS\">", 932},
        {L"<meta http-equiv=content-type content=\"charset=koi8-r\">", 20866},
        {L"<meta http-equiv=content-type content=\"charset=big5\">", 950},
        {L"<meta http-equiv=content-type content=\"charset=tis-620\">", 874},
        {L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><meta http-equiv=content-type content=\"charset=1252\">",
         65001},
        {L"<meta charset=\"utf-8\">", 0}, // only content-type declarations count
        {L"<meta http-equiv=refresh content=\"utf-8\"><meta http-equiv=content-type content=\"x; charset=gb2312\">",
         936},
        {L"<p>no declaration</p>", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.codePage, DetectHtmlCodePage(CString(c.html))) << c.html;
    }
}

TEST(HtmlScan, SmallStringFunctions)
{
    // COLORREF keeps blue above green above red, so the order is turned round for HTML. The text
    // carries a trailing blank, which callers must allow for.
    EXPECT_EQ(CString(L"#0a00ff "), FormatHtmlColor(RGB(10, 0, 255)));
    EXPECT_EQ(CString(L"https://x.test/a"),
              GetHtmlSourceUrl(CString(L"Version:0.9\r\nSourceURL:https://x.test/a\r\n<html>")));
    // The address ends at a line break; without one the result is empty.
    EXPECT_EQ(CString(), GetHtmlSourceUrl(CString(L"sourceurl:no line end")));
    const CStringA strText = "{\\rtf1 \\b x\\b0}";
    EXPECT_EQ(7, FindSubstringA(strText, "\\b", 2, -1));
    EXPECT_EQ(11, FindSubstringA(strText, "\\b", 8, -1));
    // The second "\b" starts at 11, beyond the end of 9.
    EXPECT_EQ(-1, FindSubstringA(strText, "\\b", 8, 9));
    // An empty pattern gives -1 and does not match everywhere.
    EXPECT_EQ(-1, FindSubstringA(strText, "", 0, -1));
    EXPECT_EQ(4, FindLastSubstring(CString(L"aaaaa"), L"a"));
    EXPECT_EQ(-1, FindLastSubstring(CString(L"abc"), nullptr));
}
