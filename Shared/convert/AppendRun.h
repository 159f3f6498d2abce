#pragma once

#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/framework/CString.h"

#include <vector>

class CRichTextDocument;
class CRichTextLine;

// The readers' stack of character formats: entry 0 is the base format, the
// top entry is the current one. Only font, text and background colour count.
using CFormatStack = std::vector<CRichTextFormattingBlock>;

// A format stack of two entries holding the default font and colours.
void InitFormatStack(CFormatStack& formats);

// Appends the text at the end of the paragraph in the top entry's format,
// with the link target over it when one is given. CR and LF are dropped and
// the object character becomes a blank. Never throws.
void AppendRun(CRichTextLine& line, const CFormatStack& formats, const CString& strText, const CString* pLink);

// Appends the text at the end of the paragraph with the given attributes
// (each optional). The text must be free of line breaks and object characters.
void AppendFormattedText(CRichTextLine& line, const CString& strText, const LOGFONTW* pFont, const COLORREF* pTextColor,
                         const COLORREF* pBackColor, const CString* pLink);

// Appends text that may hold line breaks: each break appends a copy of the
// paragraph to the document and empties the paragraph (its alignment stays).
void AppendTextLines(CRichTextDocument& document, CRichTextLine& line, const CFormatStack& formats,
                     const CString& strText);
