/*
 * Keeps one list of page factories and makes gallery pages from it by index or by name.
 * Registration objects append to the list as they are constructed, so an index is a place in
 * registration order. The search by name goes through the search by index and has to build pages
 * to learn their names.
 */
#include "tools/skingallery/GalleryPageList.h"

#include "tools/skingallery/GalleryPage.h"

#include "Shared/themes/ResourceFolders.h"

#include <memory>
#include <vector>

namespace
{
std::vector<GalleryPageFactory>& Factories()
{
    // Constructed on the first call, so a registration that runs during static initialization
    // still finds a usable vector.
    static std::vector<GalleryPageFactory> factories;
    return factories;
}
} // namespace

GalleryPageRegistration::GalleryPageRegistration(GalleryPageFactory pfnCreate)
{
    Factories().push_back(pfnCreate);
}

int GetGalleryPageCount()
{
    return static_cast<int>(Factories().size());
}

CGalleryPage* CreateGalleryPage(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetGalleryPageCount())
    {
        return nullptr;
    }
    return Factories()[static_cast<size_t>(nIndex)]();
}

CGalleryPage* CreateGalleryPage(LPCWSTR pszName)
{
    for (int i = 0; i < GetGalleryPageCount(); ++i)
    {
        // A page that doesn't match is deleted at the end of its turn; case is ignored, so
        // "EDITOR" finds "editor".
        std::unique_ptr<CGalleryPage> pPage(CreateGalleryPage(i));
        if (pPage && ::lstrcmpiW(pPage->GetName(), pszName) == 0)
        {
            return pPage.release();
        }
    }
    return nullptr;
}

void CGalleryPage::LoadLanguage()
{
    if (GetLanguage() == nullptr)
    {
        m_pDefaultLanguage = std::make_unique<CLanguage>(GetResourceFolder(ResourceFolderLanguages));
        m_pDefaultLanguage->Load(CLanguage::kDefaultDescription);
    }
}
