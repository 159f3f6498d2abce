/*
 * Feeds an OLE drag with the selection in several formats and with its file attachments as virtual
 * files. StartDrag calls Offer, which caches the ready blocks and a descriptor listing the files,
 * then runs the drag. The contents of a file are produced in OnRenderFileData when the target asks
 * for them by index. Both steps list the attachments of m_fragment, so this copy must stay
 * unchanged until the drag is over. After a move the editor deletes the dragged selection, and at
 * the end the source is emptied.
 */
#include "FxEditDataSource.h"

#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/Logger.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/editor/win32/FxEdit.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>

// The block is allocated with kDescriptorBytes per record but filled through the structure, so a
// difference between the two sizes would put records outside the memory reserved for them.
static_assert(sizeof(FILEDESCRIPTORW) == CFxEditDataSource::kDescriptorBytes, "FILEDESCRIPTORW layout");

CFxEditDataSource::CFxEditDataSource(CFxEdit* pEditor) : m_pEditor(pEditor)
{
}

// The position in this list is the index by which a target requests file contents. Descriptor and
// rendering both rely on this order, so a change of the filter or the order has to apply to both.
std::vector<const CRichTextAttachment*> CFxEditDataSource::ListFileAttachments(const CRichTextDocument& fragment)
{
    std::vector<const CRichTextAttachment*> files;
    for (int i = 0; i < fragment.GetLineCount(); ++i)
    {
        const CRichTextLine* pLine = fragment.GetLine(i);
        if (pLine == nullptr || !pLine->HasAttachmentOfType(AttachmentTypeFile))
        {
            continue;
        }
        for (int k = 0; k < pLine->GetAttachmentCount(); ++k)
        {
            const CRichTextAttachment* pObject = pLine->GetAttachment(k);
            if (pObject != nullptr && pObject->GetType() == AttachmentTypeFile)
            {
                files.push_back(pObject);
            }
        }
    }
    return files;
}

// Room for one record more than listed, all zero but the listed fields.
HGLOBAL CFxEditDataSource::BuildFileGroupDescriptor(const std::vector<const CRichTextAttachment*>& files)
{
    const size_t nCount = files.size();
    // Two files need 4 + 3 * 592 = 1780 bytes: the count, two records and the spare one. Zeroed
    // memory also leaves the fields that are not set below at 0.
    HGLOBAL hBlock = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(UINT) + (nCount + 1) * kDescriptorBytes);
    auto* pGroup = hBlock != nullptr ? static_cast<FILEGROUPDESCRIPTORW*>(::GlobalLock(hBlock)) : nullptr;
    if (pGroup == nullptr)
    {
        if (hBlock != nullptr)
        {
            ::GlobalFree(hBlock);
        }
        return nullptr;
    }
    pGroup->cItems = static_cast<UINT>(nCount);
    for (size_t i = 0; i < nCount; ++i)
    {
        FILEDESCRIPTORW& record = pGroup->fgd[i];
        const ULONGLONG nSize = static_cast<ULONGLONG>(files[i]->GetFileSize());
        // The flags tell the target which fields are filled in: the attributes and the size.
        record.dwFlags = FD_ATTRIBUTES | FD_FILESIZE;
        record.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        // The 64-bit size is split into two halves. A file of 5368709120 bytes (5 GB) gives 1 in
        // the high part and 1073741824 in the low part.
        record.nFileSizeHigh = static_cast<DWORD>(nSize >> 32);
        record.nFileSizeLow = static_cast<DWORD>(nSize & 0xFFFFFFFFu);
        const CString& strName = files[i]->GetFileName();
        // Longer names are cut so that the terminator still fits into the 260 characters of
        // cFileName: of a 300-character name 258 are copied, and the zero goes to index 258.
        const int nLength = std::min(strName.GetLength(), kMaxNameLength);
        std::memcpy(record.cFileName, strName.GetString(), static_cast<size_t>(nLength) * sizeof(wchar_t));
        record.cFileName[nLength] = 0;
    }
    ::GlobalUnlock(hBlock);
    return hBlock;
}

void CFxEditDataSource::Offer(HGLOBAL hText, HGLOBAL hUnicodeText, HGLOBAL hHtml, HGLOBAL hRtf, HGLOBAL hNative,
                              HGLOBAL hDib, const CRichTextDocument& fragment)
{
    const std::pair<CLIPFORMAT, HGLOBAL> blocks[] = {
        {CF_UNICODETEXT, hUnicodeText},
        {CF_TEXT, hText},
        {static_cast<CLIPFORMAT>(GetHtmlClipboardFormat()), hHtml},
        {static_cast<CLIPFORMAT>(GetRtfClipboardFormat()), hRtf},
        {static_cast<CLIPFORMAT>(GetRichTextClipboardFormat()), hNative},
        {CF_DIB, hDib}};
    for (const auto& [cfFormat, hBlock] : blocks)
    {
        // The source took over the blocks, so one whose format could not be registered is freed
        // here instead of being cached. Null blocks are passed over.
        if (hBlock != nullptr && cfFormat != 0)
        {
            CacheGlobalData(cfFormat, hBlock);
        }
        else if (hBlock != nullptr)
        {
            ::GlobalFree(hBlock);
        }
    }
    // The copy comes before the listing because the list holds pointers into the document it was
    // made from; the caller's fragment need not outlive the call.
    m_fragment = fragment;
    const std::vector<const CRichTextAttachment*> files = ListFileAttachments(m_fragment);
    const CLIPFORMAT cfGroup = static_cast<CLIPFORMAT>(GetFileGroupDescriptorClipboardFormat());
    const CLIPFORMAT cfContents = static_cast<CLIPFORMAT>(GetFileContentsClipboardFormat());
    if (files.empty() || cfGroup == 0 || cfContents == 0)
    {
        return;
    }
    HGLOBAL hGroup = BuildFileGroupDescriptor(files);
    if (hGroup == nullptr)
    {
        return;
    }
    FORMATETC format = {cfGroup, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    CacheGlobalData(cfGroup, hGroup, &format);
    format.cfFormat = cfContents;
    // Only the descriptor is cached. The contents are announced here and written in
    // OnRenderFileData, so attachments that the target never requests are not written out.
    DelayRenderFileData(cfContents, &format);
}

DROPEFFECT CFxEditDataSource::StartDrag(HGLOBAL hText, HGLOBAL hUnicodeText, HGLOBAL hHtml, HGLOBAL hRtf,
                                        HGLOBAL hNative, HGLOBAL hDib, const CRichTextDocument& fragment)
{
    DROPEFFECT effect = DROPEFFECT_NONE;
    try
    {
        Offer(hText, hUnicodeText, hHtml, hRtf, hNative, hDib, fragment);
        m_bDragging = true;
        effect = DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
        m_bDragging = false;
        // A copy or a refused drop leaves the note as it is. The read-only state is asked again
        // after the drag, and once more in OnMoveCompleted, which can also be called from outside.
        if (effect == DROPEFFECT_MOVE && m_pEditor != nullptr && !m_pEditor->IsReadOnly())
        {
            OnMoveCompleted();
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEditDataSource::StartDrag");
        effect = DROPEFFECT_NONE;
    }
    // Repeated for the path through the handler, where the reset after DoDragDrop was skipped;
    // IsDragging would otherwise stay true.
    m_bDragging = false;
    Empty();
    m_fragment = CRichTextDocument();
    return effect;
}

void CFxEditDataSource::OnMoveCompleted()
{
    if (m_pEditor != nullptr && !m_pEditor->IsReadOnly())
    {
        m_pEditor->DeleteDraggedSelection();
    }
}

// The attachment at the requested index of the virtual file list.
BOOL CFxEditDataSource::OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile)
{
    try
    {
        if (lpFormatEtc == nullptr || pFile == nullptr || lpFormatEtc->cfFormat != GetFileContentsClipboardFormat())
        {
            return FALSE;
        }
        const std::vector<const CRichTextAttachment*> files = ListFileAttachments(m_fragment);
        // With three attachments the indexes 0 to 2 are valid. An index of -1, which stands for
        // the whole object in OLE, is refused as well.
        if (lpFormatEtc->lindex < 0 || static_cast<size_t>(lpFormatEtc->lindex) >= files.size())
        {
            return FALSE;
        }
        const CRichTextAttachment* pObject = files[static_cast<size_t>(lpFormatEtc->lindex)];
        const CChunkedBuffer* pData = pObject->GetFileData();
        if (pData == nullptr || !pData->Write(*pFile))
        {
            LogPrintf(L"Error: An error ocurred on saving attachment file %s to disk [drag N drop]",
                      pObject->GetFileName().GetString());
            return FALSE;
        }
        return TRUE;
    }
    catch (...)
    {
        // The request comes from the OLE side, so an exception ends here as a plain failure.
        return FALSE;
    }
}
