/*
 * Reads RTF text in one pass and appends its paragraphs, formats, pictures and tables to a
 * document. Walk moves through the bytes, keeps one State per open group and hands each backslash
 * to HandleControlWord, which tries the handlers in turn. Text travels from m_pending (one format)
 * through m_lineText (one paragraph) into m_pLine, and EndParagraph gives that line to the
 * document. Table words feed m_rows with line counts of the document, so a paragraph must be in
 * the document before its cell is ended. FinishDocument has to run last, to add what is still
 * collected.
 */
#include "RtfReader.h"

#include "Shared/controls/StatusMessageScope.h"
#include "Shared/convert/RtfCodePages.h"
#include "Shared/convert/RtfScan.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"

#include <algorithm>
#include <cstring>

namespace
{
// Left without a version digit, so "{\rtf1" and a bare "{\rtf" both match.
const char kRtfStart[] = "{\\rtf";

bool IsDigitAt(const std::string& text, int nPos)
{
    return nPos < static_cast<int>(text.size()) && text[nPos] >= '0' && text[nPos] <= '9';
}

// Set when escapes are not padded with blanks (so a blank between two
// escapes is text).
bool HasUnpaddedEscapes(const std::string& text)
{
    if (text.find("\\comment StarWriter", 1) != std::string::npos)
    {
        return true;
    }
    for (size_t nPos = text.find("\\'"); nPos != std::string::npos; nPos = text.find("\\'", nPos + 2))
    {
        // An escape such as "\'e4" is four characters long, so nPos + 4 is the character behind
        // it. One escape followed directly by text or another escape settles the question; a
        // closing brace says nothing about padding.
        if (nPos + 4 < text.size() && text[nPos + 4] != ' ' && text[nPos + 4] != '}')
        {
            return true;
        }
    }
    return false;
}

std::wstring DecodeBytes(const std::string& bytes, UINT nCodePage)
{
    if (bytes.empty())
    {
        return std::wstring();
    }
    // Room for two UTF-16 units per byte, so the conversion does not fail for lack of space.
    std::wstring wide(bytes.size() * 2 + 2, L'\0');
    int nCount = MultiByteToWideChar(nCodePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                     static_cast<int>(wide.size()));
    // A code page named in the text may not be installed or may not exist; the system ANSI code
    // page is then tried. If that fails too, the result is empty.
    if (nCount <= 0 && nCodePage != CP_ACP)
    {
        nCount = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                     static_cast<int>(wide.size()));
    }
    wide.resize(nCount > 0 ? nCount : 0);
    return wide;
}

CString GetBulletText()
{
    const CPrefsBase* pPrefs = GetPrefs();
    if (pPrefs == nullptr || pPrefs->m_strRichTextBulletCharacter.IsEmpty())
    {
        return CString(L"*");
    }
    return pPrefs->m_strRichTextBulletCharacter;
}
} // namespace

bool ImportRtf(CRichTextDocument& document, const void* pBytes, size_t nLength, bool bFromFile)
{
    if (pBytes == nullptr || nLength == 0)
    {
        return false;
    }
    CStatusMessageScope status(MainStatusPane, GetBusyStatusText(L"MAIN_WND_STATUS_WAIT"), CString());
    try
    {
        const std::string bytes(static_cast<const char*>(pBytes), nLength);
        // Bytes in front of the RTF start are ignored, and the text is cut behind the closing
        // brace of the outermost group. The minimum keeps the cut inside the bytes when the
        // group's end is reported at or past their end.
        const size_t nStart = bytes.find(kRtfStart);
        if (nStart == std::string::npos)
        {
            return false;
        }
        const int nEnd = FindRtfGroupEnd(bytes, static_cast<int>(nStart) + 1);
        const size_t nCut = std::min(bytes.size(), static_cast<size_t>(nEnd) + 1);
        CRtfReader reader(document, bFromFile);
        return reader.Read(bytes.substr(nStart, nCut - nStart));
    }
    catch (...)
    {
        return false;
    }
}

CRtfReader::CRtfReader(CRichTextDocument& document, bool bFromFile)
    : m_document(document), m_bFromFile(bFromFile), m_bUnpaddedEscapes(false), m_bInTable(false),
      m_pLine(new CRichTextLine()), m_pendingState()
{
}

CRtfReader::~CRtfReader()
{
    // Only the line still being filled belongs to the reader; lines given to the document were
    // replaced by new ones in m_pLine.
    delete m_pLine;
}

bool CRtfReader::Read(const std::string& text)
{
    m_text = text;
    Prepare();
    const bool bDone = Walk();
    // Runs also when Walk broke off, so that text collected up to that point still reaches the
    // document.
    FinishDocument();
    return bDone;
}

void CRtfReader::Prepare()
{
    ReadRtfFontTable(m_text, m_fonts);
    ReadRtfColorTable(m_text, m_colors);
    int nCodePage = 0;
    FindRtfControlWord(m_text, 0, "\\ansicpg#", nullptr, &nCodePage);
    m_bUnpaddedEscapes = HasUnpaddedEscapes(m_text);
    m_groups.Build(m_text);
    State base = {};
    base.font = *GetDefaultFont();
    base.textColor = GetDefaultTextColor();
    base.backColor = GetDefaultBackColor();
    base.codePage = nCodePage > 0 ? static_cast<UINT>(nCodePage) : 1252;
    base.unicodeSkip = 1;
    // Two copies: the lower one keeps the defaults that "\pard" and "\plain" go back to, the upper
    // one is the working state of the outermost group, whose opening brace Walk skips by starting
    // at 1.
    m_states.assign(2, base);
    m_pendingState = base;
    m_rows.Reset();
}

bool CRtfReader::Walk()
{
    const int nLength = static_cast<int>(m_text.size());
    int nPos = 1;
    while (nPos < nLength)
    {
        const char ch = m_text[nPos];
        if (ch == '{')
        {
            if (m_groups.IsReadable(m_text, nPos))
            {
                // The group starts with a copy of the outer state, so its changes vanish when the
                // closing brace pops it.
                m_states.push_back(Top());
                ++nPos;
            }
            else
            {
                nPos = m_groups.GetEnd(nPos) + 1;
            }
        }
        else if (ch == '}')
        {
            // The base state must stay on the stack, since handlers read it through front(); a
            // closing brace too many ends the reading instead.
            if (m_states.size() <= 1)
            {
                return false;
            }
            m_states.pop_back();
            ++nPos;
        }
        else if (ch == '\\')
        {
            int nTaken = 1;
            try
            {
                nTaken = HandleControlWord(nPos);
            }
            catch (...)
            {
                nTaken = 1;
            }
            // Each pass moves on by at least one byte, even after an exception or an empty step,
            // so the loop comes to an end.
            nPos += nTaken < 1 ? 1 : nTaken;
        }
        else
        {
            // A stretch of plain bytes; raw bytes above 0x7F read as Latin-1.
            int nEnd = nPos;
            while (nEnd < nLength && m_text[nEnd] != '{' && m_text[nEnd] != '}' && m_text[nEnd] != '\\')
            {
                ++nEnd;
            }
            std::wstring chunk;
            chunk.reserve(nEnd - nPos);
            for (int i = nPos; i < nEnd; ++i)
            {
                const unsigned char by = static_cast<unsigned char>(m_text[i]);
                // CR and LF only break up the RTF source; paragraphs end through control words.
                if (by != '\r' && by != '\n' && by != 0x14)
                {
                    chunk.push_back(static_cast<wchar_t>(by));
                }
            }
            AppendText(chunk);
            nPos = nEnd;
        }
    }
    return true;
}

// Returns how many characters were used up, counted from the backslash. Escapes, pictures and
// binary data reach beyond their control word and so return their own length; for other words it
// is the token length, whether a handler knew the word or not.
int CRtfReader::HandleControlWord(int nPos)
{
    const int nLength = GetRtfTokenLength(m_text, nPos);
    if (IsRtfPrefixAt(m_text, nPos, "\\'"))
    {
        return ReadHexRun(nPos);
    }
    if (IsRtfPrefixAt(m_text, nPos, "\\u") && (IsDigitAt(m_text, nPos + 2) || m_text.compare(nPos + 2, 1, "-") == 0))
    {
        return ReadUnicode(nPos);
    }
    if (IsRtfWordAt(m_text, nPos, "\\pict"))
    {
        return ReadPicture(nPos);
    }
    int nCount = 0;
    int nEnd = 0;
    // For "\bin5 abcde" the skip is 5 for the word, 1 for the blank and 5 for the data, 11 in all.
    // Read as text, such bytes could contain braces that upset the group stack. The result is
    // limited to the rest of the text.
    if (IsRtfPrefixAt(m_text, nPos, "\\bin") && ReadRtfNumber(m_text, nPos + 4, nCount, &nEnd) && nCount > 0)
    {
        // Binary data outside pictures is not text.
        const long long nSkip = static_cast<long long>(nEnd) - nPos + 1 + nCount;
        return static_cast<int>(std::min<long long>(nSkip, static_cast<long long>(m_text.size()) - nPos));
    }
    if (HandleParagraphWord(nPos, nLength) || HandleCodePageWord(nPos, nLength) || HandleTableWord(nPos) ||
        HandleSymbolWord(nPos) || HandleFontWord(nPos, nLength) || HandleStyleWord(nPos, nLength))
    {
        return nLength;
    }
    return nLength;
}

bool CRtfReader::ReadNumberBehind(int nPos, const char* pszKeyword, int& nValue) const
{
    return IsRtfPrefixAt(m_text, nPos, pszKeyword) &&
           ReadRtfNumber(m_text, nPos + static_cast<int>(std::strlen(pszKeyword)), nValue);
}

bool CRtfReader::HandleParagraphWord(int nPos, int nLength)
{
    // Both words reset the font and colours but leave the code page and the fallback count alone.
    // Only "\pard" also resets the alignment and leaves the table, so a following table paragraph
    // needs its own "\intbl".
    if (IsRtfWordAt(m_text, nPos, "\\pard") || IsRtfPrefixAt(m_text, nPos, "\\plain"))
    {
        State& top = Top();
        const State& base = m_states.front();
        top.font = base.font;
        top.textColor = base.textColor;
        top.backColor = base.backColor;
        if (IsRtfWordAt(m_text, nPos, "\\pard"))
        {
            m_pLine->SetAlignment(GetDefaultAlignment());
            m_bInTable = false;
        }
        return true;
    }
    if (IsRtfWordAt(m_text, nPos, "\\par") || IsRtfWordAt(m_text, nPos, "\\line"))
    {
        // A paragraph outside the table ends the table collected so far.
        if (!m_bInTable && m_rows.HasEndedCell())
        {
            FlushText();
            // The table is built before EndParagraph adds the current line, which therefore comes
            // to stand behind the table.
            AppendRtfRowsAsTable(m_document, m_rows);
        }
        EndParagraph();
        return true;
    }
    // The length admits "\qc" with or without its delimiting blank and keeps longer words with the
    // same beginning out. Justified text becomes left-aligned.
    if (nLength == 3 || nLength == 4)
    {
        if (IsRtfPrefixAt(m_text, nPos, "\\ql") || IsRtfPrefixAt(m_text, nPos, "\\qj"))
        {
            m_pLine->SetAlignment(LineAlignLeft);
            return true;
        }
        if (IsRtfPrefixAt(m_text, nPos, "\\qr"))
        {
            m_pLine->SetAlignment(LineAlignRight);
            return true;
        }
        if (IsRtfPrefixAt(m_text, nPos, "\\qc"))
        {
            m_pLine->SetAlignment(LineAlignCenter);
            return true;
        }
    }
    return false;
}

bool CRtfReader::HandleCodePageWord(int nPos, int nLength)
{
    UINT& nCodePage = Top().codePage;
    // The document-wide code page found by Prepare, used again when a word gives no usable one.
    const UINT nBase = m_states.front().codePage;
    int nValue = 0;
    // Whole words: the token length counts a delimiting blank.
    if (IsRtfWordAt(m_text, nPos, "\\ansi"))
    {
        nCodePage = 1252;
    }
    else if (IsRtfWordAt(m_text, nPos, "\\mac"))
    {
        nCodePage = CP_MACCP;
    }
    else if (IsRtfWordAt(m_text, nPos, "\\pc"))
    {
        nCodePage = 437;
    }
    else if (IsRtfWordAt(m_text, nPos, "\\pca"))
    {
        nCodePage = 850;
    }
    else if ((nLength > 8 && ReadNumberBehind(nPos, "\\ansicpg", nValue)) ||
             (nLength > 4 && ReadNumberBehind(nPos, "\\cpg", nValue)) ||
             (nLength >= 9 && ReadNumberBehind(nPos, "\\noproof", nValue)))
    {
        nCodePage = nValue > 0 ? static_cast<UINT>(nValue) : nBase;
    }
    else if ((nLength > 5 && ReadNumberBehind(nPos, "\\lang", nValue)) ||
             (nLength >= 8 && (ReadNumberBehind(nPos, "\\langfe", nValue) || ReadNumberBehind(nPos, "\\langnp", nValue))))
    {
        // "\lang1049" has primary language 25 and gives 1251; "\lang1024" has primary language 0,
        // which gives 0 and so the base page.
        const UINT nLanguagePage = LcidToCodePage(nValue);
        nCodePage = nLanguagePage != 0 ? nLanguagePage : nBase;
    }
    else if (ReadNumberBehind(nPos, "\\uc", nValue))
    {
        // The count belongs to the group's state, so the outer value is back after the closing
        // brace.
        Top().unicodeSkip = nValue < 0 ? 0 : nValue;
    }
    else
    {
        return false;
    }
    return true;
}

bool CRtfReader::HandleTableWord(int nPos)
{
    int nValue = 0;
    if (IsRtfWordAt(m_text, nPos, "\\trowd"))
    {
        m_rows.OnRowDefinition();
    }
    else if (IsRtfPrefixAt(m_text, nPos, "\\trleft"))
    {
        m_rows.OnRowLeft();
    }
    else if (IsRtfPrefixAt(m_text, nPos, "\\cellx"))
    {
        m_rows.SetCellRight(ReadNumberBehind(nPos, "\\cellx", nValue) ? nValue : 0, m_document.GetLineCount());
    }
    else if (ReadNumberBehind(nPos, "\\clcbpat", nValue))
    {
        COLORREF cr = DefaultColor;
        // A colour index that is not found, or that stands for the default colour, leaves the
        // cell's background as it was.
        if (LookupRtfColor(m_colors, nValue, &cr) && cr != DefaultColor)
        {
            m_rows.SetCellBackground(cr);
        }
    }
    else if (IsRtfWordAt(m_text, nPos, "\\clmrg"))
    {
        m_rows.MergeCellLeft();
    }
    else if (IsRtfWordAt(m_text, nPos, "\\clvmrg"))
    {
        m_rows.MergeCellUp();
    }
    else if (IsRtfWordAt(m_text, nPos, "\\cell"))
    {
        // The cell's last paragraph has to be in the document before its lines are counted. If the
        // document has 4 lines, EndCell gets 5.
        EndParagraph();
        m_rows.EndCell(m_document.GetLineCount());
    }
    else if (IsRtfWordAt(m_text, nPos, "\\row"))
    {
        m_rows.EndRow(m_document.GetLineCount());
    }
    else if (IsRtfPrefixAt(m_text, nPos, "\\intbl"))
    {
        // A bare "\intbl" means 1. Any other number, as in "\intbl0", leaves the table and lets
        // m_rows finish the one collected so far.
        const int nIn = ReadNumberBehind(nPos, "\\intbl", nValue) ? nValue : 1;
        m_bInTable = nIn == 1;
        if (nIn != 1)
        {
            FlushText();
        }
        m_rows.OnInTable(nIn, m_document);
    }
    else
    {
        return false;
    }
    return true;
}

bool CRtfReader::HandleSymbolWord(int nPos)
{
    static const struct
    {
        const char* pszWord;
        const wchar_t* pszText;
        bool bPrefix;
    } symbols[] = {
        {"\\tab", L"\t", false},           {"\\~", L"\x00A0", false},       {"\\endash", L"\x2013", false},
        {"\\emdash", L"\x2014", false},    {"\\{", L"{", true},             {"\\}", L"}", true},
        {"\\\\", L"\\", true},             {"\\enspace", L" ", false},      {"\\emspace", L" ", false},
        {"\\lquote", L"\x2018", false},    {"\\rquote", L"\x2019", false},  {"\\ldblquote", L"\x201C", true},
        {"\\rdblquote", L"\x201D", true},
    };
    for (const auto& symbol : symbols)
    {
        // Entries with the flag match whatever follows them, as "\{" does in "\{a"; the others
        // must be whole words.
        if (symbol.bPrefix ? IsRtfPrefixAt(m_text, nPos, symbol.pszWord) : IsRtfWordAt(m_text, nPos, symbol.pszWord))
        {
            AppendText(symbol.pszText);
            return true;
        }
    }
    // Kept out of the static table because its text comes from the preferences at run time.
    if (IsRtfWordAt(m_text, nPos, "\\bullet"))
    {
        AppendText(std::wstring(GetBulletText().GetString()));
        return true;
    }
    return false;
}

bool CRtfReader::HandleFontWord(int nPos, int nLength)
{
    int nValue = 0;
    State& top = Top();
    if (nLength > 3 && (ReadNumberBehind(nPos, "\\cf", nValue) || ReadNumberBehind(nPos, "\\highlight", nValue)))
    {
        COLORREF cr = DefaultColor;
        // An unknown colour index keeps the current colour, but the word still counts as handled.
        if (LookupRtfColor(m_colors, nValue, &cr))
        {
            (IsRtfPrefixAt(m_text, nPos, "\\cf") ? top.textColor : top.backColor) = cr;
        }
        return true;
    }
    // The digit test keeps "\fs" and other words starting with "\f" out of this branch.
    if (nLength >= 3 && IsDigitAt(m_text, nPos + 2) && ReadNumberBehind(nPos, "\\f", nValue))
    {
        if (const RtfFontEntry* pEntry = FindRtfFont(m_fonts, nValue))
        {
            const LOGFONTW& from = pEntry->font;
            // Size, weight, italic, underline and strikeout stay as they are, because "\f" selects
            // only the typeface. The name is copied as a whole array since SameFormat compares it
            // byte for byte, including what lies behind its terminator.
            std::memcpy(top.font.lfFaceName, from.lfFaceName, sizeof(from.lfFaceName));
            top.font.lfCharSet = from.lfCharSet;
            top.font.lfPitchAndFamily = from.lfPitchAndFamily;
            top.font.lfOutPrecision = from.lfOutPrecision;
            top.font.lfClipPrecision = from.lfClipPrecision;
            top.font.lfWidth = from.lfWidth;
            top.font.lfEscapement = from.lfEscapement;
            top.font.lfOrientation = from.lfOrientation;
            top.font.lfQuality = 0;
        }
        return true;
    }
    if (nLength >= 4 && ReadNumberBehind(nPos, "\\fs", nValue))
    {
        // "\fs24" passes 12 on; "\fs0" keeps the current height.
        if (nValue != 0)
        {
            // Half points; INT_MIN has no magnitude of its own.
            top.font.lfHeight = ClampImportedFontHeight(nValue / 2);
        }
        return true;
    }
    return false;
}

bool CRtfReader::HandleStyleWord(int nPos, int nLength)
{
    State& top = Top();
    // "\b" and "\i" only as whole words, optionally with a number.
    const bool bBold = IsRtfPrefixAt(m_text, nPos, "\\b") && (IsRtfWordAt(m_text, nPos, "\\b") || IsDigitAt(m_text, nPos + 2));
    const bool bItalic = IsRtfPrefixAt(m_text, nPos, "\\i") && (IsRtfWordAt(m_text, nPos, "\\i") || IsDigitAt(m_text, nPos + 2));
    // Four characters are enough for "\b0" and its delimiting blank. The character behind the
    // letter decides: "0" switches off, while a bare word or another digit switches on.
    if (nLength <= 4 && (bBold || bItalic))
    {
        const bool bOff = m_text.compare(nPos + 2, 1, "0") == 0;
        if (bBold)
        {
            top.font.lfWeight = bOff ? FW_NORMAL : FW_HEAVY;
        }
        else
        {
            top.font.lfItalic = bOff ? FALSE : TRUE;
        }
        return true;
    }
    // "\strikedl" has to come before "\strike", which is a prefix of it. Otherwise "\strikedl0"
    // would be checked for a "0" at its "d" and would switch strikeout on.
    for (const char* pszWord : {"\\strikedl", "\\strike", "\\pnstriked", "\\astrike"})
    {
        if (IsRtfPrefixAt(m_text, nPos, pszWord))
        {
            top.font.lfStrikeOut = m_text.compare(nPos + std::strlen(pszWord), 1, "0") == 0 ? FALSE : TRUE;
            return true;
        }
    }
    if (IsRtfPrefixAt(m_text, nPos, "\\ul"))
    {
        // "\ulnone" ends underlining; "\ulc" only colours it.
        if (!IsRtfPrefixAt(m_text, nPos, "\\ulc"))
        {
            const bool bOff = IsRtfPrefixAt(m_text, nPos, "\\ul0") || IsRtfPrefixAt(m_text, nPos, "\\ulnone");
            top.font.lfUnderline = bOff ? FALSE : TRUE;
        }
        return true;
    }
    return false;
}

// Gathers a run of adjacent hex escapes and decodes them together, because one character may take
// several bytes: in code page 932, "\'82\'a0" is a single character and its halves mean nothing
// alone. Returns the length of the run.
int CRtfReader::ReadHexRun(int nPos)
{
    const int nLength = static_cast<int>(m_text.size());
    const bool bDropBlanks = !m_bFromFile && !m_bUnpaddedEscapes;
    std::string bytes;
    int i = nPos;
    while (i + 1 < nLength && m_text[i] == '\\' && m_text[i + 1] == '\'')
    {
        // Digits cut off by the end of the text, and characters that are no hex digits, count as
        // 0.
        const char chHigh = i + 2 < nLength ? m_text[i + 2] : '0';
        const char chLow = i + 3 < nLength ? m_text[i + 3] : '0';
        const char by = static_cast<char>(std::max(0, RtfHexDigit(chHigh)) * 16 + std::max(0, RtfHexDigit(chLow)));
        if (by != 0 && by != '\n' && by != '\r')
        {
            bytes.push_back(by);
        }
        i = std::min(i + 4, nLength);
        // Only a blank between two escapes is padding; one in front of ordinary text stays and is
        // read by Walk.
        if (bDropBlanks && i + 2 < nLength && m_text[i] == ' ' && m_text[i + 1] == '\\' && m_text[i + 2] == '\'')
        {
            ++i;
        }
    }
    const State& top = Top();
    UINT nCodePage = top.codePage;
    // The font's character set goes before the code page of the state: 204 gives 1251. Set 0, and
    // sets that map to 0, leave the state's page in force.
    if (top.font.lfCharSet != 0)
    {
        const UINT nCharsetPage = CharsetToCodePage(top.font.lfCharSet);
        nCodePage = nCharsetPage != 0 ? nCharsetPage : nCodePage;
    }
    AppendText(DecodeBytes(bytes, nCodePage));
    return i - nPos;
}

// Passes over nCount fallback units from nPos: a hex escape or a control
// word is one unit, CR and LF do not count, a brace ends the fallback.
int CRtfReader::SkipFallback(int nPos, int nCount) const
{
    const int nLength = static_cast<int>(m_text.size());
    int i = nPos;
    while (nCount > 0 && i < nLength)
    {
        const char ch = m_text[i];
        if (ch == '\r' || ch == '\n')
        {
            ++i;
            continue;
        }
        if (ch == '{' || ch == '}')
        {
            break;
        }
        // A token takes its delimiting blank along, so that blank is not counted as a unit of its
        // own.
        i += ch == '\\' ? GetRtfTokenLength(m_text, i) : 1;
        --nCount;
    }
    return std::min(i, nLength);
}

int CRtfReader::ReadUnicode(int nPos)
{
    int nValue = 0;
    int nEnd = nPos + 2;
    if (!ReadRtfNumber(m_text, nPos + 2, nValue, &nEnd))
    {
        return 2;
    }
    // U+0000 is no text (its fallback characters are still skipped).
    const wchar_t ch = static_cast<wchar_t>(nValue & 0xFFFF);
    if (ch != L'\0')
    {
        AppendText(std::wstring(1, ch));
    }
    // Must be passed before SkipFallback, which would count the blank as a fallback unit and leave
    // the real one in the text.
    if (nEnd < static_cast<int>(m_text.size()) && m_text[nEnd] == ' ')
    {
        ++nEnd; // the word's delimiter
    }
    return SkipFallback(nEnd, Top().unicodeSkip) - nPos;
}

void CRtfReader::AppendText(const std::wstring& text)
{
    if (text.empty())
    {
        return;
    }
    // m_pending holds text of one format only. It is flushed under its old state before the new
    // state is recorded, so switches with no text between them leave no trace.
    if (!m_pending.empty() && !SameFormat(m_pendingState, Top()))
    {
        FlushText();
    }
    if (m_pending.empty())
    {
        m_pendingState = Top();
    }
    m_pending.append(text);
}

bool CRtfReader::SameFormat(const State& a, const State& b) const
{
    // Code page and fallback count are left out, since they no longer matter once the text is
    // decoded.
    return a.textColor == b.textColor && a.backColor == b.backColor &&
           std::memcmp(&a.font, &b.font, sizeof(LOGFONTW)) == 0;
}

void CRtfReader::FlushText()
{
    if (m_pending.empty())
    {
        return;
    }
    // Text may be flushed without a format change, as the table words do, so a new entry is made
    // only for a real difference. It has to come before the append, while the size of m_lineText
    // is still the start of the new text.
    if (m_lineFormats.empty() || !SameFormat(m_lineFormats.back().second, m_pendingState))
    {
        m_lineFormats.emplace_back(static_cast<int>(m_lineText.size()), m_pendingState);
    }
    for (wchar_t& ch : m_pending)
    {
        // Replaced one for one, so the starts in m_lineFormats stay valid.
        ch = ch == ObjectCharacter ? L' ' : ch;
    }
    m_lineText.append(m_pending);
    m_pending.clear();
}

// Adds the collected text to the paragraph with one formatting block per
// format change; the paragraph is brought to normal form once.
void CRtfReader::MaterializeText()
{
    FlushText();
    if (m_lineText.empty())
    {
        m_lineFormats.clear();
        return;
    }
    // The line may already hold text and pictures, while the starts in m_lineFormats count from
    // the beginning of m_lineText. With 3 characters in the line, a change at 4 becomes a block at
    // 7.
    const int nBase = m_pLine->GetLength();
    m_pLine->InsertText(nBase, CString(m_lineText.c_str(), static_cast<int>(m_lineText.size())));
    for (const auto& format : m_lineFormats)
    {
        CRichTextFormattingBlock* pBlock = new CRichTextFormattingBlock();
        pBlock->SetStart(nBase + format.first);
        pBlock->SetFont(&format.second.font);
        pBlock->SetTextColor(&format.second.textColor);
        pBlock->SetBackColor(&format.second.backColor);
        m_pLine->AddBlock(pBlock);
    }
    m_pLine->Optimize();
    m_lineText.clear();
    m_lineFormats.clear();
}

void CRtfReader::EndParagraph()
{
    MaterializeText();
    // Read before the line passes to the document. RTF keeps the alignment from one paragraph to
    // the next until "\pard" or another alignment word, so the new line takes it over.
    const int nAlignment = m_pLine->GetAlignment();
    m_document.InsertLineOwned(m_pLine, -1);
    m_pLine = new CRichTextLine();
    m_pLine->SetAlignment(nAlignment);
}

void CRtfReader::FinishDocument()
{
    MaterializeText();
    // A last paragraph without "\par" is still added, but an empty rest behind a final "\par"
    // makes no extra line. A document with no lines gets one in any case.
    if (m_pLine->GetLength() > 0 || m_document.GetLineCount() == 0)
    {
        m_document.InsertLineOwned(m_pLine, -1);
        m_pLine = new CRichTextLine();
    }
    // Handles a table at the very end of the text, behind which no paragraph came to complete it.
    AppendRtfRowsAsTable(m_document, m_rows);
}
