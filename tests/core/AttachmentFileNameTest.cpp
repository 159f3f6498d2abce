/*
 * Checks how an attachment name is turned into a plain, valid file name and how the data is then
 * written to a new file under that name. The writing tests read back both the chosen path and the
 * content, so a wrong number, a replaced file or a lost extension shows up.
 */
#include "Shared/core/AttachmentFileName.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/FileUtils.h"
#include "tests/core/FileText.h"
#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
CChunkedBuffer MakeData(const char* pszText)
{
    CChunkedBuffer data;
    data.AppendBlock(pszText, static_cast<UINT32>(strlen(pszText)));
    return data;
}

} // namespace

TEST(AttachmentFileName, NamesStayPlainAndValid)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* expected;
    };
    // Only the part after the last slash, backslash or colon survives, and dots before the last
    // one become underscores. Device names get a leading underscore even with an extension, but
    // COM10 and CONSOLE are no device names and stay. The last row cuts the extension to 32
    // characters after its dot.
    const Case cases[] = {
        {L"report.pdf", L"report.pdf"},
        {L"README", L"README"},
        {L"archive.tar.gz", L"archive_tar.gz"},
        {L"..\\..\\Windows\\evil.exe", L"evil.exe"},
        {L"/etc/passwd", L"passwd"},
        {L"C:stream.txt", L"stream.txt"},
        {L"notes.txt:hidden", L"hidden"},
        {L"a*b?c<d>e|f\"g.t*t", L"a_b_c_d_e_f_g.t_t"},
        {L"CON", L"_CON"},
        {L"con.txt", L"_con.txt"},
        {L"Nul .doc", L"_Nul.doc"},
        {L"lpt9.log", L"_lpt9.log"},
        {L"COM10.log", L"COM10.log"},
        {L"CONSOLE.txt", L"CONSOLE.txt"},
        {L"", L"attachment"},
        {L".txt", L"_txt"},
        {L"..", L"_"},
        {L"   .pdf", L"attachment.pdf"},
        {L"name.", L"name"},
        {L"tab\there.txt", L"tab_here.txt"},
        {L"x.extension-far-too-long-for-any-program-to-use", L"x.extension-far-too-long-for-any-p"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.expected, MakeAttachmentFileName(c.name)) << CStringA(c.name).GetString();
    }
    const CString strLong = MakeAttachmentFileName(CString(L'n', 400) + L".txt");
    // The 400 characters before the dot are cut to 130, and the four of ".txt" are kept whole.
    EXPECT_EQ(130 + 4, strLong.GetLength());
}

TEST(AttachmentFileName, NewFilesAreNumberedAndNeverReplaceOthers)
{
    TempFolder folder;
    // The name is appended to this string as it stands, so it has to end with a separator.
    const CString strFolder = folder.File(L"");
    CString strFirst;
    CString strSecond;
    CString strThird;
    ASSERT_TRUE(WriteAttachmentToNewFile(strFolder, L"report.pdf", MakeData("one"), strFirst));
    // The "sub" part is dropped, so this name collides with the first file and gets the number 1.
    ASSERT_TRUE(WriteAttachmentToNewFile(strFolder, L"sub\\report.pdf", MakeData("two"), strSecond));
    ASSERT_TRUE(WriteAttachmentToNewFile(strFolder, L"report.pdf", MakeData("three"), strThird));
    EXPECT_EQ(strFolder + L"report.pdf", strFirst);
    EXPECT_EQ(strFolder + L"report[1].pdf", strSecond);
    EXPECT_EQ(strFolder + L"report[2].pdf", strThird);
    EXPECT_EQ("one", ReadFileText(strFirst));
    EXPECT_EQ("two", ReadFileText(strSecond));

    CString strPlain;
    // Empty data still creates a file.
    ASSERT_TRUE(WriteAttachmentToNewFile(strFolder, L"CON", CChunkedBuffer(), strPlain));
    EXPECT_EQ(strFolder + L"_CON", strPlain);
    EXPECT_TRUE(FileExists(strPlain));
}

TEST(AttachmentFileName, LongNamesAreShortenedToFitThePath)
{
    TempFolder folder;
    // 120 characters here plus a name of 130 and an extension of 33 give 283, above MAX_PATH, so
    // the usual limit is not enough and the name must shrink further.
    const CString strSub = folder.File(CString(L'd', 120));
    ASSERT_TRUE(CreateDirectoryW(strSub, nullptr));
    const CString strFolder = strSub + L"\\";
    const CString strName = CString(L'w', 300) + L".extension-far-too-long-for-a-program";
    CString strPath;
    CString strNext;
    ASSERT_TRUE(WriteAttachmentToNewFile(strFolder, strName, MakeData("x"), strPath));
    ASSERT_TRUE(WriteAttachmentToNewFile(strFolder, strName, MakeData("y"), strNext));
    for (const CString& strWritten : {strPath, strNext})
    {
        EXPECT_LT(strWritten.GetLength(), MAX_PATH);
        EXPECT_EQ(strFolder, strWritten.Left(strFolder.GetLength()));
        EXPECT_EQ(L".extension-far-too-long-for-a-pro", strWritten.Right(33));
    }
    // The last 37 characters are "w[1]" and the 33 of the extension, so room for the number was
    // made by cutting the name.
    EXPECT_EQ(L"w[1]", strNext.Mid(strNext.GetLength() - 37, 4));
    EXPECT_EQ("x", ReadFileText(strPath));
    EXPECT_EQ("y", ReadFileText(strNext));
    DeleteFileW(strPath);
    DeleteFileW(strNext);
    // Works only on an empty directory, hence after both files are deleted.
    RemoveDirectoryW(strSub);
}

TEST(AttachmentFileName, MissingFolderFailsWithoutAFile)
{
    CString strPath = L"unchanged";
    EXPECT_FALSE(WriteAttachmentToNewFile(L"Z:\\no\\such\\folder\\", L"a.txt", MakeData("x"), strPath));
    // On failure the output path keeps its former value.
    EXPECT_EQ(L"unchanged", strPath);
}
