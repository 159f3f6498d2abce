// Drops onto the note tree from other programs (file lists and file names)
// and moves and pastes inside it: each lands whole or leaves the file as it
// was, also when a write of the data file fails on the way.
#include "tests/mainwnd/MainFrameTestSupport.h"

#include "Shared/outline/ItemsClipboard.h"
#include "Shared/themes/UISound.h"

#include <shlobj.h>

#include <string>
#include <vector>

namespace
{
// The tree of a data file as indented "F title" / "N title: text" lines.
void DumpFolder(CTreeFolderNode* pFolder, int nDepth, std::wstring& out)
{
    for (int i = 0; i < pFolder->GetChildCount(false); ++i)
    {
        CTreeNode* pChild = pFolder->GetChild(i, false);
        out += std::wstring(static_cast<size_t>(nDepth) * 2, L' ') + (pChild->IsFolder() ? L"F " : L"N ") +
               pChild->GetTitle(false).GetString();
        if (pChild->IsNote())
        {
            CRichTextDocument document;
            static_cast<CTreeNoteNode*>(pChild)->GetDocument(document);
            CString strText;
            DocumentToPlainText(document, strText);
            out += L": ";
            out += strText.GetString();
        }
        out += L"\n";
        if (pChild->IsFolder())
        {
            DumpFolder(static_cast<CTreeFolderNode*>(pChild), nDepth + 1, out);
        }
    }
}

// A shell file list (DROPFILES, wide paths, double zero at the end).
HDROP MakeDrop(const std::vector<CString>& paths)
{
    std::wstring list;
    for (const CString& strPath : paths)
    {
        list += strPath.GetString();
        list += L'\0';
    }
    list += L'\0';
    const size_t nBytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nBytes);
    auto* pDrop = static_cast<DROPFILES*>(::GlobalLock(hData));
    pDrop->pFiles = sizeof(DROPFILES);
    pDrop->fWide = TRUE;
    memcpy(reinterpret_cast<BYTE*>(pDrop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    ::GlobalUnlock(hData);
    return static_cast<HDROP>(hData);
}

HGLOBAL MakeFileName(const CString& strPath)
{
    const size_t nBytes = (static_cast<size_t>(strPath.GetLength()) + 1) * sizeof(wchar_t);
    HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nBytes);
    memcpy(::GlobalLock(hData), strPath.GetString(), nBytes);
    ::GlobalUnlock(hData);
    return hData;
}

bool WriteBytes(const CString& strPath, const std::string& bytes)
{
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD nWritten = 0;
    const bool bOk = hFile != INVALID_HANDLE_VALUE &&
                     ::WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr) &&
                     nWritten == bytes.size();
    ::CloseHandle(hFile);
    return bOk;
}

// A file longer than the importer reads (4 GiB and more), without writing it.
bool MakeHugeFile(const CString& strPath)
{
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    DWORD nReturned = 0;
    ::DeviceIoControl(hFile, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &nReturned, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = 0x100000010LL;
    const bool bOk = ::SetFilePointerEx(hFile, size, nullptr, FILE_BEGIN) && ::SetEndOfFile(hFile);
    ::CloseHandle(hFile);
    return bOk;
}

// Writes fail for a while, as on a disk that is full for a moment: two
// failures in a row beat the store's one retry, so that write is lost while
// the ones after it (the putting back) work.
struct WriteBurst
{
    int m_nWrites = 0;
    int m_nFirst = 0; // 1-based; 0: none fails
    int m_nCount = 2;
};

class CBurstFaultFile : public CFile
{
public:
    explicit CBurstFaultFile(std::shared_ptr<WriteBurst> pBurst) : m_pBurst(std::move(pBurst)) {}

    void Write(const void* lpBuf, UINT nCount) override
    {
        const int nWrite = ++m_pBurst->m_nWrites;
        if (m_pBurst->m_nFirst > 0 && nWrite >= m_pBurst->m_nFirst && nWrite < m_pBurst->m_nFirst + m_pBurst->m_nCount)
        {
            AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, GetFilePath());
        }
        CFile::Write(lpBuf, nCount);
    }

private:
    std::shared_ptr<WriteBurst> m_pBurst;
};

class NotesTreeDropTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        SetUISoundHook([](LPCWSTR, int) {});
    }
    void TearDown() override
    {
        SetUISoundHook(nullptr);
        MainFrameTest::TearDown();
    }

    CNotesTreeCtl* Tree() { return m_pFrame->GetTree(); }

    // Over the row of the node, at its own level: after it in its folder
    // (a note) or first inside it (a folder).
    CPoint At(CTreeNode* pNode)
    {
        const int nRow = Tree()->RowOfNode(pNode);
        EXPECT_GE(nRow, 0);
        return CPoint(Tree()->GetRowsArea().right - 8, Tree()->GetRowTop(nRow) + Tree()->GetRowHeight() / 2);
    }

    std::wstring Dump(CDataCenter& dataCenter)
    {
        std::wstring out;
        DumpFolder(dataCenter.GetRootFolder(), 0, out);
        return out;
    }

    // The file as a fresh load reads it (the frame is closed first).
    std::wstring StoredTree()
    {
        m_pFrame.reset();
        m_pDataCenter.reset();
        CDataCenter dataCenter(&m_language, false);
        EXPECT_EQ(CDataCenter::kLoadOk, dataCenter.LoadFile(m_strPath, nullptr));
        return Dump(dataCenter);
    }
};

TEST_F(NotesTreeDropTest, DroppedFilesAreImportedAfterTheItemUnderTheMouse)
{
    OpenFrame();
    Select(Note(0));
    const CString strText = m_folder.File(L"Trip.TXT");
    ASSERT_TRUE(WriteBytes(strText, "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
                                    "e aus Z\xC3\xBCrich"));
    const CString strPage = m_folder.File(L"Page.html");
    ASSERT_TRUE(WriteBytes(strPage, "<html><body><p>hello page</p></body></html>"));
    HDROP hDrop = MakeDrop({strText, m_folder.File(L"missing.txt"), strPage});
    EXPECT_TRUE(Tree()->OnDropFiles(hDrop, At(Note(0))));
    ::GlobalFree(hDrop);
    ASSERT_EQ(4, Projects()->GetChildCount(false));
    EXPECT_EQ(CString(L"First"), Note(0)->GetTitle(false));
    EXPECT_EQ(CString(L"Gr\u00fc\u00dfe aus Z\u00fcrich"), StoredText(Note(1)));
    EXPECT_GE(StoredText(Note(2)).Find(L"hello page"), 0);
    EXPECT_EQ(CString(L"Second"), Note(3)->GetTitle(false));
    EXPECT_TRUE(ScriptedBoxes::s_texts.empty());

    // Nothing but missing files: nothing comes in.
    hDrop = MakeDrop({m_folder.File(L"gone.txt")});
    Tree()->OnDropFiles(hDrop, At(Note(0)));
    ::GlobalFree(hDrop);
    EXPECT_EQ(4, Projects()->GetChildCount(false));
}

TEST_F(NotesTreeDropTest, ADroppedFileNameBecomesANoteTextFilesThroughTheImportersDecoding)
{
    struct Case
    {
        const wchar_t* name;
        std::string bytes;
        const wchar_t* body; // null: the path itself
    };
    const Case cases[] = {
        {L"utf8.txt",
         "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
         "e",
         L"Gr\u00fc\u00dfe"},
        {L"capitals.TXT", "\xEF\xBB\xBFZ\xC3\xBCrich", L"Z\u00fcrich"},
        {L"utf16.Txt",
         std::string("\xFF\xFE"
                     "a\0\xE9\0",
                     6),
         L"a\u00e9"},
        {L"readme.md", "# not read", nullptr},
    };
    OpenFrame();
    Select(Note(0));
    int nExpected = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CStringA(c.name).GetString());
        const CString strPath = m_folder.File(c.name);
        ASSERT_TRUE(WriteBytes(strPath, c.bytes));
        HGLOBAL hName = MakeFileName(strPath);
        EXPECT_TRUE(Tree()->OnDropFileName(hName, At(Note(0))));
        ::GlobalFree(hName);
        ASSERT_EQ(++nExpected, Projects()->GetChildCount(false));
        CTreeNode* pNew = Note(1);
        EXPECT_EQ(pNew, Tree()->GetSelectedNode());
        EXPECT_EQ(strPath, pNew->GetTitle(false));
        EXPECT_EQ(c.body != nullptr ? CString(c.body) : strPath, StoredText(pNew));
    }
    EXPECT_TRUE(ScriptedBoxes::s_texts.empty());

    // A text file beyond what the importer reads is refused with a message.
    const CString strHuge = m_folder.File(L"huge.txt");
    ASSERT_TRUE(MakeHugeFile(strHuge));
    HGLOBAL hName = MakeFileName(strHuge);
    Tree()->OnDropFileName(hName, At(Note(0)));
    ::GlobalFree(hName);
    EXPECT_EQ(nExpected, Projects()->GetChildCount(false));
    ASSERT_EQ(1u, ScriptedBoxes::s_texts.size());
    EXPECT_GE(ScriptedBoxes::s_texts[0].Find(L"huge.txt"), 0);
    ::DeleteFileW(strHuge);
}

TEST_F(NotesTreeDropTest, AHugeDroppedFileIsRefusedWithAMessage)
{
    OpenFrame();
    Select(Note(0));
    const CString strHuge = m_folder.File(L"huge.rtf");
    ASSERT_TRUE(MakeHugeFile(strHuge));
    HDROP hDrop = MakeDrop({strHuge});
    Tree()->OnDropFiles(hDrop, At(Note(0)));
    ::GlobalFree(hDrop);
    ::DeleteFileW(strHuge);
    EXPECT_EQ(2, Projects()->GetChildCount(false));
    ASSERT_EQ(1u, ScriptedBoxes::s_texts.size());
    EXPECT_GE(ScriptedBoxes::s_texts[0].Find(L"huge.rtf"), 0);
}

// Every write of the step fails in turn (for a moment): the file holds the tree of
// before or the tree of after, never a mix, and the tree shows the same.
// The tree runs without the main window here: a start per write.
TEST_F(NotesTreeDropTest, AMoveOrPasteOrInsertInterruptedByAFailedWriteLandsWholeOrNotAtAll)
{
    const CString strOriginal = m_folder.File(L"original.ddb");
    ASSERT_TRUE(::CopyFileW(m_strPath, strOriginal, FALSE));
    CWnd host;
    ASSERT_TRUE(CreateTopWindow(host, true));
    host.MoveWindow(0, 0, 320, 400);
    enum Step
    {
        Move,
        Paste,
        Import,
        Document
    };
    // Imported records: a folder with a body (its first note) holding a
    // note, then a note at the first level.
    CImportedItemArray imported;
    for (int nLevel : {0, 1, 0})
    {
        imported.emplace_back(nLevel, CString(L"Imported ") + std::to_wstring(imported.size()).c_str());
        SetDocumentPlainText(imported.back().m_body, CString(L"body ") + std::to_wstring(imported.size()).c_str());
    }
    CRichTextDocument dropped;
    SetDocumentPlainText(dropped, L"dropped text");
    for (Step step : {Move, Paste, Import, Document})
    {
        const bool bMove = step == Move;
        SCOPED_TRACE(static_cast<int>(step));
        std::wstring before;
        std::wstring after;
        int nRolledBack = 0;
        // Run 0 has no fault and gives the tree of after.
        for (int nFault = 0;; ++nFault)
        {
            SCOPED_TRACE(nFault);
            ASSERT_TRUE(::CopyFileW(strOriginal, m_strPath, FALSE));
            auto pBurst = std::make_shared<WriteBurst>();
            m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
            m_pDataCenter->GetDatabase().GetDataFile().SetFileFactory([pBurst]()
                                                                      { return new CBurstFaultFile(pBurst); });
            ASSERT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr));
            auto pTree = std::make_unique<CNotesTreeCtl>(m_pDataCenter.get(), &m_language);
            ASSERT_TRUE(pTree->Create(&host));
            pTree->MoveWindow(0, 0, 300, 380);
            pTree->SelectNode(Note(1), false, true);
            before = Dump(*m_pDataCenter);
            if (step == Paste)
            {
                pTree->SelectNode(Projects(), false, true);
                pTree->CopySelection(false);
                pTree->SelectNode(Note(1), false, true);
            }
            if (nFault > 0)
            {
                pBurst->m_nFirst = pBurst->m_nWrites + nFault;
            }
            if (bMove)
            {
                // First and Second go to the root, after Projects.
                const int nRow = pTree->RowOfNode(Projects());
                pTree->DropMovedItems(
                    {Note(0)->GetId(), Note(1)->GetId()},
                    CPoint(pTree->GetRowsArea().left + 2, pTree->GetRowTop(nRow) + pTree->GetRowHeight() / 2));
            }
            else if (step == Paste)
            {
                pTree->Paste();
            }
            else if (step == Import)
            {
                pTree->InsertImportedItems(imported, Projects(), 1);
            }
            else
            {
                const int nRow = pTree->RowOfNode(Note(0));
                const bool bDropped = pTree->DropDocument(
                    dropped, CPoint(pTree->GetRowsArea().right - 8, pTree->GetRowTop(nRow) + pTree->GetRowHeight() / 2));
                EXPECT_TRUE(bDropped || nFault > 0);
            }
            const bool bFaultHit = nFault > 0 && pBurst->m_nWrites >= pBurst->m_nFirst;
            const std::wstring shown = Dump(*m_pDataCenter);
            pTree.reset();
            const std::wstring stored = StoredTree();
            EXPECT_EQ(shown, stored);
            if (nFault == 0)
            {
                after = stored;
                ASSERT_NE(before, after) << "the step did nothing";
                continue;
            }
            EXPECT_TRUE(stored == before || stored == after) << CStringA(stored.c_str()).GetString();
            nRolledBack += stored == before ? 1 : 0;
            if (!bFaultHit)
            {
                break;
            }
            ASSERT_LT(nFault, 400);
        }
        EXPECT_GT(nRolledBack, 0);
    }
    host.DestroyWindow();
}
} // namespace
