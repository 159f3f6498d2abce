/*
 * Checks the file wrapper against real files in a temporary folder: sharing, open modes,
 * positions, error reports, names, handle inheritance and duplicates. The fixture supplies the
 * folder, a default path and a helper that writes a file and closes it again. Open reports failure
 * through its return value and an optional error object, while the constructor and the other
 * operations throw CFileException. A file opened without a share flag shuts out other openers, so
 * the tests close one handle before they open the next or ask for sharing.
 */
#include "Shared/framework/CFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

class CFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        m_strPath = m_folder.File(L"data.bin");
    }

    // Replaces earlier content, and writes the text without its terminating zero, so "x" makes a
    // file of one byte.
    void WriteFile(LPCWSTR lpszPath, const char* pszData)
    {
        CFile file(lpszPath, CFile::modeCreate | CFile::modeWrite);
        file.Write(pszData, static_cast<UINT>(std::strlen(pszData)));
        file.Close();
    }

    TempFolder m_folder;
    CString m_strPath;
};

} // namespace

TEST_F(CFileTest, DefaultShareModeAdmitsNoOtherOpener)
{
    // No share flag is given, so this handle is exclusive. The second open fails although it
    // denies nothing itself, and succeeds once the first is closed.
    CFile first(m_strPath, CFile::modeCreate | CFile::modeReadWrite);
    CFile second;
    CFileException error;
    EXPECT_FALSE(second.Open(m_strPath, CFile::modeRead | CFile::shareDenyNone, &error));
    EXPECT_EQ(CFileException::sharingViolation, error.m_cause);
    EXPECT_EQ(ERROR_SHARING_VIOLATION, error.m_lOsError);
    EXPECT_EQ(CFile::hFileNull, second.m_hFile);
    first.Close();
    EXPECT_TRUE(second.Open(m_strPath, CFile::modeRead | CFile::shareDenyNone, &error));
}

TEST_F(CFileTest, ShareDenyNoneAdmitsOtherOpeners)
{
    CFile first(m_strPath, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone);
    CFile second;
    EXPECT_TRUE(second.Open(m_strPath, CFile::modeRead | CFile::shareDenyNone));
    CFile third;
    // Sharing has to fit both ways: the open handles must admit a writer, and this one must admit
    // the read and write access they already have.
    EXPECT_TRUE(third.Open(m_strPath, CFile::modeWrite | CFile::shareDenyNone));
}

TEST_F(CFileTest, OpenFailuresReportCauseErrorAndName)
{
    // A missing file in an existing folder and a missing folder give different causes. The last
    // case shows that modeCreate creates the file but not its folder.
    struct Case
    {
        CString path;
        UINT flags;
        int cause;
    } cases[] = {
        {m_folder.File(L"missing.bin"), CFile::modeRead, CFileException::fileNotFound},
        {m_folder.File(L"nofolder\\x.bin"), CFile::modeRead, CFileException::badPath},
        {m_folder.File(L"nofolder\\x.bin"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path.GetString());
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.path, c.flags, &error));
        EXPECT_EQ(c.cause, error.m_cause);
        EXPECT_NE(0, error.m_lOsError);
        EXPECT_STREQ(c.path, error.m_strFileName);
        EXPECT_FALSE(file.Open(c.path, c.flags)); // no error object is fine too
    }
    try
    {
        CFile file(m_folder.File(L"missing.bin"), CFile::modeRead);
        // Reached only when the constructor returned instead of throwing.
        ADD_FAILURE() << "no exception";
    }
    catch (CFileException& e)
    {
        EXPECT_EQ(CFileException::fileNotFound, e.m_cause);
    }
}

TEST_F(CFileTest, CreateTruncatesUnlessNoTruncate)
{
    WriteFile(m_strPath, "0123456789");
    {
        // The ten bytes are kept and the position starts at 0, so a write here would overwrite
        // from the front and not append.
        CFile file(m_strPath, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
        EXPECT_EQ(10u, file.GetLength());
        EXPECT_EQ(0u, file.GetPosition());
    }
    {
        // The block above has closed its handle by now. Otherwise its default share mode would
        // refuse this open.
        CFile file(m_strPath, CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(0u, file.GetLength());
    }
    CString fresh = m_folder.File(L"fresh.bin");
    // With modeNoTruncate a missing file is still created, and starts empty.
    CFile file(fresh, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    EXPECT_EQ(0u, file.GetLength());
}

TEST_F(CFileTest, ReadIsShortAtTheEnd)
{
    WriteFile(m_strPath, "0123456789");
    CFile file(m_strPath, CFile::modeRead);
    char buf[16] = {};
    EXPECT_EQ(4u, file.Read(buf, 4));
    // Sixteen bytes are requested but only six of the ten remain, so the last digit lands in
    // buf[5]. A further read returns 0 and does not throw.
    EXPECT_EQ(6u, file.Read(buf, sizeof(buf)));
    EXPECT_EQ('9', buf[5]);
    EXPECT_EQ(0u, file.Read(buf, sizeof(buf)));
}

TEST_F(CFileTest, SeekLengthAndPosition)
{
    CFile file(m_strPath, CFile::modeCreate | CFile::modeReadWrite);
    file.Write("abcdef", 6);
    EXPECT_EQ(6u, file.GetPosition());
    EXPECT_EQ(2u, file.Seek(2, CFile::begin));
    EXPECT_EQ(3u, file.Seek(1, CFile::current));
    // Offsets from the end are negative to go back: 6 - 2 = 4.
    EXPECT_EQ(4u, file.Seek(-2, CFile::end));
    EXPECT_EQ(6u, file.SeekToEnd());
    file.SeekToBegin();
    EXPECT_EQ(0u, file.GetPosition());
    try
    {
        // A position before the start is refused with an exception.
        file.Seek(-1, CFile::begin);
        ADD_FAILURE() << "no exception";
    }
    catch (CFileException& e)
    {
        EXPECT_EQ(CFileException::badSeek, e.m_cause);
    }
    // The length can be cut below the written data and also extended beyond it.
    file.SetLength(3);
    EXPECT_EQ(3u, file.GetLength());
    file.SetLength(100);
    EXPECT_EQ(100u, file.GetLength());
    file.Flush();
}

TEST_F(CFileTest, WritingToAReadOnlyHandleThrows)
{
    WriteFile(m_strPath, "x");
    CFile file(m_strPath, CFile::modeRead);
    try
    {
        file.Write("y", 1);
        ADD_FAILURE() << "no exception";
    }
    catch (CFileException& e)
    {
        EXPECT_EQ(CFileException::accessDenied, e.m_cause);
        // The exception carries the path, so a handler can name the file without having the
        // object.
        EXPECT_STREQ(file.GetFilePath(), e.m_strFileName);
    }
}

TEST_F(CFileTest, NamesAndCloseState)
{
    CString path = m_folder.File(L"report.final.txt");
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    EXPECT_STREQ(path, file.GetFilePath());
    EXPECT_STREQ(L"report.final.txt", file.GetFileName());
    // The title loses only the last extension, so the inner dot stays.
    EXPECT_STREQ(L"report.final", file.GetFileTitle());
    file.Close();
    EXPECT_EQ(CFile::hFileNull, file.m_hFile);
    EXPECT_FALSE(file.IsOpen());
    file.Close(); // closing twice is harmless
    // Abort is accepted on a closed file as well.
    file.Abort();
    // A read on a closed file throws even for zero bytes.
    EXPECT_THROW(file.Read(nullptr, 0), CFileException);
}

TEST_F(CFileTest, NoInheritControlsTheHandleFlag)
{
    // Handles are inheritable by default and modeNoInherit turns that off. Both files are open at
    // once on one path, so both need shareDenyNone.
    CFile inheritable(m_strPath, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone);
    CFile private_(m_strPath, CFile::modeRead | CFile::shareDenyNone | CFile::modeNoInherit);
    DWORD dwFlags = 0;
    ASSERT_TRUE(::GetHandleInformation(inheritable.m_hFile, &dwFlags));
    EXPECT_NE(0u, dwFlags & HANDLE_FLAG_INHERIT);
    ASSERT_TRUE(::GetHandleInformation(private_.m_hFile, &dwFlags));
    EXPECT_EQ(0u, dwFlags & HANDLE_FLAG_INHERIT);
}

TEST_F(CFileTest, RenameAndRemove)
{
    WriteFile(m_strPath, "x");
    CString renamed = m_folder.File(L"renamed.bin");
    CFile::Rename(m_strPath, renamed);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(m_strPath));
    CFile::Remove(renamed);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(renamed));
    try
    {
        // The file is already gone, so a second removal throws and names the path it was given.
        CFile::Remove(renamed);
        ADD_FAILURE() << "no exception";
    }
    catch (CFileException& e)
    {
        EXPECT_EQ(CFileException::fileNotFound, e.m_cause);
        EXPECT_STREQ(renamed, e.m_strFileName);
    }
    EXPECT_THROW(CFile::Rename(renamed, m_strPath), CFileException);
}

TEST_F(CFileTest, DuplicateSharesThePosition)
{
    WriteFile(m_strPath, "abc");
    CFile file(m_strPath, CFile::modeRead);
    // The duplicate refers to the same open file, so both objects move one position: it reads 'a',
    // and the original goes on with 'b'.
    CFile* pDup = file.Duplicate();
    char ch = 0;
    EXPECT_EQ(1u, pDup->Read(&ch, 1));
    EXPECT_EQ(1u, file.GetPosition());
    // The caller owns the duplicate. Deleting it closes only its own handle, and the original
    // stays usable.
    delete pDup;
    EXPECT_EQ(1u, file.Read(&ch, 1));
    EXPECT_EQ('b', ch);
}
