/*
 * Turns a rich text document into RTF. WriteRtf runs a CRtfWriter, whose Write first collects and
 * numbers the fonts and colours, then writes the header tables, then the lines one by one. That
 * order is needed because the runs refer to fonts and colours by number. m_previous carries the
 * table and row of the preceding line, which tells WriteLine when to open or close a table group
 * and when to define a row. m_nCodePage carries the code page in force within the current text
 * run.
 */
#include "RtfWriter.h"

#include "Shared/core/ByteBuffer.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"
#include "Shared/images/DibImage.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace
{
// The width the table is laid out over, in twips.
const int kTableTwips = 9747;
// The page the header announces as "\ansicpg1252" and each text run starts in; the header has it
// as literal text, so the two must be changed together.
const UINT kDefaultCodePage = 1252;

// Code pages tried for a character, the western one first.
const UINT CandidateCodePages[] = {1252, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 874, 932, 936, 949, 950};

// WC_NO_BEST_FIT_CHARS stops Windows from replacing the character by a similar one, which would
// make a page seem to hold it. A page that cannot be used converts 0 bytes and counts as not
// holding it.
bool CodePageHolds(UINT nCodePage, wchar_t ch)
{
    char sz[8] = {};
    BOOL bDefaultUsed = FALSE;
    const int nCount = ::WideCharToMultiByte(nCodePage, WC_NO_BEST_FIT_CHARS, &ch, 1, sz, sizeof(sz), nullptr,
                                             &bDefaultUsed);
    return nCount > 0 && !bDefaultUsed;
}

std::string ToAnsi(const wchar_t* psz, int nLength)
{
    if (nLength <= 0)
    {
        return std::string();
    }
    // Two bytes per character suffice for double-byte code pages. If the conversion fails, the
    // count is 0 and the result is empty.
    std::string ansi(nLength * 2 + 2, '\0');
    const int nCount = ::WideCharToMultiByte(CP_ACP, 0, psz, nLength, ansi.data(), static_cast<int>(ansi.size()),
                                             nullptr, nullptr);
    ansi.resize(nCount > 0 ? nCount : 0);
    return ansi;
}

const char* AlignmentWord(int nAlignment)
{
    // Any alignment other than centre or right is written as left.
    return nAlignment == LineAlignCenter ? "qc" : (nAlignment == LineAlignRight ? "qr" : "ql");
}
} // namespace

int GetRtfLanguageId()
{
    return 1036;
}

// Gives the font map a consistent order. The byte comparison of the remaining fields has no
// typographic meaning, but fonts that differ in one of them, such as the weight, stay separate
// keys.
bool CRtfWriter::FontKey::operator<(const FontKey& other) const
{
    const int nFace = std::wcscmp(font.lfFaceName, other.font.lfFaceName);
    if (nFace != 0)
    {
        return nFace < 0;
    }
    // Face names first, then the remaining fields (the face name excluded).
    return std::memcmp(&font, &other.font, offsetof(LOGFONTW, lfFaceName)) < 0;
}

// m_pOut is null until Write sets it, so the methods that append must run from there.
CRtfWriter::CRtfWriter(const CRichTextDocument& document)
    : m_document(document), m_pOut(nullptr), m_nCodePage(kDefaultCodePage)
{
}

void CRtfWriter::Append(const char* pszFormat, ...)
{
    char szBuffer[512];
    va_list args;
    va_start(args, pszFormat);
    const int nCount = std::vsnprintf(szBuffer, sizeof(szBuffer), pszFormat, args);
    va_end(args);
    if (nCount > 0)
    {
        // vsnprintf returns the length the full text would have had, so a result of 512 or more
        // was cut and 511 characters are taken. Text of open length, such as face names and
        // picture data, is therefore appended directly.
        m_pOut->append(szBuffer, std::min<size_t>(nCount, sizeof(szBuffer) - 1));
    }
}

void CRtfWriter::AddFont(const LOGFONTW& font)
{
    FontKey key;
    std::memset(&key.font, 0, sizeof(key.font));
    key.font = font;
    // The bytes behind the face name's terminator must not tell fonts apart.
    const size_t nFace = std::wcslen(key.font.lfFaceName);
    std::memset(key.font.lfFaceName + nFace, 0, sizeof(key.font.lfFaceName) - nFace * sizeof(wchar_t));
    // The 0 is a placeholder; CollectFontsAndColors assigns the numbers once the fonts are known.
    // Adding a font again changes nothing.
    m_fonts.emplace(key, 0);
}

int CRtfWriter::GetFontNumber(const LOGFONTW& font) const
{
    FontKey key;
    key.font = font;
    const size_t nFace = std::wcslen(key.font.lfFaceName);
    // Must clear the same bytes as AddFont, or a font that was collected could be missed.
    std::memset(key.font.lfFaceName + nFace, 0, sizeof(key.font.lfFaceName) - nFace * sizeof(wchar_t));
    const auto it = m_fonts.find(key);
    return it != m_fonts.end() ? it->second : 0;
}

int CRtfWriter::GetColorIndex(COLORREF cr) const
{
    const auto it = m_colorIndexes.find(cr);
    // An uncollected colour falls back to index 0, the first in the table.
    return it != m_colorIndexes.end() ? it->second : 0;
}

void CRtfWriter::CollectFontsAndColors()
{
    // The default font is added even if no run uses it, so that "\deff" in the header has a font
    // to name.
    AddFont(*GetDefaultFont());
    m_colors.insert(GetDefaultTextColor());
    m_colors.insert(GetDefaultBackColor());
    for (int i = 0; i < m_document.GetLineCount(); ++i)
    {
        CRichTextLine& line = *m_document.GetLine(i);
        for (int r = 0; r < line.GetRunCount(false); ++r)
        {
            const TextRun* pRun = line.GetRun(r, false);
            COLORREF crText = DefaultColor;
            COLORREF crBack = DefaultColor;
            const LOGFONTW* pFont = nullptr;
            // Reads the format at the run's first character, as WriteTextRun does, so the fonts
            // and colours it asks for have been collected.
            line.GetFormatAt(pRun->first, &crText, &crBack, nullptr, &pFont, nullptr, nullptr);
            AddFont(pFont != nullptr ? *pFont : *GetDefaultFont());
            m_colors.insert(crText);
            m_colors.insert(crBack);
        }
    }
    const CTableManager& tables = m_document.GetTables();
    for (int t = 0; t < tables.GetTableCount(); ++t)
    {
        const CTableStructure& table = *tables.GetTable(t);
        for (COLORREF cr : {table.GetBackColor(), table.GetBorderColor()})
        {
            if (cr != DefaultColor)
            {
                m_colors.insert(cr);
            }
        }
        for (int row = 0; row < table.GetRowCount(); ++row)
        {
            for (int col = 0; col < table.GetColumnCount(); ++col)
            {
                const COLORREF cr = table.GetCellBackColor(col, row);
                // The same condition as in WriteRowDefinition; if they differed, a cell background
                // could be looked up without being in the table.
                if (table.IsPlainCell(col, row) && cr != DefaultColor)
                {
                    m_colors.insert(cr);
                }
            }
        }
    }
    // Numbers can be given only now, since a font added later may sort before earlier ones.
    int nNumber = 0;
    for (auto& entry : m_fonts)
    {
        entry.second = nNumber++;
    }
    int nIndex = 0;
    for (COLORREF cr : m_colors)
    {
        // RTF colours have no written number; their place in the table is the index. This loop and
        // the one in WriteHeader must therefore run over the same unchanged container.
        m_colorIndexes[cr] = nIndex++;
    }
}

void CRtfWriter::WriteHeader()
{
    // The brace opened here encloses the whole document and is closed at the end of Write.
    Append("{\\rtf1\\ansi\\ansicpg1252\\deff%d\r\n", GetFontNumber(*GetDefaultFont()));
    m_pOut->append("{\\fonttbl\r\n");
    for (const auto& entry : m_fonts)
    {
        const std::string face = ToAnsi(entry.first.font.lfFaceName, static_cast<int>(std::wcslen(entry.first.font.lfFaceName)));
        Append("{\\f%d ", entry.second);
        m_pOut->append(face);
        m_pOut->append(";}\r\n");
    }
    m_pOut->append("}\r\n{\\colortbl\r\n");
    for (COLORREF cr : m_colors)
    {
        // No lone semicolon comes first, so index 0 is a real colour and not the automatic one, in
        // line with the indexes counted from 0.
        Append("\\red%d\\green%d\\blue%d;\r\n", GetRValue(cr), GetGValue(cr), GetBValue(cr));
    }
    m_pOut->append("}\r\n");
}

void CRtfWriter::Write(std::string& rtf)
{
    m_pOut = &rtf;
    rtf.clear();
    // Must precede WriteHeader, which writes out the collected fonts and colours.
    CollectFontsAndColors();
    WriteHeader();
    if (!m_document.IsEmpty())
    {
        m_pOut->append("\\kerning0\\cf0\\ftnbj\\fet0\\deftab720\\viewkind0\\sectd\\sbknone\\pgncont\\ltrsect\r\n");
        for (int i = 0; i < m_document.GetLineCount(); ++i)
        {
            WriteLine(i);
        }
        // A table's group is closed when a following line leaves it. If the last line lies in a
        // table, no such line comes, and the group is closed here.
        if (m_previous.table >= 0)
        {
            m_pOut->append("}\r\n");
        }
    }
    m_pOut->append("}");
}

// Whether the row ends with this cell: its merged area reaches the last
// column, or every cell to its right is merged into another.
static bool EndsItsRow(const CTableStructure& table, int nCol, int nRow)
{
    // In a three-column table, a cell in column 1 merged with column 2 reaches index 2 and ends
    // the row.
    int nLastCol = nCol;
    table.GetMergeExtent(nCol, nRow, nullptr, nullptr, &nLastCol, nullptr);
    if (nLastCol >= table.GetColumnCount() - 1)
    {
        return true;
    }
    // Covers merges from above: if columns 1 and 2 are both covered by cells of an earlier row,
    // column 0 ends this row.
    for (int c = nCol + 1; c < table.GetColumnCount(); ++c)
    {
        if (table.IsPlainCell(c, nRow))
        {
            return false;
        }
    }
    return true;
}

// Writes one "\cellx" for each column, covered ones included; WriteLine must later supply a
// "\cell" for each of them.
void CRtfWriter::WriteRowDefinition(const CTableStructure& table, int nRow)
{
    m_pOut->append("\\trowd\\trleft0");
    const RECT area = {0, 0, kTableTwips, 0};
    for (int c = 0; c < table.GetColumnCount(); ++c)
    {
        std::string background;
        const COLORREF crBack = table.GetCellBackColor(c, nRow);
        if (table.IsPlainCell(c, nRow) && crBack != DefaultColor)
        {
            background = "\\clcbpat" + std::to_string(GetColorIndex(crBack));
        }
        bool bMergedLeft = false;
        bool bRightMergedLeft = false;
        bool bMergedUp = false;
        bool bBelowMergedUp = false;
        table.GetMergeFlags(c, nRow, &bMergedLeft, &bRightMergedLeft, &bMergedUp, &bBelowMergedUp);
        // The first cell of a vertical merge has a merged cell below but is not merged up itself.
        // Of three stacked cells the first gets "\clvmgf" and the other two "\clvmrg".
        std::string merge = (bBelowMergedUp && !bMergedUp) ? "\\clvmgf" : (bMergedUp ? "\\clvmrg" : "");
        // The same scheme across columns: "\clmgf" starts a horizontal merge and "\clmrg"
        // continues it.
        merge += bMergedLeft ? "\\clmrg" : (bRightMergedLeft ? "\\clmgf" : "");
        int nLastCol = c;
        table.GetMergeExtent(c, nRow, nullptr, nullptr, &nLastCol, nullptr);
        int x = 0;
        int nWidth = 0;
        // "\cellx" takes a right edge, so the position of the last merged column plus its width is
        // used. A cell spanning columns 0 and 1 thus ends where column 1 ends.
        table.GetColumnPosition(nLastCol, area, &x, &nWidth);
        Append("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
               "\\clvertalt%s%s\\cellx%d\r\n",
               background.c_str(), merge.c_str(), x + nWidth);
    }
}

void CRtfWriter::WriteLine(int nLine)
{
    CRichTextLine& line = *m_document.GetLine(nLine);
    const CTableManager& tables = m_document.GetTables();
    CellPlace place;
    if (!tables.FindCellOfLine(nLine, &place.table, &place.column, &place.row, false))
    {
        // Resets the place after a failed lookup, so that the line counts as lying outside tables.
        place = CellPlace();
    }
    // Moving from one table straight into another closes the old group and opens a new one.
    if (place.table != m_previous.table)
    {
        m_pOut->append(m_previous.table >= 0 ? "}\r\n" : "");
        m_pOut->append(place.table >= 0 ? "\r\n{" : "");
        // Forces a row definition for the first line in the new table, even if its row number
        // equals the one left behind.
        m_previous.row = -1;
    }
    const CTableStructure* pTable = place.table >= 0 ? tables.GetTable(place.table) : nullptr;
    bool bEndsCell = false;
    bool bEndsRow = false;
    bool bStartsCell = false;
    if (pTable != nullptr)
    {
        int nFirst = 0;
        int nCount = 0;
        pTable->GetCellLines(place.column, place.row, &nFirst, &nCount);
        const int nTableLast = pTable->GetFirstLine() + pTable->GetLineCount() - 1;
        bStartsCell = nLine == nFirst;
        // The table's last line ends its cell as well, whatever line count the cell reports.
        bEndsCell = nLine == nFirst + nCount - 1 || nLine == nTableLast;
        bEndsRow = nLine == nTableLast || (bEndsCell && EndsItsRow(*pTable, place.column, place.row));
        // A row is defined once, before its first line; further lines of the row find the same
        // number in m_previous.
        if (place.row != m_previous.row)
        {
            WriteRowDefinition(*pTable, place.row);
        }
    }
    m_pOut->append("\\pard");
    if (pTable != nullptr)
    {
        m_pOut->append("\\intbl");
        // Supplies the "\cell" of covered cells directly to the left, stopping at the first plain
        // one. With column 0 merged over column 1, column 0 writes its own mark and the start of
        // column 2 adds the one for column 1, so the row gets three marks for three "\cellx".
        for (int c = place.column - 1; bStartsCell && c >= 0 && !pTable->IsPlainCell(c, place.row); --c)
        {
            m_pOut->append("\\cell");
        }
    }
    Append("\\plain\\ltrpar\\%s\\itap%d\\deflangfe%d", AlignmentWord(line.GetAlignment()), pTable != nullptr ? 1 : 0,
           GetRtfLanguageId());
    WriteRuns(line);
    if (pTable != nullptr && bEndsCell)
    {
        // In the last line of a cell "\cell" takes the place of "\par", which would add an empty
        // paragraph.
        m_pOut->append("\\cell\r\n");
        // Covered cells at the right end have no later cell to write their marks, so the last one
        // does. If column 0 spans three columns, two marks are added before "\row".
        for (int c = place.column + 1; bEndsRow && c < pTable->GetColumnCount(); ++c)
        {
            m_pOut->append("\\cell");
        }
        m_pOut->append(bEndsRow ? "\\row\r\n" : "");
    }
    else
    {
        m_pOut->append("\\par\r\n");
    }
    // Must come last, since the comparisons above need the place of the preceding line.
    m_previous = place;
}

void CRtfWriter::WriteRuns(CRichTextLine& line)
{
    for (int r = 0; r < line.GetRunCount(false); ++r)
    {
        const TextRun run = *line.GetRun(r, false);
        if ((run.flags & TextRunObject) == 0)
        {
            WriteTextRun(line, run.first, run.last);
            continue;
        }
        CRichTextAttachment* pObject = line.GetAttachmentAt(run.first);
        if (pObject == nullptr)
        {
            continue;
        }
        if (pObject->GetType() == AttachmentTypeCheckBox)
        {
            // Check boxes become plain characters; a state other than 1 appears as "[ ]".
            m_pOut->append(pObject->GetCheckState() == 1 ? "[X]" : "[ ]");
        }
        else if (pObject->GetType() == AttachmentTypeImage || pObject->GetType() == AttachmentTypeFile)
        {
            const CDibImage* pImage = pObject->GetImage();
            if (pImage != nullptr)
            {
                // The result can be ignored, because WriteRtfPicture appends nothing when it
                // fails.
                WriteRtfPicture(*m_pOut, *pImage);
            }
        }
    }
}

void CRtfWriter::WriteTextRun(CRichTextLine& line, int nFirst, int nLast)
{
    COLORREF crText = DefaultColor;
    COLORREF crBack = DefaultColor;
    const LOGFONTW* pFont = nullptr;
    line.GetFormatAt(nFirst, &crText, &crBack, nullptr, &pFont, nullptr, nullptr);
    const LOGFONTW& font = pFont != nullptr ? *pFont : *GetDefaultFont();
    std::string words;
    words += font.lfWeight >= RtfBoldWeight ? "\\b" : "";
    words += font.lfItalic ? "\\i" : "";
    words += font.lfUnderline ? "\\ul" : "";
    words += font.lfStrikeOut ? "\\strike" : "";
    words += crText != DefaultColor ? "\\cf" + std::to_string(GetColorIndex(crText)) : "";
    words += crBack != DefaultColor ? "\\highlight" + std::to_string(GetColorIndex(crBack)) : "";
    // "\fs" counts half points, so the height is doubled and its sign dropped: -12 gives "\fs24".
    // The group opened here limits the formatting to the run, which is why no words switch it off
    // again.
    Append("{\\f%d\\fs%d%s\\cpg%d\\lang%d\\noproof%d\\ltrch ", GetFontNumber(font), 2 * std::abs(font.lfHeight),
           words.c_str(), kDefaultCodePage, GetRtfLanguageId(), kDefaultCodePage);
    const CString& strText = line.GetText();
    // nLast is inclusive; the clamp keeps the loop inside the text if the run reaches further.
    const int nEnd = std::min(nLast, strText.GetLength() - 1);
    for (int i = nFirst; i <= nEnd; ++i)
    {
        WriteCharacter(strText[i]);
    }
    m_pOut->append("}");
    // Closing the group ends a code page switch made inside it, so the tracked page returns to the
    // default too.
    m_nCodePage = kDefaultCodePage;
}

UINT CRtfWriter::GetCharCodePage(wchar_t ch)
{
    const auto it = m_codePages.find(ch);
    if (it != m_codePages.end())
    {
        return it->second;
    }
    // A character that no candidate holds keeps the default page, and that result is cached like
    // the others.
    UINT nCodePage = kDefaultCodePage;
    // The first page that holds the character wins. For U+0416, a Cyrillic letter, 1252 and 1250
    // fail and 1251 is taken.
    for (UINT nCandidate : CandidateCodePages)
    {
        if (CodePageHolds(nCandidate, ch))
        {
            nCodePage = nCandidate;
            break;
        }
    }
    m_codePages[ch] = nCodePage;
    return nCodePage;
}

void CRtfWriter::WriteCharacter(wchar_t ch)
{
    if (ch == L'\t')
    {
        // The blank ends the control word and is swallowed by the reader; without it, a following
        // letter would become part of the word.
        m_pOut->append("\\tab ");
        return;
    }
    // Must come before the plain range below, which includes the backslash (0x5C).
    if (ch == L'\\' || ch == L'{' || ch == L'}')
    {
        m_pOut->push_back('\\');
        m_pOut->push_back(static_cast<char>(ch));
        return;
    }
    if (ch == L' ' || (ch >= 0x21 && ch <= 0x7A))
    {
        m_pOut->push_back(static_cast<char>(ch));
        return;
    }
    const UINT nCodePage = GetCharCodePage(ch);
    // The switch is written just when the page changes, so a stretch of characters from one page
    // has a single switch.
    if (nCodePage != m_nCodePage)
    {
        const int nLanguage = GetRtfLanguageId();
        Append("\\cpg%u\\lang%d\\langfe%d\\langnp%d\\langfenp%d\\noproof%u", nCodePage, nLanguage, nLanguage, nLanguage,
               nLanguage, nCodePage);
        m_nCodePage = nCodePage;
    }
    Append("\\uc1\\u%d", static_cast<int>(static_cast<short>(ch)));
    const std::string fallback = ch > 0xFF ? std::string() : ToAnsi(&ch, 1);
    m_pOut->append(fallback.size() == 1 ? fallback : std::string("?"));
}

bool WriteRtfPicture(std::string& rtf, const CDibImage& image)
{
    CByteBuffer bits;
    // All checks come before the first append, so a failed picture leaves the output untouched.
    if (!image.IsValid() || !image.GetMetafileBits(bits, MM_ANISOTROPIC) || bits.GetSize() == 0)
    {
        return false;
    }
    const int nWidth = image.GetWidth();
    const int nHeight = image.GetHeight();
    char szHeader[160];
    // The goal sizes are in twips: at 96 pixels an inch, a pixel is 1440 / 96 = 15 twips, and 100
    // pixels give 1500.
    std::snprintf(szHeader, sizeof(szHeader), "\\pict\\wmetafile%d\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d ",
                  MM_ANISOTROPIC, nWidth, nHeight, nWidth * 15, nHeight * 15);
    static const char hexDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(static_cast<size_t>(bits.GetSize()) * 2);
    for (ULONGLONG i = 0; i < bits.GetSize(); ++i)
    {
        // The high half of the byte comes first, so 0x3F becomes "3f".
        hex.push_back(hexDigits[bits.GetData()[i] >> 4]);
        hex.push_back(hexDigits[bits.GetData()[i] & 0x0F]);
    }
    rtf.append("\r\n{").append(szHeader).append("\r\n").append(hex).append("\r\n}\r\n");
    return true;
}

// The caller gets either the complete text or an empty one: output is built in a local string and
// copied at the end, and an exception on the way empties the result and returns false. A document
// without content still succeeds, with the header alone.
bool WriteRtf(const CRichTextDocument& document, CStringA& rtf)
{
    rtf.Empty();
    try
    {
        std::string out;
        CRtfWriter writer(document);
        writer.Write(out);
        rtf.SetString(out.data(), static_cast<int>(out.size()));
        return true;
    }
    catch (...)
    {
        rtf.Empty();
        return false;
    }
}
