/*
 * Supplies default names for the skin and the preferences font and builds a LOGFONTW from a face
 * name, size and quality. The installed skins and the chosen font name are kept in function
 * statics, so once these are filled, later installations go unnoticed until the process restarts.
 * Font names are checked against a newly enumerated CInstalledFontList.
 */
#include "Shared/themes/PrefsThemeDefaults.h"

#include "Shared/core/Logger.h"
#include "Shared/core/SortedStrings.h"
#include "Shared/themes/DefaultGuiFont.h"
#include "Shared/themes/InstalledFontList.h"
#include "Shared/themes/SkinList.h"

#include <cstdlib>

namespace
{
const int kSkinPickTries = 20;
const LPCWSTR g_preferredSkins[] = {
    L"Vuro",
    L"Vuro - Night",
    L"Vevo Rovar",
    L"Vevo Rovar - Graphite",
    L"Vevo Rovar - Splash on Supernova",
    L"Vevo Rovar - Stormy Blue",
    L"Vevo Rovar - Green",
    L"Vevo Rovar - Coffee",
    L"Vevo Rovar - Sea",
};
const DWORD kPreferredSkinCount = sizeof(g_preferredSkins) / sizeof(g_preferredSkins[0]);
const LPCWSTR g_preferredFonts[] = {L"Corbel", L"Segoe UI", L"Tahoma", L"Arial"};

bool CanCreateFont(const LOGFONTW& lf)
{
    HFONT hFont = CreateFontIndirectW(&lf);
    if (hFont == nullptr)
    {
        return false;
    }
    DeleteObject(hFont);
    return true;
}

bool IsUsableFont(const CInstalledFontList& fonts, LPCWSTR pszName)
{
    // A successful creation alone proves little, because GDI substitutes another face for an
    // unknown name; the name must be among the enumerated fonts as well.
    bool bFound = fonts.FindFaceName(pszName) >= 0 || fonts.FindFullName(pszName) >= 0;
    LOGFONTW lf = {};
    GetDefaultGuiLogFont(&lf);
    fonts.ApplyToLogFont(lf, pszName);
    return bFound && CanCreateFont(lf);
}
} // namespace

CString GetDefaultSkinName()
{
    static CStringArray s_installed;
    if (s_installed.IsEmpty())
    {
        CSkinList skins;
        for (int i = 0; i < skins.GetCount(); ++i)
        {
            s_installed.Add(skins.GetThemeName(i));
        }
    }
    for (int nTry = 0; nTry < kSkinPickTries; ++nTry)
    {
        // A tick count of 100000 gives 100000 % 9 = 1, the second name.
        LPCWSTR pszCandidate = g_preferredSkins[GetTickCount() % kPreferredSkinCount];
        if (FindStringExact(s_installed, pszCandidate) >= 0)
        {
            return pszCandidate;
        }
    }
    return g_preferredSkins[0];
}

CString GetDefaultPrefsFontName()
{
    static CString s_strName;
    if (!s_strName.IsEmpty())
    {
        return s_strName;
    }
    CInstalledFontList fonts;
    fonts.Enumerate();
    for (LPCWSTR pszCandidate : g_preferredFonts)
    {
        if (IsUsableFont(fonts, pszCandidate))
        {
            s_strName = pszCandidate;
            return s_strName;
        }
    }
    if (!fonts.m_names.IsEmpty())
    {
        s_strName = fonts.m_names[0];
        return s_strName;
    }
    // The fallback name is not stored, so the next call enumerates again.
    LogPrintf(L"Error: Cannot find any fonts on this system!");
    return L"Arial";
}

void BuildDefaultPrefsLogFont(LOGFONTW& lf, const CString& strFaceName, int nPointSize, BYTE nQuality)
{
    CInstalledFontList fonts;
    fonts.Enumerate();
    GetDefaultGuiLogFont(&lf);
    fonts.ApplyToLogFont(lf, strFaceName);
    if (!CanCreateFont(lf))
    {
        GetDefaultGuiLogFont(&lf);
    }
    // These fields are set after the fallback above so that both paths receive them. Sizes 9 and
    // -9 are both stored as -9, without conversion to pixels.
    lf.lfHeight = -std::abs(nPointSize);
    lf.lfQuality = nQuality;
    lf.lfWeight = FW_NORMAL;
}
