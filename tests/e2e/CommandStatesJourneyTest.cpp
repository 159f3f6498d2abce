// The menus follow the state, read from the open menus as a user sees them:
// the Undo item names the typing, Paste is there only with something on the
// clipboard, the skins menu switches the skin at once, the recent files are
// listed and one of them opens.
#include "DataFileBuilder.h"
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "app/model/FolderItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ProgramIds;

namespace
{
const int kFileMenu = 0;
const int kEditMenu = 1;
const int kViewMenu = 3;

// The line of the menu text that starts with the item's text ('&' marks
// left out of the comparison); empty when there is none.
CString MenuLine(const CString& strMenu, const CString& strItem)
{
    int nStart = 0;
    while (nStart <= strMenu.GetLength())
    {
        int nEnd = strMenu.Find(L'\n', nStart);
        if (nEnd < 0)
        {
            nEnd = strMenu.GetLength();
        }
        CString strLine = strMenu.Mid(nStart, nEnd - nStart);
        CString strPlain = strLine;
        strPlain.Remove(L'&');
        if (strPlain.Left(strItem.GetLength()) == strItem)
        {
            return strPlain;
        }
        nStart = nEnd + 1;
    }
    return CString();
}

// The 0-based line of the menu text that is exactly the text; -1 when none.
int LineIndex(const CString& strMenu, const CString& strText)
{
    int nLine = 0;
    for (int nStart = 0; nStart <= strMenu.GetLength(); ++nLine)
    {
        int nEnd = strMenu.Find(L'\n', nStart);
        if (nEnd < 0)
        {
            nEnd = strMenu.GetLength();
        }
        if (strMenu.Mid(nStart, nEnd - nStart) == strText)
        {
            return nLine;
        }
        nStart = nEnd + 1;
    }
    return -1;
}

int LineCount(const CString& strMenu)
{
    int nLines = strMenu.IsEmpty() ? 0 : 1;
    for (int i = 0; i < strMenu.GetLength(); ++i)
    {
        nLines += strMenu[i] == L'\n' ? 1 : 0;
    }
    return nLines;
}

// The 0-based line carrying the check mark; -1 when none does.
int CheckedLine(const CString& strMenu)
{
    const int nAt = strMenu.Find(L"(checked)");
    if (nAt < 0)
    {
        return -1;
    }
    return LineCount(strMenu.Left(nAt)) - 1;
}

bool IsDisabled(const CString& strLine)
{
    return strLine.Find(L"(disabled)") >= 0;
}

bool PutTextOnClipboard(LPCWSTR pszText)
{
    if (!OpenClipboard(nullptr))
    {
        return false;
    }
    EmptyClipboard();
    bool bDone = true;
    if (pszText != nullptr)
    {
        const size_t nBytes = (wcslen(pszText) + 1) * sizeof(wchar_t);
        HGLOBAL hData = GlobalAlloc(GMEM_MOVEABLE, nBytes);
        bDone = hData != nullptr;
        if (bDone)
        {
            memcpy(GlobalLock(hData), pszText, nBytes);
            GlobalUnlock(hData);
            bDone = SetClipboardData(CF_UNICODETEXT, hData) != nullptr;
        }
    }
    CloseClipboard();
    return bDone;
}

std::string Narrow(const CString& strText)
{
    return CStringA(strText).GetString();
}
} // namespace

TEST(CommandStatesJourney, UndoLabelPasteStateAndRecentFiles)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.IsReady());
    const CString strOther = driver.File(L"other.ddb");
    {
        DataFileBuilder builder(strOther);
        builder.AddNote(builder.Root(), L"Elsewhere", L"other text");
    }
    {
        DataFileBuilder builder(driver.DataFile());
        CFolderItem* pInbox = builder.AddFolder(builder.Root(), L"Inbox");
        builder.AddNote(pInbox, L"Draft", L"draft text");
        builder.Expand(pInbox);
    }
    ASSERT_TRUE(driver.WritePrefs(L"OtherPrefsAutoSaveData=false\r\nRecentlyOpenedFile0=" + strOther + L"\r\n"));
    ASSERT_TRUE(PutTextOnClipboard(nullptr));
    if (!driver.StartWithTree())
    {
        GTEST_SKIP() << "the program's main window has no note tree yet: journey skipped";
    }

    // The tree active, nothing on the clipboard: Paste is off, Undo plain.
    driver.FocusTree();
    driver.PressKey(VK_END);
    HWND hMenu = driver.OpenBarMenu(kEditMenu);
    ASSERT_NE(nullptr, hMenu) << "the Edit menu did not open";
    CString strEdit = ProgramDriver::MenuText(hMenu);
    driver.CloseMenus();
    EXPECT_TRUE(IsDisabled(MenuLine(strEdit, L"Paste"))) << Narrow(strEdit);
    EXPECT_TRUE(IsDisabled(MenuLine(strEdit, L"Undo"))) << Narrow(strEdit);

    // Typing in the note: Undo names it; text on the clipboard: Paste is on.
    HWND hEditor = driver.FindChild(kEditorClass);
    ASSERT_NE(nullptr, hEditor);
    driver.ClickCenter(hEditor);
    driver.PressKey(VK_END, {VK_CONTROL});
    driver.TypeText(L" typed");
    ASSERT_TRUE(PutTextOnClipboard(L"from the clipboard"));
    hMenu = driver.OpenBarMenu(kEditMenu);
    ASSERT_NE(nullptr, hMenu);
    strEdit = ProgramDriver::MenuText(hMenu);
    driver.CloseMenus();
    const CString strUndo = MenuLine(strEdit, L"Undo");
    EXPECT_EQ(CString(L"Undo Typing"), strUndo) << Narrow(strEdit);
    EXPECT_FALSE(IsDisabled(MenuLine(strEdit, L"Paste"))) << Narrow(strEdit);

    // View > Skins lists the installed skins and their variants, the one in
    // use checked; another one chosen is applied at once and checked then.
    hMenu = driver.OpenBarMenu(kViewMenu);
    ASSERT_NE(nullptr, hMenu) << "the View menu did not open";
    HWND hSkins = driver.OpenSubMenu(hMenu, L"SKI");
    ASSERT_NE(nullptr, hSkins) << Narrow(ProgramDriver::MenuText(hMenu));
    const CString strSkins = ProgramDriver::MenuText(hSkins);
    const int nCurrent = CheckedLine(strSkins);
    const int nSkins = LineCount(strSkins);
    ASSERT_GE(nCurrent, 0) << Narrow(strSkins);
    if (nSkins < 2)
    {
        driver.CloseMenus();
        ADD_FAILURE() << "one skin installed: nothing to switch to\n" << Narrow(strSkins);
    }
    else
    {
        HWND hFrame = driver.MainWindow();
        const std::vector<DWORD> before = driver.ReadPixels(hFrame);
        const int nOther = nCurrent == 0 ? 1 : 0;
        driver.PressKey(VK_HOME);
        for (int i = 0; i < nOther; ++i)
        {
            driver.PressKey(VK_DOWN);
        }
        driver.PressKey(VK_RETURN);
        driver.Settle();
        EXPECT_NE(before, driver.ReadPixels(hFrame)) << "the window looks the same after the switch";
        hMenu = driver.OpenBarMenu(kViewMenu);
        ASSERT_NE(nullptr, hMenu);
        hSkins = driver.OpenSubMenu(hMenu, L"SKI");
        ASSERT_NE(nullptr, hSkins);
        const CString strAfter = ProgramDriver::MenuText(hSkins);
        driver.CloseMenus();
        EXPECT_EQ(nOther, CheckedLine(strAfter)) << Narrow(strAfter);
    }

    // File > Recent Files lists the other file; choosing it opens it.
    hMenu = driver.OpenBarMenu(kFileMenu);
    ASSERT_NE(nullptr, hMenu) << "the File menu did not open";
    const CString strFile = ProgramDriver::MenuText(hMenu);
    EXPECT_FALSE(IsDisabled(MenuLine(strFile, L"Recent Files"))) << Narrow(strFile);
    HWND hRecent = driver.OpenSubMenu(hMenu, L"Rec");
    ASSERT_NE(nullptr, hRecent) << Narrow(strFile);
    const CString strRecent = ProgramDriver::MenuText(hRecent);
    const int nLine = LineIndex(strRecent, strOther);
    ASSERT_GE(nLine, 0) << Narrow(strRecent);
    driver.PressKey(VK_HOME);
    for (int i = 0; i < nLine; ++i)
    {
        driver.PressKey(VK_DOWN);
    }
    driver.PressKey(VK_RETURN);
    driver.Settle();
    for (DWORD nStart = GetTickCount(); GetTickCount() - nStart < 20000; Sleep(100))
    {
        wchar_t szTitle[512] = {};
        GetWindowTextW(driver.MainWindow(), szTitle, 512);
        if (CString(szTitle).Find(L"other.ddb") >= 0)
        {
            break;
        }
        driver.AnswerMessageBoxes(IDYES, 200);
    }
    wchar_t szTitle[512] = {};
    GetWindowTextW(driver.MainWindow(), szTitle, 512);
    EXPECT_GE(CString(szTitle).Find(L"other.ddb"), 0) << Narrow(szTitle);
    EXPECT_EQ(0, driver.Close()) << Narrow(driver.ReadLog().Right(1500));

    // The typed text was stored on the way to the other file.
    std::string text;
    ASSERT_TRUE(driver.NoteText(L"Inbox/Draft", text));
    EXPECT_EQ(0u, text.find("draft text typed")) << text;
}
