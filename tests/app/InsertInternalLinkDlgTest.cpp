/*
 * Drives the internal link dialog against a small tree of real folders and notes, and checks the
 * copied tree it works on, the item it returns and the text of the link. The tree copy is tested
 * directly through CopyTree, the rest through a constructed dialog. Where a modal run is needed,
 * Run stores an action and starts a timer, the timer callback performs the action inside the modal
 * loop, and that action has to end the dialog. Results are then read from the dialog object and
 * compared with the real items, which must stay unchanged.
 */
#include "app/dialogs/InsertInternalLinkDlg.h"

#include "Shared/controls/SButton.h"
#include "Shared/outline/TreeCtl.h"
#include "Shared/themes/Skin.h"
#include "app/model/FolderItem.h"

#include "tests/app/DialogModelTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Passes the action from Run to the timer callback, which is a plain function pointer and cannot
// capture anything.
std::function<void()> g_action;

// Polls until the dialog is on screen: a tick that comes too early returns with the timer still
// alive, so the next one tries again. The timer is killed before the action runs, so messages
// handled during the action cannot start it a second time.
void CALLBACK RunWhenShown(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    HWND hWnd = ::FindWindowW(L"InsertInternalLinkDlg", nullptr);
    if (hWnd == nullptr || !::IsWindowVisible(hWnd))
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    g_action();
}

// Indented "F caption" / "N caption" lines of the copied tree below pFolder.
void DumpCopy(CTreeFolderNode* pFolder, int nDepth, std::wstring& out)
{
    // Walks depth first in child order, two spaces per level. Inside lies two levels below the top
    // items, so its line gets four spaces: "    N Inside".
    for (int i = 0; i < pFolder->GetChildCount(false); ++i)
    {
        CTreeNode* pChild = pFolder->GetChild(i, false);
        out.append(static_cast<size_t>(nDepth) * 2, L' ');
        out += pChild->IsFolder() ? L"F " : L"N ";
        out += pChild->GetTitle(false).GetString();
        out += L"\n";
        if (pChild->IsFolder())
        {
            DumpCopy(static_cast<CTreeFolderNode*>(pChild), nDepth + 1, out);
        }
    }
}

// root {Work {Plans, Locked {Secret}, Open {Inside}}, Diary}; Locked and
// Open have passwords, Open is unlocked (expanded).
class InsertInternalLinkDlgTest : public DialogModelTest
{
protected:
    // Children are added before the passwords are set. Locked ends up collapsed and Open expanded,
    // and the expected dumps depend on that difference: Inside shows up in the copy, Secret does
    // not.
    void SetUp() override
    {
        DialogModelTest::SetUp();
        m_pWork = AddFolder(Root(), L"Work");
        m_pPlans = AddNote(m_pWork, L"Plans");
        m_pLocked = AddFolder(m_pWork, L"Locked");
        AddNote(m_pLocked, L"Secret");
        m_pOpen = AddFolder(m_pWork, L"Open");
        m_pInside = AddNote(m_pOpen, L"Inside");
        AddNote(Root(), L"Diary");
        m_pWork->Expand(kTreeViewFull, false);
        m_pLocked->SetPassword(L"pw", L"");
        m_pOpen->SetPassword(L"pw", L"");
        m_pLocked->Collapse(kTreeViewFull);
        m_pOpen->SetExpandedFlag(kTreeViewFull, true);
    }

    void TearDown() override
    {
        // The stored lambda refers to locals of a test that has finished, so it is dropped before
        // the model goes away.
        g_action = nullptr;
        DialogModelTest::TearDown();
    }

    // The timer belongs to no window, so its ticks are delivered by the message loop inside
    // DoModal. The action must therefore close the dialog, otherwise DoModal does not return and
    // the test hangs.
    int Run(CInsertInternalLinkDlg& dialog, const std::function<void()>& action)
    {
        g_action = action;
        ::SetTimer(nullptr, 0, 10, &RunWhenShown);
        return dialog.DoModal(false);
    }

    // These point at the real items, never at the dialog's copies, so the tests can compare ids
    // and pointers against them.
    CFolderItem* m_pWork = nullptr;
    CNoteItem* m_pPlans = nullptr;
    CFolderItem* m_pLocked = nullptr;
    CFolderItem* m_pOpen = nullptr;
    CNoteItem* m_pInside = nullptr;
};
} // namespace

TEST_F(InsertInternalLinkDlgTest, CopyLeavesOutLockedContentsAndInFolderModeEveryNote)
{
    struct Case
    {
        int nMode;
        const wchar_t* pszTree;
    };
    const Case cases[] = {
        {CInsertInternalLinkDlg::kModeInsertLink, L"F Work\n  N Plans\n  F Locked\n  F Open\n    N Inside\nN Diary\n"},
        {CInsertInternalLinkDlg::kModeFolderToSync, L"F Work\n  F Locked\n  F Open\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nMode);
        // The caller owns the copied root. Its children are deleted explicitly at the end of each
        // pass, while that root still exists.
        std::unique_ptr<CTreeFolderNode> pCopy(CInsertInternalLinkDlg::CopyTree(*Root(), c.nMode));
        std::wstring dump;
        DumpCopy(pCopy.get(), 0, dump);
        EXPECT_EQ(c.pszTree, dump);
        // Same ids, plain engine nodes, expanded as the source; nothing notifies.
        auto* pWork = static_cast<CTreeFolderNode*>(pCopy->GetChild(0, false));
        // The shared id is what ties a row of the copy back to the real item once the user has
        // chosen it.
        EXPECT_EQ(m_pWork->GetId(), pWork->GetId());
        EXPECT_EQ(kTreeKindDefaultFolder, pWork->GetKind());
        EXPECT_TRUE(pWork->IsExpanded(kTreeViewFull));
        EXPECT_FALSE(pWork->HasPassword(nullptr));
        EXPECT_FALSE(pWork->GetNotifyFlag());
        EXPECT_EQ(Root()->GetId(), pCopy->GetId());
        EXPECT_STREQ(Root()->GetTitle(false), pCopy->GetTitle(false));
        pCopy->DeleteChildNodes();
    }
}

TEST_F(InsertInternalLinkDlgTest, ChosenItemGivesALinkThatFindsTheRealItem)
{
    struct Case
    {
        int nMode;
        CTreeNode* pItem;
        bool bLink;
    };
    const Case cases[] = {{CInsertInternalLinkDlg::kModeInsertLink, m_pInside, true},
                          {CInsertInternalLinkDlg::kModeInsertLink, m_pWork, true},
                          {CInsertInternalLinkDlg::kModeFolderToSync, m_pOpen, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CStringA(c.pItem->GetTitle(false)).GetString());
        // The last argument preselects an item by id. The window and its tree exist as soon as the
        // constructor returns, so the selection can be checked before the modal run.
        CInsertInternalLinkDlg dialog(nullptr, c.nMode, &m_language, c.pItem->GetId());
        ASSERT_NE(nullptr, dialog.GetSafeHwnd());
        ASSERT_NE(nullptr, dialog.GetTree()->GetSelectedNode());
        EXPECT_EQ(c.pItem->GetId(), dialog.GetTree()->GetSelectedNode()->GetId());
        // Sends the command of the choose button straight to the dialog, which needs no mouse
        // input or focus.
        const int nResult = Run(dialog, [&] { dialog.SendMessage(WM_COMMAND, CInsertInternalLinkDlg::kButtonId, 0); });
        EXPECT_EQ(IDOK, nResult);
        EXPECT_EQ(c.pItem->GetId(), dialog.GetChosenId());
        EXPECT_STREQ(c.pItem->GetTitle(false), dialog.GetTitle());
        CString strExpected;
        // With bLink the expected text is the quoted link form, without it the bare path.
        c.pItem->GetPath(strExpected, c.bLink, true);
        EXPECT_STREQ(strExpected, dialog.GetLinkText());
        if (c.bLink)
        {
            EXPECT_EQ(0, dialog.GetLinkText().Find(L"\"link://"));
            // Compares pointers, so the link has to resolve to the original item and not to a copy
            // with the same id.
            EXPECT_EQ(c.pItem, m_pDataCenter->FindItemByLink(dialog.GetLinkText()));
        }
        else
        {
            EXPECT_STREQ(Root()->GetTitle(false) + L"\\Work\\Open", dialog.GetLinkText());
        }
    }
}

// The tree shows an untitled note by its quoted first line; so does the copy,
// and the link to it finds it.
TEST_F(InsertInternalLinkDlgTest, UntitledNoteIsShownAndLinkedByItsFirstLine)
{
    CNoteItem* pUntitled = AddNote(m_pWork, L"");
    CRichTextDocument body;
    SetDocumentPlainText(body, L"Call the plumber\r\nabout the tap");
    ASSERT_TRUE(pUntitled->SetDocument(body, false));
    // Makes sure a substitute title exists, since the comparison of titles below would also pass
    // with two empty strings.
    ASSERT_FALSE(pUntitled->GetTitle(true).IsEmpty());
    CInsertInternalLinkDlg dialog(nullptr, CInsertInternalLinkDlg::kModeInsertLink, &m_language,
                                  pUntitled->GetId());
    CTreeNode* pCopy = dialog.GetTree()->GetSelectedNode();
    ASSERT_NE(nullptr, pCopy);
    EXPECT_STREQ(pUntitled->GetTitle(true), pCopy->GetTitle(true));
    CString strLink;
    // The path is built from the copied node but looked up in the real tree, so both must form the
    // same substitute title.
    pCopy->GetPath(strLink, true, true);
    EXPECT_EQ(pUntitled, m_pDataCenter->FindItemByLink(strLink)) << CStringA(strLink).GetString();
}

TEST_F(InsertInternalLinkDlgTest, EnterPicksAndEscapeCancels)
{
    struct Case
    {
        WPARAM nKey;
        int nResult;
    };
    for (const Case& c : {Case{VK_RETURN, IDOK}, Case{VK_ESCAPE, IDCANCEL}})
    {
        CInsertInternalLinkDlg dialog(nullptr, CInsertInternalLinkDlg::kModeInsertLink, &m_language, m_pPlans->GetId());
        // Hands the key message directly to PreTranslateMessage with the tree as its target, as if
        // the tree had the focus.
        const int nResult = Run(dialog, [&] {
            MSG msg = {};
            msg.hwnd = dialog.GetTree()->GetSafeHwnd();
            msg.message = WM_KEYDOWN;
            msg.wParam = c.nKey;
            dialog.PreTranslateMessage(&msg);
        });
        EXPECT_EQ(c.nResult, nResult);
        // Compares two booleans: Enter must return the id of Plans, and Escape must not return it
        // even though Plans was preselected.
        EXPECT_EQ(c.nResult == IDOK, dialog.GetChosenId() == m_pPlans->GetId());
    }
}

TEST_F(InsertInternalLinkDlgTest, WorkInTheDialogLeavesTheRealTreeAlone)
{
    CInsertInternalLinkDlg dialog(nullptr, CInsertInternalLinkDlg::kModeInsertLink, &m_language, m_pWork->GetId());
    CTreeCtl* pTree = dialog.GetTree();
    // Collapsing the copies of Work and Open (protected, unlocked) and
    // renaming one ask nothing and change nothing real.
    auto* pWorkCopy = static_cast<CTreeFolderNode*>(pTree->GetSelectedNode());
    // Plans is child 0, Locked 1 and Open 2. This holds in insert mode only, as folder mode leaves
    // Plans out and moves Open to index 1.
    auto* pOpenCopy = static_cast<CTreeFolderNode*>(pWorkCopy->GetChild(2, false));
    ASSERT_EQ(m_pOpen->GetId(), pOpenCopy->GetId());
    EXPECT_TRUE(pOpenCopy->Collapse(kTreeViewFull));
    // The current row is the preselected, expanded copy of Work, so activating it collapses that
    // copy.
    EXPECT_TRUE(pTree->ActivateRow(false, pTree->GetCurrentRow()));
    EXPECT_FALSE(pWorkCopy->IsExpanded(kTreeViewFull));
    pOpenCopy->SetTitle(L"Renamed", true);
    EXPECT_TRUE(m_pWork->IsExpanded(kTreeViewFull));
    EXPECT_TRUE(m_pOpen->IsExpanded(kTreeViewFull));
    EXPECT_STREQ(L"Open", m_pOpen->GetTitle(false));
    EXPECT_TRUE(m_dialogs.m_authModes.empty());
}
