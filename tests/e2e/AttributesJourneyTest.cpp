// Journey through the note tree's item attributes and the item properties
// dialog: attributes set by keys, commands and picker messages are in the
// data file after closing and again after a restart, and the properties
// dialog shows the id, dates and size the data file holds.
#include "DataFileBuilder.h"
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "Shared/core/FormatUtils.h"
#include "Shared/framework/COleDateTime.h"
#include "app/model/FolderItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace ProgramIds;

namespace
{
const char kNoTree[] = "the program's main window has no note tree yet (plain frame): journey skipped";
const wchar_t kItemPropsClass[] = L"ItemPropsDlg";

// Commands and messages the tree takes from its context menu and pickers.
const UINT kTreeReadOnly = 1018;
const UINT kTreePriorityHigh = 1020;
const UINT kTreeTaskDone = 1024;
const UINT kTreeItemProperties = 2031;
const UINT kSortReversed = 2561;
const UINT kColorChosen = 0x80F;
const UINT kIconChosen = 0x810;

// "key: value" lines of `ddbtool item`.
std::map<std::string, std::string> ParseItem(const std::string& text)
{
    std::map<std::string, std::string> values;
    size_t nFrom = 0;
    while (nFrom < text.size())
    {
        size_t nEnd = text.find('\n', nFrom);
        std::string line = text.substr(nFrom, nEnd == std::string::npos ? std::string::npos : nEnd - nFrom);
        nFrom = nEnd == std::string::npos ? text.size() : nEnd + 1;
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        const size_t nColon = line.find(':');
        if (nColon != std::string::npos)
        {
            const size_t nValue = line.find_first_not_of(' ', nColon + 1);
            values[line.substr(0, nColon)] = nValue == std::string::npos ? std::string() : line.substr(nValue);
        }
    }
    return values;
}

// A UTC time as ddbtool prints it, shown as the dialog shows dates.
CString DialogDate(const std::string& strUtc)
{
    SYSTEMTIME st = {};
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    if (sscanf(strUtc.c_str(), "%u-%u-%uT%u:%u:%u.%uZ", &y, &mo, &d, &h, &mi, &s, &ms) != 7)
    {
        return CString();
    }
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    st.wMilliseconds = static_cast<WORD>(ms);
    FILETIME ft = {};
    ::SystemTimeToFileTime(&st, &ft);
    const COleDateTime local(ft);
    return FormatTime(local, false) + L" " + FormatDate(local, false);
}

// "0x" and the 32 digits without leading zeros.
CString DialogId(const std::string& strDigits)
{
    const size_t nFirst = strDigits.find_first_not_of('0');
    return CString(L"0x") + CString(nFirst == std::string::npos ? "" : strDigits.substr(nFirst).c_str());
}

CString ClipboardText()
{
    CString strText;
    for (int nTry = 0; nTry < 20 && !::OpenClipboard(nullptr); ++nTry)
    {
        ::Sleep(50);
    }
    if (HANDLE hData = ::GetClipboardData(CF_UNICODETEXT))
    {
        strText = static_cast<LPCWSTR>(::GlobalLock(hData));
        ::GlobalUnlock(hData);
    }
    ::CloseClipboard();
    return strText;
}

void EmptyClipboard()
{
    if (::OpenClipboard(nullptr))
    {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
}

BOOL CALLBACK CollectEditors(HWND hWnd, LPARAM lParam)
{
    wchar_t szClass[64] = {};
    ::GetClassNameW(hWnd, szClass, 64);
    if (wcscmp(szClass, kEditorClass) == 0 && ::IsWindowVisible(hWnd))
    {
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    }
    return TRUE;
}

// The dialog's value fields, top down.
std::vector<HWND> ValueFields(HWND hDialog)
{
    std::vector<HWND> fields;
    ::EnumChildWindows(hDialog, &CollectEditors, reinterpret_cast<LPARAM>(&fields));
    std::sort(fields.begin(), fields.end(),
              [](HWND a, HWND b)
              {
                  RECT ra = {};
                  RECT rb = {};
                  ::GetWindowRect(a, &ra);
                  ::GetWindowRect(b, &rb);
                  return ra.top < rb.top;
              });
    return fields;
}

class AttributesJourney : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_driver.IsReady()); }

    // Goes to the nth row below the root (1 = the first).
    void SelectRow(int nBelowRoot)
    {
        m_driver.FocusTree();
        m_driver.PressKey(VK_HOME);
        for (int i = 0; i < nBelowRoot; ++i)
        {
            m_driver.PressKey(VK_DOWN);
        }
        m_driver.Settle();
    }

    LRESULT ToTree(UINT nMessage, WPARAM wParam, LPARAM lParam = 0)
    {
        return m_driver.Send(nMessage, wParam, lParam, m_driver.FindChild(kTreeClass));
    }

    std::map<std::string, std::string> Item(LPCWSTR pszCaptions)
    {
        DWORD nExit = 0;
        const std::string text = m_driver.RunTool(L"item \"" + m_driver.DataFile() + L"\" \"" + pszCaptions + L"\"", &nExit);
        EXPECT_EQ(0u, nExit) << text;
        return ParseItem(text);
    }

    // Copies a value field as a user does: click, select all, copy.
    CString CopyField(HWND hField)
    {
        EmptyClipboard();
        RECT rect = {};
        ::GetClientRect(hField, &rect);
        m_driver.Click(hField, POINT{4, rect.bottom / 2});
        m_driver.PressKey('A', {VK_CONTROL});
        m_driver.PressKey('C', {VK_CONTROL});
        m_driver.Settle();
        return ClipboardText();
    }

    // Opens the current item's properties and copies every value, top down;
    // the dialog is closed again.
    std::vector<CString> ReadProperties()
    {
        std::vector<CString> values;
        m_driver.PostCommand(kTreeItemProperties);
        HWND hDialog = m_driver.WaitForTopLevel(kItemPropsClass, 10000);
        EXPECT_NE(nullptr, hDialog) << "no item properties dialog";
        if (hDialog == nullptr)
        {
            return values;
        }
        for (HWND hField : ValueFields(hDialog))
        {
            values.push_back(CopyField(hField));
        }
        ::PostMessageW(hDialog, WM_COMMAND, IDOK, 0);
        for (int i = 0; i < 100 && ::IsWindow(hDialog); ++i)
        {
            ::Sleep(50);
        }
        EXPECT_FALSE(::IsWindow(hDialog)) << "Close left the dialog open";
        m_driver.Settle();
        return values;
    }

    ProgramDriver m_driver;
};
} // namespace

TEST_F(AttributesJourney, AttributesAreStoredAndPropertiesShowWhatTheFileHolds)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pGarden = builder.AddFolder(builder.Root(), L"Garden");
        builder.AddNote(pGarden, L"Seeds", L"tomatoes and beans");
        builder.AddNote(pGarden, L"Tools", L"a spade");
        builder.Expand(pGarden);
    }
    ASSERT_TRUE(m_driver.WritePrefs());
    if (!m_driver.StartWithTree())
    {
        GTEST_SKIP() << kNoTree;
    }
    // Rows: [root], Garden, Seeds, Tools.
    SelectRow(2); // Seeds
    m_driver.PressKey('B', {VK_CONTROL});
    ToTree(WM_COMMAND, kTreePriorityHigh);
    EXPECT_EQ(1, ToTree(kIconChosen, 1005));
    EXPECT_EQ(1, ToTree(kColorChosen, RGB(0, 128, 0))); // not the caption picker: the background
    SelectRow(3); // Tools
    ToTree(WM_COMMAND, kTreeTaskDone);
    ToTree(WM_COMMAND, kTreeReadOnly);
    SelectRow(1); // Garden
    ASSERT_TRUE(m_driver.Command(kSortReversed));
    ASSERT_EQ(0, m_driver.Close());

    const std::string outline = m_driver.OutlineCaptions();
    EXPECT_LT(outline.find("\"Tools\""), outline.find("\"Seeds\"")) << "sorted in reverse\n" << outline;
    std::map<std::string, std::string> seeds = Item(L"Garden/Seeds");
    EXPECT_EQ("bold background-colour", seeds["flags"]);
    EXPECT_EQ("3", seeds["priority"]);
    EXPECT_EQ("1005", seeds["icon"]);
    EXPECT_EQ("008000", seeds["background colour"]);
    EXPECT_EQ("none", seeds["caption colour"]);
    EXPECT_EQ("off 0%", seeds["task"]);
    std::map<std::string, std::string> tools = Item(L"Garden/Tools");
    EXPECT_EQ("read-only", tools["flags"]);
    EXPECT_EQ("on 100%", tools["task"]);
    EXPECT_EQ("0", tools["priority"]);

    // After a restart: the properties of Seeds (now below Tools) and of
    // Garden match the file.
    ASSERT_TRUE(m_driver.Start());
    SelectRow(3); // Seeds
    const std::vector<CString> note = ReadProperties();
    SelectRow(1); // Garden
    const std::vector<CString> folder = ReadProperties();
    ASSERT_EQ(0, m_driver.Close());

    seeds = Item(L"Garden/Seeds");
    // Caption, type, path, data file, size, contents, created, modified, id.
    ASSERT_EQ(9u, note.size());
    EXPECT_EQ(CString(L"Seeds"), note[0]);
    EXPECT_EQ(CString(L"Garden\\Seeds"), note[2].Right(12)) << CStringA(note[2]).GetString();
    EXPECT_EQ(CString(seeds["size"].c_str()) + L" Bytes", note[4]) << "a note this small shows bytes";
    EXPECT_EQ(DialogDate(seeds["created"]), note[6]);
    EXPECT_EQ(DialogDate(seeds["modified"]), note[7]);
    EXPECT_EQ(DialogId(seeds["id"]), note[8]);

    const std::map<std::string, std::string> garden = Item(L"Garden");
    // The folder adds its password status.
    ASSERT_EQ(10u, folder.size());
    EXPECT_EQ(CString(L"Garden"), folder[0]);
    EXPECT_EQ(CString(L"2 Notes, 0 Folders"), folder[5]);
    EXPECT_EQ(CString(garden.at("contains").c_str()), CString(L"2 notes, 0 folders"));
    EXPECT_EQ(DialogDate(garden.at("created")), folder[6]);
    EXPECT_EQ(DialogId(garden.at("id")), folder[8]);
    EXPECT_EQ("no", garden.at("password"));
}
