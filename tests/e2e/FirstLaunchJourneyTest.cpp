// The first start: with no preferences yet the wizard comes before the main
// window; the uses picked there fill the data file with the sample folders,
// and the next start goes straight to the main window.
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

TEST(FirstLaunchJourney, WizardOnFirstStartFillsTheSampleTreeAndComesOnlyOnce)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.IsReady());
    // No preferences file: the first start.
    ::DeleteFileW(driver.File(L"Quillmarsh.cnfg"));
    ASSERT_TRUE(driver.StartWithoutFile());
    const HWND hWizard = driver.WaitForTopLevel(kWizardClass, ProgramDriver::kStartTimeoutMs);
    ASSERT_NE(nullptr, hWizard) << CStringA(driver.ReadLog()).GetString();
    EXPECT_EQ(nullptr, driver.MainWindow());
    EXPECT_GE(driver.ReadLog().Find(L"Init: Launching the First Start Wizard window..."), 0);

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
