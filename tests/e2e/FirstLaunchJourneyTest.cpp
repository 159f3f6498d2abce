// The first start: with no preferences yet the wizard comes before the main
// window; a language chosen there switches its texts at once and stays, the
// uses picked there fill the data file with the sample folders, and the next
// start goes straight to the main window.
#include "ProgramDriver.h"

#include "app/model/DataCenter.h"
#include "Shared/core/Language.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

namespace
{
const wchar_t kWizardClass[] = L"FirstLaunchWizardDlg";
const int kNextId = 50001;
const int kPersonalId = 50004;
const int kSchoolId = 50006;

const wchar_t kSecondLanguage[] = L"Second Test";

// A second language module: the English one with its description and a
// few wizard texts changed.
bool WriteSecondModule(ProgramDriver& driver)
{
    std::string bytes;
    if (!ReadFileBytes(driver.File(L"Languages\\English.lng"), bytes) || bytes.size() < 2)
    {
        return false;
    }
    CString text(reinterpret_cast<const wchar_t*>(bytes.data()), static_cast<int>(bytes.size() / sizeof(wchar_t)));
    const struct
    {
        LPCWSTR pszFrom;
        LPCWSTR pszTo;
    } changes[] = {{L"FileDescription=English (Default)", L"FileDescription=Second Test"},
                   {L"\nNEXT_BUTTON=Forward", L"\nNEXT_BUTTON=Onward"},
                   {L"\nWIZARDDLG_CAPTION=Getting Started", L"\nWIZARDDLG_CAPTION=First Steps"}};
    for (const auto& change : changes)
    {
        if (text.Replace(change.pszFrom, change.pszTo) != 1)
        {
            return false;
        }
    }
    const std::string out(reinterpret_cast<const char*>(text.GetString()), text.GetLength() * sizeof(wchar_t));
    return WriteFileBytes(driver.File(L"Languages\\Second.lng"), out);
}

CString WindowText(HWND hWnd)
{
    wchar_t text[256] = {};
    ::GetWindowTextW(hWnd, text, 256);
    return text;
}

struct TextSearch
{
    LPCWSTR pszText;
    HWND hFound;
};

BOOL CALLBACK FindByText(HWND hWnd, LPARAM lParam)
{
    auto* pSearch = reinterpret_cast<TextSearch*>(lParam);
    if (::IsWindowVisible(hWnd) && WindowText(hWnd) == pSearch->pszText)
    {
        pSearch->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

// The visible child showing the text (the language choice shows its item).
HWND FindChildByText(HWND hParent, LPCWSTR pszText)
{
    TextSearch search = {pszText, nullptr};
    ::EnumChildWindows(hParent, &FindByText, reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

int CountOf(const CString& strText, LPCWSTR pszPart)
{
    int nCount = 0;
    for (int nAt = strText.Find(pszPart); nAt >= 0; nAt = strText.Find(pszPart, nAt + 1))
    {
        ++nCount;
    }
    return nCount;
}

// A new data file with the sample content the data model makes for the
// uses, in the installation's English texts.
bool MakeSampleFile(const CString& strPath, const CString& strLanguages, bool bPersonal, bool bSchool)
{
    TestLogHost host(110, L"Quillmarsh Project"); // the signature the module must carry
    CLanguage language(strLanguages);
    if (!language.Load(L"English (Default)"))
    {
        return false;
    }
    CDataCenter data(&language, false);
    ::DeleteFileW(strPath);
    if (!data.CreateFile(strPath, nullptr))
    {
        return false;
    }
    const bool bOk = data.GenerateSampleTree(bPersonal, false, bSchool, false, false);
    data.CloseFile();
    return bOk;
}
} // namespace

TEST(FirstLaunchJourney, WizardOnFirstStartSwitchesLanguageFillsSampleTreeAndComesOnlyOnce)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.IsReady());
    // No preferences file: the first start.
    ::DeleteFileW(driver.File(L"Quillmarsh.cnfg"));
    ASSERT_TRUE(WriteSecondModule(driver));
    ASSERT_TRUE(driver.StartWithoutFile());
    const HWND hWizard = driver.WaitForTopLevel(kWizardClass, ProgramDriver::kStartTimeoutMs);
    ASSERT_NE(nullptr, hWizard) << CStringA(driver.ReadLog()).GetString();
    EXPECT_EQ(nullptr, driver.MainWindow());
    EXPECT_GE(driver.ReadLog().Find(L"Init: Launching the First Start Wizard window..."), 0);

    // The other language: the wizard's texts change at once. Its choices
    // are sorted, so the second module is item 2.
    const HWND hLanguage = FindChildByText(hWizard, L"English (Default)");
    ASSERT_NE(nullptr, hLanguage);
    EXPECT_STREQ(L"Forward", WindowText(::GetDlgItem(hWizard, kNextId)));
    ::SendMessageW(hLanguage, WM_COMMAND, 2, 0);
    EXPECT_STREQ(kSecondLanguage, WindowText(hLanguage));
    EXPECT_STREQ(L"Onward", WindowText(::GetDlgItem(hWizard, kNextId)));
    EXPECT_STREQ(L"First Steps", WindowText(hWizard));

    // Forward to the uses, tick two of them with the mouse, close.
    ::SendMessageW(hWizard, WM_COMMAND, kNextId, 0);
    ::SetForegroundWindow(hWizard);
    for (int nId : {kPersonalId, kSchoolId})
    {
        const HWND hCheck = ::GetDlgItem(hWizard, nId);
        ASSERT_NE(nullptr, hCheck);
        ASSERT_TRUE(::IsWindowVisible(hCheck));
        RECT rect = {};
        ::GetClientRect(hCheck, &rect);
        driver.Click(hCheck, POINT{rect.left + 6, (rect.top + rect.bottom) / 2});
    }
    const HWND hClose = ::GetDlgItem(hWizard, IDOK);
    ASSERT_NE(nullptr, hClose);
    driver.ClickCenter(hClose);
    ASSERT_TRUE(driver.WaitForStartup()) << CStringA(driver.ReadLog()).GetString();
    EXPECT_FALSE(::IsWindow(hWizard));
    EXPECT_STREQ(L"false", driver.ReadPref(L"StartupShowFirstLaunchWizard"));
    EXPECT_STREQ(kSecondLanguage, driver.ReadPref(L"LanguagePath"));
    EXPECT_EQ(0, driver.Close());

    const CString strDataFile = driver.ReadPref(L"RecentFilePath");
    ASSERT_FALSE(strDataFile.IsEmpty());
    const CString strExpectedFile = driver.File(L"expected.ddb");
    ASSERT_TRUE(MakeSampleFile(strExpectedFile, driver.File(L"Languages\\"), true, true));
    driver.SetDataFile(strExpectedFile);
    const std::string expected = driver.OutlineCaptions();
    driver.SetDataFile(strDataFile);
    const std::string actual = driver.OutlineCaptions();
    EXPECT_NE(std::string::npos, expected.find("Diary")) << expected;
    EXPECT_NE(std::string::npos, expected.find("Subjects")) << expected;
    EXPECT_EQ(expected, actual);

    // The second start: no wizard, the same tree.
    ASSERT_TRUE(driver.StartWithoutFile());
    ASSERT_TRUE(driver.WaitForStartup()) << CStringA(driver.ReadLog()).GetString();
    EXPECT_TRUE(FindProcessWindows(driver.Run().ProcessId(), kWizardClass).empty());
    EXPECT_EQ(0, driver.Close());
    EXPECT_LE(CountOf(driver.ReadLog(), L"Launching the First Start Wizard"), 1); // the first start's, if the log is kept
    EXPECT_EQ(expected, driver.OutlineCaptions());
}
