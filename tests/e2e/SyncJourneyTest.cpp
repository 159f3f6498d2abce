// Synchronisation in the running program: a folder is tied to a new shared
// data file through the relationship list and the folder dialog, run from
// the progress dialog, whose row tells the outcome; the shared file then
// holds the folder's content, and a second run changes nothing.
#include "DataFileBuilder.h"
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "app/model/FolderItem.h"

#include <gtest/gtest.h>

#include <string>

using namespace ProgramIds;

namespace
{
const UINT kSyncProgress = 2751;
const UINT kSyncConfigure = 2752;
const wchar_t kListDialogClass[] = L"SyncConfigureDlg";
const wchar_t kFolderDialogClass[] = L"SyncFolderConfigurationDlg";
const wchar_t kProgressClass[] = L"SyncProgressDlg";
const wchar_t kGridClass[] = L"QmGrid";
const int kAddButton = 20000;
// Control ids are looked up within one dialog, so 20000 can be Add in the list dialog and Start in
// the progress dialog.
const int kStartButton = 20000;
const int kNewFileButton = 40202;
const int kSaveButton = 40203;
const int kCloseButton = IDCANCEL;
const DWORD kDialogWaitMs = 15000;

class SyncJourney : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_driver.IsReady()); }

    // Returns null when the dialog does not come within 15 seconds, so callers check the handle
    // before they click in it.
    HWND WaitForDialog(LPCWSTR pszClass)
    {
        HWND hDialog = m_driver.WaitForTopLevel(pszClass, kDialogWaitMs);
        if (hDialog != nullptr)
        {
            m_driver.BringWindowToFront(hDialog);
        }
        return hDialog;
    }

    // The click goes through the real input queue, so the dialog is brought to the front first. A
    // missing button ends only this helper: the assertion fails the test, but the caller carries
    // on.
    void ClickButton(HWND hDialog, int nId)
    {
        HWND hButton = ::GetDlgItem(hDialog, nId);
        ASSERT_NE(nullptr, hButton) << nId;
        m_driver.BringWindowToFront(hDialog);
        m_driver.ClickCenter(hButton);
    }

    // Polls for up to about 10 seconds (200 times 50 ms). A hidden window counts as gone too,
    // whether or not its handle still exists.
    bool IsGone(HWND hWnd)
    {
        for (int i = 0; i < 200 && ::IsWindow(hWnd) && ::IsWindowVisible(hWnd); ++i)
        {
            Sleep(50);
        }
        return !::IsWindow(hWnd) || !::IsWindowVisible(hWnd);
    }

    // The relationship rows as the list answers WM_GETTEXT: cells by tabs,
    // rows by CRLF.
    static std::wstring Rows(HWND hDialog)
    {
        HWND hList = ::FindWindowExW(hDialog, nullptr, kGridClass, nullptr);
        wchar_t szText[4096] = {};
        DWORD_PTR nResult = 0;
        // The timeout keeps a hung program from blocking the test. "(no list)" sets a failed read
        // apart from an empty list, which answers "".
        if (hList == nullptr || ::SendMessageTimeoutW(hList, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(szText),
                                                      SMTO_ABORTIFHUNG, 5000, &nResult) == 0)
        {
            return L"(no list)";
        }
        return szText;
    }

    // Waits until the rows hold the text; the rows then.
    std::wstring WaitForRows(HWND hDialog, const std::wstring& text, DWORD nMilliseconds)
    {
        std::wstring rows = Rows(hDialog);
        // Only the sleeps count towards the limit, so slow answers from the list lengthen the
        // wait. On a timeout the last rows are returned and the caller's own check fails on them.
        for (DWORD nWaited = 0; rows.find(text) == std::wstring::npos && nWaited < nMilliseconds; nWaited += 100)
        {
            Sleep(100);
            rows = Rows(hDialog);
        }
        return rows;
    }

    // Start in the progress dialog; the row once its outcome is in.
    std::wstring RunFromProgressDialog()
    {
        // Posted rather than sent: a sent command returns only when a modal dialog closes or the
        // time runs out, and this dialog must be worked while it is open.
        m_driver.PostCommand(kSyncProgress);
        HWND hProgress = WaitForDialog(kProgressClass);
        EXPECT_NE(nullptr, hProgress);
        if (hProgress == nullptr)
        {
            return std::wstring();
        }
        ClickButton(hProgress, kStartButton);
        // "Done" begins both outcomes the test expects, so one wait serves the run with changes
        // and the run without.
        const std::wstring rows = WaitForRows(hProgress, L"Done", 30000);
        ClickButton(hProgress, kCloseButton);
        EXPECT_TRUE(IsGone(hProgress));
        return rows;
    }

    ProgramDriver m_driver;
};
} // namespace

TEST_F(SyncJourney, AFolderConfiguredToANewSharedFileRunsAndTheRowTellsTheOutcome)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pTeam = builder.AddFolder(builder.Root(), L"Team");
        builder.AddNote(pTeam, L"Plans", L"ship on friday");
        builder.AddNote(pTeam, L"Minutes", L"all agreed");
        CFolderItem* pArchive = builder.AddFolder(pTeam, L"Archive");
        builder.AddNote(pArchive, L"Old plans", L"ship last year");
        CFolderItem* pPrivate = builder.AddFolder(builder.Root(), L"Private");
        builder.AddNote(pPrivate, L"Diary", L"not shared");
    }
    const CString strShared = m_driver.File(L"shared.ddb");
    ASSERT_TRUE(m_driver.WritePrefs());
    // The single answer is for the file dialog that the New button opens later.
    ASSERT_TRUE(m_driver.ScriptFileDialogs({strShared}));
    if (!m_driver.StartWithTree())
    {
        // StartWithTree has already ended the program when it returns false, so no Kill is needed
        // before skipping.
        GTEST_SKIP() << "no note tree";
    }
    m_driver.FocusTree();
    m_driver.PressKey(VK_HOME);
    m_driver.PressKey(VK_DOWN); // Team, below the root
    m_driver.Settle();

    // The list starts empty; Add offers the selected folder.
    m_driver.PostCommand(kSyncConfigure);
    HWND hList = WaitForDialog(kListDialogClass);
    ASSERT_NE(nullptr, hList);
    EXPECT_EQ(L"", Rows(hList));
    ClickButton(hList, kAddButton);
    HWND hFolder = WaitForDialog(kFolderDialogClass);
    ASSERT_NE(nullptr, hFolder);
    ClickButton(hFolder, kNewFileButton);
    // The click only queues input, so the file appears some time later; wait up to 10 seconds for
    // it.
    for (int i = 0; i < 100 && ::GetFileAttributesW(strShared) == INVALID_FILE_ATTRIBUTES; ++i)
    {
        Sleep(100);
    }
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(strShared)) << "New made the shared file";
    m_driver.Settle();
    ClickButton(hFolder, kSaveButton);
    CString strAsked;
    EXPECT_EQ(1, m_driver.AnswerMessageBoxes(IDOK, 5000, &strAsked));
    EXPECT_NE(-1, strAsked.Find(L"already holds notes")) << "Team holds notes: " << CStringA(strAsked).GetString();
    EXPECT_TRUE(IsGone(hFolder));
    // Before any run the row has three cells: "-", the folder and the shared path.
    const std::wstring expectedRow = L"-\tTeam\t" + std::wstring(strShared.GetString()) + L"\r\n";
    EXPECT_EQ(expectedRow, WaitForRows(hList, L"Team", 5000));
    ClickButton(hList, kCloseButton);
    EXPECT_TRUE(IsGone(hList));

    // The first run copies the folder's four items into the shared root.
    std::wstring rows = RunFromProgressDialog();
    // The four are Plans, Minutes, Archive and Old plans; Team itself is not counted. The leading
    // tab ties the match to the start of a cell, so "14 changes" would not pass.
    EXPECT_NE(std::wstring::npos, rows.find(L"\tDone: 4 changes\r\n")) << CStringA(rows.c_str()).GetString();
    rows = RunFromProgressDialog();
    EXPECT_NE(std::wstring::npos, rows.find(L"\tDone: nothing to change\r\n")) << CStringA(rows.c_str()).GetString();
    ASSERT_EQ(0, m_driver.Close());

    // Read before SetDataFile, because the outline comes from whichever data file the driver
    // currently points to.
    const std::string local = m_driver.OutlineCaptions();
    m_driver.SetDataFile(strShared);
    const std::string shared = m_driver.OutlineCaptions();
    for (const char* pszCaption : {"\"Plans\"", "\"Minutes\"", "\"Archive\"", "\"Old plans\""})
    {
        EXPECT_NE(std::string::npos, shared.find(pszCaption)) << pszCaption << "\n" << shared;
        // Equal first and last positions mean the caption occurs no more than once. The quotes
        // make it match whole captions only.
        EXPECT_EQ(local.find(pszCaption), local.rfind(pszCaption)) << "no duplicate in the local file";
    }
    EXPECT_EQ(std::string::npos, shared.find("Diary")) << "only the synchronised folder travels";
    std::string text;
    // The path starts at Archive because Team's content sits directly below the shared file's
    // root, and paths leave the root out.
    ASSERT_TRUE(m_driver.NoteText(L"Archive/Old plans", text)) << shared;
    EXPECT_NE(std::string::npos, text.find("ship last year"));
}
