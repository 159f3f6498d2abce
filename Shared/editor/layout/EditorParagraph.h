#pragma once

#include "Shared/document/RichTextLine.h"
#include "Shared/editor/layout/CellAddress.h"
#include "Shared/editor/layout/ParagraphLayoutContext.h"

#include <windows.h>

#include <vector>

class CRichTextAttachment;
struct ParagraphDrawArgs;

// Caret movement units of GetCaretMove.
enum CaretMoveUnit
{
    CaretMoveNextChar = 0,
    CaretMoveNextWord = 1,
    CaretMovePrevChar = 2,
    CaretMovePrevWord = 3,
    CaretMoveLineStart = 4,
    CaretMoveLineEnd = 5,
    CaretMoveParagraphEnd = 6
};

// Character classes for word movement.
enum CharClass
{
    CharClassSpace = 0,
    CharClassPunctuation = 1,
    CharClassCjk = 2,
    CharClassWord = 3
};
int GetCharClass(wchar_t ch);

// One paragraph of the editor: the document paragraph and its layout into
// display lines. Text indexes are 0-based UTF-16 units; caret indexes count
// the caret stops of the layout (a wrapped line end and the next line's
// start are two stops). Widths and heights are pixels of the measuring DC.
// The per-character arrays are parallel and, after a complete layout, hold
// one entry per character; after a layout cut short by an exception they
// are equally long and shorter, and every reader stays inside them.
class CEditorParagraph : public CRichTextLine
{
public:
    CEditorParagraph();
    CEditorParagraph(LPCWSTR pszText, int nLength);
    explicit CEditorParagraph(const CRichTextLine& line);
    CEditorParagraph(const CEditorParagraph& other);
    // The layout is never copied. A failure leaves this paragraph as it was.
    CEditorParagraph& operator=(const CEditorParagraph& other);
    ~CEditorParagraph() override;

    void SetLine(const CRichTextLine& line);
    // Plain text: objects and formatting dropped.
    void SetText(LPCWSTR pszText, int nLength);
    void ResetLayout();
    bool IsLaidOut() const { return m_nLayoutWidth > 0; }

    // Measures and breaks the paragraph in rect. pAnchor and pCaret, when
    // given, hold text indexes on entry and caret indexes on return. Always 0.
    int Layout(const ParagraphLayoutContext& context, int nParagraph, const RECT& rect, int* pAnchor, int* pCaret);

    // Lines of a laid-out paragraph.
    int GetLineCount() const { return static_cast<int>(m_lineStarts.size()) + 1; }
    int GetLineText(int nLine, int* pLength) const;
    int GetLineLength(int nLine) const;
    int GetLineHeight(int nLine) const; // 5 for a line it does not know
    int GetLineWidth(int nLine) const;
    int GetHeight() const;
    bool HasRightToLeftText() const;
    bool LineHasTab(int nLine) const;
    CellAddress GetTableCell() const { return m_cell; }
    const RECT& GetLayoutRect() const { return m_layoutRect; }
    int GetLayoutLeft() const { return m_nLayoutLeft; }
    int GetLayoutWidth() const { return m_nLayoutWidth; }

    // Measured characters; sizes of characters not measured are 0.
    int GetGlyphCount() const { return static_cast<int>(m_glyphCodes.size()); }
    SIZE GetGlyphSize(int nIndex) const;
    COLORREF GetGlyphTextColor(int nIndex) const;
    COLORREF GetGlyphBackColor(int nIndex) const;
    bool IsGlyphLink(int nIndex) const;
    bool IsGlyphNewFont(int nIndex) const;

    // Caret indexes and text indexes.
    int CaretToLine(int nCaret, int* pOffset) const;
    int CaretToTextIndex(int nCaret) const;
    int TextIndexToLine(int nTextIndex) const;
    int TextIndexToCaret(int nTextIndex) const;
    int GetLastCaretIndex() const;
    void CaretsToTextIndices(int* pFirst, int* pSecond, int* pThird);
    // Offset from the layout rectangle's left edge and the paragraph top.
    POINT CaretToPoint(int nCaret, int nFixedLineHeight, int nFixedGlyphWidth, const RECT& rect, bool bMasked,
                       int nMode) const;
    // x from the layout rectangle's left edge; -1 in the strict cases.
    int PointToCaret(int nLine, int x, int nMode, bool bStrict) const;
    int GetLineTop(int nLine, int nFixedLineHeight, int nMode) const;
    int GetCaretHeight(CDC* pDC, int nCaret, CCharMeasure& measure, LOGFONTW* pFont) const;
    void GetWordBounds(int nCaret, int* pStart, int* pEnd) const;
    int GetCaretMove(int nCaret, int nUnit) const;

    // Draws the laid-out lines that meet args.clip (defined with the view,
    // outside this library). Exceptions end this paragraph's drawing only.
    // Leaves its last font selected: the caller restores the DC's font once
    // after drawing many paragraphs (each selection costs).
    void Draw(CDC* pDC, const ParagraphDrawArgs& args) const;

    // Edits; each leaves the paragraph not laid out.
    void InsertChar(wchar_t ch, int* pCaret);
    void DeleteChar(int* pCaret, bool bForward);
    void InsertAttachment(int nTextIndex, const CRichTextAttachment& object);
    CRichTextLine SplitTail(int nCaret);

    // The text that orders this paragraph among others: each object
    // character becomes a short text sorting objects by kind (files, images,
    // check boxes by state, alarms by date and time).
    CString GetSortKey() const;

private:
    struct BreakState;
    struct DrawState;

    void DrawLine(CDC* pDC, const ParagraphDrawArgs& args, DrawState& state, int nLine, int nTop) const;
    void DrawLineBackground(CDC* pDC, const ParagraphDrawArgs& args, DrawState& state, int nLine, int nTop,
                            int nHeight, int x0) const;
    void DrawRule(CDC* pDC, const ParagraphDrawArgs& args, int nTop, int nHeight) const;
    int GlyphX(int x0, int nLineStart, int nIndex) const;

    void ClearArrays();
    void ReserveGlyphs(int nCount);
    void EqualizeArrays();
    void CloseLines(int nHeight);
    void MeasureGlyphs(const ParagraphLayoutContext& context, const RECT& rect, int* pTotalWidth, int* pMaxHeight);
    void ShapeRightToLeft(const ParagraphLayoutContext& context, int* pTotalWidth);
    SIZE MeasureOne(const ParagraphLayoutContext& context, const RECT& rect, int nIndex, const LOGFONTW& font,
                    int nHeightOfA, int nRunningWidth);
    void AppendGlyph(wchar_t ch, SIZE size, COLORREF crText, COLORREF crBack, BYTE nLink, BYTE nNewFont);
    struct LineBreak;

    void BreakLines(int nWidth, bool bWrap, int nMaxHeight, int* pAnchor, int* pCaret);
    void EndLine(BreakState& state, int nStart, int nWidth, int nHeight, bool bForced,
                 std::vector<LineBreak>& breaks);
    void ShiftCarets(const std::vector<LineBreak>& breaks, int* pAnchor, int* pCaret) const;
    void FindTableCell(const ParagraphLayoutContext& context, int nParagraph);
    int SumWidths(int nFirst, int nCount) const;
    int AlignmentShift(int nLine, int nMode) const;
    int TextAt(int nIndex) const;

    std::vector<int> m_lineStarts;
    std::vector<int> m_tabLines;
    std::vector<int> m_lineHeights;
    std::vector<int> m_lineWidths;
    int m_nLayoutLeft = -1;
    int m_nLayoutWidth = 0;
    std::vector<SIZE> m_glyphSizes;
    std::vector<unsigned> m_glyphCodes;
    std::vector<int> m_glyphUnits;
    std::vector<COLORREF> m_textColors;
    std::vector<COLORREF> m_backColors;
    std::vector<BYTE> m_linkFlags;
    std::vector<BYTE> m_newFontFlags;
    std::vector<BYTE> m_rtlFlags;
    CellAddress m_cell;
    RECT m_layoutRect = {0, 0, 0, 0};
};
