#include "ModelTestSupport.h"

#include "Shared/storage/CachedFile.h"
#include "app/model/AlarmScheduler.h"
#include "tests/storage/StoreTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
const WORD kChildrenField = CFolderItem::kPartChildren;

CString Numbered(LPCWSTR pszPrefix, int n)
{
    CString strText;
    strText.Format(L"%s %d", pszPrefix, n);
    return strText;
}

// Many items in one folder, with a nested folder (that also keeps its own
// text as a note), untitled notes and dated ones.
CImportedItemArray ManyItems(int nCount)
{
    CImportedItemArray items;
    for (int i = 0; i < nCount; ++i)
    {
        int nLevel = (i % 100 >= 40 && i % 100 < 43) ? 1 + (i % 100 - 40) / 2 : 0;
        items.emplace_back(nLevel, i % 7 == 3 ? CString() : Numbered(L"Item", i));
        if (i % 5 != 1)
        {
            SetDocumentPlainText(items.back().m_body, Numbered(L"text of item", i));
        }
        if (i % 3 == 0)
        {
            items.back().SetDate(2021, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0);
        }
    }
    return items;
}

// The children lists of every folder below pFolder, with titles and note
// texts, read back from the records (ids included).
void DumpStored(CDataCenter& dataCenter, CFolderItem* pFolder, std::wstring& out)
{
    CByteBuffer list;
    dataCenter.GetDatabase().GetField(pFolder->GetId(), kChildrenField, list);
    CString strId;
    out += L"[" + std::wstring(pFolder->GetId().ToString(strId).GetString()) + L":";
    for (ULONGLONG nAt = 0; nAt + 16 <= list.GetSize(); nAt += 16)
    {
        CRecordId id;
        id.LoadFrom(list.GetData() + nAt);
        out += L" " + std::wstring(id.ToString(strId).GetString());
    }
    out += L"]\n";
    for (int i = 0; i < pFolder->GetChildCount(false); ++i)
    {
        CTreeNode* pChild = pFolder->GetChild(i, false);
        FILETIME created = {};
        FILETIME modified = {};
        dataCenter.GetItemDates(pChild->GetId(), &created, &modified);
        SYSTEMTIME date = {};
        FileTimeToSystemTime(&created, &date);
        // Undated items carry the time they were made.
        std::wstring strDate = date.wYear == 2021
                                   ? std::to_wstring(date.wMonth) + L"-" + std::to_wstring(date.wDay) + L" " +
                                         std::to_wstring(date.wHour) + L":" + std::to_wstring(date.wMinute)
                                   : L"now";
        out += std::wstring(pChild->GetTitle(true).GetString()) + L" " + strDate + L"\n";
        if (pChild->IsFolder())
        {
            DumpStored(dataCenter, static_cast<CFolderItem*>(pChild), out);
        }
        else
        {
            out += std::wstring(NoteText(pChild).GetString()) + L"\n";
        }
    }
}
} // namespace

class ImportInsertTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        CCachedFile::SetRetryPrompt(nullptr);
        CCachedFile::SetRecoveryDelay(0);
    }

    void TearDown() override
    {
        ModelTest::TearDown();
        CCachedFile::SetRecoveryDelay(50);
    }

    // What the import did before batching: every item through the single
    // insert of the tree, each writing its folder's list at once.
    void InsertOneByOne(const CImportedItemArray& items, CFolderItem* pStart, int nIndex)
    {
        std::vector<CFolderItem*> folders{pStart};
        for (size_t i = 0; i < items.size(); ++i)
        {
            const CImportedItem& item = items[i];
            CFolderItem* pFolder = folders.back();
            int nAt = pFolder == pStart ? nIndex : -1;
            int nNextLevel = i + 1 < items.size() ? items[i + 1].m_nLevel : 0;
            if (nNextLevel > item.m_nLevel)
            {
                auto* pNew = static_cast<CFolderItem*>(pFolder->AddChildFolder(false, CRecordId(), nAt, 0, true));
                pNew->SetTitle(item.m_strTitle, true);
                SetDates(pNew, item);
                if (!item.m_body.IsEmpty())
                {
                    AddItemNote(pNew, item, -1);
                }
                folders.push_back(pNew);
            }
            else
            {
                AddItemNote(pFolder, item, nAt);
                for (int nUp = item.m_nLevel - nNextLevel; nUp > 0 && folders.size() > 1; --nUp)
                {
                    folders.pop_back();
                }
            }
            if (nIndex >= 0 && pFolder == pStart)
            {
                ++nIndex;
            }
        }
    }

    void AddItemNote(CFolderItem* pFolder, const CImportedItem& item, int nAt)
    {
        auto* pNote = static_cast<CNoteItem*>(pFolder->AddChildNote(false, CRecordId(), nAt, 0, true));
        if (!item.m_strTitle.IsEmpty())
        {
            pNote->SetTitle(item.m_strTitle, true);
        }
        pNote->SetDocument(item.m_body, true);
        SetDates(pNote, item);
    }

    void SetDates(CTreeNode* pItem, const CImportedItem& item)
    {
        if (item.m_bDateValid)
        {
            m_pDataCenter->SetItemDates(pItem->GetId(), &item.m_date, &item.m_date);
        }
    }

    // Two notes already in the root, so the import goes between them.
    void AddExistingNotes()
    {
        AddNote(Root(), L"Before");
        AddNote(Root(), L"After");
    }

    std::wstring StoredTree()
    {
        std::wstring out;
        DumpStored(*m_pDataCenter, Root(), out);
        return out;
    }

    // Every id that a stored child list names is a record of the file.
    void ExpectListsNameRecords(CFolderItem* pFolder)
    {
        CByteBuffer list;
        Database().GetField(pFolder->GetId(), kChildrenField, list);
        for (ULONGLONG nAt = 0; nAt + 16 <= list.GetSize(); nAt += 16)
        {
            CRecordId id;
            id.LoadFrom(list.GetData() + nAt);
            DatabaseRecordInfo info;
            EXPECT_TRUE(Database().GetRecordInfo(id, info, false)) << "list entry " << nAt / 16;
        }
        for (int i = 0; i < pFolder->GetChildCount(false); ++i)
        {
            if (pFolder->GetChild(i, false)->IsFolder())
            {
                ExpectListsNameRecords(static_cast<CFolderItem*>(pFolder->GetChild(i, false)));
            }
        }
    }
};

// The batched insertion stores exactly what inserting the items one by one
// stored: the same records with the same ids, lists, titles, texts and dates.
TEST_F(ImportInsertTest, BatchedInsertStoresWhatSingleInsertsStored)
{
    const CImportedItemArray items = ManyItems(700);
    AddExistingNotes();
    CDueAlarmArray due;
    m_pDataCenter->GetAlarmScheduler()->CollectDueAlarms(due, false, true);
    ASSERT_FALSE(m_pDataCenter->GetAlarmScheduler()->IsDirty());
    m_pDataCenter->InsertImportedItems(items, nullptr, 1);
    EXPECT_TRUE(m_pDataCenter->GetAlarmScheduler()->IsDirty()); // new items may carry alarms
    Reopen();
    const std::wstring batched = StoredTree();

    m_strPath = m_folder.File(L"single.ddb");
    m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
    ASSERT_TRUE(m_pDataCenter->CreateFile(m_strPath, nullptr));
    AddExistingNotes();
    InsertOneByOne(items, Root(), 1);
    Reopen();
    const std::wstring single = StoredTree();

    EXPECT_EQ(single, batched);
    ASSERT_EQ(2 + 700 - 21, Root()->GetChildCount(false)); // 7 nested folders take 3 items each
    EXPECT_EQ(CString(L"Before"), Root()->GetChild(0, false)->GetTitle(false));
    EXPECT_EQ(CString(L"After"), Root()->GetChild(Root()->GetChildCount(false) - 1, false)->GetTitle(false));
}

// An import of numbered notes between two notes of a file whose writes
// fail from a chosen write of the import on, or once.
class ImportFailureTest : public ImportInsertTest
{
protected:
    static const int kCount = 400;

    struct Outcome
    {
        int m_nImported = 0;
        int m_nIncomplete = 0; // listed notes without their title or text
    };

    void SetUp() override
    {
        ImportInsertTest::SetUp();
        for (int i = 0; i < kCount; ++i)
        {
            m_items.emplace_back(0, Numbered(L"Note", i));
            SetDocumentPlainText(m_items.back().m_body, Numbered(L"body", i));
        }
        AddExistingNotes();
        m_pDataCenter.reset();
        m_base = storetest::ReadFileBytes(m_strPath);
        auto pCount = std::make_shared<storetest::FaultPlan>();
        OpenFaulty(pCount);
        const int nBefore = pCount->m_nWrites;
        m_pDataCenter->InsertImportedItems(m_items, nullptr, -1);
        m_nImportWrites = pCount->m_nWrites - nBefore;
        m_pDataCenter.reset();
    }

    // A fresh copy of the file over a system file that follows the plan.
    void OpenFaulty(const std::shared_ptr<storetest::FaultPlan>& pPlan)
    {
        m_pDataCenter.reset();
        storetest::WriteFileBytes(m_strPath, m_base);
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        m_pDataCenter->GetDatabase().GetDataFile().SetFileFactory([pPlan]()
                                                                  { return new storetest::FaultyFile(pPlan); });
        ASSERT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr));
    }

    // Imports with the fault at the nth write of the import, then checks the
    // reopened file: lists name only records, the notes around the import
    // stay, the imported notes are listed in order.
    Outcome ImportWithFault(storetest::FaultPlan::Mode mode, int nWrite)
    {
        auto pPlan = std::make_shared<storetest::FaultPlan>();
        OpenFaulty(pPlan);
        pPlan->m_mode = mode;
        pPlan->m_nFailAt = pPlan->m_nWrites + nWrite;
        m_pDataCenter->InsertImportedItems(m_items, nullptr, 1);
        m_pDataCenter.reset();
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        Outcome outcome;
        EXPECT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr));
        ExpectListsNameRecords(Root());
        int nChildren = Root()->GetChildCount(false);
        if (nChildren < 2)
        {
            ADD_FAILURE() << "notes before the import lost";
            return outcome;
        }
        EXPECT_EQ(CString(L"Before"), Root()->GetChild(0, false)->GetTitle(false));
        EXPECT_EQ(CString(L"After"), Root()->GetChild(nChildren - 1, false)->GetTitle(false));
        outcome.m_nImported = nChildren - 2;
        for (int i = 0; i < outcome.m_nImported; ++i)
        {
            CTreeNode* pNote = Root()->GetChild(1 + i, false);
            bool bWhole = pNote->GetTitle(false) == Numbered(L"Note", i) && NoteText(pNote) == Numbered(L"body", i);
            outcome.m_nIncomplete += bWhole ? 0 : 1;
        }
        return outcome;
    }

    CImportedItemArray m_items;
    storetest::Bytes m_base;
    int m_nImportWrites = 0;
};

// A failure that passes costs at most the part it hit; one that stays keeps
// what was listed before it, every listed note whole.
TEST_F(ImportFailureTest, FailureKeepsListsAndWrittenItems)
{
    const struct
    {
        storetest::FaultPlan::Mode m_mode;
        int m_nPercent; // of the import's writes
        int m_nLeastImported;
    } cases[] = {
        {storetest::FaultPlan::FailOnce, 50, kCount}, {storetest::FaultPlan::Partial, 30, kCount},
        {storetest::FaultPlan::FailAlways, 3, 0},     {storetest::FaultPlan::FailAlways, 50, 1},
        {storetest::FaultPlan::FailAlways, 97, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_mode) + " at " + std::to_string(c.m_nPercent) + "%");
        Outcome outcome = ImportWithFault(c.m_mode, m_nImportWrites * c.m_nPercent / 100);
        EXPECT_GE(outcome.m_nImported, c.m_nLeastImported);
        EXPECT_LE(outcome.m_nIncomplete, c.m_nLeastImported == kCount ? 1 : 0);
    }
}

// Each write around the first time the import writes the list (after the
// 64th note) fails in turn: the list never names a note that is not whole.
TEST_F(ImportFailureTest, ListNeverNamesUnfinishedNotes)
{
    const int nPerNote = m_nImportWrites / kCount;
    for (int nWrite = 63 * nPerNote; nWrite < 65 * nPerNote; ++nWrite)
    {
        SCOPED_TRACE("write " + std::to_string(nWrite));
        EXPECT_EQ(0, ImportWithFault(storetest::FaultPlan::FailAlways, nWrite).m_nIncomplete);
    }
}
