// Objects under the mouse: check boxes, alarms, image resizing with its
// handles, the column border drag with its glass bar, and selecting an
// object by its id.
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/core/AppConnector.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/TableStructure.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/DrawPrimitives.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"
#include "Shared/tree/AlarmInfo.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Passed with every sound in these methods, the check box's Select and the Hoover that ends an
// image or column drag.
const int kSoundIntervalMs = 170;
// Answers of the host's alarm dialog that EditAlarmObject acts on. With other answers it leaves
// the alarm and the text as they were.
const int kAlarmEditOk = 1;
const int kAlarmEditDelete = 3;
const int kMarkerHalfHeight = 7;
} // namespace

// ---- check boxes and alarms ----

// One undo step for a paragraph already changed in place.
void CFxEdit::CommitParagraphChange(int nParagraph, const CRichTextLine& before, LPCWSTR pszUndoKey, bool bStructure)
{
    // The paragraph already holds the new state here, so the caller has to copy the line before it
    // edits; the undo step gets that copy together with the changed paragraph. The old layout is
    // dropped after the step is closed, and just this paragraph is laid out again.
    CEditorParagraph& paragraph = m_layout.GetParagraph(nParagraph);
    m_undo.OpenStep(LocalText(pszUndoKey));
    m_undo.AddChange(nParagraph, before, paragraph);
    if (bStructure)
    {
        // Has to come before CloseStep, while the step is still open. EditAlarmObject asks for it
        // and calls NotifyStructureChanged itself afterwards.
        m_undo.MarkStructureChanged();
    }
    m_undo.CloseStep();
    paragraph.ResetLayout();
    Relayout(nParagraph, nParagraph, false, false);
}

// Flips the state between 0 and 1; a state other than 0 counts as checked and becomes 0. Without
// an attachment at the index nothing is recorded and no sound is played.
void CFxEdit::ToggleCheckBox(int nParagraph, int nTextIndex)
{
    CEditorParagraph& paragraph = m_layout.GetParagraph(nParagraph);
    CRichTextAttachment* pObject = paragraph.GetAttachmentAt(nTextIndex);
    if (pObject == nullptr)
    {
        return;
    }
    // Taken before SetCheckState, or the undo step would hold the new state on both sides.
    const CRichTextLine before(paragraph);
    pObject->SetCheckState(pObject->GetCheckState() != 0 ? 0 : 1);
    CommitParagraphChange(nParagraph, before, L"EDITCTL_UNDO_REPLACEMENT");
    NotifyModified(false, false);
    PlayUISound(L"Select", 0, kSoundIntervalMs);
}

// Lets the host edit a copy of the alarm, so a cancelled dialog needs no restoring. Needs an
// attachment with an alarm and a host, otherwise it returns without a change.
void CFxEdit::EditAlarmObject(int nParagraph, int nTextIndex)
{
    CEditorParagraph& paragraph = m_layout.GetParagraph(nParagraph);
    CRichTextAttachment* pObject = paragraph.GetAttachmentAt(nTextIndex);
    CAppConnector* pHost = GetAppConnector();
    if (pObject == nullptr || pObject->GetAlarm() == nullptr || pHost == nullptr)
    {
        return;
    }
    CAlarmInfo alarm(*pObject->GetAlarm());
    const int nResult = pHost->EditAlarm(alarm, this);
    if (nResult == kAlarmEditOk)
    {
        const CRichTextLine before(paragraph);
        *pObject->GetAlarm() = alarm;
        CommitParagraphChange(nParagraph, before, L"EDITCTL_UNDO_REPLACEMENT", true);
        NotifyModified(false, false);
        NotifyStructureChanged();
    }
    else if (nResult == kAlarmEditDelete)
    {
        // Deleting goes through the normal selection path: anchor and caret are put on either side
        // of the object's single character, then the selection is deleted as if the user had
        // marked it.
        m_anchor = EditPosition(nParagraph, paragraph.TextIndexToCaret(nTextIndex));
        m_caret = EditPosition(nParagraph, paragraph.TextIndexToCaret(nTextIndex + 1));
        DeleteSelection(true, true, nullptr, false);
    }
}

// Counts a selection as an object when it spans exactly one caret position in one paragraph and
// that character is ObjectCharacter. Anchor 3 and caret 4 qualify in either order; 3 and 5, or an
// empty selection, give null. The two output pointers may be null and are left untouched when one
// of these tests fails.
CRichTextAttachment* CFxEdit::GetSelectedObject(int* pParagraph, int* pTextIndex)
{
    const EditPosition start = std::min(m_anchor, m_caret);
    const EditPosition end = std::max(m_anchor, m_caret);
    if (start.paragraph != end.paragraph || end.position != start.position + 1 || start.paragraph < 0 ||
        start.paragraph >= m_layout.GetParagraphCount())
    {
        return nullptr;
    }
    CEditorParagraph& paragraph = m_layout.GetParagraph(start.paragraph);
    const int nIndex = paragraph.CaretToTextIndex(start.position);
    if (nIndex < 0 || nIndex >= paragraph.GetLength() || paragraph.GetText()[nIndex] != ObjectCharacter)
    {
        return nullptr;
    }
    if (pParagraph != nullptr)
    {
        *pParagraph = start.paragraph;
    }
    if (pTextIndex != nullptr)
    {
        *pTextIndex = nIndex;
    }
    return paragraph.GetAttachmentAt(nIndex);
}

// Selects the first paragraph's match for the id, searching from the top, and brings it into view.
// Returns false when no paragraph has it or when an exception was caught, which may leave the
// selection already moved.
bool CFxEdit::SelectObjectById(int nId)
{
    try
    {
        for (int i = 0; i < m_layout.GetParagraphCount(); ++i)
        {
            CEditorParagraph& paragraph = m_layout.GetParagraph(i);
            const int nIndex = paragraph.FindAlarmPosition(nId);
            if (nIndex < 0)
            {
                continue;
            }
            m_anchor = EditPosition(i, paragraph.TextIndexToCaret(nIndex));
            m_caret = EditPosition(i, paragraph.TextIndexToCaret(nIndex + 1));
            Relayout(i, i, false, false);
            ScrollToCaret(true, nullptr);
            RepaintNow();
            UpdateCaret(false, false);
            return true;
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::SelectObjectById");
    }
    return false;
}

// ---- image resizing ----

bool CFxEdit::HitImageHandle(POINT pt, bool* pTop, bool* pBottom, bool* pLeft, bool* pRight, bool* pCorner) const
{
    // During a resize the handles sit on the moving frame, otherwise on the frame of the last
    // drawn picture.
    const RECT& r = m_bImageResizing ? m_imageRect : m_imageStartRect;
    // The grips are bands 10 pixels deep that end one pixel past the right and bottom edges. With
    // top 100 and bottom 200, y from 100 to 109 is the top and y from 192 to 201 the bottom.
    const bool bTop = pt.y >= r.top && pt.y <= r.top + 9;
    // In a frame so small that both bands overlap the top wins, and likewise the right edge wins
    // over the left, so opposite edges are never reported together.
    const bool bBottom = !bTop && pt.y >= r.bottom - 8 && pt.y <= r.bottom + 1;
    const bool bRight = pt.x >= r.right - 8 && pt.x <= r.right + 1;
    const bool bLeft = !bRight && pt.x >= r.left && pt.x <= r.left + 9;
    // Only points on the frame count: an edge needs the other axis inside.
    const bool bInsideX = pt.x >= r.left && pt.x <= r.right + 1;
    const bool bInsideY = pt.y >= r.top && pt.y <= r.bottom + 1;
    const bool bVertical = (bTop || bBottom) && bInsideX;
    const bool bHorizontal = (bLeft || bRight) && bInsideY;
    *pTop = bTop && bVertical;
    *pBottom = bBottom && bVertical;
    *pLeft = bLeft && bHorizontal;
    *pRight = bRight && bHorizontal;
    *pCorner = (*pTop || *pBottom) && (*pLeft || *pRight);
    return *pTop || *pBottom || *pLeft || *pRight;
}

// Works out the new frame from the press point and the starting frame, not from the previous mouse
// move, so rounding does not add up during a drag. Edges that are not held keep their starting
// place. The result may be turned over when an edge is pulled past its opposite; PaintMouseMarks
// swaps such sides before drawing.
void CFxEdit::ResizeImageTo(POINT point)
{
    const RECT& start = m_imageStartRect;
    const int dx = point.x - m_pressPoint.x;
    int dy = point.y - m_pressPoint.y;
    if (m_resizeEdges.corner)
    {
        // The corner keeps the picture's proportions, tall ones included.
        const double dWidth = std::max<LONG>(1, start.right - start.left + 1);
        const double dHeight = std::max<LONG>(1, start.bottom - start.top + 1);
        // At a corner the horizontal movement alone decides. A 200 by 100 picture dragged 40 to
        // the right at the bottom right corner gets dy 20 and becomes 240 by 120.
        dy = static_cast<int>(dx / (dWidth / dHeight));
        const bool bFalling =
            (m_resizeEdges.top && m_resizeEdges.left) || (m_resizeEdges.bottom && m_resizeEdges.right);
        // At the top right and bottom left corners width grows while y moves the other way. The
        // same 40 to the right at the top right corner gives dy -20, which raises the top edge.
        dy = bFalling ? dy : -dy;
    }
    m_imageRect = start;
    if (m_resizeEdges.left)
    {
        m_imageRect.left = start.left + dx;
    }
    if (m_resizeEdges.right)
    {
        m_imageRect.right = start.right + dx;
    }
    if (m_resizeEdges.top)
    {
        m_imageRect.top = start.top + dy;
    }
    if (m_resizeEdges.bottom)
    {
        m_imageRect.bottom = start.bottom + dy;
    }
}

// Applies the frame left by ResizeImageTo to the selected object, so the picture must still be the
// selection when the drag ends. An object that is neither of the image type nor holds an image is
// left alone.
void CFxEdit::FinishImageResize()
{
    int nParagraph = 0;
    int nIndex = 0;
    CRichTextAttachment* pObject = GetSelectedObject(&nParagraph, &nIndex);
    if (pObject == nullptr || (pObject->GetType() != AttachmentTypeImage && pObject->GetImage() == nullptr))
    {
        return;
    }
    // The frame's edges are inclusive, hence the added 1: left 10 and right 209 are 200 wide. The
    // absolute value covers a frame that was turned over.
    const int nWidth = std::abs(m_imageRect.right - m_imageRect.left + 1);
    const int nHeight = std::abs(m_imageRect.bottom - m_imageRect.top + 1);
    const CRichTextLine before(m_layout.GetParagraph(nParagraph));
    SIZE size = {};
    pObject->SetDisplaySize(size, nWidth, nHeight);
    m_nModified = 1;
    CommitParagraphChange(nParagraph, before, L"EDITCTL_UNDO_FONT_FORMATTING");
    Relayout(0, -1, false, false);
    ScrollToCaret(true, nullptr);
    RepaintNow();
    NotifyModified(false, false);
    PlayUISound(L"Hoover", 0, kSoundIntervalMs);
}

// ---- column drag ----

bool CFxEdit::StartColumnDrag(POINT point)
{
    // Nothing is stored unless a border was hit, so a false result leaves the drag state as it
    // was. The current point starts at the press point, which lets the first paint place the bar
    // before the mouse has moved.
    int nTable = -1;
    int nDragged = 0;
    if (!HitColumnBorder(point, &nTable, &nDragged))
    {
        return false;
    }
    m_columnDrag.active = true;
    m_columnDrag.table = nTable;
    m_columnDrag.column = GetCellAddress(HitTest(point, false).paragraph, false, true).column;
    m_columnDrag.draggedColumn = nDragged;
    m_columnDrag.start = point;
    m_columnDrag.current = point;
    return true;
}

// Tries the move on a copy and returns where the border would come to lie, so the table in the
// layout stays unchanged while the mouse is still down.
int CFxEdit::DraggedBorderX(const CTableStructure& table) const
{
    CTableStructure preview(table);
    return preview.DragColumnBorder(m_columnDrag.draggedColumn, m_viewRect, m_columnDrag.current.x, true);
}

// Moves the border on a copy and compares, so a drag that ends where it began makes no undo step
// and no change notice. The sound is played in either case.
void CFxEdit::FinishColumnDrag(POINT point)
{
    CTableStructure* pTable = m_layout.GetTables().GetTable(m_columnDrag.table);
    if (pTable != nullptr)
    {
        CTableStructure copy(*pTable);
        copy.DragColumnBorder(m_columnDrag.draggedColumn, m_viewRect, point.x, false);
        if (!copy.IsEqual(*pTable))
        {
            m_undo.OpenStep(LocalText(L"EDITCTL_UNDO_ALIGNMENT"));
            *pTable = copy;
            m_undo.CloseStep();
            const int nFirst = pTable->GetFirstLine();
            for (int i = nFirst; i < nFirst + pTable->GetLineCount(); ++i)
            {
                // New column widths break the text differently, so the old layout of the table's
                // paragraphs is dropped before the range is laid out again.
                m_layout.GetParagraph(i).ResetLayout();
            }
            Relayout(nFirst, nFirst + pTable->GetLineCount() - 1, false, false);
            RepaintNow();
            NotifyModified(true, false);
        }
    }
    PlayUISound(L"Hoover", 0, kSoundIntervalMs);
}

// ---- marks drawn over the paragraphs ----

void CFxEdit::PaintMouseMarks(CDC* pDC, bool bImageDrawn)
{
    // Outside a resize each paint refreshes the starting frame from where the picture was just
    // drawn. During one it stays fixed, because ResizeImageTo measures from it.
    if (!m_bImageResizing)
    {
        m_bImageShown = bImageDrawn && !m_bReadOnly;
        if (m_bImageShown)
        {
            m_imageStartRect = m_imageDrawnRect;
        }
    }
    else if (m_bImageShown)
    {
        // The picture follows the mouse in its new frame, handles included.
        if (CRichTextAttachment* pObject = GetSelectedObject(nullptr, nullptr))
        {
            RECT frame = m_imageRect;
            if (frame.right < frame.left)
            {
                std::swap(frame.left, frame.right);
            }
            if (frame.bottom < frame.top)
            {
                std::swap(frame.top, frame.bottom);
            }
            AttachmentDrawParams params;
            params.pSkin = m_pSkin;
            params.pBufferedDC = dynamic_cast<CBufferedPaintDC*>(pDC);
            pObject->Draw(pDC, frame, true, params);
        }
    }
    if (m_columnDrag.active)
    {
        DrawColumnDragMarks(pDC);
    }
}

// Draws the bar at the previewed border, cut to the visible part of the table, with a measure line
// on its left and, except at the last border, one on its right.
void CFxEdit::DrawColumnDragMarks(CDC* pDC)
{
    const CTableStructure* pTable = m_layout.GetTables().GetTable(m_columnDrag.table);
    if (pTable == nullptr)
    {
        return;
    }
    const int s2 = ScaleX(2);
    const int x = DraggedBorderX(*pTable);
    const int nFirst = pTable->GetFirstLine();
    const int nTableTop = GetParagraphTop(nFirst, true);
    std::vector<int> rows;
    const int nTableHeight = m_layout.GetRowHeights(m_columnDrag.table, rows);
    const int nTop = std::max<int>(m_viewRect.top, nTableTop) + s2;
    const int nBottom = std::min<int>(nTableTop + nTableHeight, m_viewRect.bottom) - s2;
    if (nBottom <= nTop)
    {
        return;
    }
    const COLORREF crFrame =
        m_pSkin != nullptr ? m_pSkin->GetColor(SkinColorTextEditorDefaultTableFrame) : RGB(128, 128, 128);
    const RECT bar = {x - s2, nTop, x + s2, nBottom};
    DrawGlassRectFramed(pDC, bar, crFrame, false);
    const int y = (nTop + nBottom) / 2;
    const bool bLastBorder = m_columnDrag.draggedColumn == pTable->GetColumnCount() - 1;
    int nLeft = 0;
    int nWidth = 0;
    pTable->GetColumnPosition(m_columnDrag.draggedColumn, m_viewRect, &nLeft, &nWidth);
    // The last border's left line starts at the view's left edge instead of the column's, so it
    // measures the whole width up to the bar.
    DrawColumnDragMarker(pDC, (bLastBorder ? m_viewRect.left : nLeft) + s2, x - s2 - 3, y);
    if (!bLastBorder)
    {
        int nNextLeft = 0;
        int nNextWidth = 0;
        pTable->GetColumnPosition(m_columnDrag.draggedColumn + 1, m_viewRect, &nNextLeft, &nNextWidth);
        DrawColumnDragMarker(pDC, x + s2 + 2, nNextLeft + nNextWidth - s2 - 1, y);
    }
}

// Draws a horizontal line with an upright stroke at both ends. A span of 4 pixels or less, also a
// negative one when the bar has passed the column's edge, draws nothing.
void CFxEdit::DrawColumnDragMarker(CDC* pDC, int x1, int x2, int y)
{
    if (x2 - x1 <= 4)
    {
        return;
    }
    const COLORREF cr =
        m_pSkin != nullptr ? m_pSkin->GetColor(SkinColorTextEditorDefaultTableFrame) : RGB(128, 128, 128);
    DrawColorLine(pDC, x1, y, x2, y, cr);
    DrawColorLine(pDC, x1, y - kMarkerHalfHeight, x1, y + kMarkerHalfHeight, cr);
    DrawColorLine(pDC, x2, y - kMarkerHalfHeight, x2, y + kMarkerHalfHeight, cr);
}
