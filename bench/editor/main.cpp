// Times the editor's window-less layout on a generated note of about 2 MB
// of text (20,000 paragraphs, 5 tables, 50 objects): loading it into the
// layout, laying it out at 800 pixels and again at 560 pixels, and the walk
// after each that gives the paragraph tops and the document height. It
// measures through a font cache on a memory DC, as the editor does. Then the
// note in editor windows: keystroke to paint (see KeystrokeBench.h), undo and
// redo of a select-all delete, a 1 MB HTML paste. A report only: the exit
// code is 0 whatever the numbers.
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/images/DibImage.h"
#include "Shared/editor/layout/FontCacheMeasure.h"
#include "Shared/editor/layout/EditorLayout.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CDC.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/themes/FontCache.h"

#include "bench/Stopwatch.h"
#include "bench/editor/BenchFigures.h"
#include "bench/editor/CommandsBench.h"
#include "bench/editor/EditorWindowBench.h"
#include "bench/editor/HtmlPasteBench.h"
#include "bench/editor/KeystrokeBench.h"
#include "bench/editor/UndoRedoBench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace
{
const int kParagraphs = 20000;
const int kTables = 5;
const int kObjects = 50;
const int kRepeats = 7;
const int kKeystrokes = 40;
const int kUndoRepeats = 5;
const int kPasteRepeats = 5;
const int kFirstWidth = 800;
const int kSecondWidth = 560;

CRichTextAttachment MakeObject(int n)
{
    if (n % 2 == 0)
    {
        CRichTextAttachment box(AttachmentTypeCheckBox);
        box.SetCheckState(n % 4 == 0 ? 1 : 0);
        return box;
    }
    CDibImage* pImage = new CDibImage();
    pImage->Create(96, 64, 24);
    for (int y = 0; y < 64; ++y)
    {
        for (int x = 0; x < 96; ++x)
        {
            pImage->SetPixel(x, y, static_cast<DWORD>((x * 7 + n) ^ (y * 13)));
        }
    }
    CRichTextAttachment picture(AttachmentTypeImage);
    picture.SetImage(pImage, 1);
    return picture;
}

// About a million characters (2 MB of UTF-16 text): paragraphs of 35 to 80 characters with colours, a larger font, links and
// URLs; tables of 4 x 10 cells spread through the note.
void BuildNote(CRichTextDocument& document)
{
    const CString strLink(L"https://example.org/some/page");
    LOGFONTW big = {};
    big.lfHeight = -20;
    big.lfWeight = FW_BOLD;
    wcscpy(big.lfFaceName, L"Tahoma");
    int nObject = 0;
    for (int i = 0; i < kParagraphs; ++i)
    {
        CRichTextLine line;
        CString strText;
        strText.Format(L"Line %d: words in a note, and more%s", i,
                       i % 3 == 0 ? L" that make this one longer than the others" : L"");
        if (i % 50 == 7)
        {
            strText += L" see www.example.com/page";
        }
        line.SetText(strText);
        if (i % 4 == 0)
        {
            line.SetTextColor(5, 12, RGB(i % 255, 40, 90));
        }
        if (i % 9 == 0)
        {
            line.SetFont(14, 22, &big);
        }
        if (i % 11 == 0)
        {
            line.SetLink(25, 32, &strLink);
        }
        if (i % (kParagraphs / kObjects) == 3 && nObject < kObjects)
        {
            line.InsertAttachment(8, MakeObject(nObject++));
        }
        document.InsertLine(line);
    }
    for (int t = 0; t < kTables; ++t)
    {
        CTableStructure table;
        table.Create(4, 10, 100, true, DefaultColor, RGB(90, 90, 90));
        table.SetFirstLine(1000 + t * (kParagraphs / kTables));
        if (t % 2 == 1)
        {
            table.MergeCells(0, 2, 0, 4);
            table.SetCellLineCount(0, 2, 3);
        }
        document.GetTables().AddTable(table);
    }
}

size_t StoredSize(CRichTextDocument& document)
{
    CMemFile file(1 << 20);
    {
        CArchive ar(&file, CArchive::store, 1 << 16);
        SerializeRichText(document, ar);
        ar.Close();
    }
    return static_cast<size_t>(file.GetLength());
}

// Milliseconds of the paragraphs' layout and of the walk after it.
void LayOut(CEditorLayout& layout, CDC& dc, int nWidth, int* pHeight, double* pLayout, double* pWalk)
{
    Stopwatch watch;
    layout.SetViewRect(RECT{0, 0, nWidth, 700});
    layout.Relayout(&dc, 0, -1, nullptr, nullptr);
    *pLayout = watch.Milliseconds();
    Stopwatch walk;
    *pHeight = layout.GetDocumentHeight();
    *pWalk = walk.Milliseconds();
}
} // namespace

// "commands" as the argument runs only the command timings (sorting, "="),
// with the repeat count that may follow it; "table" only the typing in the
// large table, with the number of keys that may follow it; "keys" only the
// keystroke timings, with the number of keys that may follow it; "middle"
// only the typing in the note's middle.
int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && wcscmp(argv[1], L"keys") == 0)
    {
        CRichTextDocument note;
        BuildNote(note);
        RunKeystrokeBench(note, argc > 2 ? std::max(1, _wtoi(argv[2])) : kKeystrokes);
        return 0;
    }
    if (argc > 1 && wcscmp(argv[1], L"middle") == 0)
    {
        CRichTextDocument note;
        BuildNote(note);
        RunMiddleKeystrokeBench(note, argc > 2 ? std::max(1, _wtoi(argv[2])) : kKeystrokes);
        return 0;
    }
    if (argc > 1 && wcscmp(argv[1], L"table") == 0)
    {
        RunTableKeystrokeBench(argc > 2 ? std::max(1, _wtoi(argv[2])) : 40);
        return 0;
    }
    if (argc > 1 && wcscmp(argv[1], L"commands") == 0)
    {
        RunCommandsBench(argc > 2 ? std::max(1, _wtoi(argv[2])) : kRepeats);
        return 0;
    }
    CRichTextDocument document;
    BuildNote(document);
    int nCharacters = 0;
    for (int i = 0; i < document.GetLineCount(); ++i)
    {
        nCharacters += document.GetLine(i)->GetLength();
    }
    std::printf("editor layout: %d paragraphs, %d characters (%.2f MB as UTF-16), %d tables, %d objects, "
                "%.2f MB stored\n",
                document.GetLineCount(), nCharacters, nCharacters * 2.0 / (1024.0 * 1024.0),
                document.GetTables().GetTableCount(), kObjects,
                static_cast<double>(StoredSize(document)) / (1024.0 * 1024.0));

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFontCache cache(true);
    CFontCacheMeasure measure(&cache);
    Figures load;
    Figures first;
    Figures firstWalk;
    Figures second;
    Figures secondWalk;
    double dCold = 0.0;
    int nHeight1 = 0;
    int nHeight2 = 0;
    for (int r = 0; r <= kRepeats; ++r)
    {
        CEditorLayout layout;
        layout.SetMeasure(&measure);
        Stopwatch loadWatch;
        layout.LoadDocument(document);
        const double dLoad = loadWatch.Milliseconds();
        double dFirst = 0.0;
        double dFirstWalk = 0.0;
        double dSecond = 0.0;
        double dSecondWalk = 0.0;
        LayOut(layout, dc, kFirstWidth, &nHeight1, &dFirst, &dFirstWalk);
        LayOut(layout, dc, kSecondWidth, &nHeight2, &dSecond, &dSecondWalk);
        if (r == 0)
        {
            dCold = dFirst; // the font cache measures every character once
            continue;
        }
        load.Add(dLoad);
        first.Add(dFirst);
        firstWalk.Add(dFirstWalk);
        second.Add(dSecond);
        secondWalk.Add(dSecondWalk);
    }
    std::printf("%d runs after one with an empty font cache (its layout: %.1f ms)\n", kRepeats, dCold);
    Report("load into the layout", load);
    Report("layout at 800 px", first);
    Report("  walk: paragraph tops, table rows", firstWalk);
    Report("relayout at 560 px", second);
    Report("  walk: paragraph tops, table rows", secondWalk);
    std::printf("document height %d px at 800, %d px at 560\n", nHeight1, nHeight2);
    RunEditorWindowBench(document, kRepeats);
    RunKeystrokeBench(document, kKeystrokes);
    RunUndoRedoBench(document, kUndoRepeats);
    RunHtmlPasteBench(document, kPasteRepeats);
    RunCommandsBench(kRepeats);
    return 0;
}
