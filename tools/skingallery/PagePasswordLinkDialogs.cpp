// Gallery pages of the password and internal-link dialogs: "password" (a
// protected file's password asked at opening, with its hint and the
// open-other and create-new buttons), "passwordchange" (a folder's password
// changed, all four rows) and "internallink" (the link dialog over a sample
// tree, a note chosen).
#include "app/dialogs/InsertInternalLinkDlg.h"
#include "app/dialogs/PasswordDlg.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/Skin.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/GalleryPlacement.h"
#include "tools/skingallery/GallerySampleFile.h"

#include <memory>

namespace
{
// A data file in the temp folder: root {Home {Projects {Plan, Garden
// {Seeds}}, Recipes, Meeting notes}, Private (protected) {Secret}, Diary};
// the file has a password with a hint, Private one too.
class CDialogSample
{
public:
    // Builds the tree from the root down, then sets the file's password as the last step. It
    // returns false when the sample file cannot be created or when that password is not set, and
    // both pages using it then give up before they make a dialog.
    bool Build(LPCWSTR pszName)
    {
        if (!m_sample.Create(pszName, GetLanguage(), true))
        {
            return false;
        }
        CFolderItem* pRoot = m_sample.GetRoot();
        pRoot->SetTitle(L"My Notes", false);
        CFolderItem* pHome = AddSampleFolder(pRoot, L"Home");
        CFolderItem* pProjects = AddSampleFolder(pHome, L"Projects");
        // Kept because the link dialog is opened with this note's id as its choice.
        m_pPlan = AddSampleNote(pProjects, L"Plan", L"");
        AddSampleNote(AddSampleFolder(pProjects, L"Garden"), L"Seeds", L"");
        AddSampleFolder(pHome, L"Recipes");
        AddSampleNote(pHome, L"Meeting notes", L"");
        m_pPrivate = AddSampleFolder(pRoot, L"Private");
        AddSampleNote(m_pPrivate, L"Secret", L"");
        AddSampleNote(pRoot, L"Diary", L"");
        // Plan lies two folders deep, so Home and Projects are both expanded to bring it into
        // view, while Private is left collapsed below and hides Secret.
        pHome->SetExpandedFlag(0, true);
        pProjects->SetExpandedFlag(0, true);
        // The folder and the file share one password, which is also the text the password page
        // types into the old-password field. Change them together, or the field no longer holds
        // the right password.
        m_pPrivate->SetPassword(L"gallery", L"the name of the first cat");
        m_pPrivate->SetExpandedFlag(0, false);
        return m_sample.GetDataCenter()->SetPassword(CString(), L"gallery", L"the usual one");
    }

    CDataCenter* DataCenter() const { return m_sample.GetDataCenter(); }
    CFolderItem* Private() const { return m_pPrivate; }
    CNoteItem* Plan() const { return m_pPlan; }

private:
    // Owns the tree. The two pointers below are borrowed from it and stay null until Build has
    // reached the items.
    CGallerySampleFile m_sample;
    CFolderItem* m_pPrivate = nullptr;
    CNoteItem* m_pPlan = nullptr;
};

// One page class serves both password dialogs. The mode given to the constructor decides whether
// the dialog works on the whole file or on the Private folder.
class CPasswordPage : public CGalleryPage
{
public:
    CPasswordPage(LPCWSTR pszName, int nMode) : m_pszName(pszName), m_nMode(nMode) {}

    LPCWSTR GetName() const override { return m_pszName; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        if (!m_sample.Build(m_pszName))
        {
            // A page that fails still has to return a size, so each failure in these pages gives a
            // fixed 100 by 100.
            return SIZE{100, 100};
        }
        // This relies on the order of the mode values: a mode below kEnterFolderPassword gets the
        // data center and no folder, and any other gets the Private folder and no data center. A
        // mode added to CPasswordDlg must fall on the right side of that value.
        const bool bFile = m_nMode < CPasswordDlg::kEnterFolderPassword;
        m_pDialog = std::make_unique<CPasswordDlg>(m_nMode, bFile ? m_sample.DataCenter() : nullptr,
                                                   bFile ? nullptr : m_sample.Private(), nullptr);
        if (!m_pDialog->Build(pHost))
        {
            return SIZE{100, 100};
        }
        // Typed so far: masked characters.
        if (CFxEdit* pOld = m_pDialog->GetOldPasswordField())
        {
            pOld->SetText(L"gallery", true);
        }
        m_pDialog->GetPasswordField()->SetText(L"secret", true);
        return PlaceOverHost(m_pDialog.get(), pHost);
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    LPCWSTR m_pszName;
    int m_nMode;
    // Declared before the dialog, so it is destroyed after it; the dialog holds pointers into this
    // sample.
    CDialogSample m_sample;
    std::unique_ptr<CPasswordDlg> m_pDialog;
};

// Fixes the name and mode in a constructor without arguments, so that the page can be registered
// by its class alone.
class CPasswordEnterPage : public CPasswordPage
{
public:
    CPasswordEnterPage() : CPasswordPage(L"password", CPasswordDlg::kEnterFilePassword) {}
};

class CPasswordChangePage : public CPasswordPage
{
public:
    CPasswordChangePage() : CPasswordPage(L"passwordchange", CPasswordDlg::kChangeFolderPassword) {}
};

class CInternalLinkPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"internallink"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        if (!m_sample.Build(L"internallink"))
        {
            return SIZE{100, 100};
        }
        m_pDialog = std::make_unique<CInsertInternalLinkDlg>(pHost, CInsertInternalLinkDlg::kModeInsertLink, nullptr,
                                                             m_sample.Plan()->GetId(),
                                                             m_sample.DataCenter()->GetRootFolder());
        // There is no separate Build call as in the password dialog: the window is expected to
        // exist once the constructor returns, so a null handle is the only sign of failure.
        if (m_pDialog->GetSafeHwnd() == nullptr)
        {
            return SIZE{100, 100};
        }
        return PlaceOverHost(m_pDialog.get(), pHost);
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    CDialogSample m_sample;
    std::unique_ptr<CInsertInternalLinkDlg> m_pDialog;
};
} // namespace

QM_GALLERY_PAGE(CPasswordEnterPage);
QM_GALLERY_PAGE(CPasswordChangePage);
QM_GALLERY_PAGE(CInternalLinkPage);
