// Generates RTF files of about 1 MB and 10 MB (formatted paragraphs, accented
// and Cyrillic text, tables) with the RTF writer, then times their import.
// Usage: bench_rtf FOLDER. The files stay in FOLDER for other readers to
// be timed on. A report only: the exit code is 0 whatever the numbers.
#include "Shared/convert/RtfReader.h"
#include "Shared/convert/RtfWriter.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"
#include "bench/Stopwatch.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// A \x escape takes in every hex digit that follows, so "\x00E7ades" would swallow a, d and e.
// That is why one literal is split and one plain e is written as \x0065. The fourth sentence has
// braces and a backslash, which RTF must escape.
const wchar_t* const Sentences[] = {
    L"The quick brown fox jumps over the lazy dog while the meeting notes grow longer. ",
    L"Caf\x00E9 au lait, cr\x00E8me br\x00FBl\x00E9\x0065 and na\x00EFve fa\x00E7"
    L"ades on the boulevard. ",
    L"\x041F\x0440\x0438\x0432\x0435\x0442, \x043C\x0438\x0440! Reminder: call the office at 10:30. ",
    L"Totals {brace} and back\\slash with\ttabs \x2014 quotes \x201Chere\x201D. ",
};

// The text follows from n alone: n = 5 joins sentences 1, 2 and 3, n = 6 joins 2, 3 and 0. Three
// sentences always reach past position 75, the highest one formatted below.
void AddParagraph(CRichTextDocument& document, int n)
{
    CRichTextLine* pLine = new CRichTextLine();
    CString strText;
    for (int s = 0; s < 3; ++s)
    {
        strText += Sentences[(n + s) % 4];
    }
    pLine->SetText(strText);
    pLine->SetAlignment(n % 7 == 0 ? LineAlignCenter : LineAlignLeft);
    LOGFONTW font = *GetDefaultFont();
    std::wcscpy(font.lfFaceName, n % 2 == 0 ? L"Arial" : L"Georgia");
    // A negative height asks for character height instead of cell height; it cycles from -10 to
    // -14 with n.
    font.lfHeight = -(10 + n % 5);
    font.lfWeight = FW_BOLD;
    pLine->SetFont(4, 9, &font);
    // The same LOGFONTW is reused, so the second range keeps face and height and only trades bold
    // for italic.
    font.lfWeight = FW_NORMAL;
    font.lfItalic = TRUE;
    pLine->SetFont(16, 30, &font);
    pLine->SetTextColor(40, 60, RGB(n % 256, 40, 200));
    pLine->SetBackColor(70, 75, RGB(255, 255, 0));
    document.InsertLineOwned(pLine, -1);
}

void AddTable(CRichTextDocument& document)
{
    CTableStructure table;
    table.Create(3, 2, 100, true, DefaultColor, DefaultColor);
    // Read the line count before inserting cells: it is the index the first cell's line is about
    // to get.
    table.SetFirstLine(document.GetLineCount());
    for (int r = 0; r < 2; ++r)
    {
        // Cells go in row by row with one line each, so a table adds six lines to the document.
        for (int c = 0; c < 3; ++c)
        {
            CRichTextLine* pLine = new CRichTextLine();
            pLine->SetText(CString(L"cell text ") + Sentences[c]);
            document.InsertLineOwned(pLine, -1);
            table.SetCellLineCount(c, r, 1);
        }
    }
    document.GetTables().AddTable(table);
}

std::string MakeRtf(size_t nTargetBytes)
{
    CRichTextDocument document;
    std::string rtf;
    int n = 0;
    while (rtf.size() < nTargetBytes)
    {
        // Assumes about 900 bytes of RTF per paragraph, so a 1 MB target starts with 1165. The
        // floor of 50 keeps the loop advancing when little is left. Each pass writes the whole
        // grown document again, and the result may exceed the target.
        const int nMore = std::max(50, static_cast<int>((nTargetBytes - rtf.size()) / 900));
        for (int i = 0; i < nMore; ++i, ++n)
        {
            AddParagraph(document, n);
            // n carries on across passes, so tables follow paragraphs 39, 79, 119 and so on.
            if (n % 40 == 39)
            {
                AddTable(document);
            }
        }
        CStringA written;
        WriteRtf(document, written);
        rtf.assign(written.GetString(), written.GetLength());
    }
    return rtf;
}

void TimeImport(const char* pszLabel, const std::string& rtf, int nRepeats)
{
    double dBest = 1e9;
    int nLines = 0;
    int nTables = 0;
    for (int i = 0; i < nRepeats; ++i)
    {
        // A fresh document per repeat keeps imports from piling up, and building it before the
        // watch starts keeps that cost out of the time.
        CRichTextDocument document;
        Stopwatch watch;
        ImportRtf(document, rtf.data(), rtf.size(), true);
        dBest = std::min(dBest, watch.Seconds());
        nLines = document.GetLineCount();
        nTables = document.GetTables().GetTableCount();
    }
    const double dMegabytes = static_cast<double>(rtf.size()) / (1024.0 * 1024.0);
    std::printf("  %-8s %8.2f MB  import %8.3f s  %8.2f MB/s  (%d paragraphs, %d tables)\n", pszLabel, dMegabytes,
                dBest, dMegabytes / std::max(dBest, 1e-9), nLines, nTables);
}

bool SaveFile(const std::wstring& strPath, const std::string& bytes)
{
    // Binary mode stops each line feed from being expanded to two bytes. If the open fails, the
    // write does nothing and the result is false.
    std::ofstream file(strPath.c_str(), std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::wstring strFolder = argc > 1 ? argv[1] : L".";
    if (!strFolder.empty() && strFolder.back() != L'\\' && strFolder.back() != L'/')
    {
        strFolder += L"\\";
    }
    std::printf("RTF import (best of runs):\n");
    const struct
    {
        const char* pszLabel;
        const wchar_t* pszFile;
        size_t nBytes;
        int nRepeats;
    } sizes[] = {{"1 MB", L"bench_1mb.rtf", 1u << 20, 5}, {"10 MB", L"bench_10mb.rtf", 10u << 20, 2}};
    for (const auto& size : sizes)
    {
        const std::string rtf = MakeRtf(size.nBytes);
        if (!SaveFile(strFolder + size.pszFile, rtf))
        {
            // A failed write does not stop the timing, because the import reads the bytes from
            // memory.
            std::printf("  cannot write %ls\n", (strFolder + size.pszFile).c_str());
        }
        TimeImport(size.pszLabel, rtf, size.nRepeats);
    }
    return 0;
}
