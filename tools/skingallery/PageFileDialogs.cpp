// Gallery pages "cantopenfile", "fileprops" and "about": the three dialogs
// of the data file and the program, each over the host.
#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/CantOpenFileDlg.h"
#include "app/dialogs/FilePropsDlg.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"

#include "Shared/core/Language.h"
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

// The dialog at the host's client origin (plus a small gap), owned by the
// host so that it is in the capture; the size to capture.
SIZE PlaceOverHost(CWnd* pHost, CBaseWnd* pDialog)
{
    ::SetWindowLongPtrW(pDialog->GetSafeHwnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(pHost->GetSafeHwnd()));
    pDialog->RecalcLayout(true);
    const int nGap = 10 * SkinScale();
    POINT origin = {nGap, nGap};
    ::ClientToScreen(pHost->GetSafeHwnd(), &origin);
    RECT rect;
    pDialog->GetWindowRect(&rect);
    pDialog->SetWindowPos(nullptr, origin.x, origin.y, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return SIZE{rect.right - rect.left + 2 * nGap, rect.bottom - rect.top + 2 * nGap};
}

class CCantOpenFilePage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"cantopenfile"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        m_pDialog = std::make_unique<CCantOpenFileDlg>(nullptr, nullptr);
        if (!m_pDialog->Create(pHost))
        {
            return SIZE{100, 100};
        }
        return PlaceOverHost(pHost, m_pDialog.get());
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    std::unique_ptr<CCantOpenFileDlg> m_pDialog;
};

class CAboutPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"about"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        m_pDialog = std::make_unique<CAboutDlg>(nullptr);
        if (!m_pDialog->Create(pHost))
        {
            return SIZE{100, 100};
        }
        return PlaceOverHost(pHost, m_pDialog.get());
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    std::unique_ptr<CAboutDlg> m_pDialog;
};

// A small file with a few items and some free space (a deleted long note).
class CFilePropsPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"fileprops"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        wchar_t szFolder[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, szFolder);
        m_strPath.Format(L"%sqm_gallery_fileprops_%lu.ddb", szFolder, ::GetCurrentProcessId());
        ::DeleteFileW(m_strPath);
        m_pData = std::make_unique<CDataCenter>(GetLanguage(), false);
        if (!m_pData->CreateFile(m_strPath, nullptr))
        {
            return SIZE{100, 100};
        }
        CFolderItem* pRoot = m_pData->GetRootFolder();
        auto* pFolder = static_cast<CFolderItem*>(pRoot->AddChildFolder(false, CRecordId(), -1, 0, true));
        pFolder->SetTitle(L"Garden", true);
        pFolder->AddChildNote(false, CRecordId(), -1, 0, true)->SetTitle(L"Seeds", true);
        pRoot->AddChildNote(false, CRecordId(), -1, 0, true)->SetTitle(L"Dentist", true);
        m_pDialog = std::make_unique<CFilePropsDlg>(m_pData.get());
        if (!m_pDialog->Create(pHost))
        {
            return SIZE{100, 100};
        }
        return PlaceOverHost(pHost, m_pDialog.get());
    }

    void Destroy() override
    {
        m_pDialog.reset();
        m_pData.reset();
        ::DeleteFileW(m_strPath);
    }

private:
    CString m_strPath;
    std::unique_ptr<CDataCenter> m_pData;
    std::unique_ptr<CFilePropsDlg> m_pDialog;
};
} // namespace

QM_GALLERY_PAGE(CCantOpenFilePage);
QM_GALLERY_PAGE(CAboutPage);
QM_GALLERY_PAGE(CFilePropsPage);
