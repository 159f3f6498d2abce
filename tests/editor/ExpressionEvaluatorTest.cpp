/*
 * Runs the expression evaluator over tables of texts and checks values, error messages and error
 * positions. EvaluateExpression gives a success flag and a value, while Evaluate on the shared
 * evaluator also fills in a position and a message, so the error tests feed the same text to both.
 * A randomised test holds the quick start filter against full evaluation, and the last tests pin
 * the simplifier's output and the nesting limits.
 */
#include "Shared/editor/controller/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
struct ValueCase
{
    LPCWSTR pszExpression;
    double dExpected;
};

struct ErrorCase
{
    LPCWSTR pszExpression;
    LPCWSTR pszError;
    int nPosition;
};
} // namespace

TEST(ExpressionEvaluatorTest, Values)
{
    // Powers group from the left, so 2 ^ 3 ^ 2 is 8 ^ 2 = 64, and a leading minus binds before the
    // power, so -2 ^ 2 is 4. A function without brackets takes just the next operand: SIN 2 + 1 is
    // sin(2) + 1. In 1.5.7 the second point and what follows it are ignored, which leaves 1.5 + 1.
    const ValueCase cases[] = {
        {L"2 * (3 + 4) ^ 2", 98},
        {L"2 x 3", 6},
        {L"1,5 * 2", 3},
        {L"sqrt 16", 4},
        {L"ARCCOS(1)", 0},
        {L"PI", 3.141592653589793},
        {L"pi * 2", 2 * 3.141592653589793},
        {L"PHI", (std::sqrt(5.0) + 1) / 2},
        {L"_c", 0},
        {L"-2 ^ 2", 4},
        {L"2 ^ -1", 0.5},
        {L"2 ^ 3 ^ 2", 64},
        {L"(-2) ^ 2", 4},
        {L"sin(pi)", 0},
        {L"sin(pi / 2)", 1},
        {L"SIN 2 + 1", std::sin(2.0) + 1},
        {L"sinh(1)", std::sinh(1.0)},
        {L"2 * B", 0},
        {L"((2) + (3))", 5},
        {L"((2) + ((3))) * 2", 10},
        {L"2 * (((3)))", 6},
        {L"[1 + 2] * {3}", 9},
        {L"++4", 4},
        {L"1.5.7 + 1", 2.5},
        {L"INT(-7.9)", -7},
        {L"sign(-3) + sign(0) + sign(5)", 0},
        {L"arsinh(-1)", -std::log(1 + std::sqrt(2.0))},
        {L"deg(rad(90))", 90},
        {L"abs(-3) + ln(1) + log(100)", 5},
        {L"EXP(41)", std::exp(41.0)},
        {L"2 + 3 * 4 - 6 / 2", 11},
        {L"(1 + 2", 3}, // a missing ')' is accepted
    };
    for (const ValueCase& c : cases)
    {
        // No case expects -1, so a call that leaves the output unset fails even where the result
        // should be 0.
        double dValue = -1;
        EXPECT_TRUE(EvaluateExpression(c.pszExpression, dValue)) << c.pszExpression;
        // The tolerance is absolute near zero, where sin(pi) is not exactly 0, and grows with
        // large results such as exp(41).
        EXPECT_NEAR(c.dExpected, dValue, 1e-9 * (1 + std::fabs(c.dExpected))) << c.pszExpression;
    }
}

TEST(ExpressionEvaluatorTest, ErrorsAndTheirReports)
{
    // Positions count from 1 with blanks left out: 10 / 0 + 1) becomes 10/0+1), whose stray
    // bracket is character 7. Errors without a place report 0, and their message keeps the leading
    // blank that otherwise separates it from the position text.
    const ErrorCase cases[] = {
        {L"10 / 0", L" Division by zero!", 0},
        {L"2 + 3)", L"Error found at position 4!", 4},
        {L"10 / 0 + 1)", L"Error found at position 7! Division by zero!", 7},
        {L"SQRT(-4)", L" General Parser Error blocked!", 0},
        {L"ARCSIN(1)", L" General Parser Error blocked!", 0},
        {L"EXP(42)", L" General Parser Error blocked!", 0},
        {L"INT(3000000000)", L" General Parser Error blocked!", 0},
        {L"2 * Z", L"Error found at position 3!", 3},
        {L"(-8) ^ (1 / 3)", L" No SQRT from negative values!", 0},
        {L"0 ^ 1", L" No SQRT from negative values!", 0},
        {L"(-2) ^ 1", L" No SQRT from negative values!", 0},
    };
    for (const ErrorCase& c : cases)
    {
        int nPosition = -1;
        CString strError;
        CExpressionEvaluator::Get().Evaluate(c.pszExpression, nPosition, strError);
        EXPECT_EQ(CString(c.pszError), strError) << c.pszExpression;
        EXPECT_EQ(c.nPosition, nPosition) << c.pszExpression;
        double dValue = 0;
        EXPECT_FALSE(EvaluateExpression(c.pszExpression, dValue)) << c.pszExpression;
    }
}

// Values out of the double range, or none at all, are never results.
TEST(ExpressionEvaluatorTest, InfiniteOrUndefinedValuesAreDomainErrors)
{
    // Overflow can arise in an intermediate step: both factors of 10^200 * 10^200 fit in a double,
    // but their product does not.
    const LPCWSTR cases[] = {
        L"10^400", L"ln(0)", L"log(0)", L"cot(0)", L"arcosh(-2)", L"artanh(1)",
        L"10^200 * 10^200", L"-(10^300) * 10^300", L"cosh(1000)", L"sinh(-1000)",
        L"1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        L"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        L"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        L"00000000000000000000000000000000000000000000000000000000000"};
    for (LPCWSTR pszExpression : cases)
    {
        int nPosition = -1;
        CString strError;
        const double dValue = CExpressionEvaluator::Get().Evaluate(pszExpression, nPosition, strError);
        EXPECT_EQ(CString(L" General Parser Error blocked!"), strError) << pszExpression;
        EXPECT_TRUE(std::isfinite(dValue)) << pszExpression;
        double dOut = 0;
        EXPECT_FALSE(EvaluateExpression(pszExpression, dOut)) << pszExpression;
    }
    double dValue = 0;
    EXPECT_TRUE(EvaluateExpression(L"arcosh(2)", dValue));
    EXPECT_NEAR(std::log(2 + std::sqrt(3.0)), dValue, 1e-12);
    EXPECT_TRUE(EvaluateExpression(L"10^300 / 10^300", dValue));
    EXPECT_EQ(1, dValue);
}

// Every start that evaluates must be kept by the quick test, on texts made
// of keywords, numbers, operators, brackets, blanks and other letters.
TEST(ExpressionEvaluatorTest, PossibleStartsKeepEveryStartThatEvaluates)
{
    const std::vector<std::wstring> pieces = {L"sin", L"S", L"in", L"Cos", L"pi", L"_c", L"_LAMBDA_1EV", L"1", L"2",
                                              L"0", L".", L",", L"+", L"-", L"*", L"/", L"^", L"x", L"(", L")",
                                              L"[", L"}", L" ", L"|", L"\t", L"a", L"B", L"w", L"o", L"r", L";",
                                              L"\u0130", L"ln"};
    int nEvaluated = 0;
    int nSkipped = 0;
    for (unsigned seed = 1; seed <= 3000; ++seed)
    {
        // A fresh generator per seed lets a failure be replayed from the printed seed alone.
        std::mt19937 random(seed);
        CString strText;
        const int nPieces = 1 + static_cast<int>(random() % 9);
        for (int i = 0; i < nPieces; ++i)
        {
            strText += pieces[random() % pieces.size()].c_str();
        }
        const std::vector<bool> possible = CExpressionEvaluator::Get().FindPossibleStarts(strText);
        // There is one flag for each start plus one for the end of the text, which the loop below
        // does not visit.
        ASSERT_EQ(static_cast<size_t>(strText.GetLength()) + 1, possible.size());
        for (int i = 0; i < strText.GetLength(); ++i)
        {
            double dValue = 0;
            if (EvaluateExpression(strText.Mid(i), dValue))
            {
                ++nEvaluated;
                // The check is one-sided: the filter may let through a start that fails later, but
                // must not reject one that evaluates.
                ASSERT_TRUE(possible[static_cast<size_t>(i)])
                    << "seed " << seed << " start " << i << ": " << static_cast<LPCWSTR>(strText);
            }
            else if (!possible[static_cast<size_t>(i)])
            {
                ++nSkipped;
            }
        }
    }
    // Without these minimums the test could pass on texts that hardly ever evaluate, or with a
    // filter that rejects nothing.
    EXPECT_GT(nEvaluated, 1000);
    EXPECT_GT(nSkipped, 1000);
}

TEST(ExpressionEvaluatorTest, ErrorsKeepTheLeftValue)
{
    // Evaluation carries on after an error with the value it had. The division is skipped and
    // leaves 7, while the failed root passes on its operand, so -9 + 1 gives -8.
    double dValue = 0;
    EXPECT_FALSE(EvaluateExpression(L"7 / 0", dValue));
    EXPECT_EQ(7, dValue);
    EXPECT_FALSE(EvaluateExpression(L"sqrt(-9) + 1", dValue));
    EXPECT_EQ(-8, dValue);
}

TEST(ExpressionEvaluatorTest, EmptyExpressionReportsNothing)
{
    int nPosition = -1;
    CString strError = L"old";
    EXPECT_EQ(0, CExpressionEvaluator::Get().Evaluate(L"", nPosition, strError));
    EXPECT_EQ(0, nPosition);
    EXPECT_TRUE(strError.IsEmpty());
}

TEST(ExpressionEvaluatorTest, SimplifyDropsRedundantParentheses)
{
    // Blanks go, doubled pairs shrink to one, and a pair around the whole text disappears. Factors
    // of 1 are dropped too, which is why (1)*(2) ends as 2.
    const LPCWSTR cases[][2] = {
        {L"2 * ((a + b))", L"2*(a+b)"},
        {L"2 * (((a)))", L"2*(a)"},
        {L"((1+2))", L"1+2"},
        {L"(1)*(2)", L"2"},
        {L"3*(1)", L"3"},
        {L"(sin(x))+1", L"sin(x)+1"},
        {L"+ +5", L"5"},
    };
    for (const auto& c : cases)
    {
        CString strText = c[0];
        EXPECT_TRUE(CExpressionEvaluator::Simplify(strText)) << c[0];
        EXPECT_EQ(CString(c[1]), strText) << c[0];
    }
}

TEST(ExpressionEvaluatorTest, DeepExpressionsFailWithoutCrashing)
{
    // For depth 2 this builds 2*(2*(1 with the closing brackets left off. The evaluator accepts
    // that, so a failure below comes from the depth and not from the missing brackets.
    auto nested = [](int nDepth)
    {
        CString strText;
        for (int i = 0; i < nDepth; ++i)
        {
            strText += L"2*(";
        }
        return strText + L"1";
    };
    double dValue = 0;
    // More open parentheses than the simplifier's stack, then deeper than
    // the parser's bound, by parentheses and by function operands.
    EXPECT_FALSE(EvaluateExpression(CString(L'(', 100000), dValue));
    EXPECT_FALSE(EvaluateExpression(nested(5000), dValue));
    EXPECT_FALSE(EvaluateExpression(nested(500), dValue));
    CString strFunctions;
    for (int i = 0; i < 5000; ++i)
    {
        strFunctions += L"sin ";
    }
    EXPECT_FALSE(EvaluateExpression(strFunctions + L"1", dValue));
    // Within the bounds, and many pairs around the whole text.
    EXPECT_TRUE(EvaluateExpression(nested(150), dValue));
    // Powers of two are exact in a double, so no tolerance is needed.
    EXPECT_EQ(std::pow(2.0, 150), dValue);
    EXPECT_TRUE(EvaluateExpression(CString(L'(', 100000) + L"1+1" + CString(L')', 100000), dValue));
    EXPECT_EQ(2, dValue);
}
