/*
 * Classifies code points as right-to-left or CJK by range comparisons and folds case for
 * searching. IsRtlChar picks a range helper by the block the code point falls in, and
 * ContainsRtlChar applies it unit by unit. FoldCase chooses between ASCII arithmetic, no change
 * and a system call; FoldCaseTable works out the same answers once for all units.
 */
#include "Shared/core/CharScript.h"

#include <vector>

namespace
{
inline bool In(UINT n, UINT nFirst, UINT nLast)
{
    return n >= nFirst && n <= nLast;
}

bool IsRtlHebrewToMandaic(UINT c)
{
    return c == 0x05BE || c == 0x05C0 || c == 0x05C3 || c == 0x05C6 || In(c, 0x05D0, 0x05EA) ||
           In(c, 0x05F0, 0x05F4) || c == 0x0608 || c == 0x060B || c == 0x060D || c == 0x061B ||
           In(c, 0x061E, 0x064A) || In(c, 0x066D, 0x066F) || In(c, 0x0671, 0x06D5) || In(c, 0x06E5, 0x06E6) ||
           In(c, 0x06EE, 0x06EF) || In(c, 0x06FA, 0x070D) || c == 0x0710 || In(c, 0x0712, 0x072F) ||
           In(c, 0x074D, 0x07A5) || c == 0x07B1 || In(c, 0x07C0, 0x07EA) || In(c, 0x07F4, 0x07F5) ||
           c == 0x07FA || In(c, 0x0800, 0x0815) || c == 0x081A || c == 0x0824 || c == 0x0828 ||
           In(c, 0x0830, 0x083E) || In(c, 0x0840, 0x0858) || c == 0x085E;
}

bool IsRtlPresentationForm(UINT c)
{
    return c == 0xFB1D || In(c, 0xFB1F, 0xFB28) || In(c, 0xFB2A, 0xFB36) || In(c, 0xFB38, 0xFB3C) ||
           c == 0xFB3E || In(c, 0xFB40, 0xFB41) || In(c, 0xFB43, 0xFB44) || In(c, 0xFB46, 0xFBC1) ||
           In(c, 0xFBD3, 0xFD3D) || In(c, 0xFD50, 0xFD8F) || In(c, 0xFD92, 0xFDC7) || In(c, 0xFDF0, 0xFDFC) ||
           In(c, 0xFE70, 0xFE74) || In(c, 0xFE76, 0xFEFC);
}

bool IsRtlSupplementary(UINT c)
{
    return In(c, 0x10800, 0x10805) || c == 0x10808 || In(c, 0x1080A, 0x10835) || In(c, 0x10837, 0x10838) ||
           c == 0x1083C || In(c, 0x1083F, 0x10855) || In(c, 0x10857, 0x1085F) || In(c, 0x10900, 0x1091B) ||
           In(c, 0x10920, 0x10939) || c == 0x1093F || c == 0x10A00 || In(c, 0x10A10, 0x10A13) ||
           In(c, 0x10A15, 0x10A17) || In(c, 0x10A19, 0x10A33) || In(c, 0x10A40, 0x10A47) ||
           In(c, 0x10A50, 0x10A58) || In(c, 0x10A60, 0x10A7F) || In(c, 0x10B00, 0x10B35) ||
           In(c, 0x10B40, 0x10B55) || In(c, 0x10B58, 0x10B72) || In(c, 0x10B78, 0x10B7F);
}
} // namespace

// The tests run in ascending order, so Latin text leaves at the first comparison. U+05D0 goes to
// the first helper and matches there, while U+2000 falls through every test and gives false.
bool IsRtlChar(UINT nCodePoint)
{
    if (nCodePoint < 0x05BE)
    {
        return false;
    }
    if (nCodePoint <= 0x085E)
    {
        return IsRtlHebrewToMandaic(nCodePoint);
    }
    if (nCodePoint == 0x200F)
    {
        return true;
    }
    if (In(nCodePoint, 0xFB1D, 0xFEFC))
    {
        return IsRtlPresentationForm(nCodePoint);
    }
    return In(nCodePoint, 0x10800, 0x10B7F) && IsRtlSupplementary(nCodePoint);
}

bool ContainsRtlChar(const CString& strText)
{
    LPCWSTR pch = strText;
    for (int i = 0, n = strText.GetLength(); i < n; ++i)
    {
        if (IsRtlChar(pch[i]))
        {
            return true;
        }
    }
    return false;
}

bool IsCjkChar(UINT nCodePoint)
{
    return In(nCodePoint, 0x3040, 0x34FF) || In(nCodePoint, 0x4E00, 0x9FAF) || In(nCodePoint, 0xF900, 0xFAFF) ||
           In(nCodePoint, 0x1FB00, 0x2A6DF) || In(nCodePoint, 0x2F800, 0x2FA1F);
}

wchar_t FoldCase(wchar_t ch)
{
    if (ch <= 0x007E)
    {
        // 'Q' is 0x51, and 0x51 - 0x41 + 0x61 = 0x71, which is 'q'.
        return (ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch - L'A' + L'a') : ch;
    }
    if (IsCjkChar(ch))
    {
        return ch;
    }
    // The call changes its buffer in place; here that is the by-value parameter, so the caller's
    // character stays as it was.
    CharLowerBuffW(&ch, 1);
    return ch;
}

// The table is filled by the initialiser of a function-local static, which C++ runs once even when
// several threads arrive together; later calls only return the pointer.
const wchar_t* FoldCaseTable()
{
    // The units the system lowers, in one call: unit by unit they give what
    // FoldCase gives, and a surrogate (which could pair) is lowered alone.
    static const std::vector<wchar_t> table = []()
    {
        std::vector<wchar_t> folded(0x10000);
        std::vector<wchar_t> system;
        // The counter is wider than wchar_t, which would wrap from 0xFFFF to 0 and never end the
        // loop.
        for (size_t ch = 0; ch < folded.size(); ++ch)
        {
            const auto unit = static_cast<wchar_t>(ch);
            if (unit <= 0x007E || IsCjkChar(unit) || (unit >= 0xD800 && unit <= 0xDFFF))
            {
                folded[ch] = FoldCase(unit);
            }
            else
            {
                system.push_back(unit);
            }
        }
        // The copy is lowered in place while the original list keeps the table indexes, so
        // position i means the same unit in both.
        std::vector<wchar_t> lowered(system);
        CharLowerBuffW(lowered.data(), static_cast<DWORD>(lowered.size()));
        for (size_t i = 0; i < system.size(); ++i)
        {
            folded[system[i]] = lowered[i];
        }
        return folded;
    }();
    return table.data();
}
