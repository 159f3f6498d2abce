/*
 * Runs file dialogs without showing any, by answering them from a callback or from a script file
 * named in an environment variable. The CFileDialogAnswers fixture installs the callback, records
 * what the dialog passed to it and returns a prepared choice. The ScriptedFileDialogs fixture
 * writes the script that successive dialogs consume line by line. Callback and variable both
 * outlive a single dialog, so they have to be cleared before the next test.
 */
#include "Shared/framework/CFileDialog.h"
#include "Shared/framework/FileDialogScript.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Answers every file dialog with the given choice and keeps what it saw.
class CFileDialogAnswers : public ::testing::Test
{
protected:
    // The callback holds a pointer to this fixture, so it must not outlive the test.
    void TearDown() override { CFileDialog::SetSeam(nullptr); }

    // The answer is captured by value, so the caller's object may go away before the dialog runs.
    // The strings are copied into members, because the structure and its pointers are only
    // borrowed during the call. A null title or folder is recorded as empty.
    void Answer(FileDialogAnswer answer)
    {
        CFileDialog::SetSeam([this, answer](const OPENFILENAMEW& ofn, BOOL bOpen) {
            m_bOpenSeen = bOpen;
            m_nMaxFile = ofn.nMaxFile;
            m_strTitle = ofn.lpstrTitle != nullptr ? ofn.lpstrTitle : L"";
            m_strFolder = ofn.lpstrInitialDir != nullptr ? ofn.lpstrInitialDir : L"";
            m_filter.clear();
            // The filter is a run of zero-terminated strings closed by an empty one. Each step
            // skips a string and its terminator, and a null filter records nothing.
            for (const wchar_t* p = ofn.lpstrFilter; p != nullptr && *p != 0; p += wcslen(p) + 1)
            {
                m_filter.push_back(p);
            }
            return answer;
        });
    }

    BOOL m_bOpenSeen = FALSE;
    DWORD m_nMaxFile = 0;
    CString m_strTitle;
    CString m_strFolder;
    std::vector<CString> m_filter;
};

std::vector<CString> AllPaths(const CFileDialog& dialog)
{
    std::vector<CString> paths;
    // The loop has no step of its own: GetNextPathName advances pos and sets it to null after the
    // last path.
    for (POSITION pos = dialog.GetStartPosition(); pos != nullptr;)
    {
        paths.push_back(dialog.GetNextPathName(pos));
    }
    return paths;
}
} // namespace

TEST_F(CFileDialogAnswers, OpenPassesFilterFolderAndTitleAndReturnsThePath)
{
    Answer({TRUE, L"C:\\data", {L"notes.ddb"}});
    CFileDialog dialog(TRUE, L"ddb", nullptr, OFN_FILEMUSTEXIST, L"Data (*.ddb)|*.ddb|All files|*.*||");
    // These fields go straight into the structure, so they have to be set before DoModal.
    dialog.m_ofn.lpstrInitialDir = L"C:\\data";
    dialog.m_ofn.lpstrTitle = L"Open file";
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(m_bOpenSeen);
    EXPECT_EQ((std::vector<CString>{L"Data (*.ddb)", L"*.ddb", L"All files", L"*.*"}), m_filter);
    EXPECT_EQ(CString(L"C:\\data"), m_strFolder);
    EXPECT_EQ(CString(L"Open file"), m_strTitle);
    EXPECT_EQ(CString(L"C:\\data\\notes.ddb"), dialog.GetPathName());
    EXPECT_EQ(CString(L"notes.ddb"), dialog.GetFileName());
    EXPECT_EQ(CString(L"ddb"), dialog.GetFileExt());
    EXPECT_EQ((std::vector<CString>{L"C:\\data\\notes.ddb"}), AllPaths(dialog));
}

TEST_F(CFileDialogAnswers, SaveAndCancel)
{
    Answer({FALSE, L"", {}});
    CFileDialog dialog(FALSE, L"txt", L"export.txt");
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_FALSE(m_bOpenSeen);
    // Error 0 tells a plain cancel from a failure, since DoModal returns IDCANCEL for both.
    EXPECT_EQ(0u, dialog.GetError());
    // No path may be listed, although the dialog was given export.txt as its initial name.
    EXPECT_EQ(nullptr, dialog.GetStartPosition());
}

TEST_F(CFileDialogAnswers, MultiSelectListsEveryFileInItsLargeBuffer)
{
    Answer({TRUE, L"C:\\pics", {L"a.png", L"b.png", L"c.gif"}});
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
    ASSERT_EQ(IDOK, dialog.DoModal());
    // The test sets no size itself, so the dialog must have provided this buffer for multiple
    // selection.
    EXPECT_EQ(266240u, m_nMaxFile);
    EXPECT_EQ((std::vector<CString>{L"C:\\pics\\a.png", L"C:\\pics\\b.png", L"C:\\pics\\c.gif"}), AllPaths(dialog));
}

TEST_F(CFileDialogAnswers, MultiSelectThatOverflowsTheBufferFailsWhole)
{
    FileDialogAnswer answer{TRUE, L"C:\\many", {}};
    CString name;
    for (int i = 0; i < 6000; ++i)
    {
        name.Format(L"a rather long file name number %05d of the many.txt", i); // 6000 x 52 > 266240
        answer.names.push_back(name);
    }
    Answer(answer);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
    // An overflow must not yield a shortened list: the call fails, the error says why, and there
    // is no first position.
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(static_cast<DWORD>(FNERR_BUFFERTOOSMALL), dialog.GetError());
    EXPECT_EQ(nullptr, dialog.GetStartPosition());
}

namespace
{
// Sets the answer script of whole-program runs for one test.
class ScriptedFileDialogs : public ::testing::Test
{
protected:
    // The process id keeps test processes that run side by side from sharing a script. Only the
    // path is set here, and the file appears with WriteScript.
    void SetUp() override
    {
        wchar_t folder[MAX_PATH];
        ::GetTempPathW(MAX_PATH, folder);
        // GetTempPathW returns a path that ends in a backslash, so the format adds none.
        m_strScript.Format(L"%sqm_dialog_script_%lu.txt", folder, ::GetCurrentProcessId());
        ::SetEnvironmentVariableW(CFileDialogScript::kVariable, m_strScript);
    }
    // Without this, dialogs in later tests would still be pointed at this script.
    void TearDown() override
    {
        ::SetEnvironmentVariableW(CFileDialogScript::kVariable, nullptr);
        ::DeleteFileW(m_strScript);
    }

    // Writes the bytes unchanged up to the first zero, which lets a test choose encoding and line
    // ends. A second call replaces the earlier script.
    void WriteScript(const char* pszText)
    {
        HANDLE hFile = ::CreateFileW(m_strScript, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD nWritten = 0;
        ::WriteFile(hFile, pszText, static_cast<DWORD>(strlen(pszText)), &nWritten, nullptr);
        ::CloseHandle(hFile);
    }

    CString m_strScript;
};
} // namespace

// Lines answer the dialogs in order; a multiple choice gives every path; a
// cancelled line and a used-up script give IDCANCEL, never a stale path.
TEST_F(ScriptedFileDialogs, LinesAnswerDialogsInOrderAndRunOut)
{
    // The script starts with a UTF-8 byte order mark and mixes both kinds of line end. The literal
    // is split after the mark because the C of the path is a hex digit and would be read as part
    // of the escape.
    WriteScript("\xEF\xBB\xBF" "C:\\in\\one.txt\r\nC:\\in\\a.enex|C:\\in\\b.txt\ncancel\nC:\\out\\\xC3\xA9t\xC3\xA9.htm\n");
    CFileDialog single(TRUE, L"txt", nullptr, OFN_FILEMUSTEXIST, L"All|*.*||");
    ASSERT_EQ(IDOK, single.DoModal());
    EXPECT_EQ(CString(L"C:\\in\\one.txt"), single.GetPathName());

    CFileDialog multiple(TRUE, L"txt", nullptr, OFN_ALLOWMULTISELECT, L"All|*.*||");
    ASSERT_EQ(IDOK, multiple.DoModal());
    EXPECT_EQ((std::vector<CString>{L"C:\\in\\a.enex", L"C:\\in\\b.txt"}), AllPaths(multiple));

    CFileDialog cancelled(FALSE, L"htm", L"old.htm");
    EXPECT_EQ(IDCANCEL, cancelled.DoModal());
    // The initial name old.htm must not show through after a cancel.
    EXPECT_EQ(CString(), cancelled.GetPathName());

    CFileDialog save(FALSE, L"htm", nullptr);
    ASSERT_EQ(IDOK, save.DoModal());
    // The two UTF-8 bytes of each accented letter arrive as one wide character.
    EXPECT_EQ(CString(L"C:\\out\\\x00E9t\x00E9.htm"), save.GetPathName());

    // The four lines are used up by now, so the fifth dialog is cancelled.
    CFileDialog over(TRUE, L"txt", nullptr);
    EXPECT_EQ(IDCANCEL, over.DoModal());
}

// The in-process seam of unit tests comes first.
TEST_F(ScriptedFileDialogs, InProcessSeamWins)
{
    WriteScript("C:\\script.txt\n");
    CFileDialog::SetSeam([](const OPENFILENAMEW&, BOOL) { return FileDialogAnswer{TRUE, L"", {L"C:\\seam.txt"}}; });
    CFileDialog dialog(TRUE);
    ASSERT_EQ(IDOK, dialog.DoModal());
    // TearDown of this fixture clears only the script, so the callback is removed here.
    CFileDialog::SetSeam(nullptr);
    EXPECT_EQ(CString(L"C:\\seam.txt"), dialog.GetPathName());
}
