// Gallery pages "updatecheck" and "updateavailable": the manual update check
// and the dialog of a found update (an ignored earlier version ticks its box).
#include "app/dialogs/CheckForUpdatesDlg.h"
#include "app/dialogs/UpdateAvailableDlg.h"

#include "Shared/controls/BaseWnd.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryPage.h"

#include <memory>

namespace
{
int SkinScale()
{
    CSkin* pSkin = CSkin::GetSkin();
    return pSkin != nullptr ? pSkin->GetScale() : 1;
}

// Owns the dialog by the host (an unowned window is not captured without a
// window manager), puts it at the host's origin and answers the size.
SIZE PlaceOverHost(CWnd* pDialog, CWnd* pHost)
{
    ::SetWindowLongPtrW(pDialog->GetSafeHwnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(pHost->GetSafeHwnd()));
    const int nGap = 10 * SkinScale();
    POINT origin = {nGap, nGap};
    ::ClientToScreen(pHost->GetSafeHwnd(), &origin);
    RECT rect;
    pDialog->GetWindowRect(&rect);
    pDialog->SetWindowPos(nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return SIZE{rect.right - rect.left + 2 * nGap, rect.bottom - rect.top + 2 * nGap};
}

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
        return pWnd != nullptr ? PlaceOverHost(pWnd, pHost) : SIZE{100, 100};
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    std::unique_ptr<CCheckForUpdatesDlg> m_pDialog;
};

class CUpdateAvailablePage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"updateavailable"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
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
        CWnd* pWnd = m_pDialog->Create(handOver);
        return pWnd != nullptr ? PlaceOverHost(pWnd, pHost) : SIZE{100, 100};
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    std::unique_ptr<CUpdateAvailableDlg> m_pDialog;
};
} // namespace

QM_GALLERY_PAGE(CUpdateCheckPage);
QM_GALLERY_PAGE(CUpdateAvailablePage);
