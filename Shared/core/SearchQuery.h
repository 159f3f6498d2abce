#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

// One word or phrase of a search query.
struct CSearchTerm
{
    enum Kind
    {
        Required = 0,
        Excluded = 1,
        Optional = 2
    };

    int m_nKind = Optional;
    CString m_strText;
};

// A search query parsed once and tested against any number of texts. Without
// the boolean syntax the whole query is one required term; with it, blank
// separated words and quoted phrases, '+' required and '-' excluded. Terms are
// lower-cased unless the search is case-sensitive.
class CSearchQuery
{
public:
    enum MatchResult
    {
        Matched = 0,
        ExcludedFound = 1,
        NotMatched = 2
    };

    CSearchQuery(const CString& strQuery, bool bCaseSensitive, bool bWholeWord, bool bBooleanSyntax);
    virtual ~CSearchQuery();

    // 0 when the text matches, 1 when an excluded term occurs, 2 otherwise.
    // pSnippet receives the snippet of the last term found.
    int Match(const CString& strText, CString* pSnippet = nullptr) const;

    // The first required term, else the first optional one, else empty.
    CString GetFirstPositiveTerm() const;

    const CArray<CSearchTerm>& GetTerms() const { return m_terms; }
    bool IsBooleanSyntax() const { return m_bBooleanSyntax; }

private:
    void Parse(const CString& strQuery);
    void ParseBoolean(const CString& strQuery);
    void AddTerm(int nKind, const CString& strText);
    bool FindTerm(const CString& strText, const CSearchTerm& term, CString* pSnippet) const;

    bool m_bCaseSensitive;
    bool m_bWholeWord;
    bool m_bBooleanSyntax;
    CArray<CSearchTerm> m_terms;
};

// The term that the editor highlights for a query: the query's first
// positive term.
CString GetSearchHighlightTerm(const CString& strQuery, bool bCaseSensitive, bool bWholeWord, bool bBooleanSyntax);
