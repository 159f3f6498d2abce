#pragma once

#include <windows.h>

// True when the first nLength characters of pszText look like a telephone
// number: the text begins with "call:" (any case), or it does not begin with
// '-', is not empty, consists of digits and the dialling characters
// blank # ( ) * + - . P W p w and holds at least one of those. Strict also
// refuses texts longer than 30 characters and IPv4-shaped texts (exactly
// three non-digits and a leading number below 256).
bool IsPhoneNumber(LPCWSTR pszText, int nLength, bool bStrict);
