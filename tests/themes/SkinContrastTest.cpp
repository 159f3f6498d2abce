// Text against its background in the default skin, measured as the WCAG
// contrast ratio (relative luminance of sRGB colours): normal text needs at
// least 4.5 : 1.
#include "Shared/themes/Skin.h"

#include "tests/themes/SkinTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
double Linear(int nChannel)
{
    const double c = nChannel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(COLORREF cr)
{
    return 0.2126 * Linear(GetRValue(cr)) + 0.7152 * Linear(GetGValue(cr)) + 0.0722 * Linear(GetBValue(cr));
}

double ContrastRatio(COLORREF crA, COLORREF crB)
{
    const double a = Luminance(crA);
    const double b = Luminance(crB);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The colour under the centre of a nine-part element, as drawn over the view.
COLORREF CentreColour(const CSkin& skin, const SkinElementMetrics& element)
{
    const RECT& c = element.centre;
    return SkinImageColor(*skin.GetImage(), (c.left + c.right) / 2, (c.top + c.bottom) / 2,
                          skin.GetColor(SkinColorViewBackground));
}

// The text of the rows of lists and grids against their backgrounds, and the
// window, menu, status bar and editor text.
void ExpectReadableRows(CSkin& skin, const char* pszTheme)
{
    const SkinPieces& p = skin.GetPieces();
    const struct
    {
        const char* m_pszWhat;
        COLORREF m_crText;
        COLORREF m_crBack;
    } pairs[] = {
        {"normal row", skin.GetColor(SkinColorFont), skin.GetColor(SkinColorViewBackground)},
        {"selected row", skin.GetColor(SkinColorListCtlSelectionFont), CentreColour(skin, p.selection)},
        {"selected row without focus", skin.GetColor(SkinColorListCtlSelectionFontInactive),
         CentreColour(skin, p.selectionNotFocused)},
        {"window text", skin.GetColor(SkinColorFont), skin.GetColor(SkinColorWindowBackground)},
        {"menu item", skin.GetColor(SkinColorMenuFont), skin.GetColor(SkinColorMenuBackground)},
        {"selected menu item", skin.GetColor(SkinColorMenuSelectedFont), skin.GetColor(SkinColorMenuSelection)},
        {"status bar", skin.GetColor(SkinColorStatusBarText), skin.GetColor(SkinColorWindowBackground)},
        {"editor text", skin.GetColor(SkinColorFont), skin.GetColor(SkinColorTextEditorBackground)},
    };
    for (const auto& pair : pairs)
    {
        EXPECT_GE(ContrastRatio(pair.m_crText, pair.m_crBack), 4.5)
            << pszTheme << ", " << pair.m_pszWhat << ": text " << std::hex << pair.m_crText << " on " << pair.m_crBack;
    }
}
} // namespace

TEST(SkinContrastTest, FormulaMatchesKnownRatios)
{
    EXPECT_NEAR(21.0, ContrastRatio(RGB(0, 0, 0), RGB(255, 255, 255)), 1e-9);
    EXPECT_NEAR(1.0, ContrastRatio(RGB(90, 90, 90), RGB(90, 90, 90)), 1e-9);
    EXPECT_NEAR(4.54, ContrastRatio(RGB(118, 118, 118), RGB(255, 255, 255)), 0.01);
}

// The rows of lists and grids: a normal row, the selected row while the list
// has the focus, and the selected row without it (the grid draws the
// selection bar's pieces from the skin image and the text in the derived
// inactive selection font colour), in the skin's own look and its dark variant.
TEST(SkinContrastTest, DefaultSkinRowsAreReadable)
{
    SkinTestHost host;
    for (LPCWSTR pszTheme : {L"", L"Dark"})
    {
        CSkin skin;
        ASSERT_TRUE(skin.LoadFromFile(DefaultSkinInfoPath(), pszTheme, false));
        ASSERT_STREQ(pszTheme, skin.GetThemeName());
        ExpectReadableRows(skin, CStringA(pszTheme).GetString());
    }
}
