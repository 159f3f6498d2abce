#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

class CInstalledFontList;
class CRichTextFormattingBlock;
class CHtmlParagraph;

// No border: returned by GetCssColor for "none" and "hidden" when asked.
const COLORREF NoBorderColor = 0xFFFEFF;

// The value of a declaration in style text (property name with its ":",
// e.g. L"color:"), trimmed, unquoted and without "!important"; empty when
// absent. The first declaration wins; a name inside a longer name does not
// count.
CString GetCssProperty(const CString& strStyle, LPCWSTR pszProperty);

// The declarations of the style-sheet rule for the class ("." + class) or,
// without a class, for the tag name at a line start; empty when none.
CString FindCssRule(const CString& strStyleSheet, const CString& strClass, const CString& strTag);

// A colour from "#rgb", "#rrggbb", "rgb(...)", "rgba(...)" or a colour name;
// DefaultColor when the text is not a colour.
COLORREF ParseCssColor(const CString& strText);

// The first colour found among the properties (pszProperty3 and 4 may be
// null); with bNoneMeansNoBorder, a value holding "none" or "hidden" gives
// NoBorderColor. DefaultColor when none gives a colour.
COLORREF GetCssColor(const CString& strStyle, LPCWSTR pszProperty1, LPCWSTR pszProperty2, LPCWSTR pszProperty3,
                     LPCWSTR pszProperty4, bool bNoneMeansNoBorder);

// A length in pixels (screen DPI), or a percentage with *pbPercent set; 0
// when there is no number (the flag then stays as it was).
double ParseCssLength(const CString& strText, bool* pbPercent);

// The font height (negative points) that a font-size value gives, relative
// to the current height nHeight; -12 for a size of 0 or above 10000.
int ParseCssFontSize(const CString& strText, int nHeight);

// Puts the element's declarations onto its format-stack entry: the import
// tag, colours and font; "text-align:" sets the paragraph's alignment while
// it is empty.
void ApplyCssToFormat(const CString& strTag, const CString& strStyle, CRichTextFormattingBlock& format,
                      CHtmlParagraph& paragraph, const CInstalledFontList& fonts);

// Applies a font-family list to the font: the first installed family of the
// list, else of the list of a known family group; unchanged when none.
void ApplyCssFontFamily(const CString& strFamily, LOGFONTW& font, const CInstalledFontList& fonts);
