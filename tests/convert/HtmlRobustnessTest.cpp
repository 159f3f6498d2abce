/*
 * Feeds damaged and extreme pages to the importer, where the only requirement is that it returns
 * without throwing. One test imports random mutations of a page that uses many features, the other
 * repeats a short piece of markup thousands of times. The resulting documents are not inspected.
 */
#include "Shared/convert/HtmlImport.h"
#include "Shared/document/RichTextDocument.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Brings headings, lists, spans of table cells, styles, references, scripts and form elements
// together, so that an edit at a random place is likely to hit some special handling.
const wchar_t Seed[] =
    L"Version:0.9\r\nSourceURL:http://x.test/a/b.htm\r\n<html><head><title>t</title>"
    L"<style>.c { color: rgb(1,2,3); font-size: 1.5em } \np {margin-bottom: 12px}</style></head>"
    L"<body style=\"font-family: 'Helvetica', sans-serif\"><h1 align=center>Head &amp; more</h1>"
    L"<p class=c>a &copy; b&#128512;<b>bold <i>both</b> italic</i> <a href='x.htm'>link</a></p>"
    L"<ul style=\"list-style:circle\"><li>one<li value=3>two</ul><ol start=2><li>x<p>y</p></li></ol>"
    L"<table border=1 width=50%><tr><td colspan=2 style=\"border:1px solid #f00\">c1</td></tr>"
    L"<tr><td rowspan=2 width=30>c2</td><td>c3</td></tr><tr><td>c4</td></tr></table>"
    L"<pre>  pre\n  text</pre><font face=Arial size=+2 color=red>f</font><span style=\"position:absolute;"
    L"top:2em\">Q</span>zzzzzzzzzz<img src=\"data:image/png;base64,iVBORw0KGgo=\"><input type=checkbox checked>"
    L"<select><option selected=1>o</option></select><script>if (a < b) x = '</p>';</script>"
    L"<div style=\"display:table\"><div style=\"display:table-row\"><div style=\"display:table-cell\">d"
    L"</div></div></div><hr><center>c</center><br/>end</body></html>";

// Mostly characters that mean something in markup, styles or references, so single edits tend to
// change the structure and not just the text.
const wchar_t Alphabet[] = L"<>/&;#\"'= \t\r\nabpx0-:%{}!";

// Applies one to eight random edits: replace, insert, delete, repeat a piece of the page, or cut
// off the rest.
CString Mutate(const CString& strSource, std::mt19937& random)
{
    CString str = strSource;
    const int nEdits = 1 + static_cast<int>(random() % 8);
    // Stops once the page is empty, because the position is taken modulo the length and zero would
    // divide by zero.
    for (int i = 0; i < nEdits && str.GetLength() > 0; ++i)
    {
        const int nPos = static_cast<int>(random() % static_cast<unsigned>(str.GetLength()));
        switch (random() % 5)
        {
        case 0:
            // Subtracting 1 leaves out the terminating zero of the literal.
            str.SetAt(nPos, Alphabet[random() % (sizeof(Alphabet) / sizeof(wchar_t) - 1)]);
            break;
        case 1:
            str.Insert(nPos, Alphabet[random() % (sizeof(Alphabet) / sizeof(wchar_t) - 1)]);
            break;
        case 2:
            str.Delete(nPos, 1 + static_cast<int>(random() % 20));
            break;
        case 3:
            // Copies up to 39 characters from elsewhere in the page, which produces doubled and
            // wrongly nested tags.
            str.Insert(nPos, str.Mid(static_cast<int>(random() % static_cast<unsigned>(str.GetLength())),
                                     static_cast<int>(random() % 40)));
            break;
        default:
            str.Truncate(nPos);
            break;
        }
    }
    return str;
}
} // namespace

// Mutated pages (fixed seed, so a failure repeats) must import without a
// crash or an exception leaving the import.
TEST(HtmlRobustness, MutatedPages)
{
    std::mt19937 random(20240611);
    const CString strSeed(Seed);
    for (int i = 0; i < 3000; ++i)
    {
        const CString strPage = Mutate(strSeed, random);
        CRichTextDocument document;
        // Gives -1 to 2, so besides -1 positions are passed that the new document does not have.
        const int nFirst = static_cast<int>(random() % 4) - 1;
        // The return value is ignored, since a page cut down to nothing may rightly give false.
        EXPECT_NO_THROW(ImportHtml(document, strPage, CString(), nFirst, -1, true, 0, nullptr, nullptr))
            << "iteration " << i;
    }
}

TEST(HtmlRobustness, PathologicalPages)
{
    struct Case
    {
        // Repeated without any separator; "<b>x" 100000 times makes 400000 characters with as many
        // open elements as repeats.
        const wchar_t* unit;
        int repeat;
    };
    // Deep unclosed nesting, endless stray closing tags, references without
    // ends, open quotes and tables nested in cells.
    const Case cases[] = {{L"<b>x", 100000},          {L"</i>x", 1000},        {L"&#", 100000},
                          {L"& amp", 100000},        {L"<table><tr><td>", 20000}, {L"<ol><li>", 50000},
                          {L"<p style=\"a:b;", 2000}, {L"<a href='", 2000},     {L"<style>", 5000},
                          {L"<li>x", 50000},         {L"<p>x</p>", 50000}};
    for (const Case& c : cases)
    {
        // Starting with a body tag makes the page count as markup even where the unit holds no
        // tag, as with "&#".
        CString strPage = L"<body>";
        for (int i = 0; i < c.repeat; ++i)
        {
            strPage += c.unit;
        }
        CRichTextDocument document;
        EXPECT_NO_THROW(ImportHtml(document, strPage, CString(), -1, -1, false, 600, nullptr, nullptr)) << c.unit;
    }
}
