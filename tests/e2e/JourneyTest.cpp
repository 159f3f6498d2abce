// Journeys through the main window: several user steps in one program start,
// checked in the data file, the log and the preferences after closing, and
// again after a restart. They need the note tree and editor of the main
// window; a program without them (the plain frame) skips them.
#include "DataFileBuilder.h"
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"

#include <gtest/gtest.h>

using namespace ProgramIds;

namespace
{
const char kNoTree[] = "the program's main window has no note tree yet (plain frame): journey skipped";

// Lines of b that a does not have, in b's order.
std::vector<std::string> NewLines(const std::string& a, const std::string& b)
{
    std::vector<std::string> lines;
    size_t nFrom = 0;
    while (nFrom < b.size())
    {
        size_t nEnd = b.find('\n', nFrom);
        std::string line = b.substr(nFrom, nEnd == std::string::npos ? std::string::npos : nEnd - nFrom + 1);
        nFrom = nEnd == std::string::npos ? b.size() : nEnd + 1;
        if (a.find(line) == std::string::npos)
        {
            lines.push_back(line);
        }
    }
    return lines;
}

class Journey : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_driver.IsReady()); }

    // The rename field opens with the caret behind the old caption: the new
    // caption replaces it.
    void RenameTo(UINT nCommand, const CString& strCaption)
    {
        ASSERT_TRUE(m_driver.Command(nCommand));
        m_driver.PressKey(VK_HOME, {VK_SHIFT});
        m_driver.TypeText(strCaption + L"\r");
    }

    HWND Editor() const { return m_driver.FindChild(kEditorClass); }

    ProgramDriver m_driver;
};
} // namespace

// A new folder and a new note named in place, text typed into the note and
// another item selected: after closing, the tree, the text and the selection
// are in the file; after a restart the selection is back and the note takes
// more text.
TEST_F(Journey, NewFolderAndNoteKeepTextAndSelectionAcrossARestart)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pInbox = builder.AddFolder(builder.Root(), L"Inbox");
        builder.AddNote(pInbox, L"Other", L"other text");
        builder.Expand(pInbox);
    }
    ASSERT_TRUE(m_driver.WritePrefs());
    if (!m_driver.StartWithTree())
    {
        GTEST_SKIP() << kNoTree;
    }
    m_driver.FocusTree();
    RenameTo(kNewFolder, L"Journal");
    RenameTo(kNewNote, L"Diary");
    ASSERT_TRUE(m_driver.AppendToEditor(L"Dear diary, day one.")) << "no editor shown";
    m_driver.FocusTree();
    m_driver.PressKey(VK_UP); // the folder: the folder view replaces the editor
    EXPECT_EQ(nullptr, Editor());
    ASSERT_EQ(0, m_driver.Close());

    const std::string outline = m_driver.OutlineCaptions();
    EXPECT_NE(std::string::npos, outline.find("folder \"Journal\"")) << outline;
    EXPECT_NE(std::string::npos, outline.find("note \"Other\"")) << outline;
    const CString diary = m_driver.CaptionPath(L"Diary");
    ASSERT_FALSE(diary.IsEmpty()) << outline;
    EXPECT_EQ("Dear diary, day one.", m_driver.NoteBody(diary));
    EXPECT_EQ("other text", m_driver.NoteBody(L"Inbox/Other"));

    ASSERT_TRUE(m_driver.Start());
    EXPECT_EQ(nullptr, Editor()) << "the folder is selected again";
    m_driver.FocusTree();
    m_driver.PressKey(VK_DOWN);
    ASSERT_TRUE(m_driver.AppendToEditor(L" Day two.")) << "no editor shown";
    ASSERT_EQ(0, m_driver.Close());
    EXPECT_EQ("Dear diary, day one. Day two.", m_driver.NoteBody(diary));
    EXPECT_EQ(outline, m_driver.OutlineCaptions());
}

// Rename in place, collapse and expand, back and forward through the
// selection history, a multi-selection by Ctrl+click deleted to the recycle
// bin; each step leaves its mark on the captions.
TEST_F(Journey, RenameExpandHistoryAndMultiSelectDelete)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pAlpha = builder.AddFolder(builder.Root(), L"Alpha");
        builder.AddNote(pAlpha, L"A1", L"one");
        builder.AddNote(pAlpha, L"A2", L"two");
        builder.AddNote(pAlpha, L"A3", L"three");
        CFolderItem* pBeta = builder.AddFolder(builder.Root(), L"Beta");
        builder.AddNote(pBeta, L"B1", L"bee");
        builder.Expand(pAlpha);
        builder.Expand(pBeta);
    }
    ASSERT_TRUE(m_driver.WritePrefs());
    if (!m_driver.StartWithTree())
    {
        GTEST_SKIP() << kNoTree;
    }
    m_driver.FocusTree();
    // Rows: [root], Alpha, A1, A2, A3, Beta, B1.
    m_driver.PressKey(VK_END);
    for (int i = 0; i < 3; ++i)
    {
        m_driver.PressKey(VK_UP);
    }
    RenameTo(kTreeRename, L"Second");

    m_driver.PressKey(VK_UP);
    m_driver.PressKey(VK_UP); // Alpha
    ASSERT_TRUE(m_driver.Command(kTreeCollapseAll));
    m_driver.PressKey(VK_DOWN); // Beta, right below the collapsed Alpha
    RenameTo(kTreeRename, L"Beta2");
    m_driver.PressKey(VK_UP); // Alpha
    ASSERT_TRUE(m_driver.Command(kTreeExpandAll));
    m_driver.PressKey(VK_DOWN); // A1

    m_driver.PressKey(VK_LEFT, {VK_MENU}); // back: Alpha
    RenameTo(kTreeRename, L"AlphaX");
    m_driver.PressKey(VK_RIGHT, {VK_MENU}); // forward: A1
    RenameTo(kTreeRename, L"First");

    // Rows from the bottom: B1, Beta2, A3, Second, First (current). A click
    // makes Second current, Ctrl+click adds A3.
    HWND hTree = m_driver.FindChild(kTreeClass);
    std::vector<int> rows = m_driver.FindRowCenters(hTree);
    ASSERT_GE(rows.size(), 6u);
    m_driver.Click(hTree, POINT{60, rows[rows.size() - 4]});
    m_driver.Click(hTree, POINT{60, rows[rows.size() - 3]}, {VK_CONTROL});
    m_driver.PostCommand(kTreeDelete);
    m_driver.AnswerMessageBoxes(IDYES, 2000);
    m_driver.Settle();
    ASSERT_EQ(0, m_driver.Close());

    const std::string outline = m_driver.OutlineCaptions();
    EXPECT_EQ("AlphaX/First", ToUtf8(m_driver.CaptionPath(L"First"))) << outline;
    EXPECT_EQ("Beta2/B1", ToUtf8(m_driver.CaptionPath(L"B1"))) << outline;
    for (LPCWSTR pszMoved : {L"Second", L"A3"})
    {
        CString path = m_driver.CaptionPath(pszMoved);
        EXPECT_FALSE(path.IsEmpty()) << "deleted for good: " << CStringA(pszMoved).GetString() << "\n" << outline;
        EXPECT_NE(0, path.Find(L"AlphaX/")) << CStringA(path).GetString();
    }
    EXPECT_EQ("two", m_driver.NoteBody(m_driver.CaptionPath(L"Second")));

    ASSERT_TRUE(m_driver.Start());
    ASSERT_EQ(0, m_driver.Close());
    EXPECT_EQ(outline, m_driver.OutlineCaptions());
}

// The data file's writes fail while the user closes the program: the text
// stays in the editor, the user is told with the file's name and the close
// stops; once the disk takes writes again the close stores the text.
TEST_F(Journey, FailedSaveKeepsTheTextAndStopsTheClose)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pInbox = builder.AddFolder(builder.Root(), L"Inbox");
        builder.AddNote(pInbox, L"Draft", L"draft text");
        builder.Expand(pInbox);
    }
    ASSERT_TRUE(m_driver.WritePrefs(L"OtherPrefsAutoSaveData=false\r\n"));
    if (!m_driver.StartWithTree())
    {
        GTEST_SKIP() << kNoTree;
    }
    m_driver.FocusTree();
    m_driver.PressKey(VK_END);
    ASSERT_TRUE(m_driver.AppendToEditor(L" more words")) << "no editor shown";
    ASSERT_TRUE(m_driver.SetWriteFault(true));

    PostMessageW(m_driver.MainWindow(), WM_CLOSE, 0, 0);
    CString texts;
    // The store's retry questions are declined until the failure is told.
    for (DWORD nStart = GetTickCount(); texts.Find(L"notes.ddb") < 0 && GetTickCount() - nStart < 60000;)
    {
        m_driver.AnswerMessageBoxes(IDCANCEL, 3000, &texts);
    }
    ASSERT_TRUE(m_driver.IsRunning()) << "the close went on after the failed save";
    // Told once: a further answer would bring no second report.
    m_driver.AnswerMessageBoxes(IDCANCEL, 3000, &texts);
    const int nFirst = texts.Find(L"notes.ddb");
    EXPECT_EQ(-1, texts.Find(L"notes.ddb", nFirst + 1)) << CStringA(texts).GetString();
    EXPECT_GE(texts.Find(L"notes.ddb"), 0) << CStringA(texts).GetString() << "\nlog:\n"
                                           << CStringA(m_driver.ReadLog().Right(1500)).GetString();
    EXPECT_NE(nullptr, Editor()) << "the note is no longer open";

    ASSERT_TRUE(m_driver.SetWriteFault(false));
    EXPECT_EQ(0, m_driver.Close());
    EXPECT_EQ("draft text more words", m_driver.NoteBody(L"Inbox/Draft"));

    ASSERT_TRUE(m_driver.Start());
    ASSERT_EQ(0, m_driver.Close());
    EXPECT_EQ("draft text more words", m_driver.NoteBody(L"Inbox/Draft"));
}

// Two alarms due now open the reminder window; one is snoozed, one
// dismissed. After a restart neither shows; once the snooze time has passed
// on the program's clock the snoozed one comes back.
TEST_F(Journey, DueAlarmsRemindAndSnoozeAndDismissSurviveARestart)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pInbox = builder.AddFolder(builder.Root(), L"Inbox");
        const COleDateTime now = COleDateTime::GetCurrentTime();
        builder.AddOwnAlarm(builder.AddNote(pInbox, L"Call", L"call back"), now - COleDateTimeSpan(0, 0, 2, 0),
                            L"call the office");
        builder.AddOwnAlarm(builder.AddNote(pInbox, L"Pay", L"pay the bill"), now - COleDateTimeSpan(0, 0, 1, 0),
                            L"pay the bill");
    }
    ASSERT_TRUE(m_driver.WritePrefs());
    if (!m_driver.StartWithTree())
    {
        GTEST_SKIP() << kNoTree;
    }
    m_driver.FireTimer(kTimerReminders);
    m_driver.FireTimer(kTimerReminders);
    HWND hReminders = m_driver.WaitForTopLevel(kReminderClass, 10000);
    ASSERT_NE(nullptr, hReminders);

    // A row becomes current by a click; Snooze (4003) is enabled then.
    auto selectFirstRow = [&]() {
        HWND hSnooze = GetDlgItem(hReminders, 4003);
        HWND hList = nullptr;
        LONG nLargest = 0;
        for (HWND hChild = GetWindow(hReminders, GW_CHILD); hChild != nullptr; hChild = GetWindow(hChild, GW_HWNDNEXT))
        {
            RECT rect = {};
            GetClientRect(hChild, &rect);
            if (rect.right * rect.bottom > nLargest)
            {
                nLargest = rect.right * rect.bottom;
                hList = hChild;
            }
        }
        for (int y = 8; hList != nullptr && y < 120 && !IsWindowEnabled(hSnooze); y += 8)
        {
            m_driver.Click(hList, POINT{40, y});
        }
        return hSnooze != nullptr && IsWindowEnabled(hSnooze);
    };
    ASSERT_TRUE(selectFirstRow());
    m_driver.Send(WM_COMMAND, MAKEWPARAM(4003, BN_CLICKED), 0, hReminders);
    ASSERT_TRUE(selectFirstRow());
    m_driver.Send(WM_COMMAND, MAKEWPARAM(4002, BN_CLICKED), 0, hReminders);
    EXPECT_FALSE(IsWindowVisible(hReminders)) << "the window stays with no rows";
    ASSERT_EQ(0, m_driver.Close());
    EXPECT_FALSE(m_driver.ReadPref(L"AlarmsSnoozed").IsEmpty());
    EXPECT_FALSE(m_driver.ReadPref(L"AlarmsDismissed").IsEmpty());

    ASSERT_TRUE(m_driver.Start());
    m_driver.FireTimer(kTimerReminders);
    m_driver.FireTimer(kTimerReminders);
    EXPECT_EQ(nullptr, m_driver.WaitForTopLevel(kReminderClass, 1500)) << "a handled alarm showed again";
    ASSERT_TRUE(m_driver.SetClockOffset(10 * 60));
    m_driver.FireTimer(kTimerReminders);
    hReminders = m_driver.WaitForTopLevel(kReminderClass, 10000);
    ASSERT_NE(nullptr, hReminders) << "the snoozed alarm did not come back";
    m_driver.Send(WM_COMMAND, MAKEWPARAM(4000, BN_CLICKED), 0, hReminders);
    ASSERT_EQ(0, m_driver.Close());
    EXPECT_TRUE(m_driver.ReadPref(L"AlarmsSnoozed").IsEmpty() || m_driver.ReadPref(L"AlarmsSnoozed") == L"AAAAAA==");

    ASSERT_TRUE(m_driver.Start());
    m_driver.FireTimer(kTimerReminders);
    m_driver.FireTimer(kTimerReminders);
    EXPECT_EQ(nullptr, m_driver.WaitForTopLevel(kReminderClass, 1500));
    ASSERT_EQ(0, m_driver.Close());
}

// The autosave stores typed text without a save command (the program then
// dies); on the next start the backup check makes a backup once the clock
// says it is due and the user idle.
TEST_F(Journey, AutosaveAndBackupFireAfterTheirTimes)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pInbox = builder.AddFolder(builder.Root(), L"Inbox");
        builder.AddNote(pInbox, L"Draft", L"v1");
        builder.Expand(pInbox);
    }
    ASSERT_TRUE(m_driver.WritePrefs(L"OtherPrefsAutoSaveData=true\r\nOtherPrefsAutoSaveMinutes=1\r\n"
                                    L"PromptOnSavingChanges=false\r\nBackupPrefsEnableAutobackup=true\r\n"
                                    L"BackupPrefsBackupInterval=1\r\nBackupPrefsBackupOnExit=false\r\n"));
    if (!m_driver.StartWithTree())
    {
        GTEST_SKIP() << kNoTree;
    }
    m_driver.FocusTree();
    m_driver.PressKey(VK_END);
    ASSERT_TRUE(m_driver.AppendToEditor(L" autosaved")) << "no editor shown";
    ASSERT_TRUE(m_driver.SetClockOffset(90));
    m_driver.FireTimer(kTimerAutosave);
    m_driver.Kill();
    EXPECT_EQ("v1 autosaved", m_driver.NoteBody(L"Inbox/Draft"));

    ASSERT_TRUE(m_driver.SetClockOffset(0));
    ASSERT_TRUE(m_driver.Start());
    const CString backups = m_driver.File(L"Quillmarsh - Backups");
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW(backups + L"\\*.ddb", &data);
    EXPECT_EQ(INVALID_HANDLE_VALUE, hFind) << "a backup before it was due";
    if (hFind != INVALID_HANDLE_VALUE)
    {
        FindClose(hFind);
    }
    // Program start, last key and last mouse all lie 400 s back now.
    ASSERT_TRUE(m_driver.SetClockOffset(400));
    m_driver.FireTimer(kTimerBackup);
    ASSERT_EQ(0, m_driver.Close());
    hFind = FindFirstFileW(backups + L"\\*", &data);
    int nFiles = 0;
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            nFiles += (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? 1 : 0;
        } while (FindNextFileW(hFind, &data));
        FindClose(hFind);
    }
    EXPECT_EQ(1, nFiles) << "backups in " << CStringA(backups).GetString();
    EXPECT_NE(CString(L"0"), m_driver.ReadPref(L"BackupPrefsLastBackupDate"));
    EXPECT_EQ("v1 autosaved", m_driver.NoteBody(L"Inbox/Draft"));
}

// A text file and an ENEX file come in through File > Import (the file
// dialog answered by the script); each new note is selected and takes the
// next typed text; a folder goes out as HTML through File > Export.
TEST_F(Journey, ImportTextAndEnexThenExportAFolder)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pInbox = builder.AddFolder(builder.Root(), L"Inbox");
        builder.AddNote(pInbox, L"Keep", L"kept text");
        builder.Expand(pInbox);
    }
    const CString textFile = m_driver.File(L"shopping.txt");
    const CString enexFile = m_driver.File(L"one.enex");
    const CString htmlFile = m_driver.File(L"export.htm");
    ASSERT_TRUE(WriteFileBytes(textFile, "milk and bread\r\n"));
    ASSERT_TRUE(WriteFileBytes(
        enexFile,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-export><note><title>Enex note</title><content><![CDATA["
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note><div>from enex</div></en-note>]]></content>"
        "<created>20240102T030405Z</created></note></en-export>\n"));
    ASSERT_TRUE(m_driver.ScriptFileDialogs({textFile, enexFile, htmlFile}));
    ASSERT_TRUE(m_driver.WritePrefs());
    const std::string before = m_driver.OutlineCaptions();
    if (!m_driver.StartWithTree())
    {
        GTEST_SKIP() << kNoTree;
    }
    m_driver.FocusTree();
    m_driver.PressKey(VK_END); // Keep
    ASSERT_TRUE(m_driver.Command(kFileImport));
    ASSERT_TRUE(m_driver.AppendToEditor(L" (text seen)")) << "no editor shown";
    m_driver.FocusTree();
    ASSERT_TRUE(m_driver.Command(kFileImport));
    ASSERT_TRUE(m_driver.AppendToEditor(L" (enex seen)")) << "no editor shown";
    m_driver.FocusTree();
    m_driver.PressKey(VK_HOME); // the first row is a folder (the root or Inbox)
    ASSERT_TRUE(m_driver.Command(kFileExport));
    ASSERT_EQ(0, m_driver.Exit()); // File > Exit

    EXPECT_TRUE(m_driver.UnusedFileDialogAnswers().empty());
    const std::string outline = m_driver.OutlineCaptions();
    std::vector<std::string> added = NewLines(before, outline);
    ASSERT_EQ(2u, added.size()) << outline;
    EXPECT_NE(std::string::npos, added[0].find("note ")) << added[0];
    EXPECT_NE(std::string::npos, added[1].find("note \"Enex note\"")) << added[1];
    const CString enexNote = m_driver.CaptionPath(L"Enex note");
    EXPECT_EQ("from enex (enex seen)", m_driver.NoteBody(enexNote));
    std::string textCaption = added[0].substr(added[0].find('"') + 1);
    textCaption = textCaption.substr(0, textCaption.find('"'));
    const CString textNote = m_driver.CaptionPath(CString(textCaption.c_str()));
    EXPECT_EQ(0u, m_driver.NoteBody(textNote).find("milk and bread")) << m_driver.NoteBody(textNote);
    EXPECT_NE(std::string::npos, m_driver.NoteBody(textNote).find("(text seen)"));

    std::string html;
    ASSERT_TRUE(ReadFileBytes(htmlFile, html)) << "no export";
    EXPECT_NE(std::string::npos, html.find("kept&#32;text")) << html.substr(0, 3000);
    EXPECT_NE(std::string::npos, html.find("from&#32;enex"));

    ASSERT_TRUE(m_driver.Start());
    ASSERT_EQ(0, m_driver.Close());
    EXPECT_EQ(outline, m_driver.OutlineCaptions());
}
