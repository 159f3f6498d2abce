#pragma once

#include "Shared/core/Language.h"
#include "Shared/outline/TreeCtl.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeRichTextNote.h"
#include "Shared/themes/Skin.h"
#include "tests/controls/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Display attributes and attribute icons that a test sets on its nodes.
struct TestNodeLook
{
    int text = 0xFEFFFF;
    int back = 0xFEFFFF;
    bool bold = false;
    bool strike = false;
    std::vector<int> icons;
};

class CTestNote : public CTreeRichTextNote
{
public:
    using CTreeRichTextNote::CTreeRichTextNote;
    int GetDisplayAttributes(int* pText, int* pBack, bool* pBold, bool* pStrike) override;
    int GetIconCount() override { return static_cast<int>(m_look.icons.size()); }
    int GetIcon(int nIndex) override { return m_look.icons[nIndex]; }
    TestNodeLook m_look;
};

class CTestFolder : public CTreeDefaultFolder
{
public:
    using CTreeDefaultFolder::CTreeDefaultFolder;
    int GetDisplayAttributes(int* pText, int* pBack, bool* pBold, bool* pStrike) override;
    int GetIconCount() override { return static_cast<int>(m_look.icons.size()); }
    int GetIcon(int nIndex) override { return m_look.icons[nIndex]; }
    CTreeNode* CreateChildFolder(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id,
                                 bool bMarkForSync) override;
    CTreeNode* CreateChildNote(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id,
                               bool bMarkForSync) override;
    // Fails one save of s_pFailingFolder after s_nSavesBeforeFault others
    // of it, as a full disk would; then saves work again.
    bool SaveToStorage() override;
    static CTreeFolderNode* s_pFailingFolder;
    static int s_nSavesBeforeFault;
    TestNodeLook m_look;
};

// Ctrl+A is the select-all action.
class TreeKeyHost : public SkinnedControlHost
{
public:
    int TranslateKey(UINT nVirtKey, int nCtrl, int, int, int) override
    {
        return nCtrl != 0 && nVirtKey == 'A' ? 17 : 0;
    }
};

// The default skin (at the DPI given), an English and a right-to-left
// language module.
class CTreeTestHost
{
public:
    explicit CTreeTestHost(int nDpi = 96);
    ~CTreeTestHost();
    bool SetRightToLeft(bool bRightToLeft);
    CSkin& Skin() { return m_skin; }
    CLanguage* Language() { return m_pLanguage.get(); }
    bool IsLoaded() const { return m_bLoaded; }

private:
    TreeKeyHost m_host;
    TempFolder m_folder;
    CSkin m_skin;
    bool m_bLoaded = false;
    std::unique_ptr<CLanguage> m_pLanguage;
};

// A parent window that records the private messages, a root folder with ids
// from 1, and a tree control over them.
class TreeCtlTest : public ::testing::Test
{
protected:
    explicit TreeCtlTest(int nDpi = 96) : m_host(nDpi) {}
    void SetUp() override;
    void TearDown() override;

    CTestFolder* Folder(CTestFolder* pParent, LPCWSTR pszTitle, bool bExpanded = true);
    CTestNote* Note(CTestFolder* pParent, LPCWSTR pszTitle);
    // The tree over m_root, created in the parent with the client size.
    CTreeCtl& MakeTree(bool bShowRoot = false, int cx = 260, int cy = 300);
    // The same for a tree made by the test (over m_pRoot).
    CTreeCtl& AdoptTree(std::unique_ptr<CTreeCtl> pTree, int cx = 260, int cy = 300);
    // The sample: A {a1, a2 {x}}, B (root hidden).
    void MakeSample();
    std::vector<std::wstring> RowTitles() const;
    int RowY(int nRow) const { return m_pTree->GetRowTop(nRow) + m_pTree->GetRowHeight() / 2; }
    // A click at the row's title by messages, with the modifiers held.
    void Click(int nRow, bool bCtrl = false, bool bShift = false, UINT nDown = WM_LBUTTONDOWN);
    // WM_KEYDOWN posted to the focus window and pumped through the
    // pre-translation, with the modifiers held.
    void Key(UINT nVirtKey, bool bCtrl = false, bool bShift = false);
    static void HoldKeys(bool bCtrl, bool bShift);
    static void PumpPreTranslated();

    CTreeTestHost m_host;
    CNotifyWnd* m_pParent = nullptr;
    std::unique_ptr<CTestFolder> m_pRoot;
    std::unique_ptr<CTreeCtl> m_pTree;
    CTestFolder* m_pA = nullptr;
    CTestFolder* m_pA2 = nullptr;
    CTestNote* m_pA1 = nullptr;
    CTestNote* m_pX = nullptr;
    CTestNote* m_pB = nullptr;
    int m_nNextId = 2;
};

// Live GDI objects of the process, counted through GetObjectType over the
// handle table (-1 when the count does not follow created objects).
int CountGdiObjects();
