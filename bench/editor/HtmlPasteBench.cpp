/*
 * Puts a generated page on the system clipboard once, then pastes it into the note's middle and
 * undoes that in each run. The editor is opened first because its window becomes the clipboard's
 * owner. What the clipboard held before is lost, and the page stays on it afterwards.
 */
#include "bench/editor/HtmlPasteBench.h"

#include "bench/convert/HtmlBenchPage.h"
#include "bench/editor/BenchEditor.h"

#include "Shared/document/ClipboardFormats.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/win32/ClipboardBlock.h"

#include <cstdio>
#include <string>

namespace
{
const size_t kPageBytes = 1u << 20;

// The page as the clipboard's only block; its size in bytes, 0 on failure.
size_t PutPageOnClipboard(HWND hOwner)
{
    const std::string page = MakeHtmlBenchPage(kPageBytes);
    const CStringA strText =
        MakeHtmlClipboardText(CStringA(page.c_str(), static_cast<int>(page.size())));
    // This fails while another window has the clipboard open; the 0 makes the caller give up
    // without figures. Once open, the clipboard is emptied, so the paste cannot pick another
    // format left from before.
    if (!::OpenClipboard(hOwner))
    {
        return 0;
    }
    ::EmptyClipboard();
    HGLOBAL hBlock = MakeClipboardBlock(strText.GetString(), static_cast<size_t>(strText.GetLength()), 1);
    const bool bSet = hBlock != nullptr && ::SetClipboardData(GetHtmlClipboardFormat(), hBlock) != nullptr;
    ::CloseClipboard();
    // After a successful SetClipboardData the system owns the block and it must not be freed here.
    // Only a block that was not taken is still ours to free.
    if (!bSet && hBlock != nullptr)
    {
        ::GlobalFree(hBlock);
    }
    return bSet ? static_cast<size_t>(strText.GetLength()) : 0;
}
} // namespace

void RunHtmlPasteBench(const CRichTextDocument& document, int nRepeats)
{
    CBenchEditor editor;
    if (!editor.Open(document))
    {
        return;
    }
    CFxEdit& edit = editor.GetEdit();
    const size_t nBytes = PutPageOnClipboard(edit.m_hWnd);
    if (nBytes == 0)
    {
        std::printf("html paste: the clipboard cannot be set; no figures\n");
        return;
    }
    // Counted before the first paste, so that the target paragraph is the same in each run and the
    // added paragraphs are measured against the original note.
    const int nParagraphs = edit.GetParagraphCount();
    Figures paste;
    Figures undo;
    int nAdded = 0;
    for (int i = 0; i < nRepeats; ++i)
    {
        editor.MoveTo(EditPosition(nParagraphs / 2, 0));
        paste.Add(editor.PressKey('V', true));
        // Has to be read between the paste and its undo; the report prints the count of the last
        // run.
        nAdded = edit.GetParagraphCount() - nParagraphs;
        undo.Add(editor.PressKey('Z', true));
    }
    std::printf("html paste of %.2f MB into the note's middle (%d paragraphs added), %d runs\n",
                static_cast<double>(nBytes) / (1024.0 * 1024.0), nAdded, nRepeats);
    Report("paste (Ctrl+V)", paste);
    Report("undo of the paste (Ctrl+Z)", undo);
}
