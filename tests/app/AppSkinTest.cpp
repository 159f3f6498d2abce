/*
 * Checks how a skin is loaded, recoloured, scaled and drawn, by comparing the results with log
 * lines, image pixels and metrics. The fixture puts a log host and a fake DPI reader in place
 * before a test creates its skin. Loading tests use the default skin or hand an edited temporary
 * copy of its description to LoadFromFile, then read the log and the getters. Drawing tests paint
 * on a memory canvas with a known background and compare its pixels with the skin image at the
 * piece's coordinates. The fake DPI is shared state: a change takes effect through UpdateScale,
 * and TearDown clears what was cached from it.
 */
#include "app/themes/AppSkin.h"
#include "Shared/controls/StaticImage.h"

#include "Shared/core/Color.h"
#include "Shared/core/ConfigFile.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/HslColor.h"
#include "Shared/images/DibImage.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/FontCache.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/SkinReader.h"
#include "Shared/themes/ThemeEffects.h"
#include "tests/core/TestLogHost.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>

namespace
{
// A host of the program's build that accepts the default skin's header.
class SkinHost : public TestLogHost
{
public:
    // The lowest build a skin may require and the signature it has to carry, compared with case.
    // Together with GetBuildNumber this gives the range 110 to 1410: a skin that requires build
    // 110 loads, one that requires 109 is refused.
    SkinHost() : TestLogHost(110, L"Quillmarsh Project") {}
    unsigned GetBuildNumber() override { return 1410; }
};

// The path ends with a separator, since callers append a file name to it directly.
CString DefaultSkinFolder()
{
    return GetDefaultResourceFolder(ResourceFolderSkins);
}

// Loads the file and builds its text again through CConfigFile, so the result is what BuildText
// produces and not the bytes on disk. It may start with a byte-order mark, which SkinCopy strips.
std::wstring ReadIni(const CString& strPath)
{
    CConfigFile config;
    config.Load(strPath);
    return std::wstring(config.BuildText().GetString());
}

// A copy of the default skin in a temporary folder with its description
// changed by edit (the text without byte-order mark, CR LF lines).
class SkinCopy
{
public:
    // The bitmap is copied under its own name, so an edit that leaves SkinBitmap alone still has a
    // file to load. The edit works on text in memory and the result is saved to the temporary
    // folder, which leaves the default skin's own files unchanged.
    explicit SkinCopy(const std::function<void(std::wstring&)>& edit)
    {
        ::CopyFileW(DefaultSkinFolder() + L"Skin.png", m_folder.File(L"Skin.png"), FALSE);
        std::wstring text = ReadIni(DefaultSkinFolder() + L"SkinInfo.ini");
        if (!text.empty() && text[0] == 0xFEFF)
        {
            text.erase(0, 1);
        }
        // RemoveKey and RenameKey look for a key behind a line break. This extra one at the front
        // lets them find a key on the first line too.
        text.insert(0, L"\r\n");
        edit(text);
        CConfigFile config;
        // Parse takes a length in bytes. A wchar_t has two bytes on Windows, so the character
        // count is doubled; the terminating zero is left out.
        config.Parse(reinterpret_cast<const BYTE*>(text.c_str()), static_cast<UINT>(text.size() * 2), L"copy");
        config.SetFileNameForSave(IniPath());
        config.Save();
    }
    CString IniPath() const { return m_folder.File(L"SkinInfo.ini"); }

private:
    // IniPath points into this folder, so a SkinCopy has to stay in scope until the load from it
    // is over.
    TempFolder m_folder;
};

// The line break before the name and the equals sign after it make the match exact: FontColor does
// not hit FontColorBtnNormal. The erase starts at that line break and stops before the next one,
// which then ends the previous line. If no further break follows, find gives npos and the erase
// runs to the end of the text. A missing key fails the test, but ASSERT_NE returns from this
// helper alone and the caller goes on.
void RemoveKey(std::wstring& text, const wchar_t* pszKey)
{
    const std::wstring key = std::wstring(L"\r\n") + pszKey + L"=";
    const size_t at = text.find(key);
    ASSERT_NE(std::wstring::npos, at) << "key missing in the default skin";
    text.erase(at, text.find(L"\r\n", at + 2) - at);
}

// The key moves to the end of the text with its new value. The text has to end with a line break,
// or the new line would be joined to the last one.
void SetKey(std::wstring& text, const wchar_t* pszKey, const wchar_t* pszValue)
{
    RemoveKey(text, pszKey);
    text += std::wstring(pszKey) + L"=" + pszValue + L"\r\n";
}

// Changes the name and keeps the value and the position of the line. The match begins with CR LF,
// so the name itself starts 2 characters later.
void RenameKey(std::wstring& text, const wchar_t* pszFrom, const wchar_t* pszTo)
{
    const std::wstring key = std::wstring(L"\r\n") + pszFrom + L"=";
    const size_t at = text.find(key);
    ASSERT_NE(std::wstring::npos, at);
    text.replace(at + 2, wcslen(pszFrom), pszTo);
}

// The pixels per inch that ReadFakeDpi reports, whatever its argument. After setting it a test
// calls UpdateScale, which reads the new value.
int ScreenDpi = 96;
int ReadFakeDpi(int)
{
    return ScreenDpi;
}

COLORREF Sample(HDC hDC, int x, int y)
{
    return ::GetPixel(hDC, x, y);
}

// A 32-bit memory DC filled with one colour.
class Canvas
{
public:
    Canvas(int nWidth, int nHeight, COLORREF crFill)
    {
        // A new memory DC holds a 1 by 1 monochrome bitmap, so the DIB section has to be selected
        // before the fill.
        m_dc.CreateCompatibleDC(nullptr);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = nWidth;
        info.bmiHeader.biHeight = -nHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* pBits = nullptr;
        m_hBitmap = ::CreateDIBSection(m_dc.GetSafeHdc(), &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
        m_hOld = m_dc.SelectObject(static_cast<HGDIOBJ>(m_hBitmap));
        RECT all = {0, 0, nWidth, nHeight};
        m_dc.FillSolidRect(&all, crFill);
    }
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first. The DC itself outlives this body, because members are destroyed after it.
    ~Canvas()
    {
        m_dc.SelectObject(m_hOld);
        ::DeleteObject(m_hBitmap);
    }
    CDC* DC() { return &m_dc; }
    // Keeps the 24 colour bits. Outside the bitmap GetPixel returns CLR_INVALID, which the mask
    // would turn into white, so the coordinates have to lie on the canvas.
    COLORREF At(int x, int y) { return Sample(m_dc.GetSafeHdc(), x, y) & 0xFFFFFF; }

private:
    CDC m_dc;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
};

// The image stores a pixel as 0xAARRGGBB, while a COLORREF has red in its lowest byte, so the
// bytes are reordered: 0xFF1F2933 becomes RGB(0x1F, 0x29, 0x33). The alpha is dropped, so a
// comparison with a canvas holds for opaque pixels.
COLORREF ImageColor(const CDibImage& image, int x, int y)
{
    const DWORD v = image.GetPixel(x, y);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

class SkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reader goes in before the test body creates a skin, so the scale does not depend on
        // the monitor of the machine that runs the tests.
        SetScreenDpiReader(&ReadFakeDpi);
        ScreenDpi = 96;
    }
    void TearDown() override
    {
        // The order matters: with the real reader back first, metrics read again after the reset
        // no longer come from the fake value, and later tests do not inherit it.
        SetScreenDpiReader(nullptr);
        ResetScreenMetricsCaches();
    }
    SkinHost m_host;
};
} // namespace

TEST_F(SkinTest, DefaultSkinLoadsWithoutWarnings)
{
    CAppSkin skin;
    ASSERT_TRUE(skin.Load(L"Vevo Rovar", false));
    const CString log = m_host.ReadLog();
    // Find returns -1 for text that is absent, so "at least 0" means the line was logged and
    // "below 0" means it was not.
    EXPECT_GE(log.Find(L"Skin loading complete."), 0);
    EXPECT_LT(log.Find(L"Warning"), 0) << log.GetString();
    EXPECT_LT(log.Find(L"Error"), 0) << log.GetString();
    EXPECT_TRUE(skin.IsLoaded());
    EXPECT_EQ(CString(L"Vevo Rovar"), skin.GetSkinName());
    EXPECT_TRUE(skin.ImageHasAlpha());
    EXPECT_EQ(30, skin.GetPieces().title.height);
    // Icon 10 has a piece in the default skin. Icon 11 has none, which shows as a right edge of 0.
    EXPECT_GT(skin.GetIconRect(10).right, skin.GetIconRect(10).left);
    EXPECT_EQ(0, skin.GetIconRect(11).right);
    EXPECT_EQ(RGB(0x1F, 0x29, 0x33), skin.GetColor(SkinColorFont));
}

// Separates the keys a skin cannot do without from those with a fallback. A missing menu colour,
// strip, nine-part size or icon piece stops the load with an error; a missing button or table
// frame colour leaves a warning and the load succeeds.
TEST_F(SkinTest, DamagedDescriptionsGiveTheirLinesAndFallbacks)
{
    struct Case
    {
        const char* pszName;
        std::function<void(std::wstring&)> edit;
        bool bLoads;
        // Part of the line expected in the log, or null when the case checks the result alone.
        const wchar_t* pszLine;
    };
    const Case cases[] = {
        {"colour", [](std::wstring& t) { RemoveKey(t, L"MenuBorderColor"); }, false,
         L"Error: Cannot get skin config file value MenuBorderColor"},
        {"strip", [](std::wstring& t) { RemoveKey(t, L"SB_TitleBarCoord"); }, false,
         L"Error: Cannot get skin config file value SB_TitleBarCoord"},
        {"nine-part", [](std::wstring& t) { RemoveKey(t, L"SB_SelectionBar_TopHeight"); }, false,
         L"Error: Cannot get skin config file value SB_SelectionBar_TopHeight"},
        {"product key", [](std::wstring& t) { RemoveKey(t, L"SB_Icon_Alarm_Coord"); }, false,
         L"Error: Cannot get skin config file value SB_Icon_Alarm_Coord"},
        {"signature case", [](std::wstring& t) { SetKey(t, L"ProjectSignature", L"quillmarsh project"); }, false,
         L"is not compatible with this application. Resource module build number in range 110-1410 is required"},
        {"build 109", [](std::wstring& t) { SetKey(t, L"RequiredAppBuildNumber", L"109"); }, false,
         L"incompatible build numer 109"},
        {"build 110", [](std::wstring& t) { SetKey(t, L"RequiredAppBuildNumber", L"110"); }, true, nullptr},
        {"missing bitmap", [](std::wstring& t) { SetKey(t, L"SkinBitmap", L"Gone.png"); }, false,
         L"Error: Cannot load skin bitmap file"},
        {"button colour", [](std::wstring& t) { RemoveKey(t, L"FontColorBtnNormal"); }, true,
         L"Warning: Cannot get skin config file value FontColorBtnNormal (skin file name - "},
        {"table frame", [](std::wstring& t) { RemoveKey(t, L"TextEditorDefaultTableFrameColor"); }, true,
         L"Warning: Skin config file value TextEditorDefaultTableFrameColor is missing"},
    };
    for (const Case& c : cases)
    {
        SkinCopy copy(c.edit);
        // A host of its own for this case, so a line logged by an earlier case cannot satisfy the
        // search below.
        SkinHost host;
        CAppSkin skin;
        EXPECT_EQ(c.bLoads, skin.LoadFromFile(copy.IniPath(), L"", false)) << c.pszName;
        if (c.pszLine != nullptr)
        {
            EXPECT_GE(host.ReadLog().Find(c.pszLine), 0) << c.pszName << "\n" << CStringA(host.ReadLog()).GetString();
        }
    }
}

TEST_F(SkinTest, OptionalKeysTakeTheirDefaults)
{
    {
        // A value that is absent is taken from a related one: the button font colour from the font
        // colour, the table frame from the highlighted tree outline, the unfocused selection bar
        // from the focused one. The glass percentage is limited to 0 to 100, so -5 gives 0 here
        // and 150 gives 100 in the second block.
        SkinCopy copy([](std::wstring& t) {
            RemoveKey(t, L"FontColorBtnNormal");
            RemoveKey(t, L"TextEditorDefaultTableFrameColor");
            SetKey(t, L"FontWndTitleBolded", L"false");
            SetKey(t, L"TextEditorTableCellBkgrGlassEffectPercentage", L"-5");
            RemoveKey(t, L"SB_SelectionBar_NotFoucusedCoord");
        });
        CAppSkin skin;
        ASSERT_TRUE(skin.LoadFromFile(copy.IniPath(), L"", false));
        EXPECT_EQ(skin.GetColor(SkinColorFont), skin.GetColor(SkinColorFontBtnNormal));
        EXPECT_EQ(skin.GetColor(SkinColorTreeOutlineHighlighted), skin.GetColor(SkinColorTextEditorDefaultTableFrame));
        EXPECT_FALSE(skin.IsTitleFontBold());
        EXPECT_EQ(0, skin.GetTableGlassPercent());
        const SkinPieces& p = skin.GetPieces();
        // The metrics are compared as whole structures, so the fallback has to copy every field
        // and not just the coordinates.
        EXPECT_EQ(0, memcmp(&p.selection, &p.selectionNotFocused, sizeof(SkinElementMetrics)));
    }
    {
        // Without the key the title font is bold. The first block sets it to false, so the two
        // together show that the value is read and what its default is.
        SkinCopy copy([](std::wstring& t) {
            RemoveKey(t, L"FontWndTitleBolded");
            SetKey(t, L"TextEditorTableCellBkgrGlassEffectPercentage", L"150");
        });
        CAppSkin skin;
        ASSERT_TRUE(skin.LoadFromFile(copy.IniPath(), L"", false));
        EXPECT_TRUE(skin.IsTitleFontBold());
        EXPECT_EQ(100, skin.GetTableGlassPercent());
    }
}

TEST_F(SkinTest, AnotherImageFormatKeepsTheImageShownSoFar)
{
    CAppSkin skin;
    ASSERT_TRUE(skin.Load(L"Vevo Rovar", false));
    const int nWidth = skin.GetImage()->GetWidth();
    // The folder of the copy has no Skin.gif, yet the load succeeds and an image stays in place. A
    // missing file with the png extension, as in the "missing bitmap" case above, makes the load
    // fail.
    SkinCopy copy([](std::wstring& t) { SetKey(t, L"SkinBitmap", L"Skin.gif"); });
    ASSERT_TRUE(skin.LoadFromFile(copy.IniPath(), L"", false));
    EXPECT_EQ(nWidth, skin.GetImage()->GetWidth());
}

TEST_F(SkinTest, ThemeVariantsMatchExactlyAndFollowTheM3Keys)
{
    // Loaded without a theme, this skin gives the font colour that a variant has to change and
    // that an unmatched theme name has to leave alone.
    CAppSkin plain;
    ASSERT_TRUE(plain.LoadFromFile(DefaultSkinFolder() + L"SkinInfo.ini", L"", false));
    struct Case
    {
        const char* pszName;
        std::function<void(std::wstring&)> edit;
        const wchar_t* pszTheme;
        const wchar_t* pszApplied; // empty: no variant
    };
    // Variants are looked up by number and matched by name with case. An entry renamed to the M3
    // key still counts as its number, so "Warm Paper" is found at 2. Without number 1 the search
    // does not get as far as "Warm Paper". A name with an opening quote but no closing one matches
    // nothing. In the unmatched cases the load still succeeds, with an empty theme name.
    const Case cases[] = {
        {"exact", [](std::wstring&) {}, L"Dark", L"Dark"},
        {"case differs", [](std::wstring&) {}, L"dark", L""},
        {"unknown", [](std::wstring&) {}, L"Nothing", L""},
        {"M3 gap filled", [](std::wstring& t) { RenameKey(t, L"ThemeEffects_2", L"ThemeEffectsM3_2"); },
         L"Warm Paper", L"Warm Paper"},
        {"number 1 missing", [](std::wstring& t) { RemoveKey(t, L"ThemeEffects_1"); }, L"Warm Paper", L""},
        {"one quote", [](std::wstring& t) { SetKey(t, L"ThemeEffects_1", L"\"Dark|INVERT"); }, L"Dark", L""},
    };
    for (const Case& c : cases)
    {
        SkinCopy copy(c.edit);
        CAppSkin skin;
        ASSERT_TRUE(skin.LoadFromFile(copy.IniPath(), c.pszTheme, false)) << c.pszName;
        EXPECT_EQ(CString(c.pszApplied), skin.GetThemeName()) << c.pszName;
        const bool bRecoloured = skin.GetColor(SkinColorFont) != plain.GetColor(SkinColorFont);
        // The first character of an empty name is zero, so this expects a new font colour exactly
        // when a variant was applied.
        EXPECT_EQ(*c.pszApplied != 0, bRecoloured) << c.pszName;
    }
}

// Load reports success here, because the default skin takes the place of the unknown one. The
// error in the log is what tells the two outcomes apart.
TEST_F(SkinTest, UnknownThemeFallsBackToTheDefaultSkin)
{
    CAppSkin skin;
    ASSERT_TRUE(skin.Load(L"No Such Skin", false));
    EXPECT_GE(m_host.ReadLog().Find(L"Error: Unable to load skin file  - it is corrupted or does not exists. "
                                    L"Reverting to default skin."),
              0);
    EXPECT_TRUE(skin.GetThemeName().IsEmpty());
}

TEST_F(SkinTest, FailedLoadKeepsTheSkinShown)
{
    CAppSkin skin;
    ASSERT_TRUE(skin.Load(L"Vevo Rovar", false));
    const HGDIOBJ hFont = skin.GetNormalFont()->GetSafeHandle();
    const COLORREF crFont = skin.GetColor(SkinColorFont);
    const RECT title = skin.GetPieces().title.fill;
    // The new font colour is valid and the missing splitter width makes the load fail. If values
    // went into the live skin as they were read, the red would show up in the checks below.
    SkinCopy broken([](std::wstring& t) {
        SetKey(t, L"FontColor", L"#FF0000");
        RemoveKey(t, L"SB_Splitter_Width");
    });
    EXPECT_FALSE(skin.LoadFromFile(broken.IniPath(), L"", false));
    EXPECT_EQ(crFont, skin.GetColor(SkinColorFont));
    EXPECT_EQ(hFont, skin.GetNormalFont()->GetSafeHandle());
    EXPECT_EQ(0, memcmp(&title, &skin.GetPieces().title.fill, sizeof(RECT)));
    // GetObjectType returns 0 for a deleted handle, so this proves that the old font still exists
    // and was not just left as a stale handle value.
    EXPECT_NE(0u, GetObjectType(hFont));
}

TEST_F(SkinTest, ScaleFollowsTheZoomAndReloadFreesOldFonts)
{
    // The scale is the DPI over 96, rounded to a whole number with halves going up, and at least
    // 1: 120 is 1.25 and gives 1, 144 is 1.5 and gives 2, 240 is 2.5 and gives 3.
    const int dpis[] = {72, 82, 96, 120, 144, 192, 240, 288, 336, 384};
    const int scales[] = {1, 1, 1, 1, 2, 2, 3, 3, 4, 4};
    CAppSkin skin;
    ASSERT_TRUE(skin.Load(L"Vevo Rovar", false));
    for (int i = 0; i < 10; ++i)
    {
        ScreenDpi = dpis[i];
        skin.UpdateScale();
        EXPECT_EQ(scales[i], skin.GetScale()) << dpis[i];
    }
    ScreenDpi = 96;
    skin.UpdateScale();
    skin.CreateFonts();
    LOGFONTW at100 = skin.GetEditLogFont();
    ScreenDpi = 144;
    // UpdateScale returns true when the scale has changed, so a second call at the same DPI
    // returns false. CreateFonts comes after it, since the fonts are made for the current zoom: 10
    // points at 144 are 10 * 144 / 72 = 20 pixels.
    EXPECT_TRUE(skin.UpdateScale());
    EXPECT_FALSE(skin.UpdateScale());
    skin.CreateFonts();
    LOGFONTW at150 = skin.GetEditLogFont();
    EXPECT_EQ(-13, at100.lfHeight); // 10 points at 96 pixels per inch
    EXPECT_EQ(-20, at150.lfHeight);
    const HGDIOBJ hOld = skin.GetNormalFont()->GetSafeHandle();
    ASSERT_TRUE(skin.Load(L"Vevo Rovar", false));
    // The second Load replaces the fonts and has to delete the old ones, or each change of skin
    // would leak GDI handles.
    EXPECT_EQ(0u, GetObjectType(hOld));
}

TEST_F(SkinTest, ThemeEffectExamples)
{
    LevelsBuffer levels = {};
    // Black point 0, white point 255, and a middle of 128 mapped to 64, with a straight line on
    // either side. Level 64 gives 64 * 64 / 128 = 32; level 192 gives 64 + 64 * 191 / 127 = 160.
    BuildLevelsTable(levels, 0, 255, 128, 64);
    EXPECT_EQ(32, levels.map[64]);
    EXPECT_EQ(64, levels.map[128]);
    EXPECT_EQ(160, levels.map[192]);
    EXPECT_EQ(255, levels.map[255]);
    BuildLevelsTable(levels, 10, 0, 255, 100);
    // Here the line starts at 10 and rises by 100 over the range: 200 / 255 * 100 + 10 is 88.4,
    // cut to 88. The same formula would give 110 for level 255, but the last entry is 255.
    EXPECT_EQ(static_cast<BYTE>(static_cast<int>(200 / 255.0 * 100 + 10)), levels.map[200]);
    EXPECT_EQ(255, levels.map[255]);

    // Hue replacement from red (hue 0) toward green (hue 120) with tolerance 30;
    // nHue is the pixel's hue as the colour maths reads it back.
    auto replace = [](int nWanted, int* pHue) {
        // Makes a fully saturated colour of the wanted hue, runs the replacement and returns the
        // resulting hue. Rounding to 8-bit RGB can shift a hue slightly, so the checks below work
        // from the hue read back and not from the one asked for.
        CHslColor hsl;
        hsl.m_hue = nWanted;
        hsl.m_lightness = 0.5;
        hsl.m_saturation = 1.0;
        COLORREF cr = hsl.ToRgb();
        CHslColor in;
        in.FromRgb(cr);
        *pHue = in.m_hue;
        ReplaceColorParams params = {RGB(255, 0, 0), RGB(0, 255, 0), 30};
        PixelReplaceColor(&cr, &params);
        CHslColor out;
        out.FromRgb(cr);
        return out.m_hue;
    };
    // The distance is the hue as a percentage of the tolerance. A hue of 10 gives 10 * 100 / 30 =
    // 33 and ends at 120 - 10 = 110.
    int nHue = 0;
    int nOut = replace(11, &nHue);
    ASSERT_LE(nHue * 100 / 30, 80); // distance 33: the target hue plus the signed difference
    EXPECT_NEAR(120 - nHue, nOut, 1);
    nOut = replace(29, &nHue);
    const int nDistance = nHue * 100 / 30; // 81 to 100: the softened shift
    ASSERT_TRUE(nDistance > 80 && nDistance <= 100) << nDistance;
    // For a hue of 29 the distance is 96 and k is (96 - 80) * -5 = -80. Over the softened band k
    // goes from 0 at distance 80 to -100 at distance 100.
    const int k = static_cast<int>((nDistance - 80) * -5.0);
    EXPECT_NEAR(120 - (HueDifference(120, nHue) * k) / 100, nOut, 1);
    nOut = replace(32, &nHue);
    ASSERT_GT(nHue * 100 / 30, 100); // above 100: unchanged
    EXPECT_NEAR(nHue, nOut, 1);

    CAppSkin skin; // no image: the effects recolour the skin colours
    const COLORREF crBefore = skin.GetColor(SkinColorMenuSelection);
    // The weights add up to 32, which the shift by 5 divides out again, so white stays at 255.
    const int nGrey = (11 * GetRValue(crBefore) + 16 * GetGValue(crBefore) + 5 * GetBValue(crBefore)) >> 5;
    skin.ApplyThemeEffect(L"GRAYSCALE:50");
    EXPECT_EQ(RGB(nGrey, nGrey, nGrey), skin.GetColor(SkinColorMenuSelection));
    // Effects work on the current colour and add up, so it is put back before the next one.
    skin.SetColor(SkinColorMenuSelection, crBefore);
    // Effect names match in either case. Written without the colon, the 50 is the strength of the
    // blend toward grey; the form with the colon above gives full grey.
    skin.ApplyThemeEffect(L"grayscale50");
    CColor half(crBefore);
    half.BlendTo(RGB(nGrey, nGrey, nGrey), 50);
    EXPECT_EQ(static_cast<COLORREF>(half), skin.GetColor(SkinColorMenuSelection));
    skin.SetColor(SkinColorMenuSelection, crBefore);
    // One parameter is too few for this effect: it is refused with a warning and the colour stays
    // as it was, so the inversion below can start without a reset.
    skin.ApplyThemeEffect(L"BRIGHTNESSCONTRAST:10");
    EXPECT_EQ(crBefore, skin.GetColor(SkinColorMenuSelection));
    EXPECT_GE(m_host.ReadLog().Find(L"Warning: Invalid params for skin effect: BRIGHTNESSCONTRAST:10"), 0);
    skin.ApplyThemeEffect(L"invert");
    EXPECT_EQ(crBefore ^ 0xFFFFFF, skin.GetColor(SkinColorMenuSelection));
}

TEST_F(SkinTest, EffectsRecolourPixelsAndKeepAlpha)
{
    CAppSkin skin;
    ASSERT_TRUE(skin.Load(L"Vevo Rovar", false));
    const CDibImage& image = *skin.GetImage();
    // A transparent pixel at the image's lower right and an opaque one of the title bar.
    const int x = image.GetWidth() - 1;
    const int y = image.GetHeight() - 1;
    const RECT fill = skin.GetPieces().title.fill;
    const DWORD transparent = image.GetPixel(x, y);
    const DWORD opaque = image.GetPixel(fill.left, fill.top + 5);
    // The image reference taken above shows the recoloured pixels, so the two values to compare
    // with had to be read before this call. Inversion flips the colour bytes and leaves the alpha:
    // 0xFF1F2933 becomes 0xFFE0D6CC.
    skin.ApplyThemeEffects(L"\"Test\"|INVERT");
    EXPECT_EQ(transparent >> 24, image.GetPixel(x, y) >> 24);
    EXPECT_EQ((opaque ^ 0xFFFFFF), image.GetPixel(fill.left, fill.top + 5));
}

TEST_F(SkinTest, FontCacheExamples)
{
    CAppSkin skin;
    LOGFONTW font = {};
    font.lfHeight = 12;
    wcscpy(font.lfFaceName, L"Tahoma");
    CFontCache cache(true);
    LOGFONTW made = {};
    GetObjectW(cache.GetFontHandle(font), sizeof(made), &made);
    // The cache takes the height as points, with either sign, and makes a font of that many
    // pixels: 12 * 96 / 72 = 16. At 144 DPI the same request gives 24.
    EXPECT_EQ(-16, made.lfHeight);
    LOGFONTW negative = font;
    negative.lfHeight = -12;
    GetObjectW(cache.GetFontHandle(negative), sizeof(made), &made);
    EXPECT_EQ(-16, made.lfHeight);
    ScreenDpi = 144;
    skin.UpdateScale();
    CFontCache zoomed(true);
    GetObjectW(zoomed.GetFontHandle(font), sizeof(made), &made);
    EXPECT_EQ(-24, made.lfHeight);

    LOGFONTW quality = font;
    quality.lfQuality = CLEARTYPE_QUALITY;
    // The quality is not part of what identifies a font in the cache, but the face name is, with
    // its case.
    EXPECT_EQ(cache.GetFontIndex(font), cache.GetFontIndex(quality));
    LOGFONTW lower = font;
    wcscpy(lower.lfFaceName, L"tahoma");
    EXPECT_NE(cache.GetFontIndex(font), cache.GetFontIndex(lower));
    LOGFONTW first = font;
    first.lfHeight = -100;
    const int nCount = cache.GetCount();
    // The new font goes in front of those already cached, which moves the others up. An index is
    // therefore good until the next font is added.
    EXPECT_EQ(0, cache.GetFontIndex(first));
    EXPECT_EQ(nCount + 1, cache.GetCount());

    Canvas canvas(8, 8, RGB(255, 255, 255));
    const SIZE a = cache.GetCharSize(L'W', canvas.DC(), font);
    // The second request for the same letter is answered from the entry, so the measured count
    // below stays at 1.
    cache.GetCharSize(L'W', canvas.DC(), font);
    EXPECT_GT(a.cx, 0);
    EXPECT_EQ(1, cache.GetEntry(cache.Find(font))->GetMeasuredCount());
    cache.RemoveAll();
    EXPECT_EQ(0, cache.GetCount());
}

TEST_F(SkinTest, NinePartWithOnePixelMiddleDrawsNoTopOrCentre)
{
    CAppSkin skin;
    ASSERT_TRUE(skin.Load(L"Vevo Rovar", false));
    const SkinElementMetrics& hint = skin.GetPieces().hint;
    const COLORREF crBack = RGB(255, 0, 255);
    Canvas canvas(40, 40, crBack);
    // Middle column x2 - 1 - x1 = 0; middle row 20 pixels.
    const RECT dest = {0, 0, PieceWidth(hint.topLeft) + PieceWidth(hint.topRight) + 1, 30};
    skin.DrawNinePart(hint, canvas.DC(), dest, nullptr);
    const CDibImage& image = *skin.GetImage();
    EXPECT_EQ(ImageColor(image, hint.topLeft.left, hint.topLeft.top), canvas.At(0, 0));
    EXPECT_EQ(crBack, canvas.At(PieceWidth(hint.topLeft), 0));      // no top
    EXPECT_EQ(crBack, canvas.At(PieceWidth(hint.topLeft), 15));     // no centre
    EXPECT_EQ(ImageColor(image, hint.left.left, hint.left.top), canvas.At(0, 15)); // left side stretched
}

TEST_F(SkinTest, GeometryOfFramesBarsAndButtons)
{
    CAppSkin skin;
    ASSERT_TRUE(skin.Load(L"Vevo Rovar", false));
    const SkinPieces& p = skin.GetPieces();
    // Title bar zones of a 400-pixel window with minimise and maximise.
    const RECT title = {0, 0, 400, 30};
    // Zones run from left to right. The points for 2 and 3 are at x = 306 and 346, on the two
    // inner buttons, and 398 is on the close button. The last point lies below the 30-pixel bar
    // and gives 5, outside.
    EXPECT_EQ(0, skin.HitTestTitleBar(title, true, POINT{3, 5}));
    EXPECT_EQ(1, skin.HitTestTitleBar(title, true, POINT{100, 5}));
    EXPECT_EQ(2, skin.HitTestTitleBar(title, true, POINT{400 - 44 - 40 - 10, 5}));
    EXPECT_EQ(3, skin.HitTestTitleBar(title, true, POINT{400 - 44 - 10, 5}));
    EXPECT_EQ(4, skin.HitTestTitleBar(title, true, POINT{398, 5}));
    EXPECT_EQ(5, skin.HitTestTitleBar(title, true, POINT{398, 40}));
    const RECT client = skin.GetClientAreaRect(RECT{0, 0, 400, 200}, false, false);
    EXPECT_EQ(p.border.width, client.left);
    EXPECT_EQ(30, client.top);
    const RECT maxClient = skin.GetClientAreaRect(RECT{0, 0, 400, 200}, true, true);
    EXPECT_EQ(0, maxClient.left);

    // All buttons fit: both arrows disabled.
    SkinToolbarButton buttons[3];
    for (int i = 0; i < 3; ++i)
    {
        buttons[i].id = i + 1;
    }
    int nLeft = 0;
    int nRight = 0;
    skin.GetToolbarArrowStates(false, false, -1, 3, 0, RECT{0, 0, 600, 40}, buttons, &nLeft, &nRight, false);
    EXPECT_EQ(3, nLeft);
    EXPECT_EQ(3, nRight);
    // The first argument alone changes the width of button 22 here, from 34 to 48.
    EXPECT_EQ(48, skin.GetToolbarButtonSize(true, 22, false).cx);
    EXPECT_EQ(34, skin.GetToolbarButtonSize(false, 22, false).cx);
    EXPECT_TRUE(skin.IsWideToolbarButton(true, 23));
    EXPECT_FALSE(skin.IsWideToolbarButton(false, 23));

    // Scroll bar: thumb geometry and the halves of a short bar.
    int nThumb = 0;
    int nTravel = 0;
    int nPos = 0;
    // With a page of 50 in a range of 100 values the thumb takes half the track of 168, so 84. The
    // travel is 168 - 84 - 2 = 82, and position 25 of 50 puts the thumb at 41 + 16 + 1 = 58.
    skin.CalcVScrollThumb(200, 0, 99, 50, 25, &nThumb, &nTravel, &nPos);
    const int nTrack = 200 - 16 - 16;
    EXPECT_EQ(nTrack / 2, nThumb);
    EXPECT_EQ(nTrack - nThumb - 2, nTravel);
    EXPECT_EQ(25 * nTravel / 50 + 16 + 1, nPos);
    const RECT shortBar = {0, 0, 16, 20};
    // A bar of 20 pixels has no room for two arrows of 16, so it is split at the middle: y = 9
    // belongs to the upper arrow and y = 10 to the lower.
    EXPECT_EQ(0, skin.HitTestVScrollBar(shortBar, POINT{5, 9}, 0, 10, 0, 0));
    EXPECT_EQ(1, skin.HitTestVScrollBar(shortBar, POINT{5, 10}, 0, 10, 0, 0));

    // Push button widths with and without an image slot.
    const int nPlain = skin.GetButtonWidth(nullptr, L"", false, -2, false);
    EXPECT_EQ(p.button.leftWidth + p.button.rightWidth, nPlain);
    EXPECT_EQ(nPlain + p.button.imageSize.cx + 1, skin.GetButtonWidth(nullptr, L"", false, -1, false));
    EXPECT_EQ(11, skin.GetCardMinSize().cx);
}

TEST_F(SkinTest, CheckBoxColumnsAndHeaderSeparatorLimits)
{
    CAppSkin skin;
    ASSERT_TRUE(skin.Load(L"Vevo Rovar", false));
    const SkinPieces& p = skin.GetPieces();
    const CDibImage& image = *skin.GetImage();
    struct Case
    {
        bool bChecked, bHot, bPressed, bDisabled;
        int nColumn;
    };
    // Checked boxes use the columns from 0 and unchecked ones from 4. Disabled wins over pressed,
    // and pressed over hot. Pressed without hot shows the normal glyph, which is why the fifth
    // case expects 4 and not 6.
    const Case cases[] = {{true, false, false, false, 0}, {true, true, false, false, 1}, {true, true, true, false, 2},
                          {true, true, true, true, 3},    {false, false, true, false, 4}, {false, true, true, false, 6}};
    for (const Case& c : cases)
    {
        Canvas canvas(20, 20, RGB(255, 0, 255));
        skin.DrawCheckBoxGlyph(canvas.DC(), RECT{0, 0, 16, 16}, false, c.bChecked, c.bHot, c.bPressed, c.bDisabled);
        // The sample lies 8 pixels into the glyph in the second row of the strip, which matches
        // the point (8, 8) on the canvas.
        const int sx = p.checkGlyphs.x + c.nColumn * p.checkGlyphSize.cx + 8;
        const int sy = p.checkGlyphs.y + p.checkGlyphSize.cy + 8;
        EXPECT_EQ(ImageColor(image, sx, sy), canvas.At(8, 8)) << c.nColumn;
    }
    Canvas canvas(100, 30, RGB(255, 0, 255));
    const RECT header = {0, 0, 100, 30};
    skin.DrawGridHeaderSeparator(canvas.DC(), header, 2, false); // within the border width: not drawn
    skin.DrawGridHeaderSeparator(canvas.DC(), header, 97, false);
    EXPECT_EQ(RGB(255, 0, 255), canvas.At(2, 10));
    EXPECT_EQ(RGB(255, 0, 255), canvas.At(97, 10));
    skin.DrawGridHeaderSeparator(canvas.DC(), header, 50, false);
    EXPECT_EQ(ImageColor(image, p.header.separator[0].left, p.header.separator[0].top + 10), canvas.At(50, 10));
}

TEST_F(SkinTest, PiecesOutsideTheImageAreClipped)
{
    CAppSkin skin;
    ASSERT_TRUE(skin.Load(L"Vevo Rovar", false));
    const int nWidth = skin.GetImage()->GetWidth();
    CDibImage part;
    // The rectangle reaches past the right edge of the image, and the 4 columns inside it are what
    // is copied. The second one has its right edge left of its left edge, so there is nothing to
    // copy and the call returns false.
    EXPECT_TRUE(skin.CopyImagePart(RECT{nWidth - 4, 0, nWidth + 20, 3}, part));
    EXPECT_EQ(4, part.GetWidth());
    EXPECT_FALSE(skin.CopyImagePart(RECT{10, 10, 5, 12}, part));
    Canvas canvas(40, 40, RGB(255, 0, 255));
    skin.DrawTreeIconInRect(canvas.DC(), RECT{0, 0, 15, 15}, 5000, nullptr); // far outside: nothing drawn
    EXPECT_EQ(RGB(255, 0, 255), canvas.At(8, 8));
}

TEST_F(SkinTest, WindowFramesMatchTheirPiecesAtScaleOneAndTwo)
{
    CAppSkin skin;
    ASSERT_TRUE(skin.Load(L"Vevo Rovar", false));
    const CDibImage& image = *skin.GetImage();
    const SkinTitlePieces& t = skin.GetPieces().title;
    const SkinBorderPieces& b = skin.GetPieces().border;
    const bool none[3] = {false, false, false};
    const COLORREF crBack = RGB(255, 0, 255);
    for (int s = 1; s <= 2; ++s)
    {
        // The canvas grows with the scale, so the same source pixels are checked at both sizes. At
        // scale 2 the pixel (3, 5) of the left piece covers columns 6 and 7 and rows 10 and 11.
        ScreenDpi = 96 * s;
        skin.UpdateScale();
        ASSERT_EQ(s, skin.GetScale());
        const int w = 400 * s;
        const int h = 200 * s;
        for (int nMaximized = 0; nMaximized < 2; ++nMaximized)
        {
            Canvas canvas(w, h, crBack);
            skin.DrawWindowFrame(canvas.DC(), RECT{0, 0, w, h}, true, none, none, nMaximized != 0, L"", -1, true,
                                 nullptr);
            const RECT& left = nMaximized ? t.leftMaximized : t.leftNormal;
            const RECT& close = t.buttons[nMaximized ? SkinTitleCloseMaximized : SkinTitleClose][0];
            // Each source pixel is an s x s block.
            for (int dy = 0; dy < s; ++dy)
            {
                for (int dx = 0; dx < s; ++dx)
                {
                    EXPECT_EQ(ImageColor(image, left.left + 3, left.top + 5), canvas.At(3 * s + dx, 5 * s + dy));
                    // The close button ends at the right edge of the window, so its left edge is
                    // found by going back its scaled width.
                    EXPECT_EQ(ImageColor(image, close.left + 2, close.top + 3),
                              canvas.At(w - s * PieceWidth(close) + 2 * s + dx, 3 * s + dy));
                }
            }
            if (nMaximized)
            {
                EXPECT_EQ(crBack, canvas.At(0, h / 2)); // no side borders
                EXPECT_EQ(crBack, canvas.At(w / 2, h - 1));
            }
            else
            {
                EXPECT_EQ(ImageColor(image, b.left.left, b.left.top), canvas.At(0, h / 2));
                // The bottom coordinate of a piece names its last row, which has to land on the
                // last row of the window.
                EXPECT_EQ(ImageColor(image, b.bottom.left, b.bottom.bottom), canvas.At(w / 2, h - 1));
            }
        }
    }
}

TEST_F(SkinTest, FolderCardTabEndsAtAFifthOrTheCornerTile)
{
    CAppSkin skin;
    ASSERT_TRUE(skin.Load(L"Vevo Rovar", false));
    const CDibImage& image = *skin.GetImage();
    const CardTiles& tiles = skin.GetProductPieces().folder[0];
    const RECT& centre = tiles.top[2];
    const RECT& selectedCentre = skin.GetProductPieces().folder[1].top[2];
    struct Probe : ICardItem
    {
        int GetCardIconCount() const override { return 0; }
        int GetCardIcon(int) const override { return 0; }
        COLORREF GetCardHeaderColor() const override { return 0xFEFFFF; }
    } item;
    // The wide card offers 499 / 5 = 99 for the tab and the narrow one 39 / 5 = 7, which puts both
    // sides of the maximum to the test. The centre piece begins one pixel after the tab ends,
    // hence the + 1 in the sampled column.
    for (int nWidth : {500, 40})
    {
        for (int nSelected = 0; nSelected < 2; ++nSelected)
        {
            Canvas canvas(520, 120, RGB(255, 0, 255));
            const RECT card = {10, 10, 10 + nWidth - 1, 109};
            skin.DrawListCard(canvas.DC(), true, card, L"", L"", L"", item, nSelected != 0);
            const int nTab = card.left + std::max<int>(PieceWidth(tiles.top[0]), (card.right - card.left) / 5);
            const RECT& piece = nSelected ? selectedCentre : centre;
            for (int dx = 0; dx < PieceWidth(piece); ++dx)
            {
                EXPECT_EQ(ImageColor(image, piece.left + dx, piece.top + 3), canvas.At(nTab + 1 + dx, card.top + 3))
                    << nWidth << " " << dx;
            }
        }
    }
}

TEST_F(SkinTest, TrueTypeFaceNamesAFontFile)
{
    const CString strFonts = GetSystemFontsFolder();
    if (!FileExists(strFonts + L"tahoma.ttf"))
    {
        GTEST_SKIP() << "no tahoma.ttf in the fonts folder";
    }
    CAppSkin skin;
    CFont font;
    // Not in the (empty) skin folder: found in the system fonts folder, any case.
    skin.CreateSkinFont(font, L"TAHOMA.TTF", 90, true, false, m_host.Folder().Path() + L"\\");
    LOGFONTW made = {};
    ASSERT_NE(0, font.GetLogFont(&made));
    // The face name comes from the font file itself, so it has the file's own spelling and not
    // that of the name passed in.
    EXPECT_STREQ(L"Tahoma", made.lfFaceName);
    EXPECT_EQ(FW_BOLD, made.lfWeight);
    EXPECT_LT(m_host.ReadLog().Find(L"Cannot register font file"), 0);
}

// A status icon in a picture control: its clear pixels show the window's
// background, not black (the picture is blended over the background).
TEST_F(SkinTest, AStatusIconShowsTheBackgroundThroughItsClearPixels)
{
    CAppSkin skin;
    ASSERT_TRUE(skin.Load(L"Vevo Rovar", false));
    const RECT piece = skin.GetIconRect(10);
    CDibImage part;
    ASSERT_TRUE(skin.CopyImagePart(piece, part));
    // Doubles as the "not found" mark: both loops stop once x is no longer negative, and the
    // assertion after them fails if the icon has no clear pixel.
    POINT clear = {-1, -1};
    for (int y = 0; y < part.GetHeight() && clear.x < 0; ++y)
    {
        for (int x = 0; x < part.GetWidth() && clear.x < 0; ++x)
        {
            if ((part.GetPixel(x, y) >> 24) == 0)
            {
                clear = {x, y};
            }
        }
    }
    ASSERT_GE(clear.x, 0);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(WS_EX_TOOLWINDOW, TestWindowClass(), L"picture", WS_POPUP | WS_VISIBLE, 20, 20, 200, 200,
                              nullptr));
    CStaticImage image;
    ASSERT_TRUE(image.Create(&host));
    image.SetSkinImage(piece);
    const SIZE size = image.GetImageSize();
    image.MoveWindow(0, 0, size.cx, size.cy);
    image.ShowWindow(SW_SHOW);
    // Paints at once. Without it the paint message would still be waiting when the pixel is read.
    image.UpdateWindow();
    HDC hDC = ::GetDC(image.GetSafeHwnd());
    const int s = skin.GetScale();
    // The picture is drawn enlarged by the skin's scale, so the source position is multiplied to
    // reach the same spot.
    const COLORREF shown = ::GetPixel(hDC, s * clear.x, s * clear.y);
    ::ReleaseDC(image.GetSafeHwnd(), hDC);
    EXPECT_EQ(skin.GetColor(SkinColorWindowBackground), shown);
    image.DestroyWindow();
    host.DestroyWindow();
}
