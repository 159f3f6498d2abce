/*
 * Takes data dropped on the editor and inserts it at the drop point. OnDrop checks the format,
 * finds the target, removes the source when the editor's own selection is being moved, and puts
 * the caret on the target. DropFiles then handles a list of files and DropObject a single block of
 * text, rich text, image or file name. The source has to go before the insertion, with the target
 * carried through that deletion, since both may lie in the same text.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Logger.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/images/DibImage.h"
#include "Shared/editor/win32/DroppedFileList.h"

#include <cwchar>
#include <memory>

namespace
{
// Ctrl alone (no Shift, Alt or Windows key) asks for links instead of
// attachments.
bool IsLinkOnlyKeyState()
{
    // The high bit of GetKeyState tells whether the key is down; the low bit is just the toggle
    // state.
    auto down = [](int nKey) { return (::GetKeyState(nKey) & 0x8000) != 0; };
    return down(VK_CONTROL) && !down(VK_SHIFT) && !down(VK_MENU) && !down(VK_LWIN) && !down(VK_RWIN);
}

// The rich byte formats go through the paste readers; a block they cannot
// read is refused, so the drop target offers the next format.
bool IsRichDropFormat(UINT nFormat)
{
    // Registering a clipboard format yields 0 on failure, so 0 is ruled out before it could match
    // such a getter.
    return nFormat != 0 && (nFormat == GetRichTextClipboardFormat() || nFormat == GetHtmlClipboardFormat() ||
                            nFormat == GetRtfClipboardFormat());
}

// A locked block for the length of a scope.
class CGlobalLock
{
public:
    explicit CGlobalLock(HGLOBAL hData) : m_hData(hData), m_pData(::GlobalLock(hData)) {}
    ~CGlobalLock()
    {
        if (m_pData != nullptr)
        {
            ::GlobalUnlock(m_hData);
        }
    }
    const void* Get() const { return m_pData; }
    SIZE_T GetSize() const { return m_pData != nullptr ? ::GlobalSize(m_hData) : 0; }

    CGlobalLock(const CGlobalLock&) = delete;
    CGlobalLock& operator=(const CGlobalLock&) = delete;

private:
    HGLOBAL m_hData;
    void* m_pData;
};

// UTF-16 text of the block up to its first zero or its end.
CString BlockText(const CGlobalLock& block)
{
    const auto* pText = static_cast<const wchar_t*>(block.Get());
    if (pText == nullptr)
    {
        return CString();
    }
    const size_t nMax = block.GetSize() / sizeof(wchar_t);
    return CString(pText, static_cast<int>(wcsnlen(pText, nMax)));
}
} // namespace

void CFxEdit::RegisterDropTarget()
{
    m_dropTarget.RegisterEditor();
}

bool CFxEdit::OnDrop(HGLOBAL hData, DROPEFFECT dropEffect, POINT ptClient, UINT nFormat)
{
    CStatusMessageScope busy(MainStatusPane, LoadingText(), CString());
    const bool bFiles = nFormat == CF_HDROP || nFormat == GetFileNameClipboardFormat();
    const bool bRich = IsRichDropFormat(nFormat);
    if (hData == nullptr || (!bFiles && !bRich && nFormat != CF_UNICODETEXT && nFormat != CF_DIB) ||
        m_layout.GetParagraphCount() == 0)
    {
        return false;
    }
    // Read once at the start, so all files of one drop are treated alike.
    const bool bLinkOnly = IsLinkOnlyKeyState();
    try
    {
        EditPosition target = HitTest(ptClient, false);
        EditPosition start;
        EditPosition end;
        bool bCells = false;
        GetSelectionRange(&start, &end, &bCells, false);
        const bool bOwnDrag = m_dataSource.IsDragging();
        // The edges count as inside. Dropping a selection onto itself is refused here, before
        // anything has been deleted.
        if (bOwnDrag && start <= target && target <= end)
        {
            return false;
        }
        if (bOwnDrag && dropEffect == DROPEFFECT_MOVE)
        {
            // The target is passed along because the deletion shifts it: a drop point two
            // paragraphs below a removed paragraph moves up by one. Neither redraw nor
            // notification is asked for at this point.
            DeleteSelection(false, false, &target, false);
        }
        // Collapses the selection, so the insertion goes in at the target and does not work on the
        // old selection.
        m_anchor = target;
        m_caret = target;
        if (nFormat == CF_HDROP)
        {
            DropFiles(hData, bLinkOnly);
        }
        else if (!DropObject(hData, nFormat, bLinkOnly) && bRich)
        {
            return false;
        }
        SetFocus();
        ScrollCaretIntoView();
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnDrop");
        return false;
    }
}

// Each dropped path that exists: a link for folders and with Ctrl alone,
// else an attachment. True when any was inserted.
bool CFxEdit::DropFiles(HGLOBAL hData, bool bLinkOnly)
{
    bool bInserted = false;
    for (const CString& strPath : GetDroppedFilePaths(static_cast<HDROP>(hData)))
    {
        if (!FileExists(strPath))
        {
            continue;
        }
        // Caught for each file, so that one that fails does not stop the rest.
        try
        {
            const bool bLink = bLinkOnly || FolderExists(strPath);
            // The insertion stands before the test of bInserted. The other way round, the first
            // success would short-circuit the call and skip all later files.
            bInserted = (bLink ? InsertFileLink(strPath) : ImportAttachmentFile(strPath)) || bInserted;
        }
        catch (...)
        {
            LogPrintf(L"Error: General exception caught on dropping %s", strPath.GetString());
        }
    }
    return bInserted;
}

bool CFxEdit::DropObject(HGLOBAL hData, UINT nFormat, bool bLinkOnly)
{
    CGlobalLock block(hData);
    if (block.Get() == nullptr)
    {
        return false;
    }
    if (nFormat == CF_UNICODETEXT)
    {
        InsertText(BlockText(block), true, true);
        return true;
    }
    const auto* pBytes = static_cast<const BYTE*>(block.Get());
    if (nFormat == GetRichTextClipboardFormat())
    {
        return PasteRichTextData(pBytes, block.GetSize());
    }
    if (nFormat == GetHtmlClipboardFormat())
    {
        return PasteHtmlData(pBytes, block.GetSize());
    }
    if (nFormat == GetRtfClipboardFormat())
    {
        return PasteRtfData(pBytes, block.GetSize());
    }
    if (nFormat == CF_DIB)
    {
        const auto* pHeader = static_cast<const BITMAPINFOHEADER*>(block.Get());
        // The size is compared first, since the header fields may be read only if the block is
        // large enough to hold them.
        if (block.GetSize() < sizeof(BITMAPINFOHEADER) || !IsValidDibHeader(pHeader))
        {
            return false;
        }
        auto pImage = std::make_unique<CDibImage>();
        // If the image cannot be read, the unique_ptr frees it. Ownership is released only for the
        // call to InsertImage.
        return pImage->SetPackedDib(block.Get(), block.GetSize()) && InsertImage(pImage.release());
    }
    // What remains is the file name format, whose block holds one path as UTF-16 text.
    const CString strPath = BlockText(block);
    if (strPath.IsEmpty())
    {
        return false;
    }
    return (bLinkOnly || FolderExists(strPath)) ? InsertFileLink(strPath) : ImportAttachmentFile(strPath);
}
