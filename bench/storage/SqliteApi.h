#pragma once

#include <windows.h>

struct sqlite3;
struct sqlite3_stmt;

// The SQLite calls the benchmark makes, taken from one of two builds of the
// same amalgamation linked side by side: as shipped (positioned I/O through
// OVERLAPPED offsets) and with SQLITE_WIN32_NO_OVERLAPPED (seek, then read or
// write: the calls the record store makes).
struct SqliteApi
{
    LPCWSTR m_pszBuild;
    const char* (*m_libversion)();
    int (*m_open_v2)(const char*, sqlite3**, int, const char*);
    int (*m_exec)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);
    int (*m_prepare_v2)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
    int (*m_bind_blob)(sqlite3_stmt*, int, const void*, int, void (*)(void*));
    int (*m_bind_int64)(sqlite3_stmt*, int, long long);
    int (*m_step)(sqlite3_stmt*);
    const void* (*m_column_blob)(sqlite3_stmt*, int);
    int (*m_column_bytes)(sqlite3_stmt*, int);
    int (*m_reset)(sqlite3_stmt*);
    int (*m_finalize)(sqlite3_stmt*);
    int (*m_close)(sqlite3*);
    int (*m_changes)(sqlite3*);
    long long (*m_last_insert_rowid)(sqlite3*);
};

const SqliteApi& GetShippedSqlite();
const SqliteApi& GetNoOverlappedSqlite();
