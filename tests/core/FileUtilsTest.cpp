/*
 * Checks path splitting, file name cleaning, folder lookup, file reading and file wiping against
 * the real Windows file system. Tests that create files use a fixture: SetUp makes a private
 * folder, the Make helpers put content into it and record each path, and TearDown deletes what was
 * recorded. Pattern supplies known bytes, while BytesOf and ReadAll turn a result into a vector
 * for comparison. Failures are provoked with missing paths, devices, folders and files held open
 * by ExclusiveOpener, whose lifetime decides when a file can be opened again.
 */
#include "Shared/core/ByteBuffer.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/FileUtils.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A fresh folder under the system temp folder, removed with its content
// (two levels deep) at the end of the test.
class FileUtilsTest : public ::testing::Test
{
protected:
    // CreateDirectoryW fails when the folder exists, so a leftover with the same process id moves
    // the loop on to the next number. m_strFolder is set only on success, which ends the loop; if
    // it is still empty after 1000 tries, the test stops before its body runs.
    void SetUp() override
    {
        for (int i = 0; i < 1000 && m_strFolder.IsEmpty(); ++i)
        {
            CString strCandidate;
            // GetTempFolder already ends with a backslash, so none is added before the name. The
            // process id keeps test programs that run side by side apart.
            strCandidate.Format(L"%sqm_fileutils_%lu_%d\\", GetTempFolder().GetString(), GetCurrentProcessId(), i);
            if (CreateDirectoryW(strCandidate, nullptr))
            {
                m_strFolder = strCandidate;
            }
        }
        ASSERT_FALSE(m_strFolder.IsEmpty());
    }

    // RemoveDirectoryW removes only empty folders, so the files go first, then the subfolders,
    // then the test folder itself.
    void TearDown() override
    {
        for (const CString& strFile : m_files)
        {
            DeleteFileW(strFile);
        }
        // Goes backwards because a folder made inside another is recorded after it and has to be
        // removed before it.
        for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it)
        {
            RemoveDirectoryW(*it);
        }
        RemoveDirectoryW(m_strFolder);
    }

    CString Path(LPCWSTR pszName) const { return m_strFolder + pszName; }

    // CreateDirectoryW creates only the last part of a path, so a nested folder needs its parent
    // made first.
    CString MakeFolder(LPCWSTR pszName)
    {
        CString strPath = Path(pszName);
        EXPECT_TRUE(CreateDirectoryW(strPath, nullptr));
        m_folders.push_back(strPath);
        return strPath;
    }

    // Writes the bytes to a file that is deleted at the end of the test.
    CString MakeFileAt(const CString& strPath, const std::vector<BYTE>& bytes)
    {
        // CREATE_ALWAYS empties an existing file, so a loop can reuse one name with shorter
        // content. The handle shares nothing and must be closed before the tested code opens the
        // file.
        HANDLE hFile = CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, hFile);
        DWORD nWritten = 0;
        // An empty vector may have a null data pointer; without the write the file simply stays at
        // zero bytes.
        if (!bytes.empty())
        {
            EXPECT_TRUE(WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr));
        }
        CloseHandle(hFile);
        // Full paths are kept because a file can also lie outside the test folder, such as beside
        // the program. A name used twice is listed twice, and its second DeleteFileW just fails.
        m_files.push_back(strPath);
        return strPath;
    }

    CString MakeFile(LPCWSTR pszName, const std::vector<BYTE>& bytes) { return MakeFileAt(Path(pszName), bytes); }

    // Uses the Windows API directly, so the check does not depend on the functions under test. A
    // file that cannot be opened gives an empty vector, the same as an empty file.
    static std::vector<BYTE> ReadAll(const CString& strPath)
    {
        std::vector<BYTE> bytes;
        HANDLE hFile = CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
        {
            return bytes;
        }
        BYTE block[4096];
        DWORD nRead = 0;
        // At the end of a file ReadFile succeeds with zero bytes, so both conditions are needed to
        // stop.
        while (ReadFile(hFile, block, sizeof(block), &nRead, nullptr) && nRead > 0)
        {
            bytes.insert(bytes.end(), block, block + nRead);
        }
        CloseHandle(hFile);
        return bytes;
    }

    // Byte i is (i * 7 + 1) % 256, which starts 1, 8, 15. As 7 and 256 share no factor, 256 bytes
    // in a row contain each value once, including zero: i = 73 gives 512 % 256 = 0.
    static std::vector<BYTE> Pattern(size_t nSize)
    {
        std::vector<BYTE> bytes(nSize);
        for (size_t i = 0; i < nSize; ++i)
        {
            bytes[i] = static_cast<BYTE>((i * 7 + 1) % 256);
        }
        return bytes;
    }

    CString m_strFolder; // with trailing backslash
    std::vector<CString> m_files;
    std::vector<CString> m_folders;
};

// Holds a file open without sharing, as another program would.
class ExclusiveOpener
{
public:
    // Share mode 0 makes later opens for reading or writing fail until the destructor closes the
    // handle. OPEN_EXISTING requires that the file was made before.
    explicit ExclusiveOpener(LPCWSTR pszPath)
        : m_hFile(CreateFileW(pszPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~ExclusiveOpener() { CloseHandle(m_hFile); }
    // Worth asserting before the tested call: if this open had failed, nothing would hold the file
    // and the expected failure would have no cause.
    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_hFile;
};

// Changes the current folder of the whole process and puts the old one back on destruction. As a
// local of the test body it ends before TearDown, which matters because Windows does not remove a
// folder that is a process's current folder.
class CurrentFolderScope
{
public:
    explicit CurrentFolderScope(LPCWSTR pszFolder) : m_strOld(GetCurrentFolder()) { SetCurrentDirectoryW(pszFolder); }
    ~CurrentFolderScope() { SetCurrentDirectoryW(m_strOld); }

private:
    CString m_strOld;
};

// A null data pointer becomes an empty vector, so no range is built from it.
std::vector<BYTE> BytesOf(const CByteBuffer& buffer)
{
    const BYTE* pData = buffer.GetData();
    return pData != nullptr ? std::vector<BYTE>(pData, pData + buffer.GetSize()) : std::vector<BYTE>();
}

// The empty test comes first because GetLength() - 1 would otherwise give the index -1.
bool EndsWithBackslash(const CString& strPath)
{
    return !strPath.IsEmpty() && strPath[strPath.GetLength() - 1] == L'\\';
}
} // namespace

// The extension is what follows the last dot of the whole path, so C:\dir.old\file gives old\file
// while its title stays file. A lone backslash at position 0 does not make a folder, a drive colon
// does, and forward slashes separate like backslashes. For .hidden both title and extension are
// empty.
TEST(FileUtilsPaths, SplitsFolderNameAndExtension)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* title;
        const wchar_t* extension;
    };
    const Case cases[] = {
        {L"C:\\Notes\\a.ddb", L"C:\\Notes\\", L"a.ddb", L"a", L"ddb"},
        {L"a.ddb", L"", L"a.ddb", L"a", L"ddb"},
        {L"\\a.ddb", L"", L"\\a.ddb", L"\\a", L"ddb"},
        {L"archive.tar.gz", L"", L"archive.tar.gz", L"archive.tar", L"gz"},
        {L".hidden", L"", L".hidden", L"", L""},
        {L"C:\\dir.old\\file", L"C:\\dir.old\\", L"file", L"file", L"old\\file"},
        {L"C:file.txt", L"C:", L"file.txt", L"file", L"txt"},
        {L"dir/sub/x", L"dir/sub/", L"x", L"x", L""},
        {L"C:\\Notes\\", L"C:\\Notes\\", L"", L"", L""},
        {L"", L"", L"", L"", L""},
    };
    for (const Case& c : cases)
    {
        // c refers to the array element itself, so the address difference is its index.
        SCOPED_TRACE(::testing::Message() << "path index " << (&c - cases));
        EXPECT_STREQ(c.folder, ExtractFolderPath(c.path));
        EXPECT_STREQ(c.name, ExtractFileName(c.path));
        EXPECT_STREQ(c.title, ExtractFileName(c.path, true));
        EXPECT_STREQ(c.extension, ExtractFileExtension(c.path));
    }
}

// The expected texts fit these steps: outer blanks are trimmed, three dots in a row vanish, and a
// remaining dot, control or forbidden character becomes an underscore. Four dots thus give one
// underscore, since three vanish and one is replaced.
TEST(FileUtilsPaths, MakeValidFileNameCleansCaptions)
{
    const CString strLong(L'x', 200);
    // The limit is 130 UTF-16 units. The surrogate pair sits at indexes 129 and 130, so a plain
    // cut would keep half a character; the pair is dropped whole, leaving 129.
    const CString strPairAtCut = CString(L'x', 129) + L"\xD83D\xDE00" + CString(L'y', 10);
    // A cut at 130 keeps 128 letters and two blanks, and these blanks must be trimmed as well.
    const CString strBlanksAtCut = CString(L'x', 128) + L"    " + CString(L'y', 10);
    struct Case
    {
        CString text;
        CString expected;
    };
    const Case cases[] = {
        {L"  My...Note: plan?  ", L"MyNote_ plan_"},
        {L"v1.2", L"v1_2"},
        {L"a\"*/:<>?\\^|b", L"a__________b"},
        {L"tab\there\r\n", L"tab_here"},
        {L"....", L"_"},
        {L"  \t ", L""},
        {strLong, CString(L'x', 130)},
        {strPairAtCut, CString(L'x', 129)},
        {strBlanksAtCut, CString(L'x', 128)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case index " << (&c - cases));
        EXPECT_STREQ(c.expected, MakeValidFileName(c.text));
    }
}

TEST(FileUtilsFolders, SystemFoldersExistAndEndWithBackslash)
{
    const CString folders[] = {GetTempFolder(), GetMyDocumentsFolder(), GetSystemFontsFolder(), GetCurrentFolder(),
                               GetAppFolder()};
    for (const CString& strFolder : folders)
    {
        SCOPED_TRACE(::testing::Message() << "folder index " << (&strFolder - folders));
        EXPECT_TRUE(EndsWithBackslash(strFolder));
        EXPECT_TRUE(FolderExists(strFolder));
    }
    // Cached values come back unchanged.
    EXPECT_STREQ(folders[0], GetTempFolder());
    EXPECT_STREQ(folders[1], GetMyDocumentsFolder());
}

TEST(FileUtilsFolders, AppExePathIsTheRunningProgram)
{
    wchar_t szModule[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, szModule, ARRAYSIZE(szModule));
    CString strExe = GetAppExePath();
    EXPECT_STREQ(szModule, strExe);
    EXPECT_TRUE(FileExists(strExe));
    EXPECT_FALSE(FolderExists(strExe));
    EXPECT_STREQ(ExtractFolderPath(strExe), GetAppFolder());
}

TEST_F(FileUtilsTest, ExistenceTestsTellFilesFromFolders)
{
    CString strFile = MakeFile(L"a.bin", {1});
    CString strFolder = MakeFolder(L"sub");
    EXPECT_TRUE(FileExists(strFile));
    EXPECT_FALSE(FolderExists(strFile));
    // FileExists is true for a folder too; FolderExists is what tells the two apart.
    EXPECT_TRUE(FileExists(strFolder));
    EXPECT_TRUE(FolderExists(strFolder));
    EXPECT_FALSE(FileExists(Path(L"missing.bin")));
    EXPECT_FALSE(FolderExists(Path(L"missing")));
    EXPECT_FALSE(FileExists(L""));
}

TEST_F(FileUtilsTest, ModifiedTimeIsLocalOleDate)
{
    CString strFile = MakeFile(L"t.bin", {1, 2});
    // 2020-01-02 03:04:05 UTC; the OLE date of 2020-01-02 is 43832.
    SYSTEMTIME utc = {2020, 1, 4, 2, 3, 4, 5, 0};
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
    HANDLE hFile = CreateFileW(strFile, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(SetFileTime(hFile, nullptr, nullptr, &ft));
    CloseHandle(hFile);

    // Local time differs from UTC by whole quarter hours, so the check does not need to know the
    // machine's zone. A day has 96 quarters: UTC+5:30 gives 22. The result must lie within 1e-4 of
    // a whole number, about 0.09 seconds, and within 14 hours, which is 56 quarters.
    double dUtc = 43832.0 + (3 * 3600 + 4 * 60 + 5) / 86400.0;
    double dOffsetQuarterHours = (GetFileModifiedTime(strFile) - dUtc) * 96.0;
    EXPECT_NEAR(std::round(dOffsetQuarterHours), dOffsetQuarterHours, 1e-4);
    EXPECT_LE(std::fabs(dOffsetQuarterHours), 14 * 4);
    EXPECT_EQ(0.0, GetFileModifiedTime(Path(L"missing.bin")));
}

TEST_F(FileUtilsTest, CorrectPortablePathFindsMovedFiles)
{
    CString strFile = MakeFile(L"moved.txt", {1});
    // The drive swap below overwrites character 0, which is a drive letter only if the temp folder
    // is not a network path.
    ASSERT_EQ(L':', strFile[1]);
    EXPECT_STREQ(strFile, CorrectPortablePath(strFile));

    // Same folders on a drive letter that does not exist: found on its real drive.
    CString strOtherDrive(strFile);
    // R is used when the file really is on Q, because otherwise the path would not change.
    strOtherDrive.SetAt(0, strFile[0] == L'Q' ? L'R' : L'Q');
    EXPECT_STREQ(strFile, CorrectPortablePath(strOtherDrive));

    // Gone from its folder but present beside the program.
    CString strName;
    // This file goes into the program's own folder, which parallel runs may share, so its name
    // carries the process id.
    strName.Format(L"qm_portable_%lu.txt", GetCurrentProcessId());
    CString strBesideApp = MakeFileAt(GetAppFolder() + strName, {1});
    EXPECT_STREQ(strBesideApp, CorrectPortablePath(L"Q:\\nowhere\\" + strName));

    // Nothing found, or too short to correct: unchanged.
    EXPECT_STREQ(L"Q:\\nowhere\\none.txt", CorrectPortablePath(L"Q:\\nowhere\\none.txt"));
    EXPECT_STREQ(L"Q:x", CorrectPortablePath(L"Q:x"));
}

TEST_F(FileUtilsTest, FailuresLogTheirLines)
{
    TestLogHost host;
    CorrectPortablePath(L"Q:x");
    // A path too short to correct comes back without a log line; the warning is for a path that
    // was searched for in vain.
    EXPECT_FALSE(host.LogContains(L"Q:x"));
    CorrectPortablePath(L"Q:\\nowhere\\none.txt");
    EXPECT_TRUE(
        host.LogContains(L"Warning: Cannot find file Q:\\nowhere\\none.txt - file does not exists by this path."));

    // The %s has to appear in the log unchanged, which shows that the path is not taken as a
    // format string.
    CString strFile = MakeFile(L"logged %s.bin", {1, 2, 3});
    ExclusiveOpener holder(strFile);
    CByteBuffer buffer;
    CChunkedBuffer chunks;
    EXPECT_FALSE(ReadFileToBuffer(strFile, buffer));
    EXPECT_FALSE(ReadFileToChunkedBuffer(strFile, chunks));
    EXPECT_TRUE(host.LogContains(L"Error: An error ocurred on reading file data " + strFile + L" [SMALL]"));
    EXPECT_TRUE(host.LogContains(L"Error: An error ocurred on reading file data " + strFile + L" [HUGE]"));
}

TEST_F(FileUtilsTest, CorrectPortablePathSwapsOnlyRealDriveLetters)
{
    MakeFolder(L"Bsub");
    MakeFile(L"Bsub\\f.txt", {1});
    // Relative paths now start in the test folder, where Bsub\f.txt exists. If the first letter
    // were swapped without looking for a colon, Asub would become Bsub and the call would return
    // another file.
    CurrentFolderScope scope(m_strFolder);
    // A relative path whose first letter is not a drive stays as it is.
    EXPECT_STREQ(L"Asub\\f.txt", CorrectPortablePath(L"Asub\\f.txt"));
}

TEST_F(FileUtilsTest, ReadFileToBufferGivesExactBytes)
{
    // Zero bytes and a CR LF pair would not survive string or text-mode handling. The same buffer
    // then takes 100000 and 0 bytes, so each read must replace the old content, and an empty file
    // counts as success.
    std::vector<BYTE> bytes = {0x00, 0xFF, 0x0D, 0x0A, 0x00, 0x41};
    CByteBuffer buffer;
    ASSERT_TRUE(ReadFileToBuffer(MakeFile(L"small.bin", bytes), buffer));
    EXPECT_EQ(bytes, BytesOf(buffer));

    std::vector<BYTE> big = Pattern(100000);
    ASSERT_TRUE(ReadFileToBuffer(MakeFile(L"big.bin", big), buffer));
    EXPECT_EQ(big, BytesOf(buffer));

    ASSERT_TRUE(ReadFileToBuffer(MakeFile(L"empty.bin", {}), buffer));
    EXPECT_EQ(0u, buffer.GetSize());
}

TEST_F(FileUtilsTest, ReadFileToBufferFailsOnMissingOrHeldFile)
{
    CByteBuffer buffer(16);
    EXPECT_FALSE(ReadFileToBuffer(Path(L"missing.bin"), buffer));
    EXPECT_EQ(0u, buffer.GetSize());

    CString strFile = MakeFile(L"held.bin", {1, 2, 3});
    ExclusiveOpener holder(strFile);
    ASSERT_TRUE(holder.IsOpen());
    EXPECT_FALSE(ReadFileToBuffer(strFile, buffer));
}

// NUL can be opened like a file, so a successful open is not enough and devices have to be
// rejected. Folders, an empty path and a null pointer must fail too, for reading as well as
// wiping.
TEST(FileUtilsFiles, OnlyDiskFilesAreOpened)
{
    const wchar_t* paths[] = {L"NUL", L"\\\\.\\NUL", L"", nullptr};
    const CString strFolder = GetTempFolder();
    for (const wchar_t* pszPath : paths)
    {
        SCOPED_TRACE(::testing::Message() << "path index " << (&pszPath - paths));
        CByteBuffer buffer;
        CChunkedBuffer chunks;
        EXPECT_FALSE(ReadFileToBuffer(pszPath, buffer));
        EXPECT_FALSE(ReadFileToChunkedBuffer(pszPath, chunks));
        EXPECT_FALSE(WipeFileContent(pszPath));
    }
    CByteBuffer buffer;
    CChunkedBuffer chunks;
    EXPECT_FALSE(ReadFileToBuffer(strFolder, buffer));
    EXPECT_FALSE(ReadFileToChunkedBuffer(strFolder, chunks));
    EXPECT_FALSE(WipeFileContent(strFolder));
}

// Chunks hold 8192 bytes and only the last may be shorter, so 16389 bytes give 8192, 8192 and 5.
// An exact multiple gets no empty chunk at the end, and an empty file gives no chunks.
TEST_F(FileUtilsTest, ReadFileToChunkedBufferCutsIntoChunks)
{
    struct Case
    {
        size_t size;
        std::vector<ULONGLONG> chunks;
    };
    const Case cases[] = {
        {0, {}},
        {5, {5}},
        {8192, {8192}},
        {2 * 8192 + 5, {8192, 8192, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "size " << c.size);
        std::vector<BYTE> bytes = Pattern(c.size);
        CChunkedBuffer buffer;
        // Old content has to disappear on reading; if it stayed, the chunk count and the joined
        // bytes would not match.
        buffer.AppendBlock("old", 3);
        ASSERT_TRUE(ReadFileToChunkedBuffer(MakeFile(L"chunked.bin", bytes), buffer));
        ASSERT_EQ(static_cast<INT_PTR>(c.chunks.size()), buffer.GetChunkCount());
        for (INT_PTR i = 0; i < buffer.GetChunkCount(); ++i)
        {
            EXPECT_EQ(c.chunks[i], buffer.GetChunk(i).GetSize());
        }
        CByteBuffer whole;
        whole.AssignChunks(buffer);
        EXPECT_EQ(bytes, BytesOf(whole));
    }
}

TEST_F(FileUtilsTest, ReadFileToChunkedBufferFailsEmpty)
{
    CChunkedBuffer buffer;
    buffer.AppendBlock("old", 3);
    EXPECT_FALSE(ReadFileToChunkedBuffer(Path(L"missing.bin"), buffer));
    EXPECT_EQ(0u, buffer.GetSize());

    // A path with format characters is still just a path.
    CString strFile = MakeFile(L"held %s %n.bin", {1, 2, 3});
    ExclusiveOpener holder(strFile);
    ASSERT_TRUE(holder.IsOpen());
    // The first failure emptied the buffer, so it is filled again to show that a failed open of an
    // existing file clears it too.
    buffer.AppendBlock("old", 3);
    EXPECT_FALSE(ReadFileToChunkedBuffer(strFile, buffer));
    EXPECT_EQ(0, buffer.GetChunkCount());
}

// A sparse file of exactly 4 GiB: refused before anything is allocated.
TEST_F(FileUtilsTest, ReadFileToChunkedBufferRefusesFourGibibytes)
{
    TestLogHost host;
    CString strFile = MakeFile(L"huge.bin", {});
    HANDLE hFile = CreateFileW(strFile, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    LARGE_INTEGER size;
    // This is 2^32, the first size that does not fit in 32 bits. Its low half is zero, so looking
    // at that half alone would take the file for empty.
    size.QuadPart = 0x100000000LL;
    ASSERT_TRUE(SetFilePointerEx(hFile, size, nullptr, FILE_BEGIN));
    // SetEndOfFile extends the file to the current file pointer, so the seek has to come first.
    ASSERT_TRUE(SetEndOfFile(hFile));
    CloseHandle(hFile);

    CChunkedBuffer buffer;
    buffer.AppendBlock("old", 3);
    EXPECT_FALSE(ReadFileToChunkedBuffer(strFile, buffer));
    EXPECT_EQ(0, buffer.GetChunkCount());
    EXPECT_TRUE(host.LogContains(L"Error: Cannot read " + strFile + L" file content - the file is 4 GB or larger"));
}

TEST_F(FileUtilsTest, WipeFileContentZeroesEveryByte)
{
    // 65537 is 65536 + 1, so wiping in blocks of 65536 or a smaller power of two leaves a last
    // block of one byte.
    const size_t sizes[] = {65537, 3, 0};
    for (size_t nSize : sizes)
    {
        SCOPED_TRACE(::testing::Message() << "size " << nSize);
        std::vector<BYTE> bytes = Pattern(nSize);
        CString strFile = MakeFile(L"wipe.bin", bytes);
        EXPECT_TRUE(WipeFileContent(strFile));
        EXPECT_EQ(std::vector<BYTE>(nSize, 0), ReadAll(strFile));
    }
}

TEST_F(FileUtilsTest, WipeFileContentFailsOnMissingOrHeldFile)
{
    EXPECT_FALSE(WipeFileContent(Path(L"missing.bin")));
    EXPECT_FALSE(FileExists(Path(L"missing.bin"))); // not created by the attempt

    std::vector<BYTE> bytes = Pattern(10);
    CString strFile = MakeFile(L"held.bin", bytes);
    {
        // The inner block releases the file before ReadAll, which otherwise could not open it and
        // would return an empty vector.
        ExclusiveOpener holder(strFile);
        ASSERT_TRUE(holder.IsOpen());
        EXPECT_FALSE(WipeFileContent(strFile));
    }
    EXPECT_EQ(bytes, ReadAll(strFile));
}
