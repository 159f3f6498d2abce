#include "FxEditTestSupport.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/layout/UniscribeSupport.h"
#include "Shared/themes/ScreenMetrics.h"
#include "tests/framework/ChildTest.h"
#include "tests/framework/LogPixelsGuard.h"
#include "tools/editordemo/SampleNote.h"

#include <gtest/gtest.h>

namespace
{
// The first paragraph in a table cell: its insets (text rectangle against
// the cell's extent) on the left and the right.
void CellInsets(CFxEdit* pEdit, int* pLeft, int* pRight)
{
    *pLeft = *pRight = -1;
    for (int i = 0; i < pEdit->GetParagraphCount(); ++i)
    {
        if (pEdit->GetCellAddress(i, false, true).IsInTable())
        {
            const RECT cell = pEdit->GetParagraphRect(i, false);
            const RECT text = pEdit->GetParagraphRect(i, true);
            *pLeft = text.left - cell.left;
            *pRight = cell.right - text.right;
            return;
        }
    }
}

CFxEdit* LoadSample(CFxEdit* pEdit)
{
    CRichTextDocument note;
    BuildSampleNote(note);
    return pEdit != nullptr && pEdit->LoadDocument(note, 0, 0, 0, 0, 0, nullptr) ? pEdit : nullptr;
}

TEST_F(FxEditTest, CellTextIsInsetByTwoPixelsScaledToTheScreen)
{
    CFxEdit* pEdit = LoadSample(MakeEditor(FxEditModeRich));
    ASSERT_NE(nullptr, pEdit);
    int nLeft = 0;
    int nRight = 0;
    CellInsets(pEdit, &nLeft, &nRight);
    EXPECT_EQ(ScaleX(2), nLeft);
    EXPECT_EQ(ScaleX(2), nRight);
}

// Runs only in the child that EditorDpiProcess starts at 144 DPI.
TEST_F(FxEditTest, DISABLED_CellInsetsAtOneAndAHalfTimesTheDpi)
{
    ASSERT_EQ(144, GetScreenDpiX(true));
    CFxEdit* pEdit = LoadSample(MakeEditor(FxEditModeRich));
    ASSERT_NE(nullptr, pEdit);
    int nLeft = 0;
    int nRight = 0;
    CellInsets(pEdit, &nLeft, &nRight);
    EXPECT_EQ(3, nLeft);
    EXPECT_EQ(3, nRight);
}

// Runs only in the child started without the script-shaping library.
TEST_F(FxEditTest, DISABLED_TheEditorWorksWithoutUniscribe)
{
    CUniscribeSupport loader; // as the program's static one
    EXPECT_FALSE(loader.IsAvailable());
    EXPECT_FALSE(IsUniscribeAvailable());
    CFxEdit* pEdit = LoadSample(MakeEditor(FxEditModeRich));
    ASSERT_NE(nullptr, pEdit);
    pEdit->UpdateWindow();
    EXPECT_GT(pEdit->GetTotalLineCount(), 5);
    m_editors.clear(); // frees its fonts without the library
}

// Wine takes a library override for a child only from its own settings for
// that program name (not from a variable the parent sets): the test program
// runs under another name with the library disabled for that name.
class CProgramWithoutUniscribe
{
public:
    CProgramWithoutUniscribe()
    {
        wchar_t szSelf[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
        m_strPath = szSelf;
        m_strPath = m_strPath.Left(m_strPath.ReverseFind(L'\\') + 1) + kName;
        m_bReady = ::CopyFileW(szSelf, m_strPath, FALSE) &&
                   ::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"usp10", REG_SZ, L"disabled", sizeof(L"disabled")) ==
                       ERROR_SUCCESS;
    }
    ~CProgramWithoutUniscribe()
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\test_editor_no_usp10.exe");
        ::DeleteFileW(m_strPath);
    }
    bool IsReady() const { return m_bReady; }

    // The child's exit code; -1 when it did not start or end.
    int Run(LPCWSTR pszTest) const
    {
        CString strCommand;
        strCommand.Format(L"\"%s\" --gtest_filter=%s --gtest_also_run_disabled_tests", m_strPath.GetString(), pszTest);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (!::CreateProcessW(nullptr, strCommand.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &process))
        {
            return -1;
        }
        DWORD dwCode = static_cast<DWORD>(-1);
        if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        {
            ::GetExitCodeProcess(process.hProcess, &dwCode);
        }
        else
        {
            ::TerminateProcess(process.hProcess, static_cast<UINT>(-1));
        }
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return static_cast<int>(dwCode);
    }

private:
    static constexpr LPCWSTR kName = L"test_editor_no_usp10.exe";
    static constexpr LPCWSTR kKey = L"Software\\Wine\\AppDefaults\\test_editor_no_usp10.exe\\DllOverrides";
    CString m_strPath;
    bool m_bReady = false;
};

TEST(FxEditChildProcess, AMissingScriptShapingLibraryIsNoFault)
{
    {
        CUniscribeSupport loader;
        EXPECT_TRUE(loader.IsAvailable());
    }
    CProgramWithoutUniscribe program;
    ASSERT_TRUE(program.IsReady());
    EXPECT_EQ(0, program.Run(L"FxEditTest.DISABLED_TheEditorWorksWithoutUniscribe"));
}

// Changes the DPI of every process the Wine server starts meanwhile: CTest
// runs it in an entry of its own before the others.
TEST(EditorDpiProcess, CellInsetsFollowTheScreenDpi)
{
    LogPixelsGuard guard;
    ASSERT_TRUE(LogPixelsGuard::Set(LogPixelsGuard::kTestDpi));
    EXPECT_EQ(0, RunChildTest(L"FxEditTest.DISABLED_CellInsetsAtOneAndAHalfTimesTheDpi", L"QM_DPI_CHILD", L"1"));
}
} // namespace
