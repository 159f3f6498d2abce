/*
 * Opens the Paste Special dialog over an editor and checks that the format picked there is what
 * reaches the document. Synthetic keys pass through the message queue, the editor opens the modal
 * dialog, and a driver callback answers it from inside the modal loop, leaving the listed and
 * chosen formats in local variables of the test. Once the dialog has closed, these are compared
 * with the formats expected of the copy, followed by text, boldness and undo. The keys go to the
 * focused window, so the editor needs the focus first.
 */
#include "DialogTestSupport.h"
#include "FxEditKeysTestSupport.h"
#include "UndoTestSupport.h"

#include "Shared/controls/SimpleTextList.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/dialogs/PasteSpecialDlg.h"
#include "tests/document/DocumentTestUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
enum class Pick
{
    ClickAndPaste,
    DoubleClick,
    Cancel
};

// A client point inside the list's row, found through the list itself.
bool RowPoint(CSimpleTextList& list, int nRow, LPARAM& lParam)
{
    RECT client;
    list.GetClientRect(&client);
    // Tries each y from the top until the list names the row, so no row height is assumed. The two
    // extra pixels move the point off the row's upper edge. A row outside the client area gives
    // false and leaves lParam as it was.
    for (int y = client.top; y < client.bottom; ++y)
    {
        if (list.RowFromPoint(y) == nRow)
        {
            lParam = MAKELPARAM(10, y + 2);
            return true;
        }
    }
    return false;
}

class FxEditPasteSpecialTest : public FxEditKeysTest
{
protected:
    // Ctrl+Shift+V, pumped as the application does until the dialog the
    // key opened has been answered and closed.
    static void PressPasteSpecial(const CModalDriver<CPasteSpecialDlg>& driver)
    {
        const WORD keys[] = {VK_LCONTROL, VK_LSHIFT, 'V'};
        std::vector<INPUT> inputs;
        for (bool bUp : {false, true})
        {
            for (int i = 0; i < 3; ++i)
            {
                INPUT input = {};
                input.type = INPUT_KEYBOARD;
                // The releases run backwards: Ctrl, Shift, V go down, then V, Shift, Ctrl come up,
                // so both modifiers are held for the whole stroke of V.
                input.ki.wVk = keys[bUp ? 2 - i : i];
                input.ki.dwFlags = bUp ? KEYEVENTF_KEYUP : 0;
                inputs.push_back(input);
            }
        }
        ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        const DWORD dwStart = ::GetTickCount();
        // The five-second limit ends the wait when no dialog opens; the unsigned difference stays
        // right when the tick count wraps.
        while (driver.Runs() == 0 && ::GetTickCount() - dwStart < 5000)
        {
            PumpPreTranslated();
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        PumpPreTranslated();
    }
};
} // namespace

// A copy from the editor offers its rich forms and its text; the chosen
// one is pasted, a double click pastes at once, Cancel pastes nothing.
TEST_F(FxEditPasteSpecialTest, TheChosenFormatOfAnEditorCopyIsPasted)
{
    CRichTextDocument note = undotest::PlainDocument({L"plain bold"});
    LOGFONTW bold = doctest::KnownFont();
    bold.lfWeight = FW_BOLD;
    // The range includes its end: 6 to 9 are the four letters of "bold".
    note.GetLine(0)->SetFont(6, 9, &bold);
    CFxEdit* pSource = MakeEditor(FxEditModeRich);
    ASSERT_TRUE(pSource->LoadDocument(note, 0, 0, 0, 0, 10, nullptr));
    pSource->Copy();
    const std::vector<UINT> offered = {GetHtmlClipboardFormat(), GetRtfClipboardFormat(), GetRichTextClipboardFormat(),
                                       CF_UNICODETEXT};
    struct Case
    {
        const char* name;
        Pick pick;
        int nRow;
        std::wstring text;
        bool bBold;
    } const cases[] = {
        {"the text by a click and Paste", Pick::ClickAndPaste, 3, L"Xplain bold", false},
        {"RTF by a double click", Pick::DoubleClick, 1, L"Xplain bold", true},
        {"the own format by a double click", Pick::DoubleClick, 2, L"Xplain bold", true},
        {"Cancel", Pick::Cancel, 0, L"X", false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        CFxEdit* pEdit = FocusedEditor(FxEditModeRich, L"X", {0, 1}, {0, 1});
        ASSERT_NE(nullptr, pEdit);
        const doctest::Bytes before = undotest::Archive(*pEdit);
        std::vector<UINT> listed;
        // Stays 0xFFFF when the callback leaves by the cancel branch, so a row that is not found
        // fails the comparison below instead of leaving the dialog open.
        UINT nChosen = 0xFFFF;
        CModalDriver<CPasteSpecialDlg> driver([&](CPasteSpecialDlg& dialog) {
            listed = dialog.GetListedFormats();
            CSimpleTextList* pList = dialog.GetList();
            EXPECT_EQ(0, pList->GetCurRow());
            LPARAM lParam = 0;
            if (test.pick == Pick::Cancel || !RowPoint(*pList, test.nRow, lParam))
            {
                SendCommand(dialog, IDCANCEL);
                return;
            }
            if (test.pick == Pick::DoubleClick)
            {
                pList->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, lParam);
            }
            else
            {
                pList->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lParam);
                pList->SendMessage(WM_LBUTTONUP, 0, lParam);
                SendCommand(dialog, IDOK);
            }
            nChosen = dialog.GetChosenFormat();
        });
        PressPasteSpecial(driver);
        ASSERT_EQ(1, driver.Runs());
        EXPECT_EQ(offered, listed);
        if (test.pick != Pick::Cancel)
        {
            EXPECT_EQ(offered[test.nRow], nChosen);
        }
        EXPECT_EQ(test.text, TextOf(pEdit));
        const CRichTextLine& line = pEdit->GetParagraph(0);
        // In "Xplain bold" index 8 is the o of "bold". The length is tested first because Cancel
        // leaves only "X", which has no character 8.
        EXPECT_EQ(test.bBold, line.GetLength() > 8 && line.GetFontAt(8)->lfWeight >= FW_BOLD);
        if (test.pick != Pick::Cancel)
        {
            // A paste must be a single undo step; after Cancel the bytes are compared without an
            // undo.
            ASSERT_TRUE(pEdit->Undo());
        }
        EXPECT_EQ(before, undotest::Archive(*pEdit));
    }
}

// Nothing the editor reads on the clipboard: the dialog is not shown.
TEST_F(FxEditPasteSpecialTest, NoDialogWithoutAReadableFormat)
{
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();
    CFxEdit* pEdit = FocusedEditor(FxEditModeRich, L"X", {0, 1}, {0, 1});
    ASSERT_NE(nullptr, pEdit);
    // Should the dialog open after all, the callback closes it, so the test fails on the count and
    // does not hang.
    CModalDriver<CPasteSpecialDlg> driver([](CPasteSpecialDlg& dialog) { SendCommand(dialog, IDCANCEL); });
    pEdit->PasteSpecial();
    PumpPending();
    EXPECT_EQ(0, driver.Runs());
    EXPECT_EQ(L"X", TextOf(pEdit));
}
