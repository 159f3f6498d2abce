/*
 * Runs the tree's rename with the program's own editor as its text field and checks how it opens,
 * takes keys and writes the title back. The fixture registers the field through the tree's
 * factory, and a rename then creates it over the selected node's title. Keys are posted to the
 * window that has the focus, so the tree needs the focus before a rename begins, and messages must
 * be pumped before a result is checked.
 */
#include "Shared/controls/PrivateMessages.h"
#include "Shared/editor/layout/ParagraphLayoutContext.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/editor/win32/FxTreeRenameEdit.h"
#include "tests/outline/TreeCtlTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The tree's rename through the program's editor in single-line mode.
class FxTreeRenameEditTest : public TreeCtlTest
{
protected:
    static void TearDownTestSuite() { ReleaseSharedParent(); }
    void SetUp() override
    {
        TreeCtlTest::SetUp();
        CFxTreeRenameEdit::Install();
    }
    void TearDown() override
    {
        // The factory is set on the class, not on one tree, so it would stay in force for later
        // tests if it were not cleared.
        CTreeCtl::SetRenameEditFactory(nullptr);
        TreeCtlTest::TearDown();
    }
    CFxEdit* Editor() const
    {
        // Gives null when no rename is open and also when the field is of another type, so a test
        // that gets an editor knows the factory was used.
        auto* pField = dynamic_cast<CFxTreeRenameEdit*>(m_pTree->GetRenameEdit());
        return pField != nullptr ? pField->GetEditor() : nullptr;
    }
    void Type(const std::wstring& text)
    {
        for (wchar_t ch : text)
        {
            ::PostMessageW(::GetFocus(), WM_CHAR, ch, 1);
        }
        // The characters are only posted above; they reach the editor when the queue is pumped.
        PumpPreTranslated();
    }
};

TEST_F(FxTreeRenameEditTest, TheEditorOpensOverTheTitleTakesNoTabAndEnterWritesTheTitle)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    tree.SetFocus();
    tree.SelectNode(m_pA1, false, false);
    tree.BeginRename();
    ASSERT_TRUE(tree.IsRenaming());
    CFxEdit* pEditor = Editor();
    ASSERT_NE(nullptr, pEditor);
    EXPECT_EQ(FxEditModeSingleLine, pEditor->GetMode());
    EXPECT_FALSE(pEditor->m_bTabsAllowed);
    EXPECT_EQ(tree.GetSafeHwnd(), ::GetParent(pEditor->GetSafeHwnd()));
    EXPECT_EQ(pEditor->GetSafeHwnd(), ::GetFocus());
    // At the title's left edge, one pixel below its top, two pixels less high.
    const RECT title = tree.GetTitleRect(1);
    RECT field = {};
    ::GetWindowRect(pEditor->GetSafeHwnd(), &field);
    ::MapWindowPoints(nullptr, tree.GetSafeHwnd(), reinterpret_cast<POINT*>(&field), 2);
    EXPECT_EQ(title.left, field.left);
    EXPECT_EQ(title.top + 1, field.top);
    EXPECT_EQ(title.right - title.left, field.right - field.left);
    EXPECT_EQ(title.bottom - title.top - 2, field.bottom - field.top);
    EXPECT_EQ(std::wstring(L"a1"), tree.GetRenameEdit()->GetText().GetString());
    EXPECT_FALSE(tree.GetRenameEdit()->IsModified());

    // Typing adds to the end of the old title and the tab is dropped: "a1" with "b", tab, "c"
    // gives "a1bc".
    Type(L"b\tc");
    EXPECT_EQ(std::wstring(L"a1bc"), tree.GetRenameEdit()->GetText().GetString());
    Key(VK_ESCAPE); // declined by the editor, not used by the tree
    ASSERT_TRUE(tree.IsRenaming());
    Key(VK_RETURN);
    PumpPreTranslated();
    EXPECT_FALSE(tree.IsRenaming());
    EXPECT_EQ(CString(L"a1bc"), m_pA1->GetTitle(false));
    EXPECT_EQ(tree.GetSafeHwnd(), ::GetFocus());
}

TEST_F(FxTreeRenameEditTest, LosingTheFocusOrAClickWritesTheTitleAndClosesTheEditor)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    tree.SetFocus();
    tree.SelectNode(m_pB, false, false);
    tree.BeginRename();
    ASSERT_NE(nullptr, Editor());
    // The handle is kept because the editor is gone once the focus moves; IsWindow can then still
    // be asked about it.
    HWND hField = Editor()->GetSafeHwnd();
    Type(L"2");
    m_pParent->SetFocus();
    PumpPreTranslated();
    EXPECT_FALSE(tree.IsRenaming());
    EXPECT_FALSE(::IsWindow(hField));
    EXPECT_EQ(CString(L"B2"), m_pB->GetTitle(false));
    EXPECT_EQ(m_pParent->GetSafeHwnd(), ::GetFocus());

    tree.SetFocus();
    tree.BeginRename();
    ASSERT_NE(nullptr, Editor());
    Type(L"3");
    // Row 0 is another node. The new title has to go to the node being renamed, "B2" becoming
    // "B23", although the click also moves the selection.
    Click(0);
    PumpPreTranslated();
    EXPECT_FALSE(tree.IsRenaming());
    EXPECT_EQ(CString(L"B23"), m_pB->GetTitle(false));
    EXPECT_EQ(m_pA, tree.GetSelectedNode());
}

TEST_F(FxTreeRenameEditTest, AnUnchangedTitleIsNotWritten)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    tree.SetFocus();
    tree.SelectNode(m_pX, false, false);
    tree.BeginRename();
    ASSERT_NE(nullptr, Editor());
    Key(VK_HOME); // moves the caret, changes nothing
    // Changed behind the field: a write of the field's text would undo it.
    m_pX->SetTitle(L"other", false);
    // The field still holds the old title at this point, so "other" survives only if an unmodified
    // field is not written back.
    tree.EndRename(false, true);
    EXPECT_EQ(CString(L"other"), m_pX->GetTitle(false));
}
} // namespace
