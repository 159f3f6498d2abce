#pragma once

#include "Shared/framework/CString.h"

// One automatic replacement while typing: the typed sequence, the symbol
// (one UTF-16 unit) and the font face it needs (empty: the text's font).
struct SymbolReplacement
{
    LPCWSTR pszSequence;
    wchar_t chSymbol;
    LPCWSTR pszFace;
};

// The replacements in the order they are tried.
const SymbolReplacement* GetSymbolReplacements(int* pCount);

// The first replacement whose sequence ends the first nEnd characters of
// the text exactly (case-sensitive); null when none does.
const SymbolReplacement* FindSymbolReplacement(const CString& strText, int nEnd);
