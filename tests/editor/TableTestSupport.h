/*
 * Translates between a compact text notation and real editor documents, so that table tests can
 * state input and result as short strings. Parse builds a document from the text, TableEditorTest
 * loads it into an editor with a selection, and Dump writes the editor's present state back in the
 * same notation. TableFaults checks the bookkeeping between grids and paragraphs, which a dump
 * alone might not reveal, and StoredBytes gives the saved form for exact comparison.
 */
#pragma once

#include "Shared/document/RichTextDocument.h"
#include "Shared/document/TableManager.h"
#include "Shared/editor/win32/FxEdit.h"
#include "tests/editor/FxEditTestSupport.h"
#include "tests/document/DocumentTestUtils.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

// Documents written as text: paragraphs separated by blanks, "_" for an
// empty one; a table in brackets with rows separated by "|" and cells by
// blanks. A cell is its paragraphs joined by "+", or "<" (continues the cell
// to its left), "^" (continues the cell above) or "*" (both).
namespace tabletest
{
// Any white space separates tokens, so a row separator needs blanks around it: "A | B" is three
// tokens, but "A|B" is a single one.
inline std::vector<std::wstring> Tokens(const std::wstring& text)
{
    std::wistringstream stream(text);
    std::vector<std::wstring> tokens;
    std::wstring token;
    while (stream >> token)
    {
        tokens.push_back(token);
    }
    return tokens;
}

// Empty parts are kept and the result has at least one entry: "A++B" gives "A", "" and "B", and
// text without the separator comes back whole. A plain cell therefore gets at least one paragraph.
inline std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t next = text.find(separator, start);
        parts.push_back(text.substr(start, next == std::wstring::npos ? std::wstring::npos : next - start));
        if (next == std::wstring::npos)
        {
            return parts;
        }
        start = next + 1;
    }
}

inline void AddParagraph(CRichTextDocument& document, const std::wstring& text)
{
    CRichTextLine line;
    line.SetText(CString(text == L"_" ? L"" : text.c_str()));
    document.InsertLine(line);
}

inline void AddTable(CRichTextDocument& document, const std::vector<std::vector<std::wstring>>& rows)
{
    CTableStructure table;
    // The first row fixes the number of columns. Surplus cells in later rows are ignored.
    const int nColumns = static_cast<int>(rows.front().size());
    table.Create(nColumns, static_cast<int>(rows.size()), 100, true, DefaultColor, DefaultColor);
    table.SetFirstLine(document.GetLineCount());
    for (size_t r = 0; r < rows.size(); ++r)
    {
        for (size_t c = 0; c < rows[r].size() && static_cast<int>(c) < nColumns; ++c)
        {
            const std::wstring& cell = rows[r][c];
            CTableCellAttributes* pCell = table.GetCell(static_cast<int>(c), static_cast<int>(r));
            pCell->m_bMergedLeft = cell == L"<" || cell == L"*";
            pCell->m_bMergedUp = cell == L"^" || cell == L"*";
            // Continuation cells own no paragraphs; their text belongs to the cell they continue.
            // Only a plain cell gets a count below.
            pCell->m_nLineCount = 0;
            if (pCell->IsPlain())
            {
                const std::vector<std::wstring> lines = Split(cell, L'+');
                pCell->m_nLineCount = static_cast<int>(lines.size());
                for (const std::wstring& line : lines)
                {
                    AddParagraph(document, line);
                }
            }
        }
    }
    // Added last, when the merge flags and line counts of all cells are filled in.
    document.GetTables().AddTable(table);
}

inline CRichTextDocument Parse(const std::wstring& text)
{
    CRichTextDocument document;
    std::vector<std::vector<std::wstring>> rows;
    bool bInTable = false;
    // Taken by value because the brackets are cut off. "[A B | C D]" arrives as "[A", "B", "|",
    // "C", "D]" and yields the rows A B and C D. A token such as "[A]" opens and closes a table in
    // the same turn.
    for (std::wstring token : Tokens(text))
    {
        if (!token.empty() && token.front() == L'[')
        {
            bInTable = true;
            // Drops the rows of an earlier table and starts with one empty row, which the first
            // cell needs.
            rows.assign(1, {});
            token.erase(0, 1);
        }
        if (!bInTable)
        {
            AddParagraph(document, token);
            continue;
        }
        const bool bEnd = !token.empty() && token.back() == L']';
        if (bEnd)
        {
            token.pop_back();
        }
        if (token == L"|")
        {
            rows.emplace_back();
        }
        else if (!token.empty())
        {
            // An empty token is skipped, so a bracket standing alone, as in "[ A ]", adds no cell.
            rows.back().push_back(token);
        }
        if (bEnd)
        {
            AddTable(document, rows);
            bInTable = false;
        }
    }
    return document;
}

inline std::wstring Text(const CRichTextLine& line)
{
    const std::wstring text = static_cast<LPCWSTR>(line.GetText());
    // An empty paragraph becomes "_" again, the reverse of AddParagraph. A paragraph really
    // containing only "_" would look the same.
    return text.empty() ? L"_" : text;
}

inline std::wstring DumpGrid(CFxEdit& edit, const CTableStructure& table)
{
    std::wstring out = L"[";
    for (int r = 0; r < table.GetRowCount(); ++r)
    {
        out += r > 0 ? L" | " : L"";
        for (int c = 0; c < table.GetColumnCount(); ++c)
        {
            out += c > 0 ? L" " : L"";
            const CTableCellAttributes* pCell = table.GetCell(c, r);
            if (!pCell->IsPlain())
            {
                // Both flags are tested first, since a cell with both would otherwise be written
                // as a plain "^".
                out += pCell->m_bMergedLeft && pCell->m_bMergedUp ? L"*" : (pCell->m_bMergedUp ? L"^" : L"<");
                continue;
            }
            int nFirst = 0;
            int nCount = 0;
            table.GetCellLines(c, r, &nFirst, &nCount);
            for (int k = 0; k < nCount; ++k)
            {
                out += k > 0 ? L"+" : L"";
                // A cell pointing past the last paragraph prints "!" instead of reading outside
                // the document, so a damaged grid still gives a readable dump.
                out += nFirst + k < edit.GetParagraphCount() ? Text(edit.GetParagraph(nFirst + k)) : L"!";
            }
        }
    }
    return out + L"]";
}

// The editor's paragraphs and tables in the notation of Parse.
inline std::wstring Dump(CFxEdit& edit)
{
    const CTableManager& tables = edit.GetTables();
    std::wstring out;
    for (int p = 0; p < edit.GetParagraphCount();)
    {
        out += p > 0 ? L" " : L"";
        const CTableStructure* pTable = nullptr;
        // If two tables start at the same paragraph, the later one is shown; TableFaults reports
        // such an overlap.
        for (int t = 0; t < tables.GetTableCount(); ++t)
        {
            if (tables.GetTable(t)->GetFirstLine() == p)
            {
                pTable = tables.GetTable(t);
            }
        }
        // A table without lines must not be followed here: p would not advance and the loop would
        // never end.
        if (pTable != nullptr && pTable->GetLineCount() > 0)
        {
            out += DumpGrid(edit, *pTable);
            p += pTable->GetLineCount();
        }
        else
        {
            out += Text(edit.GetParagraph(p));
            ++p;
        }
    }
    return out;
}

// Every table is valid, lies inside the paragraphs, overlaps no other, and
// each of its paragraphs belongs to exactly one plain cell. Empty when so.
inline std::string TableFaults(CFxEdit& edit)
{
    const CTableManager& tables = edit.GetTables();
    const int nParagraphs = edit.GetParagraphCount();
    // Holds for each paragraph the index of the table it lies in, or -1 while no table has claimed
    // it.
    std::vector<int> owner(static_cast<size_t>(nParagraphs), -1);
    for (int t = 0; t < tables.GetTableCount(); ++t)
    {
        const CTableStructure& table = *tables.GetTable(t);
        // Comes first because the code below uses the table's line range as indexes into owner.
        if (!table.IsValid(nParagraphs) || table.GetLineCount() < 1)
        {
            return "table " + std::to_string(t) + " is not valid for the paragraphs";
        }
        // Counts how many cells claim each line of this table.
        std::vector<int> owners(static_cast<size_t>(table.GetLineCount()), 0);
        for (int r = 0; r < table.GetRowCount(); ++r)
        {
            for (int c = 0; c < table.GetColumnCount(); ++c)
            {
                if (!table.IsPlainCell(c, r))
                {
                    continue;
                }
                int nFirst = 0;
                int nCount = 0;
                table.GetCellLines(c, r, &nFirst, &nCount);
                for (int k = nFirst; k < nFirst + nCount; ++k)
                {
                    // Cell lines are numbered through the document, the counters from the table's
                    // start: paragraph 3 in a table starting at 2 uses counter 1.
                    const int nOffset = k - table.GetFirstLine();
                    if (nOffset < 0 || nOffset >= table.GetLineCount())
                    {
                        return "a cell of table " + std::to_string(t) + " reaches outside it";
                    }
                    ++owners[static_cast<size_t>(nOffset)];
                }
            }
        }
        for (int k = 0; k < table.GetLineCount(); ++k)
        {
            const size_t nLine = static_cast<size_t>(table.GetFirstLine() + k);
            // Zero means a paragraph that no cell shows; two or more means cells sharing one. Both
            // would make later commands move the wrong text.
            if (owners[static_cast<size_t>(k)] != 1)
            {
                return "paragraph " + std::to_string(nLine) + " has " + std::to_string(owners[static_cast<size_t>(k)]) +
                       " cells";
            }
            // This array lives across tables, so it finds overlaps that the check of a single
            // table cannot see.
            if (owner[nLine] != -1)
            {
                return "paragraph " + std::to_string(nLine) + " lies in two tables";
            }
            owner[nLine] = t;
        }
    }
    return std::string();
}

// A rich-text editor holding a document of Parse's notation, with the
// selection given as paragraphs and text indexes; null on failure.
class TableEditorTest : public FxEditTest
{
protected:
    CFxEdit* Load(const std::wstring& text, EditPosition anchor, EditPosition caret, bool bFormatBar = false)
    {
        CFxEdit* pEdit = MakeEditor(FxEditModeRich);
        if (pEdit == nullptr)
        {
            return nullptr;
        }
        if (bFormatBar)
        {
            pEdit->CreateFormatBar();
        }
        // The selection is given along with the document, so a test can run its command straight
        // after loading.
        const bool bLoaded = pEdit->LoadDocument(Parse(text), 0, anchor.paragraph, anchor.position, caret.paragraph,
                                                 caret.position, nullptr);
        return bLoaded ? pEdit : nullptr;
    }
};

// The stored form of the editor's document.
inline std::vector<BYTE> StoredBytes(CFxEdit& edit)
{
    // Saving into a fresh document leaves the editor's history to the tests: they take bytes
    // between a command, its undo and its redo.
    CRichTextDocument document;
    edit.SaveDocument(document, nullptr);
    return doctest::StoreDocument(document);
}
} // namespace tabletest
