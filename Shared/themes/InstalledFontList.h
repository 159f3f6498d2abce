#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

#include <windows.h>

using CEnumLogFontArray = CArray<ENUMLOGFONTW, const ENUMLOGFONTW&>;

// A snapshot of the installed font families, built on demand by its user.
class CInstalledFontList
{
public:
    CInstalledFontList() = default;
    ~CInstalledFontList() = default;

    CInstalledFontList(const CInstalledFontList&) = delete;
    CInstalledFontList& operator=(const CInstalledFontList&) = delete;

    // Appends every family of the screen (nothing is emptied first) and sorts
    // the names in natural order.
    void Enumerate();
    // Indexes into m_fonts; -1 when none. Exact comparison.
    int FindFaceName(LPCWSTR pszName) const;
    int FindFullName(LPCWSTR pszName) const;
    // Makes lf select the installed font of that name (full name, else face
    // name); an unknown non-empty name only replaces the face name.
    void ApplyToLogFont(LOGFONTW& lf, LPCWSTR pszName) const;
    // Takes one enumerated family: its record always, its full name when
    // non-empty, new and not an "@" (vertical) variant.
    void AddFamily(const ENUMLOGFONTW& family);

    CStringArray m_names;     // unique non-empty full names without '@' ones
    CEnumLogFontArray m_fonts; // every enumerated family, in system order

private:
    static int CALLBACK EnumFontFamiliesProc(const LOGFONTW* pLogFont, const TEXTMETRICW* pMetric, DWORD dwType,
                                             LPARAM lParam);
};
