#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>
// The system headers map FindText to FindTextW; including them here keeps the
// name the same for every user of this header.
#include <commdlg.h>

// Index of the first occurrence of strKey starting in nStart ..
// min(nLastStart, text length - key length), or -1. nLastStart < 0 means the
// end of the text. bFoldCase compares after FoldCase; with bWildcard a key
// '?' matches any one character that is not white space. A start outside the
// text, a last start before the start or an empty key give -1.
int FindSubstring(const CString& strText, const CString& strKey, int nStart, int nLastStart, bool bFoldCase,
                  bool bWildcard);

// Index of the first occurrence of strKey at or after nStart, or -1. With
// bWholeWord the hit must not touch a word character on either side (a key
// ending with a blank or tab is tested without that last character).
int FindText(const CString& strText, const CString& strKey, bool bCaseSensitive, bool bWholeWord, int nStart = 0,
             bool bWildcard = false);

// The matching of the editor's find and of its search marks, one rule for
// both: the case option, no whole-word rule, '?' for one character that is
// not white space. Forwards: the first hit starting at or after nFrom;
// backwards: the last hit starting at or before nFrom. -1 when none.
int FindSearchHit(const CString& strText, const CString& strKey, int nFrom, bool bMatchCase, bool bBackwards);

// FindText ignoring case, without whole words or wildcards.
int FindNoCase(const CString& strText, const CString& strKey, int nStart = 0);

// Whether strTerm occurs in strText (FindText from the start). When found and
// pSnippet is given, it receives the text's first line for a hit before
// index 21, else "..." and the first line of the up to 1000 characters from
// the hit.
bool FindTermWithSnippet(const CString& strText, const CString& strTerm, bool bCaseSensitive, bool bWholeWord,
                         bool bWildcard, CString* pSnippet = nullptr);
