/*
 * Builds a synthetic HTML page by appending random blocks until the requested size is reached. One
 * generator, created anew for each page, is passed by reference through the block and sentence
 * builders, so each draw depends on the draws before it. Adding, removing or reordering a draw
 * therefore changes the rest of the page and makes timings incomparable with earlier ones.
 */
#include "bench/convert/HtmlBenchPage.h"

namespace
{
// Non-ASCII words are spelled as UTF-8 bytes. A hex escape runs on while hex digits follow, so a
// letter from a to f straight after one would be swallowed.
const char* const kWords[] = {"organizer", "note", "reminder", "folder",  "table",  "picture",  "quick",
                              "brown",     "fox",  "jumps",    "over",    "lazy",   "dog",      "caf\xC3\xA9",
                              "na\xC3\xAFve", "\xE2\x86\x92", "data", "import", "export", "window"};

// Deterministic pseudo-random numbers (a fixed linear congruential stream).
class Numbers
{
public:
    unsigned Next(unsigned nRange)
    {
        m_state = m_state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped. The result lies in 0 to nRange - 1; nRange must not be 0.
        return (m_state >> 8) % nRange;
    }

private:
    unsigned m_state = 12345;
};

void AppendSentence(std::string& html, Numbers& numbers)
{
    // 6 to 19 words.
    const unsigned nWords = 6 + numbers.Next(14);
    for (unsigned i = 0; i < nWords; ++i)
    {
        const char* pszWord = kWords[numbers.Next(sizeof(kWords) / sizeof(kWords[0]))];
        // Five of the 24 outcomes add markup or entities; the other 19 leave the word plain.
        switch (numbers.Next(24))
        {
        case 0:
            html += "<b>" + std::string(pszWord) + "</b>";
            break;
        case 1:
            html += "<i>" + std::string(pszWord) + "</i>";
            break;
        case 2:
            html += "<a href=\"https://example.test/" + std::string(pszWord) + "\">" + pszWord + "</a>";
            break;
        case 3:
            html += "<span style=\"color:#336699; font-weight:bold\">" + std::string(pszWord) + "</span>";
            break;
        case 4:
            html += std::string(pszWord) + " &amp; &copy;";
            break;
        default:
            html += pszWord;
            break;
        }
        html += i + 1 < nWords ? " " : ".\n";
    }
}

void AppendBlock(std::string& html, Numbers& numbers)
{
    // Outcomes 3 to 9 give a paragraph, so about seven blocks in ten are text.
    switch (numbers.Next(10))
    {
    case 0:
        html += "<h2>";
        AppendSentence(html, numbers);
        html += "</h2>\n";
        break;
    case 1:
        html += "<ul>\n";
        for (int i = 0; i < 4; ++i)
        {
            html += "  <li>";
            AppendSentence(html, numbers);
            html += "</li>\n";
        }
        html += "</ul>\n";
        break;
    case 2:
        html += "<table border=\"1\" width=\"80%\">\n";
        for (int r = 0; r < 3; ++r)
        {
            html += "  <tr>";
            for (int c = 0; c < 3; ++c)
            {
                html += "<td>" + std::string(kWords[numbers.Next(10)]) + "</td>";
            }
            html += "</tr>\n";
        }
        html += "</table>\n";
        break;
    default:
        html += "<p class=\"text\">";
        AppendSentence(html, numbers);
        AppendSentence(html, numbers);
        html += "</p>\n";
        break;
    }
}
} // namespace

std::string MakeHtmlBenchPage(size_t nBytes)
{
    Numbers numbers;
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Benchmark page</title>\n"
                       "<style>\n.text { font-family: Georgia, serif; font-size: 11pt }\n"
                       "h2 { color: #204060 }\n</style></head>\n<body>\n";
    // The size is tested between blocks, so the page runs past nBytes by part of a block and the
    // closing tags.
    while (html.size() < nBytes)
    {
        AppendBlock(html, numbers);
    }
    html += "</body></html>\n";
    return html;
}
