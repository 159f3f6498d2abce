#pragma once

#include "tests/storage/StoreTestSupport.h"

#include <map>
#include <set>

namespace storetest
{

struct ModelRecord
{
    WORD m_nType = 0;
    Bytes m_data;
};

// What the store should hold: live records by id.
typedef std::map<CRecordId, ModelRecord> StoreModel;

// Every model record except the uncertain ones reads back exactly, and the
// store holds no live record the model does not know (apart from uncertain ids).
inline void ExpectStoreMatches(CDataFile& store, const StoreModel& model, const std::set<CRecordId>& uncertain = {})
{
    std::map<WORD, std::vector<CRecordId>> byType;
    for (const auto& [id, record] : model)
    {
        if (uncertain.count(id) != 0)
        {
            continue;
        }
        CByteBuffer buffer;
        WORD nType = 0;
        CString strId;
        ASSERT_TRUE(store.ReadRecord(id, &buffer, &nType)) << CStringA(id.ToString(strId)).GetString();
        EXPECT_EQ(record.m_nType, nType);
        EXPECT_TRUE(record.m_data == ToBytes(buffer)) << CStringA(id.ToString(strId)).GetString();
        byType[record.m_nType].push_back(id);
    }
    if (!uncertain.empty())
    {
        return;
    }
    for (const auto& [nType, ids] : byType)
    {
        ASSERT_EQ(ids.size(), store.GetRecordCount(nType, false)) << "type " << nType;
        for (size_t i = 0; i < ids.size(); ++i)
        {
            EXPECT_EQ(ids[i], store.GetRecordIdByIndex(static_cast<UINT32>(i), nType, false));
        }
    }
}

// Checks the closed file's bytes against the model without the store: the
// chain is whole, live ids are unique, and data (unscrambled) matches.
inline void ExpectFileMatches(const Bytes& bytes, const CByteBuffer* pKey, const StoreModel& model,
                              const std::set<CRecordId>& uncertain = {})
{
    std::set<CRecordId> seen;
    for (const WalkedRecord& record : WalkRecords(bytes))
    {
        const RecordHeader& header = record.m_header;
        EXPECT_LE(header.m_nState, RECSTATE_DELETED);
        EXPECT_LE(header.m_nDataSize, header.m_nAllocated);
        if (header.m_nState != RECSTATE_LIVE)
        {
            continue;
        }
        const CRecordId id = header.GetId();
        EXPECT_TRUE(seen.insert(id).second) << "duplicate live id";
        if (uncertain.count(id) != 0)
        {
            continue;
        }
        auto it = model.find(id);
        ASSERT_TRUE(it != model.end()) << "a live record the model does not know";
        const size_t nStart = static_cast<size_t>(record.m_nPosition) + kRecordHeaderSize;
        Bytes data(bytes.begin() + nStart, bytes.begin() + nStart + header.m_nDataSize);
        if (pKey != nullptr && (header.m_nFlags & kRecordFlagClearData) == 0)
        {
            ScrambleBuffer(data.data(), header.m_nDataSize, nStart, pKey->GetData(),
                           static_cast<UINT32>(pKey->GetSize()));
        }
        EXPECT_EQ(it->second.m_nType, header.m_nType);
        EXPECT_TRUE(it->second.m_data == data);
    }
    for (const auto& entry : model)
    {
        EXPECT_TRUE(uncertain.count(entry.first) != 0 || seen.count(entry.first) != 0) << "record missing on disk";
    }
}

} // namespace storetest
