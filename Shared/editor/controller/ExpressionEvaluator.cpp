/*
 * Evaluates a typed arithmetic expression by recursive descent. Evaluate resets the state,
 * simplifies the text and reads the first token. ParseSum, ParseProduct, ParsePower, ParseSigned
 * and ParsePrimary then call each other from the loosest to the tightest binding, and ParsePrimary
 * goes back to ParseSum for parentheses. They share the text, position and current token as
 * members, so two evaluations on one object must not overlap. A mathematical error is recorded and
 * parsing goes on with a substitute value. FindPossibleStarts tells separately where in a longer
 * text an expression could begin.
 */
#include "Shared/editor/controller/ExpressionEvaluator.h"

#include "Shared/editor/controller/ConstantNameList.h"
#include "Shared/framework/CException.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace
{
const double kPi = 3.141592653589793;
const LPCWSTR kDomainError = L" General Parser Error blocked!";
const LPCWSTR kTooDeepError = L" Expression nested too deeply!";

// The values are indexes into m_keywords, so their order must match kFunctionNames. The 26
// functions take 1 to 26, and the constants follow from KeywordFirstConstant, 27.
enum EKeyword
{
    KeywordPi = 1,
    KeywordPhi,
    KeywordAbs,
    KeywordSqrt,
    KeywordSinh,
    KeywordCosh,
    KeywordTanh,
    KeywordArcTan,
    KeywordLn,
    KeywordLog,
    KeywordExp,
    KeywordSin,
    KeywordCos,
    KeywordTan,
    KeywordCot,
    KeywordArcSin,
    KeywordArcCos,
    KeywordInt,
    KeywordRad,
    KeywordDeg,
    KeywordSign,
    KeywordArSinh,
    KeywordArCosh,
    KeywordArTanh,
    KeywordKgv,
    KeywordGgt,
    KeywordFirstConstant
};

// SINH, COSH and TANH must stay ahead of SIN, COS and TAN: the first fitting name wins, and "sinh"
// would otherwise be read as SIN applied to the memory letter H.
const LPCWSTR kFunctionNames[] = {L"PI",     L"PHI",    L"ABS",    L"SQRT", L"SINH", L"COSH", L"TANH",
                                  L"ARCTAN", L"LN",     L"LOG",    L"EXP",  L"SIN",  L"COS",  L"TAN",
                                  L"COT",    L"ARCSIN", L"ARCCOS", L"INT",  L"RAD",  L"DEG",  L"SIGN",
                                  L"ARSINH", L"ARCOSH", L"ARTANH", L"KGV",  L"GGT"};

// Textual replacements, applied in this order.
const LPCWSTR kReplacements[][2] = {{L" ", L""},
                                    {L",", L"."},
                                    {L"[", L"("},
                                    {L"{", L"("},
                                    {L"]", L")"},
                                    {L"}", L")"},
                                    {L"*(1)", L""},
                                    {L"(1)*", L""},
                                    {L"*(x)", L"*x"},
                                    {L"((x)*", L"(x*"},
                                    {L"+(x)*", L"+x*"},
                                    {L"-(x)*", L"-x*"},
                                    {L"*(x)*", L"*x*"},
                                    {L"(sin(x))", L"sin(x)"},
                                    {L"(cos(x))", L"cos(x)"},
                                    {L"(cot(x))", L"cot(x)"},
                                    {L"(tan(x))", L"tan(x)"},
                                    {L"(exp(x))", L"exp(x)"},
                                    {L"(log(x))", L"log(x)"},
                                    {L"(ln(x))", L"ln(x)"}};

// The decimal character of the C runtime's current locale, found once.
wchar_t DecimalCharacter()
{
    static const wchar_t chDecimal = []
    {
        char text[16] = {};
        std::snprintf(text, sizeof(text), "%g", 1.1);
        // "1.1" or "1,1" has its decimal character at index 1. Output of another length, such as
        // from a multibyte separator, falls back to the dot.
        return text[1] != 0 && text[2] != 0 && text[3] == 0 ? static_cast<wchar_t>(text[1]) : L'.';
    }();
    return chDecimal;
}

// Clears rounding residue: sin(pi) comes out near 1.2e-16 and becomes 0. ParsePrimary applies it
// to each operand, so a typed number below 1e-14 becomes 0 too.
double ZeroTiny(double dValue)
{
    return std::fabs(dValue) < 1e-14 ? 0.0 : dValue;
}

bool IsDigitOrDot(wchar_t ch)
{
    return (ch >= L'0' && ch <= L'9') || ch == L'.';
}

// Characters that Simplify may remove: blanks (any white space at the
// ends), '|', and the brackets, '*', '+' and '1' of its patterns.
bool MayBeRemoved(wchar_t ch)
{
    return ch == L' ' || ch == L'|' || ch == L'*' || ch == L'+' || ch == L'1' || ch == L'(' || ch == L')' ||
           ch == L'[' || ch == L']' || ch == L'{' || ch == L'}' || std::iswspace(ch);
}

// Characters that make a token wherever they stand: numbers, operators and
// the memory letters.
bool IsTokenAnywhere(wchar_t ch)
{
    if (IsDigitOrDot(ch) || ch == L',' || ch == L'-' || ch == L'/' || ch == L'^' || ch == L'x' || ch == L'X')
    {
        return true;
    }
    const wchar_t chUpper = static_cast<wchar_t>(::towupper(ch));
    return chUpper >= L'A' && chUpper <= L'H';
}

// The caller must ensure that strWord is not empty and that the text holds at least as many
// characters as the word.
bool StartsWithNoCase(const wchar_t* pchText, const CString& strWord)
{
    const wchar_t a = pchText[0];
    const wchar_t b = strWord[0];
    // ASCII letters fold alike everywhere: most places fail here, cheaply.
    if (a < 0x80 && b < 0x80 && std::towlower(a) != std::towlower(b))
    {
        return false;
    }
    return _wcsnicmp(pchText, strWord, static_cast<size_t>(strWord.GetLength())) == 0;
}

// Removes pairs of parentheses around the whole text while its first '(' is
// closed by its last character. Linear: the pairs are matched once (a
// pair's match does not change when outer pairs are removed).
void RemoveOuterParentheses(CString& strText)
{
    const int nLength = strText.GetLength();
    // For each '(' the index of the ')' that closes it; -1 for other characters and for one left
    // open.
    std::vector<int> match(static_cast<size_t>(nLength), -1);
    std::vector<int> opens;
    for (int i = 0; i < nLength; ++i)
    {
        if (strText[i] == L'(')
        {
            opens.push_back(i);
        }
        else if (strText[i] == L')' && !opens.empty())
        {
            match[static_cast<size_t>(opens.back())] = i;
            opens.pop_back();
        }
    }
    int nFirst = 0;
    int nLast = nLength - 1;
    // In "((1+2))" the pairs 0-6 and 1-5 go, leaving "1+2". In "(1)+(2)" the first '(' closes at
    // 2, not at 6, so nothing is removed.
    while (nFirst < nLast && match[static_cast<size_t>(nFirst)] == nLast)
    {
        ++nFirst;
        --nLast;
    }
    if (nFirst > 0)
    {
        strText = strText.Mid(nFirst, nLast - nFirst + 1);
    }
}

// Marks the inner pair of "((...))" with '|' and removes the marks; false
// when more parentheses are open at once than the stack holds.
bool RemoveDoubledParentheses(CString& strText)
{
    const size_t kStackSize = 999;
    std::vector<int> opens;
    opens.reserve(kStackSize);
    for (int i = 0; i < strText.GetLength(); ++i)
    {
        if (strText[i] == L'(')
        {
            if (opens.size() == kStackSize)
            {
                return false;
            }
            opens.push_back(i);
        }
        else if (strText[i] == L')' && !opens.empty())
        {
            const int nOpen = opens.back();
            opens.pop_back();
            // A pair is redundant when its ')' is directly followed by another and the enclosing
            // '(' stands directly before its own. "((2+3))*4" becomes "(2+3)*4", while "((1)+(2))"
            // keeps its pairs.
            const bool bOuterFollows = i + 1 < strText.GetLength() && strText[i + 1] == L')';
            if (bOuterFollows && !opens.empty() && opens.back() == nOpen - 1)
            {
                // Marked rather than deleted, because a deletion here would shift the positions
                // held in opens.
                strText.SetAt(nOpen, L'|');
                strText.SetAt(i, L'|');
            }
        }
    }
    // Also drops any '|' that was in the text from the start, which is why MayBeRemoved lists it.
    strText.Remove(L'|');
    return true;
}
} // namespace

CExpressionEvaluator::CExpressionEvaluator() : m_memory{}, m_nPosition(0), m_chToken(0), m_nDepth(0), m_bTooDeep(false), m_bUndefined(false)
{
    // Fills index 0, so that FindKeyword can return 0 for "no keyword".
    m_keywords.Add(L"");
    for (LPCWSTR pszName : kFunctionNames)
    {
        m_keywords.Add(pszName);
    }
    const CConstantNameList constants;
    // Skips the blank first entry and stops at the end mark; the names land from index
    // KeywordFirstConstant on.
    for (int i = 1; i < constants.GetSize() && constants[i] != L"***" && m_keywords.GetSize() < 99; ++i)
    {
        m_keywords.Add(constants[i]);
    }
}

CExpressionEvaluator& CExpressionEvaluator::Get()
{
    // Created on the first call and shared by its callers, including the memory values.
    static CExpressionEvaluator evaluator;
    return evaluator;
}

bool CExpressionEvaluator::Simplify(CString& strExpression)
{
    // The order matters: blanks go and brackets become parentheses before the patterns are tried.
    // "2 * [1]" turns into "2*[1]", "2*(1)" and then "2".
    for (const auto& replacement : kReplacements)
    {
        strExpression.Replace(replacement[0], replacement[1]);
    }
    RemoveOuterParentheses(strExpression);
    // Runs after the outer pair is gone, so "(+5)" loses the plus as well and becomes "5".
    strExpression.TrimLeft(L"+ ");
    strExpression.Trim();
    return RemoveDoubledParentheses(strExpression);
}

double CExpressionEvaluator::Evaluate(const CString& strExpression, int& nErrorPosition, CString& strError)
{
    nErrorPosition = 0;
    strError.Empty();
    // An empty expression counts as 0 without an error.
    if (strExpression.IsEmpty())
    {
        return 0.0;
    }
    // The object is reused, so the messages and flags of the previous evaluation must be cleared.
    m_strError.Empty();
    m_nDepth = 0;
    m_bTooDeep = false;
    m_bUndefined = false;
    double dValue = 0.0;
    try
    {
        m_strExpression = strExpression;
        if (!Simplify(m_strExpression))
        {
            strError = kTooDeepError;
            return 0.0;
        }
        // NextToken steps forward before it reads, so 0 makes it start at the first character.
        m_nPosition = 0;
        NextToken();
        dValue = ParseSum();
        // Text left over after a complete sum is an error. The position counts from 1 in the
        // simplified text: "2 + 3 )" is parsed as "2+3)" and reports 4. After a nesting error the
        // rest was skipped on purpose, and only that message is given.
        if (!AtEnd() && !m_bTooDeep)
        {
            nErrorPosition = m_nPosition;
            strError.Format(L"Error found at position %d!", m_nPosition);
        }
        // Mathematical errors are added after a position message; the value computed so far is
        // still returned.
        strError += m_strError;
    }
    catch (CException& e)
    {
        // Replaces any earlier message. An exception out of the parse leaves dValue at 0.
        strError = L"Exception: " + e.GetErrorMessageText().Left(255);
    }
    return dValue;
}

// A start is possible when every character after it is removable, makes a
// token anywhere, or lies inside a keyword that starts at or after it. The
// keywords are looked for in the text without the removable characters (so
// that removals which join letters are allowed for), and each keyword is
// shortened the same way.
std::vector<bool> CExpressionEvaluator::FindPossibleStarts(const CString& strText) const
{
    const int nLength = strText.GetLength();
    std::vector<wchar_t> kept;
    std::vector<int> keptBefore(static_cast<size_t>(nLength) + 1);
    for (int i = 0; i < nLength; ++i)
    {
        // Translates a place in the text into an index in kept: the number of kept characters
        // before it.
        keptBefore[static_cast<size_t>(i)] = static_cast<int>(kept.size());
        if (!MayBeRemoved(strText[i]))
        {
            kept.push_back(strText[i]);
        }
    }
    keptBefore[static_cast<size_t>(nLength)] = static_cast<int>(kept.size());
    const int nKept = static_cast<int>(kept.size());
    // Ends the text for the comparisons; nKept was taken before and does not count it.
    kept.push_back(0);

    std::vector<CString> words;
    for (int k = 1; k < m_keywords.GetSize(); ++k)
    {
        CString strWord;
        for (int i = 0; i < m_keywords[k].GetLength(); ++i)
        {
            // '1' is removable too, so "_LAMBDA_1EV" is looked for as "_LAMBDA_EV", just as the
            // text was shortened.
            if (!MayBeRemoved(m_keywords[k][i]))
            {
                strWord += m_keywords[k][i];
            }
        }
        if (!strWord.IsEmpty())
        {
            words.push_back(strWord);
        }
    }
    // The latest start of a keyword covering each kept character, -1: none.
    std::vector<int> latest(static_cast<size_t>(nKept), -1);
    for (int a = 0; a < nKept; ++a)
    {
        for (const CString& strWord : words)
        {
            const int nWord = strWord.GetLength();
            if (a + nWord <= nKept && StartsWithNoCase(&kept[static_cast<size_t>(a)], strWord))
            {
                // a only grows, so a later start overwrites an earlier one, and latest ends up
                // with the least demanding start.
                std::fill(latest.begin() + a, latest.begin() + a + nWord, a);
            }
        }
    }
    // Lowest such start over the characters from each place to the end.
    std::vector<int> lowest(static_cast<size_t>(nKept) + 1, nKept);
    for (int j = nKept - 1; j >= 0; --j)
    {
        // A character that is a token by itself sets no limit (nKept). One that no keyword covers
        // gives -1, which rules out each start at or before it.
        const int nNeeded = IsTokenAnywhere(kept[static_cast<size_t>(j)]) ? nKept : latest[static_cast<size_t>(j)];
        lowest[static_cast<size_t>(j)] = std::min(nNeeded, lowest[static_cast<size_t>(j) + 1]);
    }
    std::vector<bool> possible(static_cast<size_t>(nLength) + 1);
    for (int i = 0; i <= nLength; ++i)
    {
        const int p = keptBefore[static_cast<size_t>(i)];
        // In "sin2" the letters need the start 0, so 0 is possible, 1 and 2 are not, and 3 is
        // again because only the digit remains.
        possible[static_cast<size_t>(i)] = lowest[static_cast<size_t>(p)] >= p;
    }
    return possible;
}

// m_nPosition is the 1-based place of m_chToken. Past the end the token is 0, which matches no
// operator, so the callers' loops stop.
void CExpressionEvaluator::NextToken()
{
    do
    {
        ++m_nPosition;
    } while (m_nPosition <= m_strExpression.GetLength() && m_strExpression[m_nPosition - 1] == L' ');
    m_chToken = m_nPosition <= m_strExpression.GetLength() ? m_strExpression[m_nPosition - 1] : 0;
}

// Works from left to right: "7-2-3" is (7-2)-3 = 2. If a step overflows, Finite keeps the sum
// reached before it.
double CExpressionEvaluator::ParseSum()
{
    double dValue = ParseProduct();
    while (m_chToken == L'+' || m_chToken == L'-')
    {
        const wchar_t chOperator = m_chToken;
        NextToken();
        const double dRight = ParseProduct();
        dValue = Finite(chOperator == L'+' ? dValue + dRight : dValue - dRight, dValue);
    }
    return dValue;
}

double CExpressionEvaluator::ParseProduct()
{
    double dValue = ParsePower();
    // 'x' multiplies like '*', so "3x4" gives 12.
    while (m_chToken == L'*' || m_chToken == L'x' || m_chToken == L'X' || m_chToken == L'/')
    {
        const bool bDivide = m_chToken == L'/';
        NextToken();
        const double dRight = ParsePower();
        if (!bDivide)
        {
            dValue = Finite(dValue * dRight, dValue);
        }
        else if (dRight == 0.0)
        {
            // The left operand stays as the value and parsing continues: "6/0*2" yields 12
            // together with the message.
            SetError(L" Division by zero!");
        }
        else
        {
            dValue = Finite(dValue / dRight, dValue);
        }
    }
    return dValue;
}

// Takes signed operands from left to right, so the sign binds tighter than the power: "-2^2" is 4,
// and "2^3^2" is 8^2 = 64.
double CExpressionEvaluator::ParsePower()
{
    double dValue = ParseSigned();
    while (m_chToken == L'^')
    {
        NextToken();
        const double dExponent = ParseSigned();
        // With a base of zero or below, only whole exponents beyond 1 or -1 are computed. Others
        // record an error and keep the base: "(-4)^0.5" stays -4.
        const bool bWholeExponent = dExponent == std::trunc(dExponent) && std::fabs(dExponent) > 1.0;
        if (dValue > 0.0 || bWholeExponent)
        {
            dValue = Finite(std::pow(dValue, dExponent), dValue);
        }
        else
        {
            SetError(L" No SQRT from negative values!");
        }
    }
    return dValue;
}

double CExpressionEvaluator::ParseSigned()
{
    if (m_chToken == L'-')
    {
        NextToken();
        return -ParsePrimary();
    }
    return ParsePrimary();
}

double CExpressionEvaluator::ParsePrimary()
{
    if (m_bTooDeep)
    {
        return 0.0;
    }
    // Parentheses and keyword operands both recurse through here, so this one count bounds the
    // depth of the whole parse.
    if (m_nDepth >= kMaxDepth)
    {
        // Skips the rest, so that no caller parses on from here.
        m_bTooDeep = true;
        SetError(kTooDeepError);
        m_nPosition = m_strExpression.GetLength();
        NextToken();
        return 0.0;
    }
    ++m_nDepth;
    double dValue = 0.0;
    if (AtEnd())
    {
        // A missing operand at the end counts as 0, so "5+" gives 5.
        dValue = 0.0;
    }
    else if (IsDigitOrDot(m_chToken))
    {
        dValue = ParseNumber();
    }
    else if (m_chToken == L'(')
    {
        NextToken();
        dValue = ParseSum();
        // The closing parenthesis may be missing: "(2+3" gives 5.
        if (m_chToken == L')')
        {
            NextToken();
        }
    }
    else if (const int nKeyword = FindKeyword())
    {
        dValue = ParseKeyword(nKeyword);
    }
    else
    {
        // Keywords were tried first, so "cos" is not cut to the memory letter C. An unknown
        // character counts as 0 and is not consumed: in "2+?" the sum ends at '?', and Evaluate
        // reports position 3.
        const wchar_t chUpper = static_cast<wchar_t>(::towupper(m_chToken));
        if (chUpper >= L'A' && chUpper <= L'H')
        {
            NextToken();
            dValue = m_memory[chUpper - L'A'];
        }
    }
    --m_nDepth;
    return ZeroTiny(dValue);
}

double CExpressionEvaluator::ParseNumber()
{
    const int nStart = m_nPosition - 1;
    int nEnd = nStart;
    while (nEnd < m_strExpression.GetLength() && IsDigitOrDot(m_strExpression[nEnd]))
    {
        ++nEnd;
    }
    CString strNumber = m_strExpression.Mid(nStart, nEnd - nStart);
    // wcstod expects the decimal character of the runtime's locale, while the text holds a dot.
    strNumber.Replace(L'.', DecimalCharacter());
    // nEnd is also the 1-based place of the last digit, so NextToken lands behind the number: in
    // "12+3" it moves from 2 to the '+' at 3.
    m_nPosition = nEnd;
    NextToken();
    // The whole run of digits and dots is consumed, but conversion stops at a second dot: "1.2.3"
    // gives 1.2. A number too large becomes 0 with an error.
    return Finite(std::wcstod(strNumber.GetString(), nullptr), 0.0);
}

// Returns the first keyword in table order that the remaining text begins with, or 0. No word end
// is required, so "sin2" is SIN applied to 2.
int CExpressionEvaluator::FindKeyword() const
{
    const CString strRest = m_strExpression.Mid(m_nPosition - 1);
    for (int i = 1; i < m_keywords.GetSize(); ++i)
    {
        const int nLength = m_keywords[i].GetLength();
        if (nLength <= strRest.GetLength() && strRest.Left(nLength).CompareNoCase(m_keywords[i]) == 0)
        {
            return i;
        }
    }
    return 0;
}

// A value out of the double range (1.#INF) or none at all (NaN) is a
// domain error: the previous value stays.
double CExpressionEvaluator::Finite(double dValue, double dKept)
{
    if (std::isfinite(dValue))
    {
        return dValue;
    }
    SetError(kDomainError);
    // Stays set until the next Evaluate; the range checks in ApplyKeyword record an error without
    // setting it.
    m_bUndefined = true;
    return dKept;
}

// Moves to the keyword's last character, so that NextToken reads the operand. The operand is a
// single primary: "sin 2^2" is the square of sin 2.
double CExpressionEvaluator::ParseKeyword(int nKeyword)
{
    m_nPosition += m_keywords[nKeyword].GetLength() - 1;
    NextToken();
    const double x = ParsePrimary();
    return Finite(ApplyKeyword(nKeyword, x), x);
}

double CExpressionEvaluator::ApplyKeyword(int nKeyword, double x)
{
    // dValue is computed before the check, so it may be NaN here; outside the range it is dropped
    // and the operand returned.
    auto domain = [this, x](bool bInside, double dValue)
    {
        if (bInside)
        {
            return dValue;
        }
        SetError(kDomainError);
        return x;
    };
    switch (nKeyword)
    {
    case KeywordPi:
        // The operand is ignored. An operator after the name is not consumed as one, so "pi/2"
        // still divides.
        return kPi;
    case KeywordPhi:
        return (std::sqrt(5.0) + 1.0) / 2.0;
    case KeywordAbs:
        return std::fabs(x);
    case KeywordSqrt:
        // fabs keeps the root defined for a negative x, whose result is dropped anyway.
        return domain(x >= 0.0, std::sqrt(std::fabs(x)));
    case KeywordSinh:
        return std::sinh(x);
    case KeywordCosh:
        return std::cosh(x);
    case KeywordTanh:
        return std::tanh(x);
    case KeywordArcTan:
        return std::atan(x);
    case KeywordLn:
        // 0 passes this check but gives minus infinity, which Finite in ParseKeyword turns into an
        // error that keeps 0.
        return domain(x >= 0.0, std::log(x));
    case KeywordLog:
        return domain(x >= 0.0, std::log10(x));
    case KeywordExp:
        // The limit lies far below the range of a double, so larger exponents are refused before
        // they overflow.
        return domain(x <= 41.0, std::exp(x));
    case KeywordSin:
        return std::sin(x);
    case KeywordCos:
        return std::cos(x);
    case KeywordTan:
        return domain(std::cos(x) != 0.0, std::tan(x));
    case KeywordCot:
        // At 0 the quotient is infinite, and Finite in ParseKeyword keeps the operand 0 with an
        // error.
        return std::cos(x) / std::sin(x);
    case KeywordArcSin:
        return domain(std::fabs(x) < 1.0, std::asin(x));
    case KeywordArcCos:
        return domain(std::fabs(x) <= 1.0, std::acos(x));
    case KeywordInt:
        // The bounds admit each value whose truncated result fits a signed 32-bit integer, such as
        // -2147483648.5. Truncation goes towards zero: int(-2.7) is -2.
        return domain(x > -2147483649.0 && x < 2147483648.0, std::trunc(x));
    case KeywordRad:
        // The trigonometric functions take radians, so sin(rad(90)) is 1.
        return x * kPi / 180.0;
    case KeywordDeg:
        return x * 180.0 / kPi;
    case KeywordSign:
        return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
    case KeywordArSinh:
    {
        // Computed on the absolute value and negated afterwards, since for a large negative x the
        // sum x + sqrt(x * x + 1) would cancel to 0.
        const double a = std::fabs(x);
        const double r = std::log(a + std::sqrt(a * a + 1.0));
        return x < 0.0 ? -r : r;
    }
    case KeywordArCosh:
        return domain(std::fabs(x) >= 1.0, std::log(x + std::sqrt(x * x - 1.0)));
    case KeywordArTanh:
        // 1 and -1 pass the check but give an infinite result, which Finite rejects.
        return domain(std::fabs(x) <= 1.0, 0.5 * std::log((1.0 + x) / (1.0 - x)));
    default:
        // KGV, GGT and the constant names: the operand as parsed (the
        // constants look up as 0, which keeps it).
        if (nKeyword >= KeywordFirstConstant)
        {
            const double dConstant = CConstantNameList::LookUpConstant(m_keywords[nKeyword]);
            return dConstant != 0.0 ? dConstant : x;
        }
        return x;
    }
}

// Returns true only when no message was produced; dValue is written in either case. An empty
// expression gives 0 and true.
bool EvaluateExpression(const CString& strExpression, double& dValue)
{
    int nErrorPosition = 0;
    CString strError;
    dValue = CExpressionEvaluator::Get().Evaluate(strExpression, nErrorPosition, strError);
    return strError.IsEmpty();
}
