// Gallery page "mainwindow": the whole main window over a sample file: menu
// bar, main toolbar, the tree with a note selected, the splitter, the editor
// with its format bar and the status bar.
#include "Shared/themes/Skin.h"
#include "app/core/MainAppConnector.h"
#include "app/core/Prefs.h"
#include "app/mainwnd/MainFrame.h"
#include "app/mainwnd/NotesTreeCtl.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"
#include "Shared/document/RichTextDocument.h"
#include "tools/skingallery/GalleryPage.h"
#include "tools/skingallery/GallerySampleFile.h"

#include <memory>

namespace
{
// Runs the program's real main window on a sample file. Create sets up what the window relies on
// first: the connector, default preferences and the filled file; then it makes the frame and moves
// it over the host. Prepare selects the note, raises the window and paints it. Destroy goes the
// opposite way, so the frame never outlives the file or the preferences.
class CMainWindowPage : public CGalleryPage
{
public:
    LPCWSTR GetName() const override { return L"mainwindow"; }

    SIZE Create(CWnd* pHost) override
    {
        LoadLanguage();
        const CSkin* pSkin = CSkin::GetSkin();
        const int s = pSkin != nullptr ? pSkin->GetScale() : 1;
        // The program's own connector gives the toolbars their buttons and
        // the keys their actions; it stays the process's (one page a process).
        static CMainAppConnector s_connector;
        // The page passes this object to nobody, but it must exist before the file and the frame
        // are made and stay until both are gone.
        m_pPrefs = std::make_unique<CPrefs>(CProductPrefsParts());
        m_pPrefs->ResetToDefaults();
        m_pPrefs->m_mainToolbarPrefs.ResetToDefaults();
        if (!BuildSample())
        {
            // m_pFrame stays null on this path, which is what Prepare tests for.
            return {10 * s, 10 * s};
        }
        m_pFrame = std::make_unique<CMainFrame>(false, GetLanguage());
        // The main window is placed in screen coordinates, so the host's client corner is
        // converted first.
        POINT origin = {0, 0};
        ::ClientToScreen(pHost->GetSafeHwnd(), &origin);
        // Restoring first leaves any maximised or minimised state, so the size set next applies to
        // the normal window.
        m_pFrame->ShowWindow(SW_RESTORE);
        m_pFrame->SetWindowPos(nullptr, origin.x, origin.y, 580 * s, 390 * s, SWP_NOZORDER);
        return {580 * s, 390 * s};
    }

    void Prepare() override
    {
        if (!m_pFrame)
        {
            return;
        }
        m_pFrame->GetTree()->SelectNode(m_pSelected, true, true);
        ::SetWindowPos(m_pFrame->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // The tree, editor and bars are windows of their own, so RDW_ALLCHILDREN is needed to
        // paint them too; RDW_UPDATENOW does it before the call returns.
        m_pFrame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }

    void Destroy() override
    {
        // This order matters: the window uses the file's items, so it goes first, and the
        // preferences go last.
        m_pFrame.reset();
        m_sample.Close();
        m_pPrefs.reset();
    }

private:
    bool BuildSample()
    {
        if (!m_sample.Create(L"mainwindow", GetLanguage(), false))
        {
            return false;
        }
        CFolderItem* pRoot = m_sample.GetRoot();
        CFolderItem* pHome = AddSampleFolder(pRoot, L"Home");
        m_pSelected = AddSampleNote(pHome, L"Meeting notes",
                              L"Notes from Tuesday's meeting.\r\n\r\nThe plan for the garden: beans along the "
                              L"fence, tomatoes by the wall.\r\nCall the plumber before Friday.");
        AddSampleNote(pHome, L"Books", L"To read: three novels and a cookbook.");
        CFolderItem* pProjects = AddSampleFolder(pHome, L"Projects");
        AddSampleNote(pProjects, L"Plan", L"Steps of the plan");
        AddSampleNote(AddSampleFolder(pProjects, L"Garden"), L"Seeds", L"Tomatoes, beans");
        AddSampleFolder(pRoot, L"Recipes");
        AddSampleNote(pRoot, L"Ideas", L"A shelf for the hall; paint the fence.");
        // The selected note lies in Home, so Home has to be open for its row to show. Opening
        // Projects brings Plan and Garden into view.
        pHome->SetExpandedFlag(0, true);
        pProjects->SetExpandedFlag(0, true);
        return true;
    }

    // Declared first and so destroyed last, which repeats the order in Destroy if the page dies
    // without it.
    std::unique_ptr<CPrefs> m_pPrefs;
    CGallerySampleFile m_sample;
    std::unique_ptr<CMainFrame> m_pFrame;
    CNoteItem* m_pSelected = nullptr;
};
} // namespace

QM_GALLERY_PAGE(CMainWindowPage);
