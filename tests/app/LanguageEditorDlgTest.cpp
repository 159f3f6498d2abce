// The language editor's frame: it holds no data, Save, Upload and Enter do
// nothing, Cancel and the close box end it.
#include "app/dialogs/LanguageEditorDlg.h"
#include "app/dialogs/LanguageStringList.h"

#include "Shared/core/Language.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace
{
// Holds the action for the timer callback, which has no other way to reach it. The action receives
// the window handle of the dialog.
std::function<void(HWND)> g_action;

// Keeps the timer running until the dialog is visible and an action is set, then stops it so that
// the action runs once.
void CALLBACK RunAction(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    const HWND hDialog = ::FindWindowW(L"LanguageEditorDlg", nullptr);
    if (hDialog == nullptr || !::IsWindowVisible(hDialog) || !g_action)
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    // Works on a copy, so the function being executed stays alive even if g_action is changed
    // meanwhile.
    std::function<void(HWND)> action = g_action;
    action(hDialog);
}

// Binary mode avoids line end translation, so two reads compare byte for byte. A file that cannot
// be opened gives an empty string, which the caller has to rule out.
std::string ReadBytes(const CString& strPath)
{
    std::ifstream file(strPath.GetString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Passes the same number and signature that the main app connector reports as its minimum resource
// build number and project signature.
class EditorHost : public TestLogHost
{
public:
    EditorHost() : TestLogHost(110, L"Quillmarsh Project") {}
    unsigned GetBuildNumber() override { return 100000; }
};

class LanguageEditorDlgTest : public ::testing::Test
{
protected:
    LanguageEditorDlgTest() : m_language(FindResourceFolder(GetModuleFolder(), ResourceFolderLanguages)) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_language.Load(L"English (Default)"));
        ASSERT_TRUE(m_skin.Load(L"Vevo Rovar", false));
    }

    // The action must end the dialog, or DoModal keeps running. It is cleared afterwards because
    // it may refer to locals of the calling test.
    int Run(CLanguageEditorDlg& dialog, const std::function<void(HWND)>& action)
    {
        g_action = action;
        ::SetTimer(nullptr, 0, 20, &RunAction);
        const int nResult = dialog.DoModal(true);
        g_action = nullptr;
        return nResult;
    }

    // Declared before the language and skin, so it exists while they load and is destroyed after
    // them.
    EditorHost m_host;
    CLanguage m_language;
    CSkin m_skin;
};
} // namespace

TEST_F(LanguageEditorDlgTest, SaveUploadAndEnterLeaveItOpenAndTheModuleAlone)
{
    const CString strModule = FindResourceFolder(GetModuleFolder(), ResourceFolderLanguages) + L"English.lng";
    const std::string before = ReadBytes(strModule);
    // Without this, an unreadable module would compare equal to itself at the end and prove
    // nothing.
    ASSERT_FALSE(before.empty());
    CLanguageEditorDlg dialog(nullptr, &m_language);
    ASSERT_NE(nullptr, dialog.GetSafeHwnd());
    bool bOpenAfterAll = false;
    const int nResult = Run(dialog, [&](HWND hWnd) {
        dialog.GetModuleNameField()->SetText(L"Deutsch", true);
        dialog.GetTranslationField()->SetText(L"Abbrechen", true);
        for (int nId : {CLanguageEditorDlg::kSaveButtonId, CLanguageEditorDlg::kUploadButtonId, IDOK})
        {
            ::SendMessageW(hWnd, WM_COMMAND, static_cast<WPARAM>(nId), 0);
        }
        // Calls the handler directly as well, in addition to the IDOK command sent in the loop.
        dialog.OnOK();
        // Visibility has to be sampled inside the action, before the cancel that follows ends the
        // modal run.
        bOpenAfterAll = ::IsWindowVisible(hWnd) != FALSE;
        ::SendMessageW(hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(bOpenAfterAll);
    EXPECT_EQ(IDCANCEL, nResult);
    CString strName;
    // The typed name can still be read after the run, so neither the ignored commands nor the
    // cancel reset the field.
    dialog.GetModuleNameField()->GetText(strName);
    EXPECT_STREQ(L"Deutsch", strName);
    EXPECT_EQ(0, dialog.GetStringList()->GetRowCount());
    EXPECT_EQ(before, ReadBytes(strModule));
}

TEST_F(LanguageEditorDlgTest, CloseBoxEndsWithCancel)
{
    CLanguageEditorDlg dialog(nullptr, &m_language);
    ASSERT_NE(nullptr, dialog.GetSafeHwnd());
    // WM_CLOSE takes the path of the window's close box, which must give the same result as the
    // Cancel button.
    EXPECT_EQ(IDCANCEL, Run(dialog, [](HWND hWnd) { ::SendMessageW(hWnd, WM_CLOSE, 0, 0); }));
}

TEST_F(LanguageEditorDlgTest, ListHasTwoColumnsSplitThirtySeventy)
{
    CLanguageEditorDlg dialog(nullptr, &m_language);
    CLanguageStringList* pList = dialog.GetStringList();
    ASSERT_NE(nullptr, pList);
    EXPECT_STREQ(L"Language Editor", dialog.GetWindowText());
    ASSERT_EQ(2, pList->GetColumnCount());
    // Brings the widths up to date with the list's current size before they are read.
    pList->RecalcColumnWidths();
    const int nFirst = pList->GetColumnWidth(0);
    const int nSecond = pList->GetColumnWidth(1);
    ASSERT_GT(nFirst + nSecond, 0);
    // Pixel widths are whole numbers, so the share may lie between 0.28 and 0.32. Widths of 75 and
    // 175 would give exactly 0.3.
    EXPECT_NEAR(0.3, static_cast<double>(nFirst) / (nFirst + nSecond), 0.02);
    RECT rect = {};
    pList->GetWindowRect(&rect);
    EXPECT_GE(rect.right - rect.left, 250);
    EXPECT_GE(rect.bottom - rect.top, 150);
}
