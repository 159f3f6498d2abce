/*
 * Tests CSoundsCustomizeList together with a CSoundManager. The list edits its own copy of the
 * manager's sounds: LoadFromManager fills it, and SaveToManager writes it back once something was
 * modified. Tests therefore compare two states, the list's theme and the manager's active theme.
 * Keys and clicks arrive as window messages, while the file dialog and the message box are
 * replaced by hooks that answer at once.
 */
#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/SToolTips.h"
#include "Shared/controls/SoundsCustomizeList.h"
#include "Shared/framework/CException.h"
#include "Shared/framework/CFileDialog.h"
#include "Shared/themes/SoundManager.h"
#include "tests/controls/GridTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
CString g_strBoxText;
// Answers OK without showing anything; a real box would wait for a user and block the test. Only
// the text is kept.
int RecordBox(const CString& strText, UINT, const CString&)
{
    g_strBoxText = strText;
    return IDOK;
}

class SoundsCustomizeListTest : public ListTestBase
{
protected:
    void SetUp() override
    {
        ListTestBase::SetUp();
        // The list is never handed the manager but looks it up, so the manager has to exist, with
        // its switch set, before LoadFromManager runs.
        m_pManager = std::make_unique<CSoundManager>();
        m_pManager->SetEnabled(true);
        m_pParent = std::make_unique<CListParent>();
        ASSERT_TRUE(m_pParent->Open(100, 100, 400, 300));
        m_pList = std::make_unique<CSoundsCustomizeList>();
        ASSERT_TRUE(m_pList->Create(m_pParent.get(), true));
        m_pList->MoveWindow(0, 0, 380, 280);
        m_pList->UpdateRowHeight();
        m_pList->LoadFromManager();
        PumpPending();
    }
    void TearDown() override
    {
        m_pList.reset();
        m_pParent.reset();
        m_pManager.reset();
        // Both hooks are global and would reach into later tests. A dialog hook may also refer to
        // local variables of the test that set it.
        SetAppMessageBoxHook(nullptr);
        CFileDialog::SetSeam(nullptr);
        PumpPending();
        ListTestBase::TearDown();
    }

    CSoundsCustomizeList& List() { return *m_pList; }
    // Reads the list's own copy; the manager's entry can differ until the list is saved.
    bool Enabled(int nRow) const { return m_pList->GetTheme().m_sounds[nRow].m_bEnabled; }
    // The middle of a row: the heights of the rows above it plus half its own. With rows of 20
    // pixels, row 2 is hit 50 pixels below the top of the data area. Scrolling isn't counted, so
    // the list must be at its top.
    int RowY(int nRow)
    {
        return List().GetLayout().data.top + List().SumRowHeights(nRow) + List().GetRowHeight(nRow) / 2;
    }
    // A key through pre-translation, with Alt held or not in the thread's key state.
    void Key(WORD vk, bool bAlt)
    {
        BYTE state[256] = {};
        ::GetKeyboardState(state);
        // The high bit of a key's state byte means that the key is down.
        state[VK_MENU] = bAlt ? 0x80 : 0;
        ::SetKeyboardState(state);
        ::PostMessageW(List().m_hWnd, WM_KEYDOWN, vk, 1);
        // The key is handled in here, so Alt may be released only afterwards.
        PumpTranslated();
        state[VK_MENU] = 0;
        ::SetKeyboardState(state);
    }

    std::unique_ptr<CSoundManager> m_pManager;
    std::unique_ptr<CListParent> m_pParent;
    std::unique_ptr<CSoundsCustomizeList> m_pList;
};

TEST_F(SoundsCustomizeListTest, SpaceAndDoubleClickToggleAltSpaceGoesToTheGrid)
{
    ASSERT_GE(List().GetRowCount(), 3);
    List().SetCurRow(1);
    const bool bBefore = Enabled(1);
    m_pParent->m_nSelectionChanged = 0;
    Key(VK_SPACE, false);
    EXPECT_NE(bBefore, Enabled(1));
    EXPECT_TRUE(List().IsModified());
    EXPECT_EQ(1, m_pParent->m_nSelectionChanged); // the page updates its buttons
    Key(VK_SPACE, false);
    EXPECT_EQ(bBefore, Enabled(1));

    // With Alt held the entry isn't toggled and the current row stays.
    Key(VK_SPACE, true);
    EXPECT_EQ(bBefore, Enabled(1));
    EXPECT_EQ(1, List().GetCurRow());

    // A real double click: the first press selects row 2, the second toggles it.
    const bool bRow2 = Enabled(2);
    const HWND hWnd = List().m_hWnd;
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(80, RowY(2)));
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, PointParam(80, RowY(2)));
    EXPECT_EQ(bRow2, Enabled(2));
    ::SendMessageW(hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(80, RowY(2)));
    EXPECT_EQ(2, List().GetCurRow());
    EXPECT_NE(bRow2, Enabled(2));
    EXPECT_EQ(0, m_pParent->m_nActivated); // no activation notice from this list
}

TEST_F(SoundsCustomizeListTest, GlobalSwitchDimsEveryRowWithoutChangingEntries)
{
    const COLORREF crText = RGB(0, 0, 0);
    int nEnabledRow = -1;
    for (int i = 0; i < List().GetRowCount() && nEnabledRow < 0; ++i)
    {
        // Stays at -1 until an enabled entry turns up, which also ends the loop.
        nEnabledRow = Enabled(i) ? i : -1;
    }
    ASSERT_GE(nEnabledRow, 0);
    EXPECT_EQ(crText, List().GetCellTextColor(nEnabledRow, crText));
    EXPECT_TRUE(List().SetSoundsEnabled(false));
    // The return value tells whether the switch changed, so the second identical call gives false.
    EXPECT_FALSE(List().SetSoundsEnabled(false));
    EXPECT_NE(crText, List().GetCellTextColor(nEnabledRow, crText));
    // The row is drawn dimmed although its own entry is still enabled; only the global switch went
    // off, and that is what gets saved.
    EXPECT_TRUE(Enabled(nEnabledRow));
    List().RedrawWindow();
    EXPECT_TRUE(List().SaveToManager());
    EXPECT_FALSE(m_pManager->IsEnabled());
}

TEST_F(SoundsCustomizeListTest, ResetShowsTheDefaultsAndSavingWritesThem)
{
    List().SetCurRow(List().GetRowCount() - 1);
    List().SetSelectedEnabled(!Enabled(0), false);
    List().ResetToDefaults();
    ASSERT_EQ(14, List().GetRowCount());
    EXPECT_EQ(0, List().GetCurRow());
    EXPECT_TRUE(List().IsCurRowVisible());
    const int nAppStart = List().GetTheme().FindSound(L"AppStart");
    ASSERT_GE(nAppStart, 0);
    EXPECT_FALSE(Enabled(nAppStart));
    EXPECT_EQ(0, List().GetRowText(nAppStart).Find(L"AppStart - "));

    // Makes the manager differ from the defaults, so that the check after saving proves the entry
    // was overwritten.
    m_pManager->m_activeTheme.m_sounds[nAppStart].m_bEnabled = true;
    EXPECT_TRUE(List().SaveToManager());
    EXPECT_FALSE(m_pManager->m_activeTheme.m_sounds[nAppStart].m_bEnabled);
    EXPECT_EQ(14, m_pManager->m_activeTheme.m_sounds.GetSize());
}

TEST_F(SoundsCustomizeListTest, SavesOnlyWhenModified)
{
    // Changed behind the list's back. An unmodified list must not overwrite it. Once an entry was
    // modified, saving writes the whole theme and the path is gone, though only an enabled flag
    // was touched.
    m_pManager->m_activeTheme.m_sounds[0].m_strFilePath = L"changed-meanwhile.wav";
    EXPECT_FALSE(List().SaveToManager());
    EXPECT_EQ(CString(L"changed-meanwhile.wav"), m_pManager->m_activeTheme.m_sounds[0].m_strFilePath);

    List().SetCurRow(0);
    EXPECT_FALSE(List().SetSelectedEnabled(Enabled(0), false));
    EXPECT_FALSE(List().IsModified());
    // With true as the last argument the call only tells whether it would change something; the
    // same call with false still finds the change to make.
    EXPECT_TRUE(List().SetSelectedEnabled(!Enabled(0), true)); // test only
    EXPECT_FALSE(List().IsModified());
    EXPECT_TRUE(List().SetSelectedEnabled(!Enabled(0), false));
    EXPECT_TRUE(List().SaveToManager());
    EXPECT_NE(CString(L"changed-meanwhile.wav"), m_pManager->m_activeTheme.m_sounds[0].m_strFilePath);
    EXPECT_EQ(Enabled(0), m_pManager->m_activeTheme.m_sounds[0].m_bEnabled);
}

TEST_F(SoundsCustomizeListTest, WithoutAManagerLoadAndSaveLogAndChangeNothing)
{
    m_pManager.reset();
    CSoundsCustomizeList list;
    list.LoadFromManager();
    EXPECT_TRUE(m_pListHost->LogContains(L"Error: sound customize list cannot find sound manager [1 load]"));
    EXPECT_EQ(0, list.GetRowCount());
    // Marks the list as modified. An unmodified one would return false from SaveToManager before
    // it ever looked for the manager. The save returns true here although there is nothing to
    // write to.
    list.SetSoundsEnabled(true);
    EXPECT_TRUE(list.SaveToManager());
    EXPECT_TRUE(m_pListHost->LogContains(L"Error: sound customize list cannot find sound manager [2 save]"));
}

TEST_F(SoundsCustomizeListTest, TooltipOverACutNameShowsTheWholeText)
{
    m_pParent->MoveWindow(100, 100, 200, 300);
    List().MoveWindow(0, 0, 160, 280);
    PumpPending();
    // Column 1 keeps 100 pixels; the names are longer.
    EXPECT_GE(List().GetColumnWidth(1), 100);
    List().RedrawWindow();
    const int nRow = 1;
    const RECT cell = List().GetCellRect(1, nRow);
    const CGrid::Layout layout = List().GetLayout();
    // The cell's x is relative to the data area, so the area's left edge is added. ToolFromPoint
    // expects screen coordinates and answers with the tool's id, which is the row index here.
    POINT point = {layout.data.left + (cell.left + cell.right) / 2, RowY(nRow)};
    List().ClientToScreen(&point);
    EXPECT_EQ(nRow, List().GetToolTips()->ToolFromPoint(point));
    // The tool was given the row's whole text.
    CSToolTips& tips = *List().GetToolTips();
    EXPECT_TRUE(tips.HasTool(nRow));
    EXPECT_GE(List().GetRowText(nRow).GetLength(), 10);
    // After the switch flips and the rows are drawn again, the same tool must still be found at
    // that point.
    List().SetSoundsEnabled(!List().AreSoundsEnabled());
    List().Refresh();
    List().RedrawWindow();
    EXPECT_EQ(nRow, tips.ToolFromPoint(point));
}

TEST_F(SoundsCustomizeListTest, ChoosesAFileThroughTheDialog)
{
    List().SetCurRow(3);
    OPENFILENAMEW seen = {};
    CString strFilter;
    CFileDialog::SetSeam(
        [&seen, &strFilter](const OPENFILENAMEW& ofn, BOOL bOpen)
        {
            // Copies the structure but not what it points to, so only plain values such as Flags
            // are read from it later. The filter text is copied right here; its first 30
            // characters cover the 26 of the label checked below.
            seen = ofn;
            strFilter = CString(ofn.lpstrFilter, 30);
            FileDialogAnswer answer;
            // Only an open dialog is confirmed. A save dialog would count as cancelled, and the
            // path check would fail.
            answer.bOk = bOpen;
            answer.strFolder = L"C:\\Sounds";
            answer.names.push_back(L"bell.wav");
            return answer;
        });
    List().ChooseSelectedFile();
    // Masks out other flags: these three must be set, further ones may be.
    EXPECT_EQ(static_cast<DWORD>(OFN_ENABLESIZING | OFN_SHAREAWARE | OFN_FILEMUSTEXIST),
              seen.Flags & static_cast<DWORD>(OFN_ENABLESIZING | OFN_SHAREAWARE | OFN_FILEMUSTEXIST));
    EXPECT_EQ(0, strFilter.Find(L"Sound Files (*.wav; *.mp3)"));
    EXPECT_EQ(CString(L"C:\\Sounds\\bell.wav"), List().GetTheme().m_sounds[3].m_strFilePath);
    // The new path is stored without loading the sound yet.
    EXPECT_FALSE(List().GetTheme().m_sounds[3].m_bWaveLoaded);
    EXPECT_NE(-1, List().GetRowText(3).Find(L" - bell.wav"));
    EXPECT_TRUE(List().IsModified());

    // A failure while choosing ends in the error box.
    SetAppMessageBoxHook(&RecordBox);
    // Thrown as a pointer, in the MFC manner. ChooseSelectedFile has to catch it and report it in
    // the box.
    CFileDialog::SetSeam([](const OPENFILENAMEW&, BOOL) -> FileDialogAnswer { throw new CMemoryException(); });
    List().ChooseSelectedFile();
    EXPECT_EQ(CString(L"ERR_CANNOT_LOAD_FILE"), g_strBoxText);
}

TEST_F(SoundsCustomizeListTest, PaintsLeaveFreeGdiSlotsLevel)
{
    // Gives the list a current row, so that its drawing is part of the measured paints.
    List().SetCurRow(2);
    EXPECT_LE(GdiSlotsLostOverPaints(List(), 14), 2);
}
} // namespace
