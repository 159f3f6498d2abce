// The tree cache record: a file opens to the same tree with and without it,
// and a cache left stale by a writer that does not keep it, or damaged,
// never shows a wrong tree.
#include "tests/model/ModelTestSupport.h"

#include "Shared/tree/AlarmInfoArray.h"
#include "tests/storage/StoreTestSupport.h"

#include <cstring>
#include <functional>

namespace
{
const WORD kTreeCacheRecordType = 37582;

// DumpTree plus what it leaves out: alarms, hints and the notes' view state.
std::wstring FullDump(CFolderItem* pRoot)
{
    std::wstring out = static_cast<LPCWSTR>(pRoot->GetTitle(false));
    out += L"\n";
    DumpTree(pRoot, 1, out);
    CTreeNodeArray nodes;
    pRoot->CollectNodes(nodes, false, true, false);
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        CTreeNode* pNode = nodes[i];
        CAlarmInfoArray* pAlarms = pNode->GetAlarms(false);
        out += static_cast<LPCWSTR>(pNode->GetTitle(false));
        out += L" alarms " + std::to_wstring(pAlarms != nullptr ? pAlarms->GetSize() : 0);
        out += pNode->IsVisible() ? L" visible" : L" hidden";
        if (pNode->IsFolder())
        {
            out += L" hint " + std::wstring(static_cast<CFolderItem*>(pNode)->GetPasswordHint().GetString());
        }
        else
        {
            out += L" scroll " + std::to_wstring(static_cast<CNoteItem*>(pNode)->GetViewState().m_nScroll);
        }
        out += L"\n";
    }
    return out;
}

class TreeCacheTest : public ModelTest
{
protected:
    // Folders with notes holding bodies (so that their fields lie apart),
    // icons, a task, bold text, alarms, a hint and a hidden note.
    void BuildTree()
    {
        CRichTextDocument body;
        SetDocumentPlainText(body, CString(L'x', 3000));
        for (int nFolder = 0; nFolder < 4; ++nFolder)
        {
            CFolderItem* pFolder = AddFolder(Root(), (L"Folder " + std::to_wstring(nFolder)).c_str());
            CFolderItem* pSub = AddFolder(pFolder, (L"Sub " + std::to_wstring(nFolder)).c_str());
            for (int nNote = 0; nNote < 6; ++nNote)
            {
                CNoteItem* pNote = AddNote(nNote % 2 ? pSub : pFolder,
                                           (L"Note " + std::to_wstring(nFolder * 10 + nNote)).c_str());
                pNote->SetDocument(body, true);
            }
            pFolder->Expand(kTreeViewFull, false);
        }
        auto* pFirst = static_cast<CFolderItem*>(Root()->GetChild(0, false));
        auto* pNote = static_cast<CNoteItem*>(pFirst->GetChild(1, false));
        pNote->GetItemExtAttributes(true)->SetIcon(1012);
        pNote->GetItemExtAttributes(true)->SetTask(40);
        pNote->GetItemExtAttributes(true)->SetFlag(CItemExtAttributes::kBold, true);
        pNote->SaveAttributes();
        CAlarmInfo alarm;
        alarm.m_strDescription = L"Call";
        pNote->GetAlarms(true)->Add(alarm);
        m_pDataCenter->SaveNote(pNote, CNoteItem::kPartAlarms, nullptr, false);
        pFirst->GetAlarms(true)->Add(alarm);
        m_pDataCenter->SaveFolder(pFirst, CFolderItem::kPartAlarms, true, false);
        pFirst->SetPasswordHint(L"a hint");
        m_pDataCenter->SaveFolder(pFirst, CFolderItem::kPartHint, true, false);
        static_cast<CNoteItem*>(pFirst->GetChild(2, false))->SetVisible(false, false);
    }

    // Closes the data center and runs fn on the file's database alone, as a
    // writer that knows nothing of the cache; then loads the file again.
    void WriteAsOlderWriter(const std::function<void(CRecordDatabase&)>& fn)
    {
        m_pDataCenter.reset();
        {
            CRecordDatabase database;
            database.SetCacheLimits();
            ASSERT_TRUE(database.Open(m_strPath, &CDataCenter::GetDatabaseKeyBlock()));
            fn(database);
            database.Close(true);
        }
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        ASSERT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr));
    }

    void FreshFile()
    {
        m_pDataCenter.reset();
        ::DeleteFileW(m_strPath);
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        ASSERT_TRUE(m_pDataCenter->CreateFile(m_strPath, nullptr));
    }

    // Loads that took their fields from the cache record so far.
    int CachedLoads()
    {
        const CString strLog = m_host.ReadLog();
        int nCount = 0;
        for (int nAt = strLog.Find(L"tree fields come from the cache record"); nAt >= 0;
             nAt = strLog.Find(L"tree fields come from the cache record", nAt + 1))
        {
            ++nCount;
        }
        return nCount;
    }

    UINT32 CacheRecords() { return Database().GetDataFile().GetRecordCount(kTreeCacheRecordType, true); }

    // The tree as read item by item: the cache record deleted first.
    std::wstring DumpWithoutCache()
    {
        WriteAsOlderWriter(
            [](CRecordDatabase& database)
            {
                CDataFile& file = database.GetDataFile();
                while (file.GetRecordCount(kTreeCacheRecordType, true) > 0)
                {
                    file.DeleteRecord(file.GetRecordIdByIndex(0, kTreeCacheRecordType, true));
                }
            });
        return FullDump(Root());
    }

    CRecordId ChildId(int nFolder, int nChild)
    {
        return static_cast<CFolderItem*>(Root()->GetChild(nFolder, false))->GetChild(nChild, false)->GetId();
    }
};

// Ids of BuildTree's items that the stale cases change.
struct Items
{
    CRecordId m_folders[4];
    CRecordId m_bold;   // first folder's second child
    CRecordId m_hidden; // first folder's fourth child
};
} // namespace

TEST_F(TreeCacheTest, FileOpensToTheSameTreeWithAndWithoutTheCache)
{
    BuildTree();
    const std::wstring expected = FullDump(Root());
    Reopen(); // the first close writes the cache, this load reads it
    EXPECT_EQ(1u, CacheRecords());
    EXPECT_EQ(expected, FullDump(Root()));
    EXPECT_EQ(1, CachedLoads());

    EXPECT_EQ(expected, DumpWithoutCache());
    EXPECT_EQ(1, CachedLoads());
    Reopen();
    EXPECT_EQ(2, CachedLoads()); // written again by the close of a load without it
    EXPECT_EQ(1u, CacheRecords());
    EXPECT_EQ(expected, FullDump(Root()));
    // A file the older store reads: the cache is none of the database's records.
    EXPECT_EQ(1u, Database().GetRecordCount(CDataCenter::kRecordRoot));
}

// Each change is made by a writer that leaves the cache record as it was.
TEST_F(TreeCacheTest, StaleCacheNeverShowsAnOldTree)
{
    struct Case
    {
        const char* m_pszName;
        std::function<void(const Items&, CRecordDatabase&)> m_change;
    };
    auto text = [](LPCWSTR psz) { return std::wstring(psz) + L'\0'; };
    const Case cases[] = {
        {"caption renamed, same length",
         [&](const Items& t, CRecordDatabase& db)
         {
             std::wstring s = text(L"Note 99");
             db.SetField(t.m_bold, CNoteItem::kPartCaption, s.data(), static_cast<UINT32>(s.size() * 2), 0,
                         true);
         }},
        {"children reordered",
         [&](const Items& t, CRecordDatabase& db)
         {
             CByteBuffer ids;
             db.GetField(t.m_folders[1], CFolderItem::kPartChildren, ids);
             BYTE swapped[32];
             memcpy(swapped, ids.GetData() + 16, 16);
             memcpy(swapped + 16, ids.GetData(), 16);
             memcpy(ids.GetData(), swapped, 32);
             db.SetField(t.m_folders[1], CFolderItem::kPartChildren, ids.GetData(),
                         static_cast<UINT32>(ids.GetSize()), 0, true);
         }},
        {"note alarms removed", [&](const Items& t, CRecordDatabase& db)
         { db.DeleteField(t.m_bold, CNoteItem::kPartAlarms); }},
        {"note hidden",
         [&](const Items& t, CRecordDatabase& db)
         {
             CByteBuffer attributes;
             db.GetField(t.m_hidden, CNoteItem::kPartAttributes, attributes);
             attributes.GetData()[0] = 0;
             db.SetField(t.m_hidden, CNoteItem::kPartAttributes, attributes.GetData(),
                         static_cast<UINT32>(attributes.GetSize()), 0, true);
         }},
        {"folder collapsed without a new date",
         [&](const Items& t, CRecordDatabase& db)
         {
             CByteBuffer attributes;
             db.GetField(t.m_folders[2], CFolderItem::kPartAttributes, attributes);
             attributes.GetData()[0] = 0;
             db.SetField(t.m_folders[2], CFolderItem::kPartAttributes, attributes.GetData(),
                         static_cast<UINT32>(attributes.GetSize()), 0, false);
         }},
        {"hint changed",
         [&](const Items& t, CRecordDatabase& db)
         {
             std::wstring s = text(L"b hint");
             db.SetField(t.m_folders[0], CFolderItem::kPartHint, s.data(),
                         static_cast<UINT32>(s.size() * 2), 0, true);
         }},
        {"note added",
         [&](const Items& t, CRecordDatabase& db)
         {
             CRecordId folderId = t.m_folders[3];
             CRecordId id = db.CreateRecord(CDataCenter::kRecordNote, 6);
             std::wstring s = text(L"Newcomer");
             db.SetField(id, CNoteItem::kPartCaption, s.data(), static_cast<UINT32>(s.size() * 2), 0, true);
             BYTE attributes[24] = {1};
             db.SetField(id, CNoteItem::kPartAttributes, attributes, sizeof(attributes), 0, true);
             CByteBuffer ids;
             db.GetField(folderId, CFolderItem::kPartChildren, ids);
             const ULONGLONG nOld = ids.GetSize();
             ids.Resize(nOld + 16);
             id.CopyTo(ids.GetData() + nOld);
             db.SetField(folderId, CFolderItem::kPartChildren, ids.GetData(), static_cast<UINT32>(ids.GetSize()), 0,
                         true);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        FreshFile();
        BuildTree();
        Reopen();
        ASSERT_EQ(1u, CacheRecords());
        const std::wstring before = FullDump(Root());
        Items items;
        for (int i = 0; i < 4; ++i)
        {
            items.m_folders[i] = Root()->GetChild(i, false)->GetId();
        }
        items.m_bold = ChildId(0, 1);
        items.m_hidden = ChildId(0, 3);
        WriteAsOlderWriter([&](CRecordDatabase& database) { c.m_change(items, database); });
        const std::wstring stale = FullDump(Root());
        EXPECT_NE(before, stale) << "the change shows";
        EXPECT_EQ(DumpWithoutCache(), stale);
    }
}

TEST_F(TreeCacheTest, DamagedCacheRecordIsPassedBy)
{
    BuildTree();
    const std::wstring expected = FullDump(Root());
    for (int nDamage = 0; nDamage < 3; ++nDamage)
    {
        SCOPED_TRACE(nDamage);
        Reopen();
        ASSERT_EQ(1u, CacheRecords());
        WriteAsOlderWriter(
            [nDamage](CRecordDatabase& database)
            {
                CDataFile& file = database.GetDataFile();
                const CRecordId id = file.GetRecordIdByIndex(0, kTreeCacheRecordType, true);
                CByteBuffer bytes;
                ASSERT_TRUE(file.ReadRecord(id, &bytes));
                if (nDamage == 0)
                {
                    bytes.GetData()[bytes.GetSize() / 2] ^= 0x10; // a flipped bit
                }
                else if (nDamage == 1)
                {
                    bytes.Resize(bytes.GetSize() - 7); // cut short
                }
                else
                {
                    bytes.Resize(12); // no room for its checksum
                }
                ASSERT_TRUE(file.ModifyRecord(id, bytes.GetData(), static_cast<UINT32>(bytes.GetSize()), 0));
            });
        EXPECT_EQ(expected, FullDump(Root()));
        EXPECT_TRUE(m_host.LogContains(L"tree cache record"));
    }
}

// The close that rewrites the cache record fails at each of its writes (a
// full disk, a torn write, a stopped process): the next open shows the tree
// as it was before the close, never an older one from the cache.
TEST_F(TreeCacheTest, FailedWriteAtCloseNeverShowsAWrongTree)
{
    BuildTree();
    Reopen();
    m_pDataCenter.reset();
    const storetest::Bytes base = storetest::ReadFileBytes(m_strPath);
    // One note added, then the close: how many writes the close makes.
    auto openAndChange = [&](const std::shared_ptr<storetest::FaultPlan>& pPlan)
    {
        m_pDataCenter.reset();
        storetest::WriteFileBytes(m_strPath, base);
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        m_pDataCenter->GetDatabase().GetDataFile().SetFileFactory([pPlan]()
                                                                  { return new storetest::FaultyFile(pPlan); });
        ASSERT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr));
        AddNote(static_cast<CFolderItem*>(Root()->GetChild(1, false)), L"Added before the close");
    };
    auto pCount = std::make_shared<storetest::FaultPlan>();
    openAndChange(pCount);
    const std::wstring expected = FullDump(Root());
    const int nBeforeClose = pCount->m_nWrites;
    m_pDataCenter.reset();
    const int nCloseWrites = pCount->m_nWrites - nBeforeClose;
    ASSERT_GT(nCloseWrites, 0);

    const storetest::FaultPlan::Mode modes[] = {storetest::FaultPlan::FailAlways, storetest::FaultPlan::Partial,
                                                 storetest::FaultPlan::CrashTorn};
    for (storetest::FaultPlan::Mode mode : modes)
    {
        for (int nWrite = 1; nWrite <= nCloseWrites; ++nWrite)
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", write " << nWrite);
            auto pPlan = std::make_shared<storetest::FaultPlan>();
            openAndChange(pPlan);
            pPlan->m_mode = mode;
            pPlan->m_nFailAt = pPlan->m_nWrites + nWrite;
            m_pDataCenter.reset();
            Reopen();
            EXPECT_EQ(expected, FullDump(Root()));
        }
    }
}
