#include "ResourceFolders.h"

#include "Shared/core/FileUtils.h"

#include <algorithm>

namespace
{
const int kLevelsAbove = 2;

LPCWSTR SubFolderOf(int nKind)
{
    switch (nKind)
    {
    case ResourceFolderSkins:
        return L"Skins\\";
    case ResourceFolderSounds:
        return L"Sounds\\";
    case ResourceFolderLanguages:
        return L"Languages\\";
    case ResourceFolderDictionaries:
        return L"Dictionaries\\";
    default:
        return nullptr;
    }
}

// "C:\a\b\" gives "C:\a\"; empty when there is no level above.
CString ParentFolder(const CString& strFolder)
{
    CString folder(strFolder);
    folder.TrimRight(L"\\/");
    int nSlash = (std::max)(folder.ReverseFind(L'\\'), folder.ReverseFind(L'/'));
    return nSlash < 0 ? CString() : folder.Left(nSlash + 1);
}
} // namespace

CString FindResourceFolder(const CString& strBaseFolder, int nKind)
{
    LPCWSTR pszSub = SubFolderOf(nKind);
    if (pszSub == nullptr)
    {
        return CString();
    }
    CString folder(strBaseFolder);
    for (int nLevel = 0; nLevel <= kLevelsAbove && !folder.IsEmpty(); ++nLevel)
    {
        if (FolderExists(folder + pszSub))
        {
            return folder + pszSub;
        }
        folder = ParentFolder(folder);
    }
    return strBaseFolder + pszSub;
}

CString GetResourceFolder(int nKind)
{
    return FindResourceFolder(GetAppFolder(), nKind);
}

CString GetDefaultResourceFolder(int nKind)
{
    CString folder = GetResourceFolder(nKind);
    if (nKind == ResourceFolderSkins)
    {
        folder += L"Vevo Rovar\\";
    }
    return folder;
}
