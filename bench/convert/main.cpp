// Times the HTML import of generated pages of about 1 MB and 10 MB.
//   bench_html --write FOLDER   writes the pages (UTF-8) for other readers
//   bench_html [FOLDER]         imports the pages (from FOLDER when given,
//                               else generated in memory) and reports MB/s
//   bench_html --links [KB...]  times a link with a long address (64 KB,
//                               256 KB and 1 MB unless sizes are given)
// A report only: the exit code is 0 whatever the numbers.
#include "Shared/convert/HtmlImport.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/TableManager.h"

#include "bench/Stopwatch.h"
#include "bench/convert/HtmlBenchPage.h"
#include "bench/convert/LongLinkBench.h"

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

bool WritePages(const std::wstring& folder)
{
    for (const Page& page : kPages)
    {
        const std::wstring path = folder + L"\\" + std::wstring(page.name, page.name + strlen(page.name));
        std::ofstream file(path.c_str(), std::ios::binary);
        const std::string html = MakeHtmlBenchPage(page.bytes);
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
        return MakeHtmlBenchPage(page.bytes);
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
    if (argc >= 2 && std::wstring(argv[1]) == L"--links")
    {
        for (int i = 2; i < argc; ++i)
        {
            TimeLongLink(_wtoi(argv[i]) * 1024);
        }
        if (argc == 2)
        {
            for (int nKilobytes : {64, 256, 1024})
            {
                TimeLongLink(nKilobytes * 1024);
            }
        }
        return 0;
    }
    const std::wstring folder = argc >= 2 ? argv[1] : L"";
    for (const Page& page : kPages)
    {
        TimePage(folder, page);
    }
    for (int nKilobytes : {64, 256, 1024})
    {
        TimeLongLink(nKilobytes * 1024);
    }
    return 0;
}
