/*
 * Fills the call table for one build; the names header must come before sqlite3.h.
 */
#include "bench/storage/SqliteApi.h"

// clang-format off
#include <sqlite3nov-names.h>
#include <sqlite3.h>
// clang-format on

#include "bench/storage/SqliteApiTable.h"

const SqliteApi& GetNoOverlappedSqlite()
{
    static const SqliteApi api = QM_SQLITE_API_TABLE(L"seek and read/write");
    return api;
}
