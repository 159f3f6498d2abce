// Creating, opening, copying and refusing data files.
#include "tests/model/ModelTestSupport.h"

#include "Shared/storage/DataFile.h"
#include "app/model/DatabaseKeyBlock.h"
#include "app/model/NoteItem.h"

#include <functional>

namespace
{
// Overwrites bytes in place and leaves the rest of the file as it was. No sharing is allowed, so
// the model must have closed the file first.
void PatchFile(const CString& strPath, LONG nOffset, const void* pBytes, DWORD nCount)
{
    HANDLE hFile = CreateFileW(strPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    SetFilePointer(hFile, nOffset, nullptr, FILE_BEGIN);
    DWORD nWritten = 0;
    WriteFile(hFile, pBytes, nCount, &nWritten, nullptr);
    CloseHandle(hFile);
}

// Replaces the whole file with the text, without its terminating zero.
void WriteBytes(const CString& strPath, const char* pszText)
{
    HANDLE hFile = CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD nWritten = 0;
    WriteFile(hFile, pszText, static_cast<DWORD>(strlen(pszText)), &nWritten, nullptr);
    CloseHandle(hFile);
}
} // namespace

class DataFileLifeCycleTest : public ModelTest
{
protected:
    // Closes the model's file and makes the damaged or foreign file.
    void MakeFile(const std::function<void(const CString&)>& make)
    {
        // The data center has to let go of the file before it can be patched, replaced or deleted.
        // Messages are cleared afterwards so that only those of the following LoadFile are
        // counted.
        m_pDataCenter.reset();
        make(m_strPath);
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        m_dialogs.m_messages.clear();
    }
};

TEST_F(DataFileLifeCycleTest, LoadFileReportsEachDamagedOrForeignFile)
{
    // The patched fields lie at fixed offsets in the file: one byte for write protection at 414,
    // four for the type at 416 and four for the version at 420. If that layout moves, the offsets
    // must follow, and the version here has to stay above the current one to bring the "newer
    // version" message.
    const UINT32 kOtherType = 0x12345678;
    const UINT32 kOtherVersion = 7001;
    const BYTE kReadOnly = 1;
    struct Case
    {
        const char* m_pszName;
        std::function<void(const CString&)> m_make;
        int m_nResult;
        LPCWSTR m_pszMessagePart; // null: no message
        bool m_bLoaded;
    };
    // Each entry spoils one thing, and the message part tells apart cases that share a result
    // code. Only the last entry loads, and it still gives a message. The lambdas hold references
    // to the constants above, so they must not outlive this test.
    const Case cases[] = {
        {"missing file", [](const CString& p) { DeleteFileW(p); }, CDataCenter::kLoadMissing, L"cannot be found",
         false},
        {"not a data file", [](const CString& p) { WriteBytes(p, "plain text, no data file"); },
         CDataCenter::kLoadFailed, L"is damaged", false},
        {"other key",
         [](const CString& p)
         {
             // The file is complete in itself but made with a different key, and it is reported as
             // damaged, just like plain text.
             CByteBuffer key(1848, true);
             CRecordDatabase database;
             ASSERT_TRUE(database.Create(p, &key));
             database.Close(false);
         },
         CDataCenter::kLoadFailed, L"is damaged", false},
        {"other data type", [&](const CString& p) { PatchFile(p, 416, &kOtherType, 4); }, CDataCenter::kLoadFailed,
         L"is not a data file", false},
        {"other data version", [&](const CString& p) { PatchFile(p, 420, &kOtherVersion, 4); },
         CDataCenter::kLoadFailed, L"newer version", false},
        {"other application",
         [](const CString& p)
         {
             // The key is the right one here, so the creator text alone causes the refusal, and
             // the message quotes it in full.
             CDataFile store;
             store.SetCreatorText(L"Other Program [elsewhere]");
             ASSERT_TRUE(store.Create(p, &GetBuiltInDatabaseKey()));
             store.Close(false);
         },
         CDataCenter::kLoadFailed, L"belongs to another application (Other Program [elsewhere])", false},
        {"no root folder",
         [](const CString& p)
         {
             // Key and creator text are both right, so loading gets as far as looking for the root
             // folder. The result is the same code as for a missing file, with a different
             // message.
             CRecordDatabase database;
             database.GetDataFile().SetCreatorText(CDataCenter::GetCreatorText());
             ASSERT_TRUE(database.Create(p, &GetBuiltInDatabaseKey()));
             database.Close(false);
         },
         CDataCenter::kLoadMissing, L"folders of the data file", false},
        {"write-protected", [&](const CString& p) { PatchFile(p, 414, &kReadOnly, 1); }, CDataCenter::kLoadOk,
         L"write-protected", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        // A fatal assertion inside a lambda or PatchFile leaves only that function; this wrapper
        // ends the test as well.
        ASSERT_NO_FATAL_FAILURE(MakeFile(c.m_make));
        EXPECT_EQ(c.m_nResult, m_pDataCenter->LoadFile(m_strPath, nullptr));
        if (c.m_pszMessagePart == nullptr)
        {
            EXPECT_TRUE(m_dialogs.m_messages.empty());
        }
        else
        {
            ASSERT_EQ(1u, m_dialogs.m_messages.size());
            EXPECT_GE(m_dialogs.m_messages[0].Find(c.m_pszMessagePart), 0)
                << CStringA(m_dialogs.m_messages[0]).GetString();
        }
        EXPECT_EQ(c.m_bLoaded, m_pDataCenter->IsDataLoaded());
        // Start every case from a good file.
        m_pDataCenter.reset();
        // Deleting works even after the write-protected case, because that mark is a byte inside
        // the file and not a file attribute.
        DeleteFileW(m_strPath);
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        ASSERT_TRUE(m_pDataCenter->CreateFile(m_strPath, nullptr));
    }
}

TEST_F(DataFileLifeCycleTest, FileHeldByAnotherProcessIsRefusedSilently)
{
    m_pDataCenter.reset();
    // Share mode 0 shuts out every other open, including those from this same process, so a plain
    // handle can play the part of another process.
    HANDLE hHeld = CreateFileW(m_strPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
    // A file in use counts as cancelled, not failed, and no message may appear.
    EXPECT_EQ(CDataCenter::kLoadCancelled, m_pDataCenter->LoadFile(m_strPath, nullptr));
    EXPECT_EQ(CDataCenter::kOpenCancelled, m_pDataCenter->OpenFile(m_strPath, nullptr));
    CloseHandle(hHeld);
    EXPECT_TRUE(m_dialogs.m_messages.empty());
}

TEST_F(DataFileLifeCycleTest, PasswordProtectedFileAsksUnlessTheRightPasswordIsGiven)
{
    ASSERT_TRUE(m_pDataCenter->SetPassword(CString(), L"secret", L"the usual"));
    struct Case
    {
        int m_nAuthResult;
        int m_nLoadResult;
    };
    const Case cases[] = {
        {CModelDialogs::kAuthAccepted, CDataCenter::kLoadOk},
        {CModelDialogs::kAuthOpenOther, CDataCenter::kLoadOpenOther},
        {CModelDialogs::kAuthCreateNew, CDataCenter::kLoadCreateNew},
        {CModelDialogs::kAuthCancel, CDataCenter::kLoadCancelled},
    };
    for (const Case& c : cases)
    {
        // The assignment destroys the previous data center, which closes the file before LoadFile
        // opens it again.
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        m_dialogs.m_nAuthResult = c.m_nAuthResult;
        m_dialogs.m_authModes.clear();
        CString strWrong = L"wrong";
        // A wrong password passed in is not an error by itself: it leads to the dialog once, and
        // the dialog's answer decides the result.
        EXPECT_EQ(c.m_nLoadResult, m_pDataCenter->LoadFile(m_strPath, nullptr, &strWrong));
        ASSERT_EQ(1u, m_dialogs.m_authModes.size());
        EXPECT_EQ(CModelDialogs::kAuthEnterFilePassword, m_dialogs.m_authModes[0]);
        // Only an accepted password leaves the database open; with the other three answers it has
        // to be closed again.
        EXPECT_EQ(c.m_nLoadResult == CDataCenter::kLoadOk, m_pDataCenter->GetDatabase().IsOpen());
    }
    m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
    m_dialogs.m_authModes.clear();
    CString strRight = L"secret";
    EXPECT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr, &strRight));
    // The right password passed in must open the file without the dialog being shown.
    EXPECT_TRUE(m_dialogs.m_authModes.empty());
}

TEST_F(DataFileLifeCycleTest, OpenFileOffersTheCannotOpenDialogForAMissingFile)
{
    CString strOther = m_folder.File(L"other.ddb");
    // The answers are set before the call because OpenFile runs both dialogs before it returns:
    // first the cannot-open dialog, then the choice of a name for the new file.
    m_dialogs.m_nCantOpenResult = CModelDialogs::kCantOpenCreateNew;
    m_dialogs.m_strFileAnswer = strOther;
    EXPECT_EQ(CDataCenter::kOpenOk, m_pDataCenter->OpenFile(m_folder.File(L"gone.ddb"), nullptr));
    EXPECT_EQ(1, m_dialogs.m_nCantOpenShown);
    ASSERT_EQ(1u, m_dialogs.m_fileRequests.size());
    // The request is for a file to be created, not opened, and the suggested name comes without an
    // extension.
    EXPECT_FALSE(m_dialogs.m_fileRequests[0].m_bOpen);
    EXPECT_EQ(CString(L"Create a New Data File"), m_dialogs.m_fileRequests[0].m_strTitle);
    EXPECT_EQ(CString(L"MyData"), m_dialogs.m_fileRequests[0].m_strDefaultName);
    EXPECT_EQ(strOther, m_pDataCenter->GetFilePath());
    EXPECT_TRUE(m_pDataCenter->IsDataLoaded());

    // The file is still missing, but cancelling now ends the attempt instead of leading to a new
    // file.
    m_dialogs.m_nCantOpenResult = CModelDialogs::kCantOpenCancel;
    EXPECT_EQ(CDataCenter::kOpenCancelled, m_pDataCenter->OpenFile(m_folder.File(L"gone.ddb"), nullptr));
}

TEST_F(DataFileLifeCycleTest, SaveAsCopiesTheFileAndGoesOnWithTheCopy)
{
    AddFolder(Root(), L"Work");
    EXPECT_TRUE(m_pDataCenter->SaveFileCopy(m_strPath, false)); // its own path: nothing to do
    CString strCopy = m_folder.File(L"copy.ddb");
    m_dialogs.m_strFileAnswer = strCopy;
    m_pDataCenter->SaveFileAs(nullptr);
    EXPECT_EQ(strCopy, m_pDataCenter->GetFilePath());
    // Added after the switch, so it must reach the copy and leave the first file alone.
    AddFolder(Root(), L"Only in the copy");

    // Reopen() loads whatever m_strPath names, so changing it chooses the file to check. The copy
    // holds "Work" and the later folder, 2 in all; the first file holds only "Work".
    m_strPath = strCopy;
    Reopen();
    EXPECT_EQ(2, Root()->GetChildCount(false));
    m_strPath = m_folder.File(L"test.ddb");
    Reopen();
    EXPECT_EQ(1, Root()->GetChildCount(false));
}
