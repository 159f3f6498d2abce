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

// Appends one table holding the text's fields to the document (expected to
// be empty). False for an empty text or on an error.
bool PasteCsvAsTable(CRichTextDocument& document, const CString& strText);
bool PasteCsvAsTable(CRichTextDocument& document, const CString& strText, const CString& strSeparator);
