#pragma once

#include "bench/storage/BenchTarget.h"
#include "bench/storage/SqliteApi.h"

// SQLite in WAL mode, one table (id INTEGER PRIMARY KEY, data BLOB); every
// statement commits on its own.
//
// Durability: synchronous=NORMAL syncs the log only at checkpoints, so a
// power loss may roll back the last commits but never corrupts the file;
// synchronous=FULL syncs the log at every commit. Exclusive locking takes
// the file lock once instead of once per transaction (same durability).
class CSqliteTarget : public CBenchTarget
{
public:
    struct Setup
    {
        const SqliteApi* m_pApi;
        bool m_bExclusiveLocking;
        bool m_bSyncEveryCommit; // synchronous=FULL, else NORMAL
    };

    CSqliteTarget(LPCWSTR pszName, const Setup& setup);
    ~CSqliteTarget() override;

    LPCWSTR GetName() const override { return m_pszName; }
    bool Create(const CString& strFolder) override;
    bool Insert(const BYTE* pData, UINT32 nSize, LONGLONG& nKey) override;
    bool Read(LONGLONG nKey, std::vector<BYTE>& data) override;
    bool Update(LONGLONG nKey, const BYTE* pData, UINT32 nSize) override;
    bool Delete(LONGLONG nKey) override;
    bool Close() override;
    bool Reopen() override;
    ULONGLONG GetFileSize() override;
    void Remove() override;

private:
    bool Open();
    bool Execute(const char* pszSql);
    bool Prepare();
    bool Step(sqlite3_stmt* pStatement);

    LPCWSTR m_pszName;
    Setup m_setup;
    const SqliteApi& m_api;
    CString m_strPath;
    sqlite3* m_pDb = nullptr;
    sqlite3_stmt* m_pInsert = nullptr;
    sqlite3_stmt* m_pSelect = nullptr;
    sqlite3_stmt* m_pUpdate = nullptr;
    sqlite3_stmt* m_pDelete = nullptr;
};
