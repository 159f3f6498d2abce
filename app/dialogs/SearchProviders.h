#pragma once

#include "Shared/framework/CString.h"

// A built-in web search provider of the options dialog. The pattern is a URL
// in which "{SEARCH_QUERY}" stands for the searched text.
struct CSearchProvider
{
    LPCWSTR m_pszName;
    LPCWSTR m_pszQueryPattern;
};

// Number of built-in providers; index 0 is the default of the preferences.
int GetSearchProviderCount();
// nIndex 0-based, inside the table.
const CSearchProvider& GetSearchProvider(int nIndex);
