#pragma once

#include "Shared/framework/CString.h"

#include <vector>

class CRichTextDocument;

using CsvRow = std::vector<CString>;

// Splits comma-separated text into rows of fields. A separator of other than
// exactly one character never separates (each line is one field). Fields
// that begin with a double quote may hold separators, line breaks and
// doubled quotes. Blank lines make no rows.
void SplitCsvRows(const CString& strText, const CString& strSeparator, std::vector<CsvRow>& rows);

// The user's list separator (at most 3 characters), "," when it cannot be read.
CString GetCsvListSeparator();

// The size of the text's table and of the table pasted: columns and rows
// beyond the table limits (CTableStructure::kMaxColumns, kMaxCells) are
// left out.
struct CsvTableCut
{
    int nColumns = 0;
    int nRows = 0;
    int nKeptColumns = 0;
    int nKeptRows = 0;

    bool IsCut() const { return nKeptColumns < nColumns || nKeptRows < nRows; }
};

// Appends one table holding the text's fields to the document (expected to
// be empty). False for an empty text or on an error. A cut is logged and,
// when pCut is given, reported there.
bool PasteCsvAsTable(CRichTextDocument& document, const CString& strText, CsvTableCut* pCut = nullptr);
bool PasteCsvAsTable(CRichTextDocument& document, const CString& strText, const CString& strSeparator,
                     CsvTableCut* pCut = nullptr);
