#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/SScrollBar.h"
#include "Shared/core/Logger.h"

#include <algorithm>

// ---- typing's relayout and paint ----

// A typed character shows in the paint that follows the key: a caret line
// pushed out of the view scrolls there at once, not over an animation that
// would show the line only later, and the view is painted once.
void CFxEdit::ShowTypedText(int p)
{
    if (m_pScrollBar == nullptr || m_layout.GetParagraphCount() == 0 || IsRectEmpty(&m_viewRect) ||
        m_hWnd == nullptr)
    {
        Relayout(p, p, false, false);
        NotifyModified(true, false);
        return;
    }
    bool bChanged = false;
    try
    {
        bChanged = m_layout.Relayout(GetRelayoutDC(this), p, p, &m_anchor, &m_caret);
        if (m_bDropCaretShown)
        {
            m_dropCaret.paragraph = std::min(m_dropCaret.paragraph, m_layout.GetParagraphCount() - 1);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::ShowTypedText");
    }
    if (bChanged)
    {
        UpdateScrollBar();
    }
    // The caret and its flash are placed before the paint that shows them.
    const bool bScrolled = ScrollToTypedCaret();
    UpdateCaret(false, false);
    if (bScrolled)
    {
        StartCaretFlash();
    }
    RepaintNow();
    NotifyModified(false, false);
}

bool CFxEdit::ScrollToTypedCaret()
{
    try
    {
        LONGLONG nTarget = 0;
        if (!GetCaretScrollTarget(m_bDropCaretShown ? m_dropCaret : m_caret, &nTarget))
        {
            return false;
        }
        m_pScrollBar->SetPos(nTarget, 0);
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::ScrollToTypedCaret");
        return false;
    }
}
