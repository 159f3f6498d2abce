/*
 * Formats a double to 12 significant digits and then repairs the text itself, not the value.
 * RoundAwayNoise cuts noise from the fraction, with RaiseLastDigit carrying where 9s were dropped;
 * texts with an exponent skip this, as their last characters are not fraction digits.
 */
#include "NumberText.h"

#include <cmath>

namespace
{
const double kZero = 1e-14;
const int kMinNineRun = 6;
const int kMinZeroRun = 5;

bool IsDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

// Adds one to the last digit, carrying over 9s and the decimal point.
void RaiseLastDigit(CString& strText)
{
    int i = strText.GetLength() - 1;
    for (; i >= 0; --i)
    {
        const wchar_t ch = strText[i];
        if (!IsDigit(ch))
        {
            if (ch == L'-')
            {
                break;
            }
            continue;
        }
        if (ch != L'9')
        {
            strText.SetAt(i, static_cast<wchar_t>(ch + 1));
            return;
        }
        strText.SetAt(i, L'0');
    }
    // No digit took the carry, so a new 1 goes in front, after any minus sign: "-9." turns into
    // "-0." and then "-10.".
    strText.Insert(i + 1, L'1');
}

int TrailingRun(const CString& strText, int nEnd, wchar_t ch)
{
    int nRun = 0;
    while (nEnd - 1 - nRun >= 0 && strText[nEnd - 1 - nRun] == ch)
    {
        ++nRun;
    }
    return nRun;
}

void RoundAwayNoise(CString& strText, int nPoint)
{
    const int nLength = strText.GetLength();
    const int nNines = TrailingRun(strText, nLength, L'9');
    // The run must lie wholly in the fraction. 2.12999999999 is cut to 2.12 and raised to 2.13.
    if (nNines >= kMinNineRun && nLength - nNines > nPoint)
    {
        strText.Truncate(nLength - nNines);
        RaiseLastDigit(strText);
        return;
    }
    if (nLength > 0 && strText[nLength - 1] == L'1')
    {
        const int nZeros = TrailingRun(strText, nLength - 1, L'0');
        // 2.50000000001 has nine zeros before the 1 and is cut to 2.5.
        if (nZeros >= kMinZeroRun && nLength - 1 - nZeros > nPoint)
        {
            strText.Truncate(nLength - 1 - nZeros);
        }
    }
}
} // namespace

CString FormatNumberText(double dValue, int nMinimumWidth)
{
    CString strText(L"0");
    if (std::fabs(dValue) >= kZero)
    {
        strText.Format(L"%.12g", dValue);
    }
    const int nPoint = strText.FindOneOf(L".,");
    if (nPoint >= 0 && strText.FindOneOf(L"eE") < 0)
    {
        RoundAwayNoise(strText, nPoint);
        const int nLast = strText.GetLength() - 1;
        if (nLast >= 0 && (strText[nLast] == L'.' || strText[nLast] == L','))
        {
            strText.Truncate(nLast);
        }
    }
    // Zeros go in after the sign: -5 at width 4 gives -005.
    const int nSign = (!strText.IsEmpty() && strText[0] == L'-') ? 1 : 0;
    while (strText.GetLength() < nMinimumWidth)
    {
        strText.Insert(nSign, L'0');
    }
    return strText;
}
