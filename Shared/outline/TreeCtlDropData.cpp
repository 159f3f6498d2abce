// CTreeCtl: what a drop inserts: tree items (moved or copied) and documents
// of other programs as new notes.
#include "TreeCtl.h"

#include "Shared/convert/HtmlImport.h"
#include "Shared/convert/RtfReader.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/framework/COleDropTarget.h"
#include "Shared/images/DibImage.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeNoteNode.h"

#include <climits>
#include <memory>

namespace
{
// Converts dropped global memory into tree content. DropTreeData moves the remembered source items
// through DropMovedItems or pastes serialized nodes, while the rich text, HTML, RTF, text and
// image methods each build a document and pass it to DropDocument, which adds it as a note at the
// drop position. CLockedBlock keeps the memory locked while it is read. SetDragSourceItems must
// run before a drop that is to move items, and ClearDragSourceItems ends that state.
const int kArchiveBuffer = 4096;
// Deeper pictures are kept as 24-bit ones.
const WORD kMaxImageBitCount = 24;

// The locked bytes of a global block; empty when it cannot be locked.
class CLockedBlock
{
public:
    // The initializers depend on the order in which the fields are declared: the size is asked for
    // only after the lock succeeded, so a failed lock leaves null and 0.
    explicit CLockedBlock(HGLOBAL hData)
        : m_hData(hData), m_pBytes(hData != nullptr ? static_cast<const BYTE*>(::GlobalLock(hData)) : nullptr),
          m_nSize(m_pBytes != nullptr ? ::GlobalSize(hData) : 0)
    {
    }
    ~CLockedBlock()
    {
        if (m_pBytes != nullptr)
        {
            ::GlobalUnlock(m_hData);
        }
    }
    const BYTE* Bytes() const { return m_pBytes; }
    size_t Size() const { return m_nSize; }
    // Sizes above UINT_MAX count as empty because callers cast the size to 32 bits, which would
    // cut it off.
    bool IsEmpty() const { return m_pBytes == nullptr || m_nSize == 0 || m_nSize > UINT_MAX; }

    // A copy would unlock the same block a second time.
    CLockedBlock(const CLockedBlock&) = delete;
    CLockedBlock& operator=(const CLockedBlock&) = delete;

private:
    HGLOBAL m_hData;
    const BYTE* m_pBytes;
    size_t m_nSize;
};
} // namespace

void CTreeCtl::SetDragSourceItems(const std::vector<CRecordId>& ids, bool bDefaultFolder)
{
    m_draggedIds = ids;
    m_bDraggedDefaultFolder = bDefaultFolder;
}

void CTreeCtl::ClearDragSourceItems()
{
    m_draggedIds.clear();
    m_bDraggedDefaultFolder = false;
}

bool CTreeCtl::DropTreeData(HGLOBAL hData, DWORD dwDropEffect, CPoint point)
{
    // A drag of the default folder takes the move path whatever the effect is. Otherwise a move
    // needs remembered ids; without them the serialized data is pasted as a copy.
    if ((dwDropEffect == DROPEFFECT_MOVE && !m_draggedIds.empty()) || m_bDraggedDefaultFolder)
    {
        return DropMovedItems(m_draggedIds, point);
    }
    const TreeDropPosition pos = HitTestDrop(point, false);
    if (!pos.ok)
    {
        return false;
    }
    auto* pTarget = static_cast<CTreeFolderNode*>(pos.target);
    if (!OpenDropTarget(pTarget))
    {
        return false;
    }
    CLockedBlock block(hData);
    if (block.IsEmpty())
    {
        return true;
    }
    CTreeNode* pFirst = nullptr;
    pTarget->PasteSerializedNodes(pos.index, m_nFilterMode != 0, block.Bytes(), static_cast<UINT32>(block.Size()),
                                  &pFirst);
    ShowDroppedItem(pTarget, pFirst);
    return true;
}

bool CTreeCtl::DropDocument(const CRichTextDocument& document, CPoint point)
{
    // The data comes from outside the tree, so the current selection does not limit where it may
    // go.
    const TreeDropPosition pos = HitTestDrop(point, true);
    if (!pos.ok || document.IsEmpty())
    {
        return false;
    }
    auto* pTarget = static_cast<CTreeFolderNode*>(pos.target);
    CTreeNode* pNote = pTarget->AddNoteWithDocument(m_nFilterMode != 0, pos.index, document);
    if (pNote == nullptr)
    {
        return false;
    }
    ShowDroppedItem(pTarget, pNote);
    return true;
}

bool CTreeCtl::DropRichTextData(HGLOBAL hData, CPoint point)
{
    CRichTextDocument document;
    {
        // The inner scope ends the lock before DropDocument changes the tree; the other document
        // formats do the same.
        CLockedBlock block(hData);
        if (block.IsEmpty())
        {
            return false;
        }
        try
        {
            // The memory file only reads: the bytes are not changed.
            CMemFile file(const_cast<BYTE*>(block.Bytes()), static_cast<UINT>(block.Size()));
            // Declared after the file, so the archive is destroyed first, while the file it uses
            // still exists.
            CArchive ar(&file, CArchive::load, kArchiveBuffer);
            if (SerializeRichText(document, ar) != 0)
            {
                return false;
            }
        }
        catch (...)
        {
            // Damaged data can make the archive throw; the drop is then refused before the tree is
            // touched.
            return false;
        }
    }
    return DropDocument(document, point);
}

bool CTreeCtl::DropHtml(HGLOBAL hData, CPoint point)
{
    CRichTextDocument document;
    {
        CLockedBlock block(hData);
        // The importer takes an int length, so a larger block is read only up to this limit.
        const int nLength = static_cast<int>(std::min<size_t>(block.Size(), INT_MAX - 2));
        if (block.IsEmpty() || !ImportHtmlUtf8(document, block.Bytes(), nLength, CString(), true, 0))
        {
            return false;
        }
    }
    return DropDocument(document, point);
}

bool CTreeCtl::DropRtf(HGLOBAL hData, CPoint point)
{
    CRichTextDocument document;
    {
        CLockedBlock block(hData);
        if (block.IsEmpty() || !ImportRtf(document, block.Bytes(), block.Size(), false))
        {
            return false;
        }
    }
    return DropDocument(document, point);
}

bool CTreeCtl::DropText(HGLOBAL hData, CPoint point)
{
    CRichTextDocument document;
    {
        CLockedBlock block(hData);
        if (block.IsEmpty())
        {
            return false;
        }
        // The block need not end with a zero: read at most its size.
        const auto* pText = reinterpret_cast<const wchar_t*>(block.Bytes());
        // Counted in whole characters: a block of 7 bytes gives 3 with two-byte characters, and
        // the odd byte is ignored.
        const size_t nMax = block.Size() / sizeof(wchar_t);
        size_t nLength = 0;
        while (nLength < nMax && pText[nLength] != 0)
        {
            ++nLength;
        }
        // A block that starts with a zero holds no text and makes no note.
        if (nLength == 0)
        {
            return false;
        }
        SetDocumentPlainText(document, CString(pText, static_cast<int>(std::min<size_t>(nLength, INT_MAX))));
    }
    return DropDocument(document, point);
}

bool CTreeCtl::DropImage(HGLOBAL hData, CPoint point)
{
    CRichTextDocument document;
    {
        CLockedBlock block(hData);
        auto pImage = std::make_unique<CDibImage>();
        if (block.IsEmpty() || !pImage->SetPackedDib(block.Bytes(), block.Size()) ||
            !IsValidDibHeader(pImage->GetHeader()))
        {
            return false;
        }
        // A 32-bit picture is converted here, while an 8-bit one keeps its format.
        if (pImage->GetBitCount() > kMaxImageBitCount)
        {
            pImage->ConvertTo24Bit();
        }
        CRichTextAttachment object(AttachmentTypeImage);
        // After release() this function no longer frees the image; on the earlier return the
        // unique_ptr still does.
        object.SetImage(pImage.release(), 1);
        CRichTextLine line;
        line.InsertAttachment(0, object);
        document.InsertLine(line);
    }
    return DropDocument(document, point);
}
