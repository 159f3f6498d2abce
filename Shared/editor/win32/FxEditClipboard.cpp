/*
 * Turns the editor's selection into global memory blocks for the clipboard and carries out copy
 * and cut. Copy takes the selection as a document fragment and as plain text, lets one renderer
 * per format build a block, and passes the list to PutOnClipboard. A renderer answers null when it
 * has nothing to offer, and that format is left out. Ownership runs through the list: entries that
 * the clipboard took become null, and Copy frees what remains. Cut deletes the selection after
 * Copy has reported success.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/StatusMessageScope.h"
#include "Shared/convert/HtmlWriter.h"
#include "Shared/convert/RtfWriter.h"
#include "Shared/core/Logger.h"
#include "Shared/core/TextEncoding.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/images/DibImage.h"
#include "Shared/editor/win32/ClipboardBlock.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"

#include <climits>
#include <vector>

namespace
{
const UINT kNativeGrowExtra = 65535;
const int kNativeArchiveBuffer = 4096;

CString FirstLineText(const CRichTextDocument& fragment)
{
    return fragment.GetLineCount() > 0 ? fragment.GetLine(0)->GetText() : CString();
}

// Objects whose HTML form is written to files: pictures and attached files.
bool WritesFile(const CRichTextAttachment& object)
{
    return object.GetType() == AttachmentTypeImage || object.GetType() == AttachmentTypeFile;
}

// A copy of the fragment without the objects that the HTML writer would put
// into files, for notes whose content must not reach the disk unprotected.
CRichTextDocument WithoutFileObjects(const CRichTextDocument& fragment)
{
    CRichTextDocument copy(fragment);
    for (int i = 0; i < copy.GetLineCount(); ++i)
    {
        CRichTextLine* pLine = copy.GetLine(i);
        // Runs from the last object to the first, because a deletion shifts the indexes of the
        // objects behind it; a forward loop would skip the neighbour of each deleted object.
        for (int k = pLine->GetAttachmentCount() - 1; k >= 0; --k)
        {
            const CRichTextAttachment* pObject = pLine->GetAttachment(k);
            if (pObject != nullptr && WritesFile(*pObject))
            {
                // An object takes up one character of its line, so deleting that single character
                // at its position removes it.
                pLine->DeleteText(pObject->GetPosition(), 1);
            }
        }
    }
    return copy;
}

// The packed bitmap of an object when it carries a picture with a valid
// header, else null.
const CDibImage* PictureOf(CRichTextAttachment* pObject)
{
    if (pObject == nullptr ||
        (pObject->GetType() != AttachmentTypeImage && pObject->GetType() != AttachmentTypeFile))
    {
        return nullptr;
    }
    const CDibImage* pImage = pObject->GetImage();
    if (pImage == nullptr || pImage->GetBlock() == nullptr || !IsValidDibHeader(pImage->GetHeader()))
    {
        return nullptr;
    }
    return pImage;
}

} // namespace

// ---- renderers ----

HGLOBAL CFxEdit::RenderClipText(const CString& strText)
{
    // The ANSI code page: what readers of CF_TEXT expect.
    const CStringA strBytes(strText);
    return strBytes.IsEmpty() ? nullptr : MakeClipboardBlock(strBytes.GetString(), strBytes.GetLength(), 1);
}

HGLOBAL CFxEdit::RenderClipUnicodeText(const CString& strText)
{
    return strText.IsEmpty()
               ? nullptr
               : MakeClipboardBlock(strText.GetString(), strText.GetLength() * sizeof(wchar_t), sizeof(wchar_t));
}

HGLOBAL CFxEdit::RenderClipHtml(const CRichTextDocument& fragment)
{
    CString strPage;
    CString strFolder;
    CString strFilesFolder;
    // A protected note exports the reduced copy and passes true as the last argument; other notes
    // export the fragment as it is. A new call to ExportHtml here must keep that distinction, or
    // the pictures and files of a protected note are handed to the writer.
    const bool bWritten =
        m_bProtectedNote
            ? ExportHtml(WithoutFileObjects(fragment), strPage, FirstLineText(fragment), strFolder, strFilesFolder,
                         true, true)
            : ExportHtml(fragment, strPage, FirstLineText(fragment), strFolder, strFilesFolder, true, false);
    if (!bWritten || strPage.IsEmpty())
    {
        return nullptr;
    }
    // The HTML clipboard format is UTF-8 by definition, so the wide page is converted before the
    // clipboard text is made from it.
    const CStringA strText = MakeHtmlClipboardText(WideToUtf8(strPage.GetString()));
    return MakeClipboardBlock(strText.GetString(), strText.GetLength(), 1);
}

HGLOBAL CFxEdit::RenderClipRtf(const CRichTextDocument& fragment)
{
    CStringA strRtf;
    if (!WriteRtf(fragment, strRtf) || strRtf.IsEmpty())
    {
        return nullptr;
    }
    return MakeClipboardBlock(strRtf.GetString(), strRtf.GetLength(), 1);
}

HGLOBAL CFxEdit::RenderClipNative(const CRichTextDocument& fragment)
{
    const LONGLONG nEstimate = fragment.GetMemorySize();
    // The estimate plus a reserve becomes the grow step of the memory file, so that a typical
    // fragment needs few reallocations. An estimate of 100000 gives 165535. From 2147418112
    // (INT_MAX - 65535) upwards the sum would pass INT_MAX, and the reserve alone is used.
    const UINT nGrow =
        nEstimate >= static_cast<LONGLONG>(INT_MAX) - kNativeGrowExtra ? kNativeGrowExtra
                                                                        : static_cast<UINT>(nEstimate) + kNativeGrowExtra;
    CMemFile file(nGrow);
    {
        CArchive ar(&file, CArchive::store, kNativeArchiveBuffer);
        // The archive's serializer takes a modifiable document.
        CRichTextDocument copy(fragment);
        if (SerializeRichText(copy, ar) != 0)
        {
            return nullptr;
        }
        // Closing flushes the archive's own 4096-byte buffer into the file. The block must be made
        // after this, otherwise the tail of the document would be missing from it.
        ar.Close();
    }
    return MakeClipboardBlock(file.GetBuffer(), static_cast<size_t>(file.GetLength()), 0);
}

// Offers a single bitmap: the first picture in document order whose block is complete. Later
// pictures are not looked at once one is found.
HGLOBAL CFxEdit::RenderClipDib(const CRichTextDocument& fragment)
{
    for (int i = 0; i < fragment.GetLineCount(); ++i)
    {
        const CRichTextLine* pLine = fragment.GetLine(i);
        for (int k = 0; k < pLine->GetAttachmentCount(); ++k)
        {
            const CDibImage* pImage = PictureOf(pLine->GetAttachment(k));
            if (pImage != nullptr)
            {
                const BITMAPINFOHEADER* pHeader = pImage->GetHeader();
                const ULONGLONG nSize = GetPackedDibSize(pHeader->biWidth, pHeader->biHeight, pHeader->biBitCount,
                                                         GetDibColorCount(pHeader), pHeader->biCompression);
                // The size computed from the header is checked against the bytes really held. If
                // the header describes 5000 bytes and the block has 4000, copying would read past
                // its end, so the search goes on with the next object; if the block has 6000, the
                // first 5000 are copied.
                if (nSize > pImage->GetBlockSize())
                {
                    continue;
                }
                return MakeClipboardBlock(pImage->GetBlock(), static_cast<size_t>(nSize), 0);
            }
        }
    }
    return nullptr;
}

// ---- copy and cut ----

bool CFxEdit::CanCopy() const
{
    // Equal anchor and caret mean an empty selection. Password fields never give out their text,
    // and since CanCut asks here too, they cannot be cut from either.
    return !m_bPassword && m_anchor != m_caret;
}

bool CFxEdit::CanCut() const
{
    return !m_bReadOnly && CanCopy();
}

// The blocks that the clipboard takes are set to null; true when it took
// the first (the text form).
bool CFxEdit::PutOnClipboard(std::vector<std::pair<UINT, HGLOBAL>>& blocks)
{
    if (!::OpenClipboard(m_hWnd))
    {
        LogPrintf(L"Error: Unable to open clipboard [Edit->Copy]");
        return false;
    }
    ::EmptyClipboard();
    for (auto& block : blocks)
    {
        // A format id of 0 means that its registration failed. After a successful SetClipboardData
        // the system owns the handle, so it is set to null and Copy will not free it again.
        if (block.first != 0 && block.second != nullptr && ::SetClipboardData(block.first, block.second) != nullptr)
        {
            block.second = nullptr;
        }
    }
    ::CloseClipboard();
    // A first block that was null from the start would also count as taken, so the caller must
    // check it before the call, as Copy does.
    return !blocks.empty() && blocks.front().second == nullptr;
}

bool CFxEdit::Copy()
{
    // Declared outside the try block so that the loop at the end can free the blocks that the
    // clipboard refused. On the early return the list is still empty.
    std::vector<std::pair<UINT, HGLOBAL>> blocks;
    bool bCopied = false;
    try
    {
        CStatusMessageScope busy(MainStatusPane, GetBusyStatusText(L"MAIN_WND_STATUS_WAIT"), CString());
        if (!CanCopy())
        {
            return false;
        }
        CRichTextDocument fragment;
        CopySelectionToFragment(fragment, -1, false);
        CString strText;
        GetSelectedText(strText, -1);
        // The ANSI text has to stay first: the check below reads index 0, and PutOnClipboard
        // derives its result from the front entry.
        blocks = {{CF_TEXT, RenderClipText(strText)},
                  {CF_UNICODETEXT, RenderClipUnicodeText(strText)},
                  {GetHtmlClipboardFormat(), RenderClipHtml(fragment)},
                  {GetRtfClipboardFormat(), RenderClipRtf(fragment)},
                  {GetRichTextClipboardFormat(), RenderClipNative(fragment)},
                  {CF_DIB, RenderClipDib(fragment)}};
        // Without the text form nothing is put on the clipboard.
        if (blocks[0].second != nullptr)
        {
            bCopied = PutOnClipboard(blocks);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::Copy");
    }
    for (const auto& block : blocks)
    {
        if (block.second != nullptr)
        {
            ::GlobalFree(block.second);
        }
    }
    return bCopied;
}

void CFxEdit::Cut()
{
    if (!CanCut())
    {
        return;
    }
    // What did not reach the clipboard stays in the note.
    if (Copy() && !m_bReadOnly)
    {
        DeleteSelection(true, true, nullptr, false);
    }
}
