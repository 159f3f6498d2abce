#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

// A small calculator for notes: "2 * (3 + 4) ^ 2", "sin(pi / 2)". Evaluates
// a line as a floating-point expression by recursive descent over
// single-character tokens, after textual normalisation. Errors never stop an
// evaluation; the last one set is reported. UI thread only.
class CExpressionEvaluator
{
public:
    CExpressionEvaluator();

    // The shared instance, built on first use.
    static CExpressionEvaluator& Get();

    // The value; nErrorPosition is the 1-based position of a character left
    // over after the expression (else 0); strError is empty on success.
    double Evaluate(const CString& strExpression, int& nErrorPosition, CString& strError);

    // The normalised form of an expression (blanks removed, brackets unified,
    // redundant parentheses dropped); false when it nests deeper than the
    // evaluator accepts.
    static bool Simplify(CString& strExpression);

    // Deepest nesting of parentheses and function operands accepted.
    static const int kMaxDepth = 200;

private:
    double ParseSum();
    double ParseProduct();
    double ParsePower();
    double ParseSigned();
    double ParsePrimary();
    double ParseNumber();
    double ParseKeyword(int nKeyword);
    void NextToken();
    bool AtEnd() const { return m_chToken == 0; }
    int FindKeyword() const;
    void SetError(LPCWSTR pszError) { m_strError = pszError; }

    CStringArray m_keywords; // [0] empty, then functions, values and constant names
    CString m_strExpression;
    CString m_strError;
    double m_memory[8]; // A to H: nothing stores into them
    int m_nPosition;    // 1-based position of the current token
    wchar_t m_chToken;  // 0 past the end
    int m_nDepth;
    bool m_bTooDeep;
};

// True when the expression evaluated without an error; the value is written
// in every case.
bool EvaluateExpression(const CString& strExpression, double& dValue);
