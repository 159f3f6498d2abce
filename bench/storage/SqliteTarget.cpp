#include "bench/storage/SqliteTarget.h"

#include <sqlite3.h>

#include <string>

namespace
{
std::string ToUtf8(const CString& strText)
{
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, strText, -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminator, which is cut off below: four ASCII characters need 5
    // bytes and leave 4. A failed conversion yields an empty string.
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

CSqliteTarget::CSqliteTarget(LPCWSTR pszName, const Setup& setup)
    : m_pszName(pszName), m_setup(setup), m_api(*setup.m_pApi)
{
}

CSqliteTarget::~CSqliteTarget()
{
    Close();
}

bool CSqliteTarget::Create(const CString& strFolder)
{
    m_strPath = strFolder + L"\\bench.sqlite";
    // A file left from an earlier run would already hold the table and make CREATE TABLE fail.
    Remove();
    return Open() && Execute("CREATE TABLE records (id INTEGER PRIMARY KEY, data BLOB)") && Prepare();
}

bool CSqliteTarget::Insert(const BYTE* pData, UINT32 nSize, LONGLONG& nKey)
{
    // SQLITE_STATIC means SQLite does not copy the data, so the caller's buffer must stay valid
    // through the step; the next call binds again before stepping.
    m_api.m_bind_blob(m_pInsert, 1, pData, static_cast<int>(nSize), SQLITE_STATIC);
    if (!Step(m_pInsert))
    {
        return false;
    }
    nKey = m_api.m_last_insert_rowid(m_pDb);
    return true;
}

bool CSqliteTarget::Read(LONGLONG nKey, std::vector<BYTE>& data)
{
    m_api.m_bind_int64(m_pSelect, 1, nKey);
    const bool bFound = m_api.m_step(m_pSelect) == SQLITE_ROW;
    if (bFound)
    {
        const BYTE* pBlob = static_cast<const BYTE*>(m_api.m_column_blob(m_pSelect, 0));
        // Copy the blob before the reset below, which invalidates the column pointer.
        data.assign(pBlob, pBlob + m_api.m_column_bytes(m_pSelect, 0));
    }
    // Reset even when no row was found: an unfinished SELECT would hold its read transaction open.
    m_api.m_reset(m_pSelect);
    return bFound;
}

bool CSqliteTarget::Update(LONGLONG nKey, const BYTE* pData, UINT32 nSize)
{
    m_api.m_bind_blob(m_pUpdate, 1, pData, static_cast<int>(nSize), SQLITE_STATIC);
    m_api.m_bind_int64(m_pUpdate, 2, nKey);
    // An UPDATE that matches no row still ends in SQLITE_DONE, so the change count is what shows a
    // missing key.
    return Step(m_pUpdate) && m_api.m_changes(m_pDb) == 1;
}

bool CSqliteTarget::Delete(LONGLONG nKey)
{
    m_api.m_bind_int64(m_pDelete, 1, nKey);
    return Step(m_pDelete) && m_api.m_changes(m_pDb) == 1;
}

// Closing the last connection checkpoints the log into the database file.
bool CSqliteTarget::Close()
{
    for (sqlite3_stmt** ppStatement : {&m_pInsert, &m_pSelect, &m_pUpdate, &m_pDelete})
    {
        // Statements go first, as sqlite3_close refuses a connection that still has some. Both
        // calls accept null, so closing twice is harmless.
        m_api.m_finalize(*ppStatement);
        *ppStatement = nullptr;
    }
    const bool bClosed = m_api.m_close(m_pDb) == SQLITE_OK;
    m_pDb = nullptr;
    return bClosed;
}

bool CSqliteTarget::Reopen()
{
    return Open() && Prepare();
}

ULONGLONG CSqliteTarget::GetFileSize()
{
    // A file that does not exist counts as 0, as the log does after a full close.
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
    if (m_api.m_open_v2(ToUtf8(m_strPath).c_str(), &m_pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
    {
        return false;
    }
    // Locking mode and synchronous belong to the connection and must be set again on each open.
    // Exclusive locking comes before WAL so that SQLite can do without the shared-memory file.
    return (!m_setup.m_bExclusiveLocking || Execute("PRAGMA locking_mode=EXCLUSIVE")) &&
           Execute("PRAGMA journal_mode=WAL") &&
           Execute(m_setup.m_bSyncEveryCommit ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
}

bool CSqliteTarget::Execute(const char* pszSql)
{
    return m_api.m_exec(m_pDb, pszSql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Preparing also reads the schema, which makes the reopen do real work.
bool CSqliteTarget::Prepare()
{
    return m_api.m_prepare_v2(m_pDb, "INSERT INTO records (data) VALUES (?)", -1, &m_pInsert, nullptr) == SQLITE_OK &&
           m_api.m_prepare_v2(m_pDb, "SELECT data FROM records WHERE id = ?", -1, &m_pSelect, nullptr) == SQLITE_OK &&
           m_api.m_prepare_v2(m_pDb, "UPDATE records SET data = ? WHERE id = ?", -1, &m_pUpdate, nullptr) ==
               SQLITE_OK &&
           m_api.m_prepare_v2(m_pDb, "DELETE FROM records WHERE id = ?", -1, &m_pDelete, nullptr) == SQLITE_OK;
}

bool CSqliteTarget::Step(sqlite3_stmt* pStatement)
{
    const bool bDone = m_api.m_step(pStatement) == SQLITE_DONE;
    // Reset after failure too: a statement still in progress cannot be bound again.
    m_api.m_reset(pStatement);
    return bDone;
}
