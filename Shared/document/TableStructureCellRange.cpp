/*
 * Copies a rectangle of cells out of another table and works out which cells became plain only
 * through the copy, so that the caller can insert a paragraph for each.
 */
#include "Shared/document/TableStructure.h"

void CTableStructure::CopyCellRange(const CTableStructure& source, int nFirstCol, int nFirstRow, int nLastCol,
                                    int nLastRow, CIntArray* pFillers)
{
    CopySubTable(source, nFirstCol, nFirstRow, nLastCol, nLastRow);
    if (pFillers == nullptr || m_nColumns < 1)
    {
        return;
    }
    int nLine = 0;
    for (int nIndex = 0; nIndex < GetCellCount(); ++nIndex)
    {
        const int nCol = nIndex % m_nColumns;
        const int nRow = nIndex / m_nColumns;
        if (!IsPlainCell(nCol, nRow))
        {
            continue;
        }
        // Plain here but merged in the source: its master lies outside the rectangle.
        if (!source.IsPlainCell(nFirstCol + nCol, nFirstRow + nRow))
        {
            pFillers->Add(nLine);
        }
        nLine += GetCellLineCount(nCol, nRow);
    }
}
