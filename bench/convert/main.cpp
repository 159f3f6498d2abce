// Times the HTML import of generated pages of about 1 MB and 10 MB.
//   bench_html --write FOLDER   writes the pages (UTF-8) for other readers
//   bench_html [FOLDER]         imports the pages (from FOLDER when given,
//                               else generated in memory) and reports MB/s
// A report only: the exit code is 0 whatever the numbers.
#include "Shared/convert/HtmlImport.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/TableManager.h"

#include "bench/Stopwatch.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
struct Page
{
    const char* name;
    size_t bytes;
    int repeats;
};

const Page kPages[] = {{"page-1mb.html", 1u << 20, 5}, {"page-10mb.html", 10u << 20, 1}};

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
        return (m_state >> 8) % nRange;
    }

private:
    unsigned m_state = 12345;
};

void AppendSentence(std::string& html, Numbers& numbers)
{
    const unsigned nWords = 6 + numbers.Next(14);
    for (unsigned i = 0; i < nWords; ++i)
    {
        const char* pszWord = kWords[numbers.Next(sizeof(kWords) / sizeof(kWords[0]))];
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

std::string MakePage(size_t nBytes)
{
    Numbers numbers;
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Benchmark page</title>\n"
                       "<style>\n.text { font-family: Georgia, serif; font-size: 11pt }\n"
                       "h2 { color: #204060 }\n</style></head>\n<body>\n";
    while (html.size() < nBytes)
    {
        AppendBlock(html, numbers);
    }
    html += "</body></html>\n";
    return html;
}

bool WritePages(const std::wstring& folder)
{
    for (const Page& page : kPages)
    {
        const std::wstring path = folder + L"\\" + std::wstring(page.name, page.name + strlen(page.name));
        std::ofstream file(path.c_str(), std::ios::binary);
        const std::string html = MakePage(page.bytes);
        file.write(html.data(), static_cast<std::streamsize>(html.size()));
        if (!file)
        {
            std::printf("cannot write %s\n", page.name);
            return false;
        }
    }
    return true;
}

std::string LoadPage(const std::wstring& folder, const Page& page)
{
    if (folder.empty())
    {
        return MakePage(page.bytes);
    }
    const std::wstring path = folder + L"\\" + std::wstring(page.name, page.name + strlen(page.name));
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void TimePage(const std::wstring& folder, const Page& page)
{
    const std::string html = LoadPage(folder, page);
    if (html.empty())
    {
        std::printf("%s: missing\n", page.name);
        return;
    }
    double dBest = 0.0;
    int nLines = 0;
    int nTables = 0;
    for (int i = 0; i < page.repeats; ++i)
    {
        CRichTextDocument document;
        Stopwatch watch;
        ImportHtmlUtf8(document, reinterpret_cast<const BYTE*>(html.data()), static_cast<int>(html.size()), L"",
                       false, 800);
        const double dMs = watch.Milliseconds();
        dBest = (i == 0 || dMs < dBest) ? dMs : dBest;
        nLines = document.GetLineCount();
        nTables = document.GetTables().GetTableCount();
    }
    const double dMegabytes = static_cast<double>(html.size()) / (1024.0 * 1024.0);
    std::printf("html import %-15s %6.2f MB  %9.1f ms  %7.2f MB/s  (%d paragraphs, %d tables)\n", page.name,
                dMegabytes, dBest, dMegabytes * 1000.0 / dBest, nLines, nTables);
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 3 && std::wstring(argv[1]) == L"--write")
    {
        return WritePages(argv[2]) ? 0 : 1;
    }
    const std::wstring folder = argc >= 2 ? argv[1] : L"";
    for (const Page& page : kPages)
    {
        TimePage(folder, page);
    }
    return 0;
}
