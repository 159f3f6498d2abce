#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

#include <vector>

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

    // True when the last evaluation met a value out of the double range or
    // no value at all (a domain error).
    bool HadUndefinedValue() const { return m_bUndefined; }

    // For each index of strText, whether the text from there on could
    // evaluate; false means it certainly fails (a character no token takes,
    // such as a letter outside every keyword). Linear in the text's length.
    std::vector<bool> FindPossibleStarts(const CString& strText) const;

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
    double ApplyKeyword(int nKeyword, double x);
    // dValue when finite; else sets the domain error and gives dKept.
    double Finite(double dValue, double dKept);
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
    bool m_bUndefined;
};

// True when the expression evaluated without an error; the value is written
// in every case.
bool EvaluateExpression(const CString& strExpression, double& dValue);
