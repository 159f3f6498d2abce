/*
 * Loads a skin description and its image into a fresh CSkinData and swaps that in only when every
 * step has succeeded, so the skin in use survives a failed load. Load picks the description file
 * and falls back to the default skin; LoadFromFile checks, reads, applies the theme variant,
 * commits and then notifies. While a load runs, m_pPending points to the new data, and CreateFonts
 * writes there through Target(). UpdateScale has to run before fonts are made, since they are
 * created at the skin's zoom.
 */
#include "Skin.h"

#include "Shared/core/AppConnector.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/Color.h"
#include "Shared/core/ConfigFile.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Logger.h"
#include "Shared/images/DibImage.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/SkinList.h"
#include "Shared/themes/SkinReader.h"
#include "Shared/themes/TrueTypeNames.h"
#include "Shared/themes/UIFont.h"

#include <algorithm>

namespace
{
// Not owned: the CSkin constructor sets it and the destructor clears it.
CSkin* g_pSkin = nullptr;
CSkin::RefreshWindowsHook g_pRefreshHook = nullptr;
CSkin::MessageHook g_pMessageHook = nullptr;
const wchar_t kSkinInfoName[] = L"SkinInfo.ini";
const wchar_t kFallbackFace[] = L"MS Shell Dlg";
// In tenths of a point, so 8.5 points.
const int kFallbackFontSize = 85;
// Font sizes of a description are held to 4 to 72 points (tenths of a point).
const int kMinFontSize = 40;
const int kMaxFontSize = 720;

// Colours until a skin is loaded: a light look.
const COLORREF kDefaultColors[SkinColorCount] = {
    RGB(240, 240, 240), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(255, 255, 255), RGB(30, 60, 120),
    RGB(0, 0, 0),       RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(128, 128, 128), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(128, 128, 128), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(160, 160, 160),
    RGB(204, 228, 247), RGB(204, 228, 247), RGB(153, 209, 255), RGB(250, 250, 250), RGB(240, 240, 240),
    RGB(51, 153, 255),  RGB(255, 255, 255), RGB(59, 161, 255),  RGB(255, 255, 255), RGB(0, 0, 0),
    RGB(160, 160, 160), RGB(96, 96, 96),    RGB(200, 200, 200), RGB(128, 128, 128), RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(51, 153, 255),  RGB(200, 200, 200), RGB(96, 96, 96)};

// Colour keys in the order they are read: key, member, member whose value is
// the default (-1 required), and whether the default is the "missing" kind.
struct ColorKey
{
    LPCWSTR pszKey;
    int nIndex;
    // The source colour has to stand earlier in the table, because its value is copied from the
    // data already read: FontColor comes before FontColorBtnNormal.
    int nDefaultFrom;
    bool bMissingWarning;
};

// Holds 38 entries for 40 colours; the two inactive list selection colours are computed by
// SetDerivedColors. The strings are looked up in the skin files as they stand, so a changed
// spelling would no longer match existing skins.
const ColorKey kColorKeys[] = {
    {L"WindowBackgroundColor", SkinColorWindowBackground, -1, false},
    {L"ViewBackgroundColor", SkinColorViewBackground, -1, false},
    {L"WindowCaptionColorActive", SkinColorWindowCaptionActive, -1, false},
    {L"WindowCaptionColorInactive", SkinColorWindowCaptionInactive, -1, false},
    {L"FontColor", SkinColorFont, -1, false},
    {L"FontBrghtColor", SkinColorFontBright, -1, false},
    {L"FontHeaderColor", SkinColorFontHeader, -1, false},
    {L"InactiveFontColor", SkinColorInactiveFont, -1, false},
    {L"FontColorBtnNormal", SkinColorFontBtnNormal, SkinColorFont, false},
    {L"FontColorBtnPressed", SkinColorFontBtnPressed, SkinColorFont, false},
    {L"FontColorBtnHighlighted", SkinColorFontBtnHighlighted, SkinColorFont, false},
    {L"FontColorBtnDisabled", SkinColorFontBtnDisabled, SkinColorInactiveFont, false},
    {L"StatusBarTextColor", SkinColorStatusBarText, -1, false},
    {L"HyperlinkTextColor", SkinColorHyperlinkText, -1, false},
    {L"MenuFontColor", SkinColorMenuFont, -1, false},
    {L"MenuSelectedFontColor", SkinColorMenuSelectedFont, -1, false},
    {L"MenuDisabledFontColor", SkinColorMenuDisabledFont, -1, false},
    {L"MenuBarFontColor", SkinColorMenuBarFont, -1, false},
    {L"MenuBarSelectedFontColor", SkinColorMenuBarSelectedFont, -1, false},
    {L"MenuBorderColor", SkinColorMenuBorder, -1, false},
    {L"MenuSelectionColor", SkinColorMenuSelection, -1, false},
    {L"MenuBarSelectionColor", SkinColorMenuBarSelection, -1, false},
    {L"MenuSelectionBorderColor", SkinColorMenuSelectionBorder, -1, false},
    {L"MenuBackgroundColor", SkinColorMenuBackground, -1, false},
    {L"MenuIconsAreaFillColor", SkinColorMenuIconsAreaFill, -1, false},
    {L"ListCtlSelectionColor", SkinColorListCtlSelection, -1, false},
    {L"ListCtlSelectionFontColor", SkinColorListCtlSelectionFont, -1, false},
    {L"TreeDropMarkerColor", SkinColorTreeDropMarker, -1, false},
    {L"TreeOutlineColor", SkinColorTreeOutline, -1, false},
    {L"TreeOutlineColorHighlighted", SkinColorTreeOutlineHighlighted, -1, false},
    {L"TreeOutlineInactiveColor", SkinColorTreeOutlineInactive, -1, false},
    {L"TreeOutlineColorInactiveHighlighted", SkinColorTreeOutlineInactiveHighlighted, -1, false},
    {L"HintTextColor", SkinColorHintText, -1, false},
    {L"ToolbarTextColor", SkinColorToolbarText, -1, false},
    {L"TextEditorBackgroundcolor", SkinColorTextEditorBackground, -1, false},
    {L"TextEditorSelectionColor", SkinColorTextEditorSelection, -1, false},
    {L"TextEditorInactiveSelectionColor", SkinColorTextEditorInactiveSelection, -1, false},
    {L"TextEditorDefaultTableFrameColor", SkinColorTextEditorDefaultTableFrame, SkinColorTreeOutlineHighlighted,
     true},
};

// Prefixes in SkinFontSpec order; ReadSkin appends "Name" and "Size", as in "FontMenuSize".
const LPCWSTR kFontKeys[SkinSpecCount] = {L"FontNormal", L"FontMenu", L"FontEdit", L"FontWndTitle", L"FontHint"};

// Needs both list selection colours to be final, so it runs after the colour keys are read. The
// default table follows the same pattern: 51, 153, 255 is paired with 59, 161, 255.
void SetDerivedColors(COLORREF* colors)
{
    CColor selection(colors[SkinColorListCtlSelection]);
    selection.AddToChannels(8);
    colors[SkinColorListCtlSelectionInactive] = selection;
    CColor selectionFont(colors[SkinColorListCtlSelectionFont]);
    selectionFont.AddToChannels(8);
    colors[SkinColorListCtlSelectionFontInactive] = selectionFont;
}

// Compares upper-case copies, leaving the arguments unchanged, and matches the part at any
// position.
bool ContainsNoCase(const CString& strText, LPCWSTR pszPart)
{
    CString strUpper = strText;
    strUpper.MakeUpper();
    CString strPart = pszPart;
    strPart.MakeUpper();
    return strUpper.Find(strPart) >= 0;
}

// The image's loader by extension: true when the extension is one of ours.
bool LoadSkinImage(CSkinData& data, const CString& strImagePath, bool* pKnownFormat)
{
    const CString strExt = ExtractFileExtension(strImagePath);
    *pKnownFormat = strExt.CompareNoCase(L"bmp") == 0 || strExt.CompareNoCase(L"png") == 0;
    if (!*pKnownFormat)
    {
        // An unknown extension is not a failure: the caller sees the cleared flag and copies the
        // current image instead.
        return true;
    }
    // Only PNG images are treated as carrying alpha; the flag is set before loading and stays set
    // if the load fails.
    data.imageHasAlpha = strExt.CompareNoCase(L"png") == 0;
    return data.imageHasAlpha ? data.image->LoadPngFile(strImagePath) : data.image->LoadBmpFile(strImagePath);
}
} // namespace

// Gives a skin that has never been loaded usable colours, fonts and sizes, and gives a load its
// starting values for the optional keys.
CSkinData::CSkinData() : image(new CDibImage())
{
    for (int i = 0; i < SkinColorCount; ++i)
    {
        colors[i] = kDefaultColors[i];
    }
    for (int i = 0; i < SkinSpecCount; ++i)
    {
        fontFaces[i] = kFallbackFace;
        fontSizes[i] = kFallbackFontSize;
    }
    pieces.treeIconSize = {16, 16};
    pieces.attachmentIcon = {0, 0, 95, 71};
    pieces.attachmentCaptionInsets = {4, 40, 4, 2};
}

// Defined here because the header only forward-declares CDibImage, and unique_ptr needs the
// complete type to delete it.
CSkinData::~CSkinData() = default;

// Creates the data at once, so the getters can use m_pData without a null test even before the
// first load.
CSkin::CSkin() : m_pData(new CSkinData())
{
    g_pSkin = this;
}

CSkin::~CSkin()
{
    // A later skin may have taken over the pointer, and its entry must not be cleared.
    if (g_pSkin == this)
    {
        g_pSkin = nullptr;
    }
}

CSkin* CSkin::GetSkin()
{
    return g_pSkin;
}

void CSkin::SetWindowHooks(RefreshWindowsHook pRefresh, MessageHook pMessage)
{
    g_pRefreshHook = pRefresh;
    g_pMessageHook = pMessage;
}

RECT CSkin::GetIconRect(int) const
{
    return RECT{};
}

bool CSkin::LoadProductSettings(const CString&, CConfigFile&)
{
    // True lets the load go on: without an override there are no product keys that could fail.
    return true;
}

COLORREF CSkin::GetColor(int nIndex) const
{
    return nIndex >= 0 && nIndex < SkinColorCount ? m_pData->colors[nIndex] : 0;
}

void CSkin::SetColor(int nIndex, COLORREF cr)
{
    // Writes to the skin in use, not to a load in progress, and the next successful load replaces
    // the value. An index outside the table is ignored.
    if (nIndex >= 0 && nIndex < SkinColorCount)
    {
        m_pData->colors[nIndex] = cr;
    }
}

// The index is not checked, so it must lie from 0 to SkinFontCount - 1. The pointer refers into
// the current skin data and becomes invalid when the next successful load frees that data; fetch
// it again after a skin change.
CFont* CSkin::GetFont(int nIndex)
{
    if (m_pData->fonts[nIndex].GetSafeHandle() == nullptr)
    {
        // One missing font rebuilds the whole set, since CreateFonts makes all of them together.
        CreateFonts();
    }
    return &m_pData->fonts[nIndex];
}

const LOGFONTW& CSkin::GetEditLogFont()
{
    // Called for its side effect: creating the fonts also fills editLogFont.
    GetFont(SkinFontEdit);
    return m_pData->editLogFont;
}

SIZE CSkin::GetTreeIconSize() const
{
    const SIZE& size = m_pData->pieces.treeIconSize;
    // The scale is a whole number, so image pixels are multiplied evenly: 16 at scale 2 gives 32.
    return SIZE{size.cx * m_nScale, size.cy * m_nScale};
}

SIZE CSkin::GetAttachmentIconSize() const
{
    const RECT& icon = m_pData->pieces.attachmentIcon;
    return SIZE{PieceWidth(icon) * m_nScale, PieceHeight(icon) * m_nScale};
}

// ---- loading ------------------------------------------------------------------

bool CSkin::Load(const CString& strThemeName, bool bRefreshWindows, CSkinList* pList, int nIndex)
{
    // Saved first because LoadFromFile overwrites all three fields before it knows whether it will
    // succeed.
    const bool bHadSkin = m_bLoaded;
    const CString strPreviousPath = m_strSkinFilePath;
    const CString strPreviousTheme = m_strThemeName;
    CString strPath;
    if (pList != nullptr)
    {
        // With a list, the index alone picks the skin and the name serves only to choose the
        // variant. An index out of range leaves the path empty, which leads to the default skin.
        if (nIndex >= 0 && nIndex < pList->GetCount())
        {
            strPath = pList->GetFolderPath(nIndex) + kSkinInfoName;
        }
    }
    else
    {
        CSkinList skins;
        for (int i = 0; i < skins.GetCount(); ++i)
        {
            // The first entry with this theme name wins.
            if (skins.GetThemeName(i) == strThemeName)
            {
                strPath = skins.GetFolderPath(i) + kSkinInfoName;
                break;
            }
        }
    }
    // Has to come before both attempts, because the fonts made during a load depend on the zoom.
    UpdateScale();
    if (!strPath.IsEmpty() && LoadFromFile(strPath, strThemeName, bRefreshWindows))
    {
        return true;
    }
    LogPrintf(L"Error: Unable to load skin file %s - it is corrupted or does not exists. Reverting to default skin.",
              strPath.GetString());
    // The theme name is passed on, so a variant of that name is used if the default skin has one.
    if (LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + kSkinInfoName, strThemeName, bRefreshWindows))
    {
        return true;
    }
    // Only these fields need restoring: a failed load never swaps m_pData, so the old fonts,
    // colours and image are still in place. Without an earlier skin, m_bLoaded stays false.
    if (bHadSkin)
    {
        // Both loads failed while a skin was showing: it stays, whole.
        m_bLoaded = true;
        m_strSkinFilePath = strPreviousPath;
        m_strThemeName = strPreviousTheme;
    }
    return false;
}

// Changes the path, the theme name and the loaded flag even when it fails; Load puts them back,
// but a direct caller has to do so itself.
bool CSkin::LoadFromFile(const CString& strIniPath, const CString& strThemeName, bool bRefreshWindows)
{
    LogPrintf(L"Loading skin (name: %s, theme: %s)...", strIniPath.GetString(), strThemeName.GetString());
    m_bLoaded = false;
    m_strSkinFilePath = strIniPath;
    // Stays empty unless ApplyThemeVariant finds a variant of the requested name, so GetThemeName
    // reports what was applied rather than what was asked for.
    m_strThemeName.Empty();
    CConfigFile config;
    if (!config.Load(strIniPath))
    {
        return false;
    }
    CAppConnector* pConnector = GetAppConnector();
    // Without a connector the list's own minimum applies.
    const int nMinBuild =
        pConnector != nullptr ? static_cast<int>(pConnector->GetMinResourceBuildNumber()) : CSkinList::kMinResourceBuild;
    if (!CheckAddonHeader(config, nMinBuild, nullptr))
    {
        CString strText;
        strText.Format(L"Resource module \"%s\" is not compatible with this application. Resource module build "
                       L"number in range %ld-%ld is required",
                       strIniPath.GetString(), static_cast<long>(nMinBuild),
                       static_cast<long>(pConnector != nullptr ? pConnector->GetBuildNumber() : 0));
        LogPrintf(L"%s", strText.GetString());
        if (g_pMessageHook != nullptr)
        {
            // The user is told only about an incompatible build; the other failures here are just
            // logged or returned.
            g_pMessageHook(strText);
        }
        return false;
    }
    std::unique_ptr<CSkinData> pData(new CSkinData());
    // From here Target() returns the new data, which is how CreateFonts, called inside ReadSkin,
    // avoids touching the skin in use.
    m_pPending = pData.get();
    bool bOk = ReadSkin(*pData, config, strIniPath);
    if (bOk)
    {
        LogPrintf(L"Loading project-specific skin settings (name: %s, theme: %s)...", strIniPath.GetString(),
                  strThemeName.GetString());
        // Runs while the load can still fail, so an override must keep its values pending until
        // CommitProductSettings.
        bOk = LoadProductSettings(strIniPath, config);
    }
    if (bOk)
    {
        // Applied before the swap, so the skin does not become current without its theme effects.
        ApplyThemeVariant(config, strThemeName);
        // After the swap pData holds the previous skin, which stays alive until the reset below.
        m_pData.swap(pData);
        CommitProductSettings();
    }
    // Cleared on success and on failure, before pData goes out of scope; otherwise Target() would
    // return freed memory.
    m_pPending = nullptr;
    if (!bOk)
    {
        return false;
    }
    pData.reset(); // the previous skin's fonts and image
    m_bLoaded = true;
    // Sent after the swap and the loaded flag, so listeners that query the skin get the new one.
    // The window refresh comes after it.
    BroadcastAppEvent(APPEVT_DISPLAY_CHANGED, nullptr);
    if (bRefreshWindows && g_pRefreshHook != nullptr)
    {
        g_pRefreshHook();
    }
    LogPrintf(L"Skin loading complete.");
    return true;
}

void CSkin::ApplyThemeVariant(CConfigFile& config, const CString& strThemeName)
{
    // Used when no theme is named and also when the named one is not found.
    CString strKey = L"ThemeEffects_Default";
    if (!strThemeName.IsEmpty())
    {
        CString strValue;
        // Variants are numbered from 1 and the search ends at the first number that cannot be
        // read, so a gap hides the later ones.
        for (int n = 1; ReadThemeVariant(config, n, strValue); ++n)
        {
            CString strName;
            if (ExtractQuoted(strValue, strName) && strName == strThemeName)
            {
                strKey.Format(L"ThemeEffects_%d", n);
                // If the second variant matches, "ThemeEffects_2" is tried first and
                // "ThemeEffectsM3_2" is used when that key is absent.
                if (config.FindKey(strKey) < 0)
                {
                    strKey.Format(L"ThemeEffectsM3_%d", n);
                }
                m_strThemeName = strThemeName;
                break;
            }
        }
    }
    CString strList;
    // A missing or empty list leaves the colours and image as they were read.
    if (config.GetString(strKey, strList) && !strList.IsEmpty())
    {
        LogPrintf(L"Aplying theme effects (%s)...", strList.GetString());
        ApplyThemeEffects(strList);
        LogPrintf(L"Theme effects applied successfully...");
    }
}

// Values taken through the reader are required and their failures are collected in it, so IsOk is
// tested after a group of reads. Values taken straight from config are optional. The caller must
// have set m_pPending to this same data, because CreateFonts writes to Target().
bool CSkin::ReadSkin(CSkinData& data, CConfigFile& config, const CString& strPath)
{
    CSkinReader reader(config, strPath);
    data.skinName = reader.String(L"FileDescription");
    data.distBetweenControls = reader.Int(L"DistBetweenControls");
    data.distBetweenCtlAndBorder = reader.Int(L"DistBetweenCtlAndBorder");
    data.distBetweenStatusbarSections = reader.Int(L"DistBetweenStatusbarSections");
    for (const ColorKey& key : kColorKeys)
    {
        if (key.nDefaultFrom < 0)
        {
            data.colors[key.nIndex] = reader.Color(key.pszKey);
        }
        else if (!config.GetColor(key.pszKey, data.colors[key.nIndex]))
        {
            // A missing key takes the colour read earlier from its source key, so the load goes on
            // with a warning.
            data.colors[key.nIndex] = data.colors[key.nDefaultFrom];
            if (key.bMissingWarning)
            {
                LogPrintf(L"Warning: Skin config file value %s is missing (skin file name - %s)", key.pszKey,
                          strPath.GetString());
            }
            else
            {
                LogPrintf(L"Warning: Cannot get skin config file value %s (skin file name - %s), reverting to "
                          L"default value %d instead",
                          key.pszKey, strPath.GetString(), static_cast<int>(data.colors[key.nIndex]));
            }
        }
    }
    if (!reader.IsOk())
    {
        return false;
    }
    // Follows the test above, so the derived colours come from values that were really read.
    SetDerivedColors(data.colors);
    // Set before CreateFonts, which looks for ".ttf" files in this folder.
    data.skinFolder = ExtractFolderPath(strPath);
    for (int i = 0; i < SkinSpecCount; ++i)
    {
        config.GetString(CString(kFontKeys[i]) + L"Name", data.fontFaces[i]);
        config.GetInt(CString(kFontKeys[i]) + L"Size", data.fontSizes[i]);
        // A size of 20 becomes 40 and 850 becomes 720.
        data.fontSizes[i] = std::clamp(data.fontSizes[i], kMinFontSize, kMaxFontSize);
    }
    config.GetBool(L"FontWndTitleBolded", data.titleFontBold);
    CreateFonts();
    const CString strImagePath = data.skinFolder + reader.String(L"SkinBitmap");
    // Tested again because the bitmap key was read after the first test.
    if (!reader.IsOk())
    {
        return false;
    }
    bool bKnownFormat = false;
    if (!LoadSkinImage(data, strImagePath, &bKnownFormat))
    {
        LogPrintf(L"Error: Cannot load skin bitmap file %s", strImagePath.GetString());
        return false;
    }
    if (!bKnownFormat)
    {
        // Another format loads nothing: the image shown so far stays.
        data.image->CopyFrom(*m_pData->image);
        // Copied together with the image, since the flag describes its pixels.
        data.imageHasAlpha = m_pData->imageHasAlpha;
    }
    return ReadSkinPieces(data, reader);
}

bool CSkin::UpdateScale()
{
    // Both axes are read afresh, so the zoom computed below does not rest on an expired or
    // outdated DPI.
    GetScreenDpiX(true);
    GetScreenDpiY(true);
    const int nZoom = GetUiZoomPercent();
    // Compared before m_nZoom is overwritten.
    const bool bChanged = nZoom != m_nZoom;
    m_nZoom = nZoom;
    // Rounds to the nearest hundred, halves upward: 125 gives 175 / 100 = 1 and so 100, while 150
    // gives 200 and 250 gives 300. The integer division has to come before the multiplication.
    m_nRoundedZoom = (nZoom + 50) / 100 * 100;
    if (m_nRoundedZoom < 100)
    {
        m_nRoundedZoom = 100;
    }
    // Image pieces grow by this whole factor, while m_nZoom keeps the finer step: at a zoom of 125
    // the pieces stay at scale 1.
    m_nScale = m_nRoundedZoom / 100;
    return bChanged;
}

// Builds eight fonts from five descriptions; the normal one yields the plain, bold, struck-out and
// bold struck-out fonts. It can be called again, since CreateSkinFont deletes the old font first.
void CSkin::CreateFonts()
{
    CSkinData& data = Target();
    const CString& strFolder = data.skinFolder;
    const CString& strNormal = data.fontFaces[SkinSpecNormal];
    const int nNormal = data.fontSizes[SkinSpecNormal];
    CreateSkinFont(data.fonts[SkinFontNormal], strNormal, nNormal, false, false, strFolder);
    CreateSkinFont(data.fonts[SkinFontBold], strNormal, nNormal, true, false, strFolder);
    CreateSkinFont(data.fonts[SkinFontStrike], strNormal, nNormal, false, true, strFolder);
    CreateSkinFont(data.fonts[SkinFontBoldStrike], strNormal, nNormal, true, true, strFolder);
    CreateSkinFont(data.fonts[SkinFontMenu], data.fontFaces[SkinSpecMenu], data.fontSizes[SkinSpecMenu], false, false,
                   strFolder);
    CreateSkinFont(data.fonts[SkinFontEdit], data.fontFaces[SkinSpecEdit], data.fontSizes[SkinSpecEdit], false, false,
                   strFolder);
    // Read back from the created font, so it also describes the fallback font when that one was
    // used.
    data.fonts[SkinFontEdit].GetLogFont(&data.editLogFont);
    CreateSkinFont(data.fonts[SkinFontTitle], data.fontFaces[SkinSpecTitle], data.fontSizes[SkinSpecTitle],
                   data.titleFontBold, false, strFolder);
    CreateSkinFont(data.fonts[SkinFontHint], data.fontFaces[SkinSpecHint], data.fontSizes[SkinSpecHint], false, false,
                   strFolder);
}

void CSkin::CreateSkinFont(CFont& font, const CString& strFace, int nSizeTenths, bool bBold, bool bStrikeOut,
                           const CString& strSkinFolder)
{
    // Frees the previous handle before a new one is attached, so repeated calls do not pile up GDI
    // fonts.
    font.DeleteObject();
    CString strUseFace = strFace;
    // A face containing ".ttf" is taken as a file name. The file has to be registered, and the
    // name stored inside it replaces the file name, because GDI selects fonts by face name.
    if (ContainsNoCase(strFace, L".ttf"))
    {
        CString strFile = strSkinFolder + strFace;
        // A copy in the skin folder goes before one in the system folder.
        if (!FileExists(strFile))
        {
            strFile = GetSystemFontsFolder() + strFace;
        }
        TTFontNames names;
        if (ReadTrueTypeNames(strFile, names))
        {
            // The call returns the number of fonts added, and only exactly one is accepted.
            // Otherwise the file name itself stays as the requested face.
            if (AddFontResourceW(strFile) == 1)
            {
                strUseFace = names.faceName.IsEmpty() ? names.family : names.faceName;
            }
            else
            {
                LogPrintf(L"Error: Cannot register font file %s, error code %x", strFile.GetString(),
                          static_cast<unsigned>(GetLastError()));
            }
        }
    }
    HFONT hFont = CreateUIFont(nSizeTenths, strUseFace, bBold, bStrikeOut, this);
    if (hFont == nullptr)
    {
        // The size is in tenths of a point, and a null skin is passed here instead of this one;
        // bold and strike-out are kept.
        hFont = CreateUIFont(90, kFallbackFace, bBold, bStrikeOut, nullptr);
    }
    font.Attach(hFont);
}
