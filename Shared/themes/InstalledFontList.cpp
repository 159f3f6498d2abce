/*
 * Collects the screen's font families through a GDI callback and turns a font name into the
 * matching LOGFONTW fields. Enumerate passes the object itself as the callback parameter;
 * AddFamily then stores each record in m_fonts and, if it qualifies, the full name in m_names. The
 * find methods and ApplyToLogFont search m_fonts, so they match nothing until it has been filled.
 */
#include "Shared/themes/InstalledFontList.h"

#include "Shared/core/SortedStrings.h"

#include <cwchar>

namespace
{
void CopyFaceName(LOGFONTW& lf, LPCWSTR pszName)
{
    wcsncpy(lf.lfFaceName, pszName, LF_FACESIZE - 1);
    // wcsncpy writes no terminator when the name has 31 or more characters.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
}
} // namespace

void CInstalledFontList::Enumerate()
{
    HWND hDesktop = GetDesktopWindow();
    HDC hdc = GetDC(hDesktop);
    if (hdc != nullptr)
    {
        EnumFontFamiliesW(hdc, nullptr, EnumFontFamiliesProc, reinterpret_cast<LPARAM>(this));
        ReleaseDC(hDesktop, hdc);
    }
    SortStringArray(m_names, true);
}

int CALLBACK CInstalledFontList::EnumFontFamiliesProc(const LOGFONTW* pLogFont, const TEXTMETRICW*, DWORD,
                                                      LPARAM lParam)
{
    // The system passes an ENUMLOGFONTW for EnumFontFamiliesW.
    reinterpret_cast<CInstalledFontList*>(lParam)->AddFamily(*reinterpret_cast<const ENUMLOGFONTW*>(pLogFont));
    // A nonzero result keeps the enumeration going.
    return 1;
}

void CInstalledFontList::AddFamily(const ENUMLOGFONTW& family)
{
    CString strFullName(family.elfFullName, static_cast<int>(wcsnlen(family.elfFullName, LF_FULLFACESIZE)));
    if (!strFullName.IsEmpty() && strFullName[0] != L'@' && FindStringExact(m_names, strFullName) < 0)
    {
        m_names.Add(strFullName);
    }
    // Added even when the name was skipped, and m_names is sorted later, so an index into one
    // array does not fit the other.
    m_fonts.Add(family);
}

int CInstalledFontList::FindFaceName(LPCWSTR pszName) const
{
    for (int i = 0; i < static_cast<int>(m_fonts.GetSize()); ++i)
    {
        if (wcsncmp(m_fonts[i].elfLogFont.lfFaceName, pszName, LF_FACESIZE) == 0)
        {
            return i;
        }
    }
    return -1;
}

int CInstalledFontList::FindFullName(LPCWSTR pszName) const
{
    for (int i = 0; i < static_cast<int>(m_fonts.GetSize()); ++i)
    {
        if (wcsncmp(m_fonts[i].elfFullName, pszName, LF_FULLFACESIZE) == 0)
        {
            return i;
        }
    }
    return -1;
}

void CInstalledFontList::ApplyToLogFont(LOGFONTW& lf, LPCWSTR pszName) const
{
    // A face name that already matches leaves lf as it is, including its character set.
    if (pszName == nullptr || wcsncmp(lf.lfFaceName, pszName, LF_FACESIZE) == 0)
    {
        return;
    }
    int nIndex = FindFullName(pszName);
    if (nIndex < 0)
    {
        nIndex = FindFaceName(pszName);
    }
    if (nIndex < 0)
    {
        if (*pszName != 0)
        {
            CopyFaceName(lf, pszName); // the system's font mapper picks a substitute
        }
        return;
    }
    // Height, width, weight, italic, underline, strikeout and quality stay the caller's.
    const LOGFONTW& found = m_fonts[nIndex].elfLogFont;
    CopyFaceName(lf, found.lfFaceName);
    lf.lfCharSet = found.lfCharSet;
    lf.lfOutPrecision = found.lfOutPrecision;
    lf.lfClipPrecision = found.lfClipPrecision;
    lf.lfPitchAndFamily = found.lfPitchAndFamily;
    lf.lfEscapement = found.lfEscapement;
    lf.lfOrientation = found.lfOrientation;
}
