#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <unordered_map>

class CDibImage;
class CRichTextDocument;
class CRichTextLine;
class CTableStructure;

// The language id written with every code page (French).
int GetRtfLanguageId();

// Writes the document as RTF. False (and an empty string) when the writing
// broke off; the output is never partial.
bool WriteRtf(const CRichTextDocument& document, CStringA& rtf);

// Appends one picture group holding the image as a Windows metafile; false
// (and nothing appended) when the image cannot be rendered.
bool WriteRtfPicture(std::string& rtf, const CDibImage& image);

// The weight from which a font is written as bold.
const LONG RtfBoldWeight = 600;

// One writing of a document. Internal to WriteRtf.
class CRtfWriter
{
public:
    explicit CRtfWriter(const CRichTextDocument& document);
    void Write(std::string& rtf);

private:
    struct FontKey
    {
        LOGFONTW font;
        bool operator<(const FontKey& other) const;
    };
    struct CellPlace
    {
        int table = -1;
        int column = -1;
        int row = -1;
    };

    void CollectFontsAndColors();
    void AddFont(const LOGFONTW& font);
    void WriteHeader();
    void WriteLine(int nLine);
    void WriteRowDefinition(const CTableStructure& table, int nRow);
    void WriteRuns(CRichTextLine& line);
    void WriteTextRun(CRichTextLine& line, int nFirst, int nLast);
    void WriteCharacter(wchar_t ch);
    UINT GetCharCodePage(wchar_t ch);
    int GetFontNumber(const LOGFONTW& font) const;
    int GetColorIndex(COLORREF cr) const;
    void Append(const char* pszFormat, ...);

    const CRichTextDocument& m_document;
    std::string* m_pOut;
    std::map<FontKey, int> m_fonts;
    std::set<COLORREF> m_colors;
    std::map<COLORREF, int> m_colorIndexes;
    std::unordered_map<wchar_t, UINT> m_codePages;
    UINT m_nCodePage;
    CellPlace m_previous;
};
