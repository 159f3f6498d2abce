/*
 * Turns a set of tree nodes into an OLE drag offer and runs the drag. StartDrag calls Offer, which
 * clears the previous offer, caches the tree data and text blocks, tells the tree which ids are
 * dragged and lists the notes as virtual files; DoDragDrop then runs until the drop or a cancel.
 * File contents are not built up front: the target asks by index and OnRenderFileData renders the
 * note at that position in m_draggedNotes. That list and the file group descriptor must therefore
 * keep the same order, and the nodes must stay alive until Finish clears the offer.
 */
#include "TreeDataSource.h"

#include "Shared/convert/HtmlWriter.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/TextEncoding.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/framework/CSharedFile.h"
#include "Shared/outline/ItemsClipboard.h"
#include "Shared/outline/TreeCtl.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeNoteNode.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>

// The block is sized with kDescriptorBytes but filled through fgd[i], so both must agree or the
// last records would lie outside the allocation.
static_assert(sizeof(FILEDESCRIPTORW) == CTreeDataSource::kDescriptorBytes, "FILEDESCRIPTORW layout");

namespace
{
const UINT kGrowBytes = 4096;

bool IsHeld(int nVirtKey)
{
    // The high bit means the key is down; the low bit is the toggle state and must not count.
    return (::GetKeyState(nVirtKey) & 0x8000) != 0;
}
} // namespace

CTreeDataSource::CTreeDataSource(CTreeCtl* pTree) : m_pTree(pTree)
{
}

CTreeDataSource::~CTreeDataSource()
{
    Finish();
}

CString CTreeDataSource::MakeNoteFileName(CTreeNode* pNote, const CString& strUntitled)
{
    CString strName = MakeValidFileName(pNote->GetTitle(false));
    if (strName.IsEmpty())
    {
        // The fallback is cleaned as well, because it is a translated text and may hold characters
        // a file name cannot; L"Note" covers the case that nothing is left of it.
        strName = MakeValidFileName(strUntitled);
    }
    if (strName.IsEmpty())
    {
        strName = L"Note";
    }
    const CString strExtension = L".html";
    if (strName.GetLength() + strExtension.GetLength() > kMaxNameLength)
    {
        // The title is cut, not the extension: a 300-character title keeps 259 - 5 = 254
        // characters and still ends in .html.
        strName.Truncate(kMaxNameLength - strExtension.GetLength());
    }
    return strName + strExtension;
}

bool CTreeDataSource::RenderNoteHtml(CTreeNoteNode* pNote, CStringA& strPage)
{
    CRichTextDocument document;
    if (pNote == nullptr || !pNote->GetDocument(document))
    {
        return false;
    }
    CString strHtml;
    CString strFolder;
    CString strFilesFolder;
    // On failure strPage stays as the caller passed it, since it is assigned only after the export
    // has succeeded.
    if (!ExportHtml(document, strHtml, pNote->GetTitle(false), strFolder, strFilesFolder, true, false))
    {
        return false;
    }
    strPage = WideToUtf8(strHtml);
    return true;
}

// Room for one record more than listed, all zero but the listed fields.
HGLOBAL CTreeDataSource::BuildFileGroupDescriptor(const std::vector<CTreeNode*>& notes) const
{
    const size_t nCount = notes.size();
    // The UINT holds cItems and the records follow it: two notes give 4 + 3 * 592 = 1780 bytes.
    // GMEM_MOVEABLE is what OLE expects of a block passed as TYMED_HGLOBAL.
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
    CLanguage* pLanguage = m_pTree != nullptr ? m_pTree->GetLanguage() : nullptr;
    const CString strUntitled =
        pLanguage != nullptr ? CString(pLanguage->GetString(L"ITEMINFODLG_ITEM_TYPE_NOTE")) : CString(L"Note");
    pGroup->cItems = static_cast<UINT>(nCount);
    for (size_t i = 0; i < nCount; ++i)
    {
        FILEDESCRIPTORW& record = pGroup->fgd[i];
        record.dwFlags = FD_ATTRIBUTES;
        record.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        const CString strName = MakeNoteFileName(notes[i], strUntitled);
        // At most 259 characters are copied, so the terminating zero lands at index 259 at the
        // latest, the last element of the 260-character cFileName.
        const int nLength = std::min(strName.GetLength(), kMaxNameLength);
        std::memcpy(record.cFileName, strName.GetString(), static_cast<size_t>(nLength) * sizeof(wchar_t));
        record.cFileName[nLength] = 0;
    }
    ::GlobalUnlock(hBlock);
    return hBlock;
}

// Fills m_draggedNotes and offers it in two formats: the descriptor block right away, the contents
// on request. With no notes or an unregistered format the tree data and text cached by Offer
// remain the whole offer.
void CTreeDataSource::OfferNoteFiles(CTreeNodeArray& nodes)
{
    const int nMode = m_pTree != nullptr ? m_pTree->GetFilterMode() : 0;
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        CTreeNodeArray rows;
        // The node itself counts as a row, so a dragged note yields itself, while a folder yields
        // the notes displayed below it in the current view.
        nodes[i]->CollectDisplayedRows(rows, nMode, true, false);
        for (INT_PTR k = 0; k < rows.GetSize(); ++k)
        {
            if (rows[k]->IsNote())
            {
                // The position in this list becomes the record number in the descriptor and later
                // the lindex of a contents request.
                m_draggedNotes.push_back(rows[k]);
            }
        }
    }
    const CLIPFORMAT cfGroup = static_cast<CLIPFORMAT>(GetFileGroupDescriptorClipboardFormat());
    const CLIPFORMAT cfContents = static_cast<CLIPFORMAT>(GetFileContentsClipboardFormat());
    if (m_draggedNotes.empty() || cfGroup == 0 || cfContents == 0)
    {
        return;
    }
    HGLOBAL hGroup = BuildFileGroupDescriptor(m_draggedNotes);
    if (hGroup == nullptr)
    {
        return;
    }
    FORMATETC format = {cfGroup, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    CacheGlobalData(cfGroup, hGroup, &format);
    format.cfFormat = cfContents;
    DelayRenderFileData(cfContents, &format);
}

bool CTreeDataSource::Offer(CTreeNodeArray& nodes)
{
    // A repeated Offer must not append to the notes or formats of an earlier one.
    Finish();
    const UINT nTreeFormat = GetTreeDataClipboardFormat(false);
    if (nTreeFormat == 0 || nodes.GetSize() == 0)
    {
        return false;
    }
    CSharedFile treeFile(GMEM_MOVEABLE, kGrowBytes);
    CSharedFile textFile(GMEM_MOVEABLE, kGrowBytes);
    WriteItemsClipboardPayload(nodes, false, treeFile, textFile, false);
    // Detach takes the memory out of the shared file, so that the file's destructor does not free
    // a block that has been handed to the cache.
    HGLOBAL hTree = treeFile.Detach();
    HGLOBAL hText = textFile.Detach();
    if (hTree != nullptr)
    {
        CacheGlobalData(static_cast<CLIPFORMAT>(nTreeFormat), hTree);
    }
    if (hText != nullptr)
    {
        CacheGlobalData(CF_UNICODETEXT, hText);
    }
    std::vector<CRecordId> ids;
    bool bDefaultFolder = false;
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        ids.push_back(nodes[i]->GetId());
        // Looks at the dragged folders themselves, not at folders below them; one folder under the
        // lowest cuttable category is enough to set the flag for the whole drag.
        bDefaultFolder =
            bDefaultFolder || (nodes[i]->IsFolder() && static_cast<CTreeFolderNode*>(nodes[i])->GetCategory() <
                                                           CTreeFolderNode::kLowestCuttableCategory);
    }
    if (m_pTree != nullptr)
    {
        m_pTree->SetDragSourceItems(ids, bDefaultFolder);
    }
    OfferNoteFiles(nodes);
    return true;
}

// Can be called repeatedly and without a running drag, as Offer and the destructor do.
void CTreeDataSource::Finish()
{
    if (m_pTree != nullptr)
    {
        m_pTree->ClearDragSourceItems();
    }
    m_draggedNotes.clear();
    Empty();
}

DROPEFFECT CTreeDataSource::StartDrag(CTreeNodeArray& nodes)
{
    CPrefsBase* pPrefs = GetPrefs();
    if (pPrefs != nullptr && pPrefs->m_bEnableDragAndDropInTreeOnlyWhenShiftOrCtrlPressed && !IsHeld(VK_CONTROL) &&
        !IsHeld(VK_SHIFT))
    {
        return DROPEFFECT_NONE;
    }
    DROPEFFECT effect = DROPEFFECT_NONE;
    try
    {
        if (Offer(nodes))
        {
            // Returns after the drop or cancel. The target's requests for file contents arrive
            // during this call, so the offer has to stay intact until it is over.
            effect = DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on dragging tree items");
        effect = DROPEFFECT_NONE;
    }
    // Reached after success, refusal and exception alike, so the tree does not go on treating the
    // ids as being dragged.
    Finish();
    return effect;
}

// The n-th offered note as its HTML page, without a terminating zero: the
// file holds the page and nothing else.
BOOL CTreeDataSource::OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile)
{
    try
    {
        // lindex selects the file. A negative index, such as -1 for "the whole", names no single
        // note and is refused along with one past the end.
        if (lpFormatEtc == nullptr || pFile == nullptr || lpFormatEtc->cfFormat != GetFileContentsClipboardFormat() ||
            lpFormatEtc->lindex < 0 || static_cast<size_t>(lpFormatEtc->lindex) >= m_draggedNotes.size())
        {
            return FALSE;
        }
        CStringA strPage;
        // The cast holds because OfferNoteFiles puts only nodes into the list for which IsNote is
        // true.
        if (!RenderNoteHtml(static_cast<CTreeNoteNode*>(m_draggedNotes[static_cast<size_t>(lpFormatEtc->lindex)]),
                            strPage))
        {
            return FALSE;
        }
        pFile->Write(strPage.GetString(), static_cast<UINT>(strPage.GetLength()));
        return TRUE;
    }
    catch (...)
    {
        // An exception must not travel through the OLE call that asked for the data.
        return FALSE;
    }
}
