// Gallery pages "updatecheck" and "updateavailable": the manual update check
// and the dialog of a found update (an ignored earlier version ticks its box).
#include "app/dialogs/CheckForUpdatesDlg.h"
#include "app/dialogs/UpdateAvailableDlg.h"

#include "Shared/controls/BaseWnd.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/GalleryPlacement.h"

#include <memory>

namespace
{
// Shows the check dialog with a fixed program name, version and address. Create returns the
// dialog's window, or null on failure, which gives the 100 x 100 fallback size.
class CUpdateCheckPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"updatecheck"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        m_pDialog = std::make_unique<CCheckForUpdatesDlg>(L"https://update.example/update/check", L"Quillmarsh",
                                                          L"2.17 build 1410", nullptr);
        CWnd* pWnd = m_pDialog->Create(pHost);
        return pWnd != nullptr ? PlaceOwnedOverHost(pWnd, pHost) : SIZE{100, 100};
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    std::unique_ptr<CCheckForUpdatesDlg> m_pDialog;
};

// Shows a found update from invented data, so no check has to run first.
class CUpdateAvailablePage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"updateavailable"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        // Set before the dialog is created, so that it is there when the box gets its state. The
        // ignored build 1480 is older than the offered 1500, which is the case this page is to
        // show. Without preferences this step is skipped and the dialog is still made. Destroy
        // doesn't put the old value back, so the setting lasts beyond the page.
        if (CPrefsBase* pPrefs = GetPrefs())
        {
            pPrefs->m_strAppVerToIgnoreOnCheckingUpdates = L"2.18 build 1480";
        }
        CUpdateHandOver handOver;
        handOver.m_strAvailable = L"2.18 build 1500";
        handOver.m_strRunning = L"2.17 build 1410";
        handOver.m_strUpdateType = L"Major update";
        handOver.m_strDownloadUrl = L"https://www.example.com/download";
        handOver.m_strWhatsNewUrl = L"https://www.example.com/whats-new";
        m_pDialog = std::make_unique<CUpdateAvailableDlg>(nullptr);
        // The host isn't passed here, unlike in CUpdateCheckPage; it serves only to place the
        // finished window.
        CWnd* pWnd = m_pDialog->Create(handOver);
        return pWnd != nullptr ? PlaceOwnedOverHost(pWnd, pHost) : SIZE{100, 100};
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    std::unique_ptr<CUpdateAvailableDlg> m_pDialog;
};
} // namespace

QM_GALLERY_PAGE(CUpdateCheckPage);
QM_GALLERY_PAGE(CUpdateAvailablePage);
