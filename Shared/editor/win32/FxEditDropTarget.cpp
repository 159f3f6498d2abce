/*
 * Decides what the editor accepts from a drag and hands the dropped data over to it. While the
 * mouse moves, OnDragEnter and OnDragOver both ask ChooseEffect, which checks the offered formats,
 * shows the drop caret and picks copy or move. OnDrop then tries the formats of GetDropFormats in
 * turn until the editor takes one. Exceptions are stopped in each of the four drag handlers and
 * count as a refusal where a result is due.
 */
#include "FxEditDropTarget.h"

#include "Shared/core/Logger.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/editor/win32/FxEdit.h"

CFxEditDropTarget::CFxEditDropTarget(CFxEdit* pEditor) : m_pEditor(pEditor)
{
}

bool CFxEditDropTarget::RegisterEditor()
{
    if (m_pEditor != nullptr && Register(m_pEditor))
    {
        return true;
    }
    LogPrintf(L"Error: cannot register edit control as a Drag&Drop recepient");
    return false;
}

// An entry is 0 when its format could not be registered, so code that walks the list has to skip
// zeros, as both callers here do.
std::vector<UINT> CFxEditDropTarget::GetDropFormats()
{
    return {GetRichTextClipboardFormat(), GetHtmlClipboardFormat(), GetRtfClipboardFormat(), CF_UNICODETEXT,
            CF_HDROP, GetFileNameClipboardFormat(), CF_DIB};
}

DROPEFFECT CFxEditDropTarget::ChooseEffect(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    if (m_pEditor == nullptr || pDataObject == nullptr || m_pEditor->IsReadOnly())
    {
        return DROPEFFECT_NONE;
    }
    // Files are kept apart from the other formats because they decide the effect below: reporting
    // a move could make the source remove the original files.
    const bool bFiles = pDataObject->IsDataAvailable(CF_HDROP) ||
                        pDataObject->IsDataAvailable(static_cast<CLIPFORMAT>(GetFileNameClipboardFormat()));
    bool bOffered = bFiles;
    for (UINT nFormat : GetDropFormats())
    {
        bOffered = bOffered || (nFormat != 0 && pDataObject->IsDataAvailable(static_cast<CLIPFORMAT>(nFormat)));
    }
    if (!bOffered)
    {
        return DROPEFFECT_NONE;
    }
    m_pEditor->ShowDropCaret(point);
    // Dragged text moves by default and is copied with Ctrl held; files are copied whatever key is
    // down.
    return ((dwKeyState & MK_CONTROL) != 0 || bFiles) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DROPEFFECT CFxEditDropTarget::OnDragEnter(CWnd*, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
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

DROPEFFECT CFxEditDropTarget::OnDragOver(CWnd*, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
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

void CFxEditDropTarget::OnDragLeave(CWnd* pWnd)
{
    try
    {
        if (m_pEditor != nullptr)
        {
            m_pEditor->HideDropCaret();
        }
        COleDropTarget::OnDragLeave(pWnd);
    }
    catch (...)
    {
    }
}

// The first offered format, in the order of GetDropFormats, that the editor
// takes.
BOOL CFxEditDropTarget::OnDrop(CWnd*, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    try
    {
        if (m_pEditor == nullptr || pDataObject == nullptr)
        {
            return FALSE;
        }
        // OLE sends no drag-leave after a drop, so the caret is hidden here, before any of the
        // returns below.
        m_pEditor->HideDropCaret();
        if (m_pEditor->IsReadOnly())
        {
            return FALSE;
        }
        for (UINT nFormat : GetDropFormats())
        {
            // The handle from GetGlobalData belongs to the caller. It is freed right after the
            // editor has seen it, whether the data was taken or not, so the editor must not keep
            // it.
            HGLOBAL hData = nFormat != 0 ? pDataObject->GetGlobalData(static_cast<CLIPFORMAT>(nFormat)) : nullptr;
            if (hData == nullptr)
            {
                continue;
            }
            const bool bTaken = m_pEditor->OnDrop(hData, dropEffect, point, nFormat);
            ::GlobalFree(hData);
            if (bTaken)
            {
                return TRUE;
            }
        }
    }
    catch (...)
    {
    }
    return FALSE;
}
