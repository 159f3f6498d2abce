#pragma once

#include "Shared/convert/ImportTableRows.h"
#include "Shared/convert/RtfScan.h"
#include "Shared/convert/RtfTables.h"

#include <windows.h>

#include <string>
#include <vector>

class CRichTextDocument;
class CRichTextLine;

// Reads RTF bytes into a document: paragraphs, character formats, pictures
// and tables are appended; nothing in the document is cleared. False when
// the bytes hold no "{\rtf" or the reading broke off (what was read stays).
// bFromFile: the bytes come from a file rather than the clipboard or a drop.
bool ImportRtf(CRichTextDocument& document, const void* pBytes, size_t nLength, bool bFromFile);

// One reading of an RTF text. Internal to ImportRtf; exposed for tests.
class CRtfReader
{
public:
    CRtfReader(CRichTextDocument& document, bool bFromFile);
    ~CRtfReader();

    // The text from "{\rtf" to its closing brace.
    bool Read(const std::string& text);

    CRtfReader(const CRtfReader&) = delete;
    CRtfReader& operator=(const CRtfReader&) = delete;

private:
    struct State
    {
        LOGFONTW font;
        COLORREF textColor;
        COLORREF backColor;
        UINT codePage;
        int unicodeSkip; // fallback units behind "\u"
    };

    void Prepare();
    bool Walk();
    int HandleControlWord(int nPos);
    bool HandleParagraphWord(int nPos, int nLength);
    bool HandleCodePageWord(int nPos, int nLength);
    bool HandleTableWord(int nPos);
    bool HandleSymbolWord(int nPos);
    bool HandleFontWord(int nPos, int nLength);
    bool HandleStyleWord(int nPos, int nLength);
    int ReadHexRun(int nPos);
    int ReadUnicode(int nPos);
    int ReadPicture(int nPos);
    int SkipFallback(int nPos, int nCount) const;
    bool ReadNumberBehind(int nPos, const char* pszKeyword, int& nValue) const;

    void AppendText(const std::wstring& text);
    void FlushText();
    void MaterializeText();
    void EndParagraph();
    void FinishDocument();
    bool SameFormat(const State& a, const State& b) const;
    State& Top() { return m_states.back(); }

    CRichTextDocument& m_document;
    bool m_bFromFile;
    bool m_bUnpaddedEscapes;
    bool m_bInTable;
    std::string m_text;
    CRtfGroupMap m_groups;
    std::vector<RtfFontEntry> m_fonts;
    RtfColorTable m_colors;
    std::vector<State> m_states;
    CImportTableRows m_rows;
    CRichTextLine* m_pLine;
    // Text in one format not yet added to the paragraph text below.
    std::wstring m_pending;
    State m_pendingState;
    // Paragraph text not yet in m_pLine, with the format changes in it
    // (start within m_lineText), added in one step per paragraph.
    std::wstring m_lineText;
    std::vector<std::pair<int, State>> m_lineFormats;
};
