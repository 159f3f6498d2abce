#include "Skin.h"

#include "Shared/core/FileUtils.h"
#include "Shared/core/Logger.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/SkinList.h"

namespace
{
CSkin* g_pSkin = nullptr;
const wchar_t kSkinInfoName[] = L"SkinInfo.ini";
} // namespace

CSkin::CSkin()
{
    g_pSkin = this;
}

CSkin::~CSkin()
{
    if (g_pSkin == this)
    {
        g_pSkin = nullptr;
    }
}

CSkin* CSkin::GetSkin()
{
    return g_pSkin;
}

bool CSkin::Load(const CString& strName, bool, bool, CSkinList* pList, int)
{
    CSkinList ownList;
    CSkinList& skins = pList != nullptr ? *pList : ownList;
    CString path = GetResourceFolder(ResourceFolderSkins) + strName + L"\\" + kSkinInfoName;
    for (int i = 0; i < skins.GetCount(); ++i)
    {
        if (skins.GetThemeName(i) == strName)
        {
            path = skins.GetFolderPath(i) + kSkinInfoName;
            break;
        }
    }
    if (!strName.IsEmpty() && LoadFrom(path))
    {
        return true;
    }
    LogPrintf(L"Error: Unable to load skin file %s - it is corrupted or does not exists. Reverting to default skin.",
              path.GetString());
    return LoadFrom(GetDefaultResourceFolder(ResourceFolderSkins) + kSkinInfoName);
}

bool CSkin::LoadFrom(const CString& strSkinInfoPath)
{
    if (!FileExists(strSkinInfoPath))
    {
        return false;
    }
    m_strLoadedPath = strSkinInfoPath;
    return true;
}

bool CSkin::UpdateScale()
{
    return false;
}

void CSkin::CreateFonts()
{
}
