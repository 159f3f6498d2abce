/*
 * Tests the table and cell property dialogs, both as built windows that the test controls directly
 * and as real modal loops. For a modal run a CModalDriver is created first; its timer fires inside
 * the loop, finds the visible dialog and performs the test's action on it. Chosen values are then
 * checked in the dialog's results or, for cell colours, in the editor's table and undo history.
 * The fixture supplies a small language file for the dialog that is built with texts.
 */
#include "FxEditTestSupport.h"
#include "TableTestSupport.h"

#include "Shared/controls/SColorButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/editor/dialogs/CellPropertiesDlg.h"
#include "Shared/editor/dialogs/TablePropertiesDlg.h"
#include "tests/controls/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tabletest;

namespace
{
const COLORREF kRed = RGB(200, 0, 0);
const COLORREF kBlue = RGB(0, 0, 200);
// A button shows this value when the selected cells do not share one colour.
const COLORREF kMixed = CSColorButton::kUndetermined;

// Drives the first modal dialog of type T that shows up: the action runs
// once on it. A dialog still open after about six seconds is cancelled, so
// a test never hangs in a modal loop.
template <class T>
class CModalDriver
{
public:
    // Create the driver before the call that opens the dialog, since that call does not return
    // until the dialog closes. The timer belongs to no window, so its messages are dispatched by
    // whatever loop this thread is running. Only one driver per dialog type may exist at a time,
    // because they share s_pDriver.
    explicit CModalDriver(std::function<void(T&)> action) : m_action(std::move(action))
    {
        s_pDriver = this;
        m_nTimer = ::SetTimer(nullptr, 0, 30, &OnTimer);
    }
    ~CModalDriver()
    {
        ::KillTimer(nullptr, m_nTimer);
        s_pDriver = nullptr;
    }
    bool Acted() const { return m_bActed; }

private:
    // The timer passes no pointer of ours, so the driver is found through the static member.
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_pDriver != nullptr)
        {
            s_pDriver->Step();
        }
    }
    void Step()
    {
        T* pDialog = nullptr;
        for (int i = 0; i < CBaseWnd::GetLiveWindowCount(); ++i)
        {
            // The cast picks windows of the wanted type. If several are visible, the last one in
            // the list is used.
            T* pFound = dynamic_cast<T*>(CBaseWnd::GetLiveWindow(i));
            if (pFound != nullptr && pFound->GetSafeHwnd() != nullptr && pFound->IsWindowVisible())
            {
                pDialog = pFound;
            }
        }
        if (pDialog == nullptr)
        {
            return;
        }
        if (!m_bActed)
        {
            // Set before the action runs: if the action itself dispatches messages, a timer tick
            // could enter Step again and must not start it twice.
            m_bActed = true;
            m_action(*pDialog);
        }
        else if (++m_nTicks > 200)
        {
            // Reached only after the action has run and 200 further ticks of 30 milliseconds have
            // found the dialog still visible. The message is posted, so this timer call returns
            // before the dialog handles it.
            pDialog->PostMessage(WM_COMMAND, IDCANCEL, 0);
        }
    }

    static CModalDriver* s_pDriver;
    std::function<void(T&)> m_action;
    UINT_PTR m_nTimer = 0;
    bool m_bActed = false;
    int m_nTicks = 0;
};

template <class T>
CModalDriver<T>* CModalDriver<T>::s_pDriver = nullptr;

// Sends the button the message for a chosen colour directly, so that no colour picker has to be
// operated.
void Pick(CSColorButton* pButton, COLORREF cr)
{
    pButton->SendMessage(UWM_COLOR_CHOSEN, cr, 0);
}

struct TableSizeCase
{
    int columns;
    int rows;
    int width;
    int unitId;
    int expectedColumns;
    int expectedRows;
    int expectedWidth;
};

const wchar_t kTexts[] = L"TABLE_COMMON_DLG_WIDTH_METRIC_PER_BTN=percent\r\n"
                        L"TABLE_COMMON_DLG_WIDTH_METRIC_PIX_BTN=pixels\r\n";

class TableDialogsTest : public TableEditorTest
{
protected:
    void SetUp() override
    {
        TableEditorTest::SetUp();
        // The file has to exist before the language is loaded, and its name and the name passed to
        // Load must agree.
        WriteLanguageModule(m_folder.File(L"English.lng"), L"English (Default)", kTexts);
        m_pLanguage = std::make_unique<CLanguage>(m_folder.Path() + L"\\");
        ASSERT_TRUE(m_pLanguage->Load(L"English (Default)"));
    }

    // Declared before the language, so it is destroyed after it and the folder outlasts its user.
    TempFolder m_folder;
    std::unique_ptr<CLanguage> m_pLanguage;
};
} // namespace

TEST_F(TableDialogsTest, TablePropertiesBuildTheTableWithinItsLimits)
{
    // Zero columns and rows are raised to 1, while 60 and 3001 are lowered to 50 and 3000. A width
    // of 5 percent becomes 10, and 250 entered with the pixel unit comes out as 100.
    const TableSizeCase cases[] = {
        {3, 3, 100, TableWidthUnitPercent, 3, 3, 100},
        {0, 0, 100, TableWidthUnitPercent, 1, 1, 100},
        {60, 3001, 5, TableWidthUnitPercent, 50, 3000, 10},
        {2, 2, 250, TableWidthUnitPixels, 2, 2, 100},
    };
    for (const TableSizeCase& c : cases)
    {
        CTablePropertiesDlg dialog(m_pLanguage.get());
        // Build creates the window without a modal loop, so the test can fill the fields and still
        // read them after OK.
        ASSERT_TRUE(dialog.Build(&m_host));
        dialog.GetColumnsField()->SetNumber(c.columns);
        dialog.GetRowsField()->SetNumber(c.rows);
        dialog.GetWidthField()->SetNumber(c.width);
        dialog.GetUnitChoice()->SendMessage(WM_COMMAND, static_cast<WPARAM>(c.unitId), 0);
        Pick(dialog.GetBackColorButton(), kRed);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);

        EXPECT_EQ(IDOK, dialog.GetEndCode());
        const CTableStructure& table = dialog.GetTable();
        EXPECT_EQ(c.expectedColumns, table.GetColumnCount());
        EXPECT_EQ(c.expectedRows, table.GetRowCount());
        EXPECT_EQ(c.expectedWidth, table.GetWidth());
        EXPECT_EQ(c.unitId, dialog.GetUnitChoice()->GetSelectedId());
        EXPECT_EQ(c.unitId == TableWidthUnitPercent, table.IsWidthInPercent());
        EXPECT_EQ(kRed, table.GetBackColor());
        // No border colour was picked, so this is the value the dialog supplies by itself.
        EXPECT_EQ(0xFEFFFFu, table.GetBorderColor());
    }
}

TEST_F(TableDialogsTest, TablePropertiesRunModallyAndCancelLeavesTheTableEmpty)
{
    CTablePropertiesDlg dialog;
    CModalDriver<CTablePropertiesDlg> driver([](CTablePropertiesDlg& shown) {
        EXPECT_EQ(3, [&] {
            int n = 0;
            shown.GetColumnsField()->GetNumber(&n);
            return n;
        }());
        EXPECT_EQ(L"TableProperties Dlg", std::wstring(shown.GetPlacementKey()));
        // Posted rather than sent, so the action finishes before the dialog begins to close.
        shown.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, dialog.Execute(&m_host));
    EXPECT_TRUE(driver.Acted());
    EXPECT_EQ(0, dialog.GetTable().GetCellCount());
}

TEST_F(TableDialogsTest, CellPropertiesShowMixedColoursAndReportOnlyRealPicks)
{
    CCellPropertiesDlg dialog;
    // The flag before each colour tells whether the cells differ. The frame shows its blue, while
    // the background shows the mixed value in spite of the red passed with it.
    ASSERT_TRUE(dialog.Build(&m_host, false, kBlue, true, kRed, false, 8.0, 0));
    EXPECT_EQ(kBlue, dialog.GetFrameColorButton()->GetColor());
    EXPECT_EQ(kMixed, dialog.GetBackColorButton()->GetColor());

    // Choosing the undetermined value is no choice of a colour and must not count as a change.
    Pick(dialog.GetBackColorButton(), kMixed);
    EXPECT_FALSE(dialog.IsBackColorChanged());
    Pick(dialog.GetFrameColorButton(), kRed);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);

    EXPECT_EQ(IDOK, dialog.GetEndCode());
    EXPECT_FALSE(dialog.IsBackColorChanged());
    EXPECT_TRUE(dialog.IsFrameColorChanged());
    EXPECT_EQ(kRed, dialog.GetFrameColor());
    EXPECT_FALSE(dialog.IsWidthUnitChanged());
}

TEST_F(TableDialogsTest, CellPropertiesColourTheSelectedCellsAsOneStep)
{
    CFxEdit* pEdit = Load(L"[A B | C D]", {0, 0}, {1, 0});
    ASSERT_NE(nullptr, pEdit);
    const std::vector<BYTE> before = StoredBytes(*pEdit);

    // Starts as true, so the check below also fails if the action never looked at the button.
    bool bMixedShown = true;
    {
        CModalDriver<CCellPropertiesDlg> driver([&](CCellPropertiesDlg& shown) {
            bMixedShown = shown.GetBackColorButton()->GetColor() == kMixed;
            Pick(shown.GetBackColorButton(), kRed);
            shown.PostMessage(WM_COMMAND, IDOK, 0);
        });
        // Returns only after the dialog has closed, so the driver must already be waiting.
        pEdit->SendMessage(WM_COMMAND, 1016, 0);
        EXPECT_TRUE(driver.Acted());
    }
    EXPECT_FALSE(bMixedShown);
    const CTableStructure& table = *pEdit->GetTables().GetTable(0);
    EXPECT_EQ(kRed, table.GetCellBackColor(0, 0));
    EXPECT_EQ(kRed, table.GetCellBackColor(1, 0));
    // The column comes first: (0, 1) is C, which lies below the selection of A and B and must keep
    // its colour.
    EXPECT_NE(kRed, table.GetCellBackColor(0, 1));
    ASSERT_TRUE(pEdit->CanUndo(nullptr));
    pEdit->Undo();
    EXPECT_EQ(before, StoredBytes(*pEdit));
    // Both cells were coloured in one step, so a single undo leaves nothing more to take back.
    EXPECT_FALSE(pEdit->CanUndo(nullptr));

    // OK without a pick records nothing.
    {
        CModalDriver<CCellPropertiesDlg> driver(
            [](CCellPropertiesDlg& shown) { shown.PostMessage(WM_COMMAND, IDOK, 0); });
        pEdit->CellProperties();
        EXPECT_TRUE(driver.Acted());
    }
    EXPECT_FALSE(pEdit->CanUndo(nullptr));
    EXPECT_EQ(before, StoredBytes(*pEdit));
}
