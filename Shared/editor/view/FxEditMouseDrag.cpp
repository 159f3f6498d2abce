// The drag started from the mouse: the selection in every rendering handed
// to the data source.
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/core/Logger.h"
#include "Shared/document/RichTextDocument.h"

void CFxEdit::StartDragFromSelection()
{
    CRichTextDocument fragment;
    CopySelectionToFragment(fragment, 0, false);
    CString strText;
    GetSelectedText(strText, -1);
    HGLOBAL hText = RenderClipText(strText);
    if (hText == nullptr)
    {
        return;
    }
    m_bDragPending = false;
    EndMouseOperation();
    HGLOBAL hUnicode = RenderClipUnicodeText(strText);
    HGLOBAL hHtml = RenderClipHtml(fragment);
    HGLOBAL hRtf = RenderClipRtf(fragment);
    HGLOBAL hNative = RenderClipNative(fragment);
    HGLOBAL hDib = RenderClipDib(fragment);
    m_nDragUndoMark = m_undo.GetOpenCount();
    m_bMouseDragRunning = true;
    m_dataSource.StartDrag(hText, hUnicode, hHtml, hRtf, hNative, hDib, fragment);
    m_bMouseDragRunning = false;
    // A move inside this editor recorded the deletion and the insertion.
    m_undo.JoinStepsSince(m_nDragUndoMark);
}

void CFxEdit::DeleteDraggedSelection()
{
    // A drop inside this editor has already taken the text from its old place.
    if (m_bMouseDragRunning && m_undo.GetOpenCount() != m_nDragUndoMark)
    {
        return;
    }
    DeleteSelection(true, true, nullptr, false);
}

// The end of a mouse selection hands an armed format painter its target.
void CFxEdit::ApplyArmedPainter()
{
    if (!m_bFormatPainterArmed)
    {
        return;
    }
    ApplyPickedFormat();
    m_bFormatPainterArmed = false;
    UpdateFormatState(false);
}
