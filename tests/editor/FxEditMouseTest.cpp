/*
 * Sends mouse messages straight to an editor window and checks what they do to the selection,
 * links, check boxes, pictures, table columns, alarms and context menus. SendMessage returns only
 * after the editor has handled the message, so a test can look at the result on the next line.
 * Points are taken from the painted layout, which is why editors are painted after loading and
 * again after changes. Message boxes and menus would block a test, so a hook answers the boxes and
 * a timer reads and closes the menus. Both are plain callbacks without a context argument and
 * leave their findings in globals, which the fixture or the test clears before use.
 */
#include "FxEditTestSupport.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SMenuItem.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/TableStructure.h"
#include "Shared/editor/controller/LinkTargets.h"
#include "Shared/editor/win32/FxEditCommands.h"
#include "Shared/editor/win32/FxEditDropTarget.h"
#include "Shared/framework/COleDataSource.h"
#include "Shared/tree/AlarmInfo.h"
#include "tests/controls/ControlTestSupport.h"
#include "tests/framework/BareEnginePrefs.h"
#include "tests/framework/FreeGdiSlots.h"
#include "tools/editordemo/SampleNote.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// Records what the editor asks of its host.
class CRecordingHost : public CAppConnector
{
public:
    unsigned GetBuildNumber() override { return 1; }
    CString GetVersionString() override { return L"1.0"; }
    CString GetAppTitle() override { return L"Test"; }
    unsigned GetMinResourceBuildNumber() override { return 0; }
    CString GetProjectSignature() override { return CString(); }
    CString& GetDataFolder(CString& strFolder) override { return strFolder; }
    void SetLogger(CLogger*) override {}
    CLogger* GetLogger() override { return nullptr; }
    int TranslateKey(UINT, int, int, int, int) override { return 0; }
    // Links and phone numbers are kept in the order they arrive, so a test can check the count and
    // the text.
    void OpenInternalLink(LPCWSTR pszLink) override { m_internal.push_back(pszLink); }
    bool GetDefaultToolbarButtons(int, CToolbarButtonDescriptorArray&) override { return false; }
    int GetPasteClipboardCommand() override { return 0; }
    bool DialPhoneNumber(HWND, const CString& strNumber, const CString&) override
    {
        m_dialled.push_back(strNumber.GetString());
        return true;
    }
    int EditAlarm(CAlarmInfo&, CWnd*) override
    {
        ++m_nAlarmEdits;
        // The test picks the answer before it clicks. With 2 the note stays as it is; with 3 the
        // editor removes the alarm object.
        return m_nAlarmAnswer;
    }

    std::vector<std::wstring> m_internal;
    std::vector<std::wstring> m_dialled;
    int m_nAlarmEdits = 0;
    int m_nAlarmAnswer = 2; // cancelled
};

// Answers of the Yes/No box, and the texts it was shown.
std::vector<std::wstring> g_boxTexts;
std::vector<UINT> g_boxStyles;
// No is the default, so a question a test did not expect opens nothing.
int g_nBoxAnswer = IDNO;

// Takes the place of the real box and returns at once, so no modal loop starts. The style is kept
// as well, because it says which button is the default.
int AnswerBox(const CString& strText, UINT nStyle, const CString&)
{
    g_boxTexts.push_back(strText.GetString());
    g_boxStyles.push_back(nStyle);
    return g_nBoxAnswer;
}

// Changes the key table of the calling thread only; the high bit 0x80 means the key is down. This
// is needed for Alt, which the key flags of a mouse message do not carry.
void SetKeyDown(int nKey, bool bDown)
{
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    state[nKey] = bDown ? 0x80 : 0;
    ::SetKeyboardState(state);
}

POINT Center(const RECT& rect)
{
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Each coordinate is cut to 16 bits, so a negative one such as -50 travels as 0xFFCE and has to be
// read back as a signed value.
LPARAM PointParam(POINT pt)
{
    return MAKELPARAM(pt.x, pt.y);
}

// The ids of the open context menu (and of its submenus, after a 0).
std::vector<int> g_menuIds;

// Goes through the top level only. An item that opens a submenu adds its own id, and its entries
// are not visited.
void CollectIds(CSMenu* pMenu, std::vector<int>& ids)
{
    for (int i = 0; i < pMenu->GetItemCount(); ++i)
    {
        const CSMenuItem* pItem = pMenu->GetItem(i);
        if (!pItem->IsSeparator())
        {
            ids.push_back(pItem->m_nId);
        }
    }
}

// Runs from the message loop of the open menu, while the test is still inside SendMessage. Until a
// CSMenu is active it returns and leaves the timer running, so it tries again 30 ms later. Once it
// finds one, it stops the timer so that the next menu is not read by an old one.
void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    CSMenu* pMenu = dynamic_cast<CSMenu*>(CSMenuBase::GetActiveMenu());
    if (pMenu == nullptr)
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    CollectIds(pMenu, g_menuIds);
    // Closing ends the menu's loop, which lets the WM_RBUTTONUP in OpenContextMenu return.
    pMenu->Close(false, nullptr);
}

bool Has(const std::vector<int>& ids, int nId)
{
    return std::find(ids.begin(), ids.end(), nId) != ids.end();
}

class FxEditMouseTest : public FxEditTest
{
protected:
    void SetUp() override
    {
        FxEditTest::SetUp();
        SetAppMessageBoxHook(&AnswerBox);
        g_boxTexts.clear();
        g_boxStyles.clear();
        g_nBoxAnswer = IDNO;
    }
    void TearDown() override
    {
        // The key table belongs to the thread and outlives the test, so a test that stopped at a
        // failed assertion with Ctrl or Alt down would otherwise disturb the next one.
        SetKeyDown(VK_CONTROL, false);
        SetKeyDown(VK_MENU, false);
        SetAppMessageBoxHook(nullptr);
        FxEditTest::TearDown();
    }

    // A note editor showing the demo note, painted.
    CFxEdit* MakeSampleEditor()
    {
        CFxEdit* pEdit = MakeEditor(FxEditModeRich);
        if (pEdit == nullptr)
        {
            return nullptr;
        }
        CRichTextDocument document;
        m_nAfterTable = BuildSampleNote(document);
        pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr);
        Paint(pEdit);
        return pEdit;
    }

    // A note editor whose paragraphs are the given lines, painted.
    CFxEdit* MakeLinesEditor(const std::vector<CRichTextLine>& lines)
    {
        CFxEdit* pEdit = MakeEditor(FxEditModeRich);
        CRichTextDocument document;
        // Each line becomes one paragraph in the given order, so a line's place in the list is its
        // paragraph number.
        for (const CRichTextLine& line : lines)
        {
            document.InsertLine(line);
        }
        pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr);
        Paint(pEdit);
        return pEdit;
    }

    static void Paint(CFxEdit* pEdit)
    {
        // Invalidate alone would leave the painting for later. UpdateWindow sends WM_PAINT before
        // it returns, so link areas and picture frames can be read right after.
        pEdit->Invalidate(FALSE);
        pEdit->UpdateWindow();
    }

    // Client point of a text index's left edge, in the middle of its line.
    static POINT PointOf(CFxEdit* pEdit, int nParagraph, int nTextIndex)
    {
        return TextPointOf(pEdit, nParagraph, nTextIndex);
    }

    // The button flag is set for the press and absent from the release, as Windows sends it; nKeys
    // adds MK_CONTROL or MK_SHIFT to both.
    static void Click(CFxEdit* pEdit, POINT pt, WPARAM nKeys = 0)
    {
        pEdit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | nKeys, PointParam(pt));
        pEdit->SendMessage(WM_LBUTTONUP, nKeys, PointParam(pt));
    }

    // One move goes straight to the end point. The paint before the release makes the editor draw
    // itself while the drag is still active.
    static void Drag(CFxEdit* pEdit, POINT from, POINT to)
    {
        pEdit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(from));
        pEdit->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(to));
        Paint(pEdit);
        pEdit->SendMessage(WM_LBUTTONUP, 0, PointParam(to));
        Paint(pEdit);
    }

    // The timer has to be set before the clicks, because the message that opens the menu does not
    // return until the menu is closed. By then ReadOpenMenu has filled the list.
    std::vector<int> OpenContextMenu(CFxEdit* pEdit, POINT pt)
    {
        g_menuIds.clear();
        ::SetTimer(nullptr, 0, 30, &ReadOpenMenu);
        pEdit->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, PointParam(pt));
        pEdit->SendMessage(WM_RBUTTONUP, 0, PointParam(pt));
        return g_menuIds;
    }

    // Looks the object up on each call, so no test holds a pointer across a resize or an undo that
    // may replace it.
    CRichTextAttachment* ImageObject(CFxEdit* pEdit)
    {
        return pEdit->GetParagraph(m_nAfterTable + 1).GetAttachmentAt(0);
    }

    // Set by MakeSampleEditor and meaningless before it. Counted from this paragraph of the demo
    // note, the check box is at +0, the picture at +1 and plain text at +2 and +3.
    int m_nAfterTable = 0;
};

// SetLink takes the last index inclusively, hence the minus one: "the web" has 7 characters and is
// linked from 0 to 6. A null target leaves the text plain.
CRichTextLine LinkLine(LPCWSTR pszText, LPCWSTR pszTarget)
{
    CRichTextLine line;
    line.SetText(CString(pszText));
    if (pszTarget != nullptr)
    {
        const CString strTarget(pszTarget);
        line.SetLink(0, line.GetLength() - 1, &strTarget);
    }
    return line;
}
} // namespace

// Checks the classifier without a window. The scheme is matched without regard to case, a bare www
// name or mail address counts as web, and an internal link is found even behind other words. A
// dotted number address must not pass for a phone number, and an http target with a quote in it
// falls back to the kind that asks.
TEST(LinkTargets, WebAndInternalTargetsOpenAtOnceOthersAsk)
{
    struct Case
    {
        const wchar_t* pszTarget;
        LinkTargetKind kind;
    };
    const Case cases[] = {
        {L"http://example.org/a", LinkTargetWeb},
        {L"HTTPS://example.org/", LinkTargetWeb},
        {L"mailto:someone@example.org", LinkTargetWeb},
        {L"www.example.org", LinkTargetWeb},
        {L"someone@example.org", LinkTargetWeb},
        {L"see link://folder/note", LinkTargetInternal},
        {L"555-1234", LinkTargetPhone},
        {L"192.168.1.20", LinkTargetWeb},
        {L"file://C:/Windows/notepad.exe", LinkTargetOther},
        {L"C:\\Windows\\notepad.exe", LinkTargetOther},
        {L"\\\\server\\share\\run.bat", LinkTargetOther},
        {L"ftp://example.org/", LinkTargetOther},
        {L"callto://+1555", LinkTargetOther},
        {L"javascript:alert(1)", LinkTargetOther},
        {L"http://x\" /c calc", LinkTargetOther},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.kind, ClassifyLinkTarget(c.pszTarget)) << c.pszTarget;
    }
}

TEST_F(FxEditMouseTest, CtrlClickDispatchesEachLinkKind)
{
    // Neither recorder is handed to the editor. They only have to be alive while the clicks are
    // sent, so they are declared before the first one.
    CRecordingHost host;
    CShellRecorder shell;
    CFxEdit* pEdit = MakeLinesEditor({LinkLine(L"the web", L"https://example.org/"), LinkLine(L"a note", L"link://abc"),
                                      LinkLine(L"555-1234", L"555-1234"),
                                      LinkLine(L"a program", L"file://C:/x/run.exe"), LinkLine(L"plain", nullptr)});
    ASSERT_NE(nullptr, pEdit);
    auto areaOf = [pEdit](int nParagraph)
    {
        // The areas are read anew for each click. A paragraph without one yields a point outside
        // the window, so the click hits nothing and the next count fails.
        for (const LinkArea& area : pEdit->GetLinkAreas())
        {
            if (area.paragraph == nParagraph)
            {
                return Center(area.rect);
            }
        }
        return POINT{-100, -100};
    };
    Click(pEdit, areaOf(0), MK_CONTROL);
    // The counts are running totals over the whole test: 1 after the web link, still 1 after the
    // refused file, 2 after Yes and 3 after the double click.
    ASSERT_EQ(1u, shell.m_opened.size());
    EXPECT_EQ(L"open https://example.org/", shell.m_opened[0]);
    EXPECT_TRUE(g_boxTexts.empty());

    Click(pEdit, areaOf(1), MK_CONTROL);
    ASSERT_EQ(1u, host.m_internal.size());
    EXPECT_EQ(L"link://abc", host.m_internal[0]);

    Click(pEdit, areaOf(2), MK_CONTROL);
    ASSERT_EQ(1u, host.m_dialled.size());
    EXPECT_EQ(L"555-1234", host.m_dialled[0]);

    // A file: the box shows the target; No opens nothing, Yes opens it.
    Click(pEdit, areaOf(3), MK_CONTROL);
    ASSERT_EQ(1u, g_boxTexts.size());
    EXPECT_NE(std::wstring::npos, g_boxTexts[0].find(L"file://C:/x/run.exe"));
    EXPECT_EQ(1u, shell.m_opened.size());
    // AnswerBox reads this global on each call, so the same link can be refused first and accepted
    // next.
    g_nBoxAnswer = IDYES;
    Click(pEdit, areaOf(3), MK_CONTROL);
    EXPECT_EQ(2u, shell.m_opened.size());

    // Without Ctrl a click places the caret and opens nothing.
    Click(pEdit, areaOf(0));
    EXPECT_EQ(2u, shell.m_opened.size());
    EXPECT_EQ(0, pEdit->GetCaret().paragraph);
    // A double click follows without Ctrl.
    pEdit->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(areaOf(0)));
    EXPECT_EQ(3u, shell.m_opened.size());
}

// A double click on a link to a program or script asks with the file's
// name and No as the default; No opens nothing. Web links open at once,
// other files with the general question.
TEST_F(FxEditMouseTest, LinksToProgramsAskBeforeTheyOpen)
{
    struct Case
    {
        const wchar_t* target;
        const wchar_t* name; // of the program; null: no program question
        bool asked;
    };
    const Case cases[] = {
        {L"file://C:/x/run.exe", L"run.exe", true},
        {L"C:\\tools\\install.msi", L"install.msi", true},
        {L"\\\\server\\share\\go.vbs", L"go.vbs", true},
        {L"C:\\docs\\report.pdf", nullptr, true},
        {L"https://example.org/setup.exe", nullptr, false},
        {L"mailto:someone@example.org", nullptr, false},
    };
    CShellRecorder shell;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << CStringA(c.target).GetString());
        CFxEdit* pEdit = MakeLinesEditor({LinkLine(L"the link", c.target)});
        ASSERT_NE(nullptr, pEdit);
        ASSERT_FALSE(pEdit->GetLinkAreas().empty());
        g_boxTexts.clear();
        g_boxStyles.clear();
        // One shell recorder serves all the cases, so its list is emptied together with the box
        // records; otherwise a web link opened in one case would count in the next.
        shell.m_opened.clear();
        pEdit->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(Center(pEdit->GetLinkAreas()[0].rect)));
        if (!c.asked)
        {
            EXPECT_TRUE(g_boxTexts.empty());
            EXPECT_FALSE(shell.m_opened.empty());
            // The scheme decides before the extension: setup.exe behind https opens without a
            // question, while run.exe behind file: asks.
            continue;
        }
        ASSERT_EQ(1u, g_boxTexts.size());
        // The fixture's answer is still No here, so nothing may have been opened after the box.
        EXPECT_TRUE(shell.m_opened.empty());
        EXPECT_NE(std::wstring::npos, g_boxTexts[0].find(c.target));
        if (c.name != nullptr)
        {
            EXPECT_NE(std::wstring::npos, g_boxTexts[0].find(std::wstring(c.name) + L" is a program"));
            // The mask cuts out the bits for the default button. In a Yes/No box the second button
            // is No, so Enter alone does not start the program.
            EXPECT_EQ(static_cast<UINT>(MB_DEFBUTTON2), g_boxStyles[0] & MB_DEFMASK);
        }
        else
        {
            // Zero is the first button, so the general question keeps Yes as its default.
            EXPECT_EQ(0u, g_boxStyles[0] & MB_DEFMASK);
        }
    }
}

TEST_F(FxEditMouseTest, AltShiftClickOnAnAutomaticLinkStopsItsDetection)
{
    CBareEnginePrefs prefs;
    // Makes sure that the editor will write to this object, since the test reads the list from it
    // at the end.
    ASSERT_EQ(&prefs, GetPrefs());
    CRichTextLine line;
    line.SetText(CString(L"visit www.example.org today"));
    line.DetectUrls();
    CFxEdit* pEdit = MakeLinesEditor({line});
    ASSERT_FALSE(pEdit->GetLinkAreas().empty());
    // Alt goes through the key table and Shift through the message flags. Alt is released again
    // before the repaint, so it affects nothing but the click.
    SetKeyDown(VK_MENU, true);
    Click(pEdit, Center(pEdit->GetLinkAreas()[0].rect), MK_SHIFT);
    SetKeyDown(VK_MENU, false);
    Paint(pEdit);
    // Only the link goes; the text must stay the same. The list receives the address alone,
    // without the words around it.
    EXPECT_TRUE(pEdit->GetLinkAreas().empty());
    EXPECT_NE(0, pEdit->IsModified());
    CString strText = pEdit->GetParagraph(0).GetText();
    EXPECT_EQ(CString(L"visit www.example.org today"), strText);
    ASSERT_EQ(1, prefs.m_falsePositiveURLs.GetSize());
    EXPECT_EQ(CString(L"www.example.org"), prefs.m_falsePositiveURLs[0]);
}

TEST_F(FxEditMouseTest, HoverCursorFollowsLinksObjectsAndColumnBorders)
{
    CFxEdit* pEdit = MakeSampleEditor();
    ASSERT_NE(nullptr, pEdit);
    ASSERT_FALSE(pEdit->GetLinkAreas().empty());
    const POINT link = Center(pEdit->GetLinkAreas()[0].rect);
    pEdit->SendMessage(WM_MOUSEMOVE, 0, PointParam(link));
    // System cursors are shared, so LoadCursorW returns the same handle each time and comparing
    // handles is enough.
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_IBEAM), ::GetCursor());
    SetKeyDown(VK_CONTROL, true);
    pEdit->SendMessage(WM_MOUSEMOVE, MK_CONTROL, PointParam(link));
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_HAND), ::GetCursor());
    SetKeyDown(VK_CONTROL, false);

    POINT box = PointOf(pEdit, m_nAfterTable, 0);
    // PointOf gives the left edge of the object; two pixels further right is surely inside the
    // box.
    box.x += 2;
    pEdit->SendMessage(WM_MOUSEMOVE, 0, PointParam(box));
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_ARROW), ::GetCursor());

    const CTableStructure* pTable = pEdit->GetTables().GetTable(0);
    int x = 0;
    int nWidth = 0;
    pTable->GetCellExtentX(0, 1, pEdit->GetViewRect(), &x, &nWidth);
    // The border's x comes from the table's own geometry, as start plus width. Only the y is taken
    // from a paragraph in the table.
    POINT border = PointOf(pEdit, SampleTableFirst + 3, 0);
    border.x = x + nWidth;
    pEdit->SendMessage(WM_MOUSEMOVE, 0, PointParam(border));
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_SIZEWE), ::GetCursor());
}

TEST_F(FxEditMouseTest, ClickingACheckBoxTogglesItUnlessReadOnly)
{
    CFxEdit* pEdit = MakeSampleEditor();
    ASSERT_NE(nullptr, pEdit);
    CRichTextAttachment* pBox = pEdit->GetParagraph(m_nAfterTable).GetAttachmentAt(0);
    ASSERT_NE(nullptr, pBox);
    POINT box = PointOf(pEdit, m_nAfterTable, 0);
    box.x += 2;
    const int nSteps = pEdit->GetUndoStack().GetStepCount();
    Click(pEdit, box);
    // The box starts checked, so the first click clears it. The double click that follows goes 0,
    // 1, 0, and three undo steps lead back through 1 and 0 to the checked state.
    EXPECT_EQ(0, pBox->GetCheckState());
    EXPECT_NE(0, pEdit->IsModified());
    EXPECT_EQ(nSteps + 1, pEdit->GetUndoStack().GetStepCount());
    // A double click toggles twice: the first press and the double click.
    pEdit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(box));
    pEdit->SendMessage(WM_LBUTTONUP, 0, PointParam(box));
    pEdit->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(box));
    pEdit->SendMessage(WM_LBUTTONUP, 0, PointParam(box));
    EXPECT_EQ(0, pBox->GetCheckState());

    EXPECT_EQ(nSteps + 3, pEdit->GetUndoStack().GetStepCount());
    // Undo brings the first toggle back: checked again.
    ASSERT_TRUE(pEdit->Undo());
    ASSERT_TRUE(pEdit->Undo());
    ASSERT_TRUE(pEdit->Undo());
    // Fetched again, because an undo may put another object in the place of the one held before.
    pBox = pEdit->GetParagraph(m_nAfterTable).GetAttachmentAt(0);
    EXPECT_EQ(1, pBox->GetCheckState());

    pEdit->SetReadOnly(true);
    Click(pEdit, box);
    EXPECT_EQ(1, pBox->GetCheckState());
    // In a read-only editor the click selects the box as one character instead. Min and max make
    // the check independent of which end holds the caret.
    EXPECT_EQ(EditPosition(m_nAfterTable, 0), std::min(pEdit->GetAnchor(), pEdit->GetCaret()));
    EXPECT_EQ(EditPosition(m_nAfterTable, 1), std::max(pEdit->GetAnchor(), pEdit->GetCaret()));
}

// In "alpha beta gamma" the word at index 7 runs from 6 to 10 and the whole paragraph from 0 to
// 16. The clicks follow each other at one point without a pause, so they count as a series: word,
// paragraph, then a bare caret at 7.
TEST_F(FxEditMouseTest, RepeatedClicksSelectWordThenParagraphThenCollapse)
{
    CFxEdit* pEdit = MakeLinesEditor({LinkLine(L"alpha beta gamma", nullptr)});
    const POINT beta = PointOf(pEdit, 0, 7);
    pEdit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(beta));
    pEdit->SendMessage(WM_LBUTTONUP, 0, PointParam(beta));
    pEdit->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(beta));
    pEdit->SendMessage(WM_LBUTTONUP, 0, PointParam(beta));
    EXPECT_EQ(EditPosition(0, 6), pEdit->GetAnchor());
    EXPECT_EQ(EditPosition(0, 10), pEdit->GetCaret());
    Click(pEdit, beta);
    EXPECT_EQ(EditPosition(0, 0), pEdit->GetAnchor());
    EXPECT_EQ(EditPosition(0, 16), pEdit->GetCaret());
    Click(pEdit, beta);
    EXPECT_EQ(pEdit->GetAnchor(), pEdit->GetCaret());
    EXPECT_EQ(EditPosition(0, 7), pEdit->GetCaret());
    // Shift extends from the anchor.
    Click(pEdit, PointOf(pEdit, 0, 14), MK_SHIFT);
    EXPECT_EQ(EditPosition(0, 7), pEdit->GetAnchor());
    EXPECT_EQ(EditPosition(0, 14), pEdit->GetCaret());
}

TEST_F(FxEditMouseTest, ContextMenuOffersTheItemsOfEachMode)
{
    CFxEdit* pNote = MakeSampleEditor();
    ASSERT_NE(nullptr, pNote);
    // The selection spans two paragraphs and the right click lands inside it, so the menu offers
    // Cut, Copy and Sort.
    pNote->SetCaretPosition(EditPosition(m_nAfterTable + 2, 0), EditPosition(m_nAfterTable + 3, 3));
    std::vector<int> ids = OpenContextMenu(pNote, PointOf(pNote, m_nAfterTable + 2, 2));
    EXPECT_TRUE(Has(ids, IDM_FXEDIT_CUT));
    EXPECT_TRUE(Has(ids, IDM_FXEDIT_COPY));
    EXPECT_TRUE(Has(ids, IDM_FXEDIT_SELECTALL));
    EXPECT_TRUE(Has(ids, IDM_FXEDIT_SORT));
    EXPECT_TRUE(Has(ids, IDM_FXEDIT_INSERT_SUBMENU));
    EXPECT_FALSE(Has(ids, IDM_FXEDIT_INSERT_ROW));
    // The selection that contains the press stays.
    EXPECT_EQ(EditPosition(m_nAfterTable + 2, 0), pNote->GetAnchor());

    // In a table cell: the table items.
    ids = OpenContextMenu(pNote, PointOf(pNote, SampleTableFirst + 3, 1));
    EXPECT_TRUE(Has(ids, IDM_FXEDIT_INSERT_ROW));
    EXPECT_TRUE(Has(ids, IDM_FXEDIT_INSERT_COLUMN));
    EXPECT_TRUE(Has(ids, IDM_FXEDIT_CELL_PROPERTIES));
    EXPECT_FALSE(Has(ids, IDM_FXEDIT_MERGE_CELLS));
    // This press lies outside the old selection, so there is nothing left to cut.
    EXPECT_FALSE(Has(ids, IDM_FXEDIT_CUT));

    CFxEdit* pField = MakeEditor(FxEditModeSingleLine, 300, 24);
    pField->SetText(L"field text", false);
    pField->SelectAll();
    ids = OpenContextMenu(pField, POINT{10, 10});
    EXPECT_TRUE(Has(ids, IDM_FXEDIT_SELECTALL));
    EXPECT_FALSE(Has(ids, IDM_FXEDIT_SORT));
    EXPECT_FALSE(Has(ids, IDM_FXEDIT_INSERT_SUBMENU));
    // The text is selected again before each menu, so that what the last one did to the selection
    // does not matter.
    pField->SelectAll();
    ids = OpenContextMenu(pField, POINT{10, 10});
    EXPECT_TRUE(Has(ids, IDM_FXEDIT_CUT));
    EXPECT_TRUE(Has(ids, IDM_FXEDIT_COPY));

    // Locking must hide the ways to get at the text, Cut, Copy and Find, while Select all stays.
    pField->Lock();
    pField->SelectAll();
    ids = OpenContextMenu(pField, POINT{10, 10});
    EXPECT_TRUE(Has(ids, IDM_FXEDIT_SELECTALL));
    EXPECT_FALSE(Has(ids, IDM_FXEDIT_CUT));
    EXPECT_FALSE(Has(ids, IDM_FXEDIT_COPY));
    EXPECT_FALSE(Has(ids, IDM_FXEDIT_FIND));

    // Select all from the menu reaches the editor.
    pField->SendMessage(WM_COMMAND, IDM_FXEDIT_SELECTALL, 0);
    EXPECT_EQ(EditPosition(0, 0), pField->GetAnchor());
}

TEST_F(FxEditMouseTest, DraggingImageHandlesResizesThePicture)
{
    CFxEdit* pEdit = MakeSampleEditor();
    ASSERT_NE(nullptr, pEdit);
    const int nImage = m_nAfterTable + 1;
    pEdit->SetCaretPosition(EditPosition(nImage, 0), EditPosition(nImage, 1));
    Paint(pEdit);
    ASSERT_TRUE(pEdit->IsImageSelectionShown());
    const RECT frame = pEdit->GetSelectedImageRect();
    // The right and bottom edges of this rectangle belong to the picture, hence the plus one,
    // unlike an ordinary RECT.
    const int nWidth = frame.right - frame.left + 1;
    const int nHeight = frame.bottom - frame.top + 1;

    // Hovering the right edge shows the horizontal cursor.
    const POINT right = {frame.right - 2, (frame.top + frame.bottom) / 2};
    pEdit->SendMessage(WM_MOUSEMOVE, 0, PointParam(right));
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_SIZEWE), ::GetCursor());

    // The right edge changes only the width, in one undo step.
    const int nSteps = pEdit->GetUndoStack().GetStepCount();
    // The pointer also moves 17 pixels down, which the right edge must ignore: the width grows by
    // 30 and the height stays.
    Drag(pEdit, right, POINT{right.x + 30, right.y + 17});
    EXPECT_EQ(nSteps + 1, pEdit->GetUndoStack().GetStepCount());
    EXPECT_EQ(nWidth + 30, ImageObject(pEdit)->GetWidth());
    EXPECT_EQ(nHeight, ImageObject(pEdit)->GetHeight());
    EXPECT_NE(0, pEdit->IsModified());

    // The bottom-right corner keeps the proportions.
    pEdit->SetCaretPosition(EditPosition(nImage, 0), EditPosition(nImage, 1));
    Paint(pEdit);
    ASSERT_TRUE(pEdit->IsImageSelectionShown());
    const RECT wide = pEdit->GetSelectedImageRect();
    // The ratio is taken after the first resize, so the corner has to keep the stretched shape and
    // not the picture's original one. Whole pixels make it inexact, hence the tolerance.
    const double dRatio = double(wide.right - wide.left + 1) / double(wide.bottom - wide.top + 1);
    const POINT corner = {wide.right - 1, wide.bottom - 1};
    Drag(pEdit, corner, POINT{corner.x - 40, corner.y});
    const double dAfter = double(ImageObject(pEdit)->GetWidth()) / double(ImageObject(pEdit)->GetHeight());
    EXPECT_NEAR(dRatio, dAfter, 0.1);
    EXPECT_EQ(wide.right - wide.left + 1 - 40, ImageObject(pEdit)->GetWidth());

    // The first undo takes back the corner drag and the second the edge drag.
    ASSERT_TRUE(pEdit->Undo());
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(nWidth, ImageObject(pEdit)->GetWidth());
    EXPECT_EQ(nHeight, ImageObject(pEdit)->GetHeight());
}

TEST_F(FxEditMouseTest, DraggingAColumnBorderChangesTheWidths)
{
    CFxEdit* pEdit = MakeSampleEditor();
    ASSERT_NE(nullptr, pEdit);
    CTableStructure* pTable = pEdit->GetTables().GetTable(0);
    const RECT view = pEdit->GetViewRect();
    int x = 0;
    int nWidth = 0;
    pTable->GetColumnPosition(0, view, &x, &nWidth);
    POINT border = PointOf(pEdit, SampleTableFirst + 3, 0);
    border.x = x + nWidth;
    pEdit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(border));
    // The press on the border alone starts the drag, and the release must end it.
    EXPECT_TRUE(pEdit->IsColumnDragActive());
    pEdit->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(POINT{border.x + 40, border.y}));
    Paint(pEdit);
    pEdit->SendMessage(WM_LBUTTONUP, 0, PointParam(POINT{border.x + 40, border.y}));
    EXPECT_FALSE(pEdit->IsColumnDragActive());
    int nNewX = 0;
    int nNewWidth = 0;
    pEdit->GetTables().GetTable(0)->GetColumnPosition(0, view, &nNewX, &nNewWidth);
    // The widths pass through rounding to whole pixels, so a small difference from the 40 dragged
    // pixels is allowed.
    EXPECT_NEAR(nWidth + 40, nNewWidth, 2);
    EXPECT_NE(0, pEdit->IsModified());
    ASSERT_TRUE(pEdit->Undo());
    pEdit->GetTables().GetTable(0)->GetColumnPosition(0, view, &nNewX, &nNewWidth);
    EXPECT_NEAR(nWidth, nNewWidth, 1);
    ASSERT_TRUE(pEdit->Redo());

    // A column is never dragged narrower than 8 pixels.
    pTable = pEdit->GetTables().GetTable(0);
    pTable->GetColumnPosition(0, view, &x, &nWidth);
    border.x = x + nWidth;
    pEdit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(border));
    // No move is sent, so the release point itself must count. It lies 50 pixels left of the
    // column's own left edge, which would mean a negative width, and the result is held at the
    // minimum.
    pEdit->SendMessage(WM_LBUTTONUP, 0, PointParam(POINT{x - 50, border.y}));
    pEdit->GetTables().GetTable(0)->GetColumnPosition(0, view, &nNewX, &nNewWidth);
    EXPECT_GE(nNewWidth, 8);
    EXPECT_LE(nNewWidth, 10);
}

TEST_F(FxEditMouseTest, SelectObjectByIdSelectsTheAlarmObject)
{
    CRichTextLine line;
    line.SetText(CString(L"remind me "));
    CRichTextAttachment alarm(AttachmentTypeAlarm);
    alarm.GetAlarm()->m_nNumber = 4;
    // "remind me " has 10 characters, so the object sits at index 10 and its selection runs from
    // 10 to 11.
    line.InsertAttachment(10, alarm);
    CFxEdit* pEdit = MakeLinesEditor({LinkLine(L"first", nullptr), line});
    ASSERT_NE(nullptr, pEdit->GetParagraph(1).GetAttachmentAt(10));
    EXPECT_TRUE(pEdit->SelectObjectById(4));
    EXPECT_EQ(EditPosition(1, 10), pEdit->GetAnchor());
    EXPECT_EQ(EditPosition(1, 11), pEdit->GetCaret());
    EXPECT_FALSE(pEdit->SelectObjectById(5));

    // A click on the alarm asks the host's alarm editor; cancel changes nothing.
    CRecordingHost host;
    // The caret is put elsewhere first, so the click does not meet an object that is already
    // selected.
    pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(0, 0));
    POINT pt = PointOf(pEdit, 1, 10);
    pt.x += 2;
    Click(pEdit, pt);
    EXPECT_EQ(1, host.m_nAlarmEdits);
    EXPECT_EQ(0, pEdit->IsModified());
    // Its Delete button removes the object, undoably.
    host.m_nAlarmAnswer = 3;
    Click(pEdit, pt);
    EXPECT_EQ(2, host.m_nAlarmEdits);
    EXPECT_EQ(CString(L"remind me "), pEdit->GetParagraph(1).GetText());
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_NE(nullptr, pEdit->GetParagraph(1).GetAttachmentAt(10));
}

TEST_F(FxEditMouseTest, MenusResizesAndDropsLeaveFreeGdiSlotsLevel)
{
    ::OleInitialize(nullptr);
    CFxEdit* pEdit = MakeSampleEditor();
    ASSERT_NE(nullptr, pEdit);
    IDropTarget* pTarget = pEdit->GetDropTarget().GetDropTargetInterface();
    ASSERT_NE(nullptr, pTarget);
    const int nImage = m_nAfterTable + 1;
    int nCycle = 0;
    // One round takes each path that draws or creates windows: a menu, a picture resize, a new
    // window size and a drop. The undo at the end takes back the drop, while each resize asks for
    // one more pixel of width.
    auto cycle = [&]()
    {
        OpenContextMenu(pEdit, PointOf(pEdit, m_nAfterTable + 2, 2));
        pEdit->SetCaretPosition(EditPosition(nImage, 0), EditPosition(nImage, 1));
        Paint(pEdit);
        const RECT frame = pEdit->GetSelectedImageRect();
        const POINT right = {frame.right - 2, (frame.top + frame.bottom) / 2};
        Drag(pEdit, right, POINT{right.x + 1, right.y});
        // The window's size changes, then a text is dropped and taken back.
        ++nCycle;
        // The remainders give six different sizes in turn, so each round differs in size from the
        // one before: round 1 is 40 narrower and 30 lower, round 2 has full width and is 60 lower.
        pEdit->MoveWindow(0, 0, kHostWidth - (nCycle % 2) * 40, kHostHeight - (nCycle % 3) * 30);
        Paint(pEdit);
        COleDataSource source;
        const wchar_t szText[] = L"dropped";
        // The size of the array includes the terminating zero, which the Unicode text format
        // requires: 8 characters, 16 bytes.
        HGLOBAL hText = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(szText));
        std::memcpy(::GlobalLock(hText), szText, sizeof(szText));
        ::GlobalUnlock(hText);
        source.CacheGlobalData(CF_UNICODETEXT, hText);
        IDataObject* pData = source.GetDataObject();
        POINT pt = PointOf(pEdit, m_nAfterTable + 2, 1);
        pEdit->ClientToScreen(&pt);
        DWORD dwEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        // The drop target is called directly, without a drag loop or a real pointer. OLE passes
        // screen coordinates here, hence the conversion above.
        pTarget->DragEnter(pData, MK_LBUTTON, POINTL{pt.x, pt.y}, &dwEffect);
        pTarget->Drop(pData, MK_LBUTTON, POINTL{pt.x, pt.y}, &dwEffect);
        pData->Release();
        EXPECT_NE(-1, pEdit->GetParagraph(m_nAfterTable + 2).GetText().Find(L"dropped"));
        EXPECT_TRUE(pEdit->Undo());
        Paint(pEdit);
    };
    // The first rounds let caches and one-time objects settle, so they do not count as lost slots.
    for (int i = 0; i < 5; ++i)
    {
        cycle();
    }
    const int nBefore = CountFreeGdiSlots();
    for (int i = 0; i < 200; ++i)
    {
        cycle();
    }
    // A single handle lost per round would cost 200 slots, far beyond the 20 that are allowed for
    // noise.
    EXPECT_GE(CountFreeGdiSlots(), nBefore - 20);
    ::OleUninitialize();
}
