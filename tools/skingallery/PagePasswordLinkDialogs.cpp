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

#include <memory>

namespace
{
int SkinScale()
{
    CSkin* pSkin = CSkin::GetSkin();
    return pSkin != nullptr ? pSkin->GetScale() : 1;
}

// Puts a built dialog at the host's client origin (plus a small gap) and
// answers the size to capture.
SIZE PlaceOverHost(CWnd* pDialog, CWnd* pHost)
{
    const int nGap = 10 * SkinScale();
    POINT origin = {nGap, nGap};
    ::ClientToScreen(pHost->GetSafeHwnd(), &origin);
    RECT rect;
    pDialog->GetWindowRect(&rect);
    pDialog->SetWindowPos(nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return SIZE{rect.right - rect.left + 2 * nGap, rect.bottom - rect.top + 2 * nGap};
}

// A data file in the temp folder: root {Home {Projects {Plan, Garden
// {Seeds}}, Recipes, Meeting notes}, Private (protected) {Secret}, Diary};
// the file has a password with a hint, Private one too.
class CDialogSample
{
public:
    bool Build(LPCWSTR pszName)
    {
        wchar_t szTemp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, szTemp);
        m_strPath.Format(L"%sqm_gallery_%s_%lu.ddb", szTemp, pszName, ::GetCurrentProcessId());
        ::DeleteFileW(m_strPath);
        m_pDataCenter = std::make_unique<CDataCenter>(GetLanguage(), true);
        if (!m_pDataCenter->CreateFile(m_strPath, nullptr))
        {
            return false;
        }
        CFolderItem* pRoot = m_pDataCenter->GetRootFolder();
        pRoot->SetTitle(L"My Notes", false);
        CFolderItem* pHome = AddFolder(pRoot, L"Home");
        CFolderItem* pProjects = AddFolder(pHome, L"Projects");
        m_pPlan = AddNote(pProjects, L"Plan");
        AddNote(AddFolder(pProjects, L"Garden"), L"Seeds");
        AddFolder(pHome, L"Recipes");
        AddNote(pHome, L"Meeting notes");
        m_pPrivate = AddFolder(pRoot, L"Private");
        AddNote(m_pPrivate, L"Secret");
        AddNote(pRoot, L"Diary");
        pHome->SetExpandedFlag(0, true);
        pProjects->SetExpandedFlag(0, true);
        m_pPrivate->SetPassword(L"gallery", L"the name of the first cat");
        m_pPrivate->SetExpandedFlag(0, false);
        return m_pDataCenter->SetPassword(CString(), L"gallery", L"the usual one");
    }

    ~CDialogSample()
    {
        if (m_pDataCenter)
        {
            m_pDataCenter->CloseFile();
        }
        m_pDataCenter.reset();
        if (!m_strPath.IsEmpty())
        {
            ::DeleteFileW(m_strPath);
        }
    }

    CDataCenter* DataCenter() const { return m_pDataCenter.get(); }
    CFolderItem* Private() const { return m_pPrivate; }
    CNoteItem* Plan() const { return m_pPlan; }

private:
    static CFolderItem* AddFolder(CFolderItem* pParent, LPCWSTR pszTitle)
    {
        auto* pFolder = static_cast<CFolderItem*>(pParent->AddChildFolder(false, CRecordId(), -1, 0, false));
        pFolder->SetTitle(pszTitle, false);
        return pFolder;
    }

    static CNoteItem* AddNote(CFolderItem* pParent, LPCWSTR pszTitle)
    {
        auto* pNote = static_cast<CNoteItem*>(pParent->AddChildNote(false, CRecordId(), -1, 0, false));
        pNote->SetTitle(pszTitle, false);
        return pNote;
    }

    CString m_strPath;
    std::unique_ptr<CDataCenter> m_pDataCenter;
    CFolderItem* m_pPrivate = nullptr;
    CNoteItem* m_pPlan = nullptr;
};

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
            return SIZE{100, 100};
        }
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
    CDialogSample m_sample;
    std::unique_ptr<CPasswordDlg> m_pDialog;
};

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
