// Gallery pages of the tools' dialogs: "pwdgen" (the password generator with
// all four classes, three passwords of 14 characters), "wizard" (the
// first-launch wizard's welcome page), "wizarduses" (its page of uses, two
// ticked) and "langeditor" (the empty language editor).
#include "app/dialogs/FirstLaunchWizardDlg.h"
#include "app/dialogs/LanguageEditorDlg.h"
#include "app/dialogs/PasswordGeneratorDlg.h"

#include "Shared/controls/CheckBox.h"
#include "Shared/core/Language.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/Skin.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/GalleryPlacement.h"

#include <algorithm>
#include <memory>

namespace
{
// Fills in the generator's fields as a user would and then runs it, so the page shows finished
// passwords. These differ from run to run if the generator is random, unlike the settings around
// them.
class CPasswordGeneratorPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"pwdgen"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        m_pDialog = std::make_unique<CPasswordGeneratorDlg>(nullptr, nullptr);
        if (!m_pDialog->Build(pHost))
        {
            return SIZE{100, 100};
        }
        // Relies on the check box ids being consecutive from kLowerCaseId to kSymbolsId; an id put
        // between them that isn't a class check box would break the loop.
        for (int nId = CPasswordGeneratorDlg::kLowerCaseId; nId <= CPasswordGeneratorDlg::kSymbolsId; ++nId)
        {
            m_pDialog->GetClassCheck(nId)->SetCheck(true);
        }
        m_pDialog->GetLengthField()->SetText(L"14", false);
        m_pDialog->GetCountField()->SetText(L"3", false);
        // Comes last, once the classes, the length and the count are in their fields, so that the
        // result follows these settings.
        m_pDialog->Generate();
        return PlaceOverHost(m_pDialog.get(), pHost);
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    std::unique_ptr<CPasswordGeneratorDlg> m_pDialog;
};

// Serves two gallery pages: with page 0 the wizard stays as Build leaves it, and a higher number
// turns to that page and ticks two boxes. Only the name and the number differ between the two.
class CWizardPage : public CGalleryPage
{
public:
    explicit CWizardPage(int nPage = 0) : m_nPage(nPage) {}

    LPCWSTR GetName() const override { return L"wizard"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        m_pDialog = std::make_unique<CFirstLaunchWizardDlg>(nullptr);
        if (!m_pDialog->Build(pHost))
        {
            return SIZE{100, 100};
        }
        // The boxes are ticked only after ShowPage, and only when a later page was asked for, so
        // the welcome page is left alone.
        if (m_nPage > 0)
        {
            m_pDialog->ShowPage(m_nPage);
            m_pDialog->GetCheck(CFirstLaunchWizardDlg::kPersonalId)->SetCheck(true);
            // The box three ids after kPersonalId, which depends on the order of the ids in the
            // wizard.
            m_pDialog->GetCheck(CFirstLaunchWizardDlg::kPersonalId + 3)->SetCheck(true);
        }
        return PlaceOverHost(m_pDialog.get(), pHost);
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    int m_nPage;
    std::unique_ptr<CFirstLaunchWizardDlg> m_pDialog;
};

// Inherits Create and Destroy and passes page 1, the page of uses, to the base.
class CWizardUsesPage : public CWizardPage
{
public:
    CWizardUsesPage() : CWizardPage(1) {}

    LPCWSTR GetName() const override { return L"wizarduses"; }
};

class CLanguageEditorPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"langeditor"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        // The window is expected as soon as the constructor returns, so the handle is tested next
        // rather than the result of a Build call.
        m_pDialog = std::make_unique<CLanguageEditorDlg>(pHost, nullptr);
        if (m_pDialog->GetSafeHwnd() == nullptr)
        {
            return SIZE{100, 100};
        }
        return PlaceOverHost(m_pDialog.get(), pHost);
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    std::unique_ptr<CLanguageEditorDlg> m_pDialog;
};
} // namespace

QM_GALLERY_PAGE(CPasswordGeneratorPage);
QM_GALLERY_PAGE(CWizardPage);
QM_GALLERY_PAGE(CWizardUsesPage);
QM_GALLERY_PAGE(CLanguageEditorPage);
