// Mouse handling of the editor: hover cursor and link tooltips, presses,
// moves and releases, double clicks and the right button.
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/SToolTips.h"
#include "Shared/controls/TrackMouseLeave.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PhoneNumber.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/TableStructure.h"
#include "Shared/themes/UISound.h"

#include <cstdlib>

namespace
{
const int kLinkToolId = 1;
// The pointer must move by more than this in one direction: 2 pixels still make a click, 3 start a
// drag.
const int kDragThreshold = 2;
const int kSoundIntervalMs = 170;

// The system cursors, loaded once.
struct Cursors
{
    HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR ibeam = ::LoadCursorW(nullptr, IDC_IBEAM);
    HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
    HCURSOR sizeWE = ::LoadCursorW(nullptr, IDC_SIZEWE);
    HCURSOR sizeNS = ::LoadCursorW(nullptr, IDC_SIZENS);
    HCURSOR sizeNWSE = ::LoadCursorW(nullptr, IDC_SIZENWSE);
    HCURSOR sizeNESW = ::LoadCursorW(nullptr, IDC_SIZENESW);
};

// The set is loaded at the first call and kept. These are shared system cursors, which must not be
// destroyed.
const Cursors& GetCursors()
{
    static const Cursors s_cursors;
    return s_cursors;
}

// GetKeyState sets the high bit of its short result while the key is down, which makes the value
// negative.
bool IsKeyDown(int nKey)
{
    return ::GetKeyState(nKey) < 0;
}
} // namespace

// ---- hover ----

void CFxEdit::OnMouseMove(UINT, CPoint point)
{
    try
    {
        if (m_bMouseOperation)
        {
            MoveDuringOperation(point);
        }
        else
        {
            UpdateHoverCursor(point);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnMouseMove");
    }
}

LRESULT CFxEdit::OnMouseLeave(WPARAM, LPARAM)
{
    // Makes the next move request leave tracking again, because Windows drops a tracking request
    // once it has reported the leave.
    m_bHover = false;
    return 0;
}

BOOL CFxEdit::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Returning TRUE stops the default handling, which would put back the class cursor between
    // moves.
    if (nHitTest == HTCLIENT && m_hLastCursor != nullptr)
    {
        ::SetCursor(m_hLastCursor);
        return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// Picks the cursor by precedence: a link, then the edges of a shown picture, then an object
// character. A column border overrides the result unless it is the arrow, and the history button
// overrides everything.
void CFxEdit::UpdateHoverCursor(POINT point)
{
    if (!m_bHover)
    {
        TrackMouseLeave(m_hWnd);
        m_bHover = true;
    }
    const Cursors& cursors = GetCursors();
    const EditPosition hit = HitTest(point, false);
    HCURSOR hCursor = cursors.ibeam;
    if (const LinkArea* pArea = FindLinkArea(point))
    {
        if (m_nMode == FxEditModeRich && m_pToolTips != nullptr)
        {
            const CString strLink = m_layout.GetParagraph(pArea->paragraph).GetLinkAt(pArea->textIndex);
            const bool bPhone = IsPhoneNumber(strLink, strLink.GetLength(), true);
            const CString strTip = LocalText(bPhone ? L"EDITCTL_DIAL_TOOLTIP" : L"EDITCTL_HYPERLINK_TOOLTIP");
            // One tool id serves all links. Its text and rectangle are moved to the link under the
            // pointer instead of adding a tool per link.
            if (m_pToolTips->HasTool(kLinkToolId))
            {
                m_pToolTips->SetToolText(strTip, kLinkToolId);
            }
            else
            {
                m_pToolTips->AddTool(strTip, pArea->rect, kLinkToolId);
            }
            m_pToolTips->SetToolRect(pArea->rect, kLinkToolId);
        }
        // The hand appears only with Ctrl held, matching ButtonDown, where a Ctrl press follows
        // the link.
        hCursor = IsKeyDown(VK_CONTROL) ? cursors.hand : cursors.ibeam;
    }
    else if (m_bImageShown && !m_bImageResizing && !m_bReadOnly)
    {
        hCursor = CursorForImageEdges(point);
    }
    else if (hit.paragraph >= 0 && hit.paragraph < m_layout.GetParagraphCount())
    {
        const CEditorParagraph& paragraph = m_layout.GetParagraph(hit.paragraph);
        const int nIndex = paragraph.CaretToTextIndex(hit.position);
        // The range check comes first, as a hit at the end of the text has no character to look
        // at.
        if (nIndex >= 0 && nIndex < paragraph.GetLength() && paragraph.GetText()[nIndex] == ObjectCharacter)
        {
            hCursor = cursors.arrow;
        }
    }
    if (hCursor != cursors.arrow && HitColumnBorder(point, nullptr, nullptr))
    {
        hCursor = cursors.sizeWE;
    }
    if (::PtInRect(&m_historyRect, point))
    {
        hCursor = cursors.arrow;
    }
    ::SetCursor(hCursor);
    // Repaints only when the cursor changes; otherwise each mouse move would invalidate the
    // window.
    if (hCursor != m_hLastCursor)
    {
        m_hLastCursor = hCursor;
        Invalidate(FALSE);
    }
}

// Opposite corners share a diagonal cursor: top left and bottom right use one, top right and
// bottom left the other. Off the handles the result is the arrow.
HCURSOR CFxEdit::CursorForImageEdges(POINT point) const
{
    const Cursors& cursors = GetCursors();
    bool bTop = false;
    bool bBottom = false;
    bool bLeft = false;
    bool bRight = false;
    bool bCorner = false;
    if (!HitImageHandle(point, &bTop, &bBottom, &bLeft, &bRight, &bCorner))
    {
        return cursors.arrow;
    }
    if ((bTop && bLeft) || (bBottom && bRight))
    {
        return cursors.sizeNWSE;
    }
    if ((bTop && bRight) || (bBottom && bLeft))
    {
        return cursors.sizeNESW;
    }
    return (bLeft || bRight) ? cursors.sizeWE : cursors.sizeNS;
}

// Returns the first area containing the point. The paragraph check skips areas recorded before the
// text became shorter. The pointer leads into m_linkAreas, so it holds only until that list
// changes.
const LinkArea* CFxEdit::FindLinkArea(POINT ptClient) const
{
    for (const LinkArea& area : m_linkAreas)
    {
        if (::PtInRect(&area.rect, ptClient) && area.paragraph >= 0 && area.paragraph < m_layout.GetParagraphCount())
        {
            return &area;
        }
    }
    return nullptr;
}

// ---- buttons ----

void CFxEdit::OnLButtonDown(UINT nFlags, CPoint point)
{
    try
    {
        ButtonDown(nFlags, point, (nFlags & MK_LBUTTON) != 0);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnLButtonDown");
    }
}

void CFxEdit::OnRButtonDown(UINT nFlags, CPoint point)
{
    CWnd::OnRButtonDown(nFlags, point);
    try
    {
        // Passing false lets a right press place the caret or select an object without starting a
        // drag or taking the capture.
        ButtonDown(nFlags, point, false);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnRButtonDown");
    }
}

void CFxEdit::OnLButtonUp(UINT, CPoint point)
{
    try
    {
        ButtonUp(point);
    }
    catch (...)
    {
        // If finishing fails, the operation must still be ended, or the mouse would stay captured.
        EndMouseOperation();
        LogPrintf(L"Error: General exception caught in CFxEdit::OnLButtonUp");
    }
}

void CFxEdit::OnRButtonUp(UINT nFlags, CPoint point)
{
    CWnd::OnRButtonUp(nFlags, point);
    try
    {
        // Does nothing unless a left button operation is under way, so a plain right click goes
        // straight on to the menu.
        ButtonUp(point);
        ShowContextMenu(point);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnRButtonUp");
    }
}

// Tries the possible meanings of a press in a fixed order: link actions, the history button,
// column drag, picture resize, a press on the selection, an object, and finally placing the caret.
// The first that applies ends the search.
void CFxEdit::ButtonDown(UINT nFlags, POINT point, bool bLeftDown)
{
    if (!IsWindowEnabled())
    {
        return;
    }
    const bool bCtrl = (nFlags & MK_CONTROL) != 0;
    const bool bShift = (nFlags & MK_SHIFT) != 0;
    const bool bAlt = IsKeyDown(VK_MENU);
    // Alt with Shift removes a link, Ctrl follows it, Alt alone edits it. If the chosen action
    // reports false, the press continues as an ordinary one.
    if (bAlt && bShift ? RemoveLinkAt(point) : (bCtrl ? FollowLink(point) : (bAlt && EditLinkAt(point))))
    {
        return;
    }
    if (::PtInRect(&m_historyRect, point))
    {
        ShowHistoryMenu();
        return;
    }
    const EditPosition hit = HitTest(point, false);
    if (bLeftDown)
    {
        // Set before the cases below, whose early returns leave the operation running for ButtonUp
        // to end. The capture keeps moves coming when the pointer leaves the window.
        m_bMouseOperation = true;
        SetCapture();
        if (StartColumnDrag(point))
        {
            SetFocus();
            RepaintNow();
            return;
        }
    }
    const bool bHadSelection = m_anchor != m_caret;
    if (bHadSelection)
    {
        ResizeEdges edges;
        if (bLeftDown && m_bImageShown && !m_bImageResizing &&
            HitImageHandle(point, &edges.top, &edges.bottom, &edges.left, &edges.right, &edges.corner))
        {
            m_resizeEdges = edges;
            m_bImageResizing = true;
            // Resizing starts from the rectangle recorded for the picture, with the pressed edges
            // stored above.
            m_imageRect = m_imageStartRect;
            m_pressPoint = point;
            SetFocus();
            return;
        }
        // A press on the selection leaves it in place, because it may begin a drag. The later move
        // or release decides, and a right press keeps the selection for the context menu.
        if (PressInsideSelection(hit))
        {
            m_pressPoint = point;
            // Text in a password field can't be dragged out.
            m_bDragPending = bLeftDown && !m_bPassword;
            SetFocus();
            return;
        }
    }
    const EditPosition oldAnchor = m_anchor;
    const EditPosition oldCaret = m_caret;
    if (!ClickObject(hit, point, bShift))
    {
        m_caret = hit;
        // With Shift the anchor stays, so the press extends the selection.
        if (!bShift)
        {
            m_anchor = hit;
        }
    }
    if (m_anchor != oldAnchor || m_caret != oldCaret)
    {
        ScrollToCaret(false, nullptr);
        PlayUISound(L"Hoover", 0, kSoundIntervalMs);
    }
    // The old highlight has to be cleared; without one, moving the caret is enough.
    if (bHadSelection)
    {
        RepaintNow();
    }
    UpdateCaret(false, false);
    StartCaretFlash();
    SetFocus();
}

bool CFxEdit::PressInsideSelection(const EditPosition& hit)
{
    EditPosition start;
    EditPosition end;
    bool bCells = false;
    GetSelectionRange(&start, &end, &bCells, false);
    // A block of cells is tested by row and column, since paragraphs between its first and last
    // can belong to cells outside the block.
    if (bCells)
    {
        int nFirstCol = 0;
        int nFirstRow = 0;
        // Together with the zeros above this forms an empty range, which no cell matches unless
        // the call below fills it in.
        int nLastCol = -1;
        int nLastRow = -1;
        const CellAddress cell = GetCellAddress(hit.paragraph, false, true);
        m_layout.ExpandCellRange(GetCellAddress(start.paragraph, false, true),
                                 GetCellAddress(end.paragraph, false, true), &nFirstCol, &nFirstRow, &nLastCol,
                                 &nLastRow);
        return cell.IsInTable() && cell.column >= nFirstCol && cell.column <= nLastCol && cell.row >= nFirstRow &&
               cell.row <= nLastRow;
    }
    // Both ends count as inside.
    return hit >= start && hit <= end;
}

// A press at or right of an object character: check boxes toggle, alarms
// open their editor, other objects are selected. False without an object.
bool CFxEdit::ClickObject(const EditPosition& hit, POINT point, bool bShift)
{
    if (m_nMode != FxEditModeRich || hit.paragraph < 0 || hit.paragraph >= m_layout.GetParagraphCount())
    {
        return false;
    }
    CEditorParagraph& paragraph = m_layout.GetParagraph(hit.paragraph);
    const int nIndex = paragraph.CaretToTextIndex(hit.position);
    // A hit can resolve to the caret before an object although the pointer is left of it. Such a
    // press belongs to the preceding text.
    if (nIndex < 0 || nIndex >= paragraph.GetLength() || paragraph.GetText()[nIndex] != ObjectCharacter ||
        point.x < GetCaretPoint(hit, nullptr, nullptr).x)
    {
        return false;
    }
    CRichTextAttachment* pObject = paragraph.GetAttachmentAt(nIndex);
    // An object character without an attachment is handled like a picture, so it can still be
    // selected.
    const int nType = pObject != nullptr ? pObject->GetType() : AttachmentTypeImage;
    if (nType == AttachmentTypeCheckBox && !m_bReadOnly)
    {
        ToggleCheckBox(hit.paragraph, nIndex);
        // Keeps moves with the button still down from dragging out a selection after the toggle.
        // EndMouseOperation lifts the block.
        m_bMoveSelectionBlocked = true;
        return true;
    }
    if (nType == AttachmentTypeAlarm && !m_bReadOnly)
    {
        // Set before the alarm editor is called, so it already holds if moves arrive meanwhile.
        m_bMoveSelectionBlocked = true;
        EditAlarmObject(hit.paragraph, nIndex);
        return true;
    }
    // The caret goes behind the object and the anchor before it, which selects exactly that
    // object. With Shift the anchor stays where it was.
    m_caret = EditPosition(hit.paragraph, paragraph.TextIndexToCaret(nIndex + 1));
    if (!bShift)
    {
        m_anchor = EditPosition(hit.paragraph, paragraph.TextIndexToCaret(nIndex));
    }
    return true;
}

// The finishing steps need the flags and drag data that EndMouseOperation resets, so they run
// first.
void CFxEdit::ButtonUp(POINT point)
{
    if (!m_bMouseOperation)
    {
        return;
    }
    if (m_bDragPending)
    {
        ReleaseInsideSelection(point);
    }
    else if (m_bImageResizing && m_bImageShown)
    {
        FinishImageResize();
    }
    else if (m_columnDrag.active)
    {
        FinishColumnDrag(point);
    }
    EndMouseOperation();
}

// A click inside the selection without a drag: a word grows to its
// paragraph, anything else collapses to the click.
void CFxEdit::ReleaseInsideSelection(POINT point)
{
    const EditPosition hit = HitTest(point, false);
    // A selection may have been made backwards, so the two ends are put in order before the
    // comparison with the word.
    const EditPosition start = std::min(m_anchor, m_caret);
    const EditPosition end = std::max(m_anchor, m_caret);
    const CEditorParagraph& paragraph = m_layout.GetParagraph(hit.paragraph);
    const int nIndex = paragraph.CaretToTextIndex(hit.position);
    // A single selected object stays selected when it is clicked again.
    const bool bOneObject = hit == m_anchor && m_caret == EditPosition(hit.paragraph, hit.position + 1) &&
                            nIndex < paragraph.GetLength() && paragraph.GetText()[nIndex] == ObjectCharacter;
    if (!bOneObject)
    {
        int nWordStart = 0;
        int nWordEnd = 0;
        paragraph.GetWordBounds(hit.position, &nWordStart, &nWordEnd);
        const bool bWord =
            start == EditPosition(hit.paragraph, nWordStart) && end == EditPosition(hit.paragraph, nWordEnd);
        const int nLast = paragraph.GetLastCaretIndex();
        // With word bounds 0 to 3 and a last caret index of 7, the selection grows to 0 to 7. If
        // the last index is 3, the word already fills the paragraph and the click collapses the
        // selection.
        if (bWord && !(nWordStart == 0 && end.position >= nLast))
        {
            m_anchor = EditPosition(hit.paragraph, 0);
            m_caret = EditPosition(hit.paragraph, nLast);
        }
        else
        {
            m_anchor = m_caret = hit;
        }
    }
    ScrollToCaret(false, nullptr);
    RepaintNow();
    UpdateCaret(false, false);
    if (m_anchor == m_caret)
    {
        StartCaretFlash();
    }
}

// One kind of operation receives the move, tested in order: pending drag, picture resize, column
// drag, then extending the selection.
void CFxEdit::MoveDuringOperation(POINT point)
{
    if (m_bDragPending)
    {
        if (std::abs(point.x - m_pressPoint.x) > kDragThreshold || std::abs(point.y - m_pressPoint.y) > kDragThreshold)
        {
            StartDragFromSelection();
        }
        // Returns below the threshold too, so a slight tremor during a click doesn't alter the
        // selection.
        return;
    }
    if (m_bImageShown && m_bImageResizing && !m_bReadOnly)
    {
        ResizeImageTo(point);
        RepaintNow();
        return;
    }
    if (m_columnDrag.active)
    {
        // Just records the pointer for the repaint; FinishColumnDrag completes the change on
        // release.
        m_columnDrag.current = point;
        RepaintNow();
        return;
    }
    if (!m_bMoveSelectionBlocked)
    {
        // Only the caret follows the pointer. The anchor stays at the press, and the text between
        // them is the selection.
        m_caret = HitTest(point, false);
        ScrollToCaret(false, nullptr);
        RepaintNow();
        UpdateCaret(false, false);
    }
}

// Resets all mouse state. The guard makes a second call harmless, such as the one from
// OnLButtonUp's exception handler after a completed end.
void CFxEdit::EndMouseOperation()
{
    if (!m_bMouseOperation)
    {
        return;
    }
    // Cleared first, because ReleaseCapture notifies the window before it returns, and code run by
    // that must find the operation over.
    m_bMouseOperation = false;
    m_bDragPending = false;
    m_bImageResizing = false;
    m_bImageShown = false;
    m_columnDrag = ColumnDragState();
    // The selection made with the mouse is final by now, so an armed format painter can be applied
    // to it.
    ApplyArmedPainter();
    m_bMoveSelectionBlocked = false;
    // Releases the capture only if this window still holds it, so another window's isn't taken
    // away.
    if (GetCapture() == this)
    {
        ::ReleaseCapture();
    }
    RepaintNow();
}

// ---- double click ----

void CFxEdit::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    try
    {
        if (!IsWindowEnabled())
        {
            return;
        }
        const bool bShift = (nFlags & MK_SHIFT) != 0;
        const bool bAlt = IsKeyDown(VK_MENU);
        // A double click follows a link without Ctrl. With Alt held, FollowLink is also tried when
        // the other link actions report false.
        if ((bAlt && bShift && RemoveLinkAt(point)) || (bAlt && !bShift && EditLinkAt(point)) || FollowLink(point))
        {
            return;
        }
        SetFocus();
        const CellAddress pressed = GetCellAddress(HitTest(point, false).paragraph, false, true);
        // In the first row or column of a table the point is tested again with the strict flag. A
        // negative position or paragraph from that test ends the handling below.
        const bool bStrict = pressed.IsInTable() && (pressed.row == 0 || pressed.column == 0);
        const EditPosition hit = HitTest(point, bStrict);
        if (hit.position < 0 || hit.paragraph < 0 || hit.paragraph >= m_layout.GetParagraphCount())
        {
            return;
        }
        // The order matters: word, then object, then table line. SelectWordAt reports false for a
        // word already selected, so a repeated double click can go on to select the table line.
        if (!SelectWordAt(hit) && !ClickObject(hit, point, false))
        {
            SelectTableLine(hit);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnLButtonDblClk");
    }
}

// Selects the word around the hit unless an object stands there or the
// word is already selected; true when it selected.
bool CFxEdit::SelectWordAt(const EditPosition& hit)
{
    CEditorParagraph& paragraph = m_layout.GetParagraph(hit.paragraph);
    const int nIndex = paragraph.CaretToTextIndex(hit.position);
    if (nIndex < paragraph.GetLength() && paragraph.GetText()[nIndex] == ObjectCharacter)
    {
        CRichTextAttachment* pObject = paragraph.GetAttachmentAt(nIndex);
        if (pObject != nullptr && pObject->GetType() == AttachmentTypeFile)
        {
            // The caret is put on the object before OpenAttachment, which is given no position.
            m_anchor = m_caret = hit;
            UpdateCaret(false, false);
            UpdateFormatState(false);
            PlayUISound(L"Select", 0, kSoundIntervalMs);
            OpenAttachment();
            return true;
        }
        return false;
    }
    int nStart = 0;
    int nEnd = 0;
    paragraph.GetWordBounds(hit.position, &nStart, &nEnd);
    const EditPosition start(hit.paragraph, nStart);
    const EditPosition end(hit.paragraph, nEnd);
    // There is nothing to select, or the same word is already selected in forward direction; false
    // lets the caller try the next step.
    if (nStart == nEnd || (m_anchor == start && m_caret == end))
    {
        return false;
    }
    m_anchor = start;
    m_caret = end;
    PlayUISound(L"Hoover", 0, kSoundIntervalMs);
    RepaintNow();
    UpdateCaret(false, false);
    return true;
}

// A double click in the first row selects down the column, in the first
// column along the row.
void CFxEdit::SelectTableLine(const EditPosition& hit)
{
    const CellAddress cell = GetCellAddress(hit.paragraph, false, true);
    const CTableStructure* pTable = cell.IsInTable() ? m_layout.GetTables().GetTable(cell.table) : nullptr;
    if (pTable == nullptr)
    {
        return;
    }
    int nFirstLine = -1;
    int nCount = 0;
    // The top left cell meets both cases, and the column wins if there are at least two rows. In a
    // table of 4 rows, a hit in column 1 of row 0 looks up the cell in column 1, row 3.
    if (cell.row == 0 && pTable->GetRowCount() >= 2)
    {
        pTable->GetCellLines(cell.column, pTable->GetRowCount() - 1, &nFirstLine, &nCount);
    }
    else if (cell.column == 0 && pTable->GetColumnCount() >= 2)
    {
        pTable->GetCellLines(pTable->GetColumnCount() - 1, cell.row, &nFirstLine, &nCount);
    }
    // Still -1 when neither case applied, for example in a table with a single cell.
    if (nFirstLine < 0)
    {
        return;
    }
    m_anchor = hit;
    // The caret goes to the first paragraph of the far cell while the anchor stays at the hit, so
    // the selection spans from one cell to the other.
    m_caret = EditPosition(nFirstLine, 0);
    PlayUISound(L"Hoover", 0, kSoundIntervalMs);
    RepaintNow();
    UpdateCaret(false, false);
}
