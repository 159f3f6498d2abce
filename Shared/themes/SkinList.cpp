/*
 * Builds the list of installed skins by walking the direct subfolders of one folder. Construction
 * does all the work: Scan hands each subfolder to AddSkin, which asks ReadSkinInfo for the name
 * and variants and appends the entries the getters later read. CheckAddonHeader decides whether a
 * description is accepted, and a rejected folder adds nothing. The entries do not change after
 * construction.
 */
#include "Shared/themes/SkinList.h"

#include "Shared/core/AppConnector.h"
#include "Shared/core/ConfigFile.h"
#include "Shared/core/Logger.h"
#include "Shared/themes/ResourceFolders.h"

#include <windows.h>

namespace
{
// The text between the first double quote and the next one; false without a pair.
bool ExtractQuoted(const CString& strValue, CString& strQuoted)
{
    // For 3,"Dark" the quotes are at 2 and 7, so Mid(3, 4) gives Dark. An empty pair of quotes
    // succeeds with an empty string.
    int nFirst = strValue.Find(L'"');
    int nSecond = nFirst >= 0 ? strValue.Find(L'"', nFirst + 1) : -1;
    if (nSecond < 0)
    {
        return false;
    }
    strQuoted = strValue.Mid(nFirst + 1, nSecond - nFirst - 1);
    return true;
}

bool ReadVariant(const CConfigFile& file, int nNumber, CString& strValue)
{
    // The plain key wins; the M3 key is tried only when the first lookup fails, so either one
    // keeps the numbering going.
    CString strKey;
    strKey.Format(L"ThemeEffects_%d", nNumber);
    if (file.GetString(strKey, strValue))
    {
        return true;
    }
    strKey.Format(L"ThemeEffectsM3_%d", nNumber);
    return file.GetString(strKey, strValue);
}
} // namespace

CSkinList::CSkinList()
{
    Scan(GetResourceFolder(ResourceFolderSkins));
}

CSkinList::CSkinList(const CString& strSkinsFolder)
{
    Scan(strSkinsFolder);
}

void CSkinList::Scan(const CString& strSkinsFolder)
{
    WIN32_FIND_DATAW findData = {};
    HANDLE hFind = FindFirstFileW(strSkinsFolder + L"*.*", &findData);
    // A folder that cannot be searched leaves the list empty and is not an error.
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            CString strName = findData.cFileName;
            if ((findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && strName != L"." && strName != L"..")
            {
                AddSkin(strSkinsFolder + strName + L"\\");
            }
        } while (FindNextFileW(hFind, &findData));
        FindClose(hFind);
    }
    LogPrintf(L"Search for skins finished. %d skins found.", GetCount());
}

void CSkinList::AddSkin(const CString& strFolder)
{
    CString strName;
    CStringArray themes;
    if (!ReadSkinInfo(strFolder, &strName, &themes))
    {
        return;
    }
    // The skin itself comes first under its own name, then its variants: two variants give three
    // entries sharing one folder.
    m_entries.Add(SkinListEntry{strName, strFolder, strName});
    for (const CString& strTheme : themes)
    {
        m_entries.Add(SkinListEntry{strName, strFolder, strTheme});
    }
}

bool CSkinList::ReadSkinInfo(const CString& strFolder, CString* pName, CStringArray* pThemes) const
{
    CConfigFile file;
    if (!file.Load(strFolder + L"SkinInfo.ini") || !CheckAddonHeader(file, kMinResourceBuild, pName))
    {
        return false;
    }
    CString strValue;
    // Numbers start at 1 and the first gap ends the loop: with 1, 2 and 4 present, 4 is never
    // read. A value without quotes is skipped but does not stop the count.
    for (int n = 1; ReadVariant(file, n, strValue); ++n)
    {
        CString strTheme;
        if (pThemes != nullptr && ExtractQuoted(strValue, strTheme))
        {
            pThemes->Add(strTheme);
        }
    }
    return true;
}

bool CheckAddonHeader(const CConfigFile& file, int nMinBuild, CString* pName)
{
    CAppConnector* pConnector = GetAppConnector();
    CString strSignature;
    if (pConnector == nullptr || !file.GetString(L"ProjectSignature", strSignature) ||
        strSignature != pConnector->GetProjectSignature())
    {
        return false;
    }
    int nBuild = 0;
    if (!file.GetInt(L"RequiredAppBuildNumber", nBuild))
    {
        return false;
    }
    // Both ends are allowed: with a minimum of 110 and a program build of 150, 110 and 150 pass
    // while 109 and 151 are refused.
    if (nBuild < nMinBuild || nBuild > static_cast<int>(pConnector->GetBuildNumber()))
    {
        LogPrintf(L"Skipped %s file processing as it contains incompatible build numer %d.",
                  file.GetFileName().GetString(), nBuild);
        return false;
    }
    CString strName;
    if (!file.GetString(L"FileDescription", strName))
    {
        LogPrintf(L"Skipped %s file processing as it has no desctin.", file.GetFileName().GetString());
        return false;
    }
    if (pName != nullptr)
    {
        *pName = strName;
    }
    return true;
}
