/*
 * Holds the fixed table of web search providers and gives access to it by position. Callers take
 * the count first and then ask for rows below it.
 */
#include "app/dialogs/SearchProviders.h"

namespace
{
// Fixed order: the options dialog lists them so, and row 1 is the default.
const CSearchProvider g_providers[] = {
    {L"Google", L"https://www.google.com/search?q={SEARCH_QUERY}"},
    {L"Bing", L"https://www.bing.com/search?q={SEARCH_QUERY}"},
    {L"Yahoo!", L"https://search.yahoo.com/search?p={SEARCH_QUERY}"},
    {L"Baidu", L"https://www.baidu.com/s?wd={SEARCH_QUERY}"},
    {L"DuckDuckGo", L"https://duckduckgo.com/?q={SEARCH_QUERY}"},
    {L"Ask", L"http://www.ask.com/web?q={SEARCH_QUERY}"},
    {L"AOL", L"http://search.aol.com/aol/search?q={SEARCH_QUERY}"},
    {L"Qwant", L"https://www.qwant.com/?q={SEARCH_QUERY}"},
    {L"Yandex", L"https://yandex.com/yandsearch?text={SEARCH_QUERY}"},
    {L"ChatGPT (AI)", L"https://chatgpt.com/?q={SEARCH_QUERY}"},
    {L"Ecosia (AI)", L"https://www.ecosia.org/search?q={SEARCH_QUERY}"},
    {L"Perplexity (AI)", L"https://www.perplexity.ai/?q={SEARCH_QUERY}"},
    {L"You.com (AI)", L"https://you.com/search?q={SEARCH_QUERY}"},
};
} // namespace

// Derived from the array itself, so a row added to the table is counted without further change; 13
// rows give 13, indexes 0 to 12.
int GetSearchProviderCount()
{
    return static_cast<int>(sizeof(g_providers) / sizeof(g_providers[0]));
}

// The index is used as it comes, so the caller keeps it in range.
const CSearchProvider& GetSearchProvider(int nIndex)
{
    return g_providers[nIndex];
}
