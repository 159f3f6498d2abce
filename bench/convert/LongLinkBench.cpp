/*
 * Measures how import, link lookup and export cope with one very long link. The address is
 * generated first and then used twice in the page, as the link's target and as its visible text.
 * The same document goes through the three timed steps in order, so the lookup and the export work
 * on what the import produced.
 */
#include "bench/convert/LongLinkBench.h"

#include "Shared/convert/HtmlImport.h"
#include "Shared/convert/HtmlWriter.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"

#include "bench/Stopwatch.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>

namespace
{
const int kRunLength = 512;

CString MakeAddress(int nLength)
{
    CString strAddress(L"http://example.com/");
    while (strAddress.GetLength() < nLength)
    {
        strAddress += L"abcdefghijklmnopqrstuvwxyz/";
    }
    // The loop adds 27 characters at a time and may overshoot: for 65,536 it reaches 65,548, and
    // the last 12 are cut here.
    strAddress.Truncate(nLength);
    return strAddress;
}

CString MakePage(const CString& strAddress)
{
    CString strPage = L"<html><body><p>see <a href=\"" + strAddress + L"\">";
    for (int nStart = 0, k = 0; nStart < strAddress.GetLength(); nStart += kRunLength, ++k)
    {
        const CString strPart = strAddress.Mid(nStart, kRunLength);
        // Bold on every other piece keeps neighbouring runs different in format. An address of
        // 65,536 characters gives 128 runs.
        strPage += k % 2 == 0 ? L"<b>" + strPart + L"</b>" : strPart;
    }
    strPage += L"</a> end</p></body></html>";
    return strPage;
}

double PeakMegabytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    // This is the peak of the whole process so far and never falls, so a short link timed after a
    // long one still shows the larger figure.
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}
} // namespace

void TimeLongLink(int nLength)
{
    const CString strAddress = MakeAddress(nLength);
    const CString strPage = MakePage(strAddress);
    CRichTextDocument document;
    Stopwatch importWatch;
    ImportHtml(document, strPage, CString(), -1, -1, false, 800, nullptr, nullptr);
    const double dImport = importWatch.Milliseconds();

    Stopwatch lookupWatch;
    // The line count is tested first, so GetLine(0) is called just when there is one paragraph.
    // The middle of the address lies inside the link despite the four characters of "see " before
    // it.
    const bool bFound = document.GetLineCount() == 1 && document.GetLine(0)->GetLinkAt(nLength / 2) == strAddress;
    const double dLookup = lookupWatch.Milliseconds();

    CString strHtml;
    CString strFolder;
    CString strFiles;
    Stopwatch exportWatch;
    ExportHtml(document, strHtml, CString(), strFolder, strFiles, false, false);
    const double dExport = exportWatch.Milliseconds();
    std::printf("long link %5d KB in %4d runs: import %9.1f ms  lookup %9.1f ms  export %9.1f ms  peak %7.1f MB%s\n",
                nLength / 1024, (nLength + kRunLength - 1) / kRunLength, dImport, dLookup, dExport, PeakMegabytes(),
                bFound ? "" : "  (link not found)");
}
