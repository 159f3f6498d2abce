// Gallery pages "options...": the options dialog on each of its ten pages,
// built from default preferences.
#include "app/core/MainAppConnector.h"
#include "app/core/Prefs.h"
#include "app/dialogs/OptionsDlg.h"
#include "app/dialogs/SearchProviders.h"

#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/GalleryPlacement.h"

#include <algorithm>
#include <memory>

namespace
{
template <int nPage>
class COptionsPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override
    {
        static const LPCWSTR kNames[COptionsDlg::kPageCount] = {
            L"optionseditor", L"optionsmisc",     L"optionstoolbar", L"optionseditortoolbar", L"optionsskins",
            L"optionssounds", L"optionslanguage", L"optionsstartup", L"optionsinternet",      L"optionsbackup"};
        return kNames[nPage - 1];
    }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        // The program's connector gives the toolbars their buttons; it stays
        // the process's (one page a process).
        static CMainAppConnector s_connector;
        CProductPrefsParts parts;
        parts.m_strSearchProviderName = GetSearchProvider(0).m_pszName;
        parts.m_strSearchProviderPattern = GetSearchProvider(0).m_pszQueryPattern;
        m_pPrefs = std::make_unique<CPrefs>(std::move(parts));
        m_pPrefs->ResetToDefaults();
        m_pPrefs->m_mainToolbarPrefs.ResetToDefaults();
        m_pDialog = std::make_unique<COptionsDlg>(nullptr);
        if (!m_pDialog->Build(pHost, nPage))
        {
            return SIZE{100, 100};
        }
        // At 200 % the dialog (its page list is 600 pixels high at least) is
        // taller than a gallery page may be: its lower edge is cut off.
        return PlaceOverHost(m_pDialog.get(), pHost, 790);
    }

    void Destroy() override
    {
        m_pDialog.reset();
        m_pPrefs.reset();
    }

private:
    std::unique_ptr<CPrefs> m_pPrefs;
    std::unique_ptr<COptionsDlg> m_pDialog;
};

using COptionsPage1 = COptionsPage<1>;
using COptionsPage2 = COptionsPage<2>;
using COptionsPage3 = COptionsPage<3>;
using COptionsPage4 = COptionsPage<4>;
using COptionsPage5 = COptionsPage<5>;
using COptionsPage6 = COptionsPage<6>;
using COptionsPage7 = COptionsPage<7>;
using COptionsPage8 = COptionsPage<8>;
using COptionsPage9 = COptionsPage<9>;
using COptionsPage10 = COptionsPage<10>;
} // namespace

QM_GALLERY_PAGE(COptionsPage1);
QM_GALLERY_PAGE(COptionsPage2);
QM_GALLERY_PAGE(COptionsPage3);
QM_GALLERY_PAGE(COptionsPage4);
QM_GALLERY_PAGE(COptionsPage5);
QM_GALLERY_PAGE(COptionsPage6);
QM_GALLERY_PAGE(COptionsPage7);
QM_GALLERY_PAGE(COptionsPage8);
QM_GALLERY_PAGE(COptionsPage9);
QM_GALLERY_PAGE(COptionsPage10);
