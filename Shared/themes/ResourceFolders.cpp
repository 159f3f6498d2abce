#include "ResourceFolders.h"

#include "Shared/core/FileUtils.h"

namespace
{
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

// "C:\a\b\" gives "C:\a\"; empty when there is no level above (a root).
CString ParentFolder(const CString& strFolder)
{
    int nSlash = strFolder.ReverseFind(L'\\');
    if (nSlash < 0)
    {
        return CString();
    }
    CString folder = strFolder.Left(nSlash);
    nSlash = folder.ReverseFind(L'\\');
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
    const CString base = strBaseFolder.IsEmpty() ? CString(L"\\") : strBaseFolder;
    if (FolderExists(base + pszSub))
    {
        return base + pszSub;
    }
    // The parent's sub-folder is named without testing it; a root has no
    // parent and keeps its own.
    const CString parent = ParentFolder(base);
    return parent.IsEmpty() ? base + pszSub : parent + pszSub;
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
