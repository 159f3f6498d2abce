/*
 * Tests how a folder's synchronisation relationships are stored in one field of its record and
 * kept up to date. A CSyncManagers holds the relationships and turns them into bytes and back; the
 * tests use it directly or through a folder, SaveSyncInfo and Reopen. PlainPasswordField writes
 * the byte stream by hand, so it has to follow the loader's field order. The later tests put
 * damaged bytes into the field without going through the folder, and change notes to see which
 * relationships record it.
 */
#include "app/model/SyncManagers.h"
#include "tests/model/ModelTestSupport.h"

#include "Shared/core/ByteBuffer.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"

#include <cstring>

namespace
{
const WORD kSyncField = CFolderItem::kPartSyncInfo;

// A relationship with every stored field set.
void FillRelationship(CFolderSyncInfo& rel)
{
    rel.SetName(L"Office");
    rel.SetSyncType(CFolderSyncInfo::kSyncTypeLan);
    rel.SetAddress(L"\\\\server\\share\\shared.ddb");
    rel.SetPassword(L"s3cret-pass");
    rel.SetPartnerRelationshipId(CRecordId(1u, 2u, 3u, 4u));
    rel.AddDeletedId(CRecordId(9u));
    rel.AddDeletedId(CRecordId(10u));
    // With rel on both sides the pair is filed from both ends in one relationship, which is why
    // the round trip finds two item records after one call. GetItemInfo gives a reference, so the
    // assignments below change the stored record for id 100.
    RecordSyncPair(CRecordId(100u), CRecordId(200u), rel, rel);
    CSyncInfo& record = rel.GetItemInfo(rel.FindItemInfo(CRecordId(100u), false));
    record.m_nContent = 7;
    record.m_nPosition = 5;
    record.m_dPositionTime = 45000.5;
}

std::vector<BYTE> Bytes(const CByteBuffer& data)
{
    return std::vector<BYTE>(data.GetData(), data.GetData() + data.GetSize());
}

// Tries every byte offset, odd ones too, since the one-byte flag at offset 8 can leave later text
// unaligned. Adding nBytes to i, instead of subtracting it from the unsigned size, keeps the test
// right for a buffer shorter than the text. The terminator is not compared.
bool ContainsUtf16(const CByteBuffer& data, LPCWSTR pszText)
{
    const size_t nBytes = wcslen(pszText) * sizeof(wchar_t);
    const BYTE* p = data.GetData();
    for (ULONGLONG i = 0; i + nBytes <= data.GetSize(); ++i)
    {
        if (memcmp(p + i, pszText, nBytes) == 0)
        {
            return true;
        }
    }
    return false;
}

// Field 8 as an older writer would have stored it: a plain password.
CByteBuffer PlainPasswordField(int nVersion)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Opens with the count, the version and the one-byte flag, at offsets 0, 4 and 8 as the
        // round trip test checks them. The version is a parameter so that one layout can be
        // offered as 3, which loads, and as 4, which is refused.
        ar << 1 << nVersion << static_cast<BYTE>(1) << CString() << 0 << CString(L"C:\\s.ddb") << CString()
           << CString(L"plain-pw");
        CRecordId().Serialize(ar);
        ar << 0 << 0;
        for (int i = 0; i < CFolderSyncInfo::kReservedTexts; ++i)
        {
            ar << CString();
        }
        for (int i = 0; i < CFolderSyncInfo::kReservedNumbers; ++i)
        {
            ar << 0;
        }
        // This id comes after the reserved slots, so writing too few or too many of them would
        // shift the bytes it is read from.
        CRecordId(77u).Serialize(ar);
        ar.Close();
    }
    CByteBuffer data;
    // The length is taken while the file still holds the bytes; Detach then gives up the memory
    // and Attach hands it to data.
    ULONGLONG nLength = file.GetLength();
    data.Attach(file.Detach(), nLength);
    return data;
}
} // namespace

class SyncInfoTest : public ModelTest
{
};

// The stored form: every field in its place and back, the password never as
// plain text, through the folder's record in the data file.
TEST_F(SyncInfoTest, FieldEightRoundTripsThroughTheFile)
{
    CFolderItem* pFolder = AddFolder(Root(), L"Shared");
    CFolderSyncInfo* pRel = pFolder->GetSyncManagers().GetAt(0, true);
    FillRelationship(*pRel);
    CFolderSyncInfo* pSecond = pFolder->GetSyncManagers().GetAt(1, true);
    pSecond->SetConfiguredHere(false);
    pSecond->SetSyncType(CFolderSyncInfo::kSyncTypeHttp);
    // pRel is used again after the second relationship was added, so adding one must not move
    // those already there. The ids are copied now because the folder is looked up afresh after
    // Reopen.
    const CRecordId ownId = pRel->GetOwnRelationshipId();
    const CRecordId secondId = pSecond->GetOwnRelationshipId();
    ASSERT_TRUE(pFolder->SaveSyncInfo());
    const CRecordId folderId = pFolder->GetId();

    CByteBuffer stored = Field(folderId, kSyncField);
    EXPECT_FALSE(ContainsUtf16(stored, L"s3cret-pass"));
    // Count, then the first relationship's version and flag.
    ASSERT_GT(stored.GetSize(), 9u);
    EXPECT_EQ(2, *reinterpret_cast<const int*>(stored.GetData()));
    EXPECT_EQ(3, *reinterpret_cast<const int*>(stored.GetData() + 4));
    EXPECT_EQ(1, stored.GetData()[8]);

    Reopen();
    CFolderItem* pLoaded = static_cast<CFolderItem*>(Root()->FindById(folderId, false));
    ASSERT_NE(nullptr, pLoaded);
    ASSERT_EQ(2, pLoaded->GetSyncManagers().GetCount());
    CFolderSyncInfo& rel = *pLoaded->GetSyncManagers().GetAt(0);
    EXPECT_EQ(ownId, rel.GetOwnRelationshipId());
    EXPECT_TRUE(rel.IsConfiguredHere());
    EXPECT_EQ(CString(L"Office"), rel.GetDisplayName());
    EXPECT_EQ(CString(L"\\\\server\\share\\shared.ddb"), rel.GetAddress());
    EXPECT_EQ(CString(L"s3cret-pass"), rel.GetPassword());
    EXPECT_EQ(CRecordId(1u, 2u, 3u, 4u), rel.GetPartnerRelationshipId());
    ASSERT_EQ(2u, rel.GetDeletedIds().size());
    EXPECT_EQ(1, rel.FindDeletedId(CRecordId(10u)));
    ASSERT_EQ(2, rel.GetItemInfoCount());
    const CSyncInfo& record = rel.GetItemInfo(rel.FindItemInfo(CRecordId(100u), false));
    EXPECT_EQ(CRecordId(200u), record.m_partnerId);
    EXPECT_EQ(7u, record.m_nContent);
    EXPECT_EQ(5u, record.m_nPosition);
    EXPECT_EQ(45000.5, record.m_dPositionTime);
    EXPECT_EQ(CRecordId(100u), rel.GetOwnIdOfPartner(CRecordId(200u)));
    CFolderSyncInfo& second = *pLoaded->GetSyncManagers().GetAt(1);
    EXPECT_EQ(secondId, second.GetOwnRelationshipId());
    EXPECT_FALSE(second.IsConfiguredHere());
    EXPECT_EQ(CFolderSyncInfo::kSyncTypeHttp, second.GetSyncType());

    // Saved again unchanged, the bytes are the same but for the password's
    // protection, which is made new each time.
    CByteBuffer again;
    ASSERT_TRUE(pLoaded->GetSyncManagers().SaveToBuffer(again));
    CSyncManagers reread;
    ASSERT_TRUE(reread.LoadFromBuffer(again));
    EXPECT_EQ(CString(L"s3cret-pass"), reread.GetAt(0)->GetPassword());

    // Without relationships the field goes away.
    pLoaded->GetSyncManagers().RemoveAt(1);
    pLoaded->GetSyncManagers().RemoveAt(0);
    EXPECT_EQ(0, pLoaded->GetSyncManagers().GetCount());
    EXPECT_EQ(nullptr, pLoaded->GetSyncManagers().GetAt(0));
    ASSERT_TRUE(pLoaded->SaveSyncInfo());
    EXPECT_FALSE(HasField(folderId, kSyncField));
}

TEST_F(SyncInfoTest, PlainStoredPasswordIsAccepted)
{
    CSyncManagers managers;
    ASSERT_TRUE(managers.LoadFromBuffer(PlainPasswordField(3)));
    ASSERT_EQ(1, managers.GetCount());
    EXPECT_EQ(CString(L"plain-pw"), managers.GetAt(0)->GetPassword());
    EXPECT_EQ(CRecordId(77u), managers.GetAt(0)->GetOwnRelationshipId());
    CSyncManagers none;
    // An empty buffer is a valid load with no relationships, not an error.
    EXPECT_TRUE(none.LoadFromBuffer(CByteBuffer()));
    EXPECT_EQ(0, none.GetCount());
}

// Damaged or foreign field 8: logged, and the folder simply has no
// relationship; the file opens and the rest of the folder is intact.
TEST_F(SyncInfoTest, DamagedFieldEightMeansNoRelationship)
{
    CByteBuffer good;
    {
        CSyncManagers managers;
        FillRelationship(*managers.GetAt(0, true));
        ASSERT_TRUE(managers.SaveToBuffer(good));
    }
    struct Case
    {
        const char* pszName;
        std::vector<BYTE> bytes;
        LPCWSTR pszLog;
    };
    std::vector<BYTE> truncated = Bytes(good);
    truncated.resize(truncated.size() / 2);
    std::vector<BYTE> hugeCount = Bytes(good);
    // Little-endian bytes FF FF FF 0F make 268435455, a count that is positive but far beyond what
    // the buffer can hold.
    hugeCount[0] = 0xFF;
    hugeCount[1] = 0xFF;
    hugeCount[2] = 0xFF;
    hugeCount[3] = 0x0F;
    std::vector<BYTE> negativeCount = Bytes(good);
    // Only the top byte changes: the count 1 becomes 0x80000001, which is -2147483647 as an int.
    negativeCount[3] = 0x80;
    // pszLog is matched as it stands, spelling included, so it has to change together with the
    // logged message. Garbage also reads as a negative count, 0xABABABAB, while version 4 has the
    // same layout as the accepted version 3 and fails on the number alone.
    const std::vector<Case> cases = {
        {"truncated", truncated, L"laoding sync managers"},
        {"huge count", hugeCount, L"laoding sync managers"},
        {"negative count", negativeCount, L"laoding sync managers"},
        {"version 4", Bytes(PlainPasswordField(4)), L"version number is unsupported - 4"},
        {"garbage", std::vector<BYTE>(37, 0xAB), L"laoding sync managers"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CFolderItem* pFolder = AddFolder(Root(), L"Damaged");
        AddNote(pFolder, L"Inside");
        const CRecordId folderId = pFolder->GetId();
        // Writes the bytes straight to the record, so the damage is met when Reopen loads the
        // folder again.
        ASSERT_TRUE(Database().SetField(folderId, kSyncField, c.bytes.data(), static_cast<UINT32>(c.bytes.size()), 0,
                                        false));
        Reopen();
        auto* pLoaded = static_cast<CFolderItem*>(Root()->FindById(folderId, false));
        ASSERT_NE(nullptr, pLoaded);
        EXPECT_EQ(0, pLoaded->GetSyncManagers().GetCount());
        EXPECT_EQ(1, pLoaded->GetChildCount(false));
        EXPECT_TRUE(m_host.LogContains(c.pszLog));
        EXPECT_TRUE(m_host.LogContains(L"is damaged and was left out"));
        CTreeNodeArray synced;
        Root()->CollectSyncedFolders(synced);
        EXPECT_EQ(0, synced.GetSize());
        // Removes this case's folder so that the next case starts without it.
        pLoaded->GetParent()->DeleteChild(pLoaded->GetParent()->GetChildIndex(pLoaded, false), false);
    }
}

// Marks: once per run however often the item changes, only for items with a
// record, in every relationship above the item, and saved at once.
TEST_F(SyncInfoTest, ChangesAreMarkedInEveryEnclosingRelationship)
{
    CFolderItem* pOuter = AddFolder(Root(), L"Outer");
    CFolderItem* pInner = AddFolder(pOuter, L"Inner");
    CNoteItem* pNote = AddNote(pInner, L"Note");
    CNoteItem* pNew = AddNote(pInner, L"Never synchronised");
    CFolderSyncInfo* pOuterRel = pOuter->GetSyncManagers().GetAt(0, true);
    CFolderSyncInfo* pInnerRel = pInner->GetSyncManagers().GetAt(0, true);
    CFolderSyncInfo partner;
    // partner only takes the other side of both pairs and is not looked at again. The note gets a
    // different partner id in each relationship, and pNew gets no pair at all.
    RecordSyncPair(pNote->GetId(), CRecordId(500u), *pOuterRel, partner);
    RecordSyncPair(pNote->GetId(), CRecordId(600u), *pInnerRel, partner);
    ASSERT_TRUE(pOuter->SaveSyncInfo());
    ASSERT_TRUE(pInner->SaveSyncInfo());

    for (LPCWSTR pszTitle : {L"one", L"two", L"three"})
    {
        pNote->SetTitle(pszTitle, true);
    }
    pNew->SetTitle(L"changed", true);
    // Two moves follow three title changes; content and position are marked separately, and each
    // is expected to end at 1, not at 3 and 2.
    pNote->MoveTo(pInner, 2, false, false);
    pNote->MoveTo(pInner, 0, false, false);
    const CRecordId noteId = pNote->GetId();
    const CRecordId newId = pNew->GetId();
    const CRecordId outerId = pOuter->GetId();
    const CRecordId innerId = pInner->GetId();

    Reopen(); // the marks were saved with each change
    for (const CRecordId& folderId : {outerId, innerId})
    {
        auto* pFolder = static_cast<CFolderItem*>(Root()->FindById(folderId, false));
        ASSERT_NE(nullptr, pFolder);
        CFolderSyncInfo& rel = *pFolder->GetSyncManagers().GetAt(0);
        ASSERT_EQ(1, rel.GetItemInfoCount());
        // -1 means no record: changing pNew's title must not create one.
        EXPECT_EQ(-1, rel.FindItemInfo(newId, false));
        const CSyncInfo& record = rel.GetItemInfo(rel.FindItemInfo(noteId, false));
        EXPECT_EQ(1u, record.m_nContent);
        EXPECT_EQ(1u, record.m_nPosition);
        EXPECT_GT(record.m_dPositionTime, 0.0);
    }
}
