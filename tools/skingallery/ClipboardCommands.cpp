/*
 * Two commands carry a note through the Windows clipboard by way of a real rich-text editor. Each
 * first sets up the host, language and skin, then opens a frame window whose client area the
 * editor fills. The copying side loads the sample note, selects and copies it, then stays in a
 * message loop. The pasting side works in a hidden window, saves the editor's content into a
 * document of its own, closes the window and prints that document as text and counts.
 */
#include "tools/skingallery/ClipboardCommands.h"

#include "Shared/core/Language.h"
#include "Shared/core/TextEncoding.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/framework/MessageMap.h"
#include "Shared/themes/ResourceFolders.h"
#include "app/themes/AppSkin.h"
#include "tools/skingallery/EditorSample.h"
#include "tools/skingallery/GalleryHost.h"
#include "tools/skingallery/PageRunner.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <memory>

namespace
{
const LPCWSTR kSampleClass = L"QmGallerySample";

// A top-level window filled by a rich-text editor; closing it ends the
// message loop.
class CEditorWindow : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CEditorWindow(CLanguage* pLanguage) : m_edit(pLanguage) {}

    bool Open(LPCWSTR pszTitle, bool bVisible)
    {
        CWnd::RegisterClass(kSampleClass, 0);
        const DWORD dwStyle = WS_OVERLAPPEDWINDOW | (bVisible ? WS_VISIBLE : 0);
        // The editor is created only once the frame exists, as it needs the frame as its parent.
        if (!CreateEx(0, kSampleClass, pszTitle, dwStyle, CW_USEDEFAULT, CW_USEDEFAULT, 560, 420, nullptr) ||
            !m_edit.Create(this, FxEditModeRich, true, true, false))
        {
            std::fwprintf(stderr, L"skingallery: no editor window\n");
            return false;
        }
        // The editor did not exist yet when the frame got its size, so it is fitted here once by
        // hand; later changes go through OnSize.
        RECT client = {};
        GetClientRect(&client);
        m_edit.MoveWindow(0, 0, client.right, client.bottom);
        return true;
    }

    CFxEdit& GetEditor() { return m_edit; }

protected:
    void OnSize(UINT, int cx, int cy)
    {
        // WM_SIZE can arrive while the frame is still being created, before the editor has a
        // window.
        if (m_edit.GetSafeHwnd() != nullptr)
        {
            m_edit.MoveWindow(0, 0, cx, cy);
        }
    }
    // RunPasteCommand destroys its window without running a loop, so this quit message stays
    // queued there; a loop added after that point would end at once.
    void OnDestroy() { ::PostQuitMessage(0); }

private:
    CFxEdit m_edit;
};

BEGIN_MESSAGE_MAP(CEditorWindow, CWnd)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

// What the editor needs around it: a host, the English texts, the skin.
struct EditorEnvironment
{
    // Members are built in this order and destroyed in reverse: the host is there before the
    // language and skin load and outlives both.
    CGalleryHost host;
    CLanguage language{GetResourceFolder(ResourceFolderLanguages)};
    CAppSkin skin;

    EditorEnvironment()
    {
        language.Load(CLanguage::kDefaultDescription);
        skin.Load(L"Vevo Rovar", false);
    }
};

void PrintUtf8(const CString& strText)
{
    // The length is counted in UTF-8 bytes, not characters: an accented letter such as é takes
    // two.
    const CStringA strBytes = WideToUtf8(strText.GetString());
    std::fwrite(strBytes.GetString(), 1, static_cast<size_t>(strBytes.GetLength()), stdout);
}

// One instance is passed along for all paragraphs of a note, so the numbers add up over the whole
// note.
struct ObjectCounts
{
    int images = 0;
    int checkBoxes = 0;
    int alarms = 0;
    int attachments = 0;
    int links = 0;
    int boldCharacters = 0;
};

// The paragraph's text with each object as its bracketed name; counts its
// objects, links and bold characters.
CString DescribeLine(CRichTextLine& line, ObjectCounts& counts)
{
    CString strOut;
    const CString& strText = line.GetText();
    for (int i = 0; i < strText.GetLength(); ++i)
    {
        // Spaces and object characters count too when their font is bold; a position without a
        // font counts as not bold.
        const LOGFONTW* pFont = line.GetFontAt(i);
        counts.boldCharacters += pFont != nullptr && pFont->lfWeight >= FW_BOLD ? 1 : 0;
        // An object stands in the text as one ObjectCharacter. If no attachment belongs to it, the
        // character is printed as it is.
        CRichTextAttachment* pObject = strText[i] == ObjectCharacter ? line.GetAttachmentAt(i) : nullptr;
        if (pObject == nullptr)
        {
            strOut += strText[i];
        }
        else if (pObject->GetType() == AttachmentTypeCheckBox)
        {
            strOut += L"[checkbox]";
            ++counts.checkBoxes;
        }
        else if (pObject->GetType() == AttachmentTypeAlarm)
        {
            strOut += L"[alarm]";
            ++counts.alarms;
        }
        else if (pObject->GetImage() != nullptr)
        {
            // Decided by the picture, not by the type: an image attachment without a picture is
            // counted as a plain attachment.
            strOut += L"[image]";
            ++counts.images;
        }
        else
        {
            strOut += L"[attachment]";
            ++counts.attachments;
        }
    }
    for (int i = 0; i < strText.GetLength(); ++i)
    {
        // Links get a pass of their own because one link spans many characters but counts once.
        // For a link over 0 to 14, i jumps from 0 to 14 and the loop goes on at 15.
        int nLast = i;
        if (!line.GetLinkAt(i, nullptr, nullptr, &nLast).IsEmpty())
        {
            ++counts.links;
            // Never moves backwards, so the loop ends even if nLast lies before i.
            i = nLast > i ? nLast : i;
        }
    }
    return strOut;
}

// Merged areas: cells whose neighbours are merged into them.
int CountMergedCells(const CRichTextDocument& document)
{
    int nMerged = 0;
    const CTableManager& tables = document.GetTables();
    for (int t = 0; t < tables.GetTableCount(); ++t)
    {
        const CTableStructure* pTable = tables.GetTable(t);
        // A null table is skipped by the loop condition.
        for (int r = 0; pTable != nullptr && r < pTable->GetRowCount(); ++r)
        {
            for (int c = 0; c < pTable->GetColumnCount(); ++c)
            {
                int nCol = 0;
                int nRow = 0;
                // Both conditions must hold for a cell to count; the master's position is asked
                // for only because the call returns it.
                nMerged += pTable->IsPlainCell(c, r) && pTable->GetMergeMaster(c, r, &nCol, &nRow, true) ? 1 : 0;
            }
        }
    }
    return nMerged;
}

void PrintNote(CRichTextDocument& document)
{
    ObjectCounts counts;
    CString strOut = L"text:\n";
    for (int i = 0; i < document.GetLineCount(); ++i)
    {
        // The text must be built before the counts are formatted, since DescribeLine fills them on
        // the way.
        strOut += DescribeLine(*document.GetLine(i), counts) + L"\n";
    }
    CString strCounts;
    strCounts.Format(L"images: %d\ncheckboxes: %d\nalarms: %d\nattachments: %d\ntables: %d\nmerged cells: %d\n"
                     L"links: %d\nbold characters: %d\n",
                     counts.images, counts.checkBoxes, counts.alarms, counts.attachments,
                     document.GetTables().GetTableCount(), CountMergedCells(document), counts.links,
                     counts.boldCharacters);
    // Must come before the first output, or the C runtime would turn each LF into CR LF. The mode
    // stays set for the rest of the process.
    _setmode(_fileno(stdout), _O_BINARY); // lines end in LF alone
    PrintUtf8(strOut + strCounts);
    std::fflush(stdout);
}
} // namespace

int RunCopySampleCommand()
{
    EditorEnvironment environment;
    // Declared after the environment, so the window and its editor go away before the language
    // they use.
    CEditorWindow window(&environment.language);
    if (!window.Open(L"Skin gallery: sample note (copied; close to end)", true))
    {
        return 1;
    }
    CRichTextDocument note;
    BuildEditorSample(note, false);
    CFxEdit& edit = window.GetEditor();
    edit.LoadDocument(note, 0, 0, 0, 0, 0, nullptr);
    edit.SelectAll();
    edit.Copy();
    if (!::IsClipboardFormatAvailable(CF_UNICODETEXT))
    {
        std::fwprintf(stderr, L"skingallery: the clipboard took nothing\n");
        window.DestroyWindow();
        return 1;
    }
    std::printf("copied\n");
    // Output to a pipe is buffered; without the flush a waiting caller would not see the word
    // until the loop ends.
    std::fflush(stdout);
    RunGalleryMessageLoop();
    return 0;
}

int RunPasteCommand()
{
    EditorEnvironment environment;
    CEditorWindow window(&environment.language);
    if (!window.Open(L"Skin gallery: paste", false))
    {
        return 1;
    }
    CFxEdit& edit = window.GetEditor();
    edit.Paste(0);
    CRichTextDocument note;
    // The note is taken out while the editor window still exists; from here on printing needs only
    // the document.
    const bool bPasted = edit.SaveDocument(note, nullptr) && !edit.IsEmpty();
    window.DestroyWindow();
    if (!bPasted)
    {
        std::fwprintf(stderr, L"skingallery: nothing was pasted\n");
        return 1;
    }
    PrintNote(note);
    return 0;
}
