#include "bench/storage/SqliteTarget.h"

#include <sqlite3.h>

#include <string>

namespace
{
std::string ToUtf8(const CString& strText)
{
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, strText, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(nBytes > 0 ? nBytes : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, strText, -1, text.data(), nBytes, nullptr, nullptr);
    text.resize(text.size() - 1);
    return text;
}

ULONGLONG SizeOf(const CString& strPath)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExW(strPath, GetFileExInfoStandard, &data))
    {
        return 0;
    }
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
} // namespace

CSqliteTarget::~CSqliteTarget()
{
    Close();
}

bool CSqliteTarget::Create(const CString& strFolder)
{
    m_strPath = strFolder + L"\\bench.sqlite";
    Remove();
    return Open() && Execute("CREATE TABLE records (id INTEGER PRIMARY KEY, data BLOB)") && Prepare();
}

bool CSqliteTarget::Insert(const BYTE* pData, UINT32 nSize, LONGLONG& nKey)
{
    sqlite3_bind_blob(m_pInsert, 1, pData, static_cast<int>(nSize), SQLITE_STATIC);
    if (!Step(m_pInsert))
    {
        return false;
    }
    nKey = sqlite3_last_insert_rowid(m_pDb);
    return true;
}

bool CSqliteTarget::Read(LONGLONG nKey, std::vector<BYTE>& data)
{
    sqlite3_bind_int64(m_pSelect, 1, nKey);
    const bool bFound = sqlite3_step(m_pSelect) == SQLITE_ROW;
    if (bFound)
    {
        const BYTE* pBlob = static_cast<const BYTE*>(sqlite3_column_blob(m_pSelect, 0));
        data.assign(pBlob, pBlob + sqlite3_column_bytes(m_pSelect, 0));
    }
    sqlite3_reset(m_pSelect);
    return bFound;
}

bool CSqliteTarget::Update(LONGLONG nKey, const BYTE* pData, UINT32 nSize)
{
    sqlite3_bind_blob(m_pUpdate, 1, pData, static_cast<int>(nSize), SQLITE_STATIC);
    sqlite3_bind_int64(m_pUpdate, 2, nKey);
    return Step(m_pUpdate) && sqlite3_changes(m_pDb) == 1;
}

bool CSqliteTarget::Delete(LONGLONG nKey)
{
    sqlite3_bind_int64(m_pDelete, 1, nKey);
    return Step(m_pDelete) && sqlite3_changes(m_pDb) == 1;
}

// Closing the last connection checkpoints the log into the database file.
bool CSqliteTarget::Close()
{
    for (sqlite3_stmt** ppStatement : {&m_pInsert, &m_pSelect, &m_pUpdate, &m_pDelete})
    {
        sqlite3_finalize(*ppStatement);
        *ppStatement = nullptr;
    }
    const bool bClosed = sqlite3_close(m_pDb) == SQLITE_OK;
    m_pDb = nullptr;
    return bClosed;
}

bool CSqliteTarget::Reopen()
{
    return Open() && Prepare();
}

ULONGLONG CSqliteTarget::GetFileSize()
{
    return SizeOf(m_strPath) + SizeOf(m_strPath + L"-wal") + SizeOf(m_strPath + L"-shm");
}

void CSqliteTarget::Remove()
{
    if (m_pDb != nullptr)
    {
        Close();
    }
    for (LPCWSTR pszSuffix : {L"", L"-wal", L"-shm"})
    {
        ::DeleteFileW(m_strPath + pszSuffix);
    }
}

bool CSqliteTarget::Open()
{
    if (sqlite3_open_v2(ToUtf8(m_strPath).c_str(), &m_pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
    {
        return false;
    }
    return Execute("PRAGMA journal_mode=WAL") && Execute("PRAGMA synchronous=NORMAL");
}

bool CSqliteTarget::Execute(const char* pszSql)
{
    return sqlite3_exec(m_pDb, pszSql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Preparing also reads the schema, which makes the reopen do real work.
bool CSqliteTarget::Prepare()
{
    return sqlite3_prepare_v2(m_pDb, "INSERT INTO records (data) VALUES (?)", -1, &m_pInsert, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(m_pDb, "SELECT data FROM records WHERE id = ?", -1, &m_pSelect, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(m_pDb, "UPDATE records SET data = ? WHERE id = ?", -1, &m_pUpdate, nullptr) ==
               SQLITE_OK &&
           sqlite3_prepare_v2(m_pDb, "DELETE FROM records WHERE id = ?", -1, &m_pDelete, nullptr) == SQLITE_OK;
}

bool CSqliteTarget::Step(sqlite3_stmt* pStatement)
{
    const bool bDone = sqlite3_step(pStatement) == SQLITE_DONE;
    sqlite3_reset(pStatement);
    return bDone;
}
