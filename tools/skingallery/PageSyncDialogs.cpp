// Gallery pages of the synchronisation dialogs over a sample file with three
// relationships: "syncconfig" (the relationship list), "syncfolder" (one
// relationship edited: folder, type, shared file, masked password) and
// "syncprogress" (after a run: one row done, one skipped, one failed).
#include "app/dialogs/SyncConfigureDlg.h"
#include "app/dialogs/SyncFolderConfigurationDlg.h"
#include "app/dialogs/SyncProgressDlg.h"

#include "Shared/themes/Skin.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"
#include "app/model/SyncManagers.h"
#include "app/sync/SyncRelationshipRun.h"
#include "tools/skingallery/GalleryPage.h"

#include <memory>

namespace
{
// Moves the dialog a gap of 10 scaled units in from the top left of the host's client area, shows
// it, and returns its size plus that gap on both sides. With scale 2 and a 300 x 200 dialog the
// gap is 20 and the result is 340 x 240. The dialog's window must exist before the call.
SIZE PlaceOverHost(CWnd* pDialog, CWnd* pHost)
{
    CSkin* pSkin = CSkin::GetSkin();
    // With no skin loaded the scale falls back to 1 and the gap to 10 pixels.
    const int nGap = 10 * (pSkin != nullptr ? pSkin->GetScale() : 1);
    POINT origin = {nGap, nGap};
    ::ClientToScreen(pHost->GetSafeHwnd(), &origin);
    // Read before the move, but only its width and height are used, so the old position doesn't
    // matter.
    RECT rect;
    pDialog->GetWindowRect(&rect);
    // SWP_NOSIZE makes the two zeros be ignored, and SWP_NOACTIVATE shows the dialog without
    // taking the activation from another window.
    pDialog->SetWindowPos(nullptr, origin.x, origin.y, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return SIZE{rect.right - rect.left + 2 * nGap, rect.bottom - rect.top + 2 * nGap};
}

// root {Team {Plans, Minutes} (two relationships: a shared file on the
// network and a server), Family {Recipes} (a partner relationship made by a
// run on the laptop)}.
class CSyncSample
{
public:
    // Creates the file, then the folders, then the relationships, since each step needs the
    // pointers of the one before. Returns false only when the file can't be created; Team() is
    // then still null, so callers must test the result before they use the sample.
    bool Build(LPCWSTR pszName)
    {
        wchar_t szTemp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, szTemp);
        // The page name keeps the pages of one process apart, and the process id keeps two running
        // galleries apart. A file left under the same name is deleted first, so the build starts
        // from nothing. The path is stored before CreateFile, which lets the destructor remove the
        // file after a failed build too.
        m_strPath.Format(L"%sqm_gallery_%s_%lu.ddb", szTemp, pszName, ::GetCurrentProcessId());
        ::DeleteFileW(m_strPath);
        m_pDataCenter = std::make_unique<CDataCenter>(GetLanguage(), true);
        if (!m_pDataCenter->CreateFile(m_strPath, nullptr))
        {
            return false;
        }
        CFolderItem* pRoot = m_pDataCenter->GetRootFolder();
        m_pTeam = AddFolder(pRoot, L"Team");
        AddNote(m_pTeam, L"Plans");
        AddNote(m_pTeam, L"Minutes");
        m_pFamily = AddFolder(pRoot, L"Family");
        AddNote(m_pFamily, L"Recipes");
        // The network file is added to Team first and the server second. The three ids are kept
        // because SampleRun tells the rows apart by them.
        m_lanId = AddRelationship(m_pTeam, L"\\\\nas\\shared\\team.ddb", CFolderSyncInfo::kSyncTypeLan, L"", true,
                                  L"team-secret");
        m_httpId =
            AddRelationship(m_pTeam, L"https://sync.example.org/team", CFolderSyncInfo::kSyncTypeHttp, L"", true, L"");
        m_partnerId = AddRelationship(m_pFamily, L"C:\\Users\\Ann\\Documents\\notes.ddb", CFolderSyncInfo::kSyncTypeLan,
                                      L"Laptop", false, L"");
        return true;
    }

    // Closes the file and destroys the data centre before deleting the file, because Windows
    // normally refuses to delete one that is still open. If Build never ran, both the pointer and
    // the path are empty and nothing happens.
    ~CSyncSample()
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
    CFolderItem* Team() const { return m_pTeam; }
    // Returns a reference into the sample, so a caller that keeps its address must not outlive the
    // sample.
    const CRecordId& LanId() const { return m_lanId; }
    const CRecordId& HttpId() const { return m_httpId; }
    const CRecordId& PartnerId() const { return m_partnerId; }

private:
    // The downcast is unchecked: the parent has to create its child folders as CFolderItem. The
    // folder stays in the tree, and the caller only borrows the pointer.
    static CFolderItem* AddFolder(CFolderItem* pParent, LPCWSTR pszTitle)
    {
        auto* pFolder = static_cast<CFolderItem*>(pParent->AddChildFolder(false, CRecordId(), -1, 0, false));
        pFolder->SetTitle(pszTitle, false);
        return pFolder;
    }

    static void AddNote(CFolderItem* pParent, LPCWSTR pszTitle)
    {
        pParent->AddChildNote(false, CRecordId(), -1, 0, false)->SetTitle(pszTitle, false);
    }

    // Adds a relationship to the folder, fills it in and saves it. The id is returned by value, so
    // callers hold no pointer into the manager list.
    static CRecordId AddRelationship(CFolderItem* pFolder, LPCWSTR pszAddress, int nType, LPCWSTR pszName, bool bHere,
                                     LPCWSTR pszPassword)
    {
        CSyncManagers& managers = pFolder->GetSyncManagers();
        // The index is the current count, one past the last entry: 0 for the first relationship of
        // a folder, 1 for the second.
        CFolderSyncInfo* pInfo = managers.GetAt(managers.GetCount(), true);
        pInfo->SetAddress(pszAddress);
        pInfo->SetSyncType(nType);
        pInfo->SetName(pszName);
        pInfo->SetConfiguredHere(bHere);
        pInfo->SetPassword(pszPassword);
        // Saved only after all the fields are set, so that the stored relationship is complete.
        pFolder->SaveSyncInfo();
        return pInfo->GetOwnRelationshipId();
    }

    CString m_strPath;
    std::unique_ptr<CDataCenter> m_pDataCenter;
    // Both folders belong to the data centre's tree and are no longer valid once m_pDataCenter is
    // reset.
    CFolderItem* m_pTeam = nullptr;
    CFolderItem* m_pFamily = nullptr;
    CRecordId m_lanId;
    CRecordId m_httpId;
    CRecordId m_partnerId;
};

// Shows the relationship list of the Team folder, which has two entries. Create builds the sample
// first, because the dialog's constructor is given the folder id and the data centre.
class CSyncConfigPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"syncconfig"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        if (!m_sample.Build(L"syncconfig"))
        {
            return SIZE{100, 100};
        }
        m_pDialog =
            std::make_unique<CSyncConfigureDlg>(pHost, m_sample.Team()->GetId(), nullptr, m_sample.DataCenter());
        // This dialog has no separate build step here, so success is read from its window handle.
        // On failure a blank 100 x 100 area is reported instead.
        if (m_pDialog->GetSafeHwnd() == nullptr)
        {
            return SIZE{100, 100};
        }
        return PlaceOverHost(m_pDialog.get(), pHost);
    }

    // Drops only the dialog. The sample and its temporary file stay until the page itself is
    // destroyed.
    void Destroy() override { m_pDialog.reset(); }

private:
    CSyncSample m_sample;
    // Declared after m_sample, so it is destroyed before it: the dialog goes while the data centre
    // it was given still exists. Keep this order.
    std::unique_ptr<CSyncConfigureDlg> m_pDialog;
};

// Edits the network file relationship, the one in the sample that has a password to mask. The
// window is made by a separate Build call, whose result decides between the real size and the 100
// x 100 fallback.
class CSyncFolderPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"syncfolder"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        if (!m_sample.Build(L"syncfolder"))
        {
            return SIZE{100, 100};
        }
        // Passes the address of the id inside m_sample, which is declared first and so outlives
        // the dialog.
        m_pDialog = std::make_unique<CSyncFolderConfigurationDlg>(nullptr, &m_sample.LanId(), CRecordId(),
                                                                  m_sample.DataCenter());
        if (!m_pDialog->Build(pHost))
        {
            return SIZE{100, 100};
        }
        return PlaceOverHost(m_pDialog.get(), pHost);
    }

    void Destroy() override { m_pDialog.reset(); }

private:
    CSyncSample m_sample;
    std::unique_ptr<CSyncFolderConfigurationDlg> m_pDialog;
};

// The run's results by relationship: the sample's three rows.
const CSyncSample* g_pProgressSample = nullptr;

// Stands in for a real synchronisation and touches no file. It is handed over as a plain function,
// which can't carry the page along, so it finds the sample through g_pProgressSample. The network
// file gives "done" with 12 changes, the server "skipped", and any other id "failed"; with a null
// sample every id fails.
SyncRunResult SampleRun(CDataCenter&, const CRecordId& id, CWnd*)
{
    SyncRunResult result;
    if (g_pProgressSample != nullptr && id == g_pProgressSample->LanId())
    {
        result.m_nOutcome = SyncRunResult::kDone;
        result.m_nChanges = 12;
    }
    else if (g_pProgressSample != nullptr && id == g_pProgressSample->HttpId())
    {
        result.m_nOutcome = SyncRunResult::kSkipped;
        result.m_strReason = L"server addresses are not synchronised";
    }
    else
    {
        result.m_nOutcome = SyncRunResult::kFailed;
        result.m_strReason = L"the shared data file is held by another program";
    }
    return result;
}

// Runs the whole list while the page is being created, so that the dialog already shows its
// results when it is placed.
class CSyncProgressPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"syncprogress"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        if (!m_sample.Build(L"syncprogress"))
        {
            return SIZE{100, 100};
        }
        const CRecordId teamId = m_sample.Team()->GetId();
        m_pDialog = std::make_unique<CSyncProgressDlg>(nullptr, teamId, m_sample.DataCenter());
        if (!m_pDialog->Build(pHost, &teamId))
        {
            return SIZE{100, 100};
        }
        // The sample pointer and the run function are both set before the run starts; without the
        // pointer SampleRun would report each row as failed.
        g_pProgressSample = &m_sample;
        m_pDialog->SetRunFunction(&SampleRun);
        m_pDialog->RunSyncRelationships();
        return PlaceOverHost(m_pDialog.get(), pHost);
    }

    // The dialog goes first and the pointer is cleared after it, so SampleRun never looks at a
    // cleared sample while the dialog exists.
    void Destroy() override
    {
        m_pDialog.reset();
        g_pProgressSample = nullptr;
    }

private:
    CSyncSample m_sample;
    std::unique_ptr<CSyncProgressDlg> m_pDialog;
};
} // namespace

QM_GALLERY_PAGE(CSyncConfigPage);
QM_GALLERY_PAGE(CSyncFolderPage);
QM_GALLERY_PAGE(CSyncProgressPage);
