#pragma once

#include "Shared/framework/CString.h"

// Character sets of the password generator. The symbol set holds '=' twice;
// the generator draws each distinct character equally often, while the
// strength rating counts the alphabet as built.
extern const wchar_t kPasswordUpperCase[];
extern const wchar_t kPasswordLowerCase[];
extern const wchar_t kPasswordDigits[];
extern const wchar_t kPasswordSymbols[];
extern const wchar_t kPasswordLookAlikes[];

// The generator's alphabet: the selected sets joined in the order lower-case,
// upper-case, digits, symbols; with bAvoidLookAlikes every look-alike
// character is removed.
CString BuildPasswordAlphabet(bool bLowerCase, bool bUpperCase, bool bDigits, bool bSymbols, bool bAvoidLookAlikes);
