/*
 * Holds one paragraph's text together with the result of laying it out: parallel arrays with an
 * entry per measured character, and arrays with an entry per display line. Replacing or copying
 * the text drops the layout, so the arrays never describe other text. While a layout runs,
 * ReserveGlyphs comes before AppendGlyph; after one that stopped early, EqualizeArrays must come
 * before CloseLines, which relies on equally long arrays. The getters accept indexes out of range
 * and answer with a neutral value.
 */
#include "EditorParagraph.h"

#include "Shared/core/CharScript.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/document/RichTextFormattingBlock.h"

#include <algorithm>
#include <cwctype>

namespace
{
const int kUnknownLineHeight = 5;
const int kLineGrowStep = 40;
} // namespace

int GetCharClass(wchar_t ch)
{
    // Tested before iswpunct, which would accept both characters, so that word movement treats a
    // hyphenated or underscored name as one word.
    if (ch == L'-' || ch == L'_')
    {
        return CharClassWord;
    }
    // Comes before the CJK test, so a CJK character that iswpunct accepts counts as punctuation.
    if (std::iswpunct(static_cast<wint_t>(ch)))
    {
        return CharClassPunctuation;
    }
    if (std::iswspace(static_cast<wint_t>(ch)))
    {
        return CharClassSpace;
    }
    if (IsCjkChar(ch))
    {
        return CharClassCjk;
    }
    return CharClassWord;
}

CEditorParagraph::CEditorParagraph()
{
    ResetLayout();
}

CEditorParagraph::CEditorParagraph(LPCWSTR pszText, int nLength)
{
    SetText(pszText, nLength);
}

CEditorParagraph::CEditorParagraph(const CRichTextLine& line) : CRichTextLine(line)
{
    ResetLayout();
}

CEditorParagraph::CEditorParagraph(const CEditorParagraph& other) : CRichTextLine(other)
{
    // Only the document line is copied; the new paragraph has to be laid out before its lines can
    // be used.
    ResetLayout();
}

CEditorParagraph::~CEditorParagraph() = default;

CEditorParagraph& CEditorParagraph::operator=(const CEditorParagraph& other)
{
    if (this != &other)
    {
        // The copy is made before anything here changes, so if it throws the old text and layout
        // remain. Assigning a paragraph to itself keeps its layout.
        CRichTextLine copy(other);
        Swap(copy);
        ResetLayout();
    }
    return *this;
}

void CEditorParagraph::SetLine(const CRichTextLine& line)
{
    // Copying first also makes it harmless to pass this paragraph's own line, though the layout is
    // dropped even then.
    CRichTextLine copy(line);
    Swap(copy);
    ResetLayout();
}

void CEditorParagraph::SetText(LPCWSTR pszText, int nLength)
{
    SetPlainText(pszText, nLength);
    ResetLayout();
}

void CEditorParagraph::ClearArrays()
{
    m_lineStarts.clear();
    m_tabLines.clear();
    m_lineHeights.clear();
    m_lineWidths.clear();
    m_glyphSizes.clear();
    m_glyphCodes.clear();
    m_glyphUnits.clear();
    m_textColors.clear();
    m_backColors.clear();
    m_linkFlags.clear();
    m_newFontFlags.clear();
    m_rtlFlags.clear();
}

void CEditorParagraph::ResetLayout()
{
    ClearArrays();
    m_nLayoutLeft = -1;
    // A width of 0 is what marks the paragraph as not laid out. With the arrays empty, it then
    // reports one line and a height of 0.
    m_nLayoutWidth = 0;
    m_cell = CellAddress();
    m_layoutRect = RECT{0, 0, 0, 0};
}

// Reserving every array up front means appending a glyph cannot throw half
// way through the eight arrays.
void CEditorParagraph::ReserveGlyphs(int nCount)
{
    const size_t n = static_cast<size_t>(std::max(nCount, 0));
    m_glyphSizes.reserve(n);
    m_glyphCodes.reserve(n);
    m_glyphUnits.reserve(n);
    m_textColors.reserve(n);
    m_backColors.reserve(n);
    m_linkFlags.reserve(n);
    m_newFontFlags.reserve(n);
    m_rtlFlags.reserve(n);
    // Room for the first lines only, not a limit: the arrays still grow beyond it, and that growth
    // can throw.
    m_lineHeights.reserve(kLineGrowStep);
    m_lineWidths.reserve(kLineGrowStep);
}

void CEditorParagraph::AppendGlyph(wchar_t ch, SIZE size, COLORREF crText, COLORREF crBack, BYTE nLink, BYTE nNewFont)
{
    // The eight arrays must be extended together, since the getters check an index against the
    // length of m_glyphCodes and then use it on the others.
    m_glyphSizes.push_back(size);
    m_glyphCodes.push_back(static_cast<unsigned>(ch));
    m_glyphUnits.push_back(1);
    m_textColors.push_back(crText);
    m_backColors.push_back(crBack);
    m_linkFlags.push_back(nLink);
    m_newFontFlags.push_back(nNewFont);
    m_rtlFlags.push_back(IsRtlChar(ch) ? 1 : 0);
}

void CEditorParagraph::EqualizeArrays()
{
    // Cuts every array to the shortest: if 12 sizes but 11 colors were stored, 11 characters
    // remain. Shrinking needs no memory, so this can run after a failed allocation.
    size_t n = std::min({m_glyphSizes.size(), m_glyphCodes.size(), m_glyphUnits.size(), m_textColors.size(),
                         m_backColors.size(), m_linkFlags.size(), m_newFontFlags.size(), m_rtlFlags.size()});
    m_glyphSizes.resize(n);
    m_glyphCodes.resize(n);
    m_glyphUnits.resize(n);
    m_textColors.resize(n);
    m_backColors.resize(n);
    m_linkFlags.resize(n);
    m_newFontFlags.resize(n);
    m_rtlFlags.resize(n);
}

// Gives the line arrays one entry per line after a layout that stopped
// early: the open line runs to the end of the text, as wide as its measured
// characters.
void CEditorParagraph::CloseLines(int nHeight)
{
    const size_t nLines = std::min(m_lineHeights.size(), m_lineWidths.size());
    m_lineHeights.resize(nLines);
    m_lineWidths.resize(nLines);
    if (m_lineStarts.size() + 1 > nLines)
    {
        m_lineStarts.resize(std::min(m_lineStarts.size(), nLines));
        const int nStart = m_lineStarts.empty() ? 0 : m_lineStarts.back();
        int nLineHeight = 0;
        for (int i = nStart; i < GetGlyphCount(); ++i)
        {
            nLineHeight = std::max<int>(nLineHeight, m_glyphSizes[static_cast<size_t>(i)].cy);
        }
        m_lineHeights.push_back(nLineHeight > 0 ? nLineHeight : nHeight);
        m_lineWidths.push_back(SumWidths(nStart, GetGlyphCount() - nStart));
    }
    else if (m_lineStarts.size() + 1 < nLines)
    {
        m_lineHeights.resize(m_lineStarts.size() + 1);
        m_lineWidths.resize(m_lineStarts.size() + 1);
    }
}

int CEditorParagraph::TextAt(int nIndex) const
{
    const CString& strText = GetText();
    // Returns -1 outside the text, which no UTF-16 unit can equal, so callers can look at
    // neighbours without checking the bounds.
    return (nIndex >= 0 && nIndex < strText.GetLength()) ? static_cast<int>(strText[nIndex]) : -1;
}

int CEditorParagraph::GetLineText(int nLine, int* pLength) const
{
    const int nLength = GetLength();
    const int nLines = GetLineCount();
    nLine = std::max(0, std::min(nLine, nLines - 1));
    const int nStart = nLine == 0 ? 0 : std::min(m_lineStarts[static_cast<size_t>(nLine - 1)], nLength);
    const int nEnd = nLine + 1 < nLines ? std::min(m_lineStarts[static_cast<size_t>(nLine)], nLength) : nLength;
    if (pLength != nullptr)
    {
        *pLength = std::max(0, nEnd - nStart);
    }
    return nStart;
}

int CEditorParagraph::GetLineLength(int nLine) const
{
    int nLength = 0;
    GetLineText(nLine, &nLength);
    return nLength;
}

int CEditorParagraph::GetLineHeight(int nLine) const
{
    if (nLine < 0 || nLine >= static_cast<int>(m_lineHeights.size()))
    {
        return kUnknownLineHeight;
    }
    return m_lineHeights[static_cast<size_t>(nLine)];
}

int CEditorParagraph::GetLineWidth(int nLine) const
{
    if (nLine < 0 || nLine >= static_cast<int>(m_lineWidths.size()))
    {
        return 0;
    }
    return m_lineWidths[static_cast<size_t>(nLine)];
}

int CEditorParagraph::GetHeight() const
{
    int nHeight = 0;
    for (int h : m_lineHeights)
    {
        nHeight += h;
    }
    return nHeight;
}

bool CEditorParagraph::HasRightToLeftText() const
{
    // A mirrored layout counts as right-to-left whatever the text holds; otherwise only measured
    // characters are considered.
    if (IsMirroredLayout(false))
    {
        return true;
    }
    return std::find(m_rtlFlags.begin(), m_rtlFlags.end(), 1) != m_rtlFlags.end();
}

bool CEditorParagraph::LineHasTab(int nLine) const
{
    // The binary search needs m_tabLines in ascending order, so lines must be added to it from top
    // to bottom.
    return std::binary_search(m_tabLines.begin(), m_tabLines.end(), nLine);
}

SIZE CEditorParagraph::GetGlyphSize(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetGlyphCount())
    {
        return SIZE{0, 0};
    }
    return m_glyphSizes[static_cast<size_t>(nIndex)];
}

COLORREF CEditorParagraph::GetGlyphTextColor(int nIndex) const
{
    return (nIndex >= 0 && nIndex < GetGlyphCount()) ? m_textColors[static_cast<size_t>(nIndex)] : DefaultColor;
}

COLORREF CEditorParagraph::GetGlyphBackColor(int nIndex) const
{
    return (nIndex >= 0 && nIndex < GetGlyphCount()) ? m_backColors[static_cast<size_t>(nIndex)] : DefaultColor;
}

bool CEditorParagraph::IsGlyphLink(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetGlyphCount() && m_linkFlags[static_cast<size_t>(nIndex)] != 0;
}

bool CEditorParagraph::IsGlyphNewFont(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetGlyphCount() && m_newFontFlags[static_cast<size_t>(nIndex)] != 0;
}

int CEditorParagraph::SumWidths(int nFirst, int nCount) const
{
    // The end is taken from nFirst before clamping, so a negative start shortens the range: nFirst
    // -2 with nCount 5 sums characters 0 to 2.
    const int nEnd = std::min(nFirst + nCount, GetGlyphCount());
    int nWidth = 0;
    for (int i = std::max(nFirst, 0); i < nEnd; ++i)
    {
        nWidth += m_glyphSizes[static_cast<size_t>(i)].cx;
    }
    return nWidth;
}
