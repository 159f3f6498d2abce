/*
 * Carries out the editor's table commands: inserting rows and columns, merging, splitting and
 * colouring cells. Each command works out its cells from anchor and caret, then runs the change
 * inside RunRecordedStep, so that it is taken back as a whole if it throws. Grid and paragraphs
 * are separate structures that must agree, so structural commands change both, the paragraphs
 * through InsertTableParagraph and RemoveTableParagraph, which record each change.
 * FinishGridCommand then lays out and repaints. The sorting code uses the same step method
 * together with SwapTableParagraphs.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/SColorButton.h"
#include "Shared/core/Language.h"
#include "Shared/editor/dialogs/CellPropertiesDlg.h"
#include "Shared/themes/UISound.h"

#include <algorithm>
#include <vector>

namespace
{
const int kSoundIntervalMs = 170;
const double kDefaultCellWidth = 8.0;

// Called after each recorded paragraph change with a running count. Both variables are shared by
// all editors, and a probe that throws makes the step roll back at that point.
CFxEdit::TableStepProbe g_pfnTableStepProbe = nullptr;
int g_nTableStepCount = 0;

// A rectangle of cells: first and last column and row, all inclusive.
struct CellRect
{
    int table = -1;
    int firstColumn = 0;
    int firstRow = 0;
    int lastColumn = 0;
    int lastRow = 0;
};

// The selected cell rectangle (with bMerged only one holding a merged cell)
// and its table; null when there is none.
CTableStructure* SelectedCellsOf(CFxEdit& edit, bool bMerged, CellRect& rect)
{
    const bool bFound = bMerged ? edit.GetMergedCellsInSelection(&rect.table, &rect.firstColumn, &rect.firstRow,
                                                                 &rect.lastColumn, &rect.lastRow)
                                : edit.GetSelectedCellRect(&rect.table, &rect.firstColumn, &rect.firstRow,
                                                           &rect.lastColumn, &rect.lastRow);
    // rect can be filled in although the result is null, because the merged search writes the
    // rectangle before it looks for a merged cell. Callers must go by the pointer.
    return bFound ? edit.GetTables().GetTable(rect.table) : nullptr;
}

// The lines of a new cell's neighbour sit at their final indexes in the new
// grid; before any new paragraph is in, each new line below M shifts it.
int IndexBeforeInsertions(int nFinalLine, const CIntArray& newLines)
{
    int nIndex = nFinalLine;
    for (INT_PTR i = 0; i < newLines.GetSize(); ++i)
    {
        if (newLines[i] < nFinalLine)
        {
            --nIndex;
        }
    }
    return nIndex;
}
} // namespace

void CFxEdit::SetTableStepProbe(TableStepProbe pfnProbe)
{
    g_pfnTableStepProbe = pfnProbe;
    g_nTableStepCount = 0;
}

// ---- steps and paragraph changes ----

CString CFxEdit::GetStepLabel(LPCWSTR pszKey) const
{
    CLanguage* pLanguage = m_pLanguage != nullptr ? m_pLanguage : ::GetLanguage();
    return pLanguage != nullptr ? CString(pLanguage->GetString(pszKey)) : CString();
}

// Returns false instead of passing the exception on. The callers here do not read the result, so
// their relayout and repaint follow a rollback too.
bool CFxEdit::RunRecordedStep(LPCWSTR pszLabelKey, const std::function<void()>& change)
{
    m_undo.OpenStep(GetStepLabel(pszLabelKey));
    const int nOpenIndex = m_undo.GetCurrentIndex();
    try
    {
        change();
        m_undo.CloseStep();
        return true;
    }
    catch (...)
    {
    }
    // Whatever the step recorded (paragraphs and the grid's snapshot) goes
    // back; the undone step must not stay behind as a redo step either.
    m_undo.CloseStep();
    // An unchanged index means the failed step is still the current one, so Undo takes back just
    // that. Otherwise Undo would hit an earlier step of the user.
    if (m_undo.GetCurrentIndex() == nOpenIndex)
    {
        m_undo.Undo();
        m_undo.OpenStep(CString());
        m_undo.CloseStep();
    }
    m_layout.InvalidateCaches();
    return false;
}

void CFxEdit::InsertTableParagraph(int nLine, const CRichTextLine& line)
{
    m_layout.InsertParagraph(nLine, line);
    m_undo.AddInsertion(nLine, line);
    if (g_pfnTableStepProbe != nullptr)
    {
        g_pfnTableStepProbe(++g_nTableStepCount);
    }
}

void CFxEdit::RemoveTableParagraph(int nLine)
{
    // Recorded before the removal, unlike an insertion: AddRemoval is given just the index, so the
    // paragraph still has to be in place.
    m_undo.AddRemoval(nLine);
    m_layout.RemoveParagraph(nLine);
    if (g_pfnTableStepProbe != nullptr)
    {
        g_pfnTableStepProbe(++g_nTableStepCount);
    }
}

void CFxEdit::SwapTableParagraphs(int nFirst, int nSecond)
{
    CEditorParagraph& first = m_layout.GetParagraph(nFirst);
    CEditorParagraph& second = m_layout.GetParagraph(nSecond);
    // The copy is needed because SetLine overwrites first before second has taken its line. Only
    // the lines change places; the paragraph objects stay where they are. A swap is its own
    // inverse, so the two indexes are enough for the undo record.
    const CRichTextLine kept(first);
    first.SetLine(second);
    second.SetLine(kept);
    m_undo.AddSwap(nFirst, nSecond);
    if (g_pfnTableStepProbe != nullptr)
    {
        g_pfnTableStepProbe(++g_nTableStepCount);
    }
}

// Shared ending of the commands that change the grid, run after their step is closed. The caches
// go first, so that Relayout does not build on values from the old grid.
void CFxEdit::FinishGridCommand()
{
    m_layout.InvalidateCaches();
    Relayout(0, -1, true, false);
    RepaintNow();
    NotifyModified(true, false);
    PlayUISound(L"Select", 0, kSoundIntervalMs);
}

// ---- cell rectangles ----

bool CFxEdit::GetSelectedCellRect(int* pTable, int* pFirstColumn, int* pFirstRow, int* pLastColumn, int* pLastRow)
{
    const CellAddress start = GetTableCellOf(std::min(m_anchor, m_caret).paragraph);
    const CellAddress end = GetTableCellOf(std::max(m_anchor, m_caret).paragraph);
    int nFirstColumn = 0;
    int nFirstRow = 0;
    int nLastColumn = 0;
    int nLastRow = 0;
    // Results go into locals first, so a false return leaves the caller's values untouched.
    if (!m_layout.ExpandCellRange(start, end, &nFirstColumn, &nFirstRow, &nLastColumn, &nLastRow))
    {
        return false;
    }
    *pTable = start.table;
    *pFirstColumn = nFirstColumn;
    *pFirstRow = nFirstRow;
    *pLastColumn = nLastColumn;
    *pLastRow = nLastRow;
    return true;
}

// The outputs are written as soon as a rectangle exists, even when false follows because every
// cell in it is plain. One cell that is not plain is enough for true.
bool CFxEdit::GetMergedCellsInSelection(int* pTable, int* pFirstColumn, int* pFirstRow, int* pLastColumn,
                                        int* pLastRow)
{
    if (!GetSelectedCellRect(pTable, pFirstColumn, pFirstRow, pLastColumn, pLastRow))
    {
        return false;
    }
    const CTableStructure* pGrid = m_layout.GetTables().GetTable(*pTable);
    for (int r = *pFirstRow; pGrid != nullptr && r <= *pLastRow; ++r)
    {
        for (int c = *pFirstColumn; c <= *pLastColumn; ++c)
        {
            if (!pGrid->IsPlainCell(c, r))
            {
                return true;
            }
        }
    }
    return false;
}

// ---- inserting rows and columns ----

void CFxEdit::InsertTableRow(bool bBelow)
{
    InsertRowOrColumn(true, bBelow);
}

void CFxEdit::InsertTableColumn(bool bRight)
{
    InsertRowOrColumn(false, bRight);
}

void CFxEdit::InsertRowOrColumn(bool bRow, bool bAfter)
{
    try
    {
        const CellAddress start = GetTableCellOf(std::min(m_anchor, m_caret).paragraph);
        const CellAddress end = GetTableCellOf(std::max(m_anchor, m_caret).paragraph);
        CTableStructure* pGrid = m_layout.GetTables().GetTable(start.table);
        if (!start.IsInTable() || start.table != end.table || pGrid == nullptr)
        {
            return;
        }
        int nLastColumn = end.column;
        int nLastRow = end.row;
        // Inserting after must clear a merge the last cell belongs to: with that cell merged over
        // rows 2 and 3, nLastRow becomes 3 and the new row gets index 4. Inserting before uses the
        // start cell's own row or column.
        pGrid->GetMergeExtent(end.column, end.row, nullptr, nullptr, &nLastColumn, &nLastRow);
        const int nAfterIndex = bRow ? nLastRow + 1 : nLastColumn + 1;
        const int nIndex = bAfter ? nAfterIndex : (bRow ? start.row : start.column);
        // The neighbour a new cell copies its paragraph format from.
        const int nStep = bAfter ? -1 : 1;
        RunRecordedStep(L"EDITCTL_UNDO_TXT_INSERT", [&]() {
            CIntArray lines;
            if (bRow)
            {
                pGrid->InsertRow(nIndex, &lines, bAfter);
            }
            else
            {
                pGrid->InsertColumn(nIndex, &lines, bAfter);
            }
            // The step leads from a new cell to the one it was inserted next to. A row put in
            // below at index 4 copies from row 3; one put in above at index 2 also copies from row
            // 3, which was row 2 before.
            InsertGridCells(start.table, lines, bRow ? 0 : nStep, bRow ? nStep : 0);
            const int nFirst = lines.IsEmpty() ? 0 : lines[0];
            m_anchor = EditPosition(nFirst, 0);
            m_caret = m_anchor;
        });
        FinishGridCommand();
    }
    catch (...)
    {
    }
}

// One paragraph per reported line, in order: a copy of the neighbouring
// cell's first paragraph without its text and objects.
void CFxEdit::InsertGridCells(int nTable, const CIntArray& lines, int nColumnStep, int nRowStep)
{
    CTableManager& tables = m_layout.GetTables();
    const CTableStructure* pGrid = tables.GetTable(nTable);
    // Filled in a pass of its own: every copy is made before the first insertion, while the
    // indexes from IndexBeforeInsertions still fit the paragraph list.
    std::vector<CRichTextLine> made(static_cast<size_t>(lines.GetSize()));
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
    {
        int nColumn = 0;
        int nRow = 0;
        // Without a neighbour in that direction the entry stays a default CRichTextLine, so that
        // each reported line still gets its paragraph.
        if (pGrid == nullptr || !pGrid->GetCellOfLine(lines[i], &nColumn, &nRow, false) ||
            pGrid->GetCell(nColumn + nColumnStep, nRow + nRowStep) == nullptr)
        {
            continue;
        }
        int nSource = 0;
        pGrid->GetCellLines(nColumn + nColumnStep, nRow + nRowStep, &nSource, nullptr);
        nSource = IndexBeforeInsertions(nSource, lines);
        if (nSource >= 0 && nSource < m_layout.GetParagraphCount())
        {
            CRichTextLine& line = made[static_cast<size_t>(i)];
            line = m_layout.GetParagraph(nSource);
            line.DeleteText(0, line.GetLength());
        }
    }
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
    {
        // The lines are final indexes, so they hold only if inserted from the lowest up.
        // OnTableGrew reports each one to the table manager before the next goes in.
        InsertTableParagraph(lines[i], made[static_cast<size_t>(i)]);
        tables.OnTableGrew(nTable, lines[i], 1);
    }
}

// ---- merging and splitting ----

void CFxEdit::MergeCells()
{
    try
    {
        const CellAddress start = GetTableCellOf(std::min(m_anchor, m_caret).paragraph);
        const CellAddress end = GetTableCellOf(std::max(m_anchor, m_caret).paragraph);
        CellRect rect;
        CTableStructure* pGrid = start.IsInTable() && start != end ? SelectedCellsOf(*this, false, rect) : nullptr;
        if (pGrid == nullptr)
        {
            return;
        }
        const int nFirstColumn = rect.firstColumn;
        const int nFirstRow = rect.firstRow;
        const int nLastColumn = rect.lastColumn;
        const int nLastRow = rect.lastRow;
        RunRecordedStep(L"EDITCTL_UNDO_ALIGNMENT", [&]() {
            int nMasterFirst = 0;
            int nMasterCount = 0;
            pGrid->GetCellLines(nFirstColumn, nFirstRow, &nMasterFirst, &nMasterCount);
            // The other cells' lines from the last to the first: strictly
            // descending indexes.
            std::vector<int> noted;
            std::vector<CRichTextLine> kept;
            for (int r = nLastRow; r >= nFirstRow; --r)
            {
                for (int c = nLastColumn; c >= nFirstColumn; --c)
                {
                    if ((c == nFirstColumn && r == nFirstRow) || !pGrid->IsPlainCell(c, r))
                    {
                        continue;
                    }
                    int nFirst = 0;
                    int nCount = 0;
                    pGrid->GetCellLines(c, r, &nFirst, &nCount);
                    for (int k = nFirst + nCount - 1; k >= nFirst; --k)
                    {
                        noted.push_back(k);
                        kept.push_back(m_layout.GetParagraph(k));
                    }
                }
            }
            // Going from the highest index down, a removal shifts neither the lines still to be
            // removed nor the master cell's, which come before them all.
            for (int nLine : noted)
            {
                RemoveTableParagraph(nLine);
            }
            // Inserting each at the same place reverses the order back.
            for (const CRichTextLine& line : kept)
            {
                InsertTableParagraph(nMasterFirst + nMasterCount, line);
            }
            // Comes last because the loops above read each cell's lines from the unmerged grid.
            pGrid->MergeCells(nFirstColumn, nFirstRow, nLastColumn, nLastRow);
            m_anchor = EditPosition(nMasterFirst, 0);
            m_caret = m_anchor;
        });
        FinishGridCommand();
    }
    catch (...)
    {
    }
}

void CFxEdit::SplitCells()
{
    try
    {
        CellRect rect;
        CTableStructure* pGrid = SelectedCellsOf(*this, true, rect);
        if (pGrid == nullptr)
        {
            return;
        }
        RunRecordedStep(L"EDITCTL_UNDO_ALIGNMENT", [&]() {
            CIntArray lines;
            // Mind the argument order: both columns, then both rows, whereas MergeCells takes
            // column and row in turn.
            pGrid->UnmergeCells(rect.firstColumn, rect.lastColumn, rect.firstRow, rect.lastRow, &lines);
            for (INT_PTR i = 0; i < lines.GetSize(); ++i)
            {
                InsertTableParagraph(lines[i], CRichTextLine());
                m_layout.GetTables().OnTableGrew(rect.table, lines[i], 1);
            }
            int nFirst = 0;
            pGrid->GetCellLines(rect.firstColumn, rect.firstRow, &nFirst, nullptr);
            m_anchor = EditPosition(nFirst, 0);
            m_caret = m_anchor;
        });
        FinishGridCommand();
    }
    catch (...)
    {
    }
}

// ---- cell properties ----

void CFxEdit::CellProperties()
{
    try
    {
        CellRect rect;
        const CTableStructure* pGrid = SelectedCellsOf(*this, false, rect);
        if (pGrid == nullptr)
        {
            return;
        }
        const int nFirstColumn = rect.firstColumn;
        const int nFirstRow = rect.firstRow;
        COLORREF crBorders[4] = {};
        pGrid->GetCellBorderColors(nFirstColumn, nFirstRow, &crBorders[0], &crBorders[1], &crBorders[2],
                                   &crBorders[3]);
        // One border colour of the top left cell stands for the whole frame. Any other side or
        // plain cell that differs from it only sets the mixed flag, which then stays set through
        // the loop.
        const COLORREF crFrame = crBorders[0];
        const COLORREF crBack = pGrid->GetCellBackColor(nFirstColumn, nFirstRow);
        bool bFrameMixed = crBorders[1] != crFrame || crBorders[2] != crFrame || crBorders[3] != crFrame;
        bool bBackMixed = false;
        for (int r = nFirstRow; r <= rect.lastRow; ++r)
        {
            for (int c = nFirstColumn; c <= rect.lastColumn; ++c)
            {
                if (!pGrid->IsPlainCell(c, r))
                {
                    continue;
                }
                COLORREF cr[4] = {};
                pGrid->GetCellBorderColors(c, r, &cr[0], &cr[1], &cr[2], &cr[3]);
                bFrameMixed = bFrameMixed || std::any_of(cr, cr + 4, [crFrame](COLORREF x) { return x != crFrame; });
                bBackMixed = bBackMixed || pGrid->GetCellBackColor(c, r) != crBack;
            }
        }
        CCellPropertiesDlg dialog(m_pLanguage);
        if (dialog.Execute(this, bFrameMixed, crFrame, bBackMixed, crBack, false, kDefaultCellWidth, 0) != IDOK)
        {
            return;
        }
        const bool bFrame = dialog.IsFrameColorChanged();
        const bool bBack = dialog.IsBackColorChanged();
        // Confirming the dialog without a change ends here, so it leads to no undo step and no
        // modified notice.
        if (!bFrame && !bBack && !dialog.IsWidthUnitChanged())
        {
            return;
        }
        // RECT serves as four cell indexes here: right and bottom are inclusive, not one past the
        // end as is usual for window rectangles.
        const RECT cells = {nFirstColumn, nFirstRow, rect.lastColumn, rect.lastRow};
        ApplyCellProperties(rect.table, cells, bFrame, dialog.GetFrameColor(), bBack, dialog.GetBackColor());
    }
    catch (...)
    {
    }
}

// cells holds the first column and row (left, top) and the last ones.
void CFxEdit::ApplyCellProperties(int nTable, const RECT& cells, bool bFrame, COLORREF crFrame, bool bBack,
                                  COLORREF crBack)
{
    CTableStructure* pGrid = m_layout.GetTables().GetTable(nTable);
    if (pGrid == nullptr)
    {
        return;
    }
    RunRecordedStep(L"EDITCTL_UNDO_FONT_FORMATTING", [&]() {
        for (int r = cells.top; r <= cells.bottom; ++r)
        {
            for (int c = cells.left; c <= cells.right; ++c)
            {
                if (!pGrid->IsPlainCell(c, r))
                {
                    continue;
                }
                if (bFrame)
                {
                    pGrid->SetCellBorderColors(c, r, &crFrame, &crFrame, &crFrame, &crFrame, true);
                }
                if (bBack)
                {
                    pGrid->SetCellBackColor(c, r, crBack);
                }
            }
        }
    });
    // Colours move no text, so a repaint is enough without the relayout that FinishGridCommand
    // makes.
    RepaintNow();
    NotifyModified(false, false);
    PlayUISound(L"Select", 0, kSoundIntervalMs);
}

// ---- context commands ----

void CFxEdit::OnTableCommand(UINT nId)
{
    // These ids insert only below and to the right. 1018 sorts ascending and 1019 descending; an
    // id not listed does nothing.
    switch (nId)
    {
    case 1012:
        InsertTableRow(true);
        break;
    case 1013:
        InsertTableColumn(true);
        break;
    case 1014:
        MergeCells();
        break;
    case 1015:
        SplitCells();
        break;
    case 1016:
        CellProperties();
        break;
    case 1018:
        SortLines(false);
        break;
    case 1019:
        SortLines(true);
        break;
    default:
        break;
    }
}
