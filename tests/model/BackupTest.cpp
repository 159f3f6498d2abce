#include "ModelTestSupport.h"

#include "Shared/core/FormatUtils.h"
#include "app/core/Prefs.h"

#include <string>
#include <vector>

namespace
{
// Creates a file and sets its last-write time to a local date.
void MakeFile(const CString& strPath, const COleDateTime& written)
{
    HANDLE hFile = CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Fatal assertions need a function returning void, and a failure leaves only this helper, not
    // the calling test.
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    SYSTEMTIME systemTime = {};
    written.GetAsSystemTime(systemTime);
    FILETIME localTime = {};
    FILETIME fileTime = {};
    // This call converts the format without shifting the zone, so the result is still local time;
    // the next call turns it into the UTC that SetFileTime expects. That one uses the present
    // daylight-saving offset, so a date across a change may be an hour off, which the margins of a
    // day or more in these tests absorb.
    SystemTimeToFileTime(&systemTime, &localTime);
    LocalFileTimeToFileTime(&localTime, &fileTime);
    SetFileTime(hFile, nullptr, nullptr, &fileTime);
    CloseHandle(hFile);
}

bool Exists(const CString& strPath)
{
    return GetFileAttributesW(strPath) != INVALID_FILE_ATTRIBUTES;
}

// The path must end in a backslash, as the pattern and the names are appended directly. Deleting
// "." and ".." or a subfolder simply fails, and the folder itself goes only if it is then empty.
void RemoveFolder(const CString& strFolder)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW(strFolder + L"*", &data);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            DeleteFileW(strFolder + data.cFileName);
        } while (FindNextFileW(hFind, &data));
        // An open search handle keeps the folder in use, so it is closed before the folder is
        // removed.
        FindClose(hFind);
    }
    RemoveDirectoryW(strFolder);
}
} // namespace

TEST(BackupNames, OnlyTheNamesTheProgramGivesAreBackupsOfTheFile)
{
    // The first backup of a day has no number, so numbering starts at [2]: [1], [02] and [] are
    // refused. The data file's name must match in full apart from case, which is why
    // "MyData.ddb.old" does not count.
    struct Case
    {
        LPCWSTR m_pszName;
        bool m_bBackup;
    } cases[] = {
        {L"MyData.ddb - backup 24-01-31.ddb", true},
        {L"MyData.ddb - backup 24-01-31 [2].ddb", true},
        {L"MyData.ddb - backup 24-01-31 [17].ddb", true},
        {L"mydata.DDB - backup 24-01-31.ddb", true},
        {L"MyData.ddb.old - backup 24-01-31.ddb", false},
        {L"MyData.ddb - backup 24-01-31 [1].ddb", false},
        {L"MyData.ddb - backup 24-01-31 [02].ddb", false},
        {L"MyData.ddb - backup 24-01-31 [].ddb", false},
        {L"MyData.ddb - backup 24-01-31 copy.ddb", false},
        {L"MyData.ddb - backup 2024-01-31.ddb", false},
        {L"MyData.ddb - backup 24-01-31.ddb.txt", false},
        {L"MyData.ddb - backup 24-01-31.txt", false},
        {L"MyData.ddb - backup of my notes.ddb", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_bBackup, CDataCenter::IsBackupFileName(c.m_pszName, L"MyData.ddb")) << c.m_pszName;
    }
    EXPECT_TRUE(CDataCenter::IsBackupFileName(L"Notes.qdb - backup 24-01-31 [3].qdb", L"Notes.qdb"));
    // The closing extension has to be that of the data file itself, here .qdb, not a fixed .ddb.
    EXPECT_FALSE(CDataCenter::IsBackupFileName(L"Notes.qdb - backup 24-01-31.ddb", L"Notes.qdb"));
}

class BackupTest : public ModelTest
{
protected:
    // The base class goes first because the backup path is built from its folder.
    void SetUp() override
    {
        ModelTest::SetUp();
        // Nothing hands this object to the data center, yet the tests steer BackupFile through its
        // fields, so it has to exist before the first backup.
        m_pPrefs = std::make_unique<CPrefs>(CProductPrefsParts());
        m_pPrefs->m_nBackupPrefsDelOldBackupDays = 14;
        // The trailing backslash is needed by Backup() and RemoveFolder(). The folder is not
        // created here: BackupFile is expected to do that, or the test does it itself.
        m_strBackups = m_folder.File(L"Quillmarsh - Backups\\");
    }

    void TearDown() override
    {
        ModelTest::TearDown();
        RemoveFolder(m_strBackups);
        m_pPrefs.reset();
    }

    // Gives the path expected for a backup made today. On 5 March 2027 the suffix " [2]" gives
    // "test.ddb - backup 27-03-05 [2].ddb"; an empty suffix stands for the first backup of the
    // day.
    CString Backup(LPCWSTR pszSuffix)
    {
        return m_strBackups + L"test.ddb - backup " + FormatDatePicture(COleDateTime::GetCurrentTime(), L"yy-MM-dd") +
               pszSuffix + L".ddb";
    }

    // Writes to the data file so that it is newer than the last backup (both
    // times are compared in whole seconds).
    void ChangeFile(LPCWSTR pszTitle)
    {
        // More than one full second, so the save falls in a later whole second wherever in its
        // second the backup was made.
        Sleep(1100);
        AddFolder(Root(), pszTitle);
        ASSERT_TRUE(m_pDataCenter->SaveFolder(Root(), CFolderItem::kPartAll, true, false));
    }

    std::unique_ptr<CPrefs> m_pPrefs;
    CString m_strBackups;
};

TEST_F(BackupTest, ChangedFileGetsNumberedBackupsAndAnUnchangedOneNone)
{
    m_pDataCenter->BackupFile(nullptr, false);
    ASSERT_TRUE(Exists(Backup(L"")));
    // The file has not changed since the first backup, so this call must not write a second one.
    m_pDataCenter->BackupFile(nullptr, false);
    EXPECT_FALSE(Exists(Backup(L" [2]")));

    ChangeFile(L"A");
    m_pDataCenter->BackupFile(nullptr, false);
    EXPECT_TRUE(Exists(Backup(L" [2]")));
    ChangeFile(L"B");
    m_pDataCenter->BackupFile(nullptr, false);
    EXPECT_TRUE(Exists(Backup(L" [3]")));

    // The newest backup is a whole copy of the file.
    CDataCenter copy(&m_language, true);
    ASSERT_EQ(CDataCenter::kLoadOk, copy.LoadFile(Backup(L" [3]"), nullptr));
    // Folders A and B were both added before the third backup, so its root has two children.
    EXPECT_EQ(2, copy.GetRootFolder()->GetChildCount(false));
    EXPECT_TRUE(m_dialogs.m_messages.empty());
}

TEST_F(BackupTest, CleanupDeletesOnlyThisFilesOldBackups)
{
    ASSERT_TRUE(CreateDirectoryW(m_strBackups, nullptr));
    COleDateTime now = COleDateTime::GetCurrentTime();
    // Noon of the previous day is 12 to 36 hours ago at any time of day, well within the 14-day
    // limit, while the other date is one day beyond it.
    COleDateTime yesterdayNoon(now.GetYear(), now.GetMonth(), now.GetDay(), 12, 0, 0);
    yesterdayNoon -= COleDateTimeSpan(1, 0, 0, 0);
    COleDateTime old = now - COleDateTimeSpan(15, 0, 0, 0);
    // Three files are old and still kept, because their names fail the same rules as in the name
    // test: another file's name, no date, and the number 1.
    struct Case
    {
        LPCWSTR m_pszName;
        bool m_bOld;
        bool m_bKept;
    } cases[] = {
        {L"test.ddb - backup 24-01-31.ddb", true, false},
        {L"test.ddb - backup 24-01-31 [2].ddb", true, false},
        {L"test.ddb - backup 99-12-31.ddb", false, true},
        {L"test.ddb.old - backup 24-01-31.ddb", true, true},
        {L"test.ddb - backup of mine.ddb", true, true},
        {L"test.ddb - backup 24-01-31 [1].ddb", true, true},
    };
    for (const Case& c : cases)
    {
        MakeFile(m_strBackups + c.m_pszName, c.m_bOld ? old : yesterdayNoon);
    }
    m_pDataCenter->DeleteOldBackups(m_strBackups, L"test.ddb", 14);
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_bKept, Exists(m_strBackups + c.m_pszName)) << c.m_pszName;
    }
}

TEST_F(BackupTest, AutomaticBackupGathersOwnOldBackupsAndDeletesOldOnes)
{
    COleDateTime old = COleDateTime::GetCurrentTime() - COleDateTimeSpan(20, 0, 0, 0);
    MakeFile(m_folder.File(L"test.ddb - backup 20-05-01.ddb"), old);
    MakeFile(m_folder.File(L"test.ddb.old - backup 20-05-01.ddb"), old);
    // The name carries an old date but the file was written just now. It is expected to survive,
    // so age is taken from the write time, not from the name.
    MakeFile(m_folder.File(L"test.ddb - backup 20-05-02.ddb"), COleDateTime::GetCurrentTime());

    // One call does three things: it writes today's backup, moves earlier ones from beside the
    // data file into the backup folder, and deletes those over the limit of 14 days.
    m_pDataCenter->BackupFile(nullptr, false);
    EXPECT_TRUE(Exists(Backup(L"")));
    // The old one was moved in and then deleted by age; the recent one moved.
    EXPECT_FALSE(Exists(m_folder.File(L"test.ddb - backup 20-05-01.ddb")));
    // Checked in both places, since a file missing only from its first place might merely have
    // been moved.
    EXPECT_FALSE(Exists(m_strBackups + L"test.ddb - backup 20-05-01.ddb"));
    EXPECT_TRUE(Exists(m_strBackups + L"test.ddb - backup 20-05-02.ddb"));
    EXPECT_TRUE(Exists(m_folder.File(L"test.ddb.old - backup 20-05-01.ddb")));

    // With no age limit nothing is deleted.
    m_pPrefs->m_nBackupPrefsDelOldBackupDays = 0;
    MakeFile(m_strBackups + L"test.ddb - backup 20-05-03.ddb", old);
    // Without a change the next call would write nothing; the [2] file then proves that a backup
    // ran and still left the 20-day-old one alone.
    ChangeFile(L"A");
    m_pDataCenter->BackupFile(nullptr, false);
    EXPECT_TRUE(Exists(Backup(L" [2]")));
    EXPECT_TRUE(Exists(m_strBackups + L"test.ddb - backup 20-05-03.ddb"));
}

TEST_F(BackupTest, FolderThatCannotBeCreatedIsToldOnce)
{
    // Two levels are missing, and only the last one may be created: "missing" itself must not
    // appear.
    m_pPrefs->m_strBackupPrefsBackupFolder = m_folder.File(L"missing\\backups");
    m_pDataCenter->BackupFile(nullptr, false);
    m_pDataCenter->BackupFile(nullptr, false);
    ASSERT_EQ(1u, m_dialogs.m_messages.size());
    EXPECT_NE(-1, m_dialogs.m_messages[0].Find(L"missing\\backups\\"));
    EXPECT_FALSE(Exists(m_folder.File(L"missing")));
    // A failed backup must not be recorded as the last one, so the date stays zero.
    EXPECT_EQ(0.0, static_cast<DATE>(m_pPrefs->GetDate(CPrefsBase::DateLastBackup)));

    // A usable folder again resets the warning.
    m_pPrefs->m_strBackupPrefsBackupFolder = m_folder.Path();
    m_pDataCenter->BackupFile(nullptr, false);
    m_pPrefs->m_strBackupPrefsBackupFolder = m_folder.File(L"missing\\backups");
    // The data file has not changed since the success just before, yet the second message is
    // expected, so the folder is checked even when no new backup is due.
    m_pDataCenter->BackupFile(nullptr, false);
    EXPECT_EQ(2u, m_dialogs.m_messages.size());
}

TEST_F(BackupTest, CopyThatKeepsFailingIsToldOnceUntilABackupSucceeds)
{
    // No one, not even an administrator, creates files in the process
    // information tree.
    const CString strUnwritable = L"Z:\\proc";
    // Under Wine, drive Z: normally maps to the host's root, which makes this path available;
    // elsewhere the test is skipped.
    if (GetFileAttributesW(strUnwritable) == INVALID_FILE_ATTRIBUTES)
    {
        GTEST_SKIP() << "no Z:\\proc to make a copy fail";
    }
    m_pPrefs->m_strBackupPrefsBackupFolder = strUnwritable;
    m_pDataCenter->BackupFile(nullptr, false);
    m_pDataCenter->BackupFile(nullptr, false);
    m_pDataCenter->BackupFile(nullptr, false);
    ASSERT_EQ(1u, m_dialogs.m_messages.size());
    // The message names the target file and not just the folder, so the folder was accepted and
    // the copy itself failed.
    EXPECT_NE(-1, m_dialogs.m_messages[0].Find(L"Z:\\proc\\test.ddb - backup "));
    EXPECT_EQ(0.0, static_cast<DATE>(m_pPrefs->GetDate(CPrefsBase::DateLastBackup)));

    // A folder failure in between is the same failure going on.
    m_pPrefs->m_strBackupPrefsBackupFolder = m_folder.File(L"missing\\backups");
    m_pDataCenter->BackupFile(nullptr, false);
    EXPECT_EQ(1u, m_dialogs.m_messages.size());

    // A backup that succeeds ends the failure; the next one is told again.
    m_pPrefs->m_strBackupPrefsBackupFolder.Empty();
    // An empty preference means the default folder, which is where Backup() looks.
    m_pDataCenter->BackupFile(nullptr, false);
    ASSERT_TRUE(Exists(Backup(L"")));
    EXPECT_EQ(1u, m_dialogs.m_messages.size());
    // An unchanged file would not be copied at all, and so could not fail. This differs from the
    // missing folder, which is told without a change.
    ChangeFile(L"A");
    m_pPrefs->m_strBackupPrefsBackupFolder = strUnwritable;
    m_pDataCenter->BackupFile(nullptr, false);
    m_pDataCenter->BackupFile(nullptr, false);
    EXPECT_EQ(2u, m_dialogs.m_messages.size());
}
