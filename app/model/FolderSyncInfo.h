#pragma once

#include "Shared/core/RecordId.h"
#include "Shared/framework/CString.h"
#include "app/model/SyncInfo.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

class CArchive;
class CTreeNode;

typedef std::vector<CRecordId> CRecordIdArray;

// One sync relationship of a folder with the root of a shared data file, or
// (configured-here flag clear) the partner relationship a run made in a
// shared file's root. Item records are looked up through hash indexes kept
// beside the array, so ids change only through this class.
class CFolderSyncInfo
{
public:
    static const int kVersion = 3;
    static const int kReservedTexts = 10;
    static const int kReservedNumbers = 40;

    enum SyncType
    {
        kSyncTypeLan = 0,
        kSyncTypeHttp = 1
    };

    // Gets a new own relationship id.
    CFolderSyncInfo();
    // Copies all but the reserved texts and numbers.
    CFolderSyncInfo(const CFolderSyncInfo& src);
    CFolderSyncInfo& operator=(const CFolderSyncInfo& src);

    // Loads refuse other versions (logged; throws CArchiveException). The
    // password is stored protected for the current user; a plain one read
    // back is accepted.
    void Serialize(CArchive& ar);

    int GetVersion() const { return m_nVersion; }
    bool IsConfiguredHere() const { return m_bConfiguredHere; }
    void SetConfiguredHere(bool bHere) { m_bConfiguredHere = bHere; }
    const CString& GetName() const { return m_strName; }
    void SetName(const CString& strName) { m_strName = strName; }
    // The name, else the address.
    CString GetDisplayName() const;
    int GetSyncType() const { return m_nSyncType; }
    void SetSyncType(int nType) { m_nSyncType = nType; }
    const CString& GetAddress() const { return m_strAddress; }
    void SetAddress(const CString& strAddress) { m_strAddress = strAddress; }
    const CString& GetUserText() const { return m_strUser; }
    void SetUserText(const CString& strUser) { m_strUser = strUser; }
    // Plain in memory only.
    const CString& GetPassword() const { return m_strPassword; }
    void SetPassword(const CString& strPassword) { m_strPassword = strPassword; }
    const CRecordId& GetPartnerRelationshipId() const { return m_partnerRelationshipId; }
    void SetPartnerRelationshipId(const CRecordId& id) { m_partnerRelationshipId = id; }
    const CRecordId& GetOwnRelationshipId() const { return m_ownRelationshipId; }

    // Deleted ids: this side's items the merge deleted for this relationship.
    const CRecordIdArray& GetDeletedIds() const { return m_deletedIds; }
    int FindDeletedId(const CRecordId& id) const;
    // Appends the item's id unless present; true when appended.
    bool AddDeletedId(CTreeNode* pItem);
    bool AddDeletedId(const CRecordId& id);
    // True when it was there.
    bool RemoveDeletedId(const CRecordId& id);

    // Item records (0-based index, creation order). Change the ids of a
    // record only through SetItemIds.
    int GetItemInfoCount() const { return static_cast<int>(m_records.size()); }
    CSyncInfo& GetItemInfo(int nIndex) { return m_records[static_cast<size_t>(nIndex)]; }
    const CSyncInfo& GetItemInfo(int nIndex) const { return m_records[static_cast<size_t>(nIndex)]; }
    // Index of the record whose own (or, bByPartner, partner) id is id; the
    // first one when several match. With bCreate a missing one is appended
    // carrying id in that column. -1 when absent.
    int FindItemInfo(const CRecordId& id, bool bByPartner, bool bCreate);
    int FindItemInfo(const CRecordId& id, bool bByPartner) const;
    void SetItemIds(int nIndex, const CRecordId& ownId, const CRecordId& partnerId);
    // The other id of the first matching record; zero when none.
    CRecordId GetOwnIdOfPartner(const CRecordId& partnerId) const;
    CRecordId GetPartnerIdOfOwn(const CRecordId& ownId) const;

    // The item's record by own id (none is created); false without one.
    bool MarkContentChanged(CTreeNode* pItem);
    bool MarkPositionChanged(CTreeNode* pItem);

    // The protected text form of a password and back; empty stays empty.
    // Unprotect answers a text without the protection mark as it is.
    static CString ProtectPassword(const CString& strPlain);
    static CString UnprotectPassword(const CString& strStored);

private:
    struct IdHash
    {
        size_t operator()(const CRecordId& id) const;
    };
    typedef std::unordered_map<CRecordId, int, IdHash> IdIndex;

    void CopyFields(const CFolderSyncInfo& src);
    int FindDeletedIdInList(const CRecordId& id) const;
    void RebuildIndexes();
    void IndexRecord(int nIndex);
    void UnindexId(IdIndex& index, const CRecordId& id, int nIndex, bool bByPartner);
    void SerializeRecords(CArchive& ar);

    int m_nVersion = kVersion;
    bool m_bConfiguredHere = true;
    CString m_strName;
    int m_nSyncType = kSyncTypeLan;
    CString m_strAddress;
    CString m_strUser;
    CString m_strPassword;
    CRecordId m_partnerRelationshipId;
    CRecordIdArray m_deletedIds;
    CSyncInfoArray m_records;
    CString m_reservedTexts[kReservedTexts];
    int m_reservedNumbers[kReservedNumbers] = {};
    CRecordId m_ownRelationshipId;
    // First index of each own and partner id (zero ids not indexed).
    IdIndex m_byOwn;
    IdIndex m_byPartner;
    std::unordered_set<CRecordId, IdHash> m_deletedSet; // the deleted ids again, for quick misses
};

// Records that a (on relA's side) and b (on relB's side) are counterparts
// now: both records get the ids and the counters at this moment.
void RecordSyncPair(CTreeNode* pA, CTreeNode* pB, CFolderSyncInfo& relA, CFolderSyncInfo& relB);
void RecordSyncPair(const CRecordId& a, const CRecordId& b, CFolderSyncInfo& relA, CFolderSyncInfo& relB);
