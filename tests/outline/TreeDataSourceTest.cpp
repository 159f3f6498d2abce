// The tree as a drag source: what it offers other windows (tree data, text,
// notes as HTML files) and how a drop back into the same tree reads it.
#include "Shared/outline/TreeDataSource.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/themes/UISound.h"
#include "tests/outline/TreeCtlTestSupport.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

namespace
{
using Titles = std::vector<std::wstring>;

// Preferences with nothing of the product's: the process's object while it lives.
class DragPrefs : public CPrefsBase
{
public:
    // The base gets default parts, and the overrides below load and store nothing, so a test sets
    // just the fields it needs.
    DragPrefs() : CPrefsBase(CPrefsParts()) {}

protected:
    void LoadProductPrefs(const CConfigFile&) override {}
    void SaveProductPrefs(CConfigFile&) override {}
    void SetProductDefaults() override {}
    CString MakeDefaultSkinName() override { return CString(); }
    CString MakeDefaultSoundFolder() override { return CString(); }
    CString MakeDefaultFontName() override { return L"Arial"; }
    void MakeDefaultLogFont(LOGFONTW& lf, const CString&, int) override { lf = LOGFONTW{}; }
    void GetBuiltInSearchProvider(CString&, CString&) override {}
};

class TreeDataSourceTest : public TreeCtlTest
{
protected:
    static void SetUpTestSuite() { ::OleInitialize(nullptr); }
    static void TearDownTestSuite()
    {
        // The window goes while OLE is still initialized on this thread.
        ReleaseSharedParent();
        ::OleUninitialize();
    }
    void SetUp() override
    {
        TreeCtlTest::SetUp();
        SetUISoundHook([](LPCWSTR, int) {});
        MakeSample();
        MakeTree();
        // The source is built over the tree, so it is made last here and dropped first in
        // TearDown.
        m_pSource = std::make_unique<CTreeDataSource>(m_pTree.get());
    }
    void TearDown() override
    {
        m_pSource.reset();
        SetUISoundHook(nullptr);
        TreeCtlTest::TearDown();
    }

    // One format of the offer as bytes (lindex -1 or a file index).
    bool Read(UINT nFormat, std::string& bytes, LONG nIndex = -1)
    {
        IDataObject* pData = m_pSource->GetDataObject();
        FORMATETC format = {static_cast<CLIPFORMAT>(nFormat), nullptr, DVASPECT_CONTENT, nIndex, TYMED_HGLOBAL};
        STGMEDIUM medium = {};
        const bool bOk = SUCCEEDED(pData->GetData(&format, &medium));
        pData->Release();
        // On failure bytes keeps its old content, so a caller has to look at the result first.
        if (!bOk)
        {
            return false;
        }
        const char* p = static_cast<const char*>(::GlobalLock(medium.hGlobal));
        // The size is that of the whole block, so text read this way may include its terminating
        // zero.
        bytes.assign(p, p + ::GlobalSize(medium.hGlobal));
        ::GlobalUnlock(medium.hGlobal);
        ::ReleaseStgMedium(&medium);
        return true;
    }

    std::vector<std::wstring> FileNames()
    {
        std::string bytes;
        EXPECT_TRUE(Read(GetFileGroupDescriptorClipboardFormat(), bytes));
        std::vector<std::wstring> names;
        // Too short to hold cItems, so there is nothing to walk.
        if (bytes.size() < sizeof(UINT))
        {
            return names;
        }
        const auto* pGroup = reinterpret_cast<const FILEGROUPDESCRIPTORW*>(bytes.data());
        for (UINT i = 0; i < pGroup->cItems; ++i)
        {
            // Just this flag: the descriptor announces no file size.
            EXPECT_EQ(static_cast<DWORD>(FD_ATTRIBUTES), pGroup->fgd[i].dwFlags);
            names.push_back(pGroup->fgd[i].cFileName);
        }
        return names;
    }

    CPoint AtRow(int nRow) const { return CPoint(m_pTree->GetRowsArea().right - 8, RowY(nRow)); }

    std::unique_ptr<CTreeDataSource> m_pSource;
};

TEST_F(TreeDataSourceTest, OffersTreeDataTextAndEveryShownNoteAsAnHtmlFile)
{
    CRichTextDocument body;
    SetDocumentPlainText(body, L"Caf\u00e9 in Z\u00fcrich");
    m_pA1->SetDocument(body, false);
    // With an empty title the file name comes from the ITEMINFODLG_ITEM_TYPE_NOTE entry of the
    // English module, "Untitled note".
    m_pX->SetTitle(L"", false);
    CTreeNodeArray nodes;
    nodes.Add(m_pA);
    nodes.Add(m_pB);
    ASSERT_TRUE(m_pSource->Offer(nodes));

    std::string bytes;
    EXPECT_TRUE(Read(GetTreeDataClipboardFormat(false), bytes));
    EXPECT_FALSE(bytes.empty());
    ASSERT_TRUE(Read(CF_UNICODETEXT, bytes));
    // Searched below rather than compared, because of the zero that may end the block.
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    EXPECT_NE(std::wstring::npos, text.find(L"Z\u00fcrich"));

    // Notes of the dragged folder at any depth, then the dragged note; an
    // untitled one under the language's word for a note.
    EXPECT_EQ((Titles{L"a1.html", L"Untitled note.html", L"B.html"}), FileNames());

    // Each file is exactly the note's page: UTF-8, no zero byte at its end.
    ASSERT_TRUE(Read(GetFileContentsClipboardFormat(), bytes, 0));
    // The expected page is rendered directly and compared with its explicit length, so an extra
    // zero byte in the offer would show.
    CStringA strExpected;
    ASSERT_TRUE(CTreeDataSource::RenderNoteHtml(m_pA1, strExpected));
    EXPECT_EQ(std::string(strExpected.GetString(), strExpected.GetLength()), bytes);
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE('\0', bytes.back());
    EXPECT_NE(std::string::npos, bytes.find("<title>a1</title>"));
    // The u umlaut is C3 BC in UTF-8. The second escape ends before r, which is no hex digit.
    EXPECT_NE(std::string::npos, bytes.find("Z\xc3\xbcrich"));
    // Three files have the indexes 0 to 2, so 3 is refused.
    EXPECT_TRUE(Read(GetFileContentsClipboardFormat(), bytes, 2));
    EXPECT_FALSE(Read(GetFileContentsClipboardFormat(), bytes, 3));

    // The notes a collapsed folder hides are not offered as files.
    m_pSource->Finish();
    // Finish withdraws the offer, so the read that worked above now fails.
    EXPECT_FALSE(Read(CF_UNICODETEXT, bytes));
    m_pA2->SetExpandedFlag(0, false);
    // The flag is set on the node and not through the control, so the rows are rebuilt before the
    // new offer.
    m_pTree->RebuildRows(false, false);
    nodes.RemoveAll();
    nodes.Add(m_pA2);
    ASSERT_TRUE(m_pSource->Offer(nodes));
    EXPECT_TRUE(Read(GetTreeDataClipboardFormat(false), bytes));
    // a2 holds only x, now hidden, so the file list is absent altogether rather than empty, while
    // the tree data is still offered.
    EXPECT_FALSE(Read(GetFileGroupDescriptorClipboardFormat(), bytes));
}

TEST_F(TreeDataSourceTest, FileNamesAreValidAndBounded)
{
    struct Case
    {
        const wchar_t* title;
        std::wstring expected; // empty: only checked for validity
    };
    // Declared before the cases, because they keep just a pointer into it.
    const std::wstring longTitle(300, L'w');
    const Case cases[] = {
        {L"Plan", L"Plan.html"},
        {L"", L"Untitled.html"},
        {L"Q1/Q2: \"costs\" <draft>?", L""},
        {longTitle.c_str(), L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << CStringA(c.title).GetString());
        m_pB->SetTitle(c.title, false);
        const CString strName = CTreeDataSource::MakeNoteFileName(m_pB, L"Untitled");
        // The limit covers the whole name, extension included.
        EXPECT_LE(strName.GetLength(), CTreeDataSource::kMaxNameLength);
        EXPECT_EQ(-1, strName.FindOneOf(L"\\/:*?\"<>|"));
        // Find gives the first match, so .html stands at the end and nowhere earlier: for
        // Plan.html that is 9 - 5 = 4.
        EXPECT_EQ(strName.GetLength() - 5, strName.Find(L".html"));
        EXPECT_GT(strName.GetLength(), 5);
        if (!c.expected.empty())
        {
            EXPECT_EQ(c.expected, std::wstring(strName.GetString()));
        }
    }
}

TEST_F(TreeDataSourceTest, WhileTheOfferStandsADropHereMovesAfterwardsItCopies)
{
    m_pTree->SelectNode(m_pX, false, false);
    CTreeNodeArray nodes;
    nodes.Add(m_pX);
    ASSERT_TRUE(m_pSource->Offer(nodes));
    std::string bytes;
    // Read before Finish, after which the source gives out nothing; both drops below use these
    // bytes.
    ASSERT_TRUE(Read(GetTreeDataClipboardFormat(false), bytes));
    // Makes a fresh block for each drop. The test frees it afterwards, so DropTreeData must not
    // take it over.
    auto block = [&bytes]()
    {
        HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        memcpy(::GlobalLock(hData), bytes.data(), bytes.size());
        ::GlobalUnlock(hData);
        return hData;
    };
    // Row 4 is B before the move; x leaves a2 for the place after it and becomes row 4 itself.
    HGLOBAL hData = block();
    // Moved after B: the same node, no copy.
    EXPECT_TRUE(m_pTree->DropTreeData(hData, DROPEFFECT_MOVE, AtRow(4)));
    ::GlobalFree(hData);
    EXPECT_EQ((Titles{L"A", L"a1", L"a2", L"B", L"x"}), RowTitles());
    // The original node has changed its parent, which a drop that copied would not do.
    EXPECT_EQ(m_pRoot.get(), m_pX->GetParent());

    // Once the drag ended the same data is a copy.
    m_pSource->Finish();
    m_pTree->SelectNode(m_pB, false, false);
    hData = block();
    // The effect is again DROPEFFECT_MOVE, so it is the ended offer that makes this a copy. Row 1
    // is a1, so the new x lands between a1 and a2 while the first one stays under the root.
    EXPECT_TRUE(m_pTree->DropTreeData(hData, DROPEFFECT_MOVE, AtRow(1)));
    ::GlobalFree(hData);
    EXPECT_EQ((Titles{L"A", L"a1", L"x", L"a2", L"B", L"x"}), RowTitles());
    EXPECT_EQ(m_pRoot.get(), m_pX->GetParent());
}

TEST_F(TreeDataSourceTest, TheShiftOrCtrlPreferenceKeepsAPlainDragFromStarting)
{
    // With the preference a plain drag offers nothing and returns at once.
    ASSERT_EQ(nullptr, GetPrefs());
    // Serves as the process's preferences until the test ends, so none may exist before it.
    DragPrefs prefs;
    prefs.m_bEnableDragAndDropInTreeOnlyWhenShiftOrCtrlPressed = true;
    // A modifier still held would count as the Shift or Ctrl that the preference asks for.
    HoldKeys(false, false);
    CTreeNodeArray nodes;
    nodes.Add(m_pB);
    EXPECT_EQ(static_cast<DROPEFFECT>(DROPEFFECT_NONE), m_pSource->StartDrag(nodes));
    std::string bytes;
    EXPECT_FALSE(Read(CF_UNICODETEXT, bytes));
}
} // namespace
