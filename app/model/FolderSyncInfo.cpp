/*
 * Holds the settings and state of one sync relationship: connection data, ids of deleted items,
 * and records that pair an item's own id with its partner's and carry change counters. The vectors
 * are what gets stored; the hash maps and the set only speed up lookups and must change together
 * with them. Deletions therefore go through AddDeletedId and RemoveDeletedId, and id changes
 * through SetItemIds. Records are addressed by position, and loading rebuilds the maps from them.
 * RecordSyncPair updates the two relationships of a pair together, so that each side remembers the
 * other's state.
 */
#include "FolderSyncInfo.h"

#include "Shared/core/Logger.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CException.h"
#include "Shared/outline/TreeNode.h"

#include <wincrypt.h>

namespace
{
// A stored password that starts with this mark is the hexadecimal form of a
// per-user protected blob; any other text is an older plain value.
const wchar_t kProtectedMark[] = L"\x01QP1:";
// The escape is one character, ended by the Q, which is no hex digit; with the four that follow
// the mark has 5. Both constants have to change together.
const int kProtectedMarkLength = 5;

CString ToHex(const BYTE* pData, DWORD nSize)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    CString strHex;
    LPWSTR pszOut = strHex.GetBuffer(static_cast<int>(nSize * 2));
    for (DWORD i = 0; i < nSize; ++i)
    {
        pszOut[i * 2] = kDigits[pData[i] >> 4];
        pszOut[i * 2 + 1] = kDigits[pData[i] & 15];
    }
    // The length is passed explicitly because the loop writes no terminating null.
    strHex.ReleaseBuffer(static_cast<int>(nSize * 2));
    return strHex;
}

// Accepts upper case only, which is what ToHex writes. A lower-case digit gives -1 and makes the
// whole text count as damaged.
int HexValue(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
    {
        return ch - L'0';
    }
    if (ch >= L'A' && ch <= L'F')
    {
        return ch - L'A' + 10;
    }
    return -1;
}

// Reverses ToHex: "4F" becomes 4 * 16 + 15 = 79. Empty text succeeds with no bytes. After a
// failure the output may be partly filled and must not be used.
bool FromHex(LPCWSTR pszHex, int nLength, std::vector<BYTE>& bytes)
{
    if (nLength % 2 != 0)
    {
        return false;
    }
    bytes.resize(static_cast<size_t>(nLength / 2));
    for (int i = 0; i < nLength / 2; ++i)
    {
        int nHigh = HexValue(pszHex[i * 2]);
        int nLow = HexValue(pszHex[i * 2 + 1]);
        if (nHigh < 0 || nLow < 0)
        {
            return false;
        }
        bytes[static_cast<size_t>(i)] = static_cast<BYTE>(nHigh * 16 + nLow);
    }
    return true;
}
} // namespace

size_t CFolderSyncInfo::IdHash::operator()(const CRecordId& id) const
{
    // Ids are GUIDs or counters: mixing the four words is enough.
    ULONGLONG h = (static_cast<ULONGLONG>(id.GetWord(0)) << 32 | id.GetWord(1)) * 0x9E3779B97F4A7C15ull;
    // Multiplication carries differences upward only, so the shift brings high bits back down
    // before the second half is mixed in.
    h ^= (static_cast<ULONGLONG>(id.GetWord(2)) << 32 | id.GetWord(3)) + (h >> 29);
    return static_cast<size_t>(h * 0xBF58476D1CE4E5B9ull);
}

CFolderSyncInfo::CFolderSyncInfo()
{
    // A new relationship gets its own id at once. Loading replaces it with the stored one, and a
    // copy takes over the id of its source.
    m_ownRelationshipId.CreateUnique();
}

CFolderSyncInfo::CFolderSyncInfo(const CFolderSyncInfo& src)
{
    CopyFields(src);
}

CFolderSyncInfo& CFolderSyncInfo::operator=(const CFolderSyncInfo& src)
{
    if (this != &src)
    {
        CopyFields(src);
    }
    return *this;
}

// The maps can be copied as they are because they hold positions, not pointers, and the records
// are copied in the same order. A new field reaches copies only if it is added here.
void CFolderSyncInfo::CopyFields(const CFolderSyncInfo& src)
{
    m_nVersion = src.m_nVersion;
    m_bConfiguredHere = src.m_bConfiguredHere;
    m_strName = src.m_strName;
    m_nSyncType = src.m_nSyncType;
    m_strAddress = src.m_strAddress;
    m_strUser = src.m_strUser;
    m_strPassword = src.m_strPassword;
    m_partnerRelationshipId = src.m_partnerRelationshipId;
    m_deletedIds = src.m_deletedIds;
    m_records = src.m_records;
    m_ownRelationshipId = src.m_ownRelationshipId;
    m_byOwn = src.m_byOwn;
    m_byPartner = src.m_byPartner;
    m_deletedSet = src.m_deletedSet;
}

CString CFolderSyncInfo::GetDisplayName() const
{
    return m_strName.IsEmpty() ? m_strAddress : m_strName;
}

// The sequence of fields is the storage format, so the storing and loading halves must name the
// same fields in the same order.
void CFolderSyncInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << m_nVersion << static_cast<BYTE>(m_bConfiguredHere ? 1 : 0) << m_strName << m_nSyncType << m_strAddress
           << m_strUser << ProtectPassword(m_strPassword);
        m_partnerRelationshipId.Serialize(ar);
        ar << static_cast<int>(m_deletedIds.size());
        for (CRecordId& id : m_deletedIds)
        {
            id.Serialize(ar);
        }
        SerializeRecords(ar);
        for (CString& strText : m_reservedTexts)
        {
            ar << strText;
        }
        for (int nNumber : m_reservedNumbers)
        {
            ar << nNumber;
        }
        m_ownRelationshipId.Serialize(ar);
        return;
    }
    int nVersion = 0;
    ar >> nVersion;
    // Checked on a local value before any member is assigned, so an unsupported version leaves the
    // object as it was.
    if (nVersion != kVersion)
    {
        LogPrintf(L"Error: Cannot load Folder Sync Information object, version number is unsupported - %d", nVersion);
        AfxThrowArchiveException(CArchiveException::badSchema);
    }
    BYTE nHere = 0;
    CString strPassword;
    ar >> nHere >> m_strName >> m_nSyncType >> m_strAddress >> m_strUser >> strPassword;
    m_bConfiguredHere = nHere != 0;
    // A password that cannot be recovered comes back empty and does not stop the rest from
    // loading.
    m_strPassword = UnprotectPassword(strPassword);
    m_partnerRelationshipId.Serialize(ar);
    int nDeleted = 0;
    ar >> nDeleted;
    if (nDeleted < 0)
    {
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    m_deletedIds.clear();
    m_deletedSet.clear();
    for (int i = 0; i < nDeleted; ++i)
    {
        CRecordId id;
        id.Serialize(ar);
        m_deletedIds.push_back(id);
        // The list may hold an id twice while the set holds it once; RemoveDeletedId allows for
        // that.
        m_deletedSet.insert(id);
    }
    SerializeRecords(ar);
    // Read even though nothing here uses them: they keep the archive position right for the id
    // that follows, and are written back on the next save.
    for (CString& strText : m_reservedTexts)
    {
        ar >> strText;
    }
    for (int& nNumber : m_reservedNumbers)
    {
        ar >> nNumber;
    }
    m_ownRelationshipId.Serialize(ar);
}

void CFolderSyncInfo::SerializeRecords(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << static_cast<int>(m_records.size());
        for (CSyncInfo& record : m_records)
        {
            record.Serialize(ar, m_nVersion);
        }
        return;
    }
    int nCount = 0;
    ar >> nCount;
    if (nCount < 0)
    {
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    m_records.clear();
    for (int i = 0; i < nCount; ++i)
    {
        // Read one at a time: a damaged count ends at the end of the data.
        CSyncInfo record;
        record.Serialize(ar, m_nVersion);
        m_records.push_back(record);
    }
    // The maps are not stored, and those from before the load would point at the wrong records.
    RebuildIndexes();
}

int CFolderSyncInfo::FindDeletedId(const CRecordId& id) const
{
    // The set answers the miss without a scan. Only a known id pays for the walk that finds its
    // position.
    if (m_deletedSet.count(id) == 0)
    {
        return -1;
    }
    for (size_t i = 0; i < m_deletedIds.size(); ++i)
    {
        if (m_deletedIds[i] == id)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CFolderSyncInfo::FindDeletedIdInList(const CRecordId& id) const
{
    for (size_t i = 0; i < m_deletedIds.size(); ++i)
    {
        if (m_deletedIds[i] == id)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CFolderSyncInfo::AddDeletedId(CTreeNode* pItem)
{
    return pItem != nullptr && AddDeletedId(pItem->GetId());
}

// False means the id was already listed, so the list does not grow when the same item is reported
// again.
bool CFolderSyncInfo::AddDeletedId(const CRecordId& id)
{
    if (FindDeletedId(id) >= 0)
    {
        return false;
    }
    m_deletedIds.push_back(id);
    m_deletedSet.insert(id);
    return true;
}

bool CFolderSyncInfo::RemoveDeletedId(const CRecordId& id)
{
    int nIndex = FindDeletedId(id);
    if (nIndex < 0)
    {
        return false;
    }
    m_deletedIds.erase(m_deletedIds.begin() + nIndex);
    // A loaded list may repeat an id. With X, Y, X the first call removes the first X and keeps X
    // in the set, since one is left; the second call clears both.
    if (FindDeletedIdInList(id) < 0)
    {
        m_deletedSet.erase(id);
    }
    return true;
}

// Gives the first record with this id on the chosen side, or -1. The position stays valid only as
// long as no earlier record is removed.
int CFolderSyncInfo::FindItemInfo(const CRecordId& id, bool bByPartner) const
{
    const IdIndex& index = bByPartner ? m_byPartner : m_byOwn;
    auto it = index.find(id);
    if (it != index.end())
    {
        return it->second;
    }
    if (id.IsZero())
    {
        // Zero ids are not indexed.
        for (size_t i = 0; i < m_records.size(); ++i)
        {
            if ((bByPartner ? m_records[i].m_partnerId : m_records[i].m_ownId).IsZero())
            {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

int CFolderSyncInfo::FindItemInfo(const CRecordId& id, bool bByPartner, bool bCreate)
{
    int nIndex = static_cast<const CFolderSyncInfo*>(this)->FindItemInfo(id, bByPartner);
    if (nIndex >= 0 || !bCreate)
    {
        return nIndex;
    }
    CSyncInfo record;
    (bByPartner ? record.m_partnerId : record.m_ownId) = id;
    // Appending may move all records in memory, so references obtained from GetItemInfo before
    // this call must not be used after it. Positions remain valid.
    m_records.push_back(record);
    nIndex = static_cast<int>(m_records.size()) - 1;
    IndexRecord(nIndex);
    return nIndex;
}

// The position must exist; it is not checked. Ids of records already in the list are to be changed
// through here, because writing them directly would leave the maps pointing from the old id.
void CFolderSyncInfo::SetItemIds(int nIndex, const CRecordId& ownId, const CRecordId& partnerId)
{
    CSyncInfo& record = m_records[static_cast<size_t>(nIndex)];
    if (record.m_ownId != ownId)
    {
        // Must run before the id is overwritten, as it needs the old id to find the map entry.
        UnindexId(m_byOwn, record.m_ownId, nIndex, false);
        record.m_ownId = ownId;
    }
    if (record.m_partnerId != partnerId)
    {
        UnindexId(m_byPartner, record.m_partnerId, nIndex, true);
        record.m_partnerId = partnerId;
    }
    IndexRecord(nIndex);
}

// An unknown partner gives a default id. A zero partner id matches the first record that has no
// partner yet, so callers should not pass one expecting a miss.
CRecordId CFolderSyncInfo::GetOwnIdOfPartner(const CRecordId& partnerId) const
{
    int nIndex = FindItemInfo(partnerId, true);
    return nIndex >= 0 ? m_records[static_cast<size_t>(nIndex)].m_ownId : CRecordId();
}

CRecordId CFolderSyncInfo::GetPartnerIdOfOwn(const CRecordId& ownId) const
{
    int nIndex = FindItemInfo(ownId, false);
    return nIndex >= 0 ? m_records[static_cast<size_t>(nIndex)].m_partnerId : CRecordId();
}

// An item without a record is not part of this relationship: the answer is false and no record is
// created.
bool CFolderSyncInfo::MarkContentChanged(CTreeNode* pItem)
{
    int nIndex = FindItemInfo(pItem->GetId(), false);
    return nIndex >= 0 && m_records[static_cast<size_t>(nIndex)].MarkContentChanged();
}

bool CFolderSyncInfo::MarkPositionChanged(CTreeNode* pItem)
{
    int nIndex = FindItemInfo(pItem->GetId(), false);
    return nIndex >= 0 && m_records[static_cast<size_t>(nIndex)].MarkPositionChanged();
}

void CFolderSyncInfo::RebuildIndexes()
{
    // The maps must be empty first, because IndexRecord keeps any smaller position it finds and a
    // stale one would survive.
    m_byOwn.clear();
    m_byPartner.clear();
    m_byOwn.reserve(m_records.size());
    m_byPartner.reserve(m_records.size());
    for (size_t i = 0; i < m_records.size(); ++i)
    {
        IndexRecord(static_cast<int>(i));
    }
}

void CFolderSyncInfo::IndexRecord(int nIndex)
{
    const CSyncInfo& record = m_records[static_cast<size_t>(nIndex)];
    // emplace keeps an earlier (smaller) index: the first match wins.
    if (!record.m_ownId.IsZero())
    {
        auto [it, bNew] = m_byOwn.emplace(record.m_ownId, nIndex);
        // Needed when an earlier record is given an id that a later one already has: if the map
        // says 5 and record 2 takes the id, the entry becomes 2.
        if (!bNew && it->second > nIndex)
        {
            it->second = nIndex;
        }
    }
    if (!record.m_partnerId.IsZero())
    {
        auto [it, bNew] = m_byPartner.emplace(record.m_partnerId, nIndex);
        if (!bNew && it->second > nIndex)
        {
            it->second = nIndex;
        }
    }
}

// Only the record the map names can give up the entry. If records 2 and 5 share an id, the map
// says 2: unindexing 5 changes nothing, while unindexing 2 hands the entry to 5. Records before
// the given one need no search, since the map holds the smallest position.
void CFolderSyncInfo::UnindexId(IdIndex& index, const CRecordId& id, int nIndex, bool bByPartner)
{
    auto it = index.find(id);
    if (it == index.end() || it->second != nIndex)
    {
        return;
    }
    index.erase(it);
    // Another record may carry the same id (rare): the next one takes over.
    for (size_t i = static_cast<size_t>(nIndex) + 1; i < m_records.size(); ++i)
    {
        if ((bByPartner ? m_records[i].m_partnerId : m_records[i].m_ownId) == id)
        {
            index.emplace(id, static_cast<int>(i));
            return;
        }
    }
}

CString CFolderSyncInfo::ProtectPassword(const CString& strPlain)
{
    if (strPlain.IsEmpty())
    {
        return CString();
    }
    DATA_BLOB input;
    input.pbData = reinterpret_cast<BYTE*>(const_cast<LPWSTR>(static_cast<LPCWSTR>(strPlain)));
    // The size is in bytes and leaves out the terminating null, so three characters give 6.
    // UnprotectPassword therefore has to rebuild the text by length.
    input.cbData = static_cast<DWORD>(strPlain.GetLength() * sizeof(wchar_t));
    DATA_BLOB output = {};
    // With prompts forbidden the call fails instead of opening a window in the middle of a save.
    if (!CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
    {
        // Never written plain: the user enters it again.
        LogPrintf(L"Error: Cannot protect the sync password (%u); it is not stored", GetLastError());
        return CString();
    }
    // The blob is binary but the archive field is text, hence the hex form. The mark lets loading
    // tell it from a plain value.
    CString strStored = CString(kProtectedMark) + ToHex(output.pbData, output.cbData);
    // The system allocates the output buffer and the caller has to release it with LocalFree.
    LocalFree(output.pbData);
    return strStored;
}

CString CFolderSyncInfo::UnprotectPassword(const CString& strStored)
{
    // Text without the mark is returned unchanged, and the next save stores it in protected form.
    if (strStored.GetLength() < kProtectedMarkLength || strStored.Left(kProtectedMarkLength) != kProtectedMark)
    {
        return strStored;
    }
    std::vector<BYTE> bytes;
    if (!FromHex(static_cast<LPCWSTR>(strStored) + kProtectedMarkLength, strStored.GetLength() - kProtectedMarkLength,
                 bytes))
    {
        LogPrintf(L"Error: The stored sync password is damaged");
        return CString();
    }
    DATA_BLOB input;
    input.pbData = bytes.data();
    input.cbData = static_cast<DWORD>(bytes.size());
    DATA_BLOB output = {};
    if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
    {
        // Another user's or computer's password: asked for when the file opens.
        LogPrintf(L"Error: Cannot read the stored sync password (%u)", GetLastError());
        return CString();
    }
    CString strPlain(reinterpret_cast<LPCWSTR>(output.pbData), static_cast<int>(output.cbData / sizeof(wchar_t)));
    // Overwrites the decrypted text in the system's buffer, which has to happen before the buffer
    // is released.
    SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return strPlain;
}

void RecordSyncPair(CTreeNode* pA, CTreeNode* pB, CFolderSyncInfo& relA, CFolderSyncInfo& relB)
{
    RecordSyncPair(pA->GetId(), pB->GetId(), relA, relB);
}

// Call it when both items are in step. Each side finds or creates a record under its own id, then
// the ids are stored mirrored: what is own in one is partner in the other.
void RecordSyncPair(const CRecordId& a, const CRecordId& b, CFolderSyncInfo& relA, CFolderSyncInfo& relB)
{
    int nQ = relA.FindItemInfo(a, false, true);
    int nS = relB.FindItemInfo(b, false, true);
    relA.SetItemIds(nQ, a, b);
    relB.SetItemIds(nS, b, a);
    // The references are taken only after both lookups, since creating a record can move the
    // others in memory.
    CSyncInfo& q = relA.GetItemInfo(nQ);
    CSyncInfo& s = relB.GetItemInfo(nS);
    // Snapshots of the current counters, which themselves stay unchanged. With content at 7 in q
    // and 4 in s, q remembers own 7 and partner 4, and s own 4 and partner 7.
    q.m_nOwnContentAtSync = q.m_nContent;
    q.m_nOwnPositionAtSync = q.m_nPosition;
    s.m_nOwnContentAtSync = s.m_nContent;
    s.m_nOwnPositionAtSync = s.m_nPosition;
    q.m_nPartnerContentAtSync = s.m_nContent;
    q.m_nPartnerPositionAtSync = s.m_nPosition;
    q.m_dPartnerPositionTimeAtSync = s.m_dPositionTime;
    s.m_nPartnerContentAtSync = q.m_nContent;
    s.m_nPartnerPositionAtSync = q.m_nPosition;
    s.m_dPartnerPositionTimeAtSync = q.m_dPositionTime;
}
