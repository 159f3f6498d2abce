/*
 * Gives the conversion tests their shared tools: finding test data relative to the running
 * program, reading and decoding files, flattening documents into comparable strings, and building
 * and checking a sample document. The data folders hang off ModuleFolder, so they are found
 * whatever the current directory is. MakeSampleDocument builds its lines through AddLine and
 * MakeFont; ExpectSampleTable repeats its table's line number, size and colours, so the two must
 * change together.
 */
#pragma once

#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"
#include "Shared/framework/CString.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace converttest
{
inline CString ModuleFolder()
{
    wchar_t szPath[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    CString strPath(szPath);
    return strPath.Left(strPath.ReverseFind(L'\\') + 1);
}

inline bool FolderExists(const CString& strFolder)
{
    // A failed query returns INVALID_FILE_ATTRIBUTES, which has every bit set, so the directory
    // bit alone would accept a missing path.
    const DWORD nAttributes = ::GetFileAttributesW(strFolder);
    return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The shared test corpora: the first "shared\corpora" found above the test
// program's folder; empty when there is none.
inline CString CorporaFolder()
{
    CString strUp;
    // Eight tries cover the program's own folder and seven parents; strUp gains one "..\" after a
    // miss, so the nearest match wins.
    for (int i = 0; i < 8; ++i)
    {
        const CString strCandidate = ModuleFolder() + strUp + L"shared\\corpora\\";
        if (FolderExists(strCandidate))
        {
            return strCandidate;
        }
        strUp += L"..\\";
    }
    return CString();
}

// Expected texts written on the build machine before the tests run.
inline CString PandocTextsFolder()
{
    return ModuleFolder() + L"..\\..\\test-data\\pandoc\\";
}

// Binary mode keeps CR LF pairs as they are on disk. A file that can't be opened leaves bytes
// untouched; an empty one gives true and an empty string.
inline bool ReadBytes(const CString& strPath, std::string& bytes)
{
    std::ifstream file(strPath.GetString(), std::ios::binary);
    if (!file)
    {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

inline std::wstring FromUtf8(const std::string& bytes)
{
    // UTF-8 never decodes to more UTF-16 units than it has bytes, so this size is enough. The call
    // returns 0 for empty input, which the resize turns into an empty string.
    std::wstring wide(bytes.size() + 1, L'\0');
    const int nCount = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                             static_cast<int>(wide.size()));
    wide.resize(nCount > 0 ? nCount : 0);
    return wide;
}

// White space runs (no-break space included) become one blank; both ends trimmed.
inline std::wstring NormalizeSpaces(const std::wstring& text)
{
    std::wstring result;
    bool bSpace = false;
    for (wchar_t ch : text)
    {
        if (std::iswspace(ch) || ch == 0x00A0)
        {
            // The blank is held back until another character follows, so trailing space is never
            // written, and none is noted while result is empty: "  a   b " gives "a b".
            bSpace = !result.empty();
            continue;
        }
        if (bSpace)
        {
            result.push_back(L' ');
            bSpace = false;
        }
        result.push_back(ch);
    }
    return result;
}

inline std::wstring PlainText(const CRichTextDocument& document)
{
    CString strText;
    DocumentToPlainText(document, strText);
    return std::wstring(strText.GetString());
}

inline std::wstring LinesText(const CRichTextDocument& document)
{
    std::wstring result;
    for (int i = 0; i < document.GetLineCount(); ++i)
    {
        result += i > 0 ? L"|" : L"";
        result += document.GetLine(i)->GetText().GetString();
    }
    return result;
}
// Index -1 puts the line at the end, and MakeSampleDocument counts on that order. InsertLineOwned
// hands the line to the document, so callers use the returned pointer for formatting and don't
// delete it.
inline CRichTextLine* AddLine(CRichTextDocument& document, const wchar_t* pszText, int nAlignment = LineAlignLeft)
{
    CRichTextLine* pLine = new CRichTextLine();
    pLine->SetText(CString(pszText));
    pLine->SetAlignment(nAlignment);
    document.InsertLineOwned(pLine, -1);
    return pLine;
}

inline LOGFONTW MakeFont(const wchar_t* pszFace, int nHeight, LONG nWeight = FW_NORMAL)
{
    // Copying the default font fills the fields not set here. pszFace must have at most 31
    // characters, as lfFaceName holds 32 with the terminator.
    LOGFONTW font = *GetDefaultFont();
    std::wcscpy(font.lfFaceName, pszFace);
    font.lfHeight = nHeight;
    font.lfWeight = nWeight;
    return font;
}

// Expects every character of the read paragraphs in the original's alignment,
// colours and character styles (bold as weight from nBoldWeight); faces and
// heights only when bFaces.
inline void ExpectSameFormats(const CRichTextDocument& original, const CRichTextDocument& read, LONG nBoldWeight,
                              bool bFaces)
{
    // Stops at the shorter document, so a differing line count has to be checked by the caller.
    for (int i = 0; i < original.GetLineCount() && i < read.GetLineCount(); ++i)
    {
        CRichTextLine& from = *original.GetLine(i);
        CRichTextLine& to = *read.GetLine(i);
        EXPECT_EQ(to.GetAlignment(), from.GetAlignment()) << i;
        for (int c = 0; c < from.GetLength(); ++c)
        {
            COLORREF crText[2] = {};
            COLORREF crBack[2] = {};
            const LOGFONTW* fonts[2] = {};
            from.GetFormatAt(c, &crText[0], &crBack[0], nullptr, &fonts[0], nullptr, nullptr);
            to.GetFormatAt(c, &crText[1], &crBack[1], nullptr, &fonts[1], nullptr, nullptr);
            EXPECT_EQ(crText[1], crText[0]) << i << ":" << c;
            EXPECT_EQ(crBack[1], crBack[0]) << i << ":" << c;
            if (bFaces)
            {
                EXPECT_STREQ(fonts[1]->lfFaceName, fonts[0]->lfFaceName) << i << ":" << c;
                EXPECT_EQ(fonts[1]->lfHeight, fonts[0]->lfHeight) << i << ":" << c;
            }
            // Weights are compared by their side of the limit: with 700, weights 400 and 600 both
            // count as not bold.
            EXPECT_EQ(fonts[1]->lfWeight >= nBoldWeight, fonts[0]->lfWeight >= nBoldWeight) << i << ":" << c;
            EXPECT_EQ(!fonts[1]->lfItalic, !fonts[0]->lfItalic) << i << ":" << c;
            EXPECT_EQ(!fonts[1]->lfUnderline, !fonts[0]->lfUnderline) << i << ":" << c;
            EXPECT_EQ(!fonts[1]->lfStrikeOut, !fonts[0]->lfStrikeOut) << i << ":" << c;
        }
    }
}

// Two lines of mixed alignment, faces, styles and colours, a 2 x 2 table
// with one coloured cell, and a closing line.
inline void MakeSampleDocument(CRichTextDocument& document, const wchar_t* pszTitle)
{
    CRichTextLine* pTitle = AddLine(document, pszTitle, LineAlignCenter);
    const LOGFONTW bold = MakeFont(L"Arial", -18, FW_BOLD);
    // Ranges name the first and last character, both included, so the title needs at least five
    // characters.
    pTitle->SetFont(0, 4, &bold);
    CRichTextLine* pBody = AddLine(document, L"plain italic under strike red", LineAlignRight);
    LOGFONTW italic = MakeFont(L"Courier New", -10);
    italic.lfItalic = TRUE;
    LOGFONTW under = MakeFont(L"Courier New", -10);
    under.lfUnderline = TRUE;
    LOGFONTW strike = MakeFont(L"Courier New", -10);
    strike.lfStrikeOut = TRUE;
    pBody->SetFont(6, 11, &italic);
    pBody->SetFont(13, 17, &under);
    pBody->SetFont(19, 24, &strike);
    pBody->SetTextColor(26, 28, RGB(255, 0, 0));
    pBody->SetBackColor(0, 4, RGB(0, 255, 0));
    for (const wchar_t* psz : {L"a", L"b", L"c", L"d"})
    {
        AddLine(document, psz);
    }
    CTableStructure table;
    table.Create(2, 2, 100, true, DefaultColor, DefaultColor);
    table.SetFirstLine(2);
    for (int r = 0; r < 2; ++r)
    {
        for (int c = 0; c < 2; ++c)
        {
            table.SetCellLineCount(c, r, 1);
        }
    }
    table.SetCellBackColor(1, 1, RGB(0, 0, 128));
    document.GetTables().AddTable(table);
    AddLine(document, L"after");
}

// The table of MakeSampleDocument as read back.
inline void ExpectSampleTable(const CRichTextDocument& document)
{
    // On failure ASSERT_EQ leaves just this function, which keeps GetTable(0) from being reached;
    // the calling test goes on.
    ASSERT_EQ(document.GetTables().GetTableCount(), 1);
    const CTableStructure& table = *document.GetTables().GetTable(0);
    EXPECT_EQ(table.GetFirstLine(), 2);
    EXPECT_EQ(table.GetColumnCount(), 2);
    EXPECT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.GetCellBackColor(1, 1), RGB(0, 0, 128));
    EXPECT_EQ(table.GetCellBackColor(0, 0), DefaultColor);
}
} // namespace converttest
