// The global search in the running program: a query typed into the dialog
// while the folder holding most hits is deleted for good, then the filter.
#include "DataFileBuilder.h"
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "app/model/FolderItem.h"

#include <gtest/gtest.h>

using namespace ProgramIds;

namespace
{
const UINT kToolsSearch = 2700;
const UINT kSearchFilter = 40005;
const wchar_t kSearchClass[] = L"GlobalSrchDlg";
const wchar_t kGridClass[] = L"QmGrid";
const int kOldNotes = 1500;

class SearchJourney : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_driver.IsReady()); }

    ProgramDriver m_driver;
};
} // namespace

TEST_F(SearchJourney, TypingWhileTheFolderOfHitsIsDeletedThenFilter)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pOld = builder.AddFolder(builder.Root(), L"Old");
        for (int i = 0; i < kOldNotes; ++i)
        {
            builder.AddNote(pOld, L"Gone", L"an old marker line");
        }
        CFolderItem* pKeep = builder.AddFolder(builder.Root(), L"Keep");
        builder.AddNote(pKeep, L"Kept", L"one marker kept");
        builder.Expand(pKeep);
    }
    ASSERT_TRUE(m_driver.WritePrefs());
    ASSERT_TRUE(m_driver.Start()) << CStringA(m_driver.ReadLog()).GetString();
    if (!m_driver.HasNoteTree())
    {
        m_driver.Kill();
        GTEST_SKIP() << "no note tree";
    }
    // Rows: [root], Old, Keep, Kept: Old is current.
    m_driver.BringToFront();
    m_driver.Send(kFocusTree, 0, 0);
    m_driver.PressKey(VK_HOME);
    m_driver.PressKey(VK_DOWN);
    m_driver.Settle();

    ASSERT_TRUE(m_driver.Command(kToolsSearch));
    const HWND hDialog = m_driver.WaitForTopLevel(kSearchClass, 5000);
    ASSERT_NE(nullptr, hDialog);
    const HWND hQuery = ::FindWindowExW(hDialog, nullptr, kEditorClass, nullptr);
    ASSERT_NE(nullptr, hQuery);
    for (const wchar_t* p = L"marker"; *p != 0; ++p)
    {
        ::PostMessageW(hQuery, WM_CHAR, *p, 1);
    }
    // Old is deleted for good (Shift) while the typed query is searched.
    m_driver.BringToFront();
    m_driver.Send(kFocusTree, 0, 0);
    m_driver.PressKey(VK_DELETE, {VK_SHIFT});
    CString strAsked;
    EXPECT_EQ(1, m_driver.AnswerMessageBoxes(IDYES, 5000, &strAsked)) << CStringA(strAsked).GetString();
    EXPECT_NE(-1, strAsked.Find(L"folder")) << CStringA(strAsked).GetString();
    m_driver.Settle();
    ASSERT_TRUE(m_driver.IsRunning());
    ASSERT_TRUE(::IsWindow(hDialog));

    // Filter closes the dialog once the search running now has ended.
    // The rows of Old's notes went with them: one row (Kept) is left.
    // The search that follows the delete runs from a timer: wait for it.
    const HWND hList = ::FindWindowExW(hDialog, nullptr, kGridClass, nullptr);
    for (int i = 0; i < 100 && m_driver.FindRowCenters(hList).size() != 1u; ++i)
    {
        ::Sleep(100);
    }
    EXPECT_EQ(1u, m_driver.FindRowCenters(hList).size());
    ::PostMessageW(hDialog, WM_COMMAND, kSearchFilter, 0);
    for (int i = 0; i < 100 && ::IsWindow(hDialog); ++i)
    {
        ::Sleep(50);
    }
    m_driver.Settle();
    EXPECT_FALSE(::IsWindow(hDialog)) << CStringA(m_driver.ReadLog()).GetString();
    // The filtered tree: its notice (two lines), the root, Keep and Kept.
    EXPECT_EQ(5u, m_driver.FindRowCenters(m_driver.FindChild(kTreeClass)).size());

    ASSERT_EQ(0, m_driver.Close());
    EXPECT_FALSE(m_driver.CaptionPath(L"Kept").IsEmpty()) << m_driver.OutlineCaptions();
}

