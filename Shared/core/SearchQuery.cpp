/*
 * Turns a query into a list of terms once, in the constructor, and then tests texts against that
 * list without changing it. Parsing either stores the query whole or splits it at blanks and
 * quotes, and both ways end in AddTerm, which fixes the letter case. Match makes one pass for
 * excluded terms and a second for the others, handing each text search to FindTermWithSnippet with
 * the query's options.
 */
#include "SearchQuery.h"

#include "Shared/core/TextSearch.h"

#include <cwctype>

CSearchQuery::CSearchQuery(const CString& strQuery, bool bCaseSensitive, bool bWholeWord, bool bBooleanSyntax)
    : m_bCaseSensitive(bCaseSensitive), m_bWholeWord(bWholeWord), m_bBooleanSyntax(bBooleanSyntax)
{
    Parse(strQuery);
}

CSearchQuery::~CSearchQuery() = default;

void CSearchQuery::Parse(const CString& strQuery)
{
    if (m_bBooleanSyntax)
    {
        ParseBoolean(strQuery);
    }
    else
    {
        AddTerm(CSearchTerm::Required, strQuery);
    }
}

void CSearchQuery::ParseBoolean(const CString& strQuery)
{
    const int nLength = strQuery.GetLength();
    int nStart = 0;
    int nKind = CSearchTerm::Optional;
    bool bInQuotes = false;
    // The extra pass at i == nLength ends the last term, so an unclosed quote runs to the end of
    // the query. For example, +foo -"a b" bar gives required "foo", excluded "a b" and optional
    // "bar".
    for (int i = 0; i <= nLength; ++i)
    {
        const wchar_t c = i < nLength ? strQuery[i] : L'\0';
        bool bEndsTerm = i == nLength || (bInQuotes ? c == L'"' : std::iswspace(c) != 0);
        if (bEndsTerm)
        {
            AddTerm(nKind, strQuery.Mid(nStart, i - nStart));
            nKind = CSearchTerm::Optional;
            nStart = i + 1;
            bInQuotes = false;
        }
        else if (!bInQuotes && (c == L'"' || c == L'+' || c == L'-'))
        {
            // The characters of the word before the mark are dropped.
            if (c == L'"')
            {
                bInQuotes = true;
            }
            else
            {
                nKind = c == L'+' ? CSearchTerm::Required : CSearchTerm::Excluded;
            }
            nStart = i + 1;
        }
    }
}

void CSearchQuery::AddTerm(int nKind, const CString& strText)
{
    // Repeated blanks, or a blank after a closing quote, produce empty pieces, which are dropped
    // here.
    if (strText.IsEmpty())
    {
        return;
    }
    CSearchTerm term;
    term.m_nKind = nKind;
    term.m_strText = strText;
    if (!m_bCaseSensitive)
    {
        term.m_strText.MakeLower();
    }
    m_terms.Add(term);
}

bool CSearchQuery::FindTerm(const CString& strText, const CSearchTerm& term, CString* pSnippet) const
{
    return FindTermWithSnippet(strText, term.m_strText, m_bCaseSensitive, m_bWholeWord, m_bBooleanSyntax, pSnippet);
}

int CSearchQuery::Match(const CString& strText, CString* pSnippet) const
{
    // Excluded terms go first because one hit decides the result, whatever the other terms would
    // give.
    for (INT_PTR i = 0; i < m_terms.GetSize(); ++i)
    {
        if (m_terms[i].m_nKind == CSearchTerm::Excluded && FindTerm(strText, m_terms[i], pSnippet))
        {
            return ExcludedFound;
        }
    }
    // Every required term must occur; without required terms one optional hit is enough. A query
    // with no positive term stays NotMatched.
    int nResult = NotMatched;
    for (INT_PTR i = 0; i < m_terms.GetSize(); ++i)
    {
        const CSearchTerm& term = m_terms[i];
        if (term.m_nKind == CSearchTerm::Excluded)
        {
            continue;
        }
        if (FindTerm(strText, term, pSnippet))
        {
            nResult = Matched;
        }
        else if (term.m_nKind == CSearchTerm::Required)
        {
            return NotMatched;
        }
    }
    return nResult;
}

CString CSearchQuery::GetFirstPositiveTerm() const
{
    // The outer loop runs over kinds, so a required term wins even when it comes later: foo +bar
    // gives "bar".
    for (int nKind : {int(CSearchTerm::Required), int(CSearchTerm::Optional)})
    {
        for (INT_PTR i = 0; i < m_terms.GetSize(); ++i)
        {
            if (m_terms[i].m_nKind == nKind)
            {
                return m_terms[i].m_strText;
            }
        }
    }
    return CString();
}

CString GetSearchHighlightTerm(const CString& strQuery, bool bCaseSensitive, bool bWholeWord, bool bBooleanSyntax)
{
    return CSearchQuery(strQuery, bCaseSensitive, bWholeWord, bBooleanSyntax).GetFirstPositiveTerm();
}
