#pragma once

#include "bench/storage/BenchTarget.h"

struct sqlite3;
struct sqlite3_stmt;

// SQLite in WAL mode with synchronous=NORMAL, one table
// (id INTEGER PRIMARY KEY, data BLOB); every statement commits on its own.
class CSqliteTarget : public CBenchTarget
{
public:
    ~CSqliteTarget() override;

    LPCWSTR GetName() const override { return L"sqlite"; }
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

    CString m_strPath;
    sqlite3* m_pDb = nullptr;
    sqlite3_stmt* m_pInsert = nullptr;
    sqlite3_stmt* m_pSelect = nullptr;
    sqlite3_stmt* m_pUpdate = nullptr;
    sqlite3_stmt* m_pDelete = nullptr;
};
