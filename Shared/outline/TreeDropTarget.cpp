/*
 * Answers OLE's drag callbacks for the tree window. While the mouse moves, ChooseEffect checks the
 * offered formats, has the tree place its drop marker and picks copy or move. On a drop the marker
 * goes away and DropFormat passes the first offered format, in the order of GetDropFormats, to the
 * matching tree method. The callbacks swallow exceptions, because none may pass back into OLE.
 */
#include "TreeDropTarget.h"

#include "Shared/core/Logger.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/framework/COleDataObject.h"
#include "Shared/outline/TreeCtl.h"

CTreeDropTarget::CTreeDropTarget(CTreeCtl* pTree) : m_pTree(pTree)
{
}

bool CTreeDropTarget::RegisterTree()
{
    if (m_pTree != nullptr && Register(m_pTree))
    {
        return true;
    }
    LogPrintf(L"Error: cannot register tree control as a Drag and Drop recepient");
    return false;
}

// The order is the priority. The tree's own drags also offer plain text, so the tree formats must
// come first or nodes dragged within the tree would arrive as text. An entry may be 0 when its
// format is not registered; Offers skips it.
std::vector<UINT> CTreeDropTarget::GetDropFormats()
{
    return {GetTreeDataClipboardFormat(false), GetTreeDataClipboardFormat(true), CF_HDROP,
            GetFileNameClipboardFormat(), GetRichTextClipboardFormat(), GetHtmlClipboardFormat(),
            GetRtfClipboardFormat(), CF_UNICODETEXT, CF_DIB};
}

namespace
{
bool Offers(COleDataObject* pDataObject, UINT nFormat)
{
    return nFormat != 0 && pDataObject->IsDataAvailable(static_cast<CLIPFORMAT>(nFormat));
}
} // namespace

// Runs on entering and again on each move, so it both computes the effect and moves the marker.
DROPEFFECT CTreeDropTarget::ChooseEffect(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    if (m_pTree == nullptr || pDataObject == nullptr || !m_pTree->IsDragEnabled())
    {
        return DROPEFFECT_NONE;
    }
    bool bOffered = false;
    for (UINT nFormat : GetDropFormats())
    {
        bOffered = bOffered || Offers(pDataObject, nFormat);
    }
    if (!bOffered)
    {
        return DROPEFFECT_NONE;
    }
    // Data without either tree format comes from elsewhere; the tree is told so when it works out
    // the position.
    const bool bExternal =
        !Offers(pDataObject, GetTreeDataClipboardFormat(false)) && !Offers(pDataObject, GetTreeDataClipboardFormat(true));
    if (!m_pTree->UpdateDropMarker(point, bExternal))
    {
        return DROPEFFECT_NONE;
    }
    // Files are imported, never taken: a move would have the other program
    // delete its originals.
    const bool bCopy = Offers(pDataObject, GetFileNameClipboardFormat()) || Offers(pDataObject, CF_HDROP) ||
                       (dwKeyState & MK_CONTROL) != 0;
    return bCopy ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DROPEFFECT CTreeDropTarget::OnDragEnter(CWnd*, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    try
    {
        return ChooseEffect(pDataObject, dwKeyState, point);
    }
    catch (...)
    {
        return DROPEFFECT_NONE;
    }
}

DROPEFFECT CTreeDropTarget::OnDragOver(CWnd*, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    try
    {
        return ChooseEffect(pDataObject, dwKeyState, point);
    }
    catch (...)
    {
        return DROPEFFECT_NONE;
    }
}

void CTreeDropTarget::OnDragLeave(CWnd*)
{
    try
    {
        if (m_pTree != nullptr && m_pTree->IsDropMarkerShown())
        {
            m_pTree->HideDropMarker();
        }
    }
    catch (...)
    {
    }
}

BOOL CTreeDropTarget::OnDrop(CWnd*, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    try
    {
        if (m_pTree == nullptr || pDataObject == nullptr)
        {
            return FALSE;
        }
        // Hidden before the data is handled, so the marker is gone even when the drop fails or
        // throws.
        m_pTree->HideDropMarker();
        for (UINT nFormat : GetDropFormats())
        {
            if (Offers(pDataObject, nFormat))
            {
                // Returns whatever this format yields: if it fails, the later formats are not
                // tried.
                return DropFormat(nFormat, pDataObject, dropEffect, point) ? TRUE : FALSE;
            }
        }
    }
    catch (...)
    {
    }
    return FALSE;
}

// The first offered format decides, as the list orders them.
bool CTreeDropTarget::DropFormat(UINT nFormat, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    const CLIPFORMAT cf = static_cast<CLIPFORMAT>(nFormat);
    if (nFormat == CF_HDROP)
    {
        // File drops go through GetData and an STGMEDIUM, because the medium may carry its own
        // release object; ReleaseStgMedium honours that, a plain GlobalFree would not.
        STGMEDIUM medium = {};
        if (!pDataObject->GetData(cf, &medium))
        {
            return false;
        }
        const bool bDone = m_pTree->OnDropFiles(static_cast<HDROP>(medium.hGlobal), point);
        ::ReleaseStgMedium(&medium);
        return bDone;
    }
    // This block belongs to the method and is freed at the end, so the tree methods below may read
    // it during the call but must neither free nor keep it.
    HGLOBAL hData = pDataObject->GetGlobalData(cf);
    if (hData == nullptr)
    {
        return false;
    }
    bool bDone = false;
    // The inner try exists for the GlobalFree behind it: a throwing tree method counts as a failed
    // drop and the block is still released.
    try
    {
        if (nFormat == GetTreeDataClipboardFormat(false) || nFormat == GetTreeDataClipboardFormat(true))
        {
            bDone = m_pTree->DropTreeData(hData, dropEffect, point);
        }
        else if (nFormat == GetFileNameClipboardFormat())
        {
            bDone = m_pTree->OnDropFileName(hData, point);
        }
        else if (nFormat == GetRichTextClipboardFormat())
        {
            bDone = m_pTree->DropRichTextData(hData, point);
        }
        else if (nFormat == GetHtmlClipboardFormat())
        {
            bDone = m_pTree->DropHtml(hData, point);
        }
        else if (nFormat == GetRtfClipboardFormat())
        {
            bDone = m_pTree->DropRtf(hData, point);
        }
        else if (nFormat == CF_UNICODETEXT)
        {
            bDone = m_pTree->DropText(hData, point);
        }
        else if (nFormat == CF_DIB)
        {
            bDone = m_pTree->DropImage(hData, point);
        }
    }
    catch (...)
    {
        bDone = false;
    }
    ::GlobalFree(hData);
    return bDone;
}
