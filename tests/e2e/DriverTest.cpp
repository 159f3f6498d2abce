// The driver's own mechanics against the program as it is: a start on a
// prepared file, the main window and its hand-over, a command, the pixels,
// the close, and the results read back; then a second start of the same
// installation.
#include "DataFileBuilder.h"
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "app/model/FolderItem.h"

#include <gtest/gtest.h>

namespace
{
// Ids of the note lines of an outline that the earlier outline lacks.
std::vector<std::string> NewNoteIds(const std::string& before, const std::string& after)
{
    std::vector<std::string> ids;
    for (size_t at = after.find("note "); at != std::string::npos; at = after.find("note ", at + 1))
    {
        std::string id = after.substr(at + 5, 32);
        if (before.find(id) == std::string::npos)
        {
            ids.push_back(id);
        }
    }
    return ids;
}
} // namespace

TEST(ProgramDriverTest, PreparedFileStartsHandsOverRunsACommandAndReadsBack)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.IsReady());
    {
        DataFileBuilder builder(driver.DataFile());
        ASSERT_TRUE(builder.IsOpen());
        CFolderItem* pFolder = builder.AddFolder(builder.Root(), L"Projects");
        builder.AddNote(pFolder, L"Plan", L"first line\rsecond l\x00EDne");
    }
    ASSERT_TRUE(driver.WritePrefs(L"ViewShowStatusBar=true\r\n"));
    const std::string before = driver.OutlineCaptions();
    EXPECT_NE(std::string::npos, before.find("  folder \"Projects\"\n    note \"Plan\"\n")) << before;
    const std::string idsBefore = driver.Outline();

    ASSERT_TRUE(driver.Start()) << CStringA(driver.ReadLog()).GetString();
    HWND hMain = driver.MainWindow();
    wchar_t className[256] = {};
    GetClassNameW(hMain, className, 256);
    EXPECT_STREQ(L"Quillmarsh Organizer Main Window #QZ#", className);

    // A second start of the same file hands over to this window; another
    // file is refused.
    EXPECT_EQ(1, driver.SendCopyData(ProgramIds::kCopyDataOpenFile, driver.DataFile()));
    EXPECT_EQ(0, driver.SendCopyData(ProgramIds::kCopyDataOpenFile, driver.File(L"other.ddb")));

    // The window is painted: more than one colour on screen.
    int nWidth = 0;
    int nHeight = 0;
    std::vector<DWORD> pixels = driver.ReadPixels(hMain, &nWidth, &nHeight);
    ASSERT_FALSE(pixels.empty());
    EXPECT_GT(ProgramDriver::CountNonBackground(pixels), 50) << nWidth << "x" << nHeight;

    ASSERT_TRUE(PutTextOnClipboard(L"from the driver"));
    ASSERT_TRUE(driver.Command(ProgramIds::kPasteAsNewNote));
    EXPECT_EQ(0, driver.Close());

    // One new note, wherever the window puts it, holds the clipboard's text.
    const std::string after = driver.OutlineCaptions();
    std::vector<std::string> newIds = NewNoteIds(idsBefore, driver.Outline());
    ASSERT_EQ(1u, newIds.size()) << after;
    std::string pasted;
    ASSERT_TRUE(driver.NoteText(CString(newIds[0].c_str()), pasted));
    EXPECT_EQ("from the driver", pasted.substr(0, pasted.find_last_not_of("\r\n") + 1));
    std::string text;
    ASSERT_TRUE(driver.NoteText(L"Projects/Plan", text));
    EXPECT_EQ("first line\r\nsecond l\xC3\xADne", text.substr(0, text.find_last_not_of("\r\n") + 1));
    EXPECT_FALSE(driver.NoteText(L"Projects/Missing", text));
    CString log = driver.ReadLog();
    EXPECT_GE(log.Find(L"Shutdown: Deinitializing lib connector..."), 0);
    EXPECT_EQ(driver.DataFile(), driver.ReadPref(L"RecentFilePath"));
    EXPECT_EQ(CString(L"Vevo Rovar"), driver.ReadPref(L"SkinThemeName"));

    // The same installation starts again on the changed file.
    ASSERT_TRUE(driver.Start());
    EXPECT_EQ(0, driver.Close());
    CString second = driver.ReadLog();
    int nFirstDone = second.Find(L"Init: Done!");
    EXPECT_GE(second.Find(L"Init: Done!", nFirstDone + 1), 0);
    EXPECT_EQ(after, driver.OutlineCaptions());
}

// Input through the real queue reaches the program's window in front.
TEST(ProgramDriverTest, KeysReachTheWindowInFront)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.IsReady());
    ASSERT_TRUE(driver.WritePrefs());
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(driver.BringToFront());
    // Alt+F4 closes the window as the system menu does.
    driver.PressKey(VK_F4, {VK_MENU});
    EXPECT_EQ(0, driver.WaitForExit(ProgramDriver::kStartTimeoutMs));
}
