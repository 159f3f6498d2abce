#pragma once

#include "Shared/document/TableManager.h"
#include "Shared/editor/layout/CellAddress.h"
#include "Shared/editor/layout/EditPosition.h"
#include "Shared/editor/layout/EditorParagraph.h"

#include <windows.h>

#include <memory>
#include <vector>

class CCharMeasure;
class CDC;
class CRichTextDocument;
class CSkin;

// Directions of MovePositionVisually.
enum VisualMove
{
    VisualMoveUp = 0,
    VisualMoveDown = 1,
    VisualMoveLeft = 2,
    VisualMoveRight = 3
};

// The editor's text laid out without a window: the paragraphs, the tables
// over them, and the vertical structure (paragraph tops, table rows) in
// document coordinates. Document x counts from the view rectangle's left
// edge, document y from the top of the text. The view rectangle (client
// coordinates of whoever shows the text) gives the width paragraphs wrap
// in; measuring goes through any DC, so printing can reuse the object.
// Caches (paragraph tops, row heights) are emptied by every view change,
// paragraph insertion or removal and table change; a relayout of some
// paragraphs updates them from the first block it touched.
class CEditorLayout
{
public:
    CEditorLayout();
    ~CEditorLayout();
    CEditorLayout(const CEditorLayout&) = delete;
    CEditorLayout& operator=(const CEditorLayout&) = delete;

    // Content. Paragraph indexes are 0-based; GetParagraph throws
    // CInvalidArgException outside the paragraphs.
    int GetParagraphCount() const { return static_cast<int>(m_paragraphs.size()); }
    CEditorParagraph& GetParagraph(int nIndex);
    const CEditorParagraph& GetParagraph(int nIndex) const;
    // Appended when nAt lies outside; tables are left alone.
    void InsertParagraph(int nAt, const CRichTextLine& line);
    void RemoveParagraph(int nAt);
    // One empty paragraph, no tables.
    void Clear();
    // Builds the paragraphs and tables aside and takes them only when all
    // were built: on failure nothing changes and the result is false.
    bool LoadDocument(const CRichTextDocument& document);
    CTableManager& GetTables() { return m_tables; }
    const CTableManager& GetTables() const { return m_tables; }

    // Settings. Neither the measure nor the skin is owned.
    void SetMode(int nMode);
    int GetMode() const { return m_nMode; }
    void SetMasked(bool bMasked) { m_bMasked = bMasked; }
    bool IsMasked() const { return m_bMasked; }
    void SetViewRect(const RECT& rect);
    const RECT& GetViewRect() const { return m_viewRect; }
    // Fixed metrics of modes 1 to 4 (0 in mode 0).
    void SetFixedMetrics(int nLineHeight, int nBlankWidth, int nMaskWidth);
    int GetFixedLineHeight() const { return m_nLineHeight; }
    void SetMeasure(CCharMeasure* pMeasure) { m_pMeasure = pMeasure; }
    void SetSkin(CSkin* pSkin) { m_pSkin = pSkin; }
    void SetEditFont(const LOGFONTW& font) { m_editFont = font; }

    // Lays out paragraphs nFirst to nLast (-1: the last) in their extents.
    // Anchor and caret (either may be null) keep their places through it.
    // Returns whether any line count changed.
    bool Relayout(CDC* pDC, int nFirst, int nLast, EditPosition* pAnchor, EditPosition* pCaret);
    void InvalidateCaches();

    // Horizontal extent in client coordinates (left and right only).
    RECT GetParagraphRect(int nParagraph, bool bInset, bool bUseRecorded) const;
    // Document y of a paragraph's top; modes 3 and 4: the centred line's
    // offset from the view top.
    int GetParagraphTop(int nParagraph);
    // False (with the last line) when y lies below the document.
    bool ParagraphFromY(int x, LONGLONG y, int* pParagraph, int* pLine, LONGLONG* pLineTop);
    int GetDocumentHeight();
    int GetTotalLineCount() const;
    // The position under a document point; strict gives position -1 below
    // the text or beside a line.
    EditPosition HitTest(POINT pt, bool bStrict, int nHorizontalOffset = 0);
    // Document point of the caret's top at a position, its height and font.
    POINT GetCaretPoint(CDC* pDC, const EditPosition& pos, int* pHeight, LOGFONTW* pFont);
    // A move of unit CaretMoveUnit, going on into the neighbouring paragraph
    // where the paragraph ends.
    EditPosition MovePosition(const EditPosition& pos, int nUnit) const;
    EditPosition MovePositionVisually(CDC* pDC, const EditPosition& from, int nDirection, int nStep);

    // Tables.
    CellAddress GetCellAddress(int nParagraph, bool bToMergeMaster, bool bUseRecorded) const;
    int GetCellContentHeight(int nTable, int nColumn, int nRow) const;
    // A cell's height from its lines (the insets and nCount paragraphs from
    // nFirst).
    int GetCellLinesHeight(int nFirst, int nCount) const;
    int GetRowHeights(int nTable, std::vector<int>& rows);
    bool ExpandCellRange(const CellAddress& start, const CellAddress& end, int* pFirstColumn, int* pFirstRow,
                         int* pLastColumn, int* pLastRow) const;
    // 2 scaled pixels: cell insets and half a table's margin.
    static int GetCellInset();

private:
    struct Block
    {
        int nFirst;
        int nLast;
        int nTop;
        int nHeight;
        int nTable;
    };
    struct RowHeights
    {
        int nTable;
        int nTotal;
        std::vector<int> rows;
    };

    ParagraphLayoutContext MakeContext(CDC* pDC) const;
    int GetParagraphHeight(int nParagraph) const;
    bool IsWalkValid() const;
    void BuildWalk();
    // After a relayout of nFirst..nLast: keeps the walk to update it later,
    // or empties the caches when the tables' shape changed.
    void MarkRelaid(int nFirst, int nLast);
    void GetTableShape(std::vector<int>& shape) const;
    int FindBlockOfParagraph(int nParagraph) const;
    void ForgetRowHeights(int nTable);
    // Re-walks the blocks of the relaid paragraphs and moves those below.
    void UpdateWalk();
    int WalkTable(int nParagraph, int nTop);
    int FindBlock(LONGLONG y) const;
    bool HitInParagraph(int nParagraph, int nTop, LONGLONG y, int* pLine, LONGLONG* pLineTop) const;
    void HitInTable(const Block& block, int x, LONGLONG y, int* pParagraph, int* pLine, LONGLONG* pLineTop);
    int FindColumn(const CTableStructure& table, int x) const;
    void LastLineOf(int nParagraph, int* pParagraph, int* pLine, LONGLONG* pLineTop);

    std::vector<std::unique_ptr<CEditorParagraph>> m_paragraphs;
    CTableManager m_tables;
    int m_nMode = 0;
    bool m_bMasked = false;
    RECT m_viewRect = {0, 0, 0, 0};
    int m_nLineHeight = 0;
    int m_nBlankWidth = 0;
    int m_nMaskWidth = 0;
    CCharMeasure* m_pMeasure = nullptr;
    CSkin* m_pSkin = nullptr;
    LOGFONTW m_editFont = {};

    // Paragraph tops and the stack of blocks (a paragraph or a whole table).
    std::vector<int> m_tops;
    std::vector<Block> m_blocks;
    int m_nDocumentHeight = 0;
    bool m_bWalkValid = false;
    std::vector<RowHeights> m_rowHeights;
    // Paragraphs relaid since the walk (-1: none) and the tables' shape the
    // walk was built on.
    int m_nRelaidFirst = -1;
    int m_nRelaidLast = -1;
    std::vector<int> m_walkTableShape;
};
