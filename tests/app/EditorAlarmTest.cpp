/*
 * Drives a rich text editor through inserting, editing and deleting alarms, with the real modal
 * dialog answered from inside its own message loop. WithDialog stores an action, starts a thread
 * timer and runs the opener, which blocks while the dialog is open; the timer callback finds the
 * dialog and hands it to the action, and the action must close it. The action and the count of
 * dialogs are globals because a timer callback carries no user data. Results are read back as text
 * through Describe and as undo steps.
 */
#include "app/core/MainAppConnector.h"
#include "app/dialogs/AlarmEditDlg.h"

#include "Shared/document/RichTextAttachment.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "Shared/tree/AlarmInfo.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The editor's alarm commands with the program's own host, which answers
// them with the real alarm editor dialog.
namespace
{
const UINT kInsertAlarmCommand = 2212;

// Done once the alarm editor is open and visible (it runs modally).
std::function<void(CAlarmEditDlg&)> g_onDialog;
// Raised by ActOnDialog for each dialog it meets; WithDialog compares it before and after to prove
// that exactly one opened.
int g_nDialogsSeen = 0;

// Called by the modal loop of the dialog itself, as the timer belongs to the thread and not to a
// window. It returns without effect until the dialog is visible, then stops its timer before
// acting, so that a message loop run by the action cannot call it a second time.
void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    const HWND hDialog = ::FindWindowW(L"AlarmEdit Dlg", nullptr);
    if (hDialog == nullptr || !::IsWindowVisible(hDialog))
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    ++g_nDialogsSeen;
    // The permanent map holds just the windows that this thread's objects own. A window of the
    // same class from elsewhere gives null here and is cancelled instead of being handed to the
    // action.
    auto* pDialog = dynamic_cast<CAlarmEditDlg*>(CWnd::FromHandlePermanent(hDialog));
    if (pDialog != nullptr && g_onDialog)
    {
        g_onDialog(*pDialog);
    }
    else
    {
        ::SendMessageW(hDialog, WM_COMMAND, IDCANCEL, 0);
    }
}

void Press(CAlarmEditDlg& dialog, int nId)
{
    // Sent, not posted: the dialog has handled the button when this returns.
    dialog.SendMessage(WM_COMMAND, nId, 0);
}

class EditorAlarmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
        ASSERT_TRUE(m_host.CreateEx(0, TestWindowClass(), L"editor host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40,
                                    40, 500, 300, nullptr));
        ASSERT_TRUE(m_edit.Create(&m_host, FxEditModeRich, false, true, false));
        m_edit.MoveWindow(0, 0, 500, 300);
        m_edit.SetText(L"call ", false);
        // "call " has 5 characters, so caret 5 stands behind the space and the first alarm goes to
        // text index 5.
        m_edit.SetCaretPosition(EditPosition(0, 5), EditPosition(0, 5));
        g_nDialogsSeen = 0;
    }
    void TearDown() override
    {
        // The action may hold references to locals of a test, so it is not kept beyond the test,
        // even after a failed one.
        g_onDialog = nullptr;
        m_edit.DestroyWindow();
        m_host.DestroyWindow();
        PumpPending();
    }

    // Runs what opens the dialog; the action answers the dialog.
    void WithDialog(const std::function<void(CAlarmEditDlg&)>& action, const std::function<void()>& opener)
    {
        g_onDialog = action;
        const int nSeen = g_nDialogsSeen;
        ::SetTimer(nullptr, 0, 20, &ActOnDialog);
        // Returns only when the dialog has closed, because it runs modally. The count and the
        // stored action can therefore be checked and cleared right after it.
        opener();
        EXPECT_EQ(nSeen + 1, g_nDialogsSeen) << "the alarm editor did not open";
        g_onDialog = nullptr;
    }

    void ClickText(int nParagraph, int nTextIndex)
    {
        // Goes from a text index to a caret position and from there to a point. The caret point is
        // the left upper edge of the object, so 2 pixels to the right and half the line height
        // down land inside it.
        const int nCaret = m_edit.GetParagraph(nParagraph).TextIndexToCaret(nTextIndex);
        int nHeight = 0;
        POINT pt = m_edit.GetCaretPoint(EditPosition(nParagraph, nCaret), &nHeight, nullptr);
        pt.x += 2;
        pt.y += nHeight / 2;
        m_edit.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        m_edit.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    }

    // The paragraph with alarms as "[n description]".
    std::wstring Describe(int nParagraph)
    {
        const CEditorParagraph& paragraph = m_edit.GetParagraph(nParagraph);
        std::wstring out;
        for (int i = 0; i < paragraph.GetLength(); ++i)
        {
            const CRichTextAttachment* pObject = paragraph.GetAttachmentAt(i);
            // An attachment fills one place in the text, marked by the object character. All three
            // conditions must fail for the alarm form; other objects and plain letters are copied
            // as they are.
            if (paragraph.GetText()[i] != ObjectCharacter || pObject == nullptr || pObject->GetAlarm() == nullptr)
            {
                out += paragraph.GetText()[i];
                continue;
            }
            const CAlarmInfo& alarm = *pObject->GetAlarm();
            out += L"[" + std::to_wstring(alarm.m_nNumber) + L" " +
                   static_cast<LPCWSTR>(alarm.m_strDescription) + L"]";
        }
        return out;
    }

    void InsertWithDescription(LPCWSTR pszDescription)
    {
        WithDialog(
            [pszDescription](CAlarmEditDlg& dialog) {
                dialog.GetDescriptionField()->SetText(pszDescription, true);
                Press(dialog, IDOK);
            },
            [this] { m_edit.SendMessage(WM_COMMAND, kInsertAlarmCommand, 0); });
    }

    CMainAppConnector m_connector;
    CSkin m_skin;
    CWnd m_host;
    CFxEdit m_edit{nullptr};
};
} // namespace

TEST_F(EditorAlarmTest, InsertingNumbersTheAlarmsFromTwoAndCancelInsertsNothing)
{
    InsertWithDescription(L"first");
    InsertWithDescription(L"second");
    EXPECT_EQ(L"call [2 first][3 second]", Describe(0));
    // Five characters of text and one place for each alarm: 5 + 2 = 7.
    EXPECT_EQ(EditPosition(0, 7), m_edit.GetCaret());
    // The text set in SetUp left no undo step, so the two steps are the two insertions.
    EXPECT_EQ(2, m_edit.GetUndoStack().GetStepCount());

    WithDialog([](CAlarmEditDlg& dialog) { Press(dialog, IDCANCEL); },
               [this] { m_edit.SendMessage(WM_COMMAND, kInsertAlarmCommand, 0); });
    // Delete on an alarm that is not in the text yet has nothing to remove and must end like
    // Cancel, without an undo step.
    WithDialog([](CAlarmEditDlg& dialog) { Press(dialog, CAlarmEditDlg::kDeleteButtonId); },
               [this] { m_edit.SendMessage(WM_COMMAND, kInsertAlarmCommand, 0); });
    EXPECT_EQ(L"call [2 first][3 second]", Describe(0));
    EXPECT_EQ(2, m_edit.GetUndoStack().GetStepCount());

    // Each insertion undoes on its own.
    ASSERT_TRUE(m_edit.Undo());
    EXPECT_EQ(L"call [2 first]", Describe(0));
}

TEST_F(EditorAlarmTest, ClickingAnAlarmEditsItInOneUndoStepOrDeletesIt)
{
    InsertWithDescription(L"first");
    InsertWithDescription(L"second");
    // Cleared so that the check after Save shows that the edit itself marks the text as modified.
    m_edit.SetModified(0);
    // The caret starts far from both alarms, so the click has to pick the alarm by its point.
    m_edit.SetCaretPosition(EditPosition(0, 0), EditPosition(0, 0));
    const int nSteps = m_edit.GetUndoStack().GetStepCount();

    // The dialog opens on the clicked alarm; Save keeps its number.
    WithDialog(
        [](CAlarmEditDlg& dialog) {
            CString strShown;
            dialog.GetDescriptionField()->GetText(strShown);
            EXPECT_STREQ(L"second", static_cast<LPCWSTR>(strShown));
            dialog.GetDescriptionField()->SetText(L"call back", true);
            Press(dialog, IDOK);
        },
        [this] { ClickText(0, 6); });
    // Index 6 is the second alarm: "call " takes 0 to 4 and the first alarm takes 5.
    EXPECT_EQ(L"call [2 first][3 call back]", Describe(0));
    EXPECT_EQ(nSteps + 1, m_edit.GetUndoStack().GetStepCount());
    EXPECT_NE(0, m_edit.IsModified());
    ASSERT_TRUE(m_edit.Undo());
    EXPECT_EQ(L"call [2 first][3 second]", Describe(0));

    // Cancel leaves the alarm and the undo steps alone.
    const int nAfterUndo = m_edit.GetUndoStack().GetStepCount();
    WithDialog(
        [](CAlarmEditDlg& dialog) {
            dialog.GetDescriptionField()->SetText(L"dropped", true);
            Press(dialog, IDCANCEL);
        },
        [this] { ClickText(0, 5); });
    // The field was changed before Cancel, so the old text here shows that the field reaches the
    // alarm only through OK.
    EXPECT_EQ(L"call [2 first][3 second]", Describe(0));
    EXPECT_EQ(nAfterUndo, m_edit.GetUndoStack().GetStepCount());

    // Delete removes the object, undoably.
    WithDialog([](CAlarmEditDlg& dialog) { Press(dialog, CAlarmEditDlg::kDeleteButtonId); },
               [this] { ClickText(0, 5); });
    EXPECT_EQ(L"call [3 second]", Describe(0));
    ASSERT_TRUE(m_edit.Undo());
    EXPECT_EQ(L"call [2 first][3 second]", Describe(0));
}
