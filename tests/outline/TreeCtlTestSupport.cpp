/*
 * Sets up a tree control over a small folder tree and drives it with synthetic mouse and keyboard
 * messages. CTreeTestHost fakes the screen DPI first and then loads the skin and the language;
 * SetUp adds a root folder, the node helpers fill it, and MakeTree puts the control over it. The
 * DPI, the mirrored layout, the save fault and the key state outlive a single test object, so the
 * destructor and TearDown reset them.
 */
#include "TreeCtlTestSupport.h"

#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/themes/ScreenMetrics.h"

namespace
{
// ReadFakeDpi is handed over as a plain function pointer, which can carry no state, so the DPI
// reaches it through this global.
int g_nFakeDpi = 96;

int ReadFakeDpi(int)
{
    return g_nFakeDpi;
}

// A null pointer means that the caller does not want that attribute.
void Fill(const TestNodeLook& look, int* pText, int* pBack, bool* pBold, bool* pStrike)
{
    if (pText != nullptr)
    {
        *pText = look.text;
    }
    if (pBack != nullptr)
    {
        *pBack = look.back;
    }
    if (pBold != nullptr)
    {
        *pBold = look.bold;
    }
    if (pStrike != nullptr)
    {
        *pStrike = look.strike;
    }
}
} // namespace

int CTestNote::GetDisplayAttributes(int* pText, int* pBack, bool* pBold, bool* pStrike)
{
    Fill(m_look, pText, pBack, pBold, pStrike);
    return 0;
}

int CTestFolder::GetDisplayAttributes(int* pText, int* pBack, bool* pBold, bool* pStrike)
{
    Fill(m_look, pText, pBack, pBold, pStrike);
    return 0;
}

// Folder casts what AddChildFolder returns to CTestFolder, so this has to keep making that type.
CTreeNode* CTestFolder::CreateChildFolder(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id, bool)
{
    return new CTestFolder(pParent, bNotify, id);
}

CTreeFolderNode* CTestFolder::s_pFailingFolder = nullptr;
int CTestFolder::s_nSavesBeforeFault = 0;

bool CTestFolder::SaveToStorage()
{
    if (this != s_pFailingFolder)
    {
        return true;
    }
    // With a count of 1 the first save passes and leaves 0; the second finds 0 and fails.
    if (s_nSavesBeforeFault-- > 0)
    {
        return true;
    }
    // Disarmed before the failure is reported, so the saves that undo a half-done move work, and a
    // test can tell from the null that the fault was reached.
    s_pFailingFolder = nullptr;
    return false;
}

CTreeNode* CTestFolder::CreateChildNote(CTreeFolderNode* pParent, bool bNotify, const CRecordId& id, bool)
{
    return new CTestNote(pParent, bNotify, id);
}

CTreeTestHost::CTreeTestHost(int nDpi)
{
    g_nFakeDpi = nDpi;
    // The reader goes in and the caches are emptied before the skin loads, or metrics cached at an
    // earlier DPI could be used. The scale is then updated before the fonts are made.
    SetScreenDpiReader(&ReadFakeDpi);
    ResetScreenMetricsCaches();
    m_bLoaded = m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false);
    m_skin.UpdateScale();
    m_skin.CreateFonts();
    WriteLanguageModule(m_folder.File(L"English.lng"), L"English (Default)",
                        L"OK_BUTTON=OK\r\nITEMINFODLG_ITEM_TYPE_NOTE=Untitled note\r\n");
    WriteLanguageModule(m_folder.File(L"Hebrew.lng"), L"Hebrew", L"OK_BUTTON=\x05D0\r\n");
    m_pLanguage.reset(new CLanguage(m_folder.Path() + L"\\"));
    m_pLanguage->Load(L"English (Default)");
    IsMirroredLayout(true);
}

CTreeTestHost::~CTreeTestHost()
{
    m_pLanguage.reset();
    IsMirroredLayout(true);
    SetScreenDpiReader(nullptr);
    ResetScreenMetricsCaches();
}

bool CTreeTestHost::SetRightToLeft(bool bRightToLeft)
{
    const bool bLoaded = m_pLanguage->Load(bRightToLeft ? L"Hebrew" : L"English (Default)");
    IsMirroredLayout(true);
    return bLoaded;
}

void TreeCtlTest::SetUp()
{
    ASSERT_TRUE(m_host.IsLoaded());
    m_pParent = &SharedParent();
    m_pParent->MoveWindow(0, 0, 400, 400);
    // The root has id 1 and m_nNextId starts at 2, so child ids do not clash with it.
    m_pRoot = std::make_unique<CTestFolder>(nullptr, false, CRecordId(1));
}

void TreeCtlTest::TearDown()
{
    HoldKeys(false, false);
    // The tree was given a raw pointer to the root, so it goes first.
    m_pTree.reset();
    m_pRoot.reset();
    CTestFolder::s_pFailingFolder = nullptr;
    PumpPending();
}

CTestFolder* TreeCtlTest::Folder(CTestFolder* pParent, LPCWSTR pszTitle, bool bExpanded)
{
    CTestFolder* pTo = pParent != nullptr ? pParent : m_pRoot.get();
    auto* pFolder = static_cast<CTestFolder*>(pTo->AddChildFolder(false, CRecordId(m_nNextId++), -1, 0, false));
    pFolder->SetTitle(pszTitle, false);
    pFolder->SetExpandedFlag(0, bExpanded);
    return pFolder;
}

CTestNote* TreeCtlTest::Note(CTestFolder* pParent, LPCWSTR pszTitle)
{
    CTestFolder* pTo = pParent != nullptr ? pParent : m_pRoot.get();
    auto* pNote = static_cast<CTestNote*>(pTo->AddChildNote(false, CRecordId(m_nNextId++), -1, 0, false));
    pNote->SetTitle(pszTitle, false);
    return pNote;
}

CTreeCtl& TreeCtlTest::MakeTree(bool bShowRoot, int cx, int cy)
{
    return AdoptTree(std::make_unique<CTreeCtl>(m_pRoot.get(), bShowRoot, m_host.Language(), false), cx, cy);
}

CTreeCtl& TreeCtlTest::AdoptTree(std::unique_ptr<CTreeCtl> pTree, int cx, int cy)
{
    m_pTree = std::move(pTree);
    EXPECT_TRUE(m_pTree->Create(m_pParent));
    m_pTree->MoveWindow(10, 10, cx, cy);
    m_pTree->UpdateWindow();
    // Drops the messages recorded while the control was created and sized, so a test sees only
    // later ones.
    m_pParent->m_received.clear();
    return *m_pTree;
}

void TreeCtlTest::MakeSample()
{
    m_pA = Folder(nullptr, L"A");
    m_pA1 = Note(m_pA, L"a1");
    m_pA2 = Folder(m_pA, L"a2");
    m_pX = Note(m_pA2, L"x");
    m_pB = Note(nullptr, L"B");
}

std::vector<std::wstring> TreeCtlTest::RowTitles() const
{
    std::vector<std::wstring> titles;
    for (int i = 0; i < m_pTree->GetRowCount(); ++i)
    {
        titles.push_back(m_pTree->GetRowNode(i)->GetTitle(false).GetString());
    }
    return titles;
}

void TreeCtlTest::HoldKeys(bool bCtrl, bool bShift)
{
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    // The high bit 0x80 marks a key as down; the general and the left-hand codes are set alike so
    // that they agree.
    state[VK_CONTROL] = state[VK_LCONTROL] = bCtrl ? 0x80 : 0;
    state[VK_SHIFT] = state[VK_LSHIFT] = bShift ? 0x80 : 0;
    state[VK_MENU] = state[VK_LBUTTON] = 0;
    ::SetKeyboardState(state);
}

void TreeCtlTest::PumpPreTranslated()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

void TreeCtlTest::Click(int nRow, bool bCtrl, bool bShift, UINT nDown)
{
    HoldKeys(bCtrl, bShift);
    const RECT title = m_pTree->GetTitleRect(nRow);
    const LPARAM at = MAKELPARAM((title.left + title.right) / 2, RowY(nRow));
    // The message carries no Ctrl or Shift bit, so the modifiers show only in the key state.
    // SendMessage returns after the handling, so the keys can be released right afterwards.
    m_pTree->SendMessage(nDown, MK_LBUTTON, at);
    m_pTree->SendMessage(WM_LBUTTONUP, 0, at);
    HoldKeys(false, false);
}

void TreeCtlTest::Key(UINT nVirtKey, bool bCtrl, bool bShift)
{
    HoldKeys(bCtrl, bShift);
    // The key is posted, not sent, since only queued messages reach the pre-translation. The pump
    // has to finish before the keys are released.
    HWND hFocus = ::GetFocus();
    ::PostMessageW(hFocus != nullptr ? hFocus : m_pTree->GetSafeHwnd(), WM_KEYDOWN, nVirtKey, 1);
    PumpPreTranslated();
    HoldKeys(false, false);
}

int CountGdiObjects()
{
    auto count = []()
    {
        int n = 0;
        for (UINT_PTR h = 1; h < 0x10000; ++h)
        {
            n += ::GetObjectType(reinterpret_cast<HGDIOBJ>(h)) != 0 ? 1 : 0;
        }
        return n;
    };
    const int nBefore = count();
    HBRUSH brushes[5];
    for (HBRUSH& hBrush : brushes)
    {
        hBrush = ::CreateSolidBrush(RGB(1, 2, 3));
    }
    const int nWith = count();
    for (HBRUSH hBrush : brushes)
    {
        ::DeleteObject(hBrush);
    }
    // Five new brushes must raise the count by exactly 5: 40 and then 45 gives 40, but 40 and then
    // 40 gives -1.
    return nWith - nBefore == 5 ? nBefore : -1;
}
