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
#include "tools/skingallery/GalleryPlacement.h"
#include "tools/skingallery/GallerySampleFile.h"

#include <memory>

namespace
{
// Three gallery pages that each put one dialog over the host window. In each, Create loads the
// language, builds the dialog and its window, lays it out with RecalcLayout(true) and lets
// PlaceOwnedOverHost set it in place; the size that call gives back becomes the page's size. If a
// window can't be made, Create returns 100 by 100 and leaves the dialog object for Destroy to
// release. The file properties page has one step more: its dialog reads from a sample file, which
// must be open and filled before the dialog is built and closed only after the dialog is gone.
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
        m_pDialog->RecalcLayout(true);
        return PlaceOwnedOverHost(m_pDialog.get(), pHost);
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
        m_pDialog->RecalcLayout(true);
        return PlaceOwnedOverHost(m_pDialog.get(), pHost);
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
        if (!m_sample.Create(L"fileprops", GetLanguage(), false))
        {
            return SIZE{100, 100};
        }
        CFolderItem* pRoot = m_sample.GetRoot();
        // static_cast checks nothing at run time, so this holds only while the node made under the
        // root really is a CFolderItem.
        auto* pFolder = static_cast<CFolderItem*>(pRoot->AddChildFolder(false, CRecordId(), -1, 0, true));
        pFolder->SetTitle(L"Garden", true);
        pFolder->AddChildNote(false, CRecordId(), -1, 0, true)->SetTitle(L"Seeds", true);
        pRoot->AddChildNote(false, CRecordId(), -1, 0, true)->SetTitle(L"Dentist", true);
        // Built after the items are added, so the data centre it receives already holds one folder
        // and two notes.
        m_pDialog = std::make_unique<CFilePropsDlg>(m_sample.GetDataCenter());
        if (!m_pDialog->Create(pHost))
        {
            return SIZE{100, 100};
        }
        m_pDialog->RecalcLayout(true);
        return PlaceOwnedOverHost(m_pDialog.get(), pHost);
    }

    void Destroy() override
    {
        // The dialog was given the sample's data centre, so it has to go before the file is
        // closed.
        m_pDialog.reset();
        m_sample.Close();
    }

private:
    CGallerySampleFile m_sample;
    // Declared after m_sample: members are destroyed in reverse order, so the dialog still goes
    // first when the page dies without Destroy.
    std::unique_ptr<CFilePropsDlg> m_pDialog;
};
} // namespace

QM_GALLERY_PAGE(CCantOpenFilePage);
QM_GALLERY_PAGE(CAboutPage);
QM_GALLERY_PAGE(CFilePropsPage);
